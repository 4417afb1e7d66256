// What the login finds out about a server: its version text read and judged, the program's tables
// looked for as the server compares table names, and a server with lower_case_table_names 1 and
// another character set running the schema and the program's statements.
#include <QTest>

#include "accounts/login.h"
#include "accounts/passwordhash.h"
#include "app/programtables.h"
#include "db/servercheck.h"
#include "orders/orderlinerun.h"
#include "orders/orderstore.h"
#include "search/searchstore.h"
#include "support/privateserver.h"
#include "support/seed.h"
#include "support/testdatabase.h"
#include "support/windows.h"

using namespace Qt::StringLiterals;

class ServerCheckTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void versionText_data();
    void versionText();
    void missingTables_data();
    void missingTables();
    void lowerCaseTableNamesAndLatin1Server();
};

void ServerCheckTest::versionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supported");

    // As mysql_get_server_info and SELECT VERSION() give them.
    QTest::newRow("MariaDB of Debian 12") << u"10.11.6-MariaDB-0+deb12u1"_s << u"MariaDB 10.11.6"_s << true;
    QTest::newRow("MariaDB 10.3, the oldest") << u"10.3.39-MariaDB-log"_s << u"MariaDB 10.3.39"_s << true;
    QTest::newRow("MariaDB 10.3 behind the 5.5.5 prefix") << u"5.5.5-10.3.39-MariaDB"_s << u"MariaDB 10.3.39"_s << true;
    QTest::newRow("MariaDB 11") << u"11.4.2-MariaDB-ubu2404"_s << u"MariaDB 11.4.2"_s << true;
    QTest::newRow("MariaDB 10.2") << u"10.2.44-MariaDB"_s << u"MariaDB 10.2.44"_s << false;
    QTest::newRow("MariaDB 10.2 behind the prefix") << u"5.5.5-10.2.44-MariaDB-log"_s << u"MariaDB 10.2.44"_s << false;
    QTest::newRow("MariaDB 5.5") << u"5.5.68-MariaDB"_s << u"MariaDB 5.5.68"_s << false;
    QTest::newRow("MySQL 8.0") << u"8.0.36"_s << u"MySQL 8.0.36"_s << true;
    QTest::newRow("MySQL 8.0 of Ubuntu") << u"8.0.36-0ubuntu0.22.04.1"_s << u"MySQL 8.0.36"_s << true;
    QTest::newRow("MySQL 8.0 GA") << u"8.0.11"_s << u"MySQL 8.0.11"_s << true;
    QTest::newRow("Percona Server 8.0") << u"8.0.35-27"_s << u"MySQL 8.0.35"_s << true;
    QTest::newRow("MySQL 8.4") << u"8.4.0"_s << u"MySQL 8.4.0"_s << true;
    QTest::newRow("MySQL 9") << u"9.1.0-commercial"_s << u"MySQL 9.1.0"_s << true;
    QTest::newRow("MySQL 5.7") << u"5.7.44-log"_s << u"MySQL 5.7.44"_s << false;
    QTest::newRow("MySQL 5.6") << u"5.6.51"_s << u"MySQL 5.6.51"_s << false;
    QTest::newRow("two parts only") << u"5.7-log"_s << u"MySQL 5.7.0"_s << false;
    // What cannot be read is not held against the server.
    QTest::newRow("empty") << QString() << QString() << true;
    QTest::newRow("no number") << u"MariaDB"_s << QString() << true;
}

void ServerCheckTest::versionText()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(bool, supported);

    const ServerVersion version = ServerVersion::fromText(text);
    QCOMPARE(version.name(), name);
    QCOMPARE(version.isSupported(), supported);
    const QString problem = ServerVersionProblem(text);
    QCOMPARE(problem.isEmpty(), supported);
    if (!supported) {
        QVERIFY2(problem.startsWith(u"数据库服务器的版本过低（"_s + name + u"）"_s), qPrintable(problem));
        QVERIFY2(problem.contains(u"MariaDB 10.3 或 MySQL 8.0 及以上版本"_s), qPrintable(problem));
    }
}

void ServerCheckTest::missingTables_data()
{
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("otherCase");

    QTest::newRow("every table there") << QStringList() << QStringList() << QStringList();
    QTest::newRow("the per-order sums dropped")
        << QStringList{u"DROP TABLE House_TblOrderOpen"_s} << QStringList{u"House_TblOrderOpen"_s} << QStringList();
    // House_TblOrderInfo stays: a name that begins another is no match for it.
    QTest::newRow("two dropped") << QStringList{u"DROP TABLE House_TblMessageBoard"_s,
                                                u"DROP TABLE House_TblOrderInfoSearch"_s}
                                 << QStringList{u"House_TblMessageBoard"_s, u"House_TblOrderInfoSearch"_s}
                                 << QStringList();
    // As a dump from a server with lower_case_table_names 1 loads into one with 0.
    QTest::newRow("lower case on a case-sensitive server")
        << QStringList{u"RENAME TABLE House_TblAccount TO house_tblaccount"_s} << QStringList{u"House_TblAccount"_s}
        << QStringList{u"house_tblaccount"_s};
}

