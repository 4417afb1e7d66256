/*
 * Runs the requisition store against a test database. It covers creating headers with serial-based
 * order numbers and refusing duplicates, storing texts unchanged, deleting a header together with
 * its lines, and the line runs that store, modify and delete grid rows. Those runs report each row
 * through callbacks. Each test builds its own fixture and is skipped through REQUIRE_TEST_DB when
 * no database is available. Rows are built by lineItem through the grid's reading rules, so a
 * quantity that cannot be read is caught before anything is stored. Two tests start two threads,
 * each with its own session, to show that workstations working at once neither share a number nor
 * store a line twice.
 */
#include <barrier>
#include <thread>

#include <QTest>

#include "support/windows.h"
#include "requisitionfixture.h"
#include "requisitions/requisitiongridrules.h"
#include "requisitions/requisitionlines.h"
#include "requisitions/requisitionstore.h"

using namespace Qt::StringLiterals;
using Outcome = RequisitionCreation::Outcome;

namespace {

// Fills all five fields the missing-field check requires, so headers differ only by project, team
// and date.
RequisitionHeader typedHeader(const QString &project, const QString &team, const QString &date = u"2026-12-01"_s)
{
    RequisitionHeader h;
    h.ProjectName = project;
    h.ClassName = team;
    h.MakeRole = u"李文员"_s;
    h.PersonRole = u"周班长"_s;
    h.DateReg = date;
    return h;
}

/// A line as the requisition line model hands it to a run: read from the texts of its row.
RequisitionLineItem lineItem(int row, qint64 storedNo, const QString &name, const QString &code, const QString &itemNum,
                             const QStringList &draws = {}, const QString &text = {},
                             const QString &workAddr = u"车间完成"_s)
{
    // Fourteen cells in column order: the number (blank for an unstored line), name, part code,
    // size 2, work address, count, six draws padded with blanks, an empty total and the remark.
    QStringList cells = {storedNo > 0 ? QString::number(storedNo) : QString(), name, code, u"2"_s, workAddr, itemNum};
    for (int i = 0; i < 6; ++i)
        cells << (i < draws.size() ? draws[i] : QString());
    cells << QString() << text;
    RequisitionLineItem item;
    item.row = row;
    // A positive stored number marks the row as already in the database, which makes the modify
    // run update it instead of inserting.
    item.state = storedNo > 0 ? LineState::Stored : LineState::New;
    RequisitionLineRead read = ReadRequisitionLine(cells);
    item.values = read.line;
    // ReadRequisitionLine leaves No at 0, so the stored number is put back here.
    item.values.No = storedNo;
    item.unreadable = read.unreadable;
    item.cells = cells;
    return item;
}

} // namespace

class TestRequisitionStore final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void numbersFollowTheGreatestSerial();
    void secondRequisitionOfProjectAndTeamIsRefused();
    void numberTakenMeanwhileTakesTheNextOnce();
    void twoWorkstationsCreatingAtOnceGetTwoNumbers();
    void textsAreStoredExactly();
    void deletionTakesHeaderAndLinesTogether();
    void storingTwiceFindsTheLinesStored();
    void lookupFailingMidRunLeavesTheRestToStoreAgain();
    void twoWorkstationsStoringTheSameLinesStoreThemOnce();
    void modifyingUpdatesInPlaceAndAddsNewRowsOnce();
    void deletingRowsNeverMatchesAnEmptyLineNumber();
    void unreadableQuantitiesAreStoredNowhere();
};

void TestRequisitionStore::numbersFollowTheGreatestSerial()
{
    RequisitionFixture f(9, false);
    REQUIRE_TEST_DB(f.db);
    RequisitionStore store(f.db.session());
    // On an empty table the serial is 0, which gives SD-CKLLD-0. The last argument is written as
    // the making date.
    const RequisitionCreation first = store.create(typedHeader(u"阳光花园"_s, u"安装一班"_s), u"SD"_s, u"ts"_s);
    QCOMPARE(int(first.outcome), int(Outcome::Created));
    QCOMPARE(first.orderId, u"SD-CKLLD-0"_s);

    // The greatest serial itself names the next requisition, not one more.
    QVERIFY(f.db.exec(u"INSERT INTO House_TblGetItemOrderId (cNo, cOrderId, cProjectName, cClassName, cText) "
                      "VALUES (41, 'OLD-41', '旧工程', '旧班组', '');"_s));
    const RequisitionCreation next = store.create(typedHeader(u"滨江壹号"_s, u"安装二班"_s), u"SD"_s, u"ts"_s);
    QCOMPARE(next.orderId, u"SD-CKLLD-41"_s);
    // The header columns hold the typed values, cClass and cStatus start at 0, and cMakeDate holds
    // the ts passed to create.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cProjectName,'|',cClassName,'|',cClass,'|',cPersonRole,'|',cMakeRole,'|',"
                         "cDateReg,'|',cMakeDate,'|',cStatus) FROM House_TblGetItemOrderId WHERE cOrderId='SD-CKLLD-41';"_s),
             u"滨江壹号|安装二班|0|周班长|李文员|2026-12-01|ts|0"_s);
}

