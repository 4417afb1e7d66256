/*
 * Runs DbSession and ResultSet against a live test database. It checks how cells read by name and
 * by index, how rows streamed through QueryRows compare with a stored result, how Sql writes
 * values into statements, and how failed statements, lost connections, concurrent threads and
 * strict write mode are reported. Most slots build a TestDatabase, guard on REQUIRE_TEST_DB,
 * create tables with adminExec and fill them with exec before the session under test reads them.
 * Some slots open a DbSession of their own so the TestDatabase session can KILL its server
 * connection and the slot can watch how the session reports it and recovers.
 */
#include <limits>
#include <QtConcurrent>
#include <QTest>

#include "support/windows.h"
#include "db/dbsession.h"
#include "ui/query.h"
#include "db/sql.h"
#include "base/texthelpers.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"

using namespace Qt::StringLiterals;

namespace {

/// Connects a session of its own to the test database; its connection id (for KILL), empty when
/// it could not connect.
QString ConnectForKilling(TestDatabase &db, DbSession &victim)
{
    bool ok = false;
    const TestServer server = TestServer::fromEnvironment(&ok);
    ResultSet rs;
    // CONNECTION_ID() is the thread id that KILL accepts, so callers can end exactly this
    // session's connection from another one.
    if (!victim.Connect(server.host, server.user, server.password, db.name(), server.port)
        || !victim.Query(QStringLiteral("SELECT CONNECTION_ID() AS id"), &rs))
        return {};
    // A failed Connect or Query above returns an empty id instead, which every caller checks
    // before going on.
    return rs.text(QStringLiteral("id"));
}

} // namespace

// QtTest runs the private slots in declaration order and calls cleanup after each of them.
class DbSessionTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void readRules();
    void readRulesWithoutRows();
    void readsByIndexMatchReadsByName();
    void streamedRowsReadAsStored();
    void streamBrokenOffIsAFailure();
    void resultOutlivesLaterStatementsAndMoves();
    void hostileValuesRoundTrip_data();
    void hostileValuesRoundTrip();
    void likeKeepsWildcards();
    void placeholdersAreReplacedOnce();
    void twoThreadsDoNotInterleave();
    void wrongPasswordIsReportedWithServerText();
    void emptyDatabaseNameConnectsWithoutDefault();
    void lostConnectionIsReported();
    void writesAreStrictOnEveryConnection();
    void versions();
};

void DbSessionTest::readRules()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    DbSession &s = db.session();
    QVERIFY(db.adminExec(QStringLiteral("CREATE TABLE t (cNo INT, cName TEXT NULL, cSize DOUBLE NULL, cNum TEXT NULL)")));
    // Row 1 has text with leading digits ('12abc') so ReadInt can show it takes only the leading
    // number; row 2 is NULL in every nullable column.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO t VALUES (1,'一',1.5,'12abc'),(2,NULL,NULL,NULL),(3,'三',2.25,'x')")));

    ResultSet rs;
    // cName is selected twice, as a column and as an alias, and the read by name below still
    // succeeds.
    QVERIFY(s.Query(QStringLiteral("SELECT cNo, cName, cSize, cNum, cName AS cName FROM t ORDER BY cNo"), &rs));
    QCOMPARE(rs.RowCount(), quint64(3));

    QString text = QStringLiteral("unchanged");
    qint64 number = -1;
    double real = -1;
    QVERIFY(rs.ReadText(QStringLiteral("cName"), text));
    QCOMPARE(text, QStringLiteral("一"));
    // '12abc' reads as 12.
    QVERIFY(rs.ReadInt(QStringLiteral("cNum"), number));
    QCOMPARE(number, qint64(12)); // leading digits
    QVERIFY(rs.ReadNumber(QStringLiteral("cSize"), real));
    QCOMPARE(real, 1.5);

    // Names are compared exactly: another letter case reads nothing and keeps the variable.
    text = QStringLiteral("kept");
    QVERIFY(!rs.ReadText(QStringLiteral("cname"), text));
    QCOMPARE(text, QStringLiteral("kept"));
    QVERIFY(!rs.ReadInt(QStringLiteral("missing"), number));
    QCOMPARE(number, qint64(12));

    // NULL reads as empty text and 0.
    QVERIFY(rs.NextRow());
    text = QStringLiteral("x");
    real = 9;
    number = 9;
    QVERIFY(rs.ReadText(QStringLiteral("cName"), text));
    QVERIFY(rs.ReadNumber(QStringLiteral("cSize"), real));
    QVERIFY(rs.ReadInt(QStringLiteral("cNum"), number));
    QCOMPARE(text, QString());
    QCOMPARE(real, 0.0);
    QCOMPARE(number, qint64(0));

    // Past the last row the last row is read again; the cursor stays.
    QVERIFY(rs.NextRow());
    QVERIFY(rs.NextRow());
    // Three rows and three successful NextRow calls from the first row: the fourth call is the
    // first to report false.
    QVERIFY(!rs.NextRow());
    QVERIFY(rs.ReadInt(QStringLiteral("cNo"), number));
    QCOMPARE(number, qint64(3));
    QVERIFY(rs.ReadText(QStringLiteral("cNum"), text));
    QCOMPARE(text, QStringLiteral("x"));
    // 'x' has no leading digits: ReadText succeeds with "x", but integer() returns 0.
    QCOMPARE(rs.integer(QStringLiteral("cNum")), qint64(0)); // not a number

    // After Free the result reads as empty: RowCount drops to 0 and reads by name fail.
    rs.Free();
    QCOMPARE(rs.RowCount(), quint64(0));
    QVERIFY(!rs.ReadText(QStringLiteral("cName"), text));
}

