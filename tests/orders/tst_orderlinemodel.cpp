// The order line model on its own: no widget, no database. The cell storage is the grid's
// CellGridModel, watched by QAbstractItemModelTester while rows come and go.
#include <QAbstractItemModelTester>
#include <QTest>

#include "support/windows.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinemodel.h"
#include "orders/ordertypes.h"
#include "ui/cellgridmodel.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a stored line of order "SD-1" whose item id comes from its number (no 5 gives "GR-5"),
// with size 6 and weight 0.5 fixed so derived totals are easy to trace by hand; toNum defaults to
// 0, so nothing has arrived unless a test says so.
OrderLine Line(qint64 no, const QString &name, qint64 itemNum, qint64 toNum = 0)
{
    OrderLine line;
    line.No = no;
    line.OrderId = u"SD-1"_s;
    line.ItemName = name;
    line.ItemId = u"GR-"_s + QString::number(no);
    line.Size = 6;
    line.ItemNum = itemNum;
    line.Weight = 0.5;
    line.ToNum = toNum;
    return line;
}

// Members are built in declaration order: the grid first, then the tester that checks every row
// insertion and removal on it and fails the running QtTest function on a broken model contract,
// then the line model bound to the grid. Reordering them would hand the tester or model a grid not
// yet built.
struct Fixture
{
    CellGridModel cells;
    QAbstractItemModelTester tester{&cells, QAbstractItemModelTester::FailureReportingMode::QtTest};
    OrderLineModel model{cells};
};

// Gives each line row's stored number in row order, 0 standing for a row that names no stored
// line, so one comparison checks both which rows are tied and to which lines.
QList<qint64> StoredNumbers(const OrderLineModel &model)
{
    QList<qint64> numbers;
    for (const OrderLineItem &line : model.lines())
        numbers << line.storedNo.value_or(0);
    return numbers;
}

} // namespace

class TestOrderLineModel final : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function so a window opened by one test cannot carry over into the
    // next.
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void rowsKeepTheirLinesThroughInsertionsAndRemovals();
    void summaryAndPlaceholderAreKindsNotTexts();
    void runOutcomesSettleState_data();
    void runOutcomesSettleState();
    void editsMarkRowsUntilARunBegins();
    void derivedCellsAndTotalsFollowTheValues();
    void modifyModeLocks_data();
    void modifyModeLocks();
    void colourComesFromStateAndPaint_data();
    void colourComesFromStateAndPaint();
    void newOrderRowsEndInASummaryRow();
    void readableQuantities_data();
    void readableQuantities();
};

// The edit mark wins over the cursor, an Outcome paint shows the run's result colour, and a Failed
// row painted Plain turns plain again: the colour depends on the paint as well as the state.
void TestOrderLineModel::colourComesFromStateAndPaint_data()
{
    using Paint = OrderLineModel::RowPaint;
    QTest::addColumn<int>("paint");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("colour");
    QTest::newRow("plain") << int(Paint::Plain) << int(LineState::Stored) << OrderRowColor::Plain;
    QTest::newRow("under the cursor") << int(Paint::Cursor) << int(LineState::Stored) << OrderRowColor::Cursor;
    QTest::newRow("edited, under the cursor") << int(Paint::Cursor) << int(LineState::Edited) << OrderRowColor::Changed;
    QTest::newRow("edited, plain") << int(Paint::Plain) << int(LineState::Edited) << OrderRowColor::Changed;
    QTest::newRow("run: stored") << int(Paint::Outcome) << int(LineState::Stored) << OrderRowColor::Stored;
    QTest::newRow("run: already there") << int(Paint::Outcome) << int(LineState::AlreadyExisting)
                                        << OrderRowColor::AlreadyStored;
    QTest::newRow("run: failed") << int(Paint::Outcome) << int(LineState::Failed) << OrderRowColor::Failed;
    QTest::newRow("run over, failed") << int(Paint::Plain) << int(LineState::Failed) << OrderRowColor::Plain;
    QTest::newRow("summary colour") << int(Paint::Summary) << int(LineState::Stored) << OrderRowColor::Summary;
}