void TestRequisitionStore::secondRequisitionOfProjectAndTeamIsRefused()
{
    RequisitionFixture f(9, false);
    REQUIRE_TEST_DB(f.db);
    RequisitionStore store(f.db.session());
    QCOMPARE(int(store.create(typedHeader(u"阳光花园"_s, u"安装一班"_s), u"SD"_s, u"ts"_s).outcome),
             int(Outcome::Created));
    // Whatever the document date, and whoever made it out.
    RequisitionHeader again = typedHeader(u"阳光花园"_s, u"安装一班"_s, u"2027-01-05"_s);
    again.MakeRole = u"王经理"_s;
    // Duplicates are found by project and team alone, so a later date or another maker does not
    // make a new requisition.
    QCOMPARE(int(store.create(again, u"SD"_s, u"ts"_s).outcome), int(Outcome::Duplicate));
    // Blanks around the names make no other project or team.
    QCOMPARE(int(store.create(typedHeader(u" 阳光花园"_s, u"安装一班 "_s), u"SD"_s, u"ts"_s).outcome),
             int(Outcome::Duplicate));
    // Another team of the same project is another requisition.
    QCOMPARE(int(store.create(typedHeader(u"阳光花园"_s, u"安装二班"_s), u"SD"_s, u"ts"_s).outcome),
             int(Outcome::Created));
    // Only the first creation and the other team's creation were written.
    QCOMPARE(f.count(u"House_TblGetItemOrderId"_s), 2);
}

void TestRequisitionStore::numberTakenMeanwhileTakesTheNextOnce()
{
    RequisitionFixture f(9, false);
    REQUIRE_TEST_DB(f.db);
    // The state another workstation leaves behind: the number the greatest serial gives is taken.
    QVERIFY(f.db.exec(u"INSERT INTO House_TblGetItemOrderId (cNo, cOrderId, cProjectName, cClassName, cText) "
                      "VALUES (41, 'SD-CKLLD-41', '旧工程', '旧班组', '');"_s));
    RequisitionStore store(f.db.session());
    // The greatest serial, 41, gives SD-CKLLD-41, which is already taken. create moves one on to
    // 42 and writes a single header.
    const RequisitionCreation created = store.create(typedHeader(u"阳光花园"_s, u"安装一班"_s), u"SD"_s, u"ts"_s);
    QCOMPARE(int(created.outcome), int(Outcome::Created));
    QCOMPARE(created.orderId, u"SD-CKLLD-42"_s);
    QCOMPARE(f.count(u"House_TblGetItemOrderId"_s), 2);
}

