// Lines submitted or modified in batches end exactly as lines written one per transaction: the
// same outcome per line, the same rows stored, each line tied to the same stored row, the same
// server text for a refused line; a modification run also reports each row as it did.
#include <algorithm>
#include <cmath>
#include <limits>

#include <QMap>
#include <QTest>

#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/linebatch.h"
#include "orders/orderlinerun.h"
#include "orders/orderlinesworker.h"
#include "support/seed.h"
#include "support/stationrun.h"
#include "support/testdatabase.h"
#include "support/windows.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(LineValues)

namespace {

const QString Number = u"SD-LB-1"_s;
const QString OtherNumber = u"SD-LB-2"_s;

/// A row of a modification as a test writes it: the stored line it is tied to (an index into
/// the lines stored before the run, or one of the marks below) and its values.
struct ModifyRow
{
    int tiedTo = -1;
    LineValues values;
};
constexpr int TypedOnPage = -1;   ///< no stored line
constexpr int OtherOrdersLine = -2; ///< the number of a line of another order

LineValues line(const QString &name, const QString &code, double size = 6, qint64 quantity = 1,
                const QString &note = {}, double thickness = 1.4)
{
    LineValues v;
    v.name = name;
    v.code = code;
    v.size = size;
    v.quantity = quantity;
    v.note = note;
    v.thickness = thickness;
    v.additional = 2;
    v.weight = 1.25;
    return v;
}

struct Ended
{
    LineOutcome outcome = LineOutcome::None;
    int storedRow = -1; ///< position (in cNo order) of the row the line stands for, -1 for none
    QString error;

    bool operator==(const Ended &other) const = default;
};

QString describe(const QList<Ended> &ended)
{
    QStringList parts;
    for (const Ended &e : ended)
        parts << u"%1@%2%3"_s.arg(int(e.outcome)).arg(e.storedRow).arg(e.error.isEmpty() ? QString() : u"!"_s);
    return parts.join(u' ');
}

/// The order's rows in cNo order, every stored column, and their cNo.
QStringList storedRows(DbSession &db, QList<qint64> *numbers)
{
    ResultSet rs;
    if (!db.Query(Sql(db, u"SELECT cNo,cItemId,cItemName,cThickness,cSize,cItemNum,cAttachNum,cWeight,cToNum,cText "
                          "FROM House_TblOrderInfo WHERE cOrderId=%1 ORDER BY cNo;"_s,
                      {Number}),
                  &rs))
        return {u"<failed>"_s};
    QStringList rows;
    for (quint64 r = 0; r < rs.RowCount(); ++r, rs.NextRow()) {
        QStringList cells;
        for (int c = 1; c < 10; ++c)
            cells << rs.textAt(c);
        rows << cells.join(u'|');
        numbers->append(rs.integerAt(0));
    }
    return rows;
}

/// One line per transaction: the lock, the lookup of an equal line, the insert, as a
/// submission stored each line before batches.
QList<qint64> submitOneByOne(DbSession &db, const QList<LineValues> &lines, QList<LineOutcome> &outcomes,
                             QStringList &errors)
{
    QList<qint64> numbers;
    for (const LineValues &v : lines) {
        LineOutcome found = LineOutcome::Failed;
        qint64 lineNo = 0;
        QString error;
        const LockedStep step = RunUnderOrderLock(db, Number, SubmitCheckTexts, [&] {
            found = LineOutcome::Failed;
            lineNo = 0;
            error.clear();
            ResultSet equal;
            if (!db.Query(LineDuplicateSql(db, Number, v), &equal, &error))
                return false;
            if (equal.RowCount() > 0) {
                found = LineOutcome::AlreadyStored;
                lineNo = equal.integer(u"cNo"_s);
                return true;
            }
            if (!InsertLine(db, Number, v, lineNo)) {
                error = db.LastDbError();
                return false;
            }
            found = LineOutcome::Stored;
            return true;
        });
        const LineOutcome outcome = SettleLineOutcome(step.kind, found);
        outcomes << outcome;
        errors << (outcome == LineOutcome::Failed ? error : QString());
        numbers << (outcome == LineOutcome::Stored || outcome == LineOutcome::AlreadyStored ? lineNo : 0);
    }
    return numbers;
}

QList<Ended> ends(const QList<LineOutcome> &outcomes, const QList<qint64> &lineNos, const QStringList &errors,
                  const QList<qint64> &storedNumbers)
{
    QList<Ended> result;
    for (qsizetype i = 0; i < outcomes.size(); ++i)
        result << Ended{outcomes[i], lineNos[i] ? int(storedNumbers.indexOf(lineNos[i])) : -1, errors[i]};
    return result;
}

/// Modification rows tied to the numbers of `storedNos` (the lines stored before the run, in
/// the table's order) and `otherNo`.
QList<OrderRunLine> runLines(const QList<ModifyRow> &rows, const QList<qint64> &storedNos, qint64 otherNo)
{
    QList<OrderRunLine> lines;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        OrderRunLine line{int(i) + 1, std::nullopt, rows[i].values};
        if (rows[i].tiedTo >= 0)
            line.storedNo = storedNos[rows[i].tiedTo];
        else if (rows[i].tiedTo == OtherOrdersLine)
            line.storedNo = otherNo;
        lines << line;
    }
    return lines;
}

