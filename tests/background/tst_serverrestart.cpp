// The only server goes away (SIGKILL, as a crash or a power cut) and comes back, on a private
// server this program starts, kills and starts again: the session connects again by itself but
// never completes a transaction cut by the loss, the keep-alive asks once per outage, the common
// client errors read in Chinese, and every line of a submission ends with an outcome.
#include <atomic>
#include <thread>

#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "background/keepalive.h"
#include "db/dberrortext.h"
#include "db/dbsession.h"
#include "orders/orderlinesworker.h"
#include "orders/linebatch.h"
#include "orders/ordersubmit.h"
#include "support/messagerecorder.h"
#include "support/privateserver.h"
#include "support/seed.h"
#include "support/stationrun.h"
#include "support/testdatabase.h"
#include "support/windows.h"
#include "ui/appcontext.h"

using namespace Qt::StringLiterals;

class ServerRestartTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void describesCommonErrors_data();
    void describesCommonErrors();
    void refusedAndUnreachableServersReadInChinese();
    void sessionConnectsAgainAfterRestart();
    void transactionCutByTheLossIsNeverCommitted();
    void keepAliveAsksOncePerOutage();
    void everyLineOfASubmissionEndsWithAnOutcome_data();
    void everyLineOfASubmissionEndsWithAnOutcome();
    void modificationCutByTheLossSaysWhatWasNotWritten();

private:
    PrivateServer m_server;
};

namespace {

int deadPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    return probe.serverPort();
}

QString firstLine(const QString &text)
{
    return text.section(u"\r\n"_s, 0, 0);
}

QString secondLine(const QString &text)
{
    return text.section(u"\r\n"_s, 1, 1);
}

} // namespace

void ServerRestartTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    m_server.useAsTestServer();
}

void ServerRestartTest::cleanup()
{
    VERIFY_NO_WINDOW_LEFT_OPEN();
    // A case that failed half-way leaves the server running for the next one.
    if (!m_server.isRunning())
        QVERIFY2(m_server.restart(), qPrintable(m_server.errorText()));
}

void ServerRestartTest::describesCommonErrors_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("own"); // empty: the library's text is shown as it is
    QTest::newRow("gone away") << 2006 << u"MySQL server has gone away"_s
                               << u"与数据库服务器的连接已断开，下一次操作时将重新连接。"_s;
    QTest::newRow("lost during a statement")
        << 2013 << u"Lost connection to server during query"_s
        << u"执行中与数据库服务器失去连接，下一次操作时将重新连接。"_s;
    QTest::newRow("cut before the greeting")
        << 2013 << u"Lost connection to server at 'handshake: reading initial communication packet', system error: 104"_s
        << u"无法连接到数据库服务器，请检查服务器是否运行、地址和端口是否正确。"_s;
    QTest::newRow("read timeout") << 2013 << u"Lost connection to server during query (read timeout)"_s
                                  << u"等待数据库服务器回答超时，连接已断开。"_s;
    QTest::newRow("refused") << 2002 << u"Can't connect to server on '127.0.0.1' (111)"_s
                             << u"无法连接到数据库服务器，请检查服务器是否运行、地址和端口是否正确。"_s;
    QTest::newRow("connect timeout") << 2002 << u"Can't connect to server on '10.0.0.9' (110)"_s
                                     << u"连接数据库服务器超时，请检查服务器地址、端口和网络。"_s;
    QTest::newRow("no such host") << 2005 << u"Unknown server host 'nas' (-2)"_s
                                  << u"无法连接到数据库服务器，请检查服务器是否运行、地址和端口是否正确。"_s;
    QTest::newRow("access denied") << 1045 << u"Access denied for user 'ws'@'localhost' (using password: YES)"_s
                                   << u"数据库服务器拒绝登录：帐号或密码错误，或此帐号不允许从本机连接。"_s;
    QTest::newRow("lock wait timeout") << 1205 << u"Lock wait timeout exceeded; try restarting transaction"_s
                                       << u"等待其他工作站释放数据超时，此操作未完成。"_s;
    QTest::newRow("duplicate key, as it is") << 1062 << u"Duplicate entry 'A-1' for key 'cOrderId'"_s << QString();
    QTest::newRow("syntax, as it is") << 1064 << u"You have an error in your SQL syntax"_s << QString();
}

