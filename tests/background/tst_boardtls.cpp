// fenestrix-board's database connection with the program's encryption settings ("MySQLSSL",
// "MySQLSSLCA"): against a private server that offers TLS, with a board account that may only
// connect encrypted, and against the suite's own server without TLS.

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "boardserverfixture.h"
#include "db/sql.h"
#include "support/privateserver.h"
#include "support/testcertificates.h"
#include "support/windows.h"

using namespace Qt::StringLiterals;

namespace {

// The account the private server admits only over TLS; rows against the suite's server never
// create it, and their settings carry no User or Password lines.
const QString BoardUser = u"fenestrix_board"_s;
const QString BoardPassword = u"board-Passw0rd"_s;

/// The status of GET / and its body.
std::pair<int, QByteArray> getPage(const QString &baseUrl)
{
    // Speaks HTTP/1.1 by hand and returns a default pair, status 0 with an empty body, when
    // connecting takes over 10 s or the reply has no status line or no blank line ending the
    // headers.
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, quint16(QUrl(baseUrl).port()));
    if (!socket.waitForConnected(10000))
        return {};
    // "Connection: close" lets the loop below end when the server hangs up; each wait for more
    // data may take up to 30 s.
    socket.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray all;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000))
        all += socket.readAll();
    // Collects bytes that arrived as the socket left the connected state, which the loop no longer
    // reads.
    all += socket.readAll();
    const qsizetype split = all.indexOf("\r\n\r\n");
    if (!all.startsWith("HTTP/1.1 ") || split < 0)
        return {};
    // The three bytes after "HTTP/1.1 " are the status: "HTTP/1.1 503 ..." gives mid(9,3) = "503",
    // so 503; the body is everything after the first blank line, taken as raw bytes.
    return {all.mid(9, 3).toInt(), all.mid(split + 4)};
}

/// The FENESTRIX_TEST_DB_* variables, to point TestDatabase back at the suite's server.
struct TestServerVariables
{
    // One (variable name, value) pair per name, in the order listed in current(), so the first
    // pair is always HOST.
    QList<std::pair<QByteArray, QByteArray>> values;

    static TestServerVariables current()
    {
        TestServerVariables v;
        for (const char *name : {"HOST", "PORT", "USER", "PASSWORD", "ADMIN_USER", "ADMIN_PASSWORD"}) {
            const QByteArray variable = QByteArray("FENESTRIX_TEST_DB_") + name;
            // A variable that is not set is recorded with an empty value.
            v.values.append({variable, qgetenv(variable.constData())});
        }
        return v;
    }
    void apply() const
    {
        for (const auto &[name, value] : values)
            qputenv(name.constData(), value);
    }
};

} // namespace

class BoardTlsTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void readsTheBoardWithTheSettings_data();
    void readsTheBoardWithTheSettings();

private:
    QTemporaryDir m_files;
    PrivateServer m_tlsServer;
    TestServerVariables m_suiteServer;
    TestServerVariables m_privateServer;
};

void BoardTlsTest::initTestCase()
{
    QVERIFY(m_files.isValid());
    QString failure;
    QVERIFY2(MakeTestCertificates(m_files.path(), failure), qPrintable(failure));
    // Taken before the private server is started, so it holds the suite's own server.
    m_suiteServer = TestServerVariables::current();
    // The first pair is FENESTRIX_TEST_DB_HOST.
    QVERIFY2(!m_suiteServer.values.first().second.isEmpty(), "FENESTRIX_TEST_DB_* not set");
    QVERIFY2(m_tlsServer.start(TlsServerArguments(m_files.path())), qPrintable(m_tlsServer.errorText()));
    m_tlsServer.useAsTestServer();
    // Taken after useAsTestServer, so it holds whatever that call put into the variables.
    m_privateServer = TestServerVariables::current();
    // Restored at once, so the suite's server stays the default unless a row asks for the private
    // one.
    m_suiteServer.apply();
}

void BoardTlsTest::readsTheBoardWithTheSettings_data()
{
    QTest::addColumn<bool>("tlsServer");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("ca"); ///< as written in the settings; "@" stands for the certificates' folder
    QTest::addColumn<int>("status");

    QTest::newRow("0 against an account that must encrypt") << true << 0 << QString() << 503;
    QTest::newRow("1 against an account that must encrypt") << true << 1 << QString() << 200;
    QTest::newRow("2 with the CA that signed it") << true << 2 << u"@/ca.pem"_s << 200;
    // A relative CA path only works because the test copies ca.pem into the board server's folder
    // before starting it.
    QTest::newRow("2 with the CA beside the settings file") << true << 2 << u"ca.pem"_s << 200;
    // By these rows, only mode 2 depends on the CA file; mode 1 reaches the TLS server without
    // one.
    QTest::newRow("2 refuses a certificate another CA signed") << true << 2 << u"@/other-ca.pem"_s << 503;
    QTest::newRow("2 without a CA file") << true << 2 << QString() << 503;
    QTest::newRow("2 with a missing CA file") << true << 2 << u"@/missing.pem"_s << 503;
    QTest::newRow("1 refuses a server without TLS") << false << 1 << QString() << 503;
}

void BoardTlsTest::readsTheBoardWithTheSettings()
{
    QFETCH(bool, tlsServer);
    QFETCH(int, mode);
    QFETCH(QString, ca);
    QFETCH(int, status);

    (tlsServer ? m_privateServer : m_suiteServer).apply();
    // TestDatabase reads the FENESTRIX_TEST_DB_* variables, here those of the server the row
    // chose.
    TestDatabase db;
    // Restored straight away, before any check can end the row early.
    m_suiteServer.apply();
    REQUIRE_TEST_DB(db);
    // This message is the text the page body must contain when the status is 200.
    QVERIFY(db.exec(Sql(db.session(),
                        u"INSERT INTO House_TblMessageBoard (cName,cDateReg,cMessageText) VALUES (%1,%2,%3);"_s,
                        {u"李文员"_s, u"2026-05-01 08:00:00:000"_s, u"加密连接读到的留言"_s})));

    // "@/ca.pem" becomes "<certificate folder>/ca.pem"; an empty ca leaves "MySQLSSLCA=" with no
    // value.
    QString settings = u"[Database]\nMySQLSSL=%1\nMySQLSSLCA=%2\n"_s.arg(mode).arg(
        QString(ca).replace(u"@"_s, m_files.path()));
    if (tlsServer) {
        // The board's own account, which the server admits only over TLS.
        QVERIFY(db.adminExec(u"CREATE USER IF NOT EXISTS '"_s + BoardUser + u"'@'127.0.0.1' IDENTIFIED BY '"_s
                             + BoardPassword + u"' REQUIRE SSL;"_s));
        // The board account may read only the message-board table of this test's database.
        QVERIFY(db.adminExec(u"GRANT SELECT ON `"_s + db.name() + u"`.House_TblMessageBoard TO '"_s + BoardUser
                             + u"'@'127.0.0.1';"_s));
        settings += u"User="_s + BoardUser + u"\nPassword="_s + BoardPassword + u"\n"_s;
    }
    BoardServer server;
    QVERIFY(QFile::copy(m_files.filePath(u"ca.pem"_s), server.dir.filePath(u"ca.pem"_s)));
    QVERIFY2(server.start(db, 20, settings), qPrintable(server.failure));

    const auto [answer, body] = getPage(server.baseUrl);
    QCOMPARE(answer, status);
    // The message shows up exactly when the board could read the database.
    QCOMPARE(body.contains("加密连接读到的留言"), status == 200);
}

QTEST_MAIN(BoardTlsTest)
#include "tst_boardtls.moc"