void DbSessionTest::readRulesWithoutRows()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    ResultSet rs;
    // An empty table gives a successful query with no rows: reads fail and leave the variable
    // alone, and NextRow reports false at once.
    QVERIFY(db.session().Query(QStringLiteral("SELECT * FROM House_TblOrderId"), &rs));
    QCOMPARE(rs.RowCount(), quint64(0));
    QString text = QStringLiteral("kept");
    QVERIFY(!rs.ReadText(QStringLiteral("cOrderId"), text));
    QCOMPARE(text, QStringLiteral("kept"));
    QVERIFY(!rs.NextRow());

    // A ResultSet that no Query ever filled behaves like an empty result.
    ResultSet absent;
    QCOMPARE(absent.RowCount(), quint64(0));
    QVERIFY(!absent.ReadText(QStringLiteral("cOrderId"), text));
}

void DbSessionTest::readsByIndexMatchReadsByName()
{
    // The loops over thousands of rows read by index without decoding the cell; every kind
    // of cell must read exactly as the read by name does.
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(db.adminExec(QStringLiteral("CREATE TABLE t (cNo INT AUTO_INCREMENT PRIMARY KEY, cValue TEXT NULL)")));
    // The cases are leading blanks and a sign, an exponent followed by junk, a dangling exponent,
    // no digit before the point, non-ASCII text before and after the digits, 9223372036854775808
    // (one past the qint64 maximum), empty text, and 70 sevens (far beyond any qint64).
    const QStringList values = {QStringLiteral("12abc"), QStringLiteral(" \t-7"), QStringLiteral("+3.5e2x"),
                                QStringLiteral("1e"), QStringLiteral("-.5"), QStringLiteral("中12"),
                                QStringLiteral("12中"), QStringLiteral("9223372036854775808"), QString(),
                                QStringLiteral("  ") + QString(70, u'7') + QStringLiteral(".25"),
                                QStringLiteral("x")};
    for (const QString &value : values)
        QVERIFY(db.exec(Sql(db.session(), QStringLiteral("INSERT INTO t (cValue) VALUES (%1)"), {value})));
    // The NULL row comes last, after the eleven values, so it is row 12.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO t (cValue) VALUES (NULL)")));

    ResultSet rs;
    QVERIFY(db.session().Query(QStringLiteral("SELECT cNo, cValue FROM t ORDER BY cNo"), &rs));
    const int column = rs.columnIndexOf(QStringLiteral("cValue"));
    // cNo is column 0, so cValue is column 1.
    QCOMPARE(column, 1);
    for (quint64 row = 0; row < rs.RowCount(); ++row) {
        // The numbers are the leading numbers of the decoded text (atoi / atof).
        const QString name = QStringLiteral("cValue");
        const QString text = rs.text(name);
        QCOMPARE(rs.textAt(column), text);
        // ReadLeadingInt and ReadLeadingNumber on the decoded text are the reference that both the
        // read by name and the read by index must match.
        QCOMPARE(rs.integer(name), ReadLeadingInt(text));
        QCOMPARE(rs.integerAt(column), ReadLeadingInt(text));
        QCOMPARE(rs.number(name), ReadLeadingNumber(text));
        QCOMPARE(rs.numberAt(column), ReadLeadingNumber(text));
        rs.NextRow();
    }
    // The result has two columns, so index 7 and index -1 are both out of range and read as 0
    // instead of failing.
    QCOMPARE(rs.integerAt(7), qint64(0)); // no such column
    QCOMPARE(rs.numberAt(-1), 0.0);
}