/// One row per transaction: the lock, the lookup of its stored line, the update or insert, as a
/// modification wrote each row before batches.
QList<ModifiedLine> modifyOneByOne(DbSession &db, const QList<OrderRunLine> &lines, bool withArrived)
{
    QList<ModifiedLine> ended;
    for (const OrderRunLine &line : lines) {
        ModifiedLine result;
        if (!line.values.quantitiesReadable || (withArrived && !line.values.arrivedReadable)) {
            result.outcome = LineOutcome::Unreadable;
            ended << result;
            continue;
        }
        bool updated = false;
        qint64 lineNo = 0;
        const LockedStep step = RunUnderOrderLock(db, Number, ModifyCheckTexts, [&] {
            result.error.clear();
            if (WriteModifiedLine(db, Number, line.storedNo, line.values, withArrived, updated, lineNo))
                return true;
            result.error = db.LastDbError();
            return false;
        });
        result.outcome = SettleLineOutcome(step.kind, LineOutcome::Stored);
        result.updated = updated;
        result.sent = true;
        result.lineNo = result.outcome == LineOutcome::Stored ? lineNo : 0;
        if (result.outcome != LineOutcome::Failed)
            result.error.clear();
        ended << result;
    }
    return ended;
}

QString describe(const QList<ModifiedLine> &lines, const QList<qint64> &storedNumbers)
{
    QStringList parts;
    for (const ModifiedLine &l : lines) {
        parts << u"%1%2@%3%4"_s.arg(int(l.outcome))
                     .arg(l.updated ? u"u"_s : u"i"_s)
                     .arg(l.lineNo ? storedNumbers.indexOf(l.lineNo) : -1)
                     .arg(l.error.isEmpty() ? QString() : u"!"_s + l.error.left(40));
    }
    return parts.join(u' ');
}

} // namespace

Q_DECLARE_METATYPE(ModifyRow)

class LineBatchTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void endsAsOneLineAtATime_data();
    void endsAsOneLineAtATime();
    void orderStoppedBetweenBatchesLeavesTheRestUntouched_data();
    void orderStoppedBetweenBatchesLeavesTheRestUntouched();
    void modifiesAsOneLineAtATime_data();
    void modifiesAsOneLineAtATime();
    void modificationReportsEachRow();
};

