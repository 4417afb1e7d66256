// Workstations on different nodes of a Galera cluster (scripts/test.sh --cluster), through the
// program's own submission and reminder code: identical submissions from two nodes store each
// line once, a review on one node reaches the other node's reminder, and a node killed in the
// middle of a long submission loses no line the client reported stored.
#include <atomic>
#include <thread>

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include "support/windows.h"
#include "background/waitingorders.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/linebatch.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinesworker.h"
#include "support/seed.h"
#include "support/stationrun.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"

using namespace Qt::StringLiterals;

namespace {

const QString OrderNo = u"SD-GAL-7"_s;

QStringList clusterNodes()
{
    return qEnvironmentVariable("FENESTRIX_TEST_CLUSTER_NODES").split(u',', Qt::SkipEmptyParts);
}

QList<OrderRowData> gridRows(int count)
{
    return StationGridRows(count, u"GL-"_s);
}

using Report = StationReport;

/// One workstation whose "MySQLAddr" is `address` (one node, or several separated by commas).
struct Station
{
    DbSession session;
    AppContext ctx;

    bool open(TestDatabase &db, const QString &address, const QString &hash)
    {
        const TestServer &s = db.server();
        // One address is a plain host with its own port, as a workstation's "MySQLAddr" holds it.
        const bool list = address.contains(u',');
        const qsizetype colon = address.lastIndexOf(u':');
        // A node may take a moment to apply the fixture's new database.
        bool connected = false;
        for (int attempt = 0; attempt < 50 && !connected; ++attempt) {
            connected = session.Connect(list ? address : address.left(colon), s.user, s.password, db.name(),
                                        list ? s.port : address.mid(colon + 1).toInt());
            if (!connected)
                QTest::qWait(100);
        }
        if (!connected)
            return false;
        // The node must have applied the fixture's database before the station uses it.
        if (!session.Query(u"SET SESSION wsrep_sync_wait=1"_s))
            return false;
        ctx.db = &session;
        ctx.user.AccountId = u"clerk"_s;
        ctx.user.Password = u"pw"_s;
        ctx.user.PasswordHash = hash;
        ctx.user.Level = 2;
        return true;
    }

    Report submit(const QList<OrderRowData> &rows, const std::function<void(int row)> &afterRow = {})
    {
        return SubmitOnThisThread(ctx, OrderNo, rows, afterRow);
    }
};

const QString Hash = u"$argon2id$fixture"_s;

bool addClerkAndOrder(TestDatabase &db)
{
    return Seed::AddAccount(db, {.id = u"clerk"_s, .passwordHash = Hash, .name = u"王芳"_s, .level = 2})
           && Seed::AddOrder(db, {.number = OrderNo, .project = u"花园"_s}) > 0;
}

/// The line codes stored for the order, read on the fixture's node after it caught up.
QStringList storedCodes(TestDatabase &db)
{
    if (!db.exec(u"SET SESSION wsrep_sync_wait=1"_s))
        return {u"<sync failed>"_s};
    const QString codes = db.scalar(Sql(db.session(), u"SELECT GROUP_CONCAT(cItemId ORDER BY cItemId SEPARATOR ',') "
                                                      "FROM House_TblOrderInfo WHERE cOrderId=%1"_s, {OrderNo}));
    return codes.split(u',', Qt::SkipEmptyParts);
}

} // namespace

class ClusterStationsTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Without a cluster the whole program is skipped (ctest reports it so).
        if (clusterNodes().size() != 3)
            QSKIP("not run against a cluster");
    }
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void identicalSubmissionsOnTwoNodesStoreEachLineOnce();
    void commitRefusedEveryTimeIsReportedFailed();
    void reviewOnOneNodeReachesTheOtherNodesReminder();
    void nodeKilledDuringSubmissionLosesNoReportedLine();
};

