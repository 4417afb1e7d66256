#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <malloc.h>

#include "support/windows.h"
#include "ui/cellgrid.h"
#include "ui/cellgridhistory.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Red = 0x0000ff;
constexpr int Grey = 0xc0c0c0;

/// A shown grid with a history: 8 rows x 5 columns reading "r,c", with text colours, a bold
/// row, a read-only cell, a merge, a tall row and a coloured row.
struct HistoryGrid
{
    CellGrid grid;
    CellGridHistory *history = nullptr;

    HistoryGrid()
    {
        history = grid.enableHistory();
        CellGridModel &cells = grid.cells();
        cells.reset(8, 5);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 5; ++c)
                cells.setText(r, c, u"%1,%2"_s.arg(r).arg(c));
        cells.setTextColor(CellRange(2, 1, 3, 2), Red);
        cells.setFontStyle(CellRange(5, 1, 5, 4), CellFontStyle::Bold);
        cells.setReadOnly(CellRange(3, 3), true);
        cells.mergeCells(CellRange(5, 1, 6, 2));
        cells.setRowHeight(4, 40);
        cells.setBackColor(CellRange(6, 1, 6, 4), Grey);
        grid.resize(600, 400);
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
    }

    /// Types a text into a cell and commits it with Enter, as a user would.
    void type(int row, int column, const QString &text)
    {
        grid.setCurrentCell(row, column);
        QTest::keyClick(&grid, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        editor->insert(text);
        QTest::keyClick(editor, Qt::Key_Return);
        const QPointer<QWidget> closing(editor);
        QTRY_VERIFY(closing.isNull());
    }

    /// Pastes a block with the grid's Ctrl+V from a cell on.
    void paste(int row, int column, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        grid.setCurrentCell(row, column);
        QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    }

    /// Everything the grid shows: per row its height and each cell's text and format, then the merges.
    QStringList snapshot() const
    {
        const CellGridModel &cells = grid.cells();
        QStringList out;
        for (int r = 0; r < cells.rows(); ++r) {
            QStringList row{u"h%1"_s.arg(cells.rowHeight(r))};
            for (int c = 0; c < cells.columns(); ++c) {
                const CellFormat f = cells.format(r, c);
                row << u"%1[%2 %3 %4 %5 %6 %7 %8 %9]"_s.arg(cells.text(r, c), f.fontFace)
                           .arg(f.fontSize)
                           .arg(f.fontStyle)
                           .arg(f.textColor)
                           .arg(f.backColor)
                           .arg(f.alignment)
                           .arg(f.wordWrap)
                           .arg(f.readOnly);
            }
            out << row.join(u'|');
        }
        QStringList merges;
        for (const CellRange &m : cells.merges())
            merges << u"(%1,%2)-(%3,%4)"_s.arg(m.top).arg(m.left).arg(m.bottom).arg(m.right);
        merges.sort();
        out << u"merges "_s + merges.join(u' ');
        return out;
    }
};

/// Bytes allocated on the heap and not freed.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace

class TestCellGridHistory final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QApplication::clipboard()->clear();
        VERIFY_NO_WINDOW_LEFT_OPEN();
    }
    void undoRestoresAndRedoRepeats_data();
    void undoRestoresAndRedoRepeats();
    void stepsOfTheUserOnly();
    void whatEndsTheHistory();
    void actionsFinishTheEditFirst();
    void historyHoldsChangesNotCopies();
};

void TestCellGridHistory::undoRestoresAndRedoRepeats_data()
{
    // Each entry of a script is one step: "type|row|column|text", "paste|row|column|text",
    // "insert|position|count" and "remove|position|count" (done by an owner, as one step).
    QTest::addColumn<QStringList>("script");
    QTest::newRow("one typed cell") << QStringList{u"type|1|1|甲"_s};
    QTest::newRow("typed cells, one a number") << QStringList{u"type|1|1|甲"_s, u"type|2|2|12.5"_s, u"type|6|3|"_s};
    QTest::newRow("pasted block over a read-only cell") << QStringList{u"paste|2|2|x\ty\r\nz\tw\r\n"_s};
    QTest::newRow("pasted block past the grid's end") << QStringList{u"paste|6|3|a\tb\tc\nd\te\tf\ng\th\ti"_s};
    QTest::newRow("rows inserted, laid out by their owner") << QStringList{u"insert|2|2"_s};
    QTest::newRow("rows inserted inside a merge") << QStringList{u"insert|6|1"_s};
    QTest::newRow("rows removed with their merge, height and formats") << QStringList{u"remove|4|3"_s};
    QTest::newRow("row removed from inside a merge") << QStringList{u"remove|6|1"_s};
    QTest::newRow("mixed") << QStringList{u"type|1|1|甲"_s, u"insert|1|1"_s, u"paste|1|3|p\tq\nr\ts"_s,
                                          u"remove|5|2"_s, u"type|2|4|乙"_s, u"remove|1|1"_s};
}