void LineBatchTest::endsAsOneLineAtATime_data()
{
    QTest::addColumn<QList<LineValues>>("stored");
    QTest::addColumn<QList<LineValues>>("submitted");

    const LineValues a = line(u"窗框"_s, u"GR-1"_s), b = line(u"中梃"_s, u"GR-2"_s), c = line(u"压线"_s, u"GR-3"_s),
                     d = line(u"扇料"_s, u"GR-4"_s, 5.8, 3);
    QList<LineValues> many;
    for (int i = 0; i < 9; ++i)
        many << line(u"型材%1"_s.arg(i), u"GM-%1"_s.arg(i), 6, i);
    QTest::newRow("new lines") << QList<LineValues>{} << many;
    QTest::newRow("some stored already") << QList<LineValues>{a, c} << QList<LineValues>{a, b, c, d, a, d};
    QTest::newRow("equal lines within the run") << QList<LineValues>{} << QList<LineValues>{a, b, a, a, c, b, d, a};

    // Equal in every compared column but thickness: found (thickness plays no part); texts
    // differing in letter case, a trailing blank or an emoji are other lines; quotes,
    // backslashes and a "%1" stay as typed.
    LineValues thicker = a;
    thicker.thickness = 2.0;
    const LineValues note = line(u"玻璃"_s, u"GL"_s, 6, 1, u"abc"_s);
    QList<LineValues> texts = {thicker, note};
    for (const QString &n : {u"ABC"_s, u"abc "_s, u"abc😀"_s, u"it's \\ %1 %2"_s, u"abc"_s})
        texts << line(u"玻璃"_s, u"GL"_s, 6, 1, n);
    texts << line(u"玻璃 %1"_s, u"'%1'"_s, 6, 1, u"abc"_s);
    QTest::newRow("texts compared byte for byte") << QList<LineValues>{a} << texts;

    // 1.4 and 1.4000000000000001 are written alike; an empty size is 0.
    QTest::newRow("numbers as written")
        << QList<LineValues>{line(u"框"_s, u"N"_s, 1.4)}
        << QList<LineValues>{line(u"框"_s, u"N"_s, 1.4000000000000001), line(u"框"_s, u"N"_s, 0),
                             line(u"框"_s, u"N"_s, 0.0), line(u"框"_s, u"N"_s, 1.41)};

    // The server refuses a code longer than its column and a thickness it gets as NULL; the
    // lines around them are stored, an equal line after a refused one is tried again, and a
    // line with the refused one's key but a sound thickness is stored.
    const LineValues tooLong = line(u"长编号"_s, QString(70000, u'x'));
    LineValues infinite = line(u"无穷"_s, u"INF"_s);
    infinite.thickness = std::numeric_limits<double>::infinity();
    const LineValues finite = line(u"无穷"_s, u"INF"_s);
    LineValues noSize = line(u"无尺寸"_s, u"NS"_s);
    noSize.size = std::numeric_limits<double>::infinity();
    QTest::newRow("refused lines") << QList<LineValues>{b}
                                   << QList<LineValues>{a, b, tooLong, c, tooLong, infinite, d, finite, infinite,
                                                        noSize, noSize, a};
    // The refused line is the only new one of its batch, and its twin follows it.
    QTest::newRow("refused line and its twin") << QList<LineValues>{a, b}
                                               << QList<LineValues>{a, tooLong, tooLong, b, infinite, finite};
}

void LineBatchTest::endsAsOneLineAtATime()
{
    QFETCH(QList<LineValues>, stored);
    QFETCH(QList<LineValues>, submitted);
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(Seed::AddOrder(db, {.number = Number}));
    DbSession &session = db.session();
    const auto seedStored = [&] {
        QVERIFY(db.exec(u"DELETE FROM House_TblOrderInfo"_s));
        qint64 ignored = 0;
        for (const LineValues &v : stored)
            QVERIFY(InsertLine(session, Number, v, ignored));
    };

    seedStored();
    QList<LineOutcome> outcomes;
    QStringList errors;
    const QList<qint64> oneByOneNos = submitOneByOne(session, submitted, outcomes, errors);
    QList<qint64> numbers;
    const QStringList expectedRows = storedRows(session, &numbers);
    const QList<Ended> expected = ends(outcomes, oneByOneNos, errors, numbers);

    for (const int batchSize : {2, 3, LineBatchSize}) {
        seedStored();
        QList<std::pair<qsizetype, qsizetype>> batches;
        LineBatchHooks hooks;
        hooks.starting = [&](qsizetype first, qsizetype end) { batches << std::pair(first, end); };
        const LineSubmission run = SubmitLinesInBatches(session, Number, submitted, hooks, batchSize);
        QVERIFY(!run.stop);
        QVERIFY(run.connectionError.isEmpty());
        QCOMPARE(batches.size(), (submitted.size() + batchSize - 1) / batchSize);

        QList<qint64> batchNumbers;
        const QStringList rows = storedRows(session, &batchNumbers);
        QList<LineOutcome> batchOutcomes;
        QList<qint64> lineNos;
        QStringList batchErrors;
        for (const SubmittedLine &l : run.lines) {
            batchOutcomes << l.outcome;
            lineNos << l.lineNo;
            batchErrors << l.error;
        }
        const QList<Ended> got = ends(batchOutcomes, lineNos, batchErrors, batchNumbers);
        QVERIFY2(got == expected, qPrintable(u"batches of %1:\n  got      %2\n  expected %3"_s.arg(batchSize)
                                                 .arg(describe(got), describe(expected))));
        QCOMPARE(rows, expectedRows);
    }
}