void DbSessionTest::streamedRowsReadAsStored()
{
    // Large results are read while they arrive: every cell reads as in the stored result, rows
    // left unread do not disturb the next statement, and a failing statement reads nothing.
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    DbSession &s = db.session();
    QVERIFY(db.adminExec(QStringLiteral("CREATE TABLE t (cNo INT AUTO_INCREMENT PRIMARY KEY, cValue TEXT NULL)")));
    // The 3000-character cell is 9000 bytes in UTF-8, far longer than the other cells.
    const QStringList values = {QStringLiteral("12abc"), QStringLiteral("-7"), QStringLiteral("2.5e1"), QString(),
                                QStringLiteral("中文"), QString(3000, u'长')};
    for (const QString &value : values)
        QVERIFY(db.exec(Sql(s, QStringLiteral("INSERT INTO t (cValue) VALUES (%1)"), {value})));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO t (cValue) VALUES (NULL)")));
    const QString select = QStringLiteral("SELECT cNo, cValue FROM t ORDER BY cNo");

    ResultSet stored;
    QVERIFY(s.Query(select, &stored));
    QStringList expected, read;
    // The stored result is the reference: each row becomes "id|text|integer|number" and is
    // compared with the streamed rows.
    for (quint64 row = 0; row < stored.RowCount(); ++row, stored.NextRow())
        expected << u"%1|%2|%3|%4"_s.arg(stored.integerAt(0)).arg(stored.textAt(1)).arg(stored.integerAt(1))
                        .arg(stored.numberAt(1));
    // QueryRows hands the callback a RowStream, and each next() moves it to the following row
    // until none are left.
    QVERIFY(s.QueryRows(select, [&](RowStream &rows) {
        QCOMPARE(rows.columnIndexOf(QStringLiteral("cValue")), 1);
        // An unknown column name gives -1.
        QCOMPARE(rows.columnIndexOf(QStringLiteral("nope")), -1);
        while (rows.next())
            read << u"%1|%2|%3|%4"_s.arg(rows.integerAt(0)).arg(rows.textAt(1)).arg(rows.integerAt(1))
                        .arg(rows.numberAt(1));
        QVERIFY(rows.bytesAt(1).isEmpty()); // past the last row
    }));
    QCOMPARE(read, expected);

    // The reader stops after one row: the rest is skipped, and the session answers the next
    // statement.
    int seen = 0;
    // The callback takes one row and returns, leaving the other six rows unread.
    QVERIFY(s.QueryRows(select, [&](RowStream &rows) { seen += rows.next() ? 1 : 0; }));
    QCOMPARE(seen, 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("7"));
    ResultSet after;
    // The same session answers the next statement with the full count: six values plus the NULL
    // row make 7.
    QVERIFY(s.Query(QStringLiteral("SELECT COUNT(*) AS n FROM t"), &after));
    QCOMPARE(after.integer(QStringLiteral("n")), qint64(7));

    bool called = false;
    QString error;
    // For a statement the server rejects, the callback is never called, the error text names the
    // unknown column, and LastDbError keeps the same text.
    QVERIFY(!s.QueryRows(QStringLiteral("SELECT nope FROM t"), [&](RowStream &) { called = true; }, &error));
    QVERIFY(!called);
    QVERIFY(error.contains(QStringLiteral("nope")));
    QCOMPARE(s.LastDbError(), error);
}

