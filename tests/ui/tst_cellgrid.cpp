#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "support/windows.h"
#include "support/samplegrid.h"
#include "ui/cellgrid.h"
#include "ui/cellgridrenderer.h"

using namespace Qt::StringLiterals;

namespace {

QString rangeText(const CellRange &r)
{
    return u"(%1,%2)-(%3,%4)"_s.arg(r.top).arg(r.left).arg(r.bottom).arg(r.right);
}

/// A shown grid of rows x columns with each cell reading "r,c".
void fill(CellGrid &grid, int rows, int columns)
{
    grid.cells().reset(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.setText(r, c, u"%1,%2"_s.arg(r).arg(c));
}

QPoint cellCentre(CellGrid &grid, int row, int column)
{
    return grid.visualRect(grid.cells().index(row, column)).center();
}

/// The editor of the cell being edited (closed editors linger hidden until deleted).
QLineEdit *openEditor(CellGrid &grid)
{
    const QList<QLineEdit *> editors = grid.findChildren<QLineEdit *>();
    for (QLineEdit *editor : editors) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

} // namespace

class TestCellGrid final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void colourNumbers_data();
    void colourNumbers();
    void modelShapeAndFormats();
    void mergesFollowStructure_data();
    void mergesFollowStructure();
    void editableFlagAndReadOnly();
    void splitPastedText_data();
    void splitPastedText();
    void pasteWritesFromCurrentCell();
    void bulkFillAnnouncesOneReset();
    void numbersHeldAsNumbersReadAsText();
    void fixedTitleRowAndHeadingColumn();
    void headersFollowTheSkinsLook();
    void editSignalsCarryOldAndNewText();
    void typingKeepsFirstKeyWhenRowIsRepainted();
    void keyPressedCanSuppressAndOwnerCanInsert();
    void rightClickKeepsSelection();
    void rendererPaintsColoursMergesAndLines();
    void filledGridShowsItsColours();
};

void TestCellGrid::cleanup()
{
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

void TestCellGrid::colourNumbers_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QColor>("color");
    QTest::newRow("white") << 16777215 << QColor(255, 255, 255);
    QTest::newRow("pink") << RgbNumber(255, 166, 166) << QColor(255, 166, 166);
    QTest::newRow("red is the low byte") << 255 << QColor(255, 0, 0);
    QTest::newRow("blue is the high byte") << 255 * 65536 << QColor(0, 0, 255);
    QTest::newRow("summary light blue") << (185 + 220 * 256 + 255 * 65536) << QColor(185, 220, 255);
}

void TestCellGrid::colourNumbers()
{
    QFETCH(int, number);
    QFETCH(QColor, color);
    QCOMPARE(ColorFromNumber(number), color);
    QCOMPARE(ColorNumber(color), number);
    QVERIFY(!ColorFromNumber(NoColor).isValid());
    QCOMPARE(ColorNumber(QColor()), NoColor);
}

void TestCellGrid::modelShapeAndFormats()
{
    CellGridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.reset(3, 4);
    model.setText(1, 1, u"甲"_s);
    model.setText(9, 9, u"outside"_s);  // ignored
    QCOMPARE(model.text(9, 9), QString());

    // Range setters clip at the grid's end and ignore ranges that start outside it.
    model.setBackColor(CellRange(1, 2, 50, 50), RgbNumber(1, 2, 3));
    QCOMPARE(model.backColor(2, 3), RgbNumber(1, 2, 3));
    QCOMPARE(model.backColor(0, 3), model.defaultBackColor());
    model.setTextColor(CellRange(7, 0, 8, 0), 255);
    QCOMPARE(model.textColor(2, 0), model.defaultTextColor());

    model.setFontStyle(CellRange(1, 1), CellFontStyle::Bold | CellFontStyle::StrikeOut);
    model.setFontFace(CellRange(1, 1), u"AR PL UKai CN"_s);
    model.setFontSize(CellRange(1, 1), 20);
    const QFont font = model.data(model.index(1, 1), Qt::FontRole).value<QFont>();
    QVERIFY(font.bold());
    QVERIFY(font.strikeOut());
    QVERIFY(!font.italic());
    QCOMPARE(font.pointSize(), 20);
    QCOMPARE(font.families().value(0), u"AR PL UKai CN"_s);

    model.setAlignment(CellRange(1, 1), CellAlign::Right);
    model.setWordWrap(CellRange(1, 1), true);
    model.setAlignment(CellRange(1, 1), 7);  // unknown values mean left, wrap is kept
    QCOMPARE(model.format(1, 1).alignment, int(CellAlign::Left));
    QVERIFY(model.format(1, 1).wordWrap);

    // Insert and remove keep cell contents with their rows and columns.
    model.insertRows(1, 2, u"h"_s);
    QCOMPARE(model.rows(), 5);
    QCOMPARE(model.text(1, 0), u"h"_s);
    QCOMPARE(model.text(3, 1), u"甲"_s);
    QVERIFY(model.format(3, 1).fontStyle & CellFontStyle::Bold);
    model.insertColumns(0, 1);
    QCOMPARE(model.text(3, 2), u"甲"_s);
    model.removeColumns(0, 1);
    model.removeRows(1, 2);
    QCOMPARE(model.text(1, 1), u"甲"_s);
    model.insertRows(99, 1);  // beyond the end appends
    QCOMPARE(model.rows(), 4);
    model.setRowCount(0);     // below 1 is ignored
    QCOMPARE(model.rows(), 4);
    model.setColumnCount(2);
    QCOMPARE(model.columns(), 2);

    // Sizes: -1 for rows and columns that do not exist, default until set.
    QCOMPARE(model.rowHeight(99), -1);
    QCOMPARE(model.columnWidth(-1), -1);
    QCOMPARE(model.rowHeight(1), model.defaultRowHeight());
    model.setColumnWidth(1, 0);
    QCOMPARE(model.columnWidth(1), 0);

    model.setNumber(1, 0, 1.5 * 6 * 12);
    QCOMPARE(model.text(1, 0), u"108"_s);
    model.setText(1, 0, u"  -3 多"_s);
    QCOMPARE(model.integer(1, 0), -3);
    model.setText(1, 0, u"abc"_s);
    QCOMPARE(model.number(1, 0), 0.0);
}

void TestCellGrid::mergesFollowStructure_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");  // the merge (2,1)-(4,3) afterwards, or "" when gone

