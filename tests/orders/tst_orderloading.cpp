#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "support/windows.h"
#include "orders/ordergridrules.h"
#include "orders/orderqueries.h"
#include "orderpagefixture.h"
#include "support/messagerecorder.h"

using namespace Qt::StringLiterals;
using Field = OrderPage::Field;

namespace {

QStringList listOf(QComboBox *combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

} // namespace

class TestOrderLoading final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void findOrdersFillsListsAndLoadsNewest();
    void searchIsCaseInsensitive();
    void emptyTableKeepsThePage();
    void profileOrderLinesAndTotals();
    void hardwareOrderLayout();
    void numbersShowAsWrittenFromTheirValues();
    void orderWithoutLinesShowsPlaceholder();
    void missingOrderKeepsPage();
    void newestOrderShowsBeforeTheLists();
    void listChoiceAndEnterInNumberField();
    void refreshAsksBeforeDroppingChanges();
};

void TestOrderLoading::findOrdersFillsListsAndLoadsNewest()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleOrders();
    f.field(Field::Color)->setEditText(u"typed"_s);

    MessageRecorder rec;
    QVERIFY(f.showAfterLogin());
    QVERIFY(rec.texts().isEmpty());
    // Newest first, upper case, the deleted one marked.
    QCOMPARE(listOf(f.field(Field::OrderId)),
             (QStringList{u"SD-ABC-3"_s + DeletedMark, u"SD-WJ-2"_s, u"SD-YGHY-1"_s}));
    // Distinct values in order of first appearance.
    QCOMPARE(listOf(f.field(Field::ProjectName)), (QStringList{u"阳光花园"_s, u"五金工程"_s}));
    QCOMPARE(listOf(f.field(Field::Manufactor)), QStringList{u"坚美"_s});
    QCOMPARE(listOf(f.field(Field::Status)), QStringList{QString()});
    // The fixed lists stay as they are.
    QCOMPARE(f.field(Field::Class)->count(), 4);
    QCOMPARE(f.field(Field::Review)->count(), 6);

    // The newest order, a deleted one, is loaded: its mark is removed before the number is used.
    QCOMPARE(f.field(Field::OrderId)->currentText(), u"SD-ABC-3"_s + DeletedMark);
    QCOMPARE(f.field(Field::Class)->currentIndex(), int(OrderKind::Pvc));
    QCOMPARE(f.field(Field::Review)->currentIndex(), 1);
    QCOMPARE(f.page->header().stamp(), 1);
    QCOMPARE(f.grid()->text(1, 1), NoLinesPlaceholder);
    // A loaded field shows the order's value; a list refill alone never changes typed text.
    QCOMPARE(f.field(Field::Color)->currentText(), QString());
}

void TestOrderLoading::newestOrderShowsBeforeTheLists()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleOrders();
    MessageRecorder rec;
    QSignalSpy lists(f.page.get(), &OrderPage::listsShown);
    QVERIFY(lists.isValid());
    f.page->showAfterLogin();
    // Before any event ran: the newest order is shown, the lists are still being read.
    QCOMPARE(f.field(Field::OrderId)->currentText(), u"SD-ABC-3"_s + DeletedMark);
    QCOMPARE(f.field(Field::Class)->currentIndex(), int(OrderKind::Pvc));
    QCOMPARE(f.page->header().stamp(), 1);
    QVERIFY(f.page->isListingAllOrders());
    QVERIFY(listOf(f.field(Field::OrderId)).isEmpty());

    // A search of the user's before they come: its lists stand, the login's never replace them.
    QVERIFY(f.page->findOrders(u"sd-yghy"_s));
    QTRY_VERIFY(!f.page->isListingAllOrders());
    QCOMPARE(listOf(f.field(Field::OrderId)), QStringList{u"SD-YGHY-1"_s});

    // Without one they come, and a number typed in the meantime stays in the field.
    const qsizetype before = lists.size();
    f.page->showAfterLogin();
    f.field(Field::OrderId)->setEditText(u"SD-W"_s);
    QTRY_COMPARE(lists.size(), before + 1);
    QCOMPARE(listOf(f.field(Field::OrderId)),
             (QStringList{u"SD-ABC-3"_s + DeletedMark, u"SD-WJ-2"_s, u"SD-YGHY-1"_s}));
    QCOMPARE(f.field(Field::OrderId)->currentText(), u"SD-W"_s);
    QVERIFY(rec.texts().isEmpty());
}

