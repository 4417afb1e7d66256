// The requisition line model on its own: no database. The cell storage is the grid's
// CellGridModel, watched by QAbstractItemModelTester while rows come and go; the one case that
// pastes goes through the requisition grid's widget (a CellGrid owns how a pasted block is split).
#include <limits>

#include <QAbstractItemModelTester>
#include <QTest>

#include "support/windows.h"
#include "requisitions/requisitiongridrules.h"
#include "requisitions/requisitionlinegrid.h"
#include "requisitions/requisitionlinemodel.h"
#include "ui/cellgrid.h"
#include "ui/cellgridmodel.h"

using namespace Qt::StringLiterals;
namespace Col = RequisitionColumn;

namespace {

constexpr int White = RgbNumber(255, 255, 255);
constexpr int Green = RgbNumber(0, 255, 0);
constexpr int Red = RgbNumber(255, 0, 0);
constexpr int Orange = RgbNumber(255, 128, 0);

RequisitionLine Line(qint64 no, const QString &name, qint64 itemNum, QList<qint64> draws = {})
{
    RequisitionLine line;
    line.No = no;
    line.OrderId = u"SD-CKLLD-1"_s;
    line.ItemName = name;
    line.ItemId = u"PJ-"_s + QString::number(no);
    line.Size = 2;
    line.ItemNum = itemNum;
    draws.resize(6, 0);
    for (int i = 0; i < 6; ++i)
        line.Draws[i] = draws[i];
    return line;
}

struct Fixture
{
    CellGridModel cells;
    QAbstractItemModelTester tester{&cells, QAbstractItemModelTester::FailureReportingMode::QtTest};
    RequisitionLineModel model{cells};

    /// Three stored lines (cNo 11, 12, 13) and the summary in row 4.
    void loadThree()
    {
        model.load({Line(11, u"合页"_s, 200, {5, 3, 0, 0, 0, 2}), Line(12, u"执手"_s, 80, {40}),
                    Line(13, u"胶条"_s, 1500, {600})});
    }
    bool editable(int row, int column) const
    {
        return cells.flags(cells.index(row, column)).testFlag(Qt::ItemIsEditable);
    }
};

QList<qint64> StoredNumbers(const RequisitionLineModel &model)
{
    QList<qint64> numbers;
    for (const RequisitionLineItem &line : model.lines())
        numbers << line.storedNo();
    return numbers;
}

QStringList SummaryTexts(const CellGridModel &cells, int row)
{
    QStringList texts;
    for (int c = Col::ItemNum; c <= Col::Drawn; ++c)
        texts << cells.text(row, c);
    return texts;
}

} // namespace

class TestRequisitionLineModel final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void rowsKeepTheirLinesThroughInsertionsAndRemovals();
    void summaryAndPlaceholderAreKindsNotTexts();
    void derivedCellsAndTotalsFollowTheValues();
    void editableCells_data();
    void editableCells();
    void pastedBlockLandsOnLinesOnly();
    void runOutcomesSettleRows_data();
    void runOutcomesSettleRows();
    void highlightAndRunMarks();
};

void TestRequisitionLineModel::rowsKeepTheirLinesThroughInsertionsAndRemovals()
{
    Fixture f;
    f.loadThree();
    QCOMPARE(f.cells.rows(), 5);
    QCOMPARE(f.model.summaryRow(), 4);
    QCOMPARE(StoredNumbers(f.model), (QList<qint64>{11, 12, 13}));
    QCOMPARE(f.model.state(2), LineState::Stored);

    // Rows inserted land above the summary; a row deleted in the middle takes its line along.
    f.model.insertLines(2);
    QCOMPARE(f.model.summaryRow(), 6);
    QCOMPARE(f.cells.text(6, Col::Heading), RequisitionSummaryHeading);
    f.cells.removeRows(2, 1);
    QCOMPARE(StoredNumbers(f.model), (QList<qint64>{11, 13, 0, 0}));
    QCOMPARE(f.model.summaryRow(), 5);
    QCOMPARE(f.model.line(2).values.ItemName, u"胶条"_s);
    QCOMPARE(f.model.line(3).state, LineState::New);

    // A typed row hands a run what it stores: values read from its texts, no stored line.
    f.cells.setRowTexts(3, {QString(), u"滑轮"_s, u"HL-22"_s, u"2.5"_s, u"工地完成"_s, u"120个"_s, u"5"_s}, 0);
    const RequisitionLineItem typed = f.model.line(3);
    QCOMPARE(typed.values.ItemName, u"滑轮"_s);
    QCOMPARE(typed.values.ItemNum, 120);
    QCOMPARE(typed.values.Draws[0], 5);
    QCOMPARE(typed.values.WorkAddr, 1);
    QCOMPARE(typed.storedNo(), 0);
    QVERIFY(typed.quantitiesReadable());
    // The rows of a selection are its line rows: the summary is never one.
    QCOMPARE(f.model.lines(3, 5).size(), 2);

    // Loading again forgets every row of the grid before.
    f.model.load({Line(21, u"合页"_s, 2)});
    QCOMPARE(StoredNumbers(f.model), (QList<qint64>{21}));
    QCOMPARE(f.cells.columns(), Col::Count);
}

