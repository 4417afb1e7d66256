/*
 * Checks how order templates are read from a program directory's Template folder and used to start
 * a new order. writeTemplates lays out well-formed, duplicate, empty, damaged and odd-valued
 * files, and ListOrderTemplates and FindOrderTemplate are tested on them directly. NewOrderWindow
 * is driven by clicks, a double-click signal and keys. The page operations then build a new order
 * from a chosen template. Those tests point the fixture's programDir at the temporary folder and
 * check the proposed order number, the header fields and the grid layout that each template
 * produces.
 */
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>

#include "support/windows.h"
#include "ui/modal.h"
#include "base/texthelpers.h"
#include "orderpagefixture.h"
#include "orders/neworderwindow.h"
#include "orders/ordertemplates.h"
#include "support/messagerecorder.h"

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    // A QVERIFY failure in this void helper returns from the helper only; the failure is still
    // recorded for the running test.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// A program directory whose Template folder holds a duplicate name, an empty and a damaged
/// file, a hardware template and a template without room for line rows.
void writeTemplates(const QString &programDir)
{
    QVERIFY(QDir().mkpath(programDir + u"/Template"_s));
    const QString dir = programDir + u"/Template/"_s;
    // Text goes through ToGbk, so the reader must decode GBK. This file sets every header key,
    // Status 2, LineNum 5 and Class 0, and its name is shared with the next file, which sorts
    // after it.
    writeFile(dir + u"a-profile.ordtpl"_s,
              ToGbk(u"[Config]\r\nTemplateName=铝材订单\r\nICON=1\r\nProjectName=阳光花园\r\nProductName=门窗\r\n"
                    "OrderId=ABC-\r\nMakeOrderRole=王芳\r\nManufactor=华南铝业\r\nDateReg=2026-03-04\r\nStatus=2\r\n"
                    "OrderStatus=待订货\r\nContacts=李工\r\nHandle=氧化\r\nColor=银白\r\nAddress=广州\r\n"
                    "RecordText=加急\r\nLineNum=5\r\nClass=0\r\n"_s));
    writeFile(dir + u"b-duplicate.ordtpl"_s,
              ToGbk(u"[Config]\r\nTemplateName=铝材订单\r\nOrderId=DUP-\r\nLineNum=9\r\n"_s));
    // Zero bytes: no section and no name.
    writeFile(dir + u"c-empty.ordtpl"_s, {});
    // The explicit length of 20 keeps the leading NUL and the bytes after it, which the C-string
    // constructor would cut at the first NUL.
    writeFile(dir + u"d-damaged.ordtpl"_s, QByteArray("\x00\xff\xfe[Conf\x81\r\n=\r\nLineNum==\x90", 20));
    // A hardware template: ICON 7, LineNum 2, Class 1, and no DateReg.
    writeFile(dir + u"e-hardware.ordtpl"_s,
              ToGbk(u"[Config]\r\nTemplateName=五金订单\r\nICON=7\r\nOrderId=WJ-\r\nLineNum=2\r\nClass=1\r\n"_s));
    // Lower-case section and key names, a negative LineNum and a Class matching no known kind.
    writeFile(dir + u"f-tiny.ordtpl"_s, ToGbk(u"[config]\r\ntemplatename=无行订单\r\nLineNum=-3\r\nClass=9\r\n"_s));
    // Template contents under the wrong extension, so it must not be listed.
    writeFile(dir + u"readme.txt"_s, ToGbk(u"[Config]\r\nTemplateName=不是模版\r\n"_s));
}

QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

class OrderTemplatesTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void listsEachNameOnceAndSurvivesBadFiles();
    void windowChoosesOnlyASelectedEntry();
    void newOrderNumber_data();
    void newOrderNumber();
    void newOrderPreparesThePage();
    void gridRowsAndLayout_data();
    void gridRowsAndLayout();
    void shippedSamples();
};

