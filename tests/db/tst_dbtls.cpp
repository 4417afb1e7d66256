// The connection's encryption ("MySQLSSL"): a CA and a server certificate made with openssl, a
// private server started with them on loopback, and the suite's own server without TLS.

#include <QProcess>
#include <QScopeGuard>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "app/startupconnection.h"
#include "base/appconfig.h"
#include "db/dbsession.h"
#include "support/testcertificates.h"
#include "support/testdatabase.h"
#include "support/windows.h"

using namespace Qt::StringLiterals;

namespace {

const QString TlsUser = u"fenestrix_tls"_s;
const QString TlsPassword = u"tls-Passw0rd"_s;

/// Runs a program to its end (bounded); false with its output in `failure`.
bool run(const QString &program, const QStringList &arguments, QString &failure,
         const QByteArray &input = {}, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Merged channels let the failure text carry the program's error output as well as its normal
    // output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        failure = u"cannot start "_s + program;
        return false;
    }
    if (!input.isEmpty())
        process.write(input);
    // The write channel is closed even when there is no input, so a program reading statements
    // from stdin sees the end of its input and exits.
    process.closeWriteChannel();
    // Each program gets up to 180 s and must exit normally with code 0. On failure it is killed
    // and waited for so it does not keep running.
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        failure = program + u" "_s + arguments.join(u' ') + u": "_s + QString::fromLocal8Bit(process.readAll());
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    return true;
}

/// The cipher of the session, empty for a plain connection.
QString cipherOf(DbSession &db)
{
    ResultSet r;
    if (!db.Query(u"SHOW SESSION STATUS LIKE 'Ssl_cipher'"_s, &r))
        return u"(query failed)"_s;
    // The status row's Value column holds the cipher name, which is empty on an unencrypted
    // session.
    return r.text(u"Value"_s);
}

} // namespace

class DbTlsTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void modes_data();
    void modes();
    void startUpFollowsTheSettingsFile();
    void serverRequiringEncryptionIsNamed();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // m_dir holds the certificates that MakeTestCertificates writes and, under "server", the
    // private server's data directory.
    QTemporaryDir m_dir;
    QString m_serverDir;
    // The port comes from the "port" file that the start script writes into the server directory.
    int m_tlsPort = 0;
    // Set only after the start succeeds, so cleanupTestCase stops only a server that was started.
    bool m_started = false;
    QString m_failure;
};

void DbTlsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(MakeTestCertificates(m_dir.path(), m_failure), qPrintable(m_failure));
    m_serverDir = path(u"server"_s);
    const QString script = SourcePath(u"scripts/db-local.sh"_s);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The TLS arguments reach the start script through FENESTRIX_DB_SERVER_ARGS, built from the
    // certificate directory.
    environment.insert(u"FENESTRIX_DB_SERVER_ARGS"_s, TlsServerArguments(m_dir.path()));
    QVERIFY2(run(u"bash"_s, {script, u"start"_s, m_serverDir}, m_failure, {}, environment), qPrintable(m_failure));
    m_started = true;
    QFile port(m_serverDir + u"/port"_s);
    QVERIFY(port.open(QIODevice::ReadOnly));
    m_tlsPort = port.readAll().trimmed().toInt();
    QVERIFY(m_tlsPort > 0);
    // The CREATE USER statement is fed to the script's "sql" command on stdin.
    const QByteArray account = (u"CREATE USER '"_s + TlsUser + u"'@'127.0.0.1' IDENTIFIED BY '"_s + TlsPassword
                                + u"';\n"_s)
                                   .toUtf8();
    QVERIFY2(run(u"bash"_s, {script, u"sql"_s, m_serverDir}, m_failure, account), qPrintable(m_failure));
}

void DbTlsTest::cleanupTestCase()
{
    if (m_started) {
        QString failure;
        // Any failure to stop the server is ignored, since the test case is already over.
        run(u"bash"_s, {SourcePath(u"scripts/db-local.sh"_s), u"stop"_s, m_serverDir}, failure);
    }
}

void DbTlsTest::modes_data()
{
    QTest::addColumn<bool>("tlsServer");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("ca");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<bool>("encrypted");
    // As the rows show: mode 0 connects without encryption, mode 1 demands encryption but takes
    // any certificate, and mode 2 also demands a readable CA file that signed the server's
    // certificate.
    QTest::newRow("0 against a server without TLS") << false << 0 << QString() << true << false;
    QTest::newRow("1 refuses a server without TLS") << false << 1 << QString() << false << false;
    QTest::newRow("2 refuses a server without TLS") << false << 2 << u"ca.pem"_s << false << false;
    QTest::newRow("1 against the TLS server") << true << 1 << QString() << true << true;
    QTest::newRow("1 takes any certificate") << true << 1 << u"other-ca.pem"_s << true << true;
    QTest::newRow("2 with the CA that signed it") << true << 2 << u"ca.pem"_s << true << true;
    QTest::newRow("2 refuses a certificate another CA signed") << true << 2 << u"other-ca.pem"_s << false << false;
    QTest::newRow("2 without a CA file") << true << 2 << QString() << false << false;
    QTest::newRow("2 with a missing CA file") << true << 2 << u"missing.pem"_s << false << false;
}