void TestRequisitionLineModel::summaryAndPlaceholderAreKindsNotTexts()
{
    Fixture f;
    // Lines whose texts read like the summary heading or the placeholder are lines all the same.
    f.model.load({Line(1, RequisitionNoLinesText, 3), Line(2, RequisitionSummaryHeading, 5)});
    QVERIFY(f.model.hasLineRows());
    QCOMPARE(f.model.lines().size(), 2);
    f.cells.setText(1, Col::ItemNum, u"4"_s);
    f.model.recompute();
    QCOMPARE(f.cells.text(3, Col::ItemNum), u"9"_s);

    // A requisition without lines shows the placeholder: no line row, nothing accepts typing.
    f.model.load({});
    QVERIFY(!f.model.hasLineRows());
    QVERIFY(f.model.lines().isEmpty());
    QCOMPARE(f.model.summaryRow(), -1);
    QCOMPARE(f.cells.text(1, 1), RequisitionNoLinesText);
    QCOMPARE(f.cells.rowHeight(1), 390);
    QVERIFY(!f.cells.isEditable());
    QVERIFY(!f.editable(1, Col::ItemName));

    // Rows inserted replace it, with a summary row of their own; typing is accepted.
    f.model.insertLines(3);
    QCOMPARE(f.cells.rows(), 5);
    QCOMPARE(f.model.lines().size(), 3);
    QCOMPARE(f.model.summaryRow(), 4);
    QCOMPARE(f.cells.mergedRange(1, 1), CellRange(1, 1));
    QCOMPARE(f.cells.mergedRange(4, 2), CellRange(4, 1, 4, 4));
    QCOMPARE(SummaryTexts(f.cells, 4), QStringList(8, u"0"_s));
    QVERIFY(f.editable(1, Col::ItemName));

    // Columns only (before any requisition is shown): no lines either.
    f.model.layOut();
    QCOMPARE(f.cells.rows(), 1);
    QVERIFY(!f.model.hasLineRows());
    QVERIFY(!f.cells.isEditable());
}

