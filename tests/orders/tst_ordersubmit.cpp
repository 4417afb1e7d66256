/*
 * Drives the order page's submit path against a test database and checks what each run stores,
 * refuses and shows. Each test builds an OrderPageFixture, seeds an order and fills the grid. It
 * then calls submit while a message-box responder or a MessageRecorder answers the confirmation
 * question and captures the closing summary. The status column and the row colours exist only
 * while that summary is open, so the responders take their snapshot of the grid from inside the
 * box callback. Stored rows are read back with SQL, and the same grid is submitted again to check
 * that recognised lines are counted as already stored rather than inserted twice.
 */
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/windows.h"
#include "ui/appcontext.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinerunner.h"
#include "orders/orderoperations.h"
#include "orders/orderpage.h"
#include "ui/cellgrid.h"
#include "orderpagefixture.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"

using namespace Qt::StringLiterals;

namespace {

/// The texts of a column, rows 1 .. last.
QStringList columnTexts(const CellGrid &grid, int column)
{
    // Row 0 is the title row and is skipped, so a grid holding only its title gives an empty list;
    // the last entry is the final row, whatever it holds.
    QStringList texts;
    for (int r = 1; r < grid.rowCount(); ++r)
        texts << grid.text(r, column);
    return texts;
}

// Mixes an apostrophe, double quotes, a backslash, a CR LF break and a character outside the Basic
// Multilingual Plane, so the stored note must round-trip every one of them unchanged.
const QString HostileNote = u"它's \"引号\" \\ 反斜杠\r\n第二行 😀"_s;

} // namespace

class OrderSubmitTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void sameGridTwiceStoresOnce();
    void refusalsTouchNothing_data();
    void refusalsTouchNothing();
    void failingInsertIsCountedAndRunGoesOn();
    void placeholderIsNoLine();
    void unreadableQuantityIsReportedOnItsLine();
    void submittedRowsShowTheirNumbersAndTotals();
};