    QTest::newRow("rows inserted above move it") << u"insertRows"_s << 1 << 2 << u"(4,1)-(6,3)"_s;
    QTest::newRow("rows inserted inside widen it") << u"insertRows"_s << 3 << 1 << u"(2,1)-(5,3)"_s;
    QTest::newRow("rows inserted below leave it") << u"insertRows"_s << 5 << 1 << u"(2,1)-(4,3)"_s;
    QTest::newRow("rows removed above move it") << u"removeRows"_s << 0 << 2 << u"(0,1)-(2,3)"_s;
    QTest::newRow("rows removed across its top") << u"removeRows"_s << 1 << 2 << u"(1,1)-(2,3)"_s;
    QTest::newRow("rows removed inside shrink it") << u"removeRows"_s << 3 << 1 << u"(2,1)-(3,3)"_s;
    QTest::newRow("all its rows removed") << u"removeRows"_s << 2 << 3 << QString();
    QTest::newRow("columns inserted at its left") << u"insertColumns"_s << 1 << 1 << u"(2,2)-(4,4)"_s;
    QTest::newRow("columns removed to one column") << u"removeColumns"_s << 2 << 2 << u"(2,1)-(4,1)"_s;
    QTest::newRow("columns removed to nothing") << u"removeColumns"_s << 0 << 5 << QString();
}