void ServerRestartTest::describesCommonErrors()
{
    QFETCH(int, number);
    QFETCH(QString, library);
    QFETCH(QString, own);
    const QString text = DescribeDbError(uint(number), library);
    if (own.isEmpty()) {
        QCOMPARE(text, library);
    } else {
        QCOMPARE(text, own + u"\r\n"_s + library);
    }
}

void ServerRestartTest::refusedAndUnreachableServersReadInChinese()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const TestServer &server = db.server();
    DbSession s;
    QVERIFY(!s.Connect(server.host, server.user, server.password + u"x"_s, db.name(), server.port));
    QCOMPARE(firstLine(s.LastDbError()), u"数据库服务器拒绝登录：帐号或密码错误，或此帐号不允许从本机连接。"_s);
    QVERIFY2(secondLine(s.LastDbError()).startsWith(u"Access denied"_s), qPrintable(s.LastDbError()));
    QCOMPARE(s.LastErrorNumber(), 1045u);

    QVERIFY(!s.Connect(server.host, server.user, server.password, db.name(), deadPort()));
    QCOMPARE(firstLine(s.LastDbError()), u"无法连接到数据库服务器，请检查服务器是否运行、地址和端口是否正确。"_s);
    QVERIFY2(secondLine(s.LastDbError()).contains(u"connect"_s, Qt::CaseInsensitive), qPrintable(s.LastDbError()));
}

void ServerRestartTest::sessionConnectsAgainAfterRestart()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const TestServer &server = db.server();
    DbSession s;
    QVERIFY(s.Connect(server.host, server.user, server.password, db.name(), server.port));
    std::atomic<int> reconnected{0};
    s.setReconnectedHook([&] { ++reconnected; });
    QVERIFY(s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('before')"_s));

    QVERIFY2(m_server.kill(), qPrintable(m_server.errorText()));
    // The change that meets the loss fails with it, in Chinese with the library's line below.
    QVERIFY(!s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('lost')"_s));
    QVERIFY(IsConnectionLostError(s.LastErrorNumber()));
    QVERIFY2(firstLine(s.LastDbError()).contains(u"连接"_s), qPrintable(s.LastDbError()));
    QVERIFY(!secondLine(s.LastDbError()).isEmpty());
    // While the server is away every statement tries again and fails with the connecting error;
    // the session stays open for the keep-alive.
    QVERIFY(!s.Query(u"SELECT 1"_s));
    QCOMPARE(firstLine(s.LastDbError()), u"无法连接到数据库服务器，请检查服务器是否运行、地址和端口是否正确。"_s);
    QVERIFY(s.isOpen());
    QCOMPARE(reconnected.load(), 0);

    QVERIFY2(m_server.restart(), qPrintable(m_server.errorText()));
    QVERIFY2(s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('after')"_s),
             qPrintable(s.LastDbError()));
    QCOMPARE(reconnected.load(), 1);

    // Killed and back between two statements: a reading finds the server at once.
    QVERIFY2(m_server.kill(), qPrintable(m_server.errorText()));
    QVERIFY2(m_server.restart(), qPrintable(m_server.errorText()));
    QVERIFY2(s.Query(u"SELECT COUNT(*) FROM House_TblMessageBoard"_s), qPrintable(s.LastDbError()));
    QCOMPARE(reconnected.load(), 2);
    QCOMPARE(db.scalar(u"SELECT GROUP_CONCAT(cMessageText ORDER BY cNo) FROM House_TblMessageBoard"_s),
             u"before,after"_s);
    // Escaping and the character set are those of every connection.
    ResultSet rs;
    QVERIFY(s.Query(u"SELECT @@character_set_connection AS c, "_s + s.Quote(u"它's😀"_s) + u" AS t"_s, &rs));
    QCOMPARE(rs.text(u"c"_s), u"utf8mb4"_s);
    QCOMPARE(rs.text(u"t"_s), u"它's😀"_s);
}

void ServerRestartTest::transactionCutByTheLossIsNeverCommitted()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const TestServer &server = db.server();
    DbSession s;
    QVERIFY(s.Connect(server.host, server.user, server.password, db.name(), server.port));
    const auto insert = [&s](const QString &text) {
        return s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('"_s + text + u"')"_s);
    };
    QVERIFY(s.Query(u"START TRANSACTION"_s));
    QVERIFY(insert(u"a"_s));
    QVERIFY2(m_server.kill(), qPrintable(m_server.errorText()));
    QVERIFY2(m_server.restart(), qPrintable(m_server.errorText()));

    // The server is back, but the transaction went with the old connection: the rest of it,
    // its COMMIT above all, is refused instead of being stored on a fresh connection.
    QVERIFY(!insert(u"b"_s));
    QVERIFY(!insert(u"c"_s));
    QCOMPARE(s.LastDbError(), DbSession::LostTransactionText());
    QVERIFY(!s.Query(u"COMMIT"_s));
    QCOMPARE(s.LastDbError(), DbSession::LostTransactionText());
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblMessageBoard"_s), u"0"_s);
    QVERIFY(s.Query(u"ROLLBACK"_s));
    QVERIFY(s.Query(u"BEGIN"_s));
    QVERIFY(insert(u"d"_s));
    QVERIFY(s.Query(u"COMMIT"_s));
    QCOMPARE(db.scalar(u"SELECT GROUP_CONCAT(cMessageText) FROM House_TblMessageBoard"_s), u"d"_s);

    // Rolled back while the server is still away: the lost transaction ends there, and once the
    // server is back a plain reading (the keep-alive's) is served again.
    QVERIFY(s.Query(u"START TRANSACTION"_s));
    QVERIFY(insert(u"e"_s));
    QVERIFY2(m_server.kill(), qPrintable(m_server.errorText()));
    QVERIFY(!insert(u"f"_s));
    QVERIFY(s.Query(u"ROLLBACK"_s));
    QVERIFY(!s.Query(u"SELECT 1"_s));
    QVERIFY2(m_server.restart(), qPrintable(m_server.errorText()));
    QVERIFY2(s.Query(u"SELECT COUNT(*) FROM House_TblMessageBoard"_s), qPrintable(s.LastDbError()));
    QCOMPARE(db.scalar(u"SELECT GROUP_CONCAT(cMessageText) FROM House_TblMessageBoard"_s), u"d"_s);
}