void OrderTemplatesTest::listsEachNameOnceAndSurvivesBadFiles()
{
    QTemporaryDir dir;
    writeTemplates(dir.path());
    const QList<OrderTemplateEntry> entries = ListOrderTemplates(dir.path());
    QStringList names;
    for (const OrderTemplateEntry &e : entries)
        names << e.name + u"/"_s + QString::number(e.icon);
    // The empty and the damaged file carry no name: listed once, under the empty name.
    QCOMPARE(names, QStringList({u"铝材订单/1"_s, u"/0"_s, u"五金订单/7"_s, u"无行订单/0"_s}));

    // The first file enumerated wins the name.
    QCOMPARE(FindOrderTemplate(dir.path(), u"铝材订单"_s).OrderId, u"ABC-"_s);
    // An unknown name gives empty texts and zeros.
    const OrderTemplate none = FindOrderTemplate(dir.path(), u"不存在"_s);
    // Every field of an unknown template reads as empty or zero; no error is raised.
    QVERIFY(none.OrderId.isEmpty() && none.LineNum == 0 && none.Class == 0);
    // No folder at all lists nothing.
    QVERIFY(ListOrderTemplates(dir.path() + u"/missing"_s).isEmpty());
}

void OrderTemplatesTest::windowChoosesOnlyASelectedEntry()
{
    QTemporaryDir dir;
    writeTemplates(dir.path());
    NewOrderWindow window(dir.path());
    QCOMPARE(window.windowTitle(), u"新建..."_s);
    // The list keeps ListOrderTemplates' order and shows the nameless entry as an empty string.
    QCOMPARE(listTexts(window.templateList()), QStringList({u"铝材订单"_s, QString(), u"五金订单"_s, u"无行订单"_s}));

    // Opened, the first entry is chosen; with no entry selected "新建(&N)" does nothing.
    QCOMPARE(window.templateList()->currentRow(), 0);
    // The current row stays but nothing is selected, so the button must leave the dialog
    // unaccepted.
    window.templateList()->clearSelection();
    window.newButton()->click();
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(window.chosenTemplate().isEmpty());

    // Row 2 is the hardware template.
    window.templateList()->setCurrentRow(2);
    window.newButton()->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(window.chosenTemplate(), u"五金订单"_s);

    NewOrderWindow again(dir.path());
    again.templateList()->setCurrentRow(0);
    // Emitting itemDoubleClicked takes the entry just as a double-click does.
    emit again.templateList()->itemDoubleClicked(again.templateList()->item(0));
    QCOMPARE(again.chosenTemplate(), u"铝材订单"_s);

    // From the keyboard alone: the list has the focus, Down moves on, Enter takes the entry.
    NewOrderWindow typed(dir.path());
    // Shown and active so that key events reach the list.
    typed.show();
    QVERIFY(QTest::qWaitForWindowActive(&typed));
    QCOMPARE(QApplication::focusWidget(), typed.templateList());
    // From row 0, two Down presses reach row 2, the hardware template.
    QTest::keyClick(typed.templateList(), Qt::Key_Down);
    QTest::keyClick(typed.templateList(), Qt::Key_Down);
    QTest::keyClick(typed.templateList(), Qt::Key_Return);
    QCOMPARE(typed.result(), int(QDialog::Accepted));
    QCOMPARE(typed.chosenTemplate(), u"五金订单"_s);
    // Accepting also hides the window.
    QVERIFY(typed.isHidden());

    NewOrderWindow cancelled(dir.path());
    cancelled.templateList()->setCurrentRow(0);
    // Cancelling rejects even with a row selected.
    cancelled.cancelButton()->click();
    QCOMPARE(cancelled.result(), int(QDialog::Rejected));
    QVERIFY(cancelled.chosenTemplate().isEmpty());
}

void OrderTemplatesTest::newOrderNumber_data()
{
    QTest::addColumn<int>("newestNo"); // -1: the newest order cannot be read
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("box");
    // A newest cNo of 41 gives the template's OrderId prefix plus 42.
    QTest::newRow("newest cNo 41") << 41 << u"ABC-42"_s << QString();
    // The first day of a shop: numbering starts at 1 without a word.
    QTest::newRow("empty order table") << 0 << u"ABC-1"_s << QString();
    // When the newest order cannot be read, the number is the bare prefix and one box reports the
    // problem.
    QTest::newRow("reading fails")
        << -1 << u"ABC-"_s << u"新建订单时发生异常，可能导致后续无法顺利自动生成创建新订单号序号。\r\n"_s;
}