void TestRequisitionStore::twoWorkstationsCreatingAtOnceGetTwoNumbers()
{
    RequisitionFixture f(9, false);
    REQUIRE_TEST_DB(f.db);
    // Each round both stations store the same two lines at the same moment: every pair must end
    // with one stored line and one found stored. FENESTRIX_TEST_PAIRS asks for more pairs (a
    // rare interleaving shows only over tens of thousands).
    const int pairs = qEnvironmentVariableIntValue("FENESTRIX_TEST_PAIRS");
    // When the variable is unset or below 2 there are 600 rounds. Otherwise there are half as many
    // rounds as pairs, since each round makes two creations.
    const int rounds = pairs >= 2 ? pairs / 2 : 600;
    // Both threads meet here at the start of every round so that their calls overlap. The same
    // barrier is used again in the second phase.
    std::barrier start(2);
    QList<RequisitionCreation> results[2];
    QString connectErrors;
    const auto workstation = [&](int which) {
        // Each thread opens its own session rather than using the fixture's.
        DbSession session;
        const TestServer &s = f.db.server();
        const bool connected = session.Connect(s.host, s.user, s.password, f.db.name(), s.port);
        RequisitionStore store(session);
        for (int round = 0; round < rounds; ++round) {
            start.arrive_and_wait();
            // A station that failed to connect still arrives at the barrier every round, so the
            // other station is never left waiting. Its empty result list then fails the size
            // check.
            if (!connected)
                continue;
            // In the first phase each station has its own team every round, so both creations are
            // valid and each must get its own number.
            const QString team = u"班组"_s + QString::number(which) + u"-"_s + QString::number(round);
            results[which] << store.create(typedHeader(u"阳光花园"_s, team), u"SD"_s, u"ts"_s);
        }
        session.Close();
    };
    std::thread a(workstation, 0);
    std::thread b(workstation, 1);
    a.join();
    b.join();
    QStringList numbers;
    for (const auto &list : results) {
        QCOMPARE(list.size(), rounds);
        for (const RequisitionCreation &c : list) {
            QCOMPARE(int(c.outcome), int(Outcome::Created));
            numbers << c.orderId;
        }
    }
    // Only if no number was handed out twice do 2 × rounds distinct numbers remain.
    numbers.removeDuplicates();
    QCOMPARE(numbers.size(), 2 * rounds);
    QCOMPARE(f.count(u"House_TblGetItemOrderId"_s), 2 * rounds);

    // Both workstations creating the same project and team at once: one requisition, one refusal.
    QList<Outcome> outcomes[2];
    const auto sameTeam = [&](int which) {
        DbSession session;
        const TestServer &s = f.db.server();
        const bool connected = session.Connect(s.host, s.user, s.password, f.db.name(), s.port);
        RequisitionStore store(session);
        for (int round = 0; round < rounds; ++round) {
            start.arrive_and_wait();
            // In this phase both stations use the same team in a round, so whichever creates
            // second must be refused.
            if (connected)
                outcomes[which] << store.create(typedHeader(u"滨江壹号"_s, u"班组"_s + QString::number(round)), u"SD"_s,
                                                u"ts"_s).outcome;
        }
        session.Close();
    };
    std::thread c(sameTeam, 0);
    std::thread d(sameTeam, 1);
    c.join();
    d.join();
    QCOMPARE(outcomes[0].size(), rounds);
    QCOMPARE(outcomes[1].size(), rounds);
    for (int round = 0; round < rounds; ++round) {
        const bool firstCreated = outcomes[0][round] == Outcome::Created;
        const bool secondCreated = outcomes[1][round] == Outcome::Created;
        // Exactly one of the two creations in each round is Created, and the round index is
        // printed on failure.
        QVERIFY2(firstCreated != secondCreated, qPrintable(QString::number(round)));
        QCOMPARE(int(firstCreated ? outcomes[1][round] : outcomes[0][round]), int(Outcome::Duplicate));
    }
    // One header per round was written for this project; the refused creations wrote nothing.
    QCOMPARE(f.count(u"House_TblGetItemOrderId"_s, u"cProjectName='滨江壹号'"_s), rounds);
}

void TestRequisitionStore::textsAreStoredExactly()
{
    RequisitionFixture f(9, false);
    REQUIRE_TEST_DB(f.db);
    RequisitionStore store(f.db.session());
    // Quotes, a backslash, an emoji, the LIKE wildcards % and _, and statement-like text, to show
    // that the values reach the database only as data.
    const QString hostile = u"O'Brien \\ \"阳光\" 😀 %_ ');DROP TABLE House_TblAccount;--"_s;
    RequisitionHeader h = typedHeader(hostile, u"  安装一班 "_s);
    h.Text = hostile + u"\r\n第二行"_s;
    const RequisitionCreation created = store.create(h, u"SD"_s, u"ts"_s);
    QCOMPARE(int(created.outcome), int(Outcome::Created));
    const RequisitionLoad load = store.load(created.orderId);
    QCOMPARE(int(load.outcome), int(RequisitionLoad::Outcome::Loaded));
    // Trimmed at creation, the remark's line break stored as "<br />".
    QCOMPARE(load.header.ProjectName, hostile.trimmed());
    QCOMPARE(load.header.ClassName, u"安装一班"_s);
    QCOMPARE(load.header.Text, hostile + u"<br />第二行"_s);
    // The account table still has its one row, so none of the text ran as a statement.
    QCOMPARE(f.count(u"House_TblAccount"_s), 1);

    // Modifying stores the texts as they stand, line break included.
    RequisitionHeader changed = load.header;
    changed.Text = u"改为\r\n两行"_s;
    changed.ProjectName = u" 阳光花园 "_s;
    QCOMPARE(int(store.modifyHeader(created.orderId, changed).outcome), int(RequisitionChange::Outcome::Done));
    const RequisitionLoad again = store.load(created.orderId);
    // Unlike create, modifyHeader neither trims nor converts line breaks, and the date it was not
    // asked to change stays as created.
    QCOMPARE(again.header.Text, u"改为\r\n两行"_s);
    QCOMPARE(again.header.ProjectName, u" 阳光花园 "_s);
    QCOMPARE(again.header.DateReg, u"2026-12-01"_s);
    // An order number with no header gives NotFound, not Done.
    QCOMPARE(int(store.modifyHeader(u"SD-CKLLD-99"_s, changed).outcome), int(RequisitionChange::Outcome::NotFound));

    // A listing keyword with wildcards or quotes finds only what contains it.
    QCOMPARE(store.list(RequisitionListColumn::ProjectName, u"阳光"_s).headers.size(), 1);
    // The project is now 阳光花园 with blanks around it, so a quote matches nothing. The search still
    // succeeds rather than failing on the quote.
    QCOMPARE(store.list(RequisitionListColumn::ProjectName, u"'"_s).headers.size(), 0);
    QVERIFY(store.list(RequisitionListColumn::ProjectName, u"'"_s).ok);
}