void OrderSubmitTest::sameGridTwiceStoresOnce()
{
    // Level 2 is accepted by the submit checks; the refusal table shows that level 1 is refused.
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-YG-1"_s});
    OrderHeader header;
    header.ProjectName = u"阳光花园"_s;
    header.ProductName = u"门窗型材"_s;
    header.MakePeople = u"王芳"_s;
    header.Manufactor = u"华南铝业"_s;
    header.DateReg = u"2026-03-04"_s;
    header.Handle = u"阳极氧化"_s;
    f.page->header().showHeader(header);
    // The third row has no name and is skipped, so three lines are expected; the fourth row has
    // units after its numbers and letters in its thickness, which the store reads as 5.8, 3 and 0.
    f.newGrid(u"SD-YG-1"_s, {
        {u"窗框"_s, u"GR-60"_s, u"1.4"_s, u"6"_s, u"10"_s, u"2"_s, u""_s, u"1.5"_s, u""_s, HostileNote},
        {u"中梃"_s, u"GR-61"_s, u""_s, u""_s, u"4"_s, u""_s, u""_s, u"0.9"_s, u""_s, u""_s}, // empty size
        {u""_s, u"无名行"_s, u""_s, u"5"_s, u"1"_s},                                          // no name: skipped
        {u"角码"_s, u"JM-1"_s, u"abc"_s, u"5.8kg"_s, u"3件"_s, u""_s, u""_s, u"2"_s, u""_s, u"O'Brien"_s},
    });

    // Record what the grid shows while the closing summary is open.
    QStringList statusWhileOpen;
    QList<int> coloursWhileOpen;
    QStringList boxes;
    // Answers Yes to the Yes/No confirmation and Ok to any other box. When the closing summary
    // shows, it records the last column (the run's status column) with its header, and the
    // background of column 1 on each row, because both are gone once the box closes.
    SetMessageBoxResponder([&](const MessageBoxRequest &box) {
        boxes << box.text;
        if (box.text.startsWith(u"录入结束"_s)) {
            const CellGrid &grid = *f.page->grid();
            statusWhileOpen = columnTexts(grid, grid.columnCount() - 1);
            statusWhileOpen.prepend(grid.text(0, grid.columnCount() - 1));
            coloursWhileOpen.clear();
            for (int r = 1; r < grid.rowCount(); ++r)
                coloursWhileOpen << grid.cells().backColor(r, 1);
        }
        return box.style == MsgStyle::ExclamationYesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    });
    // Clears the responder on every exit from this test, including a QVERIFY that returns early,
    // so later tests get the default box behaviour.
    auto restore = qScopeGuard([] { SetMessageBoxResponder({}); });

    QVERIFY(f.submit());
    // Exactly two boxes: the confirmation and the summary with three successes, no failures and
    // none already stored.
    QCOMPARE(boxes, QStringList({u"是否确定录入信息？"_s, u"录入结束！\r\n成功：3\r\n失败：0\r\n已存在：0"_s}));
    // Six entries: the header, success on rows 1, 2 and 4, and blanks for the nameless row 3 and
    // the final row, which both stay Plain.
    QCOMPARE(statusWhileOpen, QStringList({u"录入状态"_s, u"<成功>"_s, u"<成功>"_s, u""_s, u"<成功>"_s, u""_s}));
    QCOMPARE(coloursWhileOpen, QList<int>({OrderRowColor::Stored, OrderRowColor::Stored, OrderRowColor::Plain,
                                           OrderRowColor::Stored, OrderRowColor::Plain}));
    // The status bar reports each line by name while the run goes on.
    QVERIFY(f.statusTexts.contains(u"正在录入:窗框...成功!"_s));
    QCOMPARE(f.statusTexts.last(), u"录入过程完成！成功:3 失败:0"_s);

    // After the summary: the status column is gone and the line rows are white again.
    QCOMPARE(f.page->grid()->columnCount(), 14);
    QCOMPARE(f.page->grid()->cells().backColor(1, 1), OrderRowColor::Plain);
    // The run disables the button and grid while it works; both must be usable again afterwards.
    QVERIFY(f.page->lines().submitButton()->isEnabled());
    QVERIFY(f.page->grid()->isEnabled());

    // Stored exactly: texts as typed, numbers read from the cells' leading digits, empty size 0.
    ResultSet rs;
    // The assertions below assume that cNo order matches the order the rows were submitted in.
    QVERIFY(f.db.session().Query(u"SELECT * FROM House_TblOrderInfo ORDER BY cNo"_s, &rs));
    QCOMPARE(rs.RowCount(), quint64(3));
    QCOMPARE(rs.text(u"cText"_s), HostileNote);
    QCOMPARE(rs.text(u"cThickness"_s), u"1.4"_s);
    QCOMPARE(rs.text(u"cWeight"_s), u"1.5"_s);
    // cToNum was never typed and is stored as 0.
    QCOMPARE(rs.integer(u"cToNum"_s), 0);
    rs.NextRow();
    QCOMPARE(rs.text(u"cItemName"_s), u"中梃"_s);
    // Row 2's empty size and empty additional count both store 0.
    QCOMPARE(rs.text(u"cSize"_s), u"0"_s);
    QCOMPARE(rs.text(u"cAttachNum"_s), u"0"_s);
    rs.NextRow();
    // From the cells 5.8kg and 3件, only the leading number counts; the thickness cell abc has none
    // and stores 0.
    QCOMPARE(rs.text(u"cSize"_s), u"5.8"_s);
    QCOMPARE(rs.text(u"cItemNum"_s), u"3"_s);
    QCOMPARE(rs.text(u"cThickness"_s), u"0"_s);
    QCOMPARE(rs.text(u"cText"_s), u"O'Brien"_s);

    // The rows now stand for the stored lines, so a later modification updates them.
    QVERIFY(f.page->lines().storedLineNo(1).has_value());
    // Row 3 had no name, so it never became a line and has no stored number.
    QVERIFY(!f.page->lines().storedLineNo(3).has_value());

    // The same grid again: every line is recognised, nothing is stored twice.
    boxes.clear();
    QVERIFY(f.submit());
    // All three lines match stored ones: none is inserted and the run counts three already stored.
    QCOMPARE(boxes.last(), u"录入结束！\r\n成功：0\r\n失败：0\r\n已存在：3"_s);
    QCOMPARE(statusWhileOpen, QStringList({u"录入状态"_s, u"<已存在>"_s, u"<已存在>"_s, u""_s, u"<已存在>"_s, u""_s}));
    // Recognised rows get the AlreadyStored colour, not Stored.
    QCOMPARE(coloursWhileOpen.first(), OrderRowColor::AlreadyStored);
    QCOMPARE(f.lineCount(), 3);

    // A note that differs from a stored one only by another emoji is a different line.
    f.page->grid()->setText(1, 10, u"它's \"引号\" \\ 反斜杠\r\n第二行 🙂"_s);
    QVERIFY(f.submit());
    // One new line and two recognised: matching compares the whole note, down to a single
    // character outside the BMP.
    QCOMPARE(boxes.last(), u"录入结束！\r\n成功：1\r\n失败：0\r\n已存在：2"_s);
    // The table now holds the original three lines and the one with the changed note.
    QCOMPARE(f.lineCount(), 4);
}

