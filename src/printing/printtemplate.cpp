/*
 * Reads and writes print template files: the sheet's styling becomes text through TemplateText,
 * GBK bytes, then a length-framed, zero-padded DES buffer, and loading runs the same path
 * backwards. ApplyTemplateText checks the trailer before it touches the sheet and wraps every
 * change in one bulk update of the cell model. Each size read from a file is clamped into
 * TemplateLimits before it reaches the sheet.
 */
#include "printtemplate.h"

#include <algorithm>
#include <limits>

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <nettle/des.h>

#include "base/regularfile.h"
#include "base/texthelpers.h"
#include "printing/sheetcode.h"
#include "printing/sheetgrid.h"

using namespace Qt::StringLiterals;

namespace {

const QString LineEnd = u"\r\n"_s;
constexpr int RecordFields = 7;
const QString CodeField = u"QR"_s;

/// The version of a code field ("QR3" is 3); 0 when the field is no code field.
int CodeVersion(const QString &field)
{
    if (!field.startsWith(CodeField))
        return 0;
    bool ok = false;
    const int version = field.mid(CodeField.size()).toInt(&ok);
    // Parsing and range both have to pass: "QRx" fails toInt, and a number outside MinCodeVersion
    // to MaxCodeVersion also gives 0, so such a record counts as having no code.
    return ok && version >= MinCodeVersion && version <= MaxCodeVersion ? version : 0;
}

// Mirrors the bit order: 0x01 becomes 0x80 and 0x03 becomes 0xC0.
unsigned char ReverseBits(unsigned char byte)
{
    unsigned char result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (byte & (1u << bit))
            result |= static_cast<unsigned char>(0x80u >> bit);
    }
    return result;
}