void DbSessionTest::streamBrokenOffIsAFailure()
{
    // The connection goes while the rows still arrive: the reading fails with the server's
    // text (what was read is not taken for the whole result), and the next reading connects
    // again.
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    DbSession victim;
    const QString id = ConnectForKilling(db, victim);
    QVERIFY2(!id.isEmpty(), qPrintable(victim.LastDbError()));

    qint64 rowsRead = 0;
    QString error;
    // The cross join of seq_1_to_2000 and seq_1_to_500 gives 1,000,000 rows, each with a
    // 2000-character pad, so the transfer is still running when the KILL arrives.
    const bool read = victim.QueryRows(
        QStringLiteral("SELECT a.seq, REPEAT('x', 2000) AS pad FROM seq_1_to_2000 a, seq_1_to_500 b"),
        [&](RowStream &rows) {
            while (rows.next()) {
                // The KILL goes out through the TestDatabase's own session as soon as the first
                // row is read.
                if (++rowsRead == 1)
                    QVERIFY(db.exec(QStringLiteral("KILL ") + id));
            }
        },
        &error);
    QVERIFY(!read);
    // Counting fewer than 1,000,000 rows shows the stream ended early instead of running to the
    // end.
    QVERIFY(rowsRead < 1000000);
    QVERIFY2(!error.isEmpty(), "a broken transfer must come with the server's text");
    ResultSet again;
    // The same DbSession object can run a reading afterwards, even though its connection was
    // killed.
    QVERIFY(victim.Query(QStringLiteral("SELECT 1 AS one"), &again));
    QCOMPARE(again.integer(QStringLiteral("one")), qint64(1));
}