void OrderSubmitTest::refusalsTouchNothing_data()
{
    // Each row seeds SD-YG-7 with the review and deleted values given, fills the grid under
    // number, and expects message as the last box.
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("reviewState");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<bool>("titleRowOnly");
    QTest::addColumn<QString>("message");

    const QString order = u"SD-YG-7"_s;
    // Here the typed number carries DeletedMark while the stored order itself is not marked
    // deleted.
    QTest::newRow("deleted mark in the number field")
        << order + DeletedMark << 2 << 0 << 0 << false << u"此订单已被删除，无法录入新数据！"_s;
    QTest::newRow("soft-deleted order") << order << 2 << 0 << 1 << false << u"此订单已被删除，无法录入新数据！"_s;
    // Review state 5 marks the order as completed.
    QTest::newRow("completed order") << order << 2 << 5 << 0 << false << u"此订单已完成，无法录入新数据！"_s;
    // A number with no stored order gets the same message as a number stored more than once.
    QTest::newRow("order not stored") << u"SD-NONE-1"_s << 2 << 0 << 0 << false
                                      << u"订单编号不存在或存在多个相同订单编号！"_s;
    QTest::newRow("empty number") << u""_s << 2 << 0 << 0 << false << u"请输入订单编号！"_s;
    QTest::newRow("level 1 account") << order << 1 << 0 << 0 << false << u"帐号权限不足！"_s;
    // A grid left with only its title row has nothing to submit.
    QTest::newRow("title row only") << order << 2 << 0 << 0 << true << u"没有要录入的数据。"_s;
}