// The caller must pass at least four bytes; DecryptTemplateBytes only calls this after checking
// for a positive multiple of 8.
quint32 ReadLittleEndian32(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

int ReadInt(const QString &text)
{
    const qint64 value = ReadLeadingInt(text);
    // Out-of-range numbers saturate rather than wrap, so a colour or style of 2^40 becomes
    // INT_MAX.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

/// A size read from a template, brought into what a page can draw.
int ReadSize(const QString &text, int lowest, int highest)
{
    return int(std::clamp<qint64>(ReadLeadingInt(text), lowest, highest));
}

} // namespace

DesKey DeriveTemplateKey(const QString &password)
{
    DesKey key{};
    const QByteArray bytes = ToGbk(password);
    // Passwords longer than 8 bytes wrap around: byte 9 is XORed into key byte 0 again.
    for (qsizetype k = 0; k < bytes.size(); ++k)
        key[size_t(k % 8)] ^= static_cast<unsigned char>(bytes[k]);
    for (unsigned char &byte : key)
        byte = ReverseBits(byte);
    return key;
}

QByteArray EncryptTemplateBytes(const QByteArray &plain, const QString &password)
{
    const qsizetype framed = 4 + plain.size();
    // Rounds the 4-byte prefix plus the data up to the DES block size: 10 plain bytes give 14
    // framed and 16 padded.
    const qsizetype padded = (framed + 7) / 8 * 8;
    QByteArray block(padded, '\0');
    const quint32 length = quint32(plain.size());
    // Stores the length low byte first, the order ReadLittleEndian32 reads it back in.
    for (int i = 0; i < 4; ++i)
        block[i] = char((length >> (8 * i)) & 0xff);
    std::copy(plain.cbegin(), plain.cend(), block.begin() + 4);

    const DesKey key = DeriveTemplateKey(password);
    des_ctx context;
    // A weak key still gives a working schedule; the password is the shop's choice.
    des_set_key(&context, key.data());
    QByteArray encrypted(padded, '\0');
    des_encrypt(&context, size_t(padded), reinterpret_cast<uint8_t *>(encrypted.data()),
                reinterpret_cast<const uint8_t *>(block.constData()));
    return encrypted;
}

QByteArray DecryptTemplateBytes(const QByteArray &encrypted, const QString &password)
{
    const qsizetype length = encrypted.size();
    if (length <= 0 || length % 8 != 0)
        return {};
    const DesKey key = DeriveTemplateKey(password);
    des_ctx context;
    des_set_key(&context, key.data());
    QByteArray plain(length, '\0');
    des_decrypt(&context, size_t(length), reinterpret_cast<uint8_t *>(plain.data()),
                reinterpret_cast<const uint8_t *>(encrypted.constData()));
    const qint64 n = ReadLittleEndian32(plain);
    // The prefix must be positive and fit after itself, and the buffer may carry at most 7 bytes
    // of padding: n = 10 allows only length 16, since 24 >= 22 is refused. A wrong password
    // usually fails this check.
    if (n <= 0 || n > length - 4 || length >= n + 12)
        return {};
    return plain.mid(4, qsizetype(n));
}

QString TemplateText(const SheetGrid &sheet)
{
    QString text;
    for (int row = 0; row < sheet.rowCount(); ++row) {
        for (int column = 0; column < sheet.columnCount(); ++column) {
            text += QString::number(sheet.fontSize(row, column)) + u',' + QString::number(sheet.fontStyle(row, column))
                    + u',' + sheet.fontFace(row, column) + u',' + QString::number(sheet.columnWidth(column)) + u','
                    + QString::number(sheet.rowHeight(row)) + u',' + QString::number(sheet.backColor(row, column))
                    + u',' + QString::number(sheet.textColor(row, column));
            // Fetched inside the loop, so exactly one record, the code cell's, gains the eighth
            // field.
            const SheetGrid::CodeCell &code = sheet.codeCell();
            if (code.row == row && code.column == column)
                text += u',' + CodeField + QString::number(code.version);
            text += u'|';
        }
        text += LineEnd;
    }
    // The extra LineEnd makes the empty line that separates the rows from the trailer.
    text += LineEnd + QString::number(sheet.lineWidth()) + u',' + QString::number(sheet.lineColor()) + LineEnd;
    return text;
}

bool ApplyTemplateText(SheetGrid &sheet, const QString &text)
{
    const QStringList lines = SplitTextList(text, LineEnd);
    if (lines.isEmpty())
        return false;
    const QStringList trailer = SplitTextList(lines.last(), u","_s);
    // A file cut short ends in a row line: refuse it whole rather than restyle half a sheet.
    if (trailer.size() < 2 || lines.last().contains(u'|'))
        return false;

    CellGridModel &cells = sheet.cells();
    cells.beginBulkUpdate();
    // The code is cleared first, so a text without a code record leaves the sheet without one.
    sheet.setCodeCell(-1, -1, 0);
    // The empty line and the trailer line are visited too when the sheet has that many rows, but
    // their records never have seven fields and are skipped.
    for (int i = 0; i < lines.size() && i < sheet.rowCount(); ++i) {
        const QStringList records = SplitTextList(lines[i], u"|"_s);
        for (int j = 0; j < records.size() && j < sheet.columnCount(); ++j) {
            const QStringList fields = SplitTextList(records[j], u","_s);
            // An eight-field record with a valid code sets the code cell and then falls through to
            // apply its first seven fields; with an invalid eighth field it is skipped.
            if (fields.size() == RecordFields + 1 && CodeVersion(fields[RecordFields]) > 0)
                sheet.setCodeCell(i, j, CodeVersion(fields[RecordFields]));
            else if (fields.size() != RecordFields)
                continue;
            const CellRange cell(i, j);
            sheet.setFontSize(cell, ReadSize(fields[0], TemplateLimits::MinFontSize, TemplateLimits::MaxFontSize));
            // Keeps only the low four bits of the style value.
            sheet.setFontStyle(cell, ReadInt(fields[1]) & 15);
            sheet.setFontFace(cell, fields[2]);
            // Width and height are written once per cell, so the last row's record sets a column's
            // width and the last column's record sets a row's height.
            sheet.setColumnWidth(j, ReadSize(fields[3], 0, TemplateLimits::MaxCellExtent));
            sheet.setRowHeight(i, ReadSize(fields[4], 0, TemplateLimits::MaxCellExtent));
            sheet.setBackColor(cell, ReadInt(fields[5]));
            sheet.setTextColor(cell, ReadInt(fields[6]));
        }
    }
    sheet.setLineWidth(ReadSize(trailer[0], 0, TemplateLimits::MaxLineWidth));
    sheet.setLineColor(ReadInt(trailer[1]));
    cells.endBulkUpdate();
    return true;
}

bool SaveTemplateFile(const QString &path, const SheetGrid &sheet, const QString &password)
{
    const QByteArray encrypted = EncryptTemplateBytes(ToGbk(TemplateText(sheet)), password);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file; an existing template is replaced only by commit.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(encrypted) != encrypted.size()) {
        // Discards the partial write and leaves any earlier file untouched.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QString> ReadTemplateFile(const QString &path, const QString &password)
{
    // Only a regular file: a FIFO or a device would block the reading.
    QByteArray bytes;
    if (ReadRegularFile(path, MaxTemplateFileSize, bytes) != FileRefusal::None)
        return std::nullopt;
    const QByteArray plain = DecryptTemplateBytes(bytes, password);
    // Empty plain bytes cover every failure of DecryptTemplateBytes.
    if (plain.isEmpty())
        return std::nullopt;
    return FromGbk(plain);
}

bool LoadTemplateFile(const QString &path, SheetGrid &sheet, const QString &password)
{
    const std::optional<QString> text = ReadTemplateFile(path, password);
    return text && ApplyTemplateText(sheet, *text);
}

QString TemplateFolder(const QString &programDir)
{
    return programDir + u"/PrintTemplate"_s;
}

QString DefaultTemplatePath(const QString &programDir)
{
    return TemplateFolder(programDir) + u"/Default.prnttp"_s;
}