void LineBatchTest::orderStoppedBetweenBatchesLeavesTheRestUntouched_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("text");
    QTest::newRow("submission, completed") << false << u"cNew=5"_s << u"此订单已完成，无法录入新数据！"_s;
    QTest::newRow("submission, deleted") << false << u"cDeleteStatus=1"_s << u"此订单已被删除，无法录入新数据！"_s;
    QTest::newRow("modification, completed") << true << u"cNew=5"_s << u"此订单已完成，无法修改数据！"_s;
    QTest::newRow("modification, deleted") << true << u"cDeleteStatus=1"_s << u"此订单已被删除，无法修改数据！"_s;
}

void LineBatchTest::orderStoppedBetweenBatchesLeavesTheRestUntouched()
{
    QFETCH(bool, modify);
    QFETCH(QString, change);
    QFETCH(QString, text);
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(Seed::AddOrder(db, {.number = Number}));
    // A modification changes ten stored lines and adds two; a submission stores ten new lines.
    QList<LineValues> lines;
    QList<OrderRunLine> rows;
    for (int i = 0; i < 10; ++i) {
        lines << line(u"型材%1"_s.arg(i), u"GS-%1"_s.arg(i));
        if (modify) {
            qint64 no = 0;
            QVERIFY(InsertLine(db.session(), Number, lines.back(), no));
            LineValues changed = lines.back();
            changed.note = u"改"_s;
            rows << OrderRunLine{i + 1, no, changed};
        }
    }
    if (modify) {
        rows.insert(2, OrderRunLine{20, std::nullopt, line(u"新1"_s, u"GN-1"_s)});
        rows.insert(7, OrderRunLine{21, std::nullopt, line(u"新2"_s, u"GN-2"_s)});
    }

    // Another workstation changes the order once the first batch is written.
    DbSession other;
    const TestServer &s = db.server();
    QVERIFY(other.Connect(s.host, s.user, s.password, db.name(), s.port));
    const auto changeOrder = [&](qsizetype end) {
        if (end == 4)
            QVERIFY(other.Query(u"UPDATE House_TblOrderId SET "_s + change));
    };
    QList<LineOutcome> outcomes;
    std::optional<RunStop> stop;
    if (modify) {
        ModifyBatchHooks hooks;
        hooks.done = [&](const LineModification &, qsizetype, qsizetype end) { changeOrder(end); };
        const LineModification run = ModifyLinesInBatches(db.session(), Number, rows, false, hooks, 4);
        stop = run.stop;
        for (const ModifiedLine &l : run.lines)
            outcomes << l.outcome;
    } else {
        LineBatchHooks hooks;
        hooks.done = [&](const LineSubmission &, qsizetype, qsizetype end) { changeOrder(end); };
        const LineSubmission run = SubmitLinesInBatches(db.session(), Number, lines, hooks, 4);
        stop = run.stop;
        for (const SubmittedLine &l : run.lines)
            outcomes << l.outcome;
    }
    QVERIFY(stop);
    QCOMPARE(stop->text, text);
    for (qsizetype i = 0; i < outcomes.size(); ++i)
        QCOMPARE(outcomes[i], i < 4 ? LineOutcome::Stored : LineOutcome::None);
    // The first batch's rows are written (one of them inserted); nothing of the others.
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo"_s), modify ? u"11"_s : u"4"_s);
    if (modify)
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo WHERE cText='改'"_s), u"3"_s);
}