void TestRequisitionLineModel::derivedCellsAndTotalsFollowTheValues()
{
    Fixture f;
    f.loadThree();
    // As loaded: each line's 实际领用 and the summary's totals.
    QCOMPARE(f.cells.text(1, Col::Drawn), u"10"_s);
    QCOMPARE(SummaryTexts(f.cells, 4),
             (QStringList{u"1780"_s, u"645"_s, u"3"_s, u"0"_s, u"0"_s, u"0"_s, u"2"_s, u"650"_s}));

    // Units and letters: the leading number counts, a text without one counts 0.
    f.cells.setRowTexts(2, {u"80件"_s, u"abc"_s, u"4个"_s, u""_s, u"-1"_s, u" 2"_s, u"x"_s}, Col::ItemNum);
    f.model.noteEdited(2, Col::FirstDraw, u"40"_s, u"abc"_s);
    QCOMPARE(f.cells.text(2, Col::Drawn), u"5"_s);
    QCOMPARE(f.model.state(2), LineState::Edited);
    QCOMPARE(f.model.state(1), LineState::Stored);
    QCOMPARE(SummaryTexts(f.cells, 4),
             (QStringList{u"1780"_s, u"605"_s, u"7"_s, u"0"_s, u"-1"_s, u"2"_s, u"2"_s, u"615"_s}));
    // Such a row tells a run which quantities it cannot store.
    QCOMPARE(f.model.line(2).unreadable, (QList<int>{Col::FirstDraw, Col::Supplement}));

    // Totals never wrap: two lines of the largest 64-bit draws add up exactly.
    const qint64 max = std::numeric_limits<qint64>::max();
    f.model.load({Line(1, u"合页"_s, max, {max, max, 0, 0, 0, 0}), Line(2, u"执手"_s, max, {max})});
    QCOMPARE(f.cells.text(1, Col::Drawn), u"18446744073709551614"_s);
    QCOMPARE(SummaryTexts(f.cells, 3).first(), u"18446744073709551614"_s);
    QCOMPARE(SummaryTexts(f.cells, 3).last(), u"27670116110564327421"_s);
    f.cells.setText(2, Col::FirstDraw + 1, u"-9223372036854775808"_s);
    f.model.recompute();
    QCOMPARE(f.cells.text(2, Col::Drawn), u"-1"_s);
    QCOMPARE(SummaryTexts(f.cells, 3).last(), u"18446744073709551613"_s);
}

void TestRequisitionLineModel::editableCells_data()
{
    QTest::addColumn<int>("row"); // rows 1-3 loaded lines, 4 the summary
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("duringRun"); // the status column shown
    QTest::addColumn<bool>("editable");

    QTest::newRow("name") << 1 << int(Col::ItemName) << false << true;
    QTest::newRow("part number") << 2 << int(Col::ItemId) << false << true;
    QTest::newRow("size") << 2 << int(Col::Size) << false << true;
    QTest::newRow("work address") << 3 << int(Col::WorkAddr) << false << true;
    QTest::newRow("quantity due") << 1 << int(Col::ItemNum) << false << true;
    QTest::newRow("first draw") << 1 << int(Col::FirstDraw) << false << true;
    QTest::newRow("supplement") << 3 << int(Col::Supplement) << false << true;
    QTest::newRow("remark") << 3 << int(Col::Text) << false << true;
    QTest::newRow("drawn, computed") << 1 << int(Col::Drawn) << false << false;
    QTest::newRow("summary name") << 4 << int(Col::ItemName) << false << false;
    QTest::newRow("summary total") << 4 << int(Col::ItemNum) << false << false;
    QTest::newRow("summary remark") << 4 << int(Col::Text) << false << false;
    QTest::newRow("status of a line") << 2 << int(Col::Count) << true << false;
    QTest::newRow("status of the summary") << 4 << int(Col::Count) << true << false;
    QTest::newRow("draw during a run") << 2 << int(Col::FirstDraw) << true << true;
}

void TestRequisitionLineModel::editableCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, duringRun);
    QFETCH(bool, editable);
    Fixture f;
    f.loadThree();
    if (duringRun)
        f.model.beginRunMarks();
    QCOMPARE(f.editable(row, column), editable);
    QCOMPARE(f.model.isReadOnly(row, column), !editable);
    // The same after rows were inserted above the summary (they follow the same rules).
    f.model.insertLines(1);
    const int moved = row == 4 ? 5 : row;
    QCOMPARE(f.editable(moved, column), editable);
    QCOMPARE(f.editable(4, column), column != Col::Drawn && column != f.model.statusColumn());
}