void TestOrderLoading::searchIsCaseInsensitive()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleOrders();
    MessageRecorder rec;
    QVERIFY(f.page->findOrders(u"sd-yghy"_s));
    QCOMPARE(listOf(f.field(Field::OrderId)), QStringList{u"SD-YGHY-1"_s});
    QCOMPARE(f.grid()->text(1, OrderColumn::ItemName), u"平开窗框"_s);

    // "%" and "_" stay wildcards of the search; quotes are only text.
    QVERIFY(f.page->findOrders(u"sd_wj"_s));
    QCOMPARE(listOf(f.field(Field::OrderId)), QStringList{u"SD-WJ-2"_s});
    QVERIFY(!f.page->findOrders(u"x' OR '1'='1"_s));
    QCOMPARE(rec.lastText(), u"找不到相关订单数据！"_s);
    QVERIFY(listOf(f.field(Field::OrderId)).isEmpty());
}

void TestOrderLoading::emptyTableKeepsThePage()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    MessageRecorder rec;
    QVERIFY(f.showAfterLogin());
    QCOMPARE(rec.texts(), QStringList{u"找不到相关订单数据！"_s});
    QCOMPARE(rec.lastStyle(), int(MsgStyle::ExclamationOk));
    QCOMPARE(f.field(Field::OrderId)->currentText(), QString());
    QCOMPARE(f.grid()->rowCount(), 1);
    QCOMPARE(f.grid()->columnCount(), 14);
    QCOMPARE(f.grid()->text(0, 0), u"标识"_s);
}

void TestOrderLoading::profileOrderLinesAndTotals()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleOrders();
    const qint64 first = f.db.scalar(u"SELECT MIN(cNo) FROM House_TblOrderInfo;"_s).toLongLong();
    QVERIFY(f.load(u"SD-YGHY-1"_s));

    CellGrid *g = f.grid();
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(g->columnCount(), 14);
    QCOMPARE(f.rowTexts(0).mid(1, 3), (QStringList{u"型材名称"_s, u"型材编号"_s, u"壁厚要求(mm)"_s}));
    QCOMPARE(f.rowTexts(1),
             (QStringList{QString::number(first), u"平开窗框"_s, u"KC-60"_s, u"1.4"_s, u"5.8"_s, u"10"_s, u"0"_s,
                          u"10"_s, u"2"_s, u"116"_s, u"白色"_s, u"0"_s, u"10"_s, u"116"_s}));
    QCOMPARE(f.rowTexts(2).mid(7), (QStringList{u"12"_s, u"1.5"_s, u"108"_s, QString(), u"15"_s, u" 多 3"_s, u"-27"_s}));
    QCOMPARE(g->text(3, OrderColumn::OpenNum), u" 多 3"_s);
    // Summary: column 12 counts over-arrival as negative.
    QCOMPARE(f.rowTexts(4), (QStringList{u"汇总"_s, QString(), QString(), QString(), QString(), u"30"_s, u"2"_s,
                                         u"32"_s, QString(), u"284"_s, QString(), u"28"_s, u"4"_s, u"71"_s}));
    QCOMPARE(g->cells().mergedRange(4, 2), CellRange(4, 1, 4, 4));
    QCOMPARE(g->cells().backColor(4, 5), OrderRowColor::Summary);
    QCOMPARE(g->cells().textColor(4, 5), OrderRowColor::BlueText);
    QVERIFY(g->cells().format(4, 13).fontStyle & CellFontStyle::Bold);
    QCOMPARE(g->cells().textColor(1, OrderColumn::ToNum), OrderRowColor::BlueText);
    QCOMPARE(g->cells().textColor(1, OrderColumn::OpenNum), OrderRowColor::RedText);
    QVERIFY(!g->isEditable());
    QCOMPARE(f.page->lines().modifyLinesButton()->text(), u"修改表单(&E)"_s);
    // Loaded rows are tied to their lines; the title and summary rows are not.
    QCOMPARE(f.page->lines().storedLineNo(1), std::optional<qint64>(first));
    QCOMPARE(f.page->lines().storedLineNo(3),
             std::optional<qint64>(f.db.scalar(u"SELECT MAX(cNo) FROM House_TblOrderInfo WHERE cOrderId='SD-YGHY-1';"_s)
                                       .toLongLong()));
    QVERIFY(!f.page->lines().storedLineNo(4));
    QVERIFY(!f.page->lines().storedLineNo(0));
}