void LineBatchTest::modifiesAsOneLineAtATime_data()
{
    QTest::addColumn<QList<LineValues>>("stored");
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<QList<ModifyRow>>("rows");
    QTest::addColumn<bool>("withArrived");
    QTest::addColumn<int>("refused");

    const LineValues a = line(u"窗框"_s, u"GR-1"_s), b = line(u"中梃"_s, u"GR-2"_s), c = line(u"压线"_s, u"GR-3"_s),
                     d = line(u"扇料"_s, u"GR-4"_s, 5.8, 3);
    const auto changed = [](LineValues v, qint64 quantity, const QString &note = {}, qint64 arrived = 0) {
        v.quantity = quantity;
        v.note = note;
        v.arrived = arrived;
        return v;
    };
    const LineValues fresh = line(u"角码"_s, u"JM-1"_s), fresh2 = line(u"胶条"_s, u"JT-1"_s, 0, 40);
    const QList<LineValues> four = {a, b, c, d};

    QTest::newRow("updated lines") << four << QList<int>{}
                                   << QList<ModifyRow>{{0, changed(a, 12)}, {1, changed(b, 4, u"it's \\ %1"_s)},
                                                       {2, c}, {3, changed(d, 0, u"😀"_s)}}
                                   << false << 0;
    // Arrived counts are written only where the account may; an arrived count that is no
    // number then leaves its row alone.
    LineValues arrivedUnreadable = changed(c, 9, {}, 3);
    arrivedUnreadable.arrivedReadable = false;
    const QList<ModifyRow> arrivals = {{0, changed(a, 12, {}, 5)}, {1, changed(b, 3, {}, 7)}, {2, arrivedUnreadable},
                                       {TypedOnPage, changed(fresh, 2, {}, 9)}};
    QTest::newRow("arrived, level 3") << four << QList<int>{} << arrivals << false << 0;
    QTest::newRow("arrived, level 4") << four << QList<int>{} << arrivals << true << 0;

    // Rows typed on the page, tied to a line deleted meanwhile or to another order's line are
    // inserted; two rows tied to one deleted line insert two lines.
    QTest::newRow("new rows and lines gone")
        << four << QList<int>{1, 3}
        << QList<ModifyRow>{{TypedOnPage, fresh}, {0, changed(a, 7)}, {1, changed(b, 8)}, {OtherOrdersLine, fresh2},
                            {2, c}, {3, d}, {3, changed(d, 9)}, {TypedOnPage, fresh}, {TypedOnPage, fresh2}}
        << false << 0;

    // The server refuses a code longer than its column and a thickness it gets as NULL, in an
    // UPDATE and in an INSERT; the rows around them are written, and a quantity that is no
    // number sends nothing.
    const QString tooLong(70000, u'x');
    LineValues longA = a, longFresh = fresh, infiniteB = b, infiniteD = d, infiniteFresh = fresh2,
               unreadable = changed(c, 99);
    longA.code = tooLong;
    longFresh.code = tooLong;
    infiniteB.thickness = std::numeric_limits<double>::infinity();
    infiniteD.size = -std::numeric_limits<double>::infinity();
    infiniteFresh.weight = std::numeric_limits<double>::quiet_NaN();
    unreadable.quantitiesReadable = false;
    QTest::newRow("refused rows")
        << four << QList<int>{3}
        << QList<ModifyRow>{{0, longA},        {TypedOnPage, fresh},      {1, infiniteB}, {TypedOnPage, longFresh},
                            {2, unreadable},   {3, infiniteD},            {TypedOnPage, fresh2},
                            {TypedOnPage, infiniteFresh}, {0, changed(a, 5)}, {TypedOnPage, line(u"尾"_s, u"W"_s)}}
        << false << 5;
    QList<ModifyRow> many;
    QList<LineValues> manyStored;
    for (int i = 0; i < 12; ++i) {
        manyStored << line(u"型材%1"_s.arg(i), u"GM-%1"_s.arg(i), 6, i);
        many << ModifyRow{i, changed(manyStored.back(), i + 100)};
        if (i % 3 == 0)
            many << ModifyRow{TypedOnPage, line(u"新%1"_s.arg(i), u"GN-%1"_s.arg(i))};
    }
    many[5].values.code = tooLong;
    many[10].values.name = tooLong;
    QTest::newRow("many rows, refusals spread") << manyStored << QList<int>{4, 5} << many << false << 2;
}