void DbTlsTest::modes()
{
    QFETCH(bool, tlsServer);
    QFETCH(int, mode);
    QFETCH(QString, ca);
    QFETCH(bool, connects);
    QFETCH(bool, encrypted);
    bool ok = false;
    const TestServer plain = TestServer::fromEnvironment(&ok);
    QVERIFY2(ok, "FENESTRIX_TEST_DB_* not set");

    DbSession db;
    // An empty CA stays empty instead of becoming the bare directory path.
    db.setTls(mode, ca.isEmpty() ? QString() : path(ca));
    const bool connected = tlsServer ? db.Connect(u"127.0.0.1"_s, TlsUser, TlsPassword, QString(), m_tlsPort)
                                     : db.Connect(plain.host, plain.user, plain.password, QString(), plain.port);
    QVERIFY2(connected == connects, qPrintable(db.LastDbError()));
    if (!connected) {
        // A refused connection must still come with error text.
        QVERIFY(!db.LastDbError().isEmpty());
        return;
    }
    QCOMPARE(!cipherOf(db).isEmpty(), encrypted);
}

void DbTlsTest::startUpFollowsTheSettingsFile()
{
    // The settings as the settings window saves them, read at start as the program reads them.
    QTemporaryDir programDir;
    // The server settings point at the private TLS server.
    SaveServerSettings(programDir.path(), u"127.0.0.1"_s, QString::number(m_tlsPort), TlsUser, TlsPassword, QString(),
                       u"0"_s);
    // The first pass uses the CA that signed the server's certificate and connects; the second
    // uses another CA and is refused.
    for (const auto &[caFile, connects] : {std::pair{u"ca.pem"_s, true}, std::pair{u"other-ca.pem"_s, false}}) {
        SaveTlsSettings(programDir.path(), 2, path(caFile));
        const AppConfig config = LoadAppConfig(programDir.path());
        // The values written by SaveTlsSettings come back unchanged from LoadAppConfig.
        QCOMPARE(config.MySQLSSL, 2);
        QCOMPARE(config.MySQLSSLCA, path(caFile));
        DbSession db;
        QCOMPARE(ConnectAtStart(db, config).connected, connects);
        if (connects)
            QVERIFY(!cipherOf(db).isEmpty());
    }
}

void DbTlsTest::serverRequiringEncryptionIsNamed()
{
    // MariaDB answers an unencrypted login to a server that requires encryption as a wrong
    // password; the clerk reads what the server really wants and where to switch it on.
    const QString script = SourcePath(u"scripts/db-local.sh"_s);
    // The private server is switched to require encrypted transport for this slot only.
    QVERIFY2(run(u"bash"_s, {script, u"sql"_s, m_serverDir}, m_failure, "SET GLOBAL require_secure_transport=ON;\n"),
             qPrintable(m_failure));
    // The guard switches the requirement off again when the slot ends, even if a check fails on
    // the way.
    const auto relax = qScopeGuard([&] {
        QString failure;
        run(u"bash"_s, {script, u"sql"_s, m_serverDir}, failure, "SET GLOBAL require_secure_transport=OFF;\n");
    });
    struct Case
    {
        int mode;
        QString password;
        bool connects;
        QString says;
    };
    // With the right password and mode 0, the error must name the encryption requirement. With a
    // wrong password, it must give the account-or-password text and say nothing of encryption.
    // Mode 1 connects.
    const Case cases[] = {
        {0, TlsPassword, false, u"要求加密连接"_s},
        {0, u"wrong"_s, false, u"帐号或密码错误"_s},
        {1, TlsPassword, true, QString()},
    };
    for (const Case &c : cases) {
        DbSession db;
        db.setTls(c.mode, QString());
        QCOMPARE(db.Connect(u"127.0.0.1"_s, TlsUser, c.password, QString(), m_tlsPort), c.connects);
        if (c.connects)
            continue;
        const QString error = db.LastDbError();
        QVERIFY2(error.contains(c.says), qPrintable(error));
        // The text is chosen by the password that was tried. Only the right password may bring the
        // encryption hint, and that hint must name the MySQLSSL setting.
        if (c.password != TlsPassword)
            QVERIFY2(!error.contains(u"加密"_s), qPrintable(error));
        else
            QVERIFY2(error.contains(u"加密连接"_s) && error.contains(u"MySQLSSL"_s), qPrintable(error));
    }
}

QTEST_MAIN(DbTlsTest)
#include "tst_dbtls.moc"