void TestRequisitionStore::deletionTakesHeaderAndLinesTogether()
{
    RequisitionFixture f(9, false);
    REQUIRE_TEST_DB(f.db);
    f.addRequisition(u"SD-CKLLD-1"_s, u"阳光花园"_s, u"安装一班"_s);
    f.addRequisition(u"SD-CKLLD-2"_s, u"滨江壹号"_s, u"安装二班"_s);
    f.addLine(u"SD-CKLLD-1"_s, u"合页"_s, u"ZJ-100"_s, 200, {100}, u"1"_s);
    f.addLine(u"SD-CKLLD-1"_s, u"执手"_s, u"SB-35"_s, 80, {40}, u"2"_s);
    f.addLine(u"SD-CKLLD-2"_s, u"滑轮"_s, u"HL-22"_s, 120, {120}, u"3"_s);
    RequisitionStore store(f.db.session());

    // A refused line deletion leaves the header and every line where they were.
    QVERIFY(f.db.adminExec(u"CREATE TRIGGER refuse_line_delete BEFORE DELETE ON House_TblGetItemOrderInfo FOR EACH ROW "
                      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'lines are locked';"_s));
    // A trigger, made through the admin connection, refuses every line deletion, so removing the
    // requisition must fail.
    const RequisitionChange refused = store.remove(u"SD-CKLLD-1"_s);
    // The server's message is carried in the error, and the unchanged header count shows the
    // header was not deleted without its lines.
    QCOMPARE(int(refused.outcome), int(RequisitionChange::Outcome::LinesFailed));
    QVERIFY(refused.error.contains(u"lines are locked"_s));
    QCOMPARE(f.count(u"House_TblGetItemOrderId"_s), 2);
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 3);

    QVERIFY(f.db.adminExec(u"DROP TRIGGER refuse_line_delete;"_s));
    // With the trigger dropped, the header and its two lines go, while SD-CKLLD-2 and its line
    // stay.
    QCOMPARE(int(store.remove(u"SD-CKLLD-1"_s).outcome), int(RequisitionChange::Outcome::Done));
    QCOMPARE(f.count(u"House_TblGetItemOrderId"_s), 1);
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 1);
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s, u"cOrderId='SD-CKLLD-2'"_s), 1);
    // Removing an order that is already gone reports NotFound.
    QCOMPARE(int(store.remove(u"SD-CKLLD-1"_s).outcome), int(RequisitionChange::Outcome::NotFound));
}