void OrderSubmitTest::refusalsTouchNothing()
{
    QFETCH(QString, number);
    QFETCH(int, level);
    QFETCH(int, reviewState);
    QFETCH(int, deleted);
    QFETCH(bool, titleRowOnly);
    QFETCH(QString, message);

    OrderPageFixture f(level, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-YG-7"_s, .review = reviewState, .deleted = deleted});
    f.newGrid(number, {{u"窗框"_s, u"GR-60"_s, u""_s, u"6"_s, u"10"_s}});
    // buildEmptyGrid(0) replaces the typed grid, leaving the title row only.
    if (titleRowOnly)
        f.page->lines().buildEmptyGrid(0);

    MessageRecorder rec;
    // With no lines the button is clicked and no answer is queued, so the no-data message must
    // come without the confirmation question.
    if (titleRowOnly) {
        f.page->lines().submitButton()->click();
    } else {
        // One Yes is queued for the confirmation; only the last box is checked, so the assertion
        // holds whether the refusal comes before or after that question.
        rec.answer({MsgAnswer::Yes});
        QVERIFY(f.submit());
    }
    QCOMPARE(rec.lastText(), message);
    // Every refusal stores nothing, adds no status column and leaves the button usable.
    QCOMPARE(f.lineCount(), 0);
    QCOMPARE(f.page->grid()->columnCount(), 14); // no status column was added
    QVERIFY(f.page->lines().submitButton()->isEnabled());
}

void OrderSubmitTest::failingInsertIsCountedAndRunGoesOn()
{
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-YG-2"_s});
    // A name longer than its column holds is refused by the server (strict mode).
    f.newGrid(u"SD-YG-2"_s, {
        {u"窗框"_s, u"GR-60"_s, u""_s, u"6"_s, u"10"_s},
        {QString(70000, u'长'), u"GR-X"_s, u""_s, u"6"_s, u"1"_s},
        {u"中梃"_s, u"GR-61"_s, u""_s, u"6"_s, u"4"_s},
    });
    // Only rows 1 to 3, the three typed lines, are captured; the summary row is left out.
    QStringList statusWhileOpen;
    QList<int> coloursWhileOpen;
    SetMessageBoxResponder([&](const MessageBoxRequest &box) {
        if (box.text.startsWith(u"录入结束"_s)) {
            const CellGrid &grid = *f.page->grid();
            statusWhileOpen = columnTexts(grid, grid.columnCount() - 1);
            for (int r = 1; r <= 3; ++r)
                coloursWhileOpen << grid.cells().backColor(r, 1);
        }
        return box.style == MsgStyle::ExclamationYesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    });
    auto restore = qScopeGuard([] { SetMessageBoxResponder({}); });
    QVERIFY(f.submit());
    // The failed row between two successes shows that an insert error does not stop the run.
    QCOMPARE(statusWhileOpen.mid(0, 3), QStringList({u"<成功>"_s, u"<失败>"_s, u"<成功>"_s}));
    QCOMPARE(coloursWhileOpen, QList<int>({OrderRowColor::Stored, OrderRowColor::Failed, OrderRowColor::Stored}));
    QCOMPARE(f.lineCount(), 2);
    // The refused row gets no stored line number, so a later run treats it as new.
    QVERIFY(!f.page->lines().storedLineNo(2).has_value());
    QVERIFY(f.statusTexts.contains(u"录入过程完成！成功:2 失败:1"_s));
}

void OrderSubmitTest::placeholderIsNoLine()
{
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-EMPTY-2"_s});
    f.page->header().setOrderNumberText(u"SD-EMPTY-2"_s);
    // An order with no lines loads with NoLinesPlaceholder in the first line row instead of an
    // empty grid.
    QVERIFY(f.page->loadOrder());
    QCOMPARE(f.page->grid()->text(1, 1), NoLinesPlaceholder);
    MessageRecorder rec;
    // With no answer queued, the only box is the no-data message: the placeholder row is not taken
    // as a line and nothing is stored.
    f.page->lines().submitButton()->click();
    QCOMPARE(rec.texts(), QStringList({u"没有要录入的数据。"_s}));
    QCOMPARE(f.lineCount(), 0);
}

void OrderSubmitTest::unreadableQuantityIsReportedOnItsLine()
{
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-YG-3"_s});
    // A count with no number at its start cannot be stored: such a line is refused on its row,
    // the lines around it are stored; a count followed by its unit is read as the count.
    f.newGrid(u"SD-YG-3"_s, {
        {u"窗框"_s, u"GR-60"_s, u""_s, u"6"_s, u"10"_s},
        {u"中梃"_s, u"GR-61"_s, u""_s, u"6"_s, u"abc"_s},
        {u"压线"_s, u"GR-62"_s, u""_s, u"6"_s, u"十二"_s},
        {u"角码"_s, u"GR-63"_s, u""_s, u"6"_s, u"4"_s, u"2件"_s},
        {u"扇料"_s, u"GR-64"_s, u""_s, u"6"_s, u"-2"_s, u"10.5"_s},
    });
    QStringList boxes;
    QStringList statusWhileOpen;
    QList<int> coloursWhileOpen;
    SetMessageBoxResponder([&](const MessageBoxRequest &box) {
        boxes << box.text;
        if (box.text.startsWith(u"录入结束"_s)) {
            const CellGrid &grid = *f.page->grid();
            // mid(0, 5) keeps the five typed rows and drops the summary row's entry.
            statusWhileOpen = columnTexts(grid, grid.columnCount() - 1).mid(0, 5);
            for (int r = 1; r <= 5; ++r)
                coloursWhileOpen << grid.cells().backColor(r, 1);
        }
        return box.style == MsgStyle::ExclamationYesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    });
    auto restore = qScopeGuard([] { SetMessageBoxResponder({}); });

    QVERIFY(f.submit());
    // Rows 2 and 3 hold counts with no leading digits and get the quantity-error marker; the other
    // three are stored.
    QCOMPARE(statusWhileOpen,
             QStringList({u"<成功>"_s, u"<数量有误>"_s, u"<数量有误>"_s, u"<成功>"_s, u"<成功>"_s}));
    QCOMPARE(coloursWhileOpen, QList<int>({OrderRowColor::Stored, OrderRowColor::Failed, OrderRowColor::Failed,
                                           OrderRowColor::Stored, OrderRowColor::Stored}));
    QCOMPARE(boxes.last(), u"录入结束！\r\n成功：3\r\n失败：2\r\n已存在：0"_s);
    QVERIFY(f.statusTexts.contains(u"正在录入:中梃...失败!"_s));
    // Only GR-60, GR-63 and GR-64 reached the table, in submission order.
    QCOMPARE(f.db.scalar(u"SELECT GROUP_CONCAT(cItemId ORDER BY cNo) FROM House_TblOrderInfo"_s),
             u"GR-60,GR-63,GR-64"_s);
    // A negative count is stored as typed, and 10.5 in the additional count is stored as 10, so
    // only its integer part is kept.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cItemNum,'/',cAttachNum) FROM House_TblOrderInfo WHERE cItemId='GR-64'"_s),
             u"-2/10"_s);
    // 2件 in the additional count gives 2.
    QCOMPARE(f.db.scalar(u"SELECT cAttachNum FROM House_TblOrderInfo WHERE cItemId='GR-63'"_s), u"2"_s);
    QVERIFY(!f.page->lines().storedLineNo(2).has_value());

    // Corrected, the refused lines go in on the next run; the stored ones are found.
    f.page->grid()->setText(2, OrderColumn::ItemNum, u"5"_s);
    f.page->grid()->setText(3, OrderColumn::ItemNum, u"123"_s);
    QVERIFY(f.submit());
    QCOMPARE(boxes.last(), u"录入结束！\r\n成功：2\r\n失败：0\r\n已存在：3"_s);
    QCOMPARE(f.lineCount(), 5);
}