void TestOrderLoading::numbersShowAsWrittenFromTheirValues()
{
    // The lines' numbers come as the server writes them, from columns of every numeric type an
    // older database may have (FLOAT, DECIMAL, INT, NULL allowed where the per-order sums do
    // not read the column): the grid shows each as the program writes its value, whatever text
    // the server sent.
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    QVERIFY(f.db.adminExec(u"ALTER TABLE House_TblOrderInfo MODIFY cThickness FLOAT NULL, MODIFY cSize DOUBLE NULL, "
                           "MODIFY cWeight DECIMAL(20,6) NULL, MODIFY cToNum INT NULL;"_s));
    f.addOrder({.number = u"SD-NUM-1"_s});
    struct Case
    {
        QString thickness, size, weight, itemNum, attachNum, toNum; ///< SQL values
        QStringList shown; ///< columns 3, 4, 5, 6, 8, 11
    };
    const QList<Case> cases = {
        {u"1.4"_s, u"5.80"_s, u"2"_s, u"10"_s, u"0"_s, u"13"_s, {u"1.4"_s, u"5.8"_s, u"10"_s, u"0"_s, u"2"_s, u"13"_s}},
        {u"0"_s, u"0.1e0+0.2e0"_s, u"-2.5"_s, u"-5"_s, u"3"_s, u"-0"_s,
         {u"0"_s, u"0.3"_s, u"-5"_s, u"3"_s, u"-2.5"_s, u"0"_s}},
        {u"-1.25"_s, u"1e15"_s, u"0.00001"_s, u"9000000000000000000"_s, u"0"_s, u"-7"_s,
         {u"-1.25"_s, u"1e+15"_s, u"9000000000000000000"_s, u"0"_s, u"1e-05"_s, u"-7"_s}},
        {u"NULL"_s, u"NULL"_s, u"123456.789012"_s, u"0"_s, u"0"_s, u"0"_s,
         {u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"123456.789012"_s, u"0"_s}},
        {u"3"_s, u"12345678901234.5"_s, u"1000000"_s, u"1"_s, u"-1"_s, u"2"_s,
         {u"3"_s, u"1.234567890123e+13"_s, u"1"_s, u"-1"_s, u"1000000"_s, u"2"_s}},
        {u"0.1"_s, u"-0e0"_s, u"0.0001"_s, u"7"_s, u"0"_s, u"0"_s,
         {u"0.1"_s, u"0"_s, u"7"_s, u"0"_s, u"0.0001"_s, u"0"_s}},
        {u"2.5"_s, u"0.1234567890123456"_s, u"-0.000000"_s, u"1"_s, u"0"_s, u"0"_s,
         {u"2.5"_s, u"0.1234567890123"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s}},
    };
    for (const Case &c : cases) {
        QVERIFY(f.db.exec(u"INSERT INTO House_TblOrderInfo (cOrderId,cItemName,cItemId,cThickness,cSize,cItemNum,"
                          "cAttachNum,cWeight,cToNum,cText) VALUES ('SD-NUM-1','窗框','KC-1',%1,%2,%3,%4,%5,%6,'');"_s
                              .arg(c.thickness, c.size, c.itemNum, c.attachNum, c.weight, c.toNum)));
    }
    QVERIFY(f.load(u"SD-NUM-1"_s));

    // The same lines read by their values alone and written out.
    ResultSet result;
    QVERIFY(f.db.session().Query(u"SELECT * FROM House_TblOrderInfo ORDER BY cNo;"_s, &result));
    const QList<OrderLine> lines = ReadOrderLines(result);
    QCOMPARE(lines.size(), cases.size());
    QCOMPARE(f.grid()->rowCount(), int(cases.size()) + 2);
    LineTotals totals;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QStringList row = f.rowTexts(int(i) + 1);
        QCOMPARE(row, LoadedLineTexts(lines[i], false, totals));
        const QStringList shown = {row[OrderColumn::Thickness], row[OrderColumn::Size],  row[OrderColumn::ItemNum],
                                   row[OrderColumn::AttachNum], row[OrderColumn::Weight], row[OrderColumn::ToNum]};
        QCOMPARE(shown, cases[i].shown);
    }
    const int summary = int(cases.size()) + 1;
    for (const SummaryCell &cell : totals.cells(false))
        QCOMPARE(f.grid()->text(summary, cell.column), cell.text);
}