void TestRequisitionStore::storingTwiceFindsTheLinesStored()
{
    RequisitionFixture f(9, false);
    REQUIRE_TEST_DB(f.db);
    f.addRequisition(u"SD-CKLLD-1"_s, u"阳光花园"_s, u"安装一班"_s);
    RequisitionStore store(f.db.session());
    const QList<RequisitionLineItem> rows = {
        lineItem(1, 0, u"合页"_s, u"ZJ-100"_s, u"200"_s, {u"5"_s}, u"先领"_s, u"工地完成"_s),
        lineItem(2, 0, QString(), u"无名"_s, u"1"_s),
        lineItem(3, 0, u"执手"_s, u"SB-35"_s, u"80个"_s, {}, QString(), u"随便写"_s),
    };
    QList<QPair<int, RowMark>> marks;
    LineRunCallbacks cb;
    // rowDone receives each handled row with its mark and line number, and the marks are recorded
    // in call order.
    cb.rowDone = [&marks](int row, RowMark mark, qint64) { marks.append({row, mark}); };
    // The timestamp callback supplies the value stored as cDateReg; it is fixed here so it can be
    // compared.
    cb.timestamp = [] { return u"2026-12-01 09:30:15:250"_s; };

    const StoreRunResult first = StoreRequisitionLines(store, u"SD-CKLLD-1"_s, rows, cb);
    QCOMPARE(first.inserted, 2);
    // Row 2 has no item name, so it is skipped with neither a mark nor a count.
    QCOMPARE(marks, (QList<QPair<int, RowMark>>{{1, RowMark::Stored}, {3, RowMark::Stored}}));
    // Draws are not written by storing: the defaults apply. A text outside the options is 2.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cItemId,'|',cSize,'|',cWorkAddr,'|',cItemNum,'|',c1st,'|',cDateReg,'|',cText) "
                         "FROM House_TblGetItemOrderInfo WHERE cItemName='合页';"_s),
             u"ZJ-100|2|1|200|0|2026-12-01 09:30:15:250|先领"_s);
    // 80个 was stored as 80, and the unknown work-address text as 2.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cWorkAddr,'|',cItemNum) FROM House_TblGetItemOrderInfo WHERE cItemName='执手';"_s),
             u"2|80"_s);

    marks.clear();
    // The second run looks each line up before inserting, finds both already stored, marks them
    // Exists and adds no row.
    const StoreRunResult second = StoreRequisitionLines(store, u"SD-CKLLD-1"_s, rows, cb);
    QCOMPARE(second.inserted, 0);
    QCOMPARE(second.existing, 2);
    QCOMPARE(marks, (QList<QPair<int, RowMark>>{{1, RowMark::Exists}, {3, RowMark::Exists}}));
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 2);

    // A remark differing only in letter case is another line.
    const QList<RequisitionLineItem> caseChanged = {lineItem(1, 0, u"合页"_s, u"ZJ-100"_s, u"200"_s, {}, u"先领 "_s)};
    // The remark 先领 with a trailing blank does not match the stored 先领, since the comparison is
    // exact, so one line is added.
    QCOMPARE(StoreRequisitionLines(store, u"SD-CKLLD-1"_s, caseChanged, cb).inserted, 1);
}

void TestRequisitionStore::lookupFailingMidRunLeavesTheRestToStoreAgain()
{
    RequisitionFixture f(9, false);
    REQUIRE_TEST_DB(f.db);
    f.addRequisition(u"SD-CKLLD-1"_s, u"阳光花园"_s, u"安装一班"_s);
    RequisitionStore store(f.db.session());
    const QList<RequisitionLineItem> rows = {
        lineItem(1, 0, u"滑轮"_s, u"HL-22"_s, u"120"_s),
        lineItem(2, 0, u"锁点"_s, u"SD-08"_s, u"240"_s),
        lineItem(3, 0, QString(), u"无名"_s, u"1"_s),
        lineItem(4, 0, u"合页"_s, u"ZJ-100"_s, u"10"_s),
    };
    QList<QPair<int, RowMark>> marks;
    LineRunCallbacks cb;
    cb.rowDone = [&marks](int row, RowMark mark, qint64) { marks.append({row, mark}); };
    cb.timestamp = [] { return u"2026-12-01 09:30:15:250"_s; };
    // The lines table goes away while the second row is handled, as a lost server would.
    bool gone = false;
    // progress gets a text naming the row about to be handled. When the second row's text arrives
    // the table is renamed, only once because of gone.
    cb.progress = [&](const QString &text) {
        if (text.contains(u"锁点"_s) && !gone)
            gone = f.db.adminExec(u"RENAME TABLE House_TblGetItemOrderInfo TO House_TblGetItemOrderInfo_gone;"_s);
    };
    const StoreRunResult broken = StoreRequisitionLines(store, u"SD-CKLLD-1"_s, rows, cb);
    QVERIFY(gone);
    QCOMPARE(broken.inserted, 1);
    // The run stops at row 2 after row 1 was inserted, and it reports the database error.
    QCOMPARE(broken.stoppedAtRow, 2);
    QVERIFY(!broken.error.isEmpty());
    // Every named row from the failed one on is not submitted; the row without a name is no line.
    QCOMPARE(broken.notSubmitted, 2);
    QCOMPARE(marks, (QList<QPair<int, RowMark>>{
                        {1, RowMark::Stored}, {2, RowMark::NotSubmitted}, {4, RowMark::NotSubmitted}}));

    // Storing again stores exactly the rows not submitted.
    QVERIFY(f.db.adminExec(u"RENAME TABLE House_TblGetItemOrderInfo_gone TO House_TblGetItemOrderInfo;"_s));
    marks.clear();
    cb.progress = {};
    // With progress cleared and the table back, row 1 is found existing and rows 2 and 4 are
    // inserted, three lines in all.
    const StoreRunResult again = StoreRequisitionLines(store, u"SD-CKLLD-1"_s, rows, cb);
    QCOMPARE(again.inserted, 2);
    QCOMPARE(again.existing, 1);
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 3);
}