void TestCellGridHistory::undoRestoresAndRedoRepeats()
{
    QFETCH(QStringList, script);
    HistoryGrid g;
    const QStringList original = g.snapshot();
    for (const QString &entry : script) {
        const QStringList part = entry.split(u'|');
        const int a = part.value(1).toInt();
        const int b = part.value(2).toInt();
        if (part[0] == u"type"_s) {
            g.type(a, b, part.value(3));
        } else if (part[0] == u"paste"_s) {
            g.paste(a, b, part.value(3));
        } else if (part[0] == u"insert"_s) {
            const CellGridStep step(&g.grid);
            CellGridModel &cells = g.grid.cells();
            cells.insertRows(a, b, u"新"_s);
            cells.setText(a, 1, u"新行"_s);
            cells.setBackColor(CellRange(a, 1, a + b - 1, 4), Red);
            cells.mergeCells(CellRange(a, 3, a, 4));
            cells.setRowHeight(a, 30);
        } else {
            const CellGridStep step(&g.grid);
            g.grid.cells().removeRows(a, b);
        }
    }
    const QStringList edited = g.snapshot();
    QVERIFY(edited != original);
    QCOMPARE(g.history->stepCount(), script.size());
    QVERIFY(g.history->hasUnsavedEdits());

    for (int i = 0; i < script.size(); ++i)
        QTest::keyClick(&g.grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(g.snapshot(), original);
    QVERIFY(!g.history->canUndo());
    QVERIFY(!g.history->hasUnsavedEdits());
    QTest::keyClick(&g.grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(g.snapshot(), original);

    // Redo with either key.
    for (int i = 0; i < script.size(); ++i) {
        if (i % 2 == 0)
            QTest::keyClick(&g.grid, Qt::Key_Y, Qt::ControlModifier);
        else
            QTest::keyClick(&g.grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    QCOMPARE(g.snapshot(), edited);
    QVERIFY(!g.history->canRedo());
    QVERIFY(g.history->hasUnsavedEdits());

    // And back again: a step replays as often as asked.
    for (int i = 0; i < script.size(); ++i)
        g.grid.undo();
    QCOMPARE(g.snapshot(), original);
}

void TestCellGridHistory::stepsOfTheUserOnly()
{
    HistoryGrid g;
    QSignalSpy begun(&g.grid, &CellGrid::editBegun);
    QSignalSpy ended(&g.grid, &CellGrid::editEnded);
    QVERIFY(begun.isValid() && ended.isValid());

    // An edit that changes nothing, an arrow key, a paste of nothing: no step.
    g.type(1, 1, u"1,1"_s);
    QTest::keyClick(&g.grid, Qt::Key_Down);
    g.paste(2, 1, QString());
    QCOMPARE(g.history->stepCount(), 0);
    QVERIFY(!g.history->hasUnsavedEdits());

    // Tab moves on to the next cell's editor: each cell is a step of its own, and the first
    // edit ends before the next begins.
    g.grid.setCurrentCell(1, 1);
    QTest::keyClick(&g.grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    editor->insert(u"一"_s);
    QTest::keyClick(editor, Qt::Key_Tab);
    QTRY_COMPARE(begun.count(), 3);
    QCOMPARE(ended.count(), 2);
    QCOMPARE(g.grid.currentColumn(), 2);
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    editor->insert(u"二"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(ended.count(), 3);
    QCOMPARE(g.history->stepCount(), 2);
    g.grid.undo();
    QCOMPARE(g.grid.text(1, 1), u"一"_s);
    QCOMPARE(g.grid.text(1, 2), u"1,2"_s);
    // Undoing makes the step's cell current.
    QCOMPARE(g.grid.currentRow(), 1);
    QCOMPARE(g.grid.currentColumn(), 2);

    // A new step drops what was undone.
    g.type(3, 1, u"三"_s);
    QVERIFY(!g.history->canRedo());
    QCOMPARE(g.history->stepCount(), 2);

    // What the program writes is no step; a grid without a history has no undo.
    CellGrid plain;
    QVERIFY(!plain.history());
    plain.cells().reset(3, 3);
    plain.setText(1, 1, u"x"_s);
    plain.undo();
    QCOMPARE(plain.text(1, 1), u"x"_s);
}

void TestCellGridHistory::whatEndsTheHistory()
{
    HistoryGrid g;
    CellGridModel &cells = g.grid.cells();

    // Looks painted outside a step (a row under the cursor) leave the history.
    g.type(1, 1, u"甲"_s);
    cells.setBackColor(CellRange(1, 1, 1, 4), Red);
    cells.setRowHeight(2, 50);
    QVERIFY(g.history->canUndo());

    // A text or a row the program changes ends it; the typing still counts as unsaved.
    cells.setText(2, 2, u"程序"_s);
    QVERIFY(!g.history->canUndo());
    QVERIFY(g.history->hasUnsavedEdits());
    g.grid.undo();
    QCOMPARE(g.grid.text(1, 1), u"甲"_s);
    g.history->clear();
    QVERIFY(!g.history->hasUnsavedEdits());

    g.type(1, 1, u"乙"_s);
    cells.insertRows(3, 1);
    QVERIFY(!g.history->canUndo());
    QVERIFY(g.history->hasUnsavedEdits());

    // Columns changed inside a step end it with everything before.
    g.history->clear();
    g.type(1, 1, u"丙"_s);
    {
        const CellGridStep step(&g.grid);
        cells.setText(2, 1, u"丁"_s);
        cells.insertColumns(5, 1);
        cells.setText(3, 1, u"戊"_s);
    }
    QVERIFY(!g.history->canUndo());
    QVERIFY(g.history->hasUnsavedEdits());

    // A reset (a load) is a new grid: nothing is unsaved.
    g.type(1, 1, u"己"_s);
    cells.reset(4, 4);
    QVERIFY(!g.history->canUndo());
    QVERIFY(!g.history->hasUnsavedEdits());
    // The same for a bulk fill.
    g.type(1, 1, u"庚"_s);
    cells.beginBulkUpdate();
    cells.setRowCount(6);
    cells.endBulkUpdate();
    QVERIFY(!g.history->canUndo());
    QVERIFY(!g.history->hasUnsavedEdits());
    cells.setText(1, 1, u"x"_s);
    QVERIFY(!g.history->hasUnsavedEdits());

    // forget() keeps what was unsaved, clear() does not.
    g.type(1, 1, u"辛"_s);
    g.history->forget();
    QVERIFY(!g.history->canUndo());
    QVERIFY(g.history->hasUnsavedEdits());
    g.history->clear();
    QVERIFY(!g.history->hasUnsavedEdits());
}

void TestCellGridHistory::actionsFinishTheEditFirst()
{
    HistoryGrid g;
    QAction *undo = g.history->undoAction();
    QAction *redo = g.history->redoAction();
    QCOMPARE(undo->text(), u"撤销(&U)"_s);
    QCOMPARE(redo->text(), u"重做(&R)"_s);
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    g.type(2, 1, u"甲"_s);
    QVERIFY(undo->isEnabled() && !redo->isEnabled());

    // An edit under way is ended with what was typed, then undone step by step.
    g.grid.setCurrentCell(1, 1);
    QTest::keyClick(&g.grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    editor->insert(u"乙"_s);
    undo->trigger();
    QCOMPARE(g.grid.text(1, 1), u"1,1"_s);
    QCOMPARE(g.grid.text(2, 1), u"甲"_s);
    const QPointer<QWidget> closing(editor);
    QTRY_VERIFY(closing.isNull());
    QVERIFY(undo->isEnabled() && redo->isEnabled());
    undo->trigger();
    QCOMPARE(g.grid.text(2, 1), u"2,1"_s);
    QVERIFY(!undo->isEnabled());
    redo->trigger();
    redo->trigger();
    QCOMPARE(g.grid.text(1, 1), u"乙"_s);
    QCOMPARE(g.grid.text(2, 1), u"甲"_s);
}

void TestCellGridHistory::historyHoldsChangesNotCopies()
{
    // A grid of 5000 rows of 20 cells; a hundred steps over it, undone and redone, must not
    // take memory the size of the grid.
    const qint64 before = heapInUse();
    QVERIFY(before > 0);
    auto g = std::make_unique<HistoryGrid>();
    CellGridModel &cells = g->grid.cells();
    cells.beginBulkUpdate();
    cells.reset(5001, 20);
    for (int r = 0; r < cells.rows(); ++r)
        for (int c = 0; c < 20; ++c)
            cells.setText(r, c, u"第%1行第%2列的内容"_s.arg(r).arg(c));
    cells.endBulkUpdate();
    const qint64 filled = heapInUse();
    const qint64 gridBytes = filled - before;
    QVERIFY2(gridBytes > 4 * 1024 * 1024, qPrintable(QString::number(gridBytes)));

    for (int i = 0; i < 96; ++i) {
        const CellGridStep step(&g->grid);
        cells.setText(1 + i * 50, 1 + i % 19, u"改"_s + QString::number(i));
    }
    g->grid.setCurrentCell(100, 1);
    QVERIFY(g->grid.pasteText(u"甲\t乙\t丙\n"_s.repeated(200)).isValid());
    {
        const CellGridStep step(&g->grid);
        cells.removeRows(2000, 20);
    }
    {
        const CellGridStep step(&g->grid);
        cells.insertRows(10, 5);
    }
    QCOMPARE(g->history->stepCount(), 99);
    while (g->history->canUndo())
        g->grid.undo();
    QCOMPARE(cells.text(51, 2), u"第51行第2列的内容"_s);
    while (g->history->canRedo())
        g->grid.redo();
    QCOMPARE(cells.text(56, 2), u"改1"_s);
    const qint64 grown = heapInUse() - filled;
    QVERIFY2(grown < gridBytes / 4,
             qPrintable(u"history took %1 bytes over a grid of %2"_s.arg(grown).arg(gridBytes)));
}

QTEST_MAIN(TestCellGridHistory)
#include "tst_cellgridhistory.moc"