void LineBatchTest::modifiesAsOneLineAtATime()
{
    QFETCH(QList<LineValues>, stored);
    QFETCH(QList<int>, deleted);
    QFETCH(QList<ModifyRow>, rows);
    QFETCH(bool, withArrived);
    QFETCH(int, refused);
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(Seed::AddOrder(db, {.number = Number}));
    QVERIFY(Seed::AddOrder(db, {.number = OtherNumber}));
    DbSession &session = db.session();
    // The order's lines before the run, some deleted on another workstation after they were
    // loaded; the lines are stored afresh (new numbers) for every run.
    QList<qint64> storedNos;
    qint64 otherNo = 0;
    const auto seedStored = [&] {
        QVERIFY(db.exec(u"DELETE FROM House_TblOrderInfo"_s));
        storedNos.clear();
        for (const LineValues &v : stored) {
            qint64 no = 0;
            QVERIFY(InsertLine(session, Number, v, no));
            storedNos << no;
        }
        QVERIFY(InsertLine(session, OtherNumber, line(u"别的订单"_s, u"X"_s), otherNo));
        for (int i : deleted)
            QVERIFY(db.exec(u"DELETE FROM House_TblOrderInfo WHERE cNo=%1"_s.arg(storedNos[i])));
    };
    const auto storedOf = [&](QList<qint64> *numbers) {
        QStringList all = storedRows(session, numbers);
        all << db.scalar(Sql(session, u"SELECT CONCAT(cItemName,'|',cItemNum) FROM House_TblOrderInfo WHERE cNo=%1"_s,
                             {otherNo}));
        return all;
    };

    seedStored();
    const QList<ModifiedLine> expected = modifyOneByOne(session, runLines(rows, storedNos, otherNo), withArrived);
    QList<qint64> expectedNumbers;
    const QStringList expectedRows = storedOf(&expectedNumbers);
    QCOMPARE(int(std::count_if(expected.cbegin(), expected.cend(),
                               [](const ModifiedLine &l) { return l.outcome == LineOutcome::Failed && !l.error.isEmpty(); })),
             refused);
    const QString want = describe(expected, expectedNumbers);

    for (const int batchSize : {2, 3, LineBatchSize}) {
        seedStored();
        const QList<OrderRunLine> lines = runLines(rows, storedNos, otherNo);
        int batches = 0;
        ModifyBatchHooks hooks;
        hooks.starting = [&](qsizetype, qsizetype) { ++batches; };
        const LineModification run = ModifyLinesInBatches(session, Number, lines, withArrived, hooks, batchSize);
        QVERIFY(!run.stop);
        QVERIFY(run.connectionError.isEmpty());
        const qsizetype sent = std::count_if(lines.cbegin(), lines.cend(), [&](const OrderRunLine &l) {
            return ModifySendsLine(l.values, withArrived);
        });
        QCOMPARE(batches, int((sent + batchSize - 1) / batchSize));

        QList<qint64> numbers;
        const QStringList rowsAfter = storedOf(&numbers);
        const QString got = describe(run.lines, numbers);
        QVERIFY2(got == want, qPrintable(u"batches of %1:\n  got      %2\n  expected %3"_s.arg(batchSize).arg(got, want)));
        // The full error texts, and each row's send mark: only unreadable rows send nothing.
        for (qsizetype i = 0; i < run.lines.size(); ++i) {
            QCOMPARE(run.lines[i].error, expected[i].error);
            QCOMPARE(run.lines[i].sent, expected[i].sent);
        }
        QCOMPARE(rowsAfter, expectedRows);
    }
}