void TestCellGrid::mergesFollowStructure()
{
    QFETCH(QString, operation);
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(QString, expected);

    CellGrid grid;
    QAbstractItemModelTester tester(&grid.cells(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(grid, 8, 6);
    grid.cells().mergeCells(CellRange(2, 1, 4, 3));
    if (operation == u"insertRows")
        grid.cells().insertRows(position, count);
    else if (operation == u"removeRows")
        grid.cells().removeRows(position, count);
    else if (operation == u"insertColumns")
        grid.cells().insertColumns(position, count);
    else
        grid.cells().removeColumns(position, count);

    const QList<CellRange> merges = grid.cells().merges();
    if (expected.isEmpty()) {
        QVERIFY(merges.isEmpty());
        return;
    }
    QCOMPARE(merges.size(), 1);
    QCOMPARE(rangeText(merges.first()), expected);
    // The view shows the same merge.
    const CellRange m = merges.first();
    QCOMPARE(grid.rowSpan(m.top, m.left), m.rowCount());
    QCOMPARE(grid.columnSpan(m.top, m.left), m.columnCount());
}

void TestCellGrid::editableFlagAndReadOnly()
{
    CellGrid grid;
    fill(grid, 3, 3);
    auto &model = grid.cells();
    QVERIFY(model.flags(model.index(1, 1)) & Qt::ItemIsEditable);
    model.setReadOnly(CellRange(1, 1), true);
    QVERIFY(!(model.flags(model.index(1, 1)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(1, 1), u"x"_s));
    QCOMPARE(model.text(1, 1), u"1,1"_s);
    model.setText(1, 1, u"program writes read-only cells"_s);
    QCOMPARE(model.text(1, 1), u"program writes read-only cells"_s);

    grid.setEditable(false);
    QVERIFY(!(model.flags(model.index(2, 2)) & Qt::ItemIsEditable));
    grid.setEditable(true);
    QVERIFY(model.flags(model.index(2, 2)) & Qt::ItemIsEditable);

    // Merging a range that overlaps merges replaces them; a merge shows its top-left cell.
    model.mergeCells(CellRange(0, 0, 1, 1));
    model.mergeCells(CellRange(1, 1, 2, 2));
    QCOMPARE(model.merges().size(), 1);
    QCOMPARE(rangeText(model.mergedRange(2, 2)), u"(1,1)-(2,2)"_s);
    model.splitCells(2, 1);
    QVERIFY(model.merges().isEmpty());
    QCOMPARE(rangeText(model.mergedRange(2, 1)), u"(2,1)-(2,1)"_s);
}

void TestCellGrid::splitPastedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("empty") << QString() << QList<QStringList>{};
    QTest::newRow("spreadsheet copy with trailing CR LF")
        << u"a\tb\r\nc\td\r\n"_s << QList<QStringList>{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}};
    QTest::newRow("LF only, no trailing break") << u"a\nb"_s << QList<QStringList>{{u"a"_s}, {u"b"_s}};
    QTest::newRow("empty fields and lines between are kept")
        << u"\tx\t\r\n\r\ny"_s << QList<QStringList>{{QString(), u"x"_s, QString()}, {QString()}, {u"y"_s}};
    QTest::newRow("only one trailing empty line dropped")
        << u"a\r\n\r\n"_s << QList<QStringList>{{u"a"_s}, {QString()}};
}

void TestCellGrid::splitPastedText()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(CellGrid::splitPastedText(text), rows);
}

void TestCellGrid::pasteWritesFromCurrentCell()
{
    CellGrid grid;
    fill(grid, 4, 4);
    grid.cells().setReadOnly(CellRange(2, 3), true);
    QSignalSpy pasted(&grid, &CellGrid::cellsPasted);
    QVERIFY(pasted.isValid());

    grid.setCurrentCell(1, 2);
    // Two rows of three fields from (1,2): the third field falls off the grid, (2,3) is read-only.
    const CellRange written = grid.pasteText(u"A\tB\tC\r\nD\tE\tF\r\n"_s);
    QCOMPARE(rangeText(written), u"(1,2)-(2,3)"_s);
    QCOMPARE(grid.text(1, 2), u"A"_s);
    QCOMPARE(grid.text(1, 3), u"B"_s);
    QCOMPARE(grid.text(2, 2), u"D"_s);
    QCOMPARE(grid.text(2, 3), u"2,3"_s);
    QCOMPARE(pasted.count(), 1);

    grid.setEditable(false);
    QVERIFY(!grid.pasteText(u"Z"_s).isValid());
    QCOMPARE(grid.text(1, 2), u"A"_s);

    // Ctrl+C gives the selection back as tab-separated text.
    grid.setEditable(true);
    grid.setSelectedRange(CellRange(1, 2, 2, 3));
    QCOMPARE(grid.selectedText(), u"A\tB\r\nD\t2,3"_s);
}

