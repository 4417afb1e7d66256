/*
 * Checks the order grid's undo history and the questions the page asks before it discards edits.
 * UndoOrder loads a three-line order into a shown, editable page and runs script entries that each
 * make one history step: typing, pasting, adding a row with Down and removing rows from the grid.
 * Tests compare full snapshots of cells, formats, merges, line states and the lines a run would
 * send, before and after undo and redo. They also check that storing or deleting on the server
 * clears the history, that refreshing or switching orders asks only while edits remain, and that a
 * 5000-line order's history stays far smaller than its grid.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <malloc.h>

#include "support/windows.h"
#include "orderpagefixture.h"
#include "orders/orderlinemodel.h"
#include "support/messagerecorder.h"
#include "ui/cellgridhistory.h"

using namespace Qt::StringLiterals;
using Field = OrderPage::Field;
namespace Col = OrderColumn;

namespace {

const QString RefreshQuestion = u"当前表单数据已经修改，是否不保存继续刷新？"_s;
const QString OpenQuestion = u"当前表单数据已经修改，是否不保存继续打开订单？"_s;

/// A shown page with SD-YGHY-1 (three stored profile lines) loaded and its grid taking typing,
/// as the detail button leaves it; SD-YGHY-2 (one line) is in the number list too.
struct UndoOrder : OrderPageFixture
{
    // Three lines by default; 0 gives an order with no lines, for a test that fills the grid
    // itself.
    explicit UndoOrder(int lines = 3)
    {
        // Without a database the fixture stays empty, so nothing below runs.
        if (!db.isReady())
            return;
        addOrder({.number = u"SD-YGHY-1"_s, .review = ReviewState::Reviewed});
        // Lines 料1 to 料3 with codes C-1 to C-3, each with ItemNum 10 and 4 arrived, so the summary
        // in row 4 shows ItemNum 30.
        for (int i = 0; i < lines; ++i)
            addLine({.number = u"SD-YGHY-1"_s, .name = u"料"_s + QString::number(i + 1),
                     .code = u"C-"_s + QString::number(i + 1), .size = 6, .itemNum = 10, .weight = 1.5,
                     .toNum = 4});
        addOrder({.number = u"SD-YGHY-2"_s, .review = ReviewState::Reviewed});
        addLine({.number = u"SD-YGHY-2"_s, .name = u"另一单的料"_s, .code = u"L-1"_s, .itemNum = 3});
        // Both orders go into the number list, so the second can be picked from the drop-down.
        page->findOrders(u"SD-YGHY"_s);
        load(u"SD-YGHY-1"_s);
        page->show();
        // The page must be the active window with the grid focused for QTest key clicks to reach
        // the grid.
        QApplication::setActiveWindow(page.get());
        grid()->setEditable(true);
        grid()->setFocus();
    }

    CellGridHistory &history() const { return *grid()->history(); }

    /// Types a text into a cell and commits it with Enter, as a user would.
    void type(int row, int column, const QString &text)
    {
        // Re-activated on each call because a box shown by an earlier step may have taken the
        // focus.
        QApplication::setActiveWindow(page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        grid()->setFocus();
        QTRY_VERIFY(grid()->hasFocus());
        grid()->setCurrentCell(row, column);
        // F2 opens the cell editor, which must then be the focused QLineEdit.
        QTest::keyClick(grid(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        // Selecting everything first makes the insert replace the cell's text.
        editor->selectAll();
        editor->insert(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits until the editor is destroyed, so the commit and its history step are complete
        // before the next entry runs.
        const QPointer<QWidget> closing(editor);
        QTRY_VERIFY(closing.isNull());
    }

    /// Runs one entry of a script; each is one step of the grid's history:
    /// "type|row|column|text", "paste|row|column|text" (Ctrl+V), "down" (Down on the last line
    /// row, which adds a row) and "drop|first|last" (deletes rows from the grid only). A negative
    /// row counts from the end.
    void run(const QString &entry)
    {
        const QStringList part = entry.split(u'|');
        // Missing fields read as empty and convert to 0.
        int a = part.value(1).toInt();
        const int b = part.value(2).toInt();
        // For example, -2 on a grid of 6 rows gives row 4.
        if (a < 0)
            a += grid()->rowCount(); // counted from the end
        if (part[0] == u"type"_s) {
            type(a, b, part.value(3));
        } else if (part[0] == u"paste"_s) {
            QApplication::clipboard()->setText(part.value(3));
            grid()->setCurrentCell(a, b);
            QTest::keyClick(grid(), Qt::Key_V, Qt::ControlModifier);
        } else if (part[0] == u"down"_s) {
            // rowCount() - 2 is the last line row, just above the summary.
            grid()->setCurrentCell(grid()->rowCount() - 2, Col::ItemName);
            QTest::keyClick(grid(), Qt::Key_Down);
        } else if (part[0] == u"drop"_s) {
            // Selects rows a to b from ItemName to ItemId. Exactly one question is expected, and
            // the No answer is what limits the deletion to the grid.
            grid()->setSelectedRange(CellRange(a, Col::ItemName, b, Col::ItemId));
            MessageRecorder rec;
            rec.answer({MsgAnswer::No});
            page->lines().deleteLinesAction()->trigger();
            QCOMPARE(rec.boxes().size(), 1);
        } else {
            QFAIL(qPrintable(u"unknown script entry "_s + entry));
        }
    }

    /// What the grid shows: per row each cell's text and format (the background apart, see
    /// coloursFollowTheRows), the heights and merges.
    QStringList shown() const
    {
        const CellGridModel &cells = grid()->cells();
        QStringList out;
        for (int r = 0; r < cells.rows(); ++r) {
            // Each row starts with its height, then every cell's text, font style, text colour,
            // alignment and read-only flag, so any format change makes two snapshots differ;
            // merges follow all rows.
            QStringList row{u"h%1"_s.arg(cells.rowHeight(r))};
            for (int c = 0; c < cells.columns(); ++c) {
                const CellFormat f = cells.format(r, c);
                row << u"%1[%2 %3 %4 %5]"_s.arg(cells.text(r, c)).arg(f.fontStyle).arg(f.textColor).arg(f.alignment)
                           .arg(f.readOnly);
            }
            out << row.join(u'|');
        }
        for (const CellRange &m : cells.merges())
            out << u"merge (%1,%2)-(%3,%4)"_s.arg(m.top).arg(m.left).arg(m.bottom).arg(m.right);
        return out;
    }

    /// What the line model makes of the rows: each line's state and stored line, and the lines a
    /// submission would send with their values.
    QStringList lineView() const
    {
        QStringList out;
        const OrderLineModel &model = page->lines().model();
        for (const OrderLineItem &item : model.lines())
            out << u"row %1 state %2 cNo %3"_s.arg(item.row).arg(int(item.state)).arg(item.storedNo.value_or(0));
        out << u"summary row %1"_s.arg(model.summaryRow());
        // runLines is what a submission would send now, so undo must also restore the values a run
        // would read, including whether the quantities are readable.
        for (const OrderRunLine &line : page->lineRunner().runLines()) {
            const LineValues &v = line.values;
            out << u"send %1 %2 %3|%4|%5|%6|%7|%8|%9|%10|%11|%12"_s.arg(line.row)
                       .arg(line.storedNo.value_or(0))
                       .arg(v.name, v.code)
                       .arg(v.thickness)
                       .arg(v.size)
                       .arg(v.quantity)
                       .arg(v.additional)
                       .arg(v.weight)
                       .arg(v.note)
                       .arg(v.arrived)
                       .arg(v.quantitiesReadable);
        }
        return out;
    }

    /// Every row shows the background its state and paint give it: no colour is left over.
    bool coloursFollowTheRows() const
    {
        const OrderLineModel &model = page->lines().model();
        // Starts at row 1 and column 1, leaving out the title row and the heading column.
        for (int r = 1; r < grid()->rowCount(); ++r) {
            for (int c = 1; c < grid()->columnCount(); ++c) {
                if (grid()->cells().backColor(r, c) != model.rowColor(r)) {
                    qWarning("row %d column %d: %06x, expected %06x", r, c, grid()->cells().backColor(r, c),
                             model.rowColor(r));
                    return false;
                }
            }
        }
        return true;
    }

    QStringList all() const { return shown() + lineView(); }
};

/// Bytes allocated on the heap and not freed.
qint64 heapInUse()
{
    // mallinfo2 is glibc's. uordblks counts bytes in chunks in use and hblkhd bytes in mmapped
    // blocks, so the sum includes large allocations.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

QByteArray digest(const QStringList &texts)
{
    // A SHA-256 of the whole snapshot lets the 5000-line test compare states without keeping full
    // text copies.
    return QCryptographicHash::hash(texts.join(u'\n').toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

class TestOrderUndo final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Clears the clipboard so text pasted in one test cannot reach the next.
        QApplication::clipboard()->clear();
        VERIFY_NO_WINDOW_LEFT_OPEN();
    }
    void undoAndRedoEdits_data();
    void undoAndRedoEdits();
    void menuOffersUndoAndRedo();
    void storingEndsTheHistory();
    void deletingOnTheServerEndsTheHistory();
    void refreshAsksOverEdits_data();
    void refreshAsksOverEdits();
    void choosingAnotherOrderAsksOverEdits();
    void fiveThousandLinesKeepTheirMemory();
};

void TestOrderUndo::undoAndRedoEdits_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::newRow("a quantity typed") << QStringList{u"type|2|5|12"_s};
    QTest::newRow("cells typed, one quantity no number")
        << QStringList{u"type|1|1|新名"_s, u"type|2|6|3"_s, u"type|3|5|abc"_s, u"type|3|11|9"_s};
    // A block of two rows by two cells pasted at row 1, column 2, with CR LF ending each row.
    QTest::newRow("block pasted") << QStringList{u"paste|1|2|X-1\t2.0\r\nX-2\t2.5\r\n"_s};
    // Two tab-separated lines pasted over rows 2 and 3, starting at column 1.
    QTest::newRow("lines pasted into 型材名称")
        << QStringList{u"paste|2|1|新甲\tN-1\t\t6\t5\n新乙\tN-2\t\t6\t8"_s};
    // Down on the last line row adds row 4, which is then typed into.
    QTest::newRow("row added with Down, then typed") << QStringList{u"down"_s, u"type|4|1|新行"_s, u"type|4|5|9"_s};
    QTest::newRow("stored lines deleted from the page") << QStringList{u"drop|1|2"_s};
    QTest::newRow("mixed") << QStringList{u"paste|2|1|新甲\tN-1\t\t6\t5\n新乙\tN-2\t\t6\t8"_s, u"type|3|5|7"_s,
                                          u"down"_s,  u"type|6|1|末行"_s, u"drop|2|3"_s, u"type|1|10|备注"_s,
                                          u"drop|4|4"_s};
}

void TestOrderUndo::undoAndRedoEdits()
{
    QFETCH(QStringList, script);
    UndoOrder f;
    REQUIRE_TEST_DB(f.db);
    // Snapshot before any edit, to compare with after every step is undone.
    const QStringList original = f.all();
    for (const QString &entry : script)
        f.run(entry);
    const QStringList edited = f.all();
    QVERIFY(edited != original);
    // Each script entry counts as exactly one step, however many cells it touches.
    QCOMPARE(f.history().stepCount(), script.size());
    QVERIFY(f.page->lines().hasUnsavedEdits());

    for (int i = 0; i < script.size(); ++i)
        QTest::keyClick(f.grid(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.all(), original);
    QVERIFY(f.coloursFollowTheRows());
    // Undo must also clear the changed-row and unsaved flags, not only restore the texts.
    QVERIFY(!f.page->lines().hasChangedRows());
    QVERIFY(!f.page->lines().hasUnsavedEdits());

    // Redo with either key.
    for (int i = 0; i < script.size(); ++i) {
        // Even steps redo with Ctrl+Y, odd ones with Ctrl+Shift+Z.
        if (i % 2 == 0)
            QTest::keyClick(f.grid(), Qt::Key_Y, Qt::ControlModifier);
        else
            QTest::keyClick(f.grid(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    QCOMPARE(f.all(), edited);
    QVERIFY(f.coloursFollowTheRows());
    QVERIFY(f.page->lines().hasUnsavedEdits());

    // Undone again, nothing is left to ask about.
    for (int i = 0; i < script.size(); ++i)
        f.grid()->undo();
    QCOMPARE(f.all(), original);
    MessageRecorder rec;
    // With everything undone, refresh shows no question.
    f.page->refresh();
    QVERIFY(rec.boxes().isEmpty());
}

void TestOrderUndo::menuOffersUndoAndRedo()
{
    UndoOrder f;
    REQUIRE_TEST_DB(f.db);
    QMenu *menu = f.page->lines().gridMenu();
    // Each entry has a mnemonic of its own.
    QStringList keys;
    for (QAction *action : menu->actions()) {
        // The character after the first ampersand is taken as the mnemonic.
        const QRegularExpressionMatch mnemonic = QRegularExpression(u"&(.)"_s).match(action->text());
        if (!action->isSeparator())
            keys << mnemonic.captured(1).toUpper();
    }
    // Eight entries other than separators, with no mnemonic used twice.
    QCOMPARE(keys.size(), 8);
    QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size());

    QAction *undo = f.page->lines().undoAction();
    QAction *redo = f.page->lines().redoAction();
    QVERIFY(menu->actions().contains(undo) && menu->actions().contains(redo));
    // Both start disabled because a freshly loaded order has no history.
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    f.type(1, Col::ItemNum, u"20"_s);
    // Row 1 going from 10 to 20 moves the summary's ItemNum from 30 to 40.
    QCOMPARE(f.grid()->text(4, Col::ItemNum), u"40"_s);
    QVERIFY(undo->isEnabled());

    // Right-clicking row 1, column 2 opens the grid menu.
    const QPoint cell = f.grid()->visualRect(f.grid()->model()->index(1, 2)).center();
    QTest::mouseClick(f.grid()->viewport(), Qt::RightButton, {}, cell);
    QTRY_VERIFY(menu->isVisible());
    undo->trigger();
    menu->hide();
    QCOMPARE(f.grid()->text(1, Col::ItemNum), u"10"_s);
    QCOMPARE(f.grid()->text(4, Col::ItemNum), u"30"_s);
    // Undo from the menu restores 10 and 30, leaves nothing to undo and enables redo.
    QVERIFY(!undo->isEnabled() && redo->isEnabled());
    redo->trigger();
    QCOMPARE(f.grid()->text(4, Col::ItemNum), u"40"_s);
}

void TestOrderUndo::storingEndsTheHistory()
{
    UndoOrder f;
    REQUIRE_TEST_DB(f.db);
    // Adds row 4 and types a new line into it.
    f.run(u"down"_s);
    f.type(4, Col::ItemName, u"新行"_s);
    f.type(4, Col::ItemNum, u"5"_s);
    {
        MessageRecorder rec;
        rec.answer({MsgAnswer::Yes});
        QVERIFY(f.submit());
        QVERIFY2(rec.lastText().startsWith(u"录入结束！\r\n成功：1\r\n失败：0"_s), qPrintable(rec.lastText()));
    }
    // Five lines in the table: SD-YGHY-1's three, SD-YGHY-2's one and the new one.
    QCOMPARE(f.lineCount(), 5);
    // A successful run empties the history, so the Ctrl+Z below changes nothing.
    QVERIFY(!f.history().canUndo());
    QVERIFY(!f.page->lines().hasUnsavedEdits());
    const QStringList stored = f.all();
    QTest::keyClick(f.grid(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.all(), stored);
    {
        MessageRecorder rec;
        f.page->refresh();
        QVERIFY(rec.boxes().isEmpty());
    }

    // A line the run could not store is still unsaved: refreshing asks, though nothing can be
    // undone any more.
    f.grid()->setEditable(true);
    f.type(1, Col::ItemName, u"改名"_s);
    // A quantity with no leading digits makes this line fail in the next run.
    f.type(1, Col::ItemNum, u"abc"_s);
    {
        MessageRecorder rec;
        rec.answer({MsgAnswer::Yes});
        QVERIFY(f.submit());
        QVERIFY2(rec.lastText().contains(u"失败：1"_s), qPrintable(rec.lastText()));
    }
    // The history is empty, yet the failed line still counts as unsaved.
    QVERIFY(!f.history().canUndo());
    QVERIFY(f.page->lines().hasUnsavedEdits());
    MessageRecorder rec;
    rec.answer({MsgAnswer::No});
    f.page->refresh();
    QCOMPARE(rec.texts(), QStringList{RefreshQuestion});
    // No keeps the typed name on screen.
    QCOMPARE(f.grid()->text(1, Col::ItemName), u"改名"_s);
}

void TestOrderUndo::deletingOnTheServerEndsTheHistory()
{
    UndoOrder f;
    REQUIRE_TEST_DB(f.db);
    f.type(3, Col::Note, u"待存"_s);
    // The current cell on row 1 marks the line to delete.
    f.grid()->setCurrentCell(1, Col::ItemName);
    {
        MessageRecorder rec;
        rec.answer({MsgAnswer::Yes});
        // Yes deletes on the server; deletion goes on until isDeletingLines turns false, which is
        // awaited for up to 20 seconds.
        f.page->lines().deleteLinesAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->isDeletingLines(), 20000);
        QVERIFY2(rec.lastText().startsWith(u"同步删除过程结束！"_s), qPrintable(rec.lastText()));
    }
    // Four lines minus the deleted one leave three in the table.
    QCOMPARE(f.lineCount(), 3);
    // The rows below move up, so 料2 is now on row 1.
    QCOMPARE(f.grid()->text(1, Col::ItemName), u"料2"_s);
    // The deletion cannot be undone, nor what came before it; the typed note is still unsaved.
    QVERIFY(!f.history().canUndo());
    QTest::keyClick(f.grid(), Qt::Key_Z, Qt::ControlModifier);
    // The note typed on row 3 is now on row 2 and is still only in the grid.
    QCOMPARE(f.grid()->text(2, Col::Note), u"待存"_s);
    MessageRecorder rec;
    rec.answer({MsgAnswer::No});
    f.page->refresh();
    QCOMPARE(rec.texts(), QStringList{RefreshQuestion});
}

void TestOrderUndo::refreshAsksOverEdits_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::newRow("a cell typed") << QStringList{u"type|2|5|12"_s};
    QTest::newRow("a block pasted") << QStringList{u"paste|1|2|X-1\t2.0"_s};
    QTest::newRow("a row added") << QStringList{u"down"_s};
    QTest::newRow("rows deleted from the page") << QStringList{u"drop|1|2"_s};
}

void TestOrderUndo::refreshAsksOverEdits()
{
    QFETCH(QStringList, script);
    UndoOrder f;
    REQUIRE_TEST_DB(f.db);
    const QStringList stored = f.all();
    {
        MessageRecorder rec;
        f.page->lines().refreshAction()->trigger();
        // With no edits, refresh asks nothing and leaves the page as loaded.
        QVERIFY(rec.boxes().isEmpty());
    }
    QCOMPARE(f.all(), stored);
    f.grid()->setEditable(true);
    for (const QString &entry : script)
        f.run(entry);
    const QStringList edited = f.all();

    // No keeps the edits, and they can still be undone.
    MessageRecorder rec;
    rec.answer({MsgAnswer::No});
    f.page->lines().refreshAction()->trigger();
    // The question comes as an exclamation box with Yes and No.
    QCOMPARE(rec.texts(), QStringList{RefreshQuestion});
    QCOMPARE(rec.lastStyle(), int(MsgStyle::ExclamationYesNo));
    QCOMPARE(f.all(), edited);
    QVERIFY(f.history().canUndo());

    // Yes loads the stored lines; nothing is left to undo.
    rec.clear();
    rec.answer({MsgAnswer::Yes});
    f.page->lines().refreshAction()->trigger();
    QCOMPARE(rec.texts(), QStringList{RefreshQuestion});
    // Yes reloads the stored lines exactly as first loaded.
    QCOMPARE(f.all(), stored);
    QVERIFY(!f.history().canUndo());
    QVERIFY(!f.page->lines().hasUnsavedEdits());
}

void TestOrderUndo::choosingAnotherOrderAsksOverEdits()
{
    UndoOrder f;
    REQUIRE_TEST_DB(f.db);
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    QComboBox *number = f.field(Field::OrderId);
    // Opens the number drop-down, clicks the wanted entry and waits for the popup to close.
    const auto choose = [&](const QString &entry) {
        number->showPopup();
        QAbstractItemView *view = number->view();
        QTRY_VERIFY(view->isVisible());
        const int index = number->findText(entry);
        QVERIFY(index >= 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(index, 0)).center());
        QTRY_VERIFY(!view->isVisible());
    };
    f.type(1, Col::Note, u"未存"_s);
    const QStringList edited = f.all();

    MessageRecorder rec;
    rec.answer({MsgAnswer::No});
    choose(u"SD-YGHY-2"_s);
    QCOMPARE(rec.texts(), QStringList{OpenQuestion});
    // The order on screen stays, with its own number.
    QCOMPARE(number->currentText(), u"SD-YGHY-1"_s);
    QCOMPARE(f.all(), edited);
    QVERIFY(f.history().canUndo());

    rec.clear();
    rec.answer({MsgAnswer::Yes});
    choose(u"SD-YGHY-2"_s);
    QCOMPARE(rec.texts(), QStringList{OpenQuestion});
    // Yes loads the other order and empties the history.
    QCOMPARE(f.grid()->text(1, Col::ItemName), u"另一单的料"_s);
    QVERIFY(!f.history().canUndo());

    // Nothing changed: the next choice asks nothing.
    rec.clear();
    choose(u"SD-YGHY-1"_s);
    // With no edits, switching orders shows no question.
    QVERIFY(rec.boxes().isEmpty());
    QCOMPARE(f.grid()->text(1, Col::ItemName), u"料1"_s);
}

void TestOrderUndo::fiveThousandLinesKeepTheirMemory()
{
    // An order of 5000 lines: its history over dozens of edits holds what changed, not copies of
    // the grid.
    UndoOrder f(0);
    REQUIRE_TEST_DB(f.db);
    // 5000 lines whose counts vary with i % 7 and i % 3, so rows are not all alike.
    QList<OrderLine> lines;
    for (int i = 0; i < 5000; ++i)
        lines.append({.No = i + 1, .OrderId = u"SD-YGHY-1"_s, .ItemId = u"C-%1"_s.arg(i), .ItemName = u"型材%1"_s.arg(i),
                      .Thickness = 1.4, .Size = 6, .ItemNum = 10 + i % 7, .AttachNum = i % 3, .Weight = 1.5, .ToNum = 2,
                      .Text = u"第%1行的备注"_s.arg(i)});
    // Baseline taken before the lines are shown, so gridBytes covers the whole grid.
    const qint64 before = heapInUse();
    f.page->lines().showLines(OrderKind::Aluminium, std::move(lines));
    f.grid()->setEditable(true);
    // Editors, fonts and the clipboard are set up once, before anything is measured.
    f.run(u"type|1|1|热身"_s);
    f.run(u"paste|3|1|甲\n乙"_s);
    f.grid()->undo();
    f.grid()->undo();
    const QByteArray original = digest(f.all());
    const qint64 loaded = heapInUse();
    const qint64 gridBytes = loaded - before;
    // The grid must take more than 2 MiB for a quarter of it to be a meaningful bound.
    QVERIFY2(gridBytes > 2 * 1024 * 1024, qPrintable(QString::number(gridBytes)));

    QStringList script;
    // 40 typed cells, one every 120 rows from row 1 to row 4681, with Note on even i and ItemNum
    // on odd i.
    for (int i = 0; i < 40; ++i)
        script << u"type|%1|%2|%3"_s.arg(1 + i * 120).arg(i % 2 ? Col::ItemNum : Col::Note).arg(i);
    // Then 50 lines pasted at row 100, rows 200 to 260 dropped, a row added, and that row typed at
    // rowCount - 2: 44 steps in all.
    script << u"paste|100|1|"_s + u"新\tX\t\t6\t5\n"_s.repeated(50) << u"drop|200|260"_s << u"down"_s
           << u"type|-2|1|末行"_s;
    for (const QString &entry : script)
        f.run(entry);
    const QByteArray edited = digest(f.all());
    QCOMPARE(f.history().stepCount(), script.size());
    // Every step is undone, then every step redone, and both end states are compared by digest.
    while (f.history().canUndo())
        f.grid()->undo();
    QCOMPARE(digest(f.all()), original);
    while (f.history().canRedo())
        f.grid()->redo();
    QCOMPARE(digest(f.all()), edited);
    // Measured after the full undo and redo, so it includes everything the history still holds.
    const qint64 grown = heapInUse() - loaded;
    // The history must cost less than a quarter of the grid's own size.
    QVERIFY2(grown < gridBytes / 4, qPrintable(u"history took %1 bytes over a grid of %2"_s.arg(grown).arg(gridBytes)));
}

QTEST_MAIN(TestOrderUndo)
#include "tst_orderundo.moc"