void TestRequisitionStore::twoWorkstationsStoringTheSameLinesStoreThemOnce()
{
    RequisitionFixture f(9, false);
    REQUIRE_TEST_DB(f.db);
    f.addRequisition(u"SD-CKLLD-1"_s, u"阳光花园"_s, u"安装一班"_s);
    // Each round both stations store the same two lines at the same moment: every pair must end
    // with one stored line and one found stored. FENESTRIX_TEST_PAIRS asks for more pairs (a
    // rare interleaving shows only over tens of thousands).
    const int pairs = qEnvironmentVariableIntValue("FENESTRIX_TEST_PAIRS");
    const int rounds = pairs >= 2 ? pairs / 2 : 600;
    std::barrier start(2);
    StoreRunResult totals[2];
    const auto workstation = [&](int which) {
        DbSession session;
        const TestServer &s = f.db.server();
        const bool connected = session.Connect(s.host, s.user, s.password, f.db.name(), s.port);
        RequisitionStore store(session);
        LineRunCallbacks cb;
        cb.timestamp = [] { return u"ts"_s; };
        for (int round = 0; round < rounds; ++round) {
            start.arrive_and_wait();
            if (!connected)
                continue;
            // A name per round keeps one round's lines from matching another round's, so each pair
            // has to store them afresh.
            const QString name = u"配件"_s + QString::number(round);
            const QList<RequisitionLineItem> rows = {lineItem(1, 0, name, u"A"_s, u"10"_s),
                                                    lineItem(2, 0, name, u"B"_s, u"20"_s)};
            // Both stations run the same two lines at once: one must insert each line and the
            // other must find it.
            const StoreRunResult r = StoreRequisitionLines(store, u"SD-CKLLD-1"_s, rows, cb);
            totals[which].inserted += r.inserted;
            totals[which].existing += r.existing;
            totals[which].failed += r.failed;
        }
        session.Close();
    };
    std::thread a(workstation, 0);
    std::thread b(workstation, 1);
    a.join();
    b.join();
    QCOMPARE(totals[0].failed + totals[1].failed, 0);
    QCOMPARE(totals[0].inserted + totals[1].inserted, 2 * rounds);
    // Over all rounds, each line was inserted once and found existing once, with no failures.
    QCOMPARE(totals[0].existing + totals[1].existing, 2 * rounds);
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 2 * rounds);
}