void TestCellGrid::bulkFillAnnouncesOneReset()
{
    CellGrid grid;
    QAbstractItemModelTester tester(&grid.cells(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto &model = grid.cells();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.beginBulkUpdate();
    model.reset(1, 13);
    model.setRowHeight(0, 30);
    for (int row = 1; row <= 5000; ++row) {
        model.insertRows(row, 1, QString::number(row));
        for (int column = 1; column < 13; ++column)
            model.setText(row, column, QString::number(row * column));
    }
    model.mergeCells(CellRange(5000, 1, 5000, 4));
    model.setColumnWidth(3, 0);
    model.endBulkUpdate();

    QCOMPARE(changed.count(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rows(), 5001);
    QCOMPARE(model.text(4321, 12), QString::number(4321 * 12));
    // The view picked up what changed during the bulk update.
    QCOMPARE(grid.columnSpan(5000, 1), 4);
    QVERIFY(grid.isColumnHidden(3));
    QCOMPARE(grid.horizontalHeader()->height(), 30);
    QCOMPARE(grid.model()->headerData(77, Qt::Vertical).toString(), u"77"_s);
}

void TestCellGrid::numbersHeldAsNumbersReadAsText()
{
    CellGrid grid;
    QAbstractItemModelTester tester(&grid.cells(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    CellGridModel &model = grid.cells();
    model.reset(1, 4);
    model.setText(0, 1, u"title"_s);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // Outside a bulk update each appended row is announced; cells not written stay blank.
    const auto append = [&model](const QList<CellContent> &contents) {
        model.appendRow([&contents](CellGridModel::RowWriter &row) {
            QCOMPARE(row.size(), 4);
            for (int column = 0; column < int(contents.size()); ++column)
                row[column] = contents[column];
        });
    };
    append({CellContent::integer(-42), CellContent::real(0.1 + 0.2), u"窗框"_s, CellContent::real(1e21)});
    append({CellContent::integer(9007199254740993LL), CellContent::real(-0.0), CellContent::integer(3, u" 多 "_s)});
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(model.rows(), 3);

    // Each number reads as the grid writes numbers everywhere (13 significant digits, plain
    // integers, never "-0"), through every way a cell is read.
    const QStringList first = {u"-42"_s, u"0.3"_s, u"窗框"_s, u"1e+21"_s};
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(model.text(1, column), first[column]);
        QCOMPARE(model.data(model.index(1, column)).toString(), first[column]);
    }
    QCOMPARE(model.text(2, 0), u"9007199254740993"_s); // an integer is not rounded to a double
    QCOMPARE(model.text(2, 1), u"0"_s);
    QCOMPARE(model.text(2, 2), u" 多 3"_s);
    QCOMPARE(model.text(2, 3), QString());
    QCOMPARE(grid.model()->headerData(1, Qt::Vertical).toString(), u"-42"_s);
    QCOMPARE(model.integer(2, 0), 9007199254740993LL);
    QCOMPARE(model.number(1, 1), 0.3);

    // Numbers move with their cells and give way to a text written over them.
    model.insertRows(1, 1);
    model.insertColumns(0, 1);
    QCOMPARE(model.text(2, 1), u"-42"_s);
    QCOMPARE(model.text(2, 4), u"1e+21"_s);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setText(2, 2, u"0.3"_s); // the same text: nothing changes
    QCOMPARE(changed.count(), 0);
    model.setText(2, 2, u"0.30"_s);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.text(2, 2), u"0.30"_s);
    model.removeRows(1, 1);
    QCOMPARE(model.text(1, 1), u"-42"_s);
    QCOMPARE(model.text(2, 1), u"9007199254740993"_s);
    QCOMPARE(model.text(2, 3), u" 多 3"_s);

    // A reset leaves blank cells behind, whatever the cells held before.
    model.reset(3, 3);
    QCOMPARE(model.text(1, 0), QString());
}

void TestCellGrid::fixedTitleRowAndHeadingColumn()
{
    CellGrid grid;
    fill(grid, 5, 4);
    grid.setText(0, 0, u"标识"_s);
    grid.cells().setColumnWidth(0, 44);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // Fixed: row 0 and column 0 are the headers.
    QVERIFY(grid.isRowHidden(0));
    QVERIFY(grid.isColumnHidden(0));
    QVERIFY(grid.horizontalHeader()->isVisible());
    QCOMPARE(grid.model()->headerData(2, Qt::Horizontal).toString(), u"0,2"_s);
    QCOMPARE(grid.verticalHeader()->width(), 44);

    // Inserting at 0 while fixed: the new row is the title, the former title row shows as a cell.
    grid.cells().insertRows(0, 1);
    QVERIFY(grid.isRowHidden(0));
    QVERIFY(!grid.isRowHidden(1));

    grid.setFixedRows(0);
    grid.setFixedColumns(0);
    QVERIFY(!grid.isRowHidden(0));
    QVERIFY(!grid.isColumnHidden(0));
    QVERIFY(!grid.horizontalHeader()->isVisible());
    QVERIFY(!grid.verticalHeader()->isVisible());
    QCOMPARE(grid.columnWidth(0), 44);
}

void TestCellGrid::headersFollowTheSkinsLook()
{
    // Cell (0, 0) stands in the corner button: a dark skin's header sections must colour it
    // too, or "标识" is pale text on a light ground.
    CellGrid grid;
    fill(grid, 3, 3);
    grid.setStyleSheet(u"QTableView { background: #203040; }"
                       " QHeaderView::section { background: #102030; color: #ffffff; border: 0px; }"_s);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto *corner = grid.findChild<QAbstractButton *>();
    QVERIFY(corner && corner->isVisible());
    const QImage image = corner->grab().toImage();
    QCOMPARE(QColor(image.pixel(2, 2)), QColor(0x10, 0x20, 0x30));
    // Below the last row and right of the last column the headers show the grid's ground.
    const QImage column = grid.verticalHeader()->grab().toImage();
    QCOMPARE(QColor(column.pixel(2, column.height() - 3)), QColor(0x20, 0x30, 0x40));
    const QImage titles = grid.horizontalHeader()->grab().toImage();
    QCOMPARE(QColor(titles.pixel(titles.width() - 3, 2)), QColor(0x20, 0x30, 0x40));
}

void TestCellGrid::editSignalsCarryOldAndNewText()
{
    CellGrid grid;
    fill(grid, 4, 4);
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy begun(&grid, &CellGrid::editBegun);
    QSignalSpy ended(&grid, &CellGrid::editEnded);
    QSignalSpy moved(&grid, &CellGrid::currentCellMoved);
    QVERIFY(begun.isValid() && ended.isValid() && moved.isValid());

    grid.setCurrentCell(2, 2);
    grid.setCurrentCell(1, 1);
    QCOMPARE(moved.last(), (QVariantList{1, 1, 2, 2}));

    // Typing starts an edit; Enter commits it.
    grid.setFocus();
    QTest::keyClicks(&grid, u"1"_s);
    QCOMPARE(begun.count(), 1);
    QCOMPARE(begun.last(), (QVariantList{1, 1}));
    auto *editor = openEditor(grid);
    QVERIFY(editor);
    QTest::keyClicks(editor, u"2"_s);
    QTest::keyClick(editor, Qt::Key_Return);  // the delegate commits on its next event turn
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.last(), (QVariantList{1, 1, u"1,1"_s, u"12"_s}));
    QCOMPARE(grid.text(1, 1), u"12"_s);

    // Escape cancels: the edit ends with the same text.
    QTest::keyClick(&grid, Qt::Key_F2);
    QCOMPARE(begun.count(), 2);
    editor = openEditor(grid);
    QVERIFY(editor);
    QTest::keyClicks(editor, u"zz"_s);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_COMPARE(ended.count(), 2);
    QCOMPARE(ended.last(), (QVariantList{1, 1, u"12"_s, u"12"_s}));

    // Down in the editor commits and moves on; the edit ends before the current cell moves.
    QTest::keyClick(&grid, Qt::Key_F2);
    editor = openEditor(grid);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, u"7"_s);
    const int movesBefore = moved.count();
    QTest::keyClick(editor, Qt::Key_Down);
    QCOMPARE(ended.last(), (QVariantList{1, 1, u"12"_s, u"7"_s}));
    QCOMPARE(moved.count(), movesBefore + 1);
    QCOMPARE(moved.last(), (QVariantList{2, 1, 1, 1}));

    // No edit starts on a read-only cell or in a grid that is not editable.
    grid.cells().setReadOnly(CellRange(2, 1), true);
    QTest::keyClicks(&grid, u"9"_s);
    grid.setCurrentCell(3, 3);
    grid.setEditable(false);
    QTest::keyClick(&grid, Qt::Key_F2);
    QCOMPARE(begun.count(), 3);
    QCOMPARE(grid.text(2, 1), u"2,1"_s);

    // Texts written by the program raise no edit signals.
    grid.setText(3, 3, u"x"_s);
    QCOMPARE(ended.count(), 3);
}

void TestCellGrid::typingKeepsFirstKeyWhenRowIsRepainted()
{
    // The order page paints the row when an edit begins, after the first key already
    // reached the editor; that key must stay, whether the row's colour changes or not.
    CellGrid grid;
    fill(grid, 4, 4);
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    connect(&grid, &CellGrid::editBegun, &grid, [&grid](int row, int) {
        grid.cells().setBackColor(CellRange(row, 1, row, 3), 0xa6a6ff);
        grid.cells().setFontStyle(CellRange(row, 1, row, 3), CellFontStyle::Bold);
    });
    QSignalSpy ended(&grid, &CellGrid::editEnded);
    QVERIFY(ended.isValid());
    grid.setFocus();
    for (const int row : {1, 2}) {
        grid.setCurrentCell(row, 1);
        grid.cells().setBackColor(CellRange(row, 1, row, 3), row == 2 ? 0xa6a6ff : 0xffffff);
        QTest::keyClicks(&grid, u"5"_s);
        auto *editor = openEditor(grid);
        QVERIFY(editor);
        QTest::keyClicks(editor, u"0"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(ended.count(), row);
        QCOMPARE(grid.text(row, 1), u"50"_s);
    }
    // A new text written by the program while the editor is open still shows in it.
    grid.setCurrentCell(3, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    auto *editor = openEditor(grid);
    QVERIFY(editor);
    grid.setText(3, 1, u"写入"_s);
    QCOMPARE(editor->text(), u"写入"_s);
    QTest::keyClick(editor, Qt::Key_Escape);
}

void TestCellGrid::keyPressedCanSuppressAndOwnerCanInsert()
{
    CellGrid grid;
    fill(grid, 4, 3);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.setCurrentCell(2, 1);

    // An owner rule: Down on the last line row (above the summary) inserts a line before the summary.
    connect(&grid, &CellGrid::keyPressed, &grid, [&grid](CellGridKeyPress *press) {
        if (press->key == Qt::Key_Down && grid.currentRow() == grid.rowCount() - 2)
            grid.cells().insertRows(grid.rowCount() - 1, 1, QString::number(grid.rowCount() - 1));
        if (press->key == Qt::Key_V && press->modifiers == Qt::ControlModifier && grid.currentColumn() == 2)
            press->suppressDefault = true;
    });
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.rowCount(), 5);
    QCOMPARE(grid.text(3, 0), u"3"_s);
    QCOMPARE(grid.currentRow(), 3);  // the grid's own handling moved onto the new row
    QCOMPARE(grid.text(4, 0), u"3,0"_s);

    // Ctrl+V pastes the clipboard unless the owner suppresses it.
    QApplication::clipboard()->setText(u"P"_s);
    grid.setCurrentCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(grid.text(1, 1), u"P"_s);
    grid.setCurrentCell(1, 2);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(grid.text(1, 2), u"1,2"_s);
}

void TestCellGrid::rightClickKeepsSelection()
{
    CellGrid grid;
    fill(grid, 6, 5);
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicked(&grid, &CellGrid::rightClicked);
    QVERIFY(clicked.isValid());

    grid.setSelectedRange(CellRange(1, 1, 3, 2));
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, cellCentre(grid, 2, 2));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.last().at(0).toInt(), 2);
    QCOMPARE(clicked.last().at(1).toInt(), 2);
    QCOMPARE(rangeText(grid.selectedRange()), u"(1,1)-(3,2)"_s);

    // Outside the selection the click selects the cell under the mouse.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, cellCentre(grid, 4, 3));
    QCOMPARE(rangeText(grid.selectedRange()), u"(4,3)-(4,3)"_s);

    // Whole rows and columns chosen through the headers leave out the fixed title row and heading column.
    grid.selectColumn(2);
    QCOMPARE(rangeText(grid.selectedRange()), u"(1,2)-(5,2)"_s);
    grid.selectRow(3);
    QCOMPARE(rangeText(grid.selectedRange()), u"(3,1)-(3,4)"_s);
    grid.setFixedRows(0);
    grid.selectAll();
    QCOMPARE(rangeText(grid.selectedRange()), u"(0,1)-(5,4)"_s);
    grid.setFixedRows(1);

    // A selected merged cell stands for its whole merge.
    grid.cells().mergeCells(CellRange(1, 1, 2, 3));
    grid.setCurrentCell(1, 1);
    QCOMPARE(rangeText(grid.selectedRange()), u"(1,1)-(2,3)"_s);
}