void ServerRestartTest::keepAliveAsksOncePerOutage()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    AppContext ctx = Seed::LoggedIn(db, 2);
    constexpr int Period = 5;
    ctx.config.ConnectTimes = Period;
    QStringList texts;
    ctx.statusText = [&](int part, const QString &text) {
        if (part == 2)
            texts << text;
    };
    KeepAlive keepAlive(ctx);
    QSignalSpy checked(&keepAlive, &KeepAlive::checked);
    QVERIFY(checked.isValid());
    keepAlive.start();
    // One period, driven tick by tick; the last text of the round is the outcome.
    const auto round = [&] {
        const qsizetype before = checked.size();
        for (int i = 0; i < Period; ++i)
            keepAlive.tick();
        return QTest::qWaitFor([&] { return checked.size() == before + 1; }, 30000) ? texts.last() : QString();
    };
    MessageRecorder rec;
    QCOMPARE(round(), u"[提示]保持连接成功！"_s);

    QVERIFY2(m_server.kill(), qPrintable(m_server.errorText()));
    rec.answer({MsgAnswer::Yes});
    QCOMPARE(round(), u"[警告]保持连接失败！"_s);
    QCOMPARE(rec.texts(), QStringList({u"与数据库复验连接失败，是否继续保持连接？"_s}));
    // The server stays away: the next checks try again and say so, without asking again.
    QCOMPARE(round(), u"[警告]保持连接失败！"_s);
    QCOMPARE(round(), u"[警告]保持连接失败！"_s);
    QCOMPARE(rec.boxes().size(), 1);
    QVERIFY(keepAlive.isRunning());

    QVERIFY2(m_server.restart(), qPrintable(m_server.errorText()));
    QCOMPARE(round(), u"[提示]与数据库的连接已恢复，保持连接成功！"_s);
    QCOMPARE(round(), u"[提示]保持连接成功！"_s);

    // A second outage asks again, once.
    QVERIFY2(m_server.kill(), qPrintable(m_server.errorText()));
    rec.answer({MsgAnswer::Yes});
    QCOMPARE(round(), u"[警告]保持连接失败！"_s);
    QCOMPARE(round(), u"[警告]保持连接失败！"_s);
    QCOMPARE(rec.boxes().size(), 2);
    QVERIFY2(m_server.restart(), qPrintable(m_server.errorText()));
    keepAlive.disconnect();
}