void LineBatchTest::modificationReportsEachRow()
{
    // A whole modification by a level-4 account over more rows than one batch: each row's
    // status text, outcome and the line it stands for afterwards, the counts, and the history.
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const AppContext ctx = Seed::LoggedIn(db, 4);
    QVERIFY(Seed::AddOrder(db, {.number = Number}));
    constexpr int Stored = LineBatchSize + 20;
    QList<OrderRowData> rows = StationGridRows(Stored + 3, u"MR-"_s);
    QList<qint64> numbers;
    for (int i = 0; i < Stored; ++i) {
        OrderRowData &row = rows[i];
        numbers << Seed::AddLine(db, {.number = Number, .name = row.cells[1], .code = row.cells[2], .size = 6,
                                      .itemNum = 1});
        row.storedNo = numbers.back();
        row.cells[OrderColumn::ToNum] = u"2"_s;
    }
    // Row 3's code is too long, row 5's line was deleted meanwhile, row 8 has a count that is no
    // number; of the three rows typed on the page the second is refused and the third has an
    // arrived count that is no number. Row 210 is the first of the second batch.
    rows[2].cells[OrderColumn::ItemId] = QString(70000, u'x');
    QVERIFY(db.exec(u"DELETE FROM House_TblOrderInfo WHERE cNo=%1"_s.arg(numbers[4])));
    rows[7].cells[OrderColumn::ItemNum] = u"约8"_s;
    rows[Stored + 1].cells[OrderColumn::ItemId] = QString(70000, u'y');
    rows[Stored + 2].cells[OrderColumn::ToNum] = u"七"_s;
    rows << OrderRowData{Stored + 4, QStringList(14), std::nullopt}; // no name: skipped

    OrderLinesWorker worker(OrderLinesWorker::Mode::Modify, *ctx.db, ctx.user, ctx.clock, Number, RunLinesOf(rows));
    QMap<int, std::pair<int, qint64>> done;
    QStringList status;
    const OrderLinesEnd end = RunOnThisThread(
        worker, [&](int row, int outcome, qint64 lineNo) { done.insert(row, {outcome, lineNo}); },
        [&](const QString &text) { status << text; });
    QVERIFY(!end.stop);
    QCOMPARE(end.failureText, QString());
    QCOMPARE(end.summary.succeeded, Stored + 3 - 4);
    QCOMPARE(end.summary.failed, 4);
    QCOMPARE(end.summary.inserted, 2);
    QVERIFY(end.summary.connectionError.isEmpty());

    const auto storedNo = [&](const QString &code) {
        return db.scalar(Sql(db.session(), u"SELECT cNo FROM House_TblOrderInfo WHERE cItemId=%1"_s, {code})).toLongLong();
    };
    QCOMPARE(done.size(), Stored + 3);
    for (int row = 1; row <= Stored + 3; ++row) {
        const QString name = u"窗框"_s + QString::number(row);
        const QString code = u"MR-"_s + QString::number(row);
        LineOutcome outcome = LineOutcome::Stored;
        QString text = u"正在修改:"_s + name + u"...成功!"_s;
        qint64 lineNo = row <= Stored ? numbers[row - 1] : 0;
        if (row == 3 || row == Stored + 2) {
            outcome = LineOutcome::Failed;
            text = (row == 3 ? u"正在修改:"_s : u"正在新增录入:"_s) + name + u"...失败!"_s;
            lineNo = 0;
        } else if (row == 8 || row == Stored + 3) {
            outcome = LineOutcome::Unreadable;
            text = u"正在修改:"_s + name + u"...失败!"_s;
            lineNo = 0;
        } else if (row == 5 || row == Stored + 1) {
            text = u"正在新增录入:"_s + name + u"...成功!"_s;
            lineNo = storedNo(code);
            QVERIFY(lineNo > numbers.back());
        }
        QCOMPARE(done.value(row), std::pair(int(outcome), lineNo));
        QCOMPARE(status.count(text), 1);
    }
    // Each batch names its first row when it starts; the run ends with its counts.
    QCOMPARE(status.count(u"正在修改:窗框1..."_s), 1);
    QCOMPARE(status.count(u"正在修改:窗框%1..."_s.arg(LineBatchSize + 2)), 1); // row 8 sends nothing
    QCOMPARE(status.last(), u"修改过程完成！成功:%1 失败:4"_s.arg(Stored + 3 - 4));
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo WHERE cToNum=2"_s), QString::number(Stored - 3));
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblEditOrderHistory"_s), u"1"_s);
}

QTEST_GUILESS_MAIN(LineBatchTest)
#include "tst_linebatch.moc"
