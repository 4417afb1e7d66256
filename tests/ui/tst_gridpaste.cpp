// A grid's paste of copied blocks (by heading or in grid order, rows made by the owner's rule,
// one undo step) and a result list written as .xlsx.
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include "base/spreadsheetreader.h"
#include "ui/cellgrid.h"
#include "ui/cellgridhistory.h"
#include "ui/reportlist.h"

using namespace Qt::StringLiterals;

// Each test builds its own grid through makeGrid, so nothing is shared between them. A paste is
// driven either through pasteMimeData, which is given HTML and plain text together, or through
// pasteText, and the test reads back row 1 to see where each value landed. The owner's room
// callback is checked for the rows and line count it is asked for, and for a single undo that
// takes back both the added rows and the written text. The report list is saved to a temporary
// file and read back with the spreadsheet reader.
class TestGridPaste final : public QObject
{
    Q_OBJECT

private slots:
    void pasteGoesByHeadingOrGridOrder_data();
    void pasteGoesByHeadingOrGridOrder();
    void rowsComeFromTheOwnerInOneStep();
    void resultListExportsValues();
};

namespace {

// The test data shows a pasted heading of 品名 landing in column 1, so the third member lists
// further headings a target accepts.
const QList<TargetColumn> Targets = {{1, u"名称"_s, {u"品名"_s}, ValueKind::Text},
                                     {2, u"编号"_s, {}, ValueKind::Text},
                                     {3, u"数量"_s, {}, ValueKind::Quantity}};

// Row 0 holds the headings 列1 to 列4 and column 0 stays empty; pastes are expected to start at row
// 1.
void makeGrid(CellGrid &grid, int rows)
{
    grid.cells().reset(rows, 5);
    for (int c = 1; c < 5; ++c)
        grid.setText(0, c, u"列%1"_s.arg(c));
    grid.setEditable(true);
    grid.setPasteTargets(Targets);
}

} // namespace

void TestGridPaste::pasteGoesByHeadingOrGridOrder_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("row1"); // columns 1..4 of row 1 after the paste
    // 数量 goes to column 3 and 窗 reaches column 1 through 品名; 颜色 matches no target and is dropped,
    // whatever the current column.
    QTest::newRow("heading names the columns") << QString() << u"数量\t品名\t颜色\n3\t窗\t白\n"_s << 3
                                               << QStringList{u"窗"_s, u""_s, u"3"_s, u""_s};
    QTest::newRow("no heading: grid order from the current cell")
        << QString() << u"窗\tA-1\n"_s << 2 << QStringList{u""_s, u"窗"_s, u"A-1"_s, u""_s};
    // A table in the HTML wins over the text, whose cells are never written.
    QTest::newRow("HTML before the text") << u"<table><tr><td>编号</td><td>名称</td></tr><tr><td>B-2</td><td>门</td></tr></table>"_s
                                          << u"ignored\tignored\n"_s << 1 << QStringList{u"门"_s, u"B-2"_s, u""_s, u""_s};
    QTest::newRow("HTML without a table: the text") << u"<p>x</p>"_s << u"甲\t乙\n"_s << 1
                                                    << QStringList{u"甲"_s, u"乙"_s, u""_s, u""_s};
}

void TestGridPaste::pasteGoesByHeadingOrGridOrder()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(QStringList, row1);
    CellGrid grid;
    makeGrid(grid, 3);
    grid.setCurrentCell(1, column);
    QMimeData mime;
    if (!html.isEmpty())
        mime.setHtml(html);
    mime.setText(text);
    QVERIFY(grid.pasteMimeData(&mime).isValid());
    QStringList got;
    for (int c = 1; c < 5; ++c)
        got << grid.text(1, c);
    QCOMPARE(got, row1);
    QCOMPARE(grid.text(0, 1), u"列1"_s); // the heading row itself is not written
}

void TestGridPaste::rowsComeFromTheOwnerInOneStep()
{
    CellGrid grid;
    makeGrid(grid, 2);
    grid.enableHistory();
    QList<std::pair<int, int>> asked;
    // For three data lines from row 1 the grid asks for (1, 3); inserting 1 + 3 − 2 = 2 rows grows
    // the grid to 4.
    grid.setPasteRoom([&](int row, int lines) {
        asked.append({row, lines});
        grid.cells().insertRows(grid.rowCount(), row + lines - grid.rowCount());
    });
    grid.setCurrentCell(1, 1);
    const CellRange written = grid.pasteText(u"名称\t数量\n窗\t1\n门\t2\n纱\t3\n"_s);
    QCOMPARE(asked, (QList<std::pair<int, int>>{{1, 3}}));
    QCOMPARE(written, CellRange(1, 1, 3, 3));
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.text(3, 3), u"3"_s);
    // One undo takes away both the rows the callback added and the pasted text, leaving nothing
    // further to undo.
    grid.undo();
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.text(1, 1), QString());
    QVERIFY(!grid.history()->canUndo());
}

void TestGridPaste::resultListExportsValues()
{
    ReportList list;
    list.setColumns({{u"订单号"_s, 120, SortKind::Text},
                     {u"订货数量"_s, 80, SortKind::Integer},
                     {u"制单日期"_s, 130, SortKind::DateTime},
                     {u"备注"_s, 200, SortKind::None}});
    std::vector<ReportRow> rows;
    rows.push_back({{u"20260501"_s, u"12"_s, u"2026-05-01 10:20:30:123"_s, u"=cmd"_s}});
    rows.push_back({{u"合计"_s, u"12"_s, u""_s, u""_s}});
    list.setRows(std::move(rows));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"结果.xlsx"_s);
    QString error;
    QVERIFY2(list.saveXlsx(path, &error), qPrintable(error));
    const SheetReading sheet = ReadSheet(OpenSpreadsheet(path), 0);
    // Read back, the milliseconds are gone from the date, =cmd comes back as the same text, and
    // the total row has no trailing empty cells.
    QCOMPARE(sheet.rows, (TextBlock{{u"订单号"_s, u"订货数量"_s, u"制单日期"_s, u"备注"_s},
                                    {u"20260501"_s, u"12"_s, u"2026-05-01 10:20:30"_s, u"=cmd"_s},
                                    {u"合计"_s, u"12"_s}}));
}

QTEST_MAIN(TestGridPaste)
#include "tst_gridpaste.moc"