void ServerRestartTest::everyLineOfASubmissionEndsWithAnOutcome_data()
{
    QTest::addColumn<bool>("backAtOnce");
    QTest::addColumn<bool>("cutMidLine");
    // Killed between two lines and started again before the next: the next line's transaction
    // starts on a new connection and the run goes on without losing a line.
    QTest::newRow("between lines, back at once") << true << false;
    // Killed between two lines and away for the rest of the run.
    QTest::newRow("between lines, stays away") << false << false;
    // Killed from another thread while a line is on the way (its commit may be the one cut).
    QTest::newRow("during a line, stays away") << false << true;
}

void ServerRestartTest::everyLineOfASubmissionEndsWithAnOutcome()
{
    QFETCH(bool, backAtOnce);
    QFETCH(bool, cutMidLine);
    constexpr int Lines = 400;
    // The end of the first batch: the kill falls between two batches.
    constexpr int KilledAfter = LineBatchSize;
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const AppContext ctx = Seed::LoggedIn(db, 2);
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-RS-1"_s}));
    const QList<OrderRowData> rows = StationGridRows(Lines, u"RS-"_s);

    std::thread killer;
    bool killed = false;
    const StationReport first = SubmitOnThisThread(ctx, u"SD-RS-1"_s, rows, [&](int row) {
        if (row != KilledAfter)
            return;
        if (cutMidLine) {
            killer = std::thread([this] {
                std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(300, 3000)));
                m_server.kill();
            });
            return;
        }
        killed = m_server.kill();
        if (killed && backAtOnce)
            killed = m_server.restart();
    });
    if (killer.joinable())
        killer.join();
    QVERIFY(killed || cutMidLine);
    QVERIFY(first.finished);
    if (!m_server.isRunning())
        QVERIFY2(m_server.restart(), qPrintable(m_server.errorText()));

    // Each row has an outcome, the summary counts each of them once, and the rows stored are
    // exactly those reported stored (plus any whose commit got no answer).
    QStringList codes;
    {
        ResultSet rs;
        QVERIFY2(db.session().Query(u"SELECT cItemId FROM House_TblOrderInfo"_s, &rs), qPrintable(db.session().LastDbError()));
        for (quint64 i = 0; i < rs.RowCount(); ++i, rs.NextRow())
            codes << rs.text(u"cItemId"_s);
    }
    const QSet<QString> stored(codes.begin(), codes.end());
    QCOMPARE(stored.size(), codes.size());
    for (int row = 1; row <= Lines; ++row) {
        const int outcome = first.outcomes[row];
        const bool isStored = stored.contains(u"RS-"_s + QString::number(row));
        const QByteArray where = "row " + QByteArray::number(row) + " outcome " + QByteArray::number(outcome);
        QVERIFY2(outcome != int(LineOutcome::None) && outcome != int(LineOutcome::Failed), where);
        if (outcome == int(LineOutcome::Stored))
            QVERIFY2(isStored, where);
        if (outcome == int(LineOutcome::NotSubmitted))
            QVERIFY2(!isStored, where);
        if (row <= KilledAfter)
            QCOMPARE(outcome, int(LineOutcome::Stored));
    }
    const LineRunSummary &sum = first.summary;
    QCOMPARE(sum.succeeded, first.count(LineOutcome::Stored));
    QCOMPARE(sum.notSubmitted, first.count(LineOutcome::NotSubmitted));
    QCOMPARE(sum.unknown, first.count(LineOutcome::Unknown));
    QCOMPARE(sum.succeeded + sum.notSubmitted + sum.unknown, Lines);
    const QString summary = SubmitSummaryText(sum);
    if (backAtOnce) {
        QCOMPARE(sum.succeeded, Lines);
        QVERIFY(sum.connectionError.isEmpty());
        QVERIFY2(!summary.contains(u"未提交"_s), qPrintable(summary));
    } else {
        QVERIFY(sum.notSubmitted + sum.unknown >= 1);
        QVERIFY(!sum.connectionError.isEmpty());
        QVERIFY2(summary.contains(u"\r\n未提交："_s + QString::number(sum.notSubmitted)) || sum.notSubmitted == 0,
                 qPrintable(summary));
        QVERIFY2(summary.contains(firstLine(sum.connectionError)), qPrintable(summary));
        if (!cutMidLine) {
            QCOMPARE(sum.succeeded, KilledAfter);
            QCOMPARE(sum.notSubmitted, Lines - KilledAfter);
        }
    }

    // The second submission stores exactly the lines not stored and finds the others.
    const StationReport second = SubmitOnThisThread(ctx, u"SD-RS-1"_s, rows);
    QVERIFY(second.finished);
    for (int row = 1; row <= Lines; ++row) {
        const bool wasStored = stored.contains(u"RS-"_s + QString::number(row));
        QCOMPARE(second.outcomes[row], int(wasStored ? LineOutcome::AlreadyStored : LineOutcome::Stored));
    }
    QCOMPARE(second.summary.succeeded, Lines - int(stored.size()));
    QCOMPARE(db.scalar(u"SELECT COUNT(DISTINCT cItemId) FROM House_TblOrderInfo"_s), QString::number(Lines));
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo"_s), QString::number(Lines));
}

