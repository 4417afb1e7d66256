// A workshop scanner types a sheet's number and Enter into the number field of the order page or
// the requisition page: that order or requisition opens, once, and nothing typed is lost.
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "support/windows.h"
#include "orders/orderpagefixture.h"
#include "requisitions/requisitionfixture.h"
#include "support/messagerecorder.h"

using namespace Qt::StringLiterals;
using Field = OrderPage::Field;

namespace {

QStringList ListOf(QComboBox *combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

/// What a scanner does: clears nothing, types the number, presses Enter.
void Scan(QComboBox *field, const QString &number)
{
    field->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClicks(field, number);
    QTest::keyClick(field, Qt::Key_Return);
}

/// Enter twice as fast as a scanner sends it: both presses are queued before the first is handled.
void PostEnterTwice(QComboBox *field)
{
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s));
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, u"\r"_s));
    }
}

void ShowActive(QWidget *page)
{
    page->show();
    QApplication::setActiveWindow(page);
    QVERIFY(QTest::qWaitForWindowActive(page));
}

} // namespace

class TestScanToOpen final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void orderNumberOpensThatOrder_data();
    void orderNumberOpensThatOrder();
    void orderScannedTwiceOpensOnce();
    void orderScanAsksBeforeDroppingEdits();
    void unknownOrderNumberChangesNothing();
    void requisitionNumberOpensThatRequisition();
    void unknownRequisitionNumberChangesNothing();
};

void TestScanToOpen::orderNumberOpensThatOrder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("project");
    // SD-1 is contained in SD-10 and SD-11, which are newer: the scanned number itself opens.
    QTest::newRow("exact, contained in newer numbers") << u"SD-1"_s << u"SD-1"_s << u"一号工程"_s;
    QTest::newRow("lower case") << u"sd-10"_s << u"SD-10"_s << u"十号工程"_s;
    QTest::newRow("blanks around it") << u" SD-11 "_s << u"SD-11"_s << u"十一号工程"_s;
    QTest::newRow("a deleted order") << u"SD-7"_s << u"SD-7"_s + DeletedMark << u"七号工程"_s;
    // Part of a number is a search, as before: the newest order containing it.
    QTest::newRow("part of numbers") << u"SD-"_s << u"SD-11"_s << u"十一号工程"_s;
}

void TestScanToOpen::orderNumberOpensThatOrder()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    QFETCH(QString, project);
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-1"_s, .project = u"一号工程"_s});
    f.addOrder({.number = u"SD-7"_s, .deleted = 1, .project = u"七号工程"_s});
    f.addOrder({.number = u"SD-10"_s, .kind = OrderKind::Hardware, .project = u"十号工程"_s});
    f.addOrder({.number = u"SD-11"_s, .project = u"十一号工程"_s});
    f.addLine({.number = u"SD-10"_s, .name = u"执手"_s, .code = u"ZS-1"_s, .itemNum = 4});
    ShowActive(f.page.get());

    MessageRecorder rec;
    QSignalSpy loaded(f.page.get(), &OrderPage::orderLoaded);
    QComboBox *number = f.field(Field::OrderId);
    Scan(number, typed);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(number->currentText(), opened);
    QCOMPARE(f.field(Field::ProjectName)->currentText(), project);
    QCOMPARE(f.grid()->columnCount(), opened == u"SD-10"_s ? 13 : 14);
    QVERIFY(rec.texts().isEmpty());
    // The next scan replaces the number rather than being appended to it.
    QCOMPARE(number->lineEdit()->selectedText(), opened);
    f.page->hide();
}

void TestScanToOpen::orderScannedTwiceOpensOnce()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleOrders();
    ShowActive(f.page.get());
    MessageRecorder rec;
    QSignalSpy loaded(f.page.get(), &OrderPage::orderLoaded);
    QComboBox *number = f.field(Field::OrderId);

    // Both Enters queued at once: the second arrives while the first searches and starts nothing.
    number->setFocus();
    number->setEditText(u"SD-YGHY-1"_s);
    PostEnterTwice(number);
    QTRY_COMPARE(loaded.count(), 1);
    QTest::qWait(50);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(f.grid()->text(1, OrderColumn::ItemName), u"平开窗框"_s);

    // Scanned again later, with a line changed meanwhile: asked first, and "否" keeps it.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    f.page->lines().markEdited(1);
    f.grid()->setText(1, OrderColumn::Note, u"现场改"_s);
    rec.answer({MsgAnswer::No});
    Scan(number, u"SD-YGHY-1"_s);
    QCOMPARE(rec.texts(), QStringList{u"当前表单数据已经修改，是否不保存继续打开订单？"_s});
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(f.grid()->text(1, OrderColumn::Note), u"现场改"_s);
    rec.clear();
    QVERIFY(rec.texts().isEmpty());
    f.page->hide();
}

void TestScanToOpen::orderScanAsksBeforeDroppingEdits()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleOrders();
    QVERIFY(f.load(u"SD-YGHY-1"_s));
    ShowActive(f.page.get());
    f.page->lines().markEdited(2);
    f.grid()->setText(2, OrderColumn::ItemName, u"未保存"_s);
    QComboBox *number = f.field(Field::OrderId);
    const QStringList listsBefore = ListOf(number);

    MessageRecorder rec;
    rec.answer({MsgAnswer::No});
    Scan(number, u"SD-WJ-2"_s);
    QCOMPARE(rec.texts(), QStringList{u"当前表单数据已经修改，是否不保存继续打开订单？"_s});
    QCOMPARE(rec.lastStyle(), int(MsgStyle::ExclamationYesNo));
    QCOMPARE(f.grid()->text(2, OrderColumn::ItemName), u"未保存"_s);
    QCOMPARE(f.field(Field::Class)->currentIndex(), int(OrderKind::Aluminium));
    QCOMPARE(ListOf(number), listsBefore);

    rec.clear();
    rec.answer({MsgAnswer::Yes});
    Scan(number, u"SD-WJ-2"_s);
    QCOMPARE(rec.texts(), QStringList{u"当前表单数据已经修改，是否不保存继续打开订单？"_s});
    QCOMPARE(number->currentText(), u"SD-WJ-2"_s);
    QCOMPARE(f.field(Field::Class)->currentIndex(), int(OrderKind::Hardware));
    QCOMPARE(f.grid()->text(1, OrderColumn::ItemName), u"执手"_s);
    f.page->hide();
}