// Two loaded lines put the painted line at row 1, its untouched neighbour at row 2 and the summary
// at row 3.
void TestOrderLineModel::colourComesFromStateAndPaint()
{
    QFETCH(int, paint);
    QFETCH(int, state);
    QFETCH(int, colour);
    Fixture f;
    f.model.load(OrderKind::Aluminium, {Line(5, u"窗框"_s, 10), Line(6, u"中梃"_s, 4)});
    f.model.setPaint(1, OrderLineModel::RowPaint(paint));
    f.model.setState(1, LineState(state));
    // What the grid shows is what the model says, over every column of the row but the heading.
    QCOMPARE(f.model.rowColor(1), colour);
    // Column 0 holds the heading and keeps its own colour, so the check starts at column 1.
    for (int c = 1; c < f.cells.columns(); ++c)
        QCOMPARE(f.cells.backColor(1, c), colour);
    // The neighbours keep theirs.
    QCOMPARE(f.model.rowColor(2), OrderRowColor::Plain);
    QCOMPARE(f.cells.backColor(3, 1), OrderRowColor::Summary);
}

// Five new rows are the title row, three line rows and the summary at row 4; columns 1 to 3 of the
// summary row are merged into one cell.
void TestOrderLineModel::newOrderRowsEndInASummaryRow()
{
    Fixture f;
    f.model.layOut(OrderKind::Aluminium);
    f.model.openNewOrderRows(5);
    QCOMPARE(f.cells.rows(), 5);
    QCOMPARE(f.model.summaryRow(), 4);
    QCOMPARE(f.cells.text(4, 0), u"汇总"_s);
    QCOMPARE(f.cells.mergedRange(4, 2), CellRange(4, 1, 4, 3));
    QCOMPARE(f.cells.backColor(4, 5), OrderRowColor::Summary);
    QCOMPARE(f.model.lines().size(), 3);
    // Typed counts are summed into it.
    f.cells.setText(1, OrderColumn::ItemNum, u"10"_s);
    f.cells.setText(2, OrderColumn::ItemNum, u"4"_s);
    // false picks the non-hardware formulas (recomputeRow with true picks hardware ones), and 10 +
    // 4 typed into ItemNum sum to 14.
    f.model.recomputeSummary(false);
    QCOMPARE(f.cells.text(4, OrderColumn::ItemNum), u"14"_s);
    // Never fewer than the title and the summary row.
    f.model.layOut(OrderKind::Aluminium);
    f.model.openNewOrderRows(0);
    QCOMPARE(f.cells.rows(), 2);
    QCOMPARE(f.model.summaryRow(), 1);
}

// By these cases a quantity is readable when empty or blank, or when after trimming it opens with
// an optional sign and an ASCII whole number; anything after the number is tolerated, but a
// leading unit, a bare sign or point, a missing whole part, full-width digits or Chinese numerals
// are not.
void TestOrderLineModel::readableQuantities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::newRow("count") << u"12"_s << true;
    QTest::newRow("empty") << u""_s << true;
    QTest::newRow("blanks") << u"  "_s << true;
    QTest::newRow("between blanks") << u" 12 "_s << true;
    QTest::newRow("negative") << u"-3"_s << true;
    QTest::newRow("signed") << u"+3"_s << true;
    QTest::newRow("decimal") << u"10.5"_s << true;
    QTest::newRow("letters") << u"abc"_s << false;
    QTest::newRow("unit after the count") << u"12件"_s << true;
    QTest::newRow("two numbers") << u"1 2"_s << true;
    QTest::newRow("unit before the count") << u"件12"_s << false;
    QTest::newRow("sign alone") << u"-"_s << false;
    QTest::newRow("point alone") << u"."_s << false;
    QTest::newRow("no whole number") << u".5"_s << false;
    QTest::newRow("wide digits") << u"１２"_s << false;
    QTest::newRow("chinese numerals") << u"十二"_s << false;
}