void ServerRestartTest::modificationCutByTheLossSaysWhatWasNotWritten()
{
    // Killed once the first batch is written: the second batch loses the connection, the third
    // finds no server either, and the run gives up the rest without trying it.
    constexpr int Written = LineBatchSize;
    constexpr int Lines = 3 * LineBatchSize + 10;
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const AppContext ctx = Seed::LoggedIn(db, 2);
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-RS-2"_s}));
    QList<OrderRowData> rows = StationGridRows(Lines, u"MD-"_s);
    for (OrderRowData &row : rows) {
        row.storedNo = Seed::AddLine(db, {.number = u"SD-RS-2"_s, .name = row.cells[1], .code = row.cells[2]});
        row.cells[10] = u"改"_s;
    }
    OrderLinesWorker worker(OrderLinesWorker::Mode::Modify, *ctx.db, ctx.user, ctx.clock, u"SD-RS-2"_s,
                            RunLinesOf(rows));
    QList<int> outcomes(Lines + 1, int(LineOutcome::None));
    LineRunSummary summary;
    QString failure = u"(not finished)"_s;
    const OrderLinesEnd end = RunOnThisThread(worker, [&](int row, int outcome, qint64) {
        outcomes[row] = outcome;
        if (row == Written)
            QVERIFY(m_server.kill());
    });
    if (!end.stop) {
        summary = end.summary;
        failure = end.failureText;
    }
    QVERIFY2(m_server.restart(), qPrintable(m_server.errorText()));

    // The summary, not a failure text, ends the run: the first batch written, the rest not.
    QCOMPARE(failure, QString());
    QCOMPARE(summary.succeeded, Written);
    QCOMPARE(summary.notSubmitted, Lines - Written);
    QVERIFY(!summary.connectionError.isEmpty());
    QCOMPARE(outcomes.count(int(LineOutcome::Stored)), Written);
    QCOMPARE(outcomes.count(int(LineOutcome::NotSubmitted)), Lines - Written);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo WHERE cText='改'"_s), QString::number(Written));
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo"_s), QString::number(Lines));
    // No history of a run that stopped half-way.
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblEditOrderHistory"_s), u"0"_s);
}

QTEST_MAIN(ServerRestartTest)
#include "tst_serverrestart.moc"