void OrderTemplatesTest::newOrderNumber()
{
    QFETCH(int, newestNo);
    QFETCH(QString, number);
    QFETCH(QString, box);

    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    QTemporaryDir dir;
    writeTemplates(dir.path());
    f.ctx.programDir = dir.path();
    // An order is seeded only for a positive cNo; 0 leaves the table empty.
    if (newestNo > 0)
        QVERIFY(Seed::AddOrder(f.db, {.number = u"SD-OLD-1"_s, .no = newestNo}));
    // Renaming the order table away makes reading the newest order fail.
    if (newestNo < 0)
        QVERIFY(f.db.adminExec(u"RENAME TABLE House_TblOrderId TO House_TblOrderIdAway"_s));
    MessageRecorder rec;
    // Starts the new order from the named template directly, without the window.
    f.ops->startNewOrder(u"铝材订单"_s);
    if (box.isEmpty()) {
        QCOMPARE(rec.texts(), QStringList());
    } else {
        QCOMPARE(rec.texts().size(), 1);
        // Only the start of the box is compared; QVERIFY2 prints the whole text if it differs.
        QVERIFY2(rec.lastText().startsWith(box), qPrintable(rec.lastText()));
    }
    QCOMPARE(f.page->field(OrderPage::Field::OrderId)->currentText(), number);
}

void OrderTemplatesTest::newOrderPreparesThePage()
{
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    QTemporaryDir dir;
    writeTemplates(dir.path());
    f.ctx.programDir = dir.path();
    // Loading an expired order gives the header a stamp of 3, which the new order must clear.
    f.addOrder({.number = u"SD-OLD-7"_s, .review = ReviewState::Expired});
    QVERIFY(f.load(u"SD-OLD-7"_s));
    QCOMPARE(f.page->header().stamp(), 3);

    // Chosen in the window opened by the menu, as a user does it.
    SetModalDialogResponder([](QDialog &dialog) {
        auto &window = static_cast<NewOrderWindow &>(dialog);
        window.templateList()->setCurrentRow(0);
        window.newButton()->click();
        return dialog.result();
    });
    auto restore = qScopeGuard([] { SetModalDialogResponder({}); });
    MessageRecorder rec;
    f.ops->openNewOrderWindow();
    // No box, so the newest order was read.
    QVERIFY(rec.boxes().isEmpty());

    auto text = [&](OrderPage::Field field) { return f.page->field(field)->currentText(); };
    QCOMPARE(text(OrderPage::Field::ProjectName), u"阳光花园"_s);
    QCOMPARE(text(OrderPage::Field::ProductName), u"门窗"_s);
    // The number follows the newest row's cNo, whatever step the server numbers rows by (a
    // cluster node counts in steps of the node count).
    const QString newestNo = f.db.scalar(u"SELECT MAX(cNo) FROM House_TblOrderId"_s);
    // For example, a newest cNo of 1 gives ABC-2.
    QCOMPARE(text(OrderPage::Field::OrderId), u"ABC-"_s + QString::number(newestNo.toLongLong() + 1));
    QCOMPARE(text(OrderPage::Field::MakePeople), u"王芳"_s);
    QCOMPARE(text(OrderPage::Field::Manufactor), u"华南铝业"_s);
    QCOMPARE(text(OrderPage::Field::DateReg), u"2026-03-04"_s);
    QCOMPARE(text(OrderPage::Field::Status), u"待订货"_s);
    QCOMPARE(text(OrderPage::Field::Contacts), u"李工"_s);
    QCOMPARE(text(OrderPage::Field::Handle), u"氧化"_s);
    QCOMPARE(text(OrderPage::Field::Color), u"银白"_s);
    QCOMPARE(text(OrderPage::Field::Address), u"广州"_s);
    QCOMPARE(text(OrderPage::Field::Text), u"加急"_s);
    // Status=2 selects index 2 of the order-status list, and Class=0 selects index 0.
    QCOMPARE(f.page->field(OrderPage::Field::OrderStatus)->currentIndex(), 2);
    QCOMPARE(f.page->field(OrderPage::Field::Class)->currentIndex(), 0);
    // The previous order's stamp is cleared to -1.
    QCOMPARE(f.page->header().stamp(), -1);
    QVERIFY(f.page->grid()->isEditable());
    // LineNum 5 gives five rows: the title, three line rows and the summary in row 4, whose
    // columns 1 to 3 are merged.
    QCOMPARE(f.page->grid()->rowCount(), 5);
    QCOMPARE(f.page->grid()->text(4, 0), u"汇总"_s);
    QCOMPARE(f.page->grid()->cells().mergedRange(4, 1), CellRange(4, 1, 4, 3));
    // None of the new rows refers to a stored line.
    for (int r = 1; r < 4; ++r)
        QVERIFY(!f.page->lines().storedLineNo(r).has_value());
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderId"_s), u"1"_s); // nothing stored yet
}