void TestCellGrid::rendererPaintsColoursMergesAndLines()
{
    CellGridModel model;
    model.reset(3, 3);
    model.setDefaultColumnWidth(40);
    model.setDefaultRowHeight(20);
    model.setLineColor(RgbNumber(0, 0, 0));
    model.setBackColor(CellRange(0, 0, 2, 2), RgbNumber(255, 166, 166));
    model.mergeCells(CellRange(1, 0, 1, 1));
    model.setColumnWidth(2, 0);  // hidden

    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PaintCells(painter, model, CellRange(0, 0, 2, 2), QPointF(10, 10), 1.0);
    }
    QCOMPARE(CellRangeSize(model, CellRange(0, 0, 2, 2)), QSizeF(80, 60));
    const QColor pink(255, 166, 166);
    QCOMPARE(image.pixelColor(30, 20), pink);                 // inside (0,0)
    QCOMPARE(image.pixelColor(50, 20), QColor(Qt::black));    // border (0,0)|(0,1) at x = 50
    QCOMPARE(image.pixelColor(50, 40), pink);                 // no border inside the merge (1,0)-(1,1)
    QCOMPARE(image.pixelColor(95, 40), QColor(Qt::white));    // the hidden column takes no room

    // Scaled to a target twice as large, every length doubles.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PaintCells(painter, model, CellRange(0, 0, 0, 1), QRectF(0, 0, 160, 80));
    }
    QCOMPARE(image.pixelColor(100, 20), pink);
    QCOMPARE(image.pixelColor(155, 20), pink);
}

