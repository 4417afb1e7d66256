/*
 * Tests soft and permanent order deletion against a real test database by driving OrderDeletion on
 * a logged-in order page. MessageRecorder answers message boxes and Modals answers modal dialogs,
 * each in the order their answers were queued, so answers must be queued before the call that
 * shows them. The database tests seed two orders, then check the texts and styles of the boxes
 * shown, the rows left on the server and the entries of the order-number choice. The date text and
 * the reason dialog are also checked on their own.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "support/windows.h"
#include "deletion/deletereasondialog.h"
#include "deletion/deletionstore.h"
#include "deletion/orderdeletion.h"
#include "deletion/restoreorderswindow.h"
#include "orders/orderpagefixture.h"
#include "search/deletedsearchpage.h"
#include "support/messagerecorder.h"
#include "ui/modal.h"
#include "ui/reportlist.h"

using namespace Qt::StringLiterals;
using Field = OrderPage::Field;

namespace {

// Lists every item text in index order, so comparisons catch both the order of entries and a
// deleted mark appended to one.
QStringList entries(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

/// Answers the modal windows in turn.
struct Modals
{
    // A step is taken off the front each time a dialog opens, so steps run in the order they were
    // appended; each returns the result code the dialog would have given.
    QList<std::function<int(QDialog &)>> steps;
    // Counts every dialog opened, including those with no step left, so a test can check how many
    // dialogs the code under test showed.
    int opened = 0;
    Modals()
    {
        // The responder answers in place of running the dialog; with no steps left the dialog
        // counts as rejected.
        SetModalDialogResponder([this](QDialog &dialog) {
            ++opened;
            if (steps.isEmpty())
                return int(QDialog::Rejected);
            return steps.takeFirst()(dialog);
        });
    }
    // Clears the responder on destruction so it never outlives the captured this.
    ~Modals() { SetModalDialogResponder({}); }
};

std::function<int(QDialog &)> giveReason(const QString &reason)
{
    // The cast is unchecked, so this step may only be queued where a DeleteReasonDialog is the
    // next modal to open.
    return [reason](QDialog &dialog) {
        auto &d = static_cast<DeleteReasonDialog &>(dialog);
        d.reasonBox()->setPlainText(reason);
        d.confirmButton()->click();
        return d.result();
    };
}

void seed(OrderPageFixture &f)
{
    // SD-1 gets one line, SD-2 two lines and its own project; later checks rely on values the
    // fields not given here receive, such as 阳光花园 and 门窗 in the restore list.
    f.addOrder({.number = u"SD-1"_s, .review = ReviewState::Reviewed});
    f.addLine({.number = u"SD-1"_s, .name = u"平开窗框"_s, .code = u"KC-60"_s, .size = 5.8, .itemNum = 10, .weight = 2});
    f.addOrder({.number = u"SD-2"_s, .kind = 1, .review = ReviewState::Reviewed, .project = u"滨江一号"_s});
    f.addLine({.number = u"SD-2"_s, .name = u"执手"_s, .code = u"ZS-1"_s, .size = 1, .itemNum = 4, .weight = 2});
    f.addLine({.number = u"SD-2"_s, .name = u"合页"_s, .code = u"HY-1"_s, .size = 1, .itemNum = 8, .weight = 2});
}

} // namespace

class TestOrderDeletion final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void dateTextHasNoLeadingZeros_data();
    void dateTextHasNoLeadingZeros();
    void markRestoreAndDeleteForGood();
    void markingTwiceKeepsTheFirstMarking();
    void permanentDeletionRefusals();
    void reasonDialog();
    void failedHistoryLeavesTheOrder();
};

void TestOrderDeletion::cleanup()
{
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

void TestOrderDeletion::dateTextHasNoLeadingZeros_data()
{
    // The rows cover single-digit parts losing their zero, midnight giving 0:0:0, and milliseconds
    // (999) being dropped.
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    QTest::newRow("9 March 08:05:02") << QDateTime(QDate(2026, 3, 9), QTime(8, 5, 2)) << u"2026-3-9 8:5:2"_s;
    QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0)) << u"2026-1-1 0:0:0"_s;
    QTest::newRow("two digits everywhere") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999))
                                           << u"2026-12-31 23:59:59"_s;
}

void TestOrderDeletion::dateTextHasNoLeadingZeros()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    QCOMPARE(DeletionDateText(when), text);
}

void TestOrderDeletion::markRestoreAndDeleteForGood()
{
    OrderPageFixture f(9);
    REQUIRE_TEST_DB(f.db);
    seed(f);
    MessageRecorder recorder;
    QVERIFY(f.showAfterLogin());
    // SD-2, added after SD-1, is listed first.
    QCOMPARE(entries(f.field(Field::OrderId)), (QStringList{u"SD-2"_s, u"SD-1"_s}));
    OrderDeletion deletion(f.ctx, *f.page);

    // Mark SD-1: asked, marked with the account id and a date without leading zeros.
    f.field(Field::OrderId)->setEditText(u"SD-1"_s);
    // Yes answers the question and Ok the success notice.
    recorder.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    deletion.softDelete();
    QCOMPARE(recorder.texts(),
             (QStringList{u"是否要删除订单[SD-1]？\r\n*此操作不会真正删除订单，只会给订单加上删除标记。"_s,
                          u"订单删除成功！"_s}));
    QCOMPARE(recorder.boxes()[0].style, int(MsgStyle::ExclamationYesNo));
    QCOMPARE(recorder.boxes()[1].style, int(MsgStyle::InformationOk));
    // The mark joins status 1, the account id and a date text without leading zeros.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cDeleteStatus,'|',cDelRole,'|',cDelDate) FROM House_TblOrderId "
                         u"WHERE cOrderId='SD-1';"_s),
             u"1|clerk|2026-5-6 7:8:9"_s);
    // The marked order keeps its place in the choice with DeletedMark appended, and the current
    // text follows it.
    QCOMPARE(entries(f.field(Field::OrderId)), (QStringList{u"SD-2"_s, u"SD-1"_s + DeletedMark}));
    QCOMPARE(f.field(Field::OrderId)->currentText(), u"SD-1"_s + DeletedMark);

    // Restore it from the window: search all marked orders, choose, confirm.
    recorder.clear();
    Modals modals;
    modals.steps << [&](QDialog &dialog) -> int {
        auto &w = static_cast<RestoreOrdersWindow &>(dialog);
        w.resize(550, 380);
        // QVERIFY and QCOMPARE return from the enclosing function on failure, so they run inside
        // immediately called lambdas because this step must return an int.
        [&] { QVERIFY(!w.keywordBox()->isEnabled()); }();
        // At index 0 the keyword box stays disabled; index 1 enables it.
        w.fieldChoice()->setCurrentIndex(1);
        [&] { QVERIFY(w.keywordBox()->isEnabled()); }();
        // The lowercase keyword still finds SD-1, and only SD-1 because SD-2 carries no mark.
        w.keywordBox()->setText(u"sd-"_s);
        w.searchButton()->click();
        ReportList *list = w.resultList();
        [&] {
            QCOMPARE(list->rowCount(), 1);
            QCOMPARE(list->listModel()->rowAt(0).texts.toList(),
                     (QStringList{u"SD-1"_s, u"阳光花园"_s, u"门窗"_s, u"clerk"_s, u"2026-5-6 7:8:9"_s}));
            QCOMPARE(list->listModel()->columns()[4].header, u"删除时间"_s);
        }();
        // Nothing chosen yet.
        w.restoreButton()->click();
        // With a row chosen, restore asks for confirmation, reports success and drops the row from
        // the list.
        list->setCurrentIndex(list->listModel()->index(0, 0));
        w.restoreButton()->click();
        [&] { QCOMPARE(list->rowCount(), 0); }();
        // Searching again finds nothing.
        w.searchButton()->click();
        // A search that finds nothing leaves the list with a single column.
        [&] { QCOMPARE(list->listModel()->columns().size(), 1); }();
        w.cancelButton()->click();
        return w.result();
    };
    // Four Ok answers for four boxes: nothing chosen, the confirmation, the success notice and the
    // empty search.
    recorder.answer({MsgAnswer::Ok, MsgAnswer::Ok, MsgAnswer::Ok, MsgAnswer::Ok});
    deletion.openRestoreWindow();
    QCOMPARE(modals.opened, 1);
    QCOMPARE(recorder.texts(), (QStringList{u"请选择需要恢复的订单！"_s, u"确定要恢复订单[SD-1]吗？"_s, u"恢复成功！"_s,
                                            u"没有查询到相关记录，请更换搜索条件。"_s}));
    QCOMPARE(recorder.boxes()[1].style, int(MsgStyle::ExclamationOkCancel));
    // Restoring resets the status to 0 but leaves cDelRole as it was.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cDeleteStatus,'|',cDelRole) FROM House_TblOrderId WHERE cOrderId='SD-1';"_s),
             u"0|clerk"_s);

    // Delete SD-2 for good with a reason that holds a quote and a line break.
    recorder.clear();
    // The reason holds a quote, a line break, a backslash and a percent sign, characters that
    // break a spliced statement or a format string.
    const QString reason = u"客户's 取消\n重复录入 \\ 50%"_s;
    f.field(Field::OrderId)->setCurrentIndex(0);
    // The reason dialog comes before the question box, as permanentDeletionRefusals shows when
    // closing it ends the deletion.
    modals.steps << giveReason(reason);
    recorder.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    deletion.permanentDelete();
    QCOMPARE(recorder.boxes().size(), 2);
    QCOMPARE(recorder.boxes()[0].text,
             u"是否要删除订单号[SD-2]？\r\n工程名称：滨江一号\r\n项目名称：门窗\r\n\r\n*警告：成功删除后将会从数据库中抹去该订单主体信息和详细信息，且无法恢复，请谨慎操作，如无必须，请选择【删除订单】选项。"_s);
    QCOMPARE(recorder.boxes()[1].text, u"永久性删除订单成功！"_s);
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderId WHERE cOrderId='SD-2';"_s), u"0"_s);
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo WHERE cOrderId='SD-2';"_s), u"0"_s);
    // The history row stores the delete time with zero padding and milliseconds, unlike the mark
    // date, and the user's name rather than the account id.
    QCOMPARE(f.db.scalar(u"SELECT CONCAT_WS('|',cOrderId,cProjectName,cClass,cDateMake,cDeleteDate,cDelRole) FROM "
                         u"House_TblDeleteHistory;"_s),
             u"SD-2|滨江一号|1|2026-05-01|2026-05-06 07:08:09:010|王芳"_s);
    QCOMPARE(f.db.scalar(u"SELECT cDelText FROM House_TblDeleteHistory;"_s), reason);
    // The clipboard holds the statement with the values as typed.
    QCOMPARE(QApplication::clipboard()->text(),
             u"INSERT INTO House_TblDeleteHistory (cOrderId, cProjectName, cProductName, cManufactor, cMakePeople, "
             u"cDateMake, cOrderStatus, cClass, cOrderText, cDeleteDate, cDelRole, cDelText) VALUES ('SD-2','滨江一号',"
             u"'门窗','坚美','李工','2026-05-01','0','1','','2026-05-06 07:08:09:010','王芳','"_s
                 + reason + u"');"_s);
    // The page moved on to the remaining order.
    QCOMPARE(f.page->header().orderNumber(), u"SD-1"_s);
    QCOMPARE(entries(f.field(Field::OrderId)), QStringList{u"SD-1"_s});

    // The deleted-order search finds it, the reason under "删除备注".
    DeletedSearchPage search(f.ctx);
    search.keywordBox()->setText(u"重复录入"_s);
    search.startSearch();
    // The search finishes asynchronously, so the test polls isSearching for at most 20 seconds.
    QDeadlineTimer deadline(20000);
    while (search.isSearching() && !deadline.hasExpired())
        QTest::qWait(5);
    QCOMPARE(search.resultList()->rowCount(), 1);
    QCOMPARE(search.resultList()->text(0, 0), u"SD-2"_s);
    // Column 10 of the deleted-order list holds the reason.
    QCOMPARE(search.resultList()->text(0, 10), reason);
    QCOMPARE(recorder.boxes().size(), 2);
}

void TestOrderDeletion::markingTwiceKeepsTheFirstMarking()
{
    OrderPageFixture f(3);
    REQUIRE_TEST_DB(f.db);
    seed(f);
    // SD-1 is marked by another account before the page loads, so its entry in the choice carries
    // no mark.
    f.db.exec(u"UPDATE House_TblOrderId SET cDeleteStatus=1, cDelRole='admin', cDelDate='2026-1-2 3:4:5' "
              u"WHERE cOrderId='SD-1';"_s);
    MessageRecorder recorder;
    QVERIFY(f.showAfterLogin());
    OrderDeletion deletion(f.ctx, *f.page);
    // Marked elsewhere: the first marking's date is shown and kept.
    f.field(Field::OrderId)->setEditText(u"SD-1"_s);
    recorder.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    deletion.softDelete();
    // The stored marking is kept, and cDelRole stays admin.
    QCOMPARE(recorder.lastText(), u"此订单于[2026-1-2 3:4:5]已被删除！"_s);
    QCOMPARE(f.db.scalar(u"SELECT cDelRole FROM House_TblOrderId WHERE cOrderId='SD-1';"_s), u"admin"_s);

    // The choice shows a marked entry whose mark was lifted elsewhere: marked again, entries unchanged.
    f.db.exec(u"UPDATE House_TblOrderId SET cDeleteStatus=0 WHERE cOrderId='SD-1';"_s);
    f.field(Field::OrderId)->setEditText(u"SD-1"_s + DeletedMark);
    const QStringList before = entries(f.field(Field::OrderId));
    recorder.clear();
    recorder.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    deletion.softDelete();
    QCOMPARE(recorder.texts(),
             (QStringList{u"是否要删除订单[SD-1 ]？\r\n*此操作不会真正删除订单，只会给订单加上删除标记。"_s,
                          u"订单删除成功！"_s}));
    QCOMPARE(f.db.scalar(u"SELECT CONCAT(cDeleteStatus,cDelRole) FROM House_TblOrderId WHERE cOrderId='SD-1';"_s),
             u"1clerk"_s);
    // The entry already carried the mark, so the choice is left unchanged.
    QCOMPARE(entries(f.field(Field::OrderId)), before);

    // No answers Yes: nothing happens; an unknown number is said.
    recorder.clear();
    f.field(Field::OrderId)->setEditText(u"SD-9"_s);
    // Answering No shows only the question; the second attempt shows the question and then the
    // not-found notice, three boxes in all.
    recorder.answer({MsgAnswer::No});
    deletion.softDelete();
    recorder.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    deletion.softDelete();
    QCOMPARE(recorder.texts().last(), u"找不到要删除的订单号！"_s);
    QCOMPARE(recorder.boxes().size(), 3);

    // A level lowered on the server below 3 is refused.
    f.db.exec(u"UPDATE House_TblAccount SET cLev=2;"_s);
    f.field(Field::OrderId)->setEditText(u"SD-2"_s);
    recorder.clear();
    recorder.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    deletion.softDelete();
    QCOMPARE(recorder.lastText(), u"帐号权限不足！"_s);
    QCOMPARE(f.db.scalar(u"SELECT cDeleteStatus FROM House_TblOrderId WHERE cOrderId='SD-2';"_s), u"0"_s);
}

void TestOrderDeletion::permanentDeletionRefusals()
{
    OrderPageFixture f(9);
    REQUIRE_TEST_DB(f.db);
    seed(f);
    MessageRecorder recorder;
    QVERIFY(f.showAfterLogin());
    OrderDeletion deletion(f.ctx, *f.page);
    Modals modals;

    // The reason dialog closed: nothing deleted.
    modals.steps << [](QDialog &dialog) {
        static_cast<DeleteReasonDialog &>(dialog).cancelButton()->click();
        return dialog.result();
    };
    // Only the notice that no reason was given is shown, so one Ok answer is enough.
    recorder.answer({MsgAnswer::Ok});
    deletion.permanentDelete();
    QCOMPARE(recorder.lastText(), u"删除失败，没有写删除原因！"_s);

    // Answered No: nothing deleted.
    modals.steps << giveReason(u"x"_s);
    recorder.answer({MsgAnswer::No});
    deletion.permanentDelete();
    // After No, the question is the last box shown.
    QVERIFY(recorder.lastText().startsWith(u"是否要删除订单号[SD-2]"_s));

    // A marked order says so in the question.
    f.db.exec(u"UPDATE House_TblOrderId SET cDeleteStatus=1 WHERE cOrderId='SD-2';"_s);
    modals.steps << giveReason(u"x"_s);
    recorder.answer({MsgAnswer::No});
    deletion.permanentDelete();
    QVERIFY(recorder.lastText().contains(u"\r\n*此订单已被印上删除标记！\r\n\r\n*警告："_s));

    // The level read again from the server decides.
    f.db.exec(u"UPDATE House_TblAccount SET cLev=8;"_s);
    modals.steps << giveReason(u"x"_s);
    recorder.answer({MsgAnswer::Ok});
    deletion.permanentDelete();
    QCOMPARE(recorder.lastText(), u"权限不足，无法永久性删除订单！"_s);
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderId;"_s), u"2"_s);
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblDeleteHistory;"_s), u"0"_s);
    // Four attempts, each with one reason dialog and one box.
    QCOMPARE(modals.opened, 4);
    QCOMPARE(recorder.boxes().size(), 4);
}

void TestOrderDeletion::reasonDialog()
{
    DeleteReasonDialog dialog;
    QCOMPARE(dialog.windowTitle(), u"删除原因..."_s);
    // Confirm stays disabled while the reason is empty or only whitespace.
    QVERIFY(!dialog.confirmButton()->isEnabled());
    dialog.reasonBox()->setPlainText(u"  \n  "_s);
    QVERIFY(!dialog.confirmButton()->isEnabled());
    MessageRecorder recorder;
    recorder.answer({MsgAnswer::Ok});
    // Calling confirm directly still refuses the whitespace reason with a prompt and leaves
    // reason() empty.
    dialog.confirm();
    QCOMPARE(recorder.texts(), QStringList{u"请输入删除原因！"_s});
    QCOMPARE(dialog.reason(), QString());
    dialog.reasonBox()->setPlainText(u" 第一行\n第二行 "_s);
    QVERIFY(dialog.confirmButton()->isEnabled());
    dialog.confirmButton()->click();
    // The reason is kept exactly as typed, with no trimming.
    QCOMPARE(dialog.reason(), u" 第一行\n第二行 "_s);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestOrderDeletion::failedHistoryLeavesTheOrder()
{
    OrderPageFixture f(9);
    REQUIRE_TEST_DB(f.db);
    seed(f);
    MessageRecorder recorder;
    QVERIFY(f.showAfterLogin());
    OrderDeletion deletion(f.ctx, *f.page);
    Modals modals;
    // Renaming the history table makes the history insert fail.
    f.db.adminExec(u"RENAME TABLE House_TblDeleteHistory TO Gone;"_s);
    modals.steps << giveReason(u"原因"_s);
    recorder.answer({MsgAnswer::Yes, MsgAnswer::Ok});
    deletion.permanentDelete();
    QCOMPARE(recorder.boxes().size(), 2);
    QVERIFY(recorder.lastText().startsWith(u"删除失败！\r\n"_s));
    // Header and lines are still there: the three statements run as one.
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderId WHERE cOrderId='SD-2';"_s), u"1"_s);
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo WHERE cOrderId='SD-2';"_s), u"2"_s);
    // The choice keeps both orders after the failure.
    QCOMPARE(entries(f.field(Field::OrderId)), (QStringList{u"SD-2"_s, u"SD-1"_s}));
}

QTEST_MAIN(TestOrderDeletion)
#include "tst_orderdeletion.moc"