void TestRequisitionStore::modifyingUpdatesInPlaceAndAddsNewRowsOnce()
{
    RequisitionFixture f(9, false);
    REQUIRE_TEST_DB(f.db);
    f.addRequisition(u"SD-CKLLD-1"_s, u"阳光花园"_s, u"安装一班"_s);
    // addLine returns the stored line number, which the row below uses as its own.
    const qint64 hinge = f.addLine(u"SD-CKLLD-1"_s, u"合页"_s, u"ZJ-100"_s, 200, {5}, u"1"_s, {}, 2);
    RequisitionStore store(f.db.session());
    QList<RequisitionLineItem> rows = {
        lineItem(1, hinge, u"合页"_s, u"ZJ-100"_s, u"200"_s,
                     {u"5"_s, u"3"_s, u"0"_s, u"0"_s, u"0"_s, u"2"_s}, u"二次领料"_s, u"工地/车间"_s),
        lineItem(2, 0, u"执手"_s, u"SB-35"_s, u"80"_s, {u"40"_s}, {}, u"工地完成"_s),
    };
    QHash<int, qint64> tied;
    LineRunCallbacks cb;
    cb.rowDone = [&tied](int row, RowMark, qint64 lineNo) { tied[row] = lineNo; };
    cb.timestamp = [] { return u"ts"_s; };
    const ModifyRunResult first = ModifyRequisitionLines(store, u"SD-CKLLD-1"_s, rows, cb);
    QCOMPARE(first.updated, 1);
    QCOMPARE(first.inserted, 1);
    // The update writes all six draws, which concatenate to 530002, and 工地/车间 is stored as 2.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(c1st,c2nd,c3rd,c4th,c5th,c6th,'|',cWorkAddr,'|',cText) FROM "
                         "House_TblGetItemOrderInfo WHERE cNo="_s + QString::number(hinge) + u";"_s),
             u"530002|2|二次领料"_s);
    // Unlike storing, the modify run also writes draws for a new line, so c1st is 40; 工地完成 is
    // stored as 1.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(c1st,'|',cWorkAddr) FROM House_TblGetItemOrderInfo WHERE cItemName='执手';"_s),
             u"40|1"_s);
    // rowDone's third argument is the line number: the stored one for an update, and the newly
    // given, higher one for an insert.
    QCOMPARE(tied.value(1), hinge);
    QVERIFY(tied.value(2) > hinge);

    // The page writes the new line's number into the row; a second run then updates it.
    rows[1].values.No = tied.value(2);
    rows[1].values.Draws[1] = 20;
    // With its number set, row 2 is now updated, and no third line appears.
    const ModifyRunResult second = ModifyRequisitionLines(store, u"SD-CKLLD-1"_s, rows, cb);
    QCOMPARE(second.updated, 2);
    QCOMPARE(second.inserted, 0);
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 2);
    QCOMPARE(f.db.scalar(u"SELECT c2nd FROM House_TblGetItemOrderInfo WHERE cItemName='执手';"_s), u"20"_s);

    // A changed part number no longer matches the stored line: the row is stored as a new line.
    rows[0].values.ItemId = u"ZJ-101"_s;
    // Only the first row is run. The ZJ-100 line stays and a new ZJ-101 line is added.
    const ModifyRunResult third = ModifyRequisitionLines(store, u"SD-CKLLD-1"_s, rows.mid(0, 1), cb);
    QCOMPARE(third.inserted, 1);
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 3);
    // Handed back standing for the line just added (as the line model does), the row updates that
    // line when written back again: nothing is added a second time.
    QVERIFY(tied.value(1) > hinge);
    rows[0].values.No = tied.value(1);
    rows[0].values.Draws[0] = 9;
    // The row now carries the new line's number, so it updates that line with draw 9 and the count
    // stays 3.
    const ModifyRunResult fourth = ModifyRequisitionLines(store, u"SD-CKLLD-1"_s, rows.mid(0, 1), cb);
    QCOMPARE(fourth.updated, 1);
    QCOMPARE(fourth.inserted, 0);
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 3);
    QCOMPARE(f.db.scalar(u"SELECT c1st FROM House_TblGetItemOrderInfo WHERE cItemId='ZJ-101';"_s), u"9"_s);
}

void TestRequisitionStore::deletingRowsNeverMatchesAnEmptyLineNumber()
{
    RequisitionFixture f(9, false);
    REQUIRE_TEST_DB(f.db);
    f.addRequisition(u"SD-CKLLD-1"_s, u"阳光花园"_s, u"安装一班"_s);
    const qint64 hinge = f.addLine(u"SD-CKLLD-1"_s, u"合页"_s, u"ZJ-100"_s, 200, {5}, u"1"_s);
    // An equal line stored twice: a row added on the page must not take either of them along.
    f.addLine(u"SD-CKLLD-1"_s, u"合页"_s, u"ZJ-100"_s, 200, {5}, u"2"_s);
    RequisitionStore store(f.db.session());
    QList<int> removed;
    const QList<RequisitionLineItem> bottomFirst = {
        lineItem(3, 0, u"合页"_s, u"ZJ-100"_s, u"200"_s),
        lineItem(1, hinge, u"合页"_s, u"ZJ-100"_s, u"200"_s),
    };
    // Row 3 has no stored number, so it is taken off the page without deleting either stored line.
    // Row 1 deletes only the line numbered hinge.
    const DeleteRunResult result = DeleteRequisitionRows(store, u"SD-CKLLD-1"_s, bottomFirst, {},
                                                         [&removed](int row) { removed << row; }, {});
    QCOMPARE(result.succeeded, 2);
    // The remove callback runs once for each row, in the order the rows were given.
    QCOMPARE(removed, (QList<int>{3, 1}));
    // Of the two equal lines, only the one numbered hinge was deleted.
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 1);

    // A line gone meanwhile stops the run with its message.
    const DeleteRunResult gone = DeleteRequisitionRows(store, u"SD-CKLLD-1"_s, bottomFirst.mid(1), {},
                                                       [](int) {}, {});
    // Row 1's line was deleted above, so the lookup finds nothing and the run stops with this
    // text.
    QCOMPARE(gone.stopText, u"同步删除时找不到对应记录！"_s);
}

