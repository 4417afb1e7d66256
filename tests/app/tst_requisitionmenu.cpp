// The requisitions as a clerk and an administrator reach them from the main window's menu "&G.领料单操作"
// over the demo data: open, create, add rows, store them, record draws on several occasions,
// delete rows and delete the requisition.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "support/windows.h"
#include "app/mainwindow.h"
#include "app/shellfixture.h"
#include "orders/rowcountdialog.h"
#include "requisitions/requisitiongridrules.h"
#include "requisitions/requisitionpage.h"
#include "support/messagerecorder.h"
#include "ui/cellgrid.h"

using Field = RequisitionPage::Field;
namespace Col = RequisitionColumn;

namespace {

ModalDriver::Step logInAs(const QString &id, const QString &password)
{
    return [=](QDialog &d) {
        child<QComboBox>(&d, u"accountBox"_s)->setEditText(id);
        child<QLineEdit>(&d, u"passwordBox"_s)->setText(password);
        child<QAbstractButton>(&d, u"loginButton"_s)->click();
        return d.result();
    };
}

ModalDriver::Step rowCount(int count)
{
    return [count](QDialog &d) {
        auto &rows = static_cast<RowCountDialog &>(d);
        rows.numberEdit()->setText(QString::number(count));
        rows.confirm();
        return d.result();
    };
}

} // namespace

class TestRequisitionMenu final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void administratorRunsARequisitionThroughTheMenu();
    void clerkCreatesButCannotDelete();
};

void TestRequisitionMenu::cleanup()
{
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

void TestRequisitionMenu::administratorRunsARequisitionThroughTheMenu()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    QVERIFY(fx.db.execFile(SourcePath(u"sql/demo-data.sql"_s)));
    MessageRecorder boxes;
    ModalDriver driver;
    driver.then(logInAs(u"admin"_s, u"admin888"_s));
    MainWindow w(fx.programDir());
    w.setProgramEnder([] {});
    QVERIFY(w.startUp());
    boxes.clear();
    RequisitionPage *page = w.requisitionPage();
    CellGrid *grid = page->grid();

    // "&N.领料单录入和修改" lists every requisition and shows the newest.
    w.action(u"actionRequisitionEntry"_s)->trigger();
    page->field(Field::OrderId)->hidePopup();
    QCOMPARE(w.tabs()->currentIndex(), 5);
    QCOMPARE(page->selectedNumber(), u"SD-CKLLD-2"_s);
    QCOMPARE(page->field(Field::OrderId)->count(), 3);
    QCOMPARE(grid->text(grid->rowCount() - 1, 0), u"汇总"_s);
    QVERIFY(w.isEnabled());
    // Once a requisition is chosen, the menu only shows the page again.
    w.showPage(0);
    w.action(u"actionRequisitionEntry"_s)->trigger();
    QCOMPARE(w.tabs()->currentIndex(), 5);
    QCOMPARE(page->selectedNumber(), u"SD-CKLLD-2"_s);

    // A new requisition for a project and team: numbered after the greatest serial, then shown.
    page->field(Field::ProjectName)->setEditText(u"海悦城"_s);
    page->field(Field::ClassName)->setEditText(u"安装一班"_s);
    page->field(Field::MakeRole)->setEditText(u"王经理"_s);
    page->field(Field::PersonRole)->setEditText(u"孙班长"_s);
    page->field(Field::MakeDate)->setEditText(u"2026-12-10 8:00:00"_s);
    boxes.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    page->createButton()->click();
    page->field(Field::OrderId)->hidePopup();
    QVERIFY(boxes.texts().value(0).startsWith(u"将新增以下领料单：\r\n工程名称：海悦城\r\n"_s));
    QCOMPARE(boxes.texts().mid(1), QStringList{u"新增领料单成功。"_s});
    QCOMPARE(page->selectedNumber(), u"SD-CKLLD-4"_s);
    QCOMPARE(grid->text(1, 1), u"<此领料单没有明细>"_s);

    // Two rows, stored.
    driver.then(rowCount(2));
    page->insertRowsAction()->trigger();
    grid->cells().setRowTexts(1, {QString(), u"合页"_s, u"ZJ-100"_s, u"4"_s, u"车间完成"_s, u"100"_s});
    grid->cells().setRowTexts(2, {QString(), u"执手"_s, u"SB-35"_s, u"1"_s, u"工地完成"_s, u"40"_s});
    boxes.clear();
    boxes.answer({MsgAnswer::Yes, MsgAnswer::Ok, MsgAnswer::Ok});
    page->storeLinesButton()->click();
    // The program does not end under a run of lines: closing is refused until it is done.
    QVERIFY(page->isRunning());
    QVERIFY(!w.close());
    QCOMPARE(boxes.texts().value(1), u"正在处理数据，请等待处理完成后再退出系统。"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning(), 20000);
    QCOMPARE(boxes.lastText(), u"录入领料单明细完成！\r\n成功：2  失败：0  存在：0"_s);
    QVERIFY(w.isEnabled());

    // Draws recorded on three occasions, reloaded after each.
    const QList<QList<int>> occasions = {{Col::FirstDraw, 50}, {Col::FirstDraw + 1, 30}, {Col::Supplement, 2}};
    for (const QList<int> &occasion : occasions) {
        grid->cells().setText(1, occasion[0], QString::number(occasion[1]));
        boxes.clear();
        boxes.answer({MsgAnswer::Yes, MsgAnswer::Yes});
        page->modifyLinesButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning(), 20000);
        QVERIFY(boxes.lastText().startsWith(u"修改完毕，其中修改成功：2  修改失败：0  新增成功：0"_s));
    }
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->text(1, Col::Drawn), u"82"_s);
    QCOMPARE(grid->text(3, Col::Drawn), u"82"_s);
    QCOMPARE(fx.db.scalar(u"SELECT CONCAT(c1st,'|',c2nd,'|',c6th) FROM House_TblGetItemOrderInfo WHERE "
                          "cOrderId='SD-CKLLD-4' AND cItemName='合页';"_s),
             u"50|30|2"_s);

    // A row deleted with No comes back with the next loading (which asks first); with Yes it is gone.
    grid->setCurrentCell(2, 1);
    boxes.answer({MsgAnswer::No, MsgAnswer::Yes});
    page->deleteRowsAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning(), 20000);
    QCOMPARE(grid->rowCount(), 3);
    page->refreshAction()->trigger();
    QCOMPARE(grid->rowCount(), 4);
    grid->setCurrentCell(2, 1);
    boxes.clear();
    boxes.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    page->deleteRowsAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning(), 20000);
    QCOMPARE(boxes.lastText(), u"同步删除过程结束！\r\n成功：1\r\n失败：0"_s);
    QCOMPARE(fx.db.scalar(u"SELECT COUNT(*) FROM House_TblGetItemOrderInfo WHERE cOrderId='SD-CKLLD-4';"_s), u"1"_s);

    // The administrator deletes the requisition; the next listed one is shown.
    w.showPage(0);
    boxes.clear();
    boxes.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    w.action(u"actionDeleteRequisition"_s)->trigger();
    QCOMPARE(w.tabs()->currentIndex(), 5);
    QCOMPARE(boxes.texts(), (QStringList{u"是否永久性删除领料单【SD-CKLLD-4】？\r\n*提示：次操作不可逆，删除后不可恢复。"_s,
                                         u"删除领料单成功！"_s}));
    QCOMPARE(fx.db.scalar(u"SELECT COUNT(*) FROM House_TblGetItemOrderId WHERE cOrderId='SD-CKLLD-4';"_s), u"0"_s);
    QCOMPARE(fx.db.scalar(u"SELECT COUNT(*) FROM House_TblGetItemOrderInfo WHERE cOrderId='SD-CKLLD-4';"_s), u"0"_s);
    QCOMPARE(page->field(Field::OrderId)->count(), 0);
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY(driver.allUsed());
    QCOMPARE(driver.unexpected, 0);
    w.hide();
}