void ServerCheckTest::missingTables()
{
    QFETCH(QStringList, damage);
    QFETCH(QStringList, missing);
    QFETCH(QStringList, otherCase);

    TestDatabase db;
    REQUIRE_TEST_DB(db);
    // A table renamed to lower case is another table only where names are compared exactly, as
    // Linux servers do by default; the suite may also run against a lower-case server.
    if (!otherCase.isEmpty() && db.scalar(u"SELECT @@lower_case_table_names"_s) != u"0"_s)
        QSKIP("this server compares table names in lower case");
    for (const QString &statement : damage)
        QVERIFY(db.adminExec(statement));

    const SchemaTablesCheck check = CheckSchemaTables(db.session(), ProgramTableNames());
    QVERIFY2(check.ok, qPrintable(check.error));
    QCOMPARE(check.missing, missing);
    QCOMPARE(check.otherCase, otherCase);

    // The login's message: the tables by name, then what to do.
    const QString problem = ServerProblem(db.session(), ProgramTableNames());
    if (missing.isEmpty()) {
        QCOMPARE(problem, QString());
        return;
    }
    const QStringList lines = problem.split(u"\r\n"_s);
    QCOMPARE(lines.value(0), u"数据库中缺少本程序使用的数据表："_s);
    QCOMPARE(lines.value(1), missing.join(u"、"_s));
    if (!otherCase.isEmpty()) {
        QCOMPARE(lines.value(2), u"数据库服务器区分表名的大小写（lower_case_table_names 为 0），数据库中的 "_s
                                     + otherCase.first() + u" 不能当作 "_s + missing.first() + u" 使用。"_s);
    }
    QCOMPARE(lines.last(), u"请联系管理员用本程序的 schema.sql 建立或更新数据库后再登录。"_s);
}

void ServerCheckTest::lowerCaseTableNamesAndLatin1Server()
{
    // A server as Windows installations and some shops set it up: table names stored in lower case,
    // latin1 as the server's character set.
    PrivateServer server;
    const bool started = server.start(
        u"--lower-case-table-names=1 --character-set-server=latin1 --collation-server=latin1_swedish_ci"_s);
    QVERIFY2(started, qPrintable(server.errorText()));
    const TestServer suiteServer = TestServer::fromEnvironment();
    server.useAsTestServer();
    TestDatabase db;
    // The other tests of this program go on using the suite's server.
    qputenv("FENESTRIX_TEST_DB_HOST", suiteServer.host.toUtf8());
    qputenv("FENESTRIX_TEST_DB_PORT", QByteArray::number(suiteServer.port));
    qputenv("FENESTRIX_TEST_DB_USER", suiteServer.user.toUtf8());
    qputenv("FENESTRIX_TEST_DB_PASSWORD", suiteServer.password.toUtf8());
    qputenv("FENESTRIX_TEST_DB_ADMIN_USER", suiteServer.adminUser.toUtf8());
    qputenv("FENESTRIX_TEST_DB_ADMIN_PASSWORD", suiteServer.adminPassword.toUtf8());
    REQUIRE_TEST_DB(db); // sql/schema.sql ran, the index upgrade included
    QCOMPARE(db.scalar(u"SELECT @@lower_case_table_names"_s), u"1"_s);
    QCOMPARE(db.scalar(u"SELECT @@character_set_server"_s), u"latin1"_s);
    QCOMPARE(db.scalar(u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() "
                       u"AND TABLE_NAME='House_TblAccount'"_s),
             u"house_tblaccount"_s);

    DbSession &s = db.session();
    QCOMPARE(ServerProblem(s, ProgramTableNames()), QString());

    // The program's statements name the tables in mixed case; texts outside latin1 and the BMP.
    QVERIFY(Seed::AddAccount(db, {.id = u"clerk"_s, .passwordHash = HashPassword(u"pw"_s), .name = u"王芳"_s,
                                  .level = 2}));
    const LoginCheck login = CheckLogin(s, u"clerk"_s, u"pw"_s);
    QCOMPARE(int(login.outcome), int(LoginOutcome::Success));
    QCOMPARE(login.name, u"王芳"_s);

    OrderHeader header;
    header.OrderId = u"SD-LC-1"_s;
    header.ProjectName = u"阳光花园😀"_s;
    header.Address = u"滨江路 3 号"_s;
    QCOMPARE(int(OrderStore::StoreNewHeader(s, header, u"2026-05-06 07:08:09:010"_s).outcome),
             int(OrderStore::HeaderStoring::Stored));
    LineValues line;
    line.name = u"窗框😀"_s;
    line.code = u"GR-60"_s;
    line.size = 6;
    line.quantity = 10;
    qint64 lineNo = 0;
    QVERIFY2(InsertLine(s, u"SD-LC-1"_s, line, lineNo), qPrintable(s.LastDbError()));
    const OrderStore::Loading loaded = OrderStore::LoadOrder(s, u"SD-LC-1"_s);
    QCOMPARE(int(loaded.outcome), int(OrderStore::Loading::Loaded));
    QCOMPARE(loaded.order.header.ProjectName, u"阳光花园😀"_s);
    QCOMPARE(loaded.order.lines.size(), 1);
    QCOMPARE(loaded.order.lines.first().ItemName, u"窗框😀"_s);
    // The search text the trigger keeps finds the line.
    const SearchOutcome found = RunStockSearch(s, u"窗框😀"_s, 0);
    QVERIFY2(found.ok, qPrintable(found.error));
    QCOMPARE(found.total, qint64(1));

    // A table missing is named as the program names it.
    QVERIFY(db.adminExec(u"DROP TABLE House_TblOrderOpen"_s));
    const SchemaTablesCheck check = CheckSchemaTables(s, ProgramTableNames());
    QCOMPARE(check.missing, QStringList{u"House_TblOrderOpen"_s});
    QCOMPARE(check.otherCase, QStringList());
}

QTEST_MAIN(ServerCheckTest)
#include "tst_servercheck.moc"
