// Two workstations on one order at once: two sessions of the program's own code, each on its own
// thread, against the real server.
#include <mutex>
#include <thread>

#include <QTest>

#include "support/windows.h"
#include "accounts/passwordhash.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/ordergridrules.h"
#include "orders/linebatch.h"
#include "orders/orderlinesworker.h"
#include "support/seed.h"
#include "support/stationrun.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"

using namespace Qt::StringLiterals;

namespace {

// More than one batch, so that the stations also meet between batches.
constexpr int LineCount = LineBatchSize + 30;

// Both tests build their grid rows here, so every submission sends the same row texts.
QList<OrderRowData> gridRows(int count)
{
    return StationGridRows(count, u"GR-"_s);
}

using Report = StationReport;

/// One workstation: its own session to the test database, the same account.
struct Station
{
    // Each Station owns its own DbSession, so the two threads never share a connection.
    DbSession session;
    AppContext ctx;

    // Returns false when connecting fails; only after a successful connect does it fill ctx with
    // the clerk account whose hash was seeded.
    bool open(TestDatabase &db, const QString &hash)
    {
        const TestServer &s = db.server();
        if (!session.Connect(s.host, s.user, s.password, db.name(), s.port))
            return false;
        // ctx.db points into this Station, so the Station must outlive every submission that uses
        // its ctx.
        ctx.db = &session;
        ctx.user.AccountId = u"clerk"_s;
        ctx.user.Password = u"pw"_s;
        ctx.user.PasswordHash = hash;
        ctx.user.Level = 2;
        return true;
    }

    /// Runs a submission to its end on the calling thread.
    Report submit(const QList<OrderRowData> &rows, const std::function<void(int row)> &afterRow = {})
    {
        // Every submission targets SD-TW-1, the one order each test seeds.
        return SubmitOnThisThread(ctx, u"SD-TW-1"_s, rows, afterRow);
    }
};

} // namespace

class TwoStationsTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void identicalSubmissionsStoreEachLineOnce();
    void orderCompletedDuringRunStopsIt();
};

void TwoStationsTest::identicalSubmissionsStoreEachLineOnce()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const QString hash = u"$argon2id$fixture"_s;
    QVERIFY(Seed::AddAccount(db, {.id = u"clerk"_s, .passwordHash = hash, .name = u"王芳"_s, .level = 2}));
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-TW-1"_s, .project = u"花园"_s}));
    Station a, b;
    QVERIFY(a.open(db, hash));
    QVERIFY(b.open(db, hash));
    const QList<OrderRowData> rows = gridRows(LineCount);

    // The race is repeated ten times to give an interleaving between batches more chances to
    // occur; each round ends with the line table empty.
    for (int round = 0; round < 10; ++round) {
        Report reportA, reportB;
        std::thread first([&] { reportA = a.submit(rows); });
        std::thread second([&] { reportB = b.submit(rows); });
        first.join();
        second.join();
        QVERIFY(reportA.finished && reportB.finished);
        // Both stations sent every row, yet the table must hold exactly LineCount lines: each line
        // is stored once.
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo"_s), QString::number(LineCount));
        // Outcomes are indexed by grid row from 1; for each row one station must report Stored and
        // the other AlreadyStored, e.g. Stored from A and AlreadyStored from B for row 5.
        for (int row = 1; row <= LineCount; ++row) {
            const QList<int> pair = {reportA.outcomes[row], reportB.outcomes[row]};
            QVERIFY2(pair.count(int(LineOutcome::Stored)) == 1 && pair.count(int(LineOutcome::AlreadyStored)) == 1,
                     qPrintable(u"round %1, row %2: %3 / %4"_s.arg(round).arg(row).arg(pair[0]).arg(pair[1])));
        }
        // Emptying the lines makes the next round contend for the same rows again.
        QVERIFY(db.exec(u"DELETE FROM House_TblOrderInfo"_s));
    }
}

void TwoStationsTest::orderCompletedDuringRunStopsIt()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const QString hash = u"$argon2id$fixture"_s;
    QVERIFY(Seed::AddAccount(db, {.id = u"clerk"_s, .passwordHash = hash, .name = u"王芳"_s, .level = 2}));
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-TW-1"_s, .project = u"花园"_s}));
    Station a, b;
    QVERIFY(a.open(db, hash));
    QVERIFY(b.open(db, hash));
    // The other workstation reviews the order to "已完成" once the first batch is stored.
    const Report report = a.submit(gridRows(LineCount), [&](int row) {
        // The status changes after row 10, yet the test expects the batch under way to finish:
        // rows up to LineBatchSize are Stored and every later row None.
        if (row == 10)
            b.session.Query(u"UPDATE House_TblOrderId SET cNew=5 WHERE cOrderId='SD-TW-1';"_s);
    });
    QCOMPARE(report.stopText, u"此订单已完成，无法录入新数据！"_s);
    QVERIFY(!report.finished);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo"_s), QString::number(LineBatchSize));
    for (int row = 1; row <= LineCount; ++row)
        QCOMPARE(report.outcomes[row], int(row <= LineBatchSize ? LineOutcome::Stored : LineOutcome::None));

    // Deleted in the middle of a run: the same, with the deleted text.
    QVERIFY(db.exec(u"UPDATE House_TblOrderId SET cNew=0"_s));
    QVERIFY(db.exec(u"DELETE FROM House_TblOrderInfo"_s));
    const Report deleted = a.submit(gridRows(LineCount), [&](int row) {
        // Deletion comes at row 3, still inside the first batch, and again exactly LineBatchSize
        // lines are expected to remain.
        if (row == 3)
            b.session.Query(u"UPDATE House_TblOrderId SET cDeleteStatus=1 WHERE cOrderId='SD-TW-1';"_s);
    });
    QCOMPARE(deleted.stopText, u"此订单已被删除，无法录入新数据！"_s);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo"_s), QString::number(LineBatchSize));
}

// Neither test shows a window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TwoStationsTest)
#include "tst_twostations.moc"
