/*
 * Builds a certificate set with the openssl command line: an extension file, two self-signed CAs,
 * then a server key and request that the first CA signs. Each openssl run is a separate process
 * whose merged output becomes the failure text. The steps run in order and stop at the first
 * failure. TlsServerArguments only composes server options from the same file names and does not
 * check that the files exist.
 */
#include "testcertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

bool openssl(const QStringList &arguments, QString &failure)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"openssl"_s, arguments);
    // Nothing is sent to openssl, so closing its input gives any read end of file instead of a
    // wait.
    process.closeWriteChannel();
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        failure = u"openssl "_s + arguments.join(u' ') + u": "_s + QString::fromLocal8Bit(process.readAll());
        // Killed and briefly waited for, so a timed-out openssl does not outlive the call.
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    return true;
}

} // namespace

bool MakeTestCertificates(const QString &dir, QString &failure)
{
    const QDir folder(dir);
    auto path = [&](const QString &name) { return folder.filePath(name); };
    QFile extensions(path(u"server.ext"_s));
    if (!extensions.open(QIODevice::WriteOnly)) {
        failure = u"cannot write "_s + extensions.fileName();
        return false;
    }
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
    extensions.close();
    for (const QString &ca : {u"ca"_s, u"other-ca"_s}) {
        // -nodes leaves the keys unencrypted, and -days 2 makes the certificates short-lived.
        if (!openssl({u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                      u"/CN=Fenestrix test "_s + ca, u"-keyout"_s, path(ca + u".key"_s), u"-out"_s, path(ca + u".pem"_s)},
                     failure))
            return false;
    }
    // The signing step reads server.csr, so it must follow the request step; && keeps the first
    // failure's text.
    return openssl({u"req"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-subj"_s, u"/CN=127.0.0.1"_s, u"-keyout"_s,
                    path(u"server.key"_s), u"-out"_s, path(u"server.csr"_s)},
                   failure)
           && openssl({u"x509"_s, u"-req"_s, u"-in"_s, path(u"server.csr"_s), u"-CA"_s, path(u"ca.pem"_s), u"-CAkey"_s,
                       path(u"ca.key"_s), u"-CAcreateserial"_s, u"-days"_s, u"2"_s, u"-extfile"_s,
                       path(u"server.ext"_s), u"-out"_s, path(u"server.pem"_s)},
                      failure);
}

QString TlsServerArguments(const QString &dir)
{
    const QDir folder(dir);
    return u"--ssl-ca="_s + folder.filePath(u"ca.pem"_s) + u" --ssl-cert="_s + folder.filePath(u"server.pem"_s)
           + u" --ssl-key="_s + folder.filePath(u"server.key"_s);
}