void TestOrderLoading::hardwareOrderLayout()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleOrders();
    QVERIFY(f.load(u"SD-WJ-2"_s));
    CellGrid *g = f.grid();
    QCOMPARE(g->columnCount(), 13);
    QCOMPARE(g->text(0, 8), u"单价"_s);
    QCOMPARE(g->text(0, 9), u"合计总价"_s);
    QCOMPARE(g->cells().columnWidth(3), 0);
    QCOMPARE(f.rowTexts(1).mid(7), (QStringList{u"10"_s, u"2"_s, u"20"_s, QString(), u"4"_s, u"6"_s}));
    QCOMPARE(f.rowTexts(2).mid(5), (QStringList{u"10"_s, u"0"_s, u"10"_s, QString(), u"20"_s, QString(), u"4"_s, u"6"_s}));
    QCOMPARE(f.field(Field::Class)->currentIndex(), 1);
}

void TestOrderLoading::orderWithoutLinesShowsPlaceholder()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-EMPTY-1"_s, .review = ReviewState::Reviewed});
    f.page->lines().setModifyMode(true);
    QVERIFY(f.load(u"SD-EMPTY-1"_s));
    CellGrid *g = f.grid();
    QCOMPARE(g->rowCount(), 11);
    QCOMPARE(g->text(1, 1), u"<此订单没有详细信息>"_s);
    QCOMPARE(g->cells().mergedRange(1, 1), CellRange(1, 1, 10, 13));
    QCOMPARE(g->cells().textColor(1, 1), OrderRowColor::RedText);
    QCOMPARE(g->cells().format(1, 1).alignment, int(CellAlign::Center));
    QVERIFY(!f.page->lines().hasLineRows());
    QVERIFY(!g->isEditable());
    // The detail button keeps its caption: its next press starts from ten empty rows.
    QVERIFY(f.page->lines().isModifyMode());
    // Nothing to total and nothing to delete.
    MessageRecorder rec;
    g->setSelectedRange(CellRange(1, 1, 3, 1));
    f.page->deleteSelectedLines();
    QVERIFY(rec.texts().isEmpty());
    QCOMPARE(g->rowCount(), 11);
}

void TestOrderLoading::missingOrderKeepsPage()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleOrders();
    QVERIFY(f.load(u"SD-YGHY-1"_s));
    MessageRecorder rec;
    QVERIFY(!f.load(u"SD-NONE-9"_s));
    QCOMPARE(rec.texts(), QStringList{u"找不到相关订单信息！"_s});
    QCOMPARE(f.grid()->text(1, 1), u"平开窗框"_s);
    QCOMPARE(f.field(Field::ProjectName)->currentText(), u"阳光花园"_s);
}

