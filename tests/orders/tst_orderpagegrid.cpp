/*
 * Drives the order page's line grid through key presses, mouse clicks, the clipboard and the grid
 * menu. It checks computed totals, row colours, row insertion, edit locks and line deletion. Most
 * tests build an EditableOrder, which stores one reviewed order with numbered lines in the test
 * database, loads it into a shown page and unlocks the grid. Grid rows run from row 0, then one
 * row per line, then the summary row last, so three lines give rows 0 to 4. Answers to the
 * deletion questions are fed through MessageRecorder, and each test ends by checking that no
 * window was left open.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "support/windows.h"
#include "orders/ordergridrules.h"
#include "orderpagefixture.h"
#include "support/messagerecorder.h"

using namespace Qt::StringLiterals;
using Field = OrderPage::Field;

namespace {

/// A shown page with an order of `lines` profile lines loaded and the grid made editable, as
/// the detail button makes it.
struct EditableOrder : OrderPageFixture
{
    // Database ids of the added lines, in order. Tests compare them with storedLineNo to show
    // which grid rows stay tied to stored lines.
    QList<qint64> lineNos;

    // The defaults give three lines at level 9. The level goes to OrderPageFixture, and
    // modifyModeLock shows that it decides whether ToNum can be edited in modify mode.
    explicit EditableOrder(int lines = 3, int level = 9, int kind = OrderKind::Aluminium)
        : OrderPageFixture(level)
    {
        // Without a ready database nothing is added or shown. Each test checks REQUIRE_TEST_DB
        // right after construction.
        if (!db.isReady())
            return;
        addOrder({.number = u"SD-YGHY-1"_s, .kind = kind, .review = ReviewState::Reviewed});
        // Every line gets size 6, item count 10 and weight 1.5, with names 料1, 料2, … and codes
        // C-1, C-2, …. The tests' expected texts and totals are built from these.
        for (int i = 0; i < lines; ++i)
            lineNos << addLine({.number = u"SD-YGHY-1"_s, .name = u"料"_s + QString::number(i + 1),
                                .code = u"C-"_s + QString::number(i + 1), .size = 6, .itemNum = 10, .weight = 1.5});
        // As after login: the number is one of the list, so leaving a field keeps it.
        page->findOrders(u"SD-YGHY-1"_s);
        // The page is shown and made the active window so that key clicks and focus changes reach
        // the grid as they would for a user.
        page->show();
        QApplication::setActiveWindow(page.get());
        grid()->setEditable(true);
        grid()->setFocus();
    }

    /// Types a text into a cell and commits it with Enter, as a user would.
    void type(int row, int column, const QString &text)
    {
        // F2 opens the editor on the current cell. The check below needs a separate focused
        // widget, so typing into a locked cell fails here.
        grid()->setCurrentCell(row, column);
        QTest::keyClick(grid(), Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid());
        // Typed as an input method hands it over (key clicks carry Latin-1 only).
        auto *line = qobject_cast<QLineEdit *>(editor);
        QVERIFY(line);
        // Selecting all before inserting replaces the old text instead of adding to it.
        line->selectAll();
        line->insert(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits and closes the editor through a queued call.
        const QPointer<QWidget> closing(editor);
        // A QPointer turns null once the editor is destroyed. Waiting on it means the commit, and
        // the recomputation it causes, have run before the caller reads any cell.
        QTRY_VERIFY(closing.isNull());
    }

    // Returns the background colour of a cell (column 1 by default), for comparison with
    // OrderRowColor values.
    int back(int row, int column = 1) const { return grid()->cells().backColor(row, column); }
    // Counts stored lines of every order in the table, not just this one. Each test stores a
    // single order, so the count is that order's line count.
    int lineCount() { return db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo;"_s).toInt(); }
};

} // namespace

class TestOrderPageGrid final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void editingComputesRowAndSummary_data();
    void editingComputesRowAndSummary();
    void rowColours();
    void downArrowAppendsLineRow();
    void pasteMakesRoomForLines();
    void focusOnEmptyGridStartsFirstRow();
    void modifyModeLock_data();
    void modifyModeLock();
    void contextMenu();
    void deleteFromGridOnly();
    void deleteFromServerStopsAtMissingLine();
    void deleteRowAddedOnPage();
};

void TestOrderPageGrid::editingComputesRowAndSummary_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("row");     // columns 7 .. last after the edits
    QTest::addColumn<QStringList>("summary"); // columns 5 .. last

    // Only row 2 is edited: AttachNum 2, ToNum 15 and a non-numeric Note. The row values fit 12 =
    // 10 + 2, 108 = 12 × 6 × 1.5, -3 = 12 − 15 and -27 = -3 × 6 × 1.5. The summary fits 30 = 3 ×
    // 10, 288 = 90 + 108 + 90 and 153 = 90 − 27 + 90.
    QTest::newRow("profile") << int(OrderKind::Aluminium)
                             << QStringList{u"12"_s, u"1.5"_s, u"108"_s, u"不是数字"_s, u"15"_s, u"-3"_s, u"-27"_s}
                             << QStringList{u"30"_s, u"2"_s, u"32"_s, QString(), u"288"_s, QString(), u"15"_s,
                                            u"17"_s, u"153"_s};
    // Hardware leaves the size out of the product, so 18 = 12 × 1.5 and 48 = 15 + 18 + 15. Its
    // layout also has one column fewer, so both lists end earlier.
    QTest::newRow("hardware") << int(OrderKind::Hardware)
                              << QStringList{u"12"_s, u"1.5"_s, u"18"_s, u"不是数字"_s, u"15"_s, u"-3"_s}
                              << QStringList{u"30"_s, u"2"_s, u"32"_s, QString(), u"48"_s, QString(), u"15"_s,
                                             u"17"_s};
}

void TestOrderPageGrid::editingComputesRowAndSummary()
{
    QFETCH(int, kind);
    EditableOrder f(3, 9, kind);
    REQUIRE_TEST_DB(f.db);
    f.type(2, OrderColumn::AttachNum, u"2"_s);
    f.type(2, OrderColumn::ToNum, u"15"_s);
    f.type(2, OrderColumn::Note, u"不是数字"_s);
    // The last column depends on the kind, so each compared slice is measured from columnCount
    // instead of a fixed width.
    const int last = f.grid()->columnCount() - 1;
    QTEST(f.rowTexts(2).mid(OrderColumn::TotalNum, last - OrderColumn::TotalNum + 1), "row");
    QTEST(f.rowTexts(4).mid(OrderColumn::ItemNum, last - OrderColumn::ItemNum + 1), "summary");
    QCOMPARE(f.back(2), OrderRowColor::Changed);

    // Non-numbers count as 0.
    f.type(1, OrderColumn::ItemNum, u"十"_s);
    // With 十 read as 0 and AttachNum 0, row 1's total drops to 0. The summary ItemNum becomes 0 +
    // 10 + 10 = 20.
    QCOMPARE(f.grid()->text(1, OrderColumn::TotalNum), u"0"_s);
    QCOMPARE(f.grid()->text(4, OrderColumn::ItemNum), u"20"_s);
}

void TestOrderPageGrid::rowColours()
{
    EditableOrder f(3);
    REQUIRE_TEST_DB(f.db);
    // Moving onto a row highlights it and keeps the summary row's colour.
    f.grid()->setCurrentCell(1, 1);
    // Column 5 of row 1 shows that the whole row is highlighted, not only the current cell. Row 4,
    // the summary, keeps its own colour.
    QCOMPARE(f.back(1, 5), OrderRowColor::Cursor);
    QCOMPARE(f.back(4, 5), OrderRowColor::Summary);
    f.grid()->setCurrentCell(2, 1);
    QCOMPARE(f.back(1), OrderRowColor::Plain);
    QCOMPARE(f.back(2), OrderRowColor::Cursor);

    // Leaving a cell unchanged restores the row's colour; a change leaves it pink.
    f.type(2, OrderColumn::ItemId, u"C-2"_s);
    QCOMPARE(f.back(2), OrderRowColor::Cursor);
    f.type(2, OrderColumn::ItemId, u"C-22"_s);
    QCOMPARE(f.back(2), OrderRowColor::Changed);
    // The change is recorded in lines() as well as shown by the colour.
    QVERIFY(f.page->lines().isRowChanged(2));

    // Moving away and back onto a pink row keeps its mark.
    f.grid()->setCurrentCell(3, 1);
    QCOMPARE(f.back(3), OrderRowColor::Cursor);
    QCOMPARE(f.back(2), OrderRowColor::Changed);
    f.grid()->setCurrentCell(2, 3);
    QCOMPARE(f.back(2), OrderRowColor::Changed);
    QCOMPARE(f.back(3), OrderRowColor::Plain);
}

void TestOrderPageGrid::downArrowAppendsLineRow()
{
    // Rows 0 to 11: ten lines and the summary row.
    EditableOrder f(10);
    REQUIRE_TEST_DB(f.db);
    // Ten lines give the title row 0, lines in rows 1 to 10 and the summary in row 11.
    QCOMPARE(f.grid()->rowCount(), 12);
    f.grid()->setCurrentCell(9, 1);
    // From row 9, the first Down only moves to the last line, row 10. The second Down, from the
    // last line, inserts line row 11 and pushes the summary to row 12.
    QTest::keyClick(f.grid(), Qt::Key_Down);
    QCOMPARE(f.grid()->rowCount(), 12);
    QTest::keyClick(f.grid(), Qt::Key_Down);
    QCOMPARE(f.grid()->rowCount(), 13);
    QCOMPARE(f.grid()->text(11, 0), u"11"_s);
    QCOMPARE(f.grid()->text(12, 0), u"汇总"_s);
    QCOMPARE(f.grid()->currentRow(), 11);
    // The shifted summary row keeps its read-only format.
    QVERIFY(f.grid()->cells().format(12, 5).readOnly);
    // The new row has no stored line, while row 10 stays tied to the tenth line's id.
    QVERIFY(!f.page->lines().storedLineNo(11));
    QCOMPARE(f.page->lines().storedLineNo(10), std::optional<qint64>(f.lineNos[9]));

    // Not while the grid is locked.
    f.grid()->setEditable(false);
    // While the grid is locked, Down from the last line, now row 11, adds no row.
    f.grid()->setCurrentCell(11, 1);
    QTest::keyClick(f.grid(), Qt::Key_Down);
    QCOMPARE(f.grid()->rowCount(), 13);
}

void TestOrderPageGrid::pasteMakesRoomForLines()
{
    EditableOrder f(2);
    REQUIRE_TEST_DB(f.db);
    // Two CRLF-ended lines of three tab-separated cells are pasted with the cursor in column 1 of
    // row 1.
    QApplication::clipboard()->setText(u"新料A\tN-1\t1.2\r\n新料B\tN-2\t1.3\r\n"_s);
    f.grid()->setCurrentCell(1, 1);
    QTest::keyClick(f.grid(), Qt::Key_V, Qt::ControlModifier);
    // Two lines plus title and summary made 4 rows. The paste inserts two rows at rows 1 and 2
    // instead of overwriting, which gives 6.
    QCOMPARE(f.grid()->rowCount(), 6);
    QCOMPARE(f.rowTexts(1).mid(1, 3), (QStringList{u"新料A"_s, u"N-1"_s, u"1.2"_s}));
    QCOMPARE(f.rowTexts(2).mid(1, 3), (QStringList{u"新料B"_s, u"N-2"_s, u"1.3"_s}));
    // The lines already there moved down untouched and stay tied to their ids.
    QCOMPARE(f.grid()->text(3, 1), u"料1"_s);
    QCOMPARE(f.grid()->text(4, 1), u"料2"_s);
    // The inserted rows have no stored line. The former first line, now row 3, keeps lineNos[0].
    QVERIFY(!f.page->lines().storedLineNo(1));
    QVERIFY(!f.page->lines().storedLineNo(2));
    QCOMPARE(f.page->lines().storedLineNo(3), std::optional<qint64>(f.lineNos[0]));

    // Outside column 1 only the grid's own paste runs.
    f.grid()->setCurrentCell(3, 2);
    QApplication::clipboard()->setText(u"X-9"_s);
    QTest::keyClick(f.grid(), Qt::Key_V, Qt::ControlModifier);
    // Here the text overwrites cell (3, 2) and no row is added.
    QCOMPARE(f.grid()->rowCount(), 6);
    QCOMPARE(f.grid()->text(3, 2), u"X-9"_s);
}

void TestOrderPageGrid::focusOnEmptyGridStartsFirstRow()
{
    // A plain fixture with no order loaded. It is shown, activated and waited on by hand so that
    // focus events arrive.
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.page->show();
    QApplication::setActiveWindow(f.page.get());
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    // buildEmptyGrid leaves a single row.
    f.page->lines().buildEmptyGrid(OrderKind::Hardware);
    f.grid()->setEditable(false);
    f.grid()->setFocus();
    QTRY_VERIFY(f.grid()->hasFocus());
    // Focusing a locked empty grid adds no row.
    QCOMPARE(f.grid()->rowCount(), 1);

    // Focus has to leave the grid first so that the next setFocus is a fresh focus-in.
    f.field(Field::ProjectName)->setFocus();
    QTRY_VERIFY(!f.grid()->hasFocus());
    f.grid()->setEditable(true);
    f.grid()->setFocus();
    // Focusing the editable empty grid adds line row 1, headed 1, with the cursor in column 1.
    QTRY_COMPARE(f.grid()->rowCount(), 2);
    QCOMPARE(f.grid()->text(1, 0), u"1"_s);
    QCOMPARE(f.grid()->currentRow(), 1);
    QCOMPARE(f.grid()->currentColumn(), 1);
}

void TestOrderPageGrid::modifyModeLock_data()
{
    // At level 3, ToNum cannot be edited in modify mode; at level 4 it can. The other columns
    // behave the same at both levels.
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("arrivedEditable");
    QTest::newRow("level 3") << 3 << false;
    QTest::newRow("level 4") << 4 << true;
}

void TestOrderPageGrid::modifyModeLock()
{
    QFETCH(int, level);
    QFETCH(bool, arrivedEditable);
    EditableOrder f(3, level);
    REQUIRE_TEST_DB(f.db);
    // Modify mode relabels the lines button and sets editability cell by cell as the cursor moves.
    // editableAt therefore reads the grid's flag after each move.
    f.page->lines().setModifyMode(true);
    QCOMPARE(f.page->lines().modifyLinesButton()->text(), u"确定修改(&E)"_s);
    const auto editableAt = [&](int row, int column) {
        f.grid()->setCurrentCell(row, column);
        return f.grid()->isEditable();
    };
    QCOMPARE(editableAt(1, OrderColumn::ToNum), arrivedEditable);
    QVERIFY(editableAt(1, OrderColumn::ItemNum));
    // These are the columns that editingComputesRowAndSummary shows as computed, and modify mode
    // locks them. The column number is printed if a check fails.
    for (int column : {7, 9, 12, 13})
        QVERIFY2(!editableAt(2, column), qPrintable(QString::number(column)));
    QVERIFY(editableAt(2, OrderColumn::Note));
    // The summary row, row 4, stays locked even in a column that is otherwise editable.
    QVERIFY(!editableAt(4, OrderColumn::ItemNum));

    // Outside modify mode the flag is left alone.
    f.page->lines().setModifyMode(false);
    f.grid()->setEditable(true);
    // After leaving modify mode and unlocking, a computed column such as TotalNum can be edited
    // again.
    QVERIFY(editableAt(2, OrderColumn::TotalNum));
}

void TestOrderPageGrid::contextMenu()
{
    EditableOrder f(2);
    REQUIRE_TEST_DB(f.db);
    // The test lists this menu's actions, with each separator written as "-".
    QMenu *menu = f.page->lines().gridMenu();
    QCOMPARE(menu->title(), u"&E.编辑"_s);
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? u"-"_s : action->text());
    QCOMPARE(texts, (QStringList{u"撤销(&U)"_s, u"重做(&R)"_s, u"-"_s, u"&S.查看已到总数"_s, u"-"_s,
                                 u"&D.删除选中"_s, u"-"_s, u"&V.刷新"_s, u"-"_s, u"&I.导入..."_s,
                                 u"&X.导出为Excel文件..."_s, u"&Q.下料优化"_s}));

    // A right click on a line pops it up; deletion only while the grid is editable.
    f.grid()->setCurrentCell(1, 2);
    // The centre of cell (1, 2) in viewport coordinates, where the right click lands.
    const QPoint cell = f.grid()->visualRect(f.grid()->model()->index(1, 2)).center();
    f.grid()->setEditable(false);
    QTest::mouseClick(f.grid()->viewport(), Qt::RightButton, {}, cell);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!f.page->lines().deleteLinesAction()->isEnabled());
    menu->hide();
    f.grid()->setEditable(true);
    QTest::mouseClick(f.grid()->viewport(), Qt::RightButton, {}, cell);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(f.page->lines().deleteLinesAction()->isEnabled());
    menu->hide();
}

void TestOrderPageGrid::deleteFromGridOnly()
{
    EditableOrder f(4);
    REQUIRE_TEST_DB(f.db);
    // Rows 1 to 3 across columns 1 and 2 select the first three lines.
    f.grid()->setSelectedRange(CellRange(1, 1, 3, 2));
    MessageRecorder rec;
    rec.answer({MsgAnswer::Cancel});
    f.page->lines().deleteLinesAction()->trigger();
    // The test waits up to 20 s for isDeletingLines to turn false before checking results.
    QTRY_VERIFY_WITH_TIMEOUT(!f.page->isDeletingLines(), 20000);
    // The question names the first selected line with its code, plus the count of selected rows,
    // 3.
    QCOMPARE(rec.texts(),
             QStringList{u"是否删除条目【料1(C-1)】等3条记录？\r\n*点击[是]将同步删除服务器数据，点击[否]只删除表单数据，"
                         "点击[取消]不做任何操作。"_s});
    QCOMPARE(rec.lastStyle(), int(MsgStyle::ExclamationYesNoCancel));
    // Cancel removed nothing, so all six rows remain.
    QCOMPARE(f.grid()->rowCount(), 6);

    rec.clear();
    // No removes the three rows from the grid only. 料4 moves to row 1 with its id, and the table
    // still holds four lines.
    rec.answer({MsgAnswer::No});
    f.page->lines().deleteLinesAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!f.page->isDeletingLines(), 20000);
    QCOMPARE(rec.texts().size(), 1);
    QCOMPARE(f.grid()->rowCount(), 3);
    QCOMPARE(f.grid()->text(1, 1), u"料4"_s);
    QCOMPARE(f.page->lines().storedLineNo(1), std::optional<qint64>(f.lineNos[3]));
    QCOMPARE(f.lineCount(), 4);
}

void TestOrderPageGrid::deleteFromServerStopsAtMissingLine()
{
    EditableOrder f(4);
    REQUIRE_TEST_DB(f.db);
    // Line 2 was deleted on another workstation meanwhile.
    f.db.exec(u"DELETE FROM House_TblOrderInfo WHERE cNo="_s + QString::number(f.lineNos[1]) + u";"_s);
    f.grid()->setCurrentCell(1, 1);
    f.grid()->setSelectedRange(CellRange(1, 1, 3, 1));
    MessageRecorder rec;
    rec.answer({MsgAnswer::Yes});
    f.page->lines().deleteLinesAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!f.page->isDeletingLines(), 20000);
    // From the last row upwards: line 3 goes, line 2 is missing and the loop stops there.
    QCOMPARE(rec.texts().size(), 2);
    QVERIFY(rec.texts().first().startsWith(u"是否删除条目【料1(C-1)】等3条记录？"_s));
    QCOMPARE(rec.lastText(), u"同步删除时找不到对应记录！"_s);
    QCOMPARE(f.lineCount(), 2);
    QCOMPARE(f.grid()->rowCount(), 5);
    QCOMPARE(f.grid()->text(3, 1), u"料4"_s);

    // A single stored line goes from both, with the closing count.
    f.grid()->setSelectedRange(CellRange(3, 1, 3, 1));
    rec.clear();
    rec.answer({MsgAnswer::Yes});
    f.page->lines().deleteLinesAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!f.page->isDeletingLines(), 20000);
    // With one line the question leaves out the count. A completed run ends with a count of
    // successes and failures in InformationOk style.
    QCOMPARE(rec.texts(), (QStringList{u"是否删除条目【料4(C-4)】记录？\r\n*点击[是]将同步删除服务器数据，点击[否]只删除表单数据，"
                                       "点击[取消]不做任何操作。"_s,
                                       u"同步删除过程结束！\r\n成功：1\r\n失败：0"_s}));
    QCOMPARE(rec.lastStyle(), int(MsgStyle::InformationOk));
    QCOMPARE(f.lineCount(), 1);
    QCOMPARE(f.grid()->rowCount(), 4);
    // The summary row is never deleted.
    QCOMPARE(f.grid()->text(3, 0), u"汇总"_s);
}

void TestOrderPageGrid::deleteRowAddedOnPage()
{
    EditableOrder f(1);
    REQUIRE_TEST_DB(f.db);
    // A row added on the page whose heading happens to equal a stored line's cNo.
    f.grid()->setCurrentCell(1, 1);
    QTest::keyClick(f.grid(), Qt::Key_Down);
    QCOMPARE(f.grid()->rowCount(), 4);
    // Only the heading and the texts are copied; row 2 still has no stored line.
    f.grid()->setText(2, 0, QString::number(f.lineNos[0]));
    f.grid()->setText(2, 1, u"料1"_s);
    f.grid()->setText(2, 2, u"C-1"_s);
    f.grid()->setSelectedRange(CellRange(2, 1, 2, 1));
    MessageRecorder rec;
    rec.answer({MsgAnswer::Yes});
    f.page->lines().deleteLinesAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!f.page->isDeletingLines(), 20000);
    QCOMPARE(rec.lastText(), u"同步删除过程结束！\r\n成功：1\r\n失败：0"_s);
    // The stored line survives, because a heading equal to a cNo does not tie the row to that
    // line. The report still counts one success for the removed row.
    QCOMPARE(f.lineCount(), 1);
    QCOMPARE(f.grid()->rowCount(), 3);
    QCOMPARE(f.grid()->text(1, 1), u"料1"_s);
}

QTEST_MAIN(TestOrderPageGrid)
#include "tst_orderpagegrid.moc"
