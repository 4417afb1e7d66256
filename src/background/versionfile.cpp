/*
 * Holds the compiled-in version record and the update-check helpers: checking and splitting the
 * fetched version file, building the updater's path and arguments, and a blocking HTTP fetch.
 * FetchUrlBytes runs a local event loop, so a worker thread can call it and pass the bytes it
 * returns to ParseVersionFile.
 */
#include "versionfile.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QUrl>

#include "base/texthelpers.h"

using namespace Qt::StringLiterals;

VersionRecord OwnVersionRecord()
{
    // Kept in step with project(... VERSION) of the top CMakeLists.txt.
    return {u"1.0.0.0"_s, u"1.0.0"_s, u"Corvana"_s};
}

std::optional<VersionFile> ParseVersionFile(const QByteArray &bytes)
{
    // An empty answer is what FetchUrlBytes returns on failure, so it is rejected as well.
    if (bytes.isEmpty() || bytes.size() > MaxVersionFileBytes)
        return std::nullopt;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Any control character other than CR, LF and tab, or DEL, means the bytes are not a text
        // file.
        if ((u < 0x20 && u != '\r' && u != '\n' && u != '\t') || u == 0x7f)
            return std::nullopt;
    }
    QStringDecoder decoder("GBK");
    const QString text = decoder.decode(bytes);
    // Bytes that are invalid in GBK make the decoder report an error, and the file is rejected.
    if (decoder.hasError())
        return std::nullopt;
    // Example: "a\r\nb\r\nc\r\n" gives three lines and is accepted; "a\r\nb" gives two and is
    // rejected.
    const QStringList lines = SplitTextList(text, u"\r\n"_s);
    if (lines.size() < 3)
        return std::nullopt;
    return VersionFile{lines[0], lines[1], lines[2]};
}

QString UpdaterPath(const QString &programDir)
{
    return programDir + u"/Update"_s;
}

QStringList UpdaterArguments(const VersionFile &file, const QString &fileVersion, const QString &lastArgument)
{
    return {file.firstArgument, file.secondArgument, fileVersion, lastArgument};
}

QByteArray FetchUrlBytes(const QString &address, qint64 maxBytes, int timeoutMs)
{
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s))
        return {};
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    bool tooLong = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply can be finished already; then its finished signal has been sent and waiting for it
    // would not end.
    if (!reply->isFinished())
        loop.exec();
    QByteArray bytes;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 (no HTTP status attribute) is accepted besides 200; an answer aborted as too long
    // yields nothing.
    if (!tooLong && reply->error() == QNetworkReply::NoError && (status == 0 || status == 200))
        bytes = reply->readAll();
    delete reply;
    // The length is checked once more on what was read, and a body over maxBytes is refused as a
    // whole.
    if (bytes.size() > maxBytes)
        return {};
    return bytes;
}