void DbSessionTest::resultOutlivesLaterStatementsAndMoves()
{
    // A stored result is read row by row while the session runs other statements (a worker
    // sharing it, a lookup inside a loop), and is handed on by moving, cursor and all.
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    DbSession &s = db.session();
    QVERIFY(db.adminExec(QStringLiteral("CREATE TABLE t (cNo INT PRIMARY KEY, cName TEXT NULL)")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO t VALUES (1,'一'),(2,NULL),(3,''),(4,'四四')")));

    ResultSet rs;
    QVERIFY(s.Query(QStringLiteral("SELECT cNo, cName FROM t ORDER BY cNo"), &rs));
    const QStringList names = {QStringLiteral("一"), QString(), QString(), QStringLiteral("四四")};
    // Between reads of rows 1 and 2, the session stores another result and updates row 1. rs still
    // shows what it held when it was stored, so row 1 reads '一' and not 'changed'.
    for (qint64 row = 1; row <= 2; ++row) {
        ResultSet other;
        QVERIFY(s.Query(QStringLiteral("SELECT cName FROM t WHERE cNo=4"), &other));
        QVERIFY(db.exec(QStringLiteral("UPDATE t SET cName='changed' WHERE cNo=1")));
        QCOMPARE(rs.integer(QStringLiteral("cNo")), row);
        QCOMPARE(rs.text(QStringLiteral("cName")), names[row - 1]);
        QVERIFY(rs.NextRow());
    }
    ResultSet moved = std::move(rs);
    // The moved-from result is empty: RowCount is 0 and NextRow is false.
    QCOMPARE(rs.RowCount(), quint64(0));
    QVERIFY(!rs.NextRow());
    QCOMPARE(moved.RowCount(), quint64(4));
    // The cursor travels with the move: moved is on row 3, whose name is '', so bytesAt gives 0
    // bytes.
    QCOMPARE(moved.integer(QStringLiteral("cNo")), qint64(3));
    QCOMPARE(moved.bytesAt(1).size(), 0);
    QVERIFY(moved.NextRow());
    QCOMPARE(moved.textAt(1), QStringLiteral("四四"));
    // '四四' is two 3-byte UTF-8 characters, which makes 6 bytes.
    QCOMPARE(moved.bytesAt(1).size(), qsizetype(6));
    ResultSet assigned;
    QVERIFY(s.Query(QStringLiteral("SELECT cNo FROM t"), &assigned));
    // Move assignment replaces assigned's own result. As in readRules, NextRow succeeds once more
    // after reaching the last row before it reports false, and reads stay on cNo 4.
    assigned = std::move(moved);
    QVERIFY(assigned.NextRow());
    QVERIFY(!assigned.NextRow());
    QCOMPARE(assigned.integer(QStringLiteral("cNo")), qint64(4));
}

void DbSessionTest::hostileValuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << "O'Brien's";
    // A value that closes the literal and appends a DELETE must be stored as plain text.
    QTest::newRow("quote ending the literal") << "x'); DELETE FROM House_TblOrderId; --";
    QTest::newRow("backslash") << "C:\\dir\\";
    QTest::newRow("backslash before quote") << "\\'";
    QTest::newRow("double quote") << "6\" bar";
    QTest::newRow("percent underscore") << "100%_done";
    QTest::newRow("crlf") << "第一行\r\n第二行";
    // An embedded NUL character: 3 UTF-16 units, with the NUL in the middle.
    QTest::newRow("nul") << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("ctrl-z") << QString::fromUtf16(u"a\x1a" "b", 3);
    QTest::newRow("emoji") << "门窗🚪🪟";
    // Placeholder text inside a value must not be expanded by Sql.
    QTest::newRow("placeholder text") << "%1 %2";
    // 65535 / 3 = 21845 characters of 3 bytes each make 65535 bytes, the most a TEXT column holds.
    QTest::newRow("64 KB") << QString(65535 / 3, QChar(u'铝'));
}

void DbSessionTest::hostileValuesRoundTrip()
{
    QFETCH(QString, value);
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    DbSession &s = db.session();
    const QString tables = QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema=DATABASE()");
    // The number of tables is recorded before the insert so it can be compared afterwards.
    const QString tablesMade = db.scalar(tables);
    QVERIFY(db.exec(Sql(s, QStringLiteral("INSERT INTO House_TblMessageBoard (cName, cDateReg, cMessageText) VALUES (%1, %2, %3)"),
                        {QStringLiteral("n"), QStringLiteral("2026-01-01 00:00:00:000"), value})));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM House_TblMessageBoard")), QStringLiteral("1"));
    ResultSet rs;
    // The WHERE clause escapes the value a second time, so the read shows both that the value
    // round-trips and that it matches itself.
    QVERIFY(s.Query(Sql(s, QStringLiteral("SELECT cMessageText FROM House_TblMessageBoard WHERE cMessageText=%1"), {value}), &rs));
    QCOMPARE(rs.RowCount(), quint64(1));
    QCOMPARE(rs.text(QStringLiteral("cMessageText")), value);
    // The other tables are untouched whatever the value said.
    QCOMPARE(db.scalar(tables), tablesMade);
}

void DbSessionTest::likeKeepsWildcards()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    DbSession &s = db.session();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('abc'),('a_c'),('xyz')")));
    ResultSet rs;
    // '_' matches any single character, so 'a_c' finds both 'abc' and 'a_c': 2 rows.
    QVERIFY(s.Query(Sql(s, QStringLiteral("SELECT * FROM House_TblMessageBoard WHERE cMessageText LIKE %1"), {QStringLiteral("a_c")}), &rs));
    QCOMPARE(rs.RowCount(), quint64(2));
    // '%b%' matches only 'abc'.
    QVERIFY(s.Query(Sql(s, QStringLiteral("SELECT * FROM House_TblMessageBoard WHERE cMessageText LIKE %1"),
                        {QStringLiteral("%") + QStringLiteral("b") + QStringLiteral("%")}),
                    &rs));
    QCOMPARE(rs.RowCount(), quint64(1));

    // A backslash typed into a keyword finds itself; "%" and "_" stay wildcards.
    QVERIFY(db.exec(Sql(s, QStringLiteral("INSERT INTO House_TblMessageBoard (cMessageText) VALUES (%1),(%2)"),
                        {QStringLiteral("C:\\dir"), QStringLiteral("C:dir")})));
    const QString like = QStringLiteral("SELECT * FROM House_TblMessageBoard WHERE cMessageText LIKE %1") + LikeEscape(s);
    // With LikeEscape's clause and LikeContains, the keyword finds 'C:\dir' but not 'C:dir'. 'a_c'
    // still finds two rows because '_' stays a wildcard.
    QVERIFY(s.Query(Sql(s, like, {LikeContains(QStringLiteral("C:\\dir"))}), &rs));
    QCOMPARE(rs.RowCount(), quint64(1));
    QCOMPARE(rs.text(QStringLiteral("cMessageText")), QStringLiteral("C:\\dir"));
    QVERIFY(s.Query(Sql(s, like, {LikeContains(QStringLiteral("a_c"))}), &rs));
    QCOMPARE(rs.RowCount(), quint64(2));
}

