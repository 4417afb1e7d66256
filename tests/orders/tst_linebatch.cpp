// Lines submitted in batches end exactly as lines submitted one per transaction: the same
// outcome per line, the same rows stored, each line tied to the same stored row, the same
// server text for a refused line.
#include <cmath>
#include <limits>

#include <QTest>

#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/linebatch.h"
#include "orders/orderlinerun.h"
#include "support/seed.h"
#include "support/testdatabase.h"
#include "support/windows.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(LineValues)

namespace {

const QString Number = u"SD-LB-1"_s;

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

} // namespace

class LineBatchTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void endsAsOneLineAtATime_data();
    void endsAsOneLineAtATime();
    void orderStoppedBetweenBatchesLeavesTheRestUntouched();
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

void LineBatchTest::orderStoppedBetweenBatchesLeavesTheRestUntouched()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(Seed::AddOrder(db, {.number = Number}));
    QList<LineValues> lines;
    for (int i = 0; i < 10; ++i)
        lines << line(u"型材%1"_s.arg(i), u"GS-%1"_s.arg(i));

    struct Stop
    {
        QString change;
        QString text;
    };
    const QList<Stop> stops = {
        {u"cNew=5"_s, u"此订单已完成，无法录入新数据！"_s},
        {u"cDeleteStatus=1"_s, u"此订单已被删除，无法录入新数据！"_s},
    };
    for (const Stop &stop : stops) {
        QVERIFY(db.exec(u"UPDATE House_TblOrderId SET cNew=0, cDeleteStatus=0"_s));
        QVERIFY(db.exec(u"DELETE FROM House_TblOrderInfo"_s));
        // Another workstation changes the order once the first batch is stored.
        DbSession other;
        const TestServer &s = db.server();
        QVERIFY(other.Connect(s.host, s.user, s.password, db.name(), s.port));
        LineBatchHooks hooks;
        hooks.done = [&](const LineSubmission &, qsizetype, qsizetype end) {
            if (end == 4)
                QVERIFY(other.Query(u"UPDATE House_TblOrderId SET "_s + stop.change));
        };
        const LineSubmission run = SubmitLinesInBatches(db.session(), Number, lines, hooks, 4);
        QVERIFY(run.stop);
        QCOMPARE(run.stop->text, stop.text);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo"_s), u"4"_s);
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(run.lines[i].outcome, i < 4 ? LineOutcome::Stored : LineOutcome::None);
    }
}

QTEST_GUILESS_MAIN(LineBatchTest)
#include "tst_linebatch.moc"