void TestRequisitionStore::unreadableQuantitiesAreStoredNowhere()
{
    RequisitionFixture f(9, false);
    REQUIRE_TEST_DB(f.db);
    f.addRequisition(u"SD-CKLLD-1"_s, u"阳光花园"_s, u"安装一班"_s);
    const qint64 hinge = f.addLine(u"SD-CKLLD-1"_s, u"合页"_s, u"ZJ-100"_s, 200, {5}, u"1"_s);
    RequisitionStore store(f.db.session());
    QList<QPair<int, RowMark>> marks;
    LineRunCallbacks cb;
    cb.rowDone = [&marks](int row, RowMark mark, qint64) { marks.append({row, mark}); };
    cb.timestamp = [] { return u"2026-12-01 09:30:15:250"_s; };

    // Storing: the lines around the unreadable ones are stored, those are counted as failed.
    const QList<RequisitionLineItem> typed = {
        lineItem(2, 0, u"滑轮"_s, u"HL-22"_s, u"120"_s),
        lineItem(3, 0, u"锁点"_s, u"SD-08"_s, u"二百"_s),
        lineItem(4, 0, u"执手"_s, u"SB-35"_s, u"80"_s, {u"5"_s, u"x"_s}),
        lineItem(5, 0, u"胶条"_s, u"MT-300"_s, u"99999999999999999999"_s),
        lineItem(6, 0, u"角码"_s, u"JM-1"_s, u"40"_s),
    };
    // Row 3's count is Chinese text, row 4's second draw is x and row 5's count overflows 64 bits.
    // Each is refused, even though storing would not write the draw.
    const StoreRunResult stored = StoreRequisitionLines(store, u"SD-CKLLD-1"_s, typed, cb);
    QCOMPARE(stored.inserted, 2);
    // Each unreadable row counts as failed, and the rows after it are still handled.
    QCOMPARE(stored.failed, 3);
    QCOMPARE(marks, (QList<QPair<int, RowMark>>{{2, RowMark::Stored},
                                                {3, RowMark::Unreadable},
                                                {4, RowMark::Unreadable},
                                                {5, RowMark::Unreadable},
                                                {6, RowMark::Stored}}));
    // The table now holds the fixture's line and rows 2 and 6, nothing more.
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 3);
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s, u"cItemName IN ('锁点','执手','胶条')"_s), 0);
    QCOMPARE(StoreSummaryText(stored), u"录入领料单明细完成！\r\n成功：2  失败：3  存在：0"_s);

    // Writing back: a stored line with an unreadable draw keeps what it had, a new one is not
    // added; the readable line is written all the same.
    marks.clear();
    const QList<RequisitionLineItem> back = {
        lineItem(1, hinge, u"合页"_s, u"ZJ-100"_s, u"200"_s, {u"5"_s, u"三"_s}),
        lineItem(2, 0, u"锁点"_s, u"SD-08"_s, u"abc"_s),
        lineItem(3, 0, u"压条"_s, u"YT-2"_s, u"12"_s, {u"6"_s}),
    };
    // Row 1 is stored but has an unreadable draw, so its update is refused. Row 2 is new with an
    // unreadable count and is not added. Row 3 is added.
    const ModifyRunResult modified = ModifyRequisitionLines(store, u"SD-CKLLD-1"_s, back, cb);
    QCOMPARE(modified.updateFailed, 1);
    QCOMPARE(modified.insertFailed, 1);
    QCOMPARE(modified.inserted, 1);
    QCOMPARE(marks, (QList<QPair<int, RowMark>>{
                        {1, RowMark::Unreadable}, {2, RowMark::Unreadable}, {3, RowMark::Added}}));
    // The stored line still reads 5|0, untouched by the refused update.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(c1st,'|',c2nd) FROM House_TblGetItemOrderInfo WHERE cNo="_s
                         + QString::number(hinge) + u";"_s),
             u"5|0"_s);
    // Three lines from storing, plus row 3 added now.
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 4);
    QCOMPARE(RowMarkText(RowMark::Unreadable), u"<数量有误>"_s);
}

// Generates main, which runs every private slot of this class as a test.
QTEST_MAIN(TestRequisitionStore)
#include "tst_requisitionstore.moc"