void DbSessionTest::placeholdersAreReplacedOnce()
{
    DbSession offline; // escaping works without a connection too
    // The value "%2" given for %1 is written as '%2' and not replaced again; %x and the trailing %
    // are left as they are; 5 and 1.25 are written as unquoted numbers.
    QCOMPARE(Sql(offline, QStringLiteral("A=%1 B=%2 C=%3 %x 100%"), {QStringLiteral("%2"), 5, 1.25}),
             QStringLiteral("A='%2' B=5 C=1.25 %x 100%"));
    QCOMPARE(Sql(offline, QStringLiteral("%1"), {QStringLiteral("it's \\")}), QStringLiteral("'it\\'s \\\\'"));
    // A number that is no number is never written as a word.
    QCOMPARE(Sql(offline, QStringLiteral("a=%1 b=%2 c=%3"),
                 {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                  std::numeric_limits<double>::quiet_NaN()}),
             QStringLiteral("a=NULL b=NULL c=NULL"));
}

void DbSessionTest::twoThreadsDoNotInterleave()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    DbSession &s = db.session();
    QVERIFY(db.adminExec(QStringLiteral("CREATE TABLE n (v INT)")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO n VALUES (1),(2),(3)")));
    // Each thread checks that the result it stored belongs to its own statement.
    auto worker = [&s](int expectedRows) {
        int wrong = 0;
        for (int i = 0; i < 300; ++i) {
            ResultSet rs;
            // v <= n over the values 1, 2 and 3 returns exactly n rows, so a result that belongs
            // to another thread's statement shows up as a wrong count.
            const QString sql = QStringLiteral("SELECT v FROM n WHERE v <= %1").arg(expectedRows);
            if (!s.Query(sql, &rs) || rs.RowCount() != quint64(expectedRows))
                ++wrong;
        }
        return wrong;
    };
    // Two pool threads and the main thread each run 300 queries through the same session s at the
    // same time.
    QFuture<int> a = QtConcurrent::run(worker, 1);
    QFuture<int> b = QtConcurrent::run(worker, 3);
    QCOMPARE(worker(2), 0);
    // result() waits for each worker to finish and returns how many of its queries went wrong.
    QCOMPARE(a.result(), 0);
    QCOMPARE(b.result(), 0);
}

void DbSessionTest::wrongPasswordIsReportedWithServerText()
{
    bool ok = false;
    const TestServer server = TestServer::fromEnvironment(&ok);
    QVERIFY2(ok, "FENESTRIX_TEST_DB_* not set");
    DbSession s;
    // An empty database name is passed here; only the wrong password makes the login fail.
    QVERIFY(!s.Connect(server.host, server.user, server.password + QStringLiteral("-wrong"), {}, server.port));
    QVERIFY(!s.isOpen());
    QVERIFY2(s.LastDbError().contains(QStringLiteral("Access denied")), qPrintable(s.LastDbError()));
    // The error text must not repeat the password that was tried.
    QVERIFY(!s.LastDbError().contains(server.password + QStringLiteral("-wrong")));
}

void DbSessionTest::emptyDatabaseNameConnectsWithoutDefault()
{
    bool ok = false;
    const TestServer server = TestServer::fromEnvironment(&ok);
    QVERIFY(ok);
    DbSession s;
    // Connecting without a default database succeeds; only the unqualified table name below fails.
    QVERIFY(s.Connect(server.host, server.user, server.password, QString(), server.port));
    MessageRecorder boxes;
    // RunQuery returns false and shows a single box: the given prefix followed by the server's "No
    // database selected" text.
    QVERIFY(!RunQuery(s, nullptr, QStringLiteral("SELECT * FROM House_TblOrderId"), QStringLiteral("查询失败！\r\n")));
    QCOMPARE(boxes.boxes().size(), 1);
    QVERIFY(boxes.lastText().startsWith(QStringLiteral("查询失败！\r\nNo database selected")));
    QCOMPARE(boxes.lastStyle(), int(MsgStyle::ExclamationOk));
}

void DbSessionTest::lostConnectionIsReported()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    DbSession victim;
    const QString id = ConnectForKilling(db, victim);
    QVERIFY2(!id.isEmpty(), qPrintable(victim.LastDbError()));
    // The KILL goes out from the TestDatabase's session, so victim is not told and only meets the
    // loss on its next statement.
    QVERIFY(db.exec(QStringLiteral("KILL ") + id));
    // A change that meets the loss fails with it (a reading would be sent again on a new connection).
    QString error;
    QVERIFY(!victim.Query(QStringLiteral("INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('x')"), nullptr,
                          &error));
    QVERIFY2(!error.isEmpty(), "a lost connection must come with the server's text");
    QCOMPARE(victim.LastDbError(), error);
}