// The same text goes into both AttachNum and ToNum, so both line flags must agree with the
// single-text verdict.
void TestOrderLineModel::readableQuantities()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QCOMPARE(IsReadableQuantity(text), readable);
    // A line reads as unreadable when either count is; the arrived count is told apart.
    OrderRowData row;
    // Fourteen empty cells, so every column indexed below exists.
    row.cells = QStringList(14);
    row.cells[OrderColumn::ItemName] = u"窗框"_s;
    row.cells[OrderColumn::AttachNum] = text;
    row.cells[OrderColumn::ToNum] = text;
    const LineValues v = ReadLineValues(row);
    QCOMPARE(v.quantitiesReadable, readable);
    QCOMPARE(v.arrivedReadable, readable);
}

void TestOrderLineModel::rowsKeepTheirLinesThroughInsertionsAndRemovals()
{
    Fixture f;
    f.model.load(OrderKind::Aluminium, {Line(11, u"窗框"_s, 10), Line(12, u"窗扇"_s, 4), Line(13, u"压线"_s, 8)});
    QCOMPARE(f.cells.rows(), 5);
    QCOMPARE(f.model.summaryRow(), 4);
    QCOMPARE(StoredNumbers(f.model), (QList<qint64>{11, 12, 13}));

    // A row typed above the summary (the Down key), two pasted in the middle, one deleted: each
    // remaining row still names its own stored line, and the new ones none.
    f.cells.insertRows(4, 1, u"4"_s);
    f.cells.insertRows(2, 2);
    f.cells.removeRows(1, 1);
    // Trace from rows title, 11, 12, 13, summary: inserting at 4 gives 11, 12, 13, new, summary at
    // 5; inserting two at 2 gives 11, new, new, 12, 13, new, summary at 7; removing row 1 leaves
    // new, new, 12, 13, new with the summary at 6.
    QCOMPARE(StoredNumbers(f.model), (QList<qint64>{0, 0, 12, 13, 0}));
    QCOMPARE(f.model.summaryRow(), 6);
    QCOMPARE(f.model.line(3).cell(OrderColumn::ItemName), u"窗扇"_s);
    QCOMPARE(f.model.line(3).state, LineState::Stored);
    QCOMPARE(f.model.line(1).state, LineState::New);

    // The typed line hands a run what it stores.
    f.cells.setText(1, OrderColumn::ItemName, u"角码"_s);
    // "7件" reads as 7 because text after the count is allowed.
    f.cells.setText(1, OrderColumn::ItemNum, u"7件"_s);
    const LineValues values = f.model.line(1).values();
    QCOMPARE(values.name, u"角码"_s);
    QCOMPARE(values.quantity, 7);

    // Loading again forgets every row of the grid before.
    f.model.load(OrderKind::Hardware, {Line(21, u"合页"_s, 2)});
    QCOMPARE(StoredNumbers(f.model), (QList<qint64>{21}));
    // A hardware order lays out 13 columns, so loading rebuilds the columns for the new kind as
    // well as the rows.
    QCOMPARE(f.cells.columns(), 13);
}

void TestOrderLineModel::summaryAndPlaceholderAreKindsNotTexts()
{
    Fixture f;
    // Lines whose texts read like the summary heading or the placeholder are lines all the same.
    f.model.load(OrderKind::Aluminium, {Line(1, NoLinesPlaceholder, 3), Line(2, SummaryHeading, 5)});
    QVERIFY(f.model.hasLineRows());
    QCOMPARE(f.model.lines().size(), 2);
    f.model.recomputeSummary(false);
    // 3 + 5 land in the summary at row 3 (title, two lines, summary), so both texts counted as
    // lines.
    QCOMPARE(f.cells.text(3, OrderColumn::ItemNum), u"8"_s);

    // An order without lines shows the placeholder: no line row, nothing to store.
    f.model.load(OrderKind::Aluminium, QList<OrderLine>());
    QVERIFY(!f.model.hasLineRows());
    QVERIFY(f.model.lines().isEmpty());
    // With no line rows there is no summary row, reported as -1.
    QCOMPARE(f.model.summaryRow(), -1);
    QCOMPARE(f.cells.text(1, 1), NoLinesPlaceholder);

    // The detail button opens it as empty rows: lines to type.
    f.model.openEmptyRows(10);
    // Title plus ten rows make 11, and all ten count as lines, so this path adds no summary row.
    QCOMPARE(f.cells.rows(), 11);
    QVERIFY(f.model.hasLineRows());
    QCOMPARE(f.model.lines().size(), 10);
}