void TestOrderLoading::listChoiceAndEnterInNumberField()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleOrders();
    QVERIFY(f.showAfterLogin());
    f.page->show();
    QApplication::setActiveWindow(f.page.get());
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    QComboBox *number = f.field(Field::OrderId);

    // Choosing the hardware order from the list loads it.
    MessageRecorder rec;
    number->showPopup();
    QAbstractItemView *view = number->view();
    QTRY_VERIFY(view->isVisible());
    const QRect item = view->visualRect(view->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_COMPARE(f.grid()->columnCount(), 13);
    QCOMPARE(number->currentText(), u"SD-WJ-2"_s);

    // Enter in the number field searches by its text and loads the newest match.
    QApplication::setActiveWindow(f.page.get());
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    number->setFocus();
    number->setEditText(u"yghy"_s);
    QTest::keyClick(number, Qt::Key_Return);
    QTRY_COMPARE(number->currentText(), u"SD-YGHY-1"_s);
    QCOMPARE(listOf(number), QStringList{u"SD-YGHY-1"_s});
    QCOMPARE(f.grid()->columnCount(), 14);
    QVERIFY(rec.texts().isEmpty());

    // Typing a listed number and leaving the field is no choice from the list: nothing loads.
    QVERIFY(f.page->findOrders(QString()));
    QSignalSpy loaded(f.page.get(), &OrderPage::orderLoaded);
    QApplication::setActiveWindow(f.page.get());
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    number->setFocus();
    QTRY_VERIFY(number->hasFocus());
    number->setEditText(u"SD-WJ-2"_s);
    f.field(Field::MakePeople)->setFocus();
    QTRY_VERIFY(!number->hasFocus());
    QCOMPARE(loaded.count(), 0);

    // Typed keys stay as typed: a partial number is not completed from the list, so Enter
    // searches for every order containing it.
    number->setFocus();
    QTRY_VERIFY(number->hasFocus());
    number->clearEditText();
    QTest::keyClicks(number, u"sd-"_s);
    QCOMPARE(number->currentText(), u"sd-"_s);
    QTest::keyClick(number, Qt::Key_Return);
    QTRY_COMPARE(listOf(number).size(), 3);
    QVERIFY(rec.texts().isEmpty());
}

void TestOrderLoading::refreshAsksBeforeDroppingChanges()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleOrders();
    QVERIFY(f.page->findOrders(u"SD-ABC"_s));
    // Refresh while a deleted order is shown finds and reloads it.
    f.db.exec(u"UPDATE House_TblOrderId SET cProjectName='改过' WHERE cOrderId='SD-ABC-3';"_s);
    MessageRecorder rec;
    f.page->lines().refreshAction()->trigger();
    QVERIFY(rec.texts().isEmpty());
    QCOMPARE(f.field(Field::ProjectName)->currentText(), u"改过"_s);

    QVERIFY(f.page->findOrders(u"SD-YGHY-1"_s));
    f.page->lines().markEdited(2);
    f.grid()->setText(2, 1, u"未保存"_s);
    rec.answer({MsgAnswer::No});
    f.page->lines().refreshAction()->trigger();
    QCOMPARE(rec.texts(), QStringList{u"当前表单数据已经修改，是否不保存继续刷新？"_s});
    QCOMPARE(rec.lastStyle(), int(MsgStyle::ExclamationYesNo));
    QCOMPARE(f.grid()->text(2, 1), u"未保存"_s);

    rec.clear();
    rec.answer({MsgAnswer::Yes});
    f.page->lines().refreshAction()->trigger();
    QCOMPARE(rec.texts(), QStringList{u"当前表单数据已经修改，是否不保存继续刷新？"_s});
    QCOMPARE(f.grid()->text(2, 1), u"中梃"_s);
    QVERIFY(!f.page->lines().isRowChanged(2));
}

QTEST_MAIN(TestOrderLoading)
#include "tst_orderloading.moc"