void OrderTemplatesTest::gridRowsAndLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("kindIndex");
    // The hardware template's LineNum 2 leaves only the title and summary rows, in a 13-column
    // layout.
    QTest::newRow("LineNum 2, Class 1") << u"五金订单"_s << 2 << 13 << 1;
    // Class 9 names no kind: none is selected, and the profile layout is built.
    QTest::newRow("LineNum below 2, Class out of range") << u"无行订单"_s << 2 << 14 << -1;
    // The nameless entry from the empty and damaged files also gets two rows and the 14-column
    // layout, with index 0 selected.
    QTest::newRow("the template without a name") << QString() << 2 << 14 << 0;
}

void OrderTemplatesTest::gridRowsAndLayout()
{
    QFETCH(QString, name);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, kindIndex);

    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    QTemporaryDir dir;
    writeTemplates(dir.path());
    f.ctx.programDir = dir.path();
    // A fixed clock makes the proposed date known.
    f.ctx.clock = [] { return QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7, 120)); };
    MessageRecorder rec;
    f.ops->startNewOrder(name);
    // A template without a date proposes today.
    QCOMPARE(f.page->field(OrderPage::Field::DateReg)->currentText(), u"2026-12-15"_s);
    const CellGrid &grid = *f.page->grid();
    // In each case row 0 is the title and the last row is the summary.
    QCOMPARE(grid.rowCount(), rows);
    QCOMPARE(grid.columnCount(), columns);
    QCOMPARE(grid.text(0, 0), u"标识"_s);
    QCOMPARE(grid.text(rows - 1, 0), u"汇总"_s);
    QCOMPARE(f.page->field(OrderPage::Field::Class)->currentIndex(), kindIndex);
    // Only the hardware layout is checked for its two header texts at columns 8 and 9, and the
    // line grid must report a hardware order.
    if (kindIndex == OrderKind::Hardware) {
        QCOMPARE(grid.text(0, 8), u"单价"_s);
        QCOMPARE(grid.text(0, 9), u"合计总价"_s);
        QVERIFY(f.page->lines().isHardwareOrder());
    }
}

void OrderTemplatesTest::shippedSamples()
{
    // The templates shipped in the source tree's resources.
    const QString programDir = SourcePath(u"resources/programdir"_s);
    QStringList names;
    for (const OrderTemplateEntry &e : ListOrderTemplates(programDir))
        names << e.name;
    // The shipped folder lists exactly these three templates, in this order.
    QCOMPARE(names, QStringList({u"铝合金型材订单"_s, u"五金配件订单"_s, u"塑钢型材订单"_s}));
    QCOMPARE(FindOrderTemplate(programDir, u"五金配件订单"_s).Class, 1);
    QCOMPARE(FindOrderTemplate(programDir, u"塑钢型材订单"_s).Class, 2);

    // Shows the window over the shipped list with a row selected and hides it again before the
    // cleanup check.
    NewOrderWindow window(programDir);
    window.templateList()->setCurrentRow(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.hide();
}

QTEST_MAIN(OrderTemplatesTest)
#include "tst_ordertemplates.moc"