void TestOrderLineModel::runOutcomesSettleState_data()
{
    QTest::addColumn<int>("row"); // 1: loaded (cNo 5), 2: typed on the page
    QTest::addColumn<int>("outcome");
    QTest::addColumn<qint64>("lineNo");
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("storedNo");
    QTest::addColumn<QString>("text");

    // A typed row takes the reported number on Stored and AlreadyStored; NotSubmitted settles as
    // Failed, and Unknown as AlreadyExisting with no number.
    QTest::newRow("typed, stored") << 2 << int(LineOutcome::Stored) << qint64(40) << int(LineState::Stored)
                                   << qint64(40) << u"<成功>"_s;
    QTest::newRow("typed, found stored") << 2 << int(LineOutcome::AlreadyStored) << qint64(7)
                                         << int(LineState::AlreadyExisting) << qint64(7) << u"<已存在>"_s;
    QTest::newRow("typed, refused") << 2 << int(LineOutcome::Failed) << qint64(0) << int(LineState::Failed)
                                    << qint64(0) << u"<失败>"_s;
    QTest::newRow("typed, connection lost") << 2 << int(LineOutcome::NotSubmitted) << qint64(0)
                                            << int(LineState::Failed) << qint64(0) << u"<未提交>"_s;
    QTest::newRow("typed, answer lost") << 2 << int(LineOutcome::Unknown) << qint64(0)
                                        << int(LineState::AlreadyExisting) << qint64(0) << u"<未知>"_s;
    // A loaded line keeps the line it stands for whatever a run reports.
    QTest::newRow("loaded, updated") << 1 << int(LineOutcome::Stored) << qint64(99) << int(LineState::Stored)
                                     << qint64(5) << u"<成功>"_s;
    QTest::newRow("loaded, refused") << 1 << int(LineOutcome::Failed) << qint64(0) << int(LineState::Failed)
                                     << qint64(5) << u"<失败>"_s;
}

void TestOrderLineModel::runOutcomesSettleState()
{
    QFETCH(int, row);
    QFETCH(int, outcome);
    QFETCH(qint64, lineNo);
    QFETCH(int, state);
    QFETCH(qint64, storedNo);
    QFETCH(QString, text);
    Fixture f;
    f.model.load(OrderKind::Aluminium, {Line(5, u"窗框"_s, 10)});
    f.cells.insertRows(2, 1);
    f.model.settle(row, LineOutcome(outcome), lineNo);
    QCOMPARE(int(f.model.state(row)), state);
    QCOMPARE(f.model.storedNo(row).value_or(0), storedNo);
    QCOMPARE(OutcomeText(LineOutcome(outcome)), text);
    QVERIFY(OutcomeColor(LineOutcome(outcome)) != OrderRowColor::Plain);
}

// After the insertion the rows are title, loaded line, typed line and the summary at row 3.
void TestOrderLineModel::editsMarkRowsUntilARunBegins()
{
    Fixture f;
    f.model.load(OrderKind::Aluminium, {Line(5, u"窗框"_s, 10)});
    f.cells.insertRows(2, 1);
    QVERIFY(!f.model.hasEditedRows());
    f.model.setState(1, LineState::Edited);
    f.model.setState(2, LineState::Edited);
    // The summary row takes the edit mark (typed over in a new order) and no other state.
    f.model.setState(3, LineState::Stored);
    // Stored is refused on the summary row, which stays New.
    QCOMPARE(f.model.state(3), LineState::New);
    f.model.setState(3, LineState::Edited);
    QCOMPARE(f.model.state(3), LineState::Edited);
    QVERIFY(f.model.hasEditedRows());
    // A run stores or reports every row: a loaded row is its stored line again, a typed one new.
    f.model.clearEditMarks();
    // Once the marks are cleared, each row falls back by origin rather than to its last state.
    QVERIFY(!f.model.hasEditedRows());
    QCOMPARE(f.model.state(1), LineState::Stored);
    QCOMPARE(f.model.state(2), LineState::New);
    QCOMPARE(f.model.state(3), LineState::New);
}