void ClusterStationsTest::identicalSubmissionsOnTwoNodesStoreEachLineOnce()
{
    const QStringList nodes = clusterNodes();
    if (nodes.size() != 3)
        QSKIP("not run against a cluster");
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(addClerkAndOrder(db));
    Station a, b;
    QVERIFY(a.open(db, nodes[0], Hash));
    QVERIFY(b.open(db, nodes[1], Hash));
    // More than one batch: the stations also meet between batches.
    constexpr int Lines = LineBatchSize + 30;
    const QList<OrderRowData> rows = gridRows(Lines);

    for (int round = 0; round < 5; ++round) {
        Report reportA(Lines), reportB(Lines);
        std::thread first([&] { reportA = a.submit(rows); });
        std::thread second([&] { reportB = b.submit(rows); });
        first.join();
        second.join();
        QVERIFY(reportA.finished && reportB.finished);
        const QStringList codes = storedCodes(db);
        QCOMPARE(codes.size(), Lines);
        QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), Lines);
        for (int row = 1; row <= Lines; ++row) {
            const QList<int> pair = {reportA.outcomes[row], reportB.outcomes[row]};
            // The other station finds the line stored, or, when the busy cluster refused it on every
            // attempt, reports it failed: never stored twice.
            QVERIFY2(pair.count(int(LineOutcome::Stored)) == 1
                         && pair.count(int(LineOutcome::AlreadyStored)) + pair.count(int(LineOutcome::Failed)) == 1,
                     qPrintable(u"round %1, row %2: %3 / %4"_s.arg(round).arg(row).arg(pair[0]).arg(pair[1])));
        }
        QVERIFY(db.exec(u"DELETE FROM House_TblOrderInfo"_s));
    }
}

void ClusterStationsTest::commitRefusedEveryTimeIsReportedFailed()
{
    const QStringList nodes = clusterNodes();
    if (nodes.size() != 3)
        QSKIP("not run against a cluster");
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(addClerkAndOrder(db));
    Station writer, station;
    QVERIFY(writer.open(db, nodes[0], Hash));
    QVERIFY(station.open(db, nodes[1], Hash));
    // Another node changes the order's header without pause: every transaction of the station
    // that touches the header is refused by the cluster.
    std::atomic<bool> stop = false;
    std::thread hammer([&] {
        const QString flip = Sql(writer.session, u"UPDATE House_TblOrderId SET cClass=1-cClass WHERE cOrderId=%1;"_s,
                                 {OrderNo});
        while (!stop)
            writer.session.Query(flip);
    });
    const auto endHammer = qScopeGuard([&] {
        stop = true;
        hammer.join();
    });
    QTest::qWait(200);
    constexpr int Lines = 5;
    // Which attempts the other node wins depends on timing: submit again until a line was refused
    // every time, checking every run.
    int failed = 0;
    for (int run = 0; run < 30 && failed == 0; ++run) {
        QStringList status;
        Report report(Lines);
        {
            OrderLinesWorker worker(OrderLinesWorker::Mode::Submit, station.session, station.ctx.user,
                                    station.ctx.clock, OrderNo, RunLinesOf(gridRows(Lines)));
            RunOnThisThread(
                worker, [&](int row, int outcome, qint64) { report.outcomes[row] = outcome; },
                [&](const QString &text) { status << text; });
        }
        // Each line is either stored and reported so, or reported failed and absent; the refused
        // ones are counted as failures in the closing text.
        const QStringList stored = storedCodes(db);
        for (int row = 1; row <= Lines; ++row) {
            const bool isStored = stored.contains(u"GL-"_s + QString::number(row));
            QCOMPARE(report.outcomes[row], int(isStored ? LineOutcome::Stored : LineOutcome::Failed));
        }
        failed = report.count(LineOutcome::Failed);
        if (failed > 0)
            QVERIFY(status.contains(
                u"正在录入:窗框%1...失败!"_s.arg(report.outcomes.indexOf(int(LineOutcome::Failed)))));
        QCOMPARE(status.last(), u"录入过程完成！成功:%1 失败:%2"_s.arg(Lines - failed).arg(failed));
        QVERIFY(db.exec(u"DELETE FROM House_TblOrderInfo"_s));
    }
    QVERIFY2(failed > 0, "the other node's changes refused a line on every attempt");
}