void TestRequisitionMenu::clerkCreatesButCannotDelete()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    QVERIFY(fx.db.execFile(SourcePath(u"sql/demo-data.sql"_s)));
    MessageRecorder boxes;
    ModalDriver driver;
    driver.then(logInAs(u"clerk"_s, u"clerk888"_s));
    MainWindow w(fx.programDir());
    w.setProgramEnder([] {});
    QVERIFY(w.startUp());
    RequisitionPage *page = w.requisitionPage();
    // Choosing the page's tab lists the requisitions as the menu does.
    w.tabs()->setCurrentIndex(5);
    page->field(Field::OrderId)->hidePopup();
    QCOMPARE(page->selectedNumber(), u"SD-CKLLD-2"_s);
    QCOMPARE(page->field(Field::OrderId)->count(), 3);
    w.tabs()->setCurrentIndex(0);
    // Every requisition command is offered; the rights are checked when one runs.
    for (const QString &name : {u"actionRequisitionEntry"_s, u"actionRequisitionSearch"_s, u"actionDeleteRequisition"_s})
        QVERIFY2(w.action(name)->isEnabled(), qPrintable(name));

    // "&S.领料单查询" opens the page with its listing and puts the cursor into the project field.
    boxes.clear();
    w.action(u"actionRequisitionSearch"_s)->trigger();
    page->field(Field::OrderId)->hidePopup();
    QCOMPARE(w.tabs()->currentIndex(), 5);
    QCOMPARE(page->selectedNumber(), u"SD-CKLLD-2"_s);

    boxes.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    w.action(u"actionDeleteRequisition"_s)->trigger();
    QCOMPARE(boxes.lastText(), u"权限不足！"_s);
    QCOMPARE(boxes.lastStyle(), int(MsgStyle::StopOk));
    QCOMPARE(fx.db.scalar(u"SELECT COUNT(*) FROM House_TblGetItemOrderId;"_s), u"3"_s);
    QCOMPARE(boxes.boxes().size(), 2);
    QCOMPARE(driver.unexpected, 0);
    w.hide();
}

QTEST_MAIN(TestRequisitionMenu)
#include "tst_requisitionmenu.moc"