void TestCellGrid::filledGridShowsItsColours()
{
    CellGrid grid;
    grid.setAccessibleName(u"订单详细"_s);
    auto &m = grid.cells();
    FillSampleGrid(m);
    grid.resize(640, 220);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentCell(3, 2);
    const QImage shot = grid.grab().toImage();
    QVERIFY(!shot.isNull());
    // The pink row is on screen where the grid says it is.
    const QPoint pinkCell = grid.viewport()->mapTo(&grid, cellCentre(grid, 2, 3));
    QCOMPARE(shot.pixelColor(pinkCell.x(), pinkCell.y() - 6).name(), QColor(255, 166, 166).name());

    // The print renderer lays out the same cells, title row and heading column included.
    m.setFontFace(CellRange(0, 1, 0, 5), u"AR PL UKai CN"_s);
    m.setFontSize(CellRange(0, 1, 0, 5), 12);
    m.setAlignment(CellRange(0, 0, 0, 5), CellAlign::Center);
    m.setWordWrap(CellRange(2, 5), true);
    m.setRowHeight(2, 40);
    m.setLineColor(RgbNumber(0, 0, 0));
    const QSizeF size = CellRangeSize(m, CellRange(0, 0, 5, 5));
    QCOMPARE(size, QSizeF(50 + 120 + 100 + 80 + 80 + 160, 24 * 5 + 40));
    QImage sheet((size * 2).toSize() + QSize(2, 2), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        PaintCells(painter, m, CellRange(0, 0, 5, 5), QPointF(1, 1), 2.0);
    }
    QCOMPARE(sheet.pixelColor(2 * (50 + 120 + 50), 2 * (48 + 20)).name(), QColor(255, 166, 166).name());
}

QTEST_MAIN(TestCellGrid)
#include "tst_cellgrid.moc"