void ClusterStationsTest::reviewOnOneNodeReachesTheOtherNodesReminder()
{
    const QStringList nodes = clusterNodes();
    if (nodes.size() != 3)
        QSKIP("not run against a cluster");
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(addClerkAndOrder(db));
    Station reviewer, reminded;
    QVERIFY(reviewer.open(db, nodes[0], Hash));
    QVERIFY(reminded.open(db, nodes[1], Hash));
    // The reminder's session reads as the program's does, without waiting for the cluster.
    QVERIFY(reminded.session.Query(u"SET SESSION wsrep_sync_wait=0"_s));
    const auto waiting = [&] {
        const WaitingOrdersPoll poll = PollWaitingOrders(&reminded.session);
        QStringList numbers;
        for (const WaitingOrder &o : poll.orders)
            numbers << o.orderId;
        return poll.outcome == WaitingOrdersPoll::Outcome::Done ? numbers : QStringList{u"<failed>"_s};
    };
    QTRY_COMPARE_WITH_TIMEOUT(waiting(), QStringList{OrderNo}, 10000);
    QVERIFY(reviewer.session.Query(Sql(reviewer.session, u"UPDATE House_TblOrderId SET cNew=1 WHERE cOrderId=%1;"_s,
                                       {OrderNo})));
    QTRY_COMPARE_WITH_TIMEOUT(waiting(), QStringList{}, 10000);
    QVERIFY(reviewer.session.Query(Sql(reviewer.session, u"UPDATE House_TblOrderId SET cNew=0 WHERE cOrderId=%1;"_s,
                                       {OrderNo})));
    QTRY_COMPARE_WITH_TIMEOUT(waiting(), QStringList{OrderNo}, 10000);
}

void ClusterStationsTest::nodeKilledDuringSubmissionLosesNoReportedLine()
{
    const QString clusterDir = qEnvironmentVariable("FENESTRIX_TEST_CLUSTER_DIR");
    const QStringList nodes = clusterNodes();
    if (clusterDir.isEmpty() || nodes.size() != 3)
        QSKIP("not run against a cluster");
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(addClerkAndOrder(db));
    const auto cluster = [&](const QString &command) {
        QProcess p;
        p.start(u"bash"_s, {SourcePath(u"scripts/cluster.sh"_s), command, clusterDir, u"3"_s});
        return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // The workstation names node 3 first and node 1 after it (once node 3 has the database).
    {
        Station probe;
        QVERIFY(probe.open(db, nodes[2], Hash));
    }
    Station station;
    QVERIFY(station.open(db, nodes[2] + u',' + nodes[0], Hash));
    QCOMPARE(station.session.currentServerIndex(), 0);
    constexpr int Lines = 1000;
    const QList<OrderRowData> rows = gridRows(Lines);

    bool killed = false;
    const Report first = station.submit(rows, [&](int row) {
        if (row == 300)
            killed = cluster(u"kill"_s);
    });
    QVERIFY(killed);
    const auto rejoin = qScopeGuard([&] { QVERIFY2(cluster(u"rejoin"_s), "node 3 rejoins the cluster"); });
    QVERIFY(first.finished);
    QCOMPARE(station.session.currentServerIndex(), 1);

    // Every line reported stored is on the surviving nodes; a line not submitted is not there;
    // a line whose commit got no answer from the lost node may be.
    QStringList stored = storedCodes(db);
    const QSet<QString> storedSet(stored.begin(), stored.end());
    QCOMPARE(storedSet.size(), stored.size());
    int reportedStored = 0;
    for (int row = 1; row <= Lines; ++row) {
        const bool isStored = storedSet.contains(u"GL-"_s + QString::number(row));
        if (first.outcomes[row] == int(LineOutcome::Stored)) {
            ++reportedStored;
            QVERIFY2(isStored, qPrintable(u"row %1 reported stored but missing"_s.arg(row)));
        } else {
            QVERIFY2(first.outcomes[row] == int(LineOutcome::Unknown)
                         || (first.outcomes[row] == int(LineOutcome::NotSubmitted) && !isStored)
                         || (first.outcomes[row] == int(LineOutcome::Failed) && !isStored),
                     qPrintable(u"row %1: %2"_s.arg(row).arg(first.outcomes[row])));
        }
    }
    qInfo("first run: %d of %d lines reported stored, %d on the survivors", reportedStored, Lines,
          int(stored.size()));

    // The second submission stores exactly the missing lines and finds the others.
    const Report second = station.submit(rows);
    QVERIFY(second.finished);
    for (int row = 1; row <= Lines; ++row) {
        const bool wasStored = storedSet.contains(u"GL-"_s + QString::number(row));
        QCOMPARE(second.outcomes[row], int(wasStored ? LineOutcome::AlreadyStored : LineOutcome::Stored));
    }
    stored = storedCodes(db);
    QCOMPARE(stored.size(), Lines);
    QCOMPARE(QSet<QString>(stored.begin(), stored.end()).size(), Lines);
}

QTEST_GUILESS_MAIN(ClusterStationsTest)
#include "tst_clusterstations.moc"