void TestRequisitionLineModel::pastedBlockLandsOnLinesOnly()
{
    RequisitionLineGrid lines;
    CellGrid &grid = *lines.grid();
    RequisitionLineModel &model = lines.model();
    QAbstractItemModelTester tester(&grid.cells(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    lines.fillGrid({Line(11, u"合页"_s, 200, {5}), Line(12, u"执手"_s, 80, {40})});
    // Two rows of four cells from the last line's 第五次 on: 第五次 and 补领 are written, 实际领用 is
    // skipped, 备注 written; the second row gets a line row of its own above the summary row,
    // which keeps its totals.
    grid.setCurrentCell(2, Col::FirstDraw + 4);
    const CellRange written = grid.pasteText(u"7\t8\t99\t贴上\r\n1\t1\t1\t1\r\n"_s);
    QVERIFY(written.isValid());
    QCOMPARE(grid.text(2, Col::FirstDraw + 4), u"7"_s);
    QCOMPARE(grid.text(2, Col::Supplement), u"8"_s);
    QCOMPARE(grid.text(2, Col::Text), u"贴上"_s);
    QCOMPARE(grid.text(2, Col::Drawn), u"55"_s);
    QCOMPARE(grid.text(3, Col::FirstDraw + 4), u"1"_s);
    QCOMPARE(grid.text(3, Col::Drawn), u"2"_s);
    QCOMPARE(grid.text(3, Col::Text), u"1"_s);
    QCOMPARE(model.state(2), LineState::Edited);
    QCOMPARE(model.state(3), LineState::Edited);
    QCOMPARE(model.state(1), LineState::Stored);
    QCOMPARE(model.summaryRow(), 4);
    QCOMPARE(grid.text(4, Col::Heading), RequisitionSummaryHeading);
    QCOMPARE(grid.text(4, Col::FirstDraw + 4), u"8"_s);
    QCOMPARE(grid.text(4, Col::Supplement), u"9"_s);
    QCOMPARE(grid.text(4, Col::Drawn), u"62"_s);
    QCOMPARE(grid.text(4, Col::Text), QString());

    // Nothing lands on the placeholder.
    lines.showNoLines();
    grid.setCurrentCell(1, 1);
    QVERIFY(!grid.pasteText(u"合页\tZJ-100"_s).isValid());
    QCOMPARE(grid.text(1, 1), RequisitionNoLinesText);
}

void TestRequisitionLineModel::runOutcomesSettleRows_data()
{
    QTest::addColumn<int>("row"); // 1: loaded (cNo 11), 2: typed on the page
    QTest::addColumn<int>("mark");
    QTest::addColumn<qint64>("lineNo");
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("storedNo");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("color");

    QTest::newRow("typed, stored") << 2 << int(RowMark::Stored) << qint64(40) << int(LineState::Stored) << qint64(40)
                                   << u"<成功>"_s << Green;
    QTest::newRow("typed, found stored") << 2 << int(RowMark::Exists) << qint64(7) << int(LineState::AlreadyExisting)
                                         << qint64(7) << u"<已存在>"_s << Orange;
    QTest::newRow("typed, refused") << 2 << int(RowMark::Failed) << qint64(0) << int(LineState::Failed) << qint64(0)
                                    << u"<失败>"_s << Red;
    QTest::newRow("typed, not submitted") << 2 << int(RowMark::NotSubmitted) << qint64(0) << int(LineState::Failed)
                                          << qint64(0) << u"<未提交>"_s << Red;
    QTest::newRow("typed, quantity unreadable") << 2 << int(RowMark::Unreadable) << qint64(0)
                                                << int(LineState::Failed) << qint64(0) << u"<数量有误>"_s << Red;
    QTest::newRow("typed, added") << 2 << int(RowMark::Added) << qint64(41) << int(LineState::Stored) << qint64(41)
                                  << u"<新增成功>"_s << Green;
    QTest::newRow("typed, adding refused") << 2 << int(RowMark::AddFailed) << qint64(0) << int(LineState::Failed)
                                           << qint64(0) << u"<新增失败>"_s << Red;
    // A loaded line keeps the line it stands for, unless it was written back as a new line.
    QTest::newRow("loaded, updated") << 1 << int(RowMark::Modified) << qint64(11) << int(LineState::Stored)
                                     << qint64(11) << u"<修改成功>"_s << Green;
    QTest::newRow("loaded, update refused") << 1 << int(RowMark::ModifyFailed) << qint64(0) << int(LineState::Failed)
                                            << qint64(11) << u"<修改失败>"_s << Orange;
    QTest::newRow("loaded, lookup failed") << 1 << int(RowMark::LookupFailed) << qint64(0) << int(LineState::Failed)
                                           << qint64(11) << u"<查询失败>"_s << Red;
    QTest::newRow("loaded, equal line found") << 1 << int(RowMark::Exists) << qint64(5)
                                              << int(LineState::AlreadyExisting) << qint64(11) << u"<已存在>"_s << Orange;
    QTest::newRow("loaded, stored as a new line") << 1 << int(RowMark::Stored) << qint64(42) << int(LineState::Stored)
                                                  << qint64(11) << u"<成功>"_s << Green;
    QTest::newRow("loaded, written back as a new line") << 1 << int(RowMark::Added) << qint64(43)
                                                        << int(LineState::Stored) << qint64(43) << u"<新增成功>"_s
                                                        << Green;
}

void TestRequisitionLineModel::runOutcomesSettleRows()
{
    QFETCH(int, row);
    QFETCH(int, mark);
    QFETCH(qint64, lineNo);
    QFETCH(int, state);
    QFETCH(qint64, storedNo);
    QFETCH(QString, text);
    QFETCH(int, color);
    Fixture f;
    f.model.load({Line(11, u"合页"_s, 200)});
    f.model.insertLines(1);
    f.model.beginRunMarks();
    const int status = f.model.statusColumn();
    QCOMPARE(f.cells.text(0, status), u"状态"_s);
    QCOMPARE(f.cells.columnWidth(status), 80);

    f.model.settle(row, RowMark(mark), lineNo);
    QCOMPARE(int(f.model.state(row)), state);
    QCOMPARE(f.model.storedNo(row), storedNo);
    QCOMPARE(f.cells.text(row, Col::Heading), storedNo > 0 ? QString::number(storedNo) : QString());
    QCOMPARE(f.cells.text(row, status), text);
    QCOMPARE(f.cells.backColor(row, 1), color);
    QCOMPARE(f.cells.backColor(row, status), color);
    QCOMPARE(RowMarkText(RowMark(mark)), text);
    // The other line and the summary keep their look; the summary takes no outcome.
    QCOMPARE(f.cells.backColor(3 - row, 1), White);
    f.model.settle(3, RowMark(mark), lineNo);
    QCOMPARE(f.cells.text(3, status), QString());
    QCOMPARE(f.cells.backColor(3, 1), f.cells.highlightColor());

    f.model.endRunMarks();
    QCOMPARE(f.model.statusColumn(), -1);
    QCOMPARE(f.cells.columns(), Col::Count);
    QCOMPARE(f.cells.backColor(row, 1), White);
    QCOMPARE(int(f.model.state(row)), state);
}

void TestRequisitionLineModel::highlightAndRunMarks()
{
    Fixture f;
    f.loadThree();
    const int highlight = f.cells.highlightColor();
    f.model.highlightRow(1);
    QCOMPARE(f.cells.backColor(1, Col::Text), highlight);
    f.model.highlightRow(2);
    QCOMPARE(f.cells.backColor(1, Col::Text), White);
    QCOMPARE(f.cells.backColor(2, Col::ItemName), highlight);
    // The summary never takes the highlight; moving onto it takes it away from the line.
    f.model.highlightRow(4);
    QCOMPARE(f.model.highlightedRow(), 0);
    QCOMPARE(f.cells.backColor(2, Col::ItemName), White);
    QCOMPARE(f.cells.backColor(4, Col::ItemName), highlight);

    // The highlight follows its row when a row above it leaves the grid.
    f.model.highlightRow(3);
    f.cells.removeRows(1, 1);
    QCOMPARE(f.model.highlightedRow(), 2);
    f.model.highlightRow(1);
    QCOMPARE(f.cells.backColor(2, Col::ItemName), White);

    // A run clears the highlight; a row's mark comes back when the highlight leaves it.
    f.model.beginRunMarks();
    QCOMPARE(f.model.highlightedRow(), 0);
    QCOMPARE(f.cells.backColor(1, Col::ItemName), White);
    f.model.settle(1, RowMark::NotSubmitted, 0);
    f.model.highlightRow(1);
    QCOMPARE(f.cells.backColor(1, Col::ItemName), highlight);
    f.model.highlightRow(2);
    QCOMPARE(f.cells.backColor(1, Col::ItemName), Red);
    QCOMPARE(f.cells.text(1, f.model.statusColumn()), u"<未提交>"_s);
}

QTEST_MAIN(TestRequisitionLineModel)
#include "tst_requisitionlinemodel.moc"