void OrderSubmitTest::submittedRowsShowTheirNumbersAndTotals()
{
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-NEW-9"_s});
    // A new order's grid: title, four rows, the summary; two lines typed (their computed cells
    // as typing makes them) around a row left empty, and the last row left empty.
    OrderLineGrid &lines = f.page->lines();
    // Starts from an empty grid and opens 6 rows for a new order: the title, four line rows and
    // the summary.
    lines.buildEmptyGrid(0);
    lines.model().openNewOrderRows(6);
    f.page->header().setOrderNumberText(u"SD-NEW-9"_s);
    // Row 2 is given an empty list so it stays blank; row 4 is never written.
    const QList<QStringList> typed = {
        {u"窗框"_s, u"GR-60"_s, u"1.4"_s, u"6"_s, u"10"_s, u"2"_s, u""_s, u"1.5"_s},
        {},
        {u"中梃"_s, u"GR-61"_s, u""_s, u"6"_s, u"4"_s, u"0"_s, u""_s, u"0.9"_s},
    };
    CellGridModel &cells = f.grid()->cells();
    // recomputeRow fills each row's computed cells as typing would, so the submitted rows match
    // hand-typed ones.
    for (int i = 0; i < typed.size(); ++i) {
        cells.setRowTexts(i + 1, typed[i], 1);
        lines.model().recomputeRow(i + 1, false);
    }
    f.grid()->setEditable(true);
    MessageRecorder rec;
    rec.answer({MsgAnswer::Yes});
    QVERIFY(f.submit());
    // Two successes: the blank rows 2 and 4 are not lines.
    QCOMPARE(rec.lastText(), u"录入结束！\r\n成功：2\r\n失败：0\r\n已存在：0"_s);

    // Each stored row shows its line's number under "标识"; the empty rows none.
    auto cNoOf = [&](const QString &name) {
        // Reads back the cNo of the line stored under a given item name.
        return f.db.scalar(u"SELECT cNo FROM House_TblOrderInfo WHERE cItemName='"_s + name + u"';"_s);
    };
    QCOMPARE(f.grid()->text(1, OrderColumn::Heading), cNoOf(u"窗框"_s));
    QCOMPARE(f.grid()->text(2, OrderColumn::Heading), QString());
    QCOMPARE(f.grid()->text(3, OrderColumn::Heading), cNoOf(u"中梃"_s));
    QCOMPARE(f.grid()->text(4, OrderColumn::Heading), QString());
    // Kept to compare with the same lines after a reload.
    const QStringList windowFrame = f.rowTexts(1), mullion = f.rowTexts(3);

    // The summary holds the totals of the stored lines.
    const QStringList summary = f.rowTexts(5);
    QCOMPARE(summary.value(OrderColumn::Heading), u"汇总"_s);
    // Totals over the two stored lines: ItemNum 10 + 4 = 14, and TotalNum (10 + 2) + (4 + 0) = 16
    // with each additional count included. Nothing has arrived, so ToNum is 0 and OpenNum equals
    // TotalNum at 16.
    QCOMPARE(summary.value(OrderColumn::ItemNum), u"14"_s);
    QCOMPARE(summary.value(OrderColumn::TotalNum), u"16"_s);
    QCOMPARE(summary.value(OrderColumn::ToNum), u"0"_s);
    QCOMPARE(summary.value(OrderColumn::OpenNum), u"16"_s);

    // The stored rows and the totals read as "刷新" shows them (an empty thickness is stored 0).
    QVERIFY(rec.texts().size() == 2);
    QVERIFY(f.load(u"SD-NEW-9"_s));
    // Reloading shows no box.
    QCOMPARE(rec.texts().size(), 2);
    QCOMPARE(f.rowTexts(1), windowFrame);
    // After the reload the mullion is on row 2 because the blank row is gone. Every cell except
    // Thickness matches, since the empty thickness comes back as 0.
    QCOMPARE(f.rowTexts(2).mid(0, OrderColumn::Thickness), mullion.mid(0, OrderColumn::Thickness));
    QCOMPARE(f.rowTexts(2).mid(OrderColumn::Thickness + 1), mullion.mid(OrderColumn::Thickness + 1));
    // Row 3 is now the summary, and its totals from ItemNum on match the ones shown right after
    // the run.
    QCOMPARE(f.rowTexts(3).mid(OrderColumn::ItemNum), summary.mid(OrderColumn::ItemNum));
}

QTEST_MAIN(OrderSubmitTest)
#include "tst_ordersubmit.moc"