void DbSessionTest::writesAreStrictOnEveryConnection()
{
    // Whatever the server's own mode (the suite also runs this against a server with an empty
    // one), a value a column cannot hold is refused, on the first connection and on the one made
    // after the first was lost, and the server's other modes stay.
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    // The server's global sql_mode is read first so that each of its modes can be checked as kept
    // on the session.
    const QString global = db.scalar(QStringLiteral("SELECT @@GLOBAL.sql_mode"));
    DbSession s;
    const QString id = ConnectForKilling(db, s);
    QVERIFY2(!id.isEmpty(), qPrintable(s.LastDbError()));
    // The first pass uses the first connection. The second pass kills it, and the session's next
    // query must run on a new connection, which shows up as a different CONNECTION_ID.
    for (const bool afterLoss : {false, true}) {
        if (afterLoss) {
            QVERIFY(db.exec(QStringLiteral("KILL ") + id));
            ResultSet again;
            QVERIFY2(s.Query(QStringLiteral("SELECT CONNECTION_ID() AS id"), &again), qPrintable(s.LastDbError()));
            QVERIFY(again.text(QStringLiteral("id")) != id);
        }
        ResultSet mode;
        QVERIFY(s.Query(QStringLiteral("SELECT @@SESSION.sql_mode AS m"), &mode));
        // sql_mode is a comma-separated list; it must contain STRICT_ALL_TABLES as well as every
        // mode from the global setting.
        const QStringList modes = mode.text(QStringLiteral("m")).split(u',');
        QVERIFY2(modes.contains(QStringLiteral("STRICT_ALL_TABLES")), qPrintable(modes.join(u',')));
        for (const QString &kept : global.split(u',', Qt::SkipEmptyParts))
            QVERIFY2(modes.contains(kept), qPrintable(kept));
        // The 70-character id must be refused, with an error that names cAccId, on both passes.
        const QString tooLong(70, u'长');
        QString error;
        QVERIFY(!s.Query(Sql(s, QStringLiteral("INSERT INTO House_TblAccount (cAccId,cName,cPwd,c2ndPwd) "
                                               "VALUES (%1,'n','p','p')"),
                             {tooLong}),
                         nullptr, &error));
        QVERIFY2(error.contains(QStringLiteral("cAccId")), qPrintable(error));
    }
    // Neither pass left a row behind.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM House_TblAccount")), QStringLiteral("0"));
}

void DbSessionTest::versions()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QString server, client;
    QVERIFY(db.session().ServerVersion(server));
    // ClientVersion is static and needs no connection.
    QVERIFY(DbSession::ClientVersion(client));
    QVERIFY(server.contains(QStringLiteral("MariaDB")));
    QVERIFY(!client.isEmpty());
    // The "set names" statement of the start-up works on this server.
    QVERIFY(db.session().Query(QStringLiteral("set names 'utf8mb4'")));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(DbSessionTest)
#include "tst_dbsession.moc"
