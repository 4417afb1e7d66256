#include "sheetcode.h"

#include <memory>

#include <qrencode.h>

namespace {

constexpr int QuietZone = 4;

} // namespace

std::optional<QImage> MakeQrCode(const QString &text, int version)
{
    if (text.isEmpty() || text.contains(QChar(0)) || version < MinCodeVersion || version > MaxCodeVersion)
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // The library grows the version to fit the text; a code larger than the template's cell
    // planned for would print too fine to scan, so that counts as not fitting.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(bytes.constData(), version, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code || code->version != version)
        return std::nullopt;
    const int side = code->width + 2 * QuietZone;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        uchar *line = image.scanLine(y + QuietZone);
        for (int x = 0; x < code->width; ++x) {
            if (code->data[y * code->width + x] & 1)
                line[x + QuietZone] = 0;
        }
    }
    return image;
}