void TestScanToOpen::unknownOrderNumberChangesNothing()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleOrders();
    ShowActive(f.page.get());
    QVERIFY(f.page->findOrders(u"SD-YGHY-1"_s));
    QComboBox *number = f.field(Field::OrderId);
    const QStringList numbersBefore = ListOf(number);
    const QStringList projectsBefore = ListOf(f.field(Field::ProjectName));
    const QStringList rowBefore = f.rowTexts(1);
    QSignalSpy loaded(f.page.get(), &OrderPage::orderLoaded);

    MessageRecorder rec;
    Scan(number, u"SD-NONE-9"_s);
    QCOMPARE(rec.texts(), QStringList{u"找不到相关订单数据！"_s});
    QCOMPARE(rec.lastStyle(), int(MsgStyle::ExclamationOk));
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(ListOf(number), numbersBefore);
    QCOMPARE(ListOf(f.field(Field::ProjectName)), projectsBefore);
    QCOMPARE(f.field(Field::ProjectName)->currentText(), u"阳光花园"_s);
    QCOMPARE(f.rowTexts(1), rowBefore);
    // What was scanned stays in the field, selected, for the next try.
    QCOMPARE(number->currentText(), u"SD-NONE-9"_s);
    f.page->hide();
}

void TestScanToOpen::requisitionNumberOpensThatRequisition()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    ShowActive(f.page.get());
    // The list holds the requisitions of 滨江壹号 only; SD-CKLLD-1 is none of them.
    MessageRecorder rec;
    QVERIFY(f.page->listBy(RequisitionListColumn::ProjectName, u"滨江"_s));
    QComboBox *numbers = f.field(RequisitionPage::Field::OrderId);
    numbers->hidePopup();
    QCOMPARE(ListOf(numbers), QStringList{u"SD-CKLLD-2"_s});
    QSignalSpy loaded(f.page.get(), &RequisitionPage::requisitionLoaded);

    Scan(numbers, u"sd-cklld-1"_s);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(f.page->selectedNumber(), u"SD-CKLLD-1"_s);
    QCOMPARE(ListOf(numbers), QStringList{u"SD-CKLLD-1"_s});
    QCOMPARE(f.field(RequisitionPage::Field::ProjectName)->currentText(), u"阳光花园"_s);
    QCOMPARE(f.grid()->text(1, 1), u"不锈钢合页"_s);
    // A scan opens no list over the page: the next scan goes into the field.
    QVERIFY(!numbers->view()->isVisible());
    QCOMPARE(numbers->lineEdit()->selectedText(), u"SD-CKLLD-1"_s);

    // Enter twice as the scanner sends it, then the same sheet again: opened once, and a draw
    // typed meanwhile stays.
    f.grid()->setText(1, 7, u"9"_s);
    numbers->setEditText(u"SD-CKLLD-1"_s);
    PostEnterTwice(numbers);
    QTest::qWait(50);
    Scan(numbers, u"SD-CKLLD-1"_s);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(f.grid()->text(1, 7), u"9"_s);

    // Another number queued twice: opened once.
    numbers->setEditText(u"SD-CKLLD-3"_s);
    PostEnterTwice(numbers);
    QTRY_COMPARE(f.page->selectedNumber(), u"SD-CKLLD-3"_s);
    QTest::qWait(50);
    QCOMPARE(loaded.count(), 2);
    QCOMPARE(f.grid()->text(1, 1), u"<此领料单没有明细>"_s);
    QVERIFY(rec.boxes().isEmpty());
    f.page->hide();
}

void TestScanToOpen::unknownRequisitionNumberChangesNothing()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    ShowActive(f.page.get());
    MessageRecorder rec;
    QVERIFY(f.page->listBy(RequisitionListColumn::ProjectName, u"阳光"_s));
    QComboBox *numbers = f.field(RequisitionPage::Field::OrderId);
    numbers->hidePopup();
    const QStringList listBefore = ListOf(numbers);
    const QStringList rowBefore = f.rowTexts(1);
    QSignalSpy loaded(f.page.get(), &RequisitionPage::requisitionLoaded);

    // Unknown, and a part of numbers: a scan names one whole number.
    for (const QString &typed : {u"SD-CKLLD-99"_s, u"SD-CKLLD"_s}) {
        rec.clear();
        Scan(numbers, typed);
        QCOMPARE(rec.texts(), QStringList{u"找不到相关订单数据！"_s});
        QCOMPARE(rec.lastStyle(), int(MsgStyle::ExclamationOk));
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(f.page->selectedNumber(), u"SD-CKLLD-1"_s);
        QCOMPARE(ListOf(numbers), listBefore);
        QCOMPARE(f.rowTexts(1), rowBefore);
        QCOMPARE(f.field(RequisitionPage::Field::ClassName)->currentText(), u"安装一班"_s);
    }
    f.page->hide();
}

QTEST_MAIN(TestScanToOpen)
#include "tst_scantoopen.moc"
