/*
 * Drives the requisition page through scripted edits and checks that the cell grid's history
 * undoes and redoes them exactly, and that storing, deleting on the server, refreshing and opening
 * another requisition each end or guard that history. UndoRequisition builds a shown page with one
 * requisition loaded. It replays script entries through keys, the clipboard, the row-count dialog
 * and the delete action. It also captures the grid's texts, formats and merges together with the
 * line model's view, so that whole states can be compared. Each test snapshots that state before
 * and after its edits, then compares it again after undo, redo, refresh or reopening, while
 * MessageRecorder answers and records the boxes.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include "support/windows.h"
#include "orders/rowcountdialog.h"
#include "requisitionfixture.h"
#include "requisitions/requisitiongridrules.h"
#include "support/messagerecorder.h"
#include "ui/cellgridhistory.h"
#include "ui/modal.h"

using namespace Qt::StringLiterals;
using Field = RequisitionPage::Field;
namespace Col = RequisitionColumn;

namespace {

// Exact text of the box that refresh shows over unsubmitted edits; recorded box texts are compared
// against it verbatim.
const QString RefreshQuestion = u"表格中有尚未提交的修改，刷新将放弃这些修改，是否继续？"_s;
// Exact text of the box shown when another requisition is opened over unsubmitted edits, whether
// by choosing, typing or listing.
const QString OpenQuestion = u"表格中有尚未提交的修改，打开其他领料单将放弃这些修改，是否继续？"_s;

/// RowCountDialog answered with a typed number.
void answerRowCount(int count)
{
    // The responder stays installed until it is reset, so run() clears it right after the insert
    // action and no later dialog is answered with this count.
    SetModalDialogResponder([count](QDialog &dialog) {
        auto *rows = qobject_cast<RowCountDialog *>(&dialog);
        // Any dialog other than RowCountDialog is rejected instead of being filled in.
        if (!rows)
            return int(QDialog::Rejected);
        rows->numberEdit()->setText(QString::number(count));
        rows->confirm();
        // confirm() has set the dialog's result, and that result becomes the modal outcome.
        return dialog.result();
    });
}

/// A shown page listing the sample requisitions with one of them chosen and loaded.
struct UndoRequisition : RequisitionFixture
{
    explicit UndoRequisition(const QString &number = u"SD-CKLLD-1"_s)
    {
        // Without a test database the fixture stays empty, and each test stops at REQUIRE_TEST_DB
        // before touching the page.
        if (!db.isReady())
            return;
        addSampleRequisitions();
        // An empty project name lists every sample requisition, and the popup this opens on the
        // number list is closed again before a number is chosen.
        page->listBy(RequisitionListColumn::ProjectName, QString());
        field(Field::OrderId)->hidePopup();
        choose(number);
        page->show();
    }

    // Dereferences the grid's history, so it is only valid once the fixture has loaded a page.
    CellGridHistory &history() const { return *grid()->history(); }

    /// Chooses a listed number as the list does (the page then loads it, or asks first).
    void choose(const QString &number)
    {
        QComboBox *numbers = field(Field::OrderId);
        // findText gives -1 for a number that is not listed, which clears the selection instead of
        // loading one.
        numbers->setCurrentIndex(numbers->findText(number));
    }

    void type(int row, int column, const QString &text)
    {
        // F2 opens an editor only in the active window with the grid focused, so both are awaited
        // first.
        QApplication::setActiveWindow(page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        grid()->setFocus();
        QTRY_VERIFY(grid()->hasFocus());
        grid()->setCurrentCell(row, column);
        QTest::keyClick(grid(), Qt::Key_F2);
        // The in-place editor is found as the focus widget after F2 and must be a QLineEdit.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        // Selecting all before inserting replaces the whole cell, so typing '9' leaves exactly
        // '9'.
        editor->selectAll();
        editor->insert(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Return commits the edit, and waiting until the editor is destroyed ensures the next step
        // sees the committed cell and its history step.
        const QPointer<QWidget> closing(editor);
        QTRY_VERIFY(closing.isNull());
    }

    /// One step of a script: "type|row|column|text", "paste|row|column|text" (Ctrl+V),
    /// "insert|count" ("&I.插入行...") and "drop|first|last" ("&D.删除行", from the grid only).
    void run(const QString &entry)
    {
        // Missing fields read as empty text and as 0, so 'insert|2' gives a = 2 and b = 0.
        const QStringList part = entry.split(u'|');
        const int a = part.value(1).toInt();
        const int b = part.value(2).toInt();
        if (part[0] == u"type"_s) {
            type(a, b, part.value(3));
        } else if (part[0] == u"paste"_s) {
            QApplication::clipboard()->setText(part.value(3));
            // Ctrl+V pastes the clipboard text starting from the cell made current here.
            grid()->setCurrentCell(a, b);
            QTest::keyClick(grid(), Qt::Key_V, Qt::ControlModifier);
        } else if (part[0] == u"insert"_s) {
            // The answer is set before triggering, because the insert action opens the row-count
            // dialog modally.
            answerRowCount(a);
            page->insertRowsAction()->trigger();
            SetModalDialogResponder({});
        } else if (part[0] == u"drop"_s) {
            // Selecting from ItemName to ItemId over rows a to b marks those whole rows for
            // deleteRows.
            grid()->setSelectedRange(CellRange(a, Col::ItemName, b, Col::ItemId));
            MessageRecorder rec;
            // Exactly one box must appear and it is answered No; the check after the call fails if
            // another box was shown.
            rec.answer({MsgAnswer::No});
            page->deleteRows();
            QCOMPARE(rec.boxes().size(), 1);
        } else {
            // A misspelled entry fails the test instead of being silently skipped.
            QFAIL(qPrintable(u"unknown script entry "_s + entry));
        }
    }

    /// What the grid shows (backgrounds apart, see coloursFollowTheRows) and whether it takes typing.
    QStringList shown() const
    {
        const CellGridModel &cells = grid()->cells();
        // The first line records whether the grid takes typing and how many columns it has, so a
        // change to either breaks the comparisons.
        QStringList out{u"editable %1, %2 columns"_s.arg(grid()->isEditable()).arg(cells.columns())};
        for (int r = 0; r < cells.rows(); ++r) {
            QStringList row{u"h%1"_s.arg(cells.rowHeight(r))};
            for (int c = 0; c < cells.columns(); ++c) {
                const CellFormat f = cells.format(r, c);
                // Each cell is written as its text followed by font size, style, text colour,
                // alignment and the read-only flag.
                row << u"%1[%2 %3 %4 %5 %6]"_s.arg(cells.text(r, c))
                           .arg(f.fontSize)
                           .arg(f.fontStyle)
                           .arg(f.textColor)
                           .arg(f.alignment)
                           .arg(f.readOnly);
            }
            out << row.join(u'|');
        }
        // Merged ranges are listed after the rows, so undoing a step that changed a merge is
        // checked too.
        for (const CellRange &m : cells.merges())
            out << u"merge (%1,%2)-(%3,%4)"_s.arg(m.top).arg(m.left).arg(m.bottom).arg(m.right);
        return out;
    }

    /// The lines as the model hands them to a run: state, stored line, values, unreadable cells.
    QStringList lineView() const
    {
        const RequisitionLineModel &model = page->lines()->model();
        // The summary row's position and the placeholder flag are part of the state, so inserting
        // or deleting rows must restore them as well.
        QStringList out{u"summary %1 placeholder %2"_s.arg(model.summaryRow()).arg(model.hasPlaceholder())};
        for (const RequisitionLineItem &item : model.lines()) {
            const RequisitionLine &v = item.values;
            QStringList unreadable;
            for (int column : item.unreadable)
                unreadable << QString::number(column);
            // Each two-argument arg fills the two lowest markers left, so the name and id fill %4
            // and %5, and the last call fills %15 and %16.
            out << u"row %1 state %2 cNo %3 %4|%5|%6|%7|%8|%9 %10 %11 %12 %13 %14|%15 unreadable %16"_s
                       .arg(item.row)
                       .arg(int(item.state))
                       .arg(v.No)
                       .arg(v.ItemName, v.ItemId)
                       .arg(v.Size)
                       .arg(v.WorkAddr)
                       .arg(v.ItemNum)
                       .arg(v.Draws[0])
                       .arg(v.Draws[1])
                       .arg(v.Draws[2])
                       .arg(v.Draws[3])
                       .arg(v.Draws[4])
                       .arg(v.Draws[5])
                       .arg(v.Text, unreadable.join(u','));
        }
        return out;
    }

    /// Every row shows the background its kind, mark and the highlight give it.
    bool coloursFollowTheRows() const
    {
        const RequisitionLineModel &model = page->lines()->model();
        // Row 0 and column 0 are never compared.
        for (int r = 1; r < grid()->rowCount(); ++r) {
            const int expected = model.rowBackground(r);
            // When a row's expected background is NoColor, the inner loop does not run and the row
            // is not checked.
            for (int c = 1; expected != NoColor && c < grid()->columnCount(); ++c) {
                if (grid()->cells().backColor(r, c) != expected) {
                    qWarning("row %d column %d: %06x, expected %06x", r, c, grid()->cells().backColor(r, c), expected);
                    return false;
                }
            }
        }
        return true;
    }

    // One snapshot of both the grid and the model, used for every before-and-after comparison.
    QStringList all() const { return shown() + lineView(); }
};

} // namespace

class TestRequisitionUndo final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Resets the responder and the clipboard so a failed case cannot answer dialogs or paste
        // text in the next one.
        SetModalDialogResponder({});
        QApplication::clipboard()->clear();
        VERIFY_NO_WINDOW_LEFT_OPEN();
    }
    void undoAndRedoEdits_data();
    void undoAndRedoEdits();
    void menuEntriesHaveMnemonicsOfTheirOwn();
    void storingEndsTheHistory();
    void deletingOnTheServerEndsTheHistory();
    void refreshAsksOverEdits_data();
    void refreshAsksOverEdits();
    void openingAnotherRequisitionAsksOverEdits();
};

void TestRequisitionUndo::undoAndRedoEdits_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("script");
    const QString withLines = u"SD-CKLLD-1"_s;
    QTest::newRow("a draw typed") << withLines << QStringList{u"type|1|6|9"_s};
    // Four separate cell edits, so the history must hold four steps.
    QTest::newRow("cells typed, one quantity no number")
        << withLines << QStringList{u"type|2|1|新名"_s, u"type|3|5|abc"_s, u"type|1|13|备注"_s, u"type|1|11|-2"_s};
    // A two-by-two block pasted at once still counts as a single history step.
    QTest::newRow("block pasted") << withLines << QStringList{u"paste|1|7|1\t2\r\n3\t4x\r\n"_s};
    QTest::newRow("block pasted onto the summary row") << withLines << QStringList{u"paste|3|6|5\n6"_s};
    QTest::newRow("rows inserted, then typed")
        << withLines << QStringList{u"insert|2"_s, u"type|4|1|新配件"_s, u"type|5|6|3"_s};
    QTest::newRow("stored lines deleted from the page") << withLines << QStringList{u"drop|1|2"_s};
    // Inserting, pasting, deleting and typing interleaved make five entries and so five steps,
    // undone in reverse order.
    QTest::newRow("mixed") << withLines
                           << QStringList{u"insert|1"_s, u"paste|4|1|甲\tJ-1\t1\t\t5"_s, u"drop|2|2"_s,
                                          u"type|1|6|7"_s, u"drop|3|3"_s};
    QTest::newRow("rows into a requisition without lines")
        << u"SD-CKLLD-2"_s << QStringList{u"insert|3"_s, u"type|1|1|新配件"_s, u"paste|2|5|4\t5"_s};
}

void TestRequisitionUndo::undoAndRedoEdits()
{
    QFETCH(QString, number);
    QFETCH(QStringList, script);
    UndoRequisition f(number);
    REQUIRE_TEST_DB(f.db);
    QCOMPARE(f.page->selectedNumber(), number);
    const QStringList original = f.all();
    for (const QString &entry : script)
        f.run(entry);
    const QStringList edited = f.all();
    QVERIFY(edited != original);
    // Every script entry must make exactly one history step; the mixed script, for example,
    // expects five.
    QCOMPARE(f.history().stepCount(), script.size());

    for (int i = 0; i < script.size(); ++i)
        QTest::keyClick(f.grid(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.all(), original);
    QVERIFY(f.coloursFollowTheRows());
    // Once every step is undone, the page reports no unsaved edits, so the undone state counts as
    // clean.
    QVERIFY(!f.page->lines()->hasUnsavedEdits());

    // Redo alternates Ctrl+Y and Ctrl+Shift+Z so both shortcuts are used; three entries give Y,
    // Shift+Z, Y.
    for (int i = 0; i < script.size(); ++i) {
        if (i % 2 == 0)
            QTest::keyClick(f.grid(), Qt::Key_Y, Qt::ControlModifier);
        else
            QTest::keyClick(f.grid(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    QCOMPARE(f.all(), edited);
    QVERIFY(f.coloursFollowTheRows());
    QVERIFY(f.page->lines()->hasUnsavedEdits());

    // Undone again, nothing is left to ask about.
    for (int i = 0; i < script.size(); ++i)
        f.grid()->undo();
    QCOMPARE(f.all(), original);
    MessageRecorder rec;
    f.page->refreshAction()->trigger();
    // A refresh after a full undo must show no box at all.
    QVERIFY(rec.boxes().isEmpty());
}

void TestRequisitionUndo::menuEntriesHaveMnemonicsOfTheirOwn()
{
    UndoRequisition f;
    REQUIRE_TEST_DB(f.db);
    QStringList keys;
    for (QAction *action : f.page->gridMenu()->actions()) {
        if (!action->isSeparator())
            keys << QRegularExpression(u"&(.)"_s).match(action->text()).captured(1).toUpper();
    }
    QCOMPARE(keys.size(), 7);
    // The set has as many keys as the list only when no two entries share a mnemonic.
    QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size());
    QVERIFY(f.page->gridMenu()->actions().contains(f.page->lines()->undoAction()));
    QVERIFY(f.page->gridMenu()->actions().contains(f.page->lines()->redoAction()));
}

void TestRequisitionUndo::storingEndsTheHistory()
{
    UndoRequisition f(u"SD-CKLLD-2"_s);
    REQUIRE_TEST_DB(f.db);
    f.run(u"insert|2"_s);
    f.type(1, Col::ItemName, u"滑轮"_s);
    f.type(1, Col::ItemNum, u"120"_s);
    {
        MessageRecorder rec;
        rec.answer({MsgAnswer::Yes});
        // storeLines asks first; Yes starts the run, and the wait lets it finish before its
        // summary is read.
        f.page->storeLines();
        WAIT_FOR_LINE_RUN(f.page);
        QCOMPARE(rec.lastText(), u"录入领料单明细完成！\r\n成功：1  失败：0  存在：0"_s);
    }
    // A successful store clears the history, so Ctrl+Z afterwards leaves the stored state
    // untouched.
    QVERIFY(!f.history().canUndo());
    QVERIFY(!f.page->lines()->hasUnsavedEdits());
    const QStringList stored = f.all();
    QTest::keyClick(f.grid(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.all(), stored);

    // A line the run could not write back is still unsaved: refreshing asks.
    f.type(1, Col::ItemNum, u"abc"_s);
    {
        MessageRecorder rec;
        // Two answers are queued, one for each box the modify run shows.
        rec.answer({MsgAnswer::Yes, MsgAnswer::No});
        f.page->modifyLines();
        WAIT_FOR_LINE_RUN(f.page);
        QVERIFY2(rec.lastText().contains(u"修改失败：1"_s), qPrintable(rec.lastText()));
    }
    // The history is cleared even though one line failed to be written.
    QVERIFY(!f.history().canUndo());
    MessageRecorder rec;
    rec.answer({MsgAnswer::No});
    f.page->refreshAction()->trigger();
    // The failed line still counts as unsaved, so refresh asks; answering No keeps 'abc' in the
    // cell.
    QCOMPARE(rec.texts(), QStringList{RefreshQuestion});
    QCOMPARE(f.grid()->text(1, Col::ItemNum), u"abc"_s);
}

void TestRequisitionUndo::deletingOnTheServerEndsTheHistory()
{
    UndoRequisition f;
    REQUIRE_TEST_DB(f.db);
    f.type(3, Col::Text, u"待存"_s);
    // Only the current cell is set, so the delete works on row 1.
    f.grid()->setCurrentCell(1, Col::ItemName);
    {
        MessageRecorder rec;
        rec.answer({MsgAnswer::Yes});
        f.page->deleteRows();
        WAIT_FOR_LINE_RUN(f.page);
        QVERIFY2(rec.lastText().startsWith(u"同步删除过程结束！"_s), qPrintable(rec.lastText()));
    }
    // Two rows are left in the table after the delete.
    QCOMPARE(f.count(u"House_TblGetItemOrderInfo"_s), 2);
    QCOMPARE(f.grid()->text(1, Col::ItemName), u"执手"_s);
    QVERIFY(!f.history().canUndo());
    // The server delete cleared the history, so Ctrl+Z keeps the typed text, which has moved up
    // one row to row 2.
    QTest::keyClick(f.grid(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.grid()->text(2, Col::Text), u"待存"_s);
    MessageRecorder rec;
    rec.answer({MsgAnswer::No});
    f.page->refreshAction()->trigger();
    // That text is still unsaved, so refresh asks.
    QCOMPARE(rec.texts(), QStringList{RefreshQuestion});
}

void TestRequisitionUndo::refreshAsksOverEdits_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::newRow("a draw typed") << QStringList{u"type|1|6|9"_s};
    QTest::newRow("a block pasted") << QStringList{u"paste|1|7|1\t2"_s};
    QTest::newRow("rows inserted") << QStringList{u"insert|1"_s};
    QTest::newRow("rows deleted from the page") << QStringList{u"drop|1|1"_s};
}

void TestRequisitionUndo::refreshAsksOverEdits()
{
    QFETCH(QStringList, script);
    UndoRequisition f;
    REQUIRE_TEST_DB(f.db);
    const QStringList stored = f.all();
    {
        MessageRecorder rec;
        f.page->refreshAction()->trigger();
        // An unedited page refreshes without asking.
        QVERIFY(rec.boxes().isEmpty());
    }
    for (const QString &entry : script)
        f.run(entry);
    const QStringList edited = f.all();

    MessageRecorder rec;
    // No keeps both the edits and the history.
    rec.answer({MsgAnswer::No});
    f.page->refreshAction()->trigger();
    QCOMPARE(rec.texts(), QStringList{RefreshQuestion});
    QCOMPARE(rec.lastStyle(), int(MsgStyle::ExclamationYesNo));
    QCOMPARE(f.all(), edited);
    QVERIFY(f.history().canUndo());

    rec.clear();
    // Yes reloads the stored state, clears the history and leaves no unsaved edits.
    rec.answer({MsgAnswer::Yes});
    f.page->refreshAction()->trigger();
    QCOMPARE(rec.texts(), QStringList{RefreshQuestion});
    QCOMPARE(f.all(), stored);
    QVERIFY(!f.history().canUndo());
    QVERIFY(!f.page->lines()->hasUnsavedEdits());
}

void TestRequisitionUndo::openingAnotherRequisitionAsksOverEdits()
{
    UndoRequisition f;
    REQUIRE_TEST_DB(f.db);
    f.type(1, Col::FirstDraw, u"9"_s);
    const QStringList edited = f.all();

    // Chosen from the list, typed into the number field, listed by project: No keeps the
    // requisition on screen, and it stays the chosen one.
    MessageRecorder rec;
    // One No for each of the three attempts below: choosing, typing the number and listing by
    // project.
    rec.answer({MsgAnswer::No, MsgAnswer::No, MsgAnswer::No});
    f.choose(u"SD-CKLLD-3"_s);
    // openEnteredNumber returns false when the question is declined.
    QVERIFY(!f.page->openEnteredNumber(u"SD-CKLLD-3"_s));
    f.field(Field::ProjectName)->setEditText(u"滨江壹号"_s);
    // Emits the header's signal directly, as the header does when asking for a list by project.
    emit f.page->header()->listWanted(RequisitionListColumn::ProjectName, u"滨江壹号"_s);
    QCOMPARE(rec.texts(), QStringList(3, OpenQuestion));
    QCOMPARE(f.page->selectedNumber(), u"SD-CKLLD-1"_s);
    // Declining also puts the project field back to the loaded requisition's project.
    QCOMPARE(f.field(Field::ProjectName)->currentText(), u"阳光花园"_s);
    QCOMPARE(f.all(), edited);
    QVERIFY(f.history().canUndo());

    rec.clear();
    rec.answer({MsgAnswer::Yes});
    // Yes opens the chosen requisition, clearing the history and the unsaved state.
    f.choose(u"SD-CKLLD-3"_s);
    QCOMPARE(rec.texts(), QStringList{OpenQuestion});
    QCOMPARE(f.page->selectedNumber(), u"SD-CKLLD-3"_s);
    QVERIFY(!f.history().canUndo());
    QVERIFY(!f.page->lines()->hasUnsavedEdits());

    // Nothing changed: choosing asks nothing.
    rec.clear();
    // With nothing edited, switching back asks nothing and shows that requisition's first line.
    f.choose(u"SD-CKLLD-1"_s);
    QVERIFY(rec.boxes().isEmpty());
    QCOMPARE(f.grid()->text(1, Col::ItemName), u"不锈钢合页"_s);
}

QTEST_MAIN(TestRequisitionUndo)
#include "tst_requisitionundo.moc"