void TestOrderLineModel::derivedCellsAndTotalsFollowTheValues()
{
    Fixture f;
    f.model.load(OrderKind::Aluminium, {Line(1, u"窗框"_s, 10, 4), Line(2, u"窗扇"_s, 3, 5)});
    // As loaded: 合计 10, 未到 6; over-arrival shows as " 多 2".
    QCOMPARE(f.cells.text(1, OrderColumn::TotalNum), u"10"_s);
    QCOMPARE(f.cells.text(1, OrderColumn::OpenNum), u"6"_s);
    QCOMPARE(f.cells.text(2, OrderColumn::OpenNum), u" 多 2"_s);
    QCOMPARE(f.cells.text(3, OrderColumn::OpenNum), u"4"_s);

    f.cells.setText(1, OrderColumn::AttachNum, u"2"_s);
    f.cells.setText(2, OrderColumn::ItemNum, u"abc"_s); // no number: counts 0
    f.model.recomputeRow(1, false);
    f.model.recomputeRow(2, false);
    f.model.recomputeSummary(false);
    QCOMPARE(f.cells.text(1, OrderColumn::TotalNum), u"12"_s);
    QCOMPARE(f.cells.text(1, OrderColumn::TotalWeight), u"36"_s); // 0.5 × 6 × 12
    QCOMPARE(f.cells.text(1, OrderColumn::OpenNum), u"8"_s);
    QCOMPARE(f.cells.text(2, OrderColumn::OpenNum), u"-5"_s);
    // The summary sums the recomputed rows: totals 12 + 0 = 12, open 8 + (-5) = 3.
    QCOMPARE(f.cells.text(3, OrderColumn::TotalNum), u"12"_s);
    QCOMPARE(f.cells.text(3, OrderColumn::OpenNum), u"3"_s);
    QCOMPARE(f.cells.text(3, OrderColumn::Heading), SummaryHeading);

    // The hardware formulas: total price = unit price × pieces.
    f.model.recomputeRow(1, true);
    // Recomputed with hardware formulas the same column is 0.5 × 12 = 6, the row's weight value
    // times its 12 pieces.
    QCOMPARE(f.cells.text(1, OrderColumn::TotalWeight), u"6"_s);
}

// In these cases the typed columns stay open at level 2, derived columns and the summary row stay
// locked even at level 9, and the arrived count opens only from level 4.
void TestOrderLineModel::modifyModeLocks_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("locked");

    QTest::newRow("name") << 1 << int(OrderColumn::ItemName) << 2 << false;
    QTest::newRow("quantity") << 2 << int(OrderColumn::ItemNum) << 2 << false;
    QTest::newRow("note") << 1 << int(OrderColumn::Note) << 2 << false;
    QTest::newRow("total") << 1 << int(OrderColumn::TotalNum) << 9 << true;
    QTest::newRow("total weight") << 1 << int(OrderColumn::TotalWeight) << 9 << true;
    QTest::newRow("open") << 1 << int(OrderColumn::OpenNum) << 9 << true;
    QTest::newRow("open weight") << 1 << int(OrderColumn::OpenWeight) << 9 << true;
    QTest::newRow("arrived, level 3") << 1 << int(OrderColumn::ToNum) << 3 << true;
    QTest::newRow("arrived, level 4") << 1 << int(OrderColumn::ToNum) << 4 << false;
    QTest::newRow("summary row") << 3 << int(OrderColumn::ItemNum) << 9 << true;
}

void TestOrderLineModel::modifyModeLocks()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, level);
    QFETCH(bool, locked);
    Fixture f;
    f.model.load(OrderKind::Aluminium, {Line(1, u"窗框"_s, 10), Line(2, u"窗扇"_s, 3)});
    // With two loaded lines, row 3 is the summary row.
    QCOMPARE(f.model.isLockedInModifyMode(row, column, level), locked);
}

QTEST_MAIN(TestOrderLineModel)
#include "tst_orderlinemodel.moc"
