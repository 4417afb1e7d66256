/*
 * Carries out the order page's deletion commands. softDelete and permanentDelete both switch to
 * page 0 and take the number from the page's order-id combo box with the deletion marker stripped.
 * They then ask the user, check the current account, call the deletion store and turn each outcome
 * status into a message. On success they fix up the combo box: softDelete relabels the item, while
 * permanentDelete removes it and loads the first remaining order. openRestoreWindow only runs
 * RestoreOrdersWindow modally.
 */
#include "orderdeletion.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>

#include "accounts/accountcheck.h"
#include "deletion/deletereasondialog.h"
#include "deletion/deletionstore.h"
#include "deletion/restoreorderswindow.h"
#include "orders/orderpage.h"
#include "orders/orderstore.h"
#include "orders/ordertypes.h"
#include "ui/appcontext.h"
#include "ui/messagebox.h"
#include "ui/query.h"
#include "ui/modal.h"

using namespace Qt::StringLiterals;

namespace {
// Suffix shown after a marked order's number in the combo box; it is removed before any lookup so
// the store sees only the bare number.
const QString DeletedMarker = u"(已删除)"_s;
}

OrderDeletion::OrderDeletion(AppContext &context, OrderPage &page, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_page(page)
{
}

OrderDeletion::~OrderDeletion() = default;

QWidget *OrderDeletion::owner() const
{
    // Messages belong to the main window when the context has one, otherwise to whatever window
    // holds the order page.
    return m_context.mainWindow ? m_context.mainWindow : m_page.window();
}

void OrderDeletion::showEntryPage()
{
    // showPage may be empty in the context, in which case the command runs on the page already
    // shown.
    if (m_context.showPage)
        m_context.showPage(0);
}

void OrderDeletion::softDelete()
{
    showEntryPage();
    QComboBox *numbers = m_page.field(OrderPage::Field::OrderId);
    const QString shown = numbers->currentText();
    // A blank or whitespace-only number ends the command silently, whereas permanentDelete shows a
    // message in that case.
    if (shown.trimmed().isEmpty())
        return;
    // Every occurrence of the marker is removed, so "A001(已删除)" becomes "A001"; unlike in
    // permanentDelete, the text is not trimmed.
    const QString number = QString(shown).remove(DeletedMarker);
    if (ShowMessageBox(owner(),
                       u"是否要删除订单["_s + number + u"]？\r\n*此操作不会真正删除订单，只会给订单加上删除标记。"_s,
                       MsgStyle::ExclamationYesNo)
        != MsgAnswer::Yes)
        return;
    // The account is checked only after the user has said yes, so declining the question never
    // leads to a verification.
    if (!VerifyCurrentAccount(m_context, owner(), Operation::SoftDeleteOrder))
        return;
    const SoftDeleteOutcome out =
        SoftDeleteOrder(*m_context.db, number, m_context.user.AccountId, m_context.clock());
    // Each failure status shows its own text and returns; only Marked falls through to the success
    // path below.
    switch (out.status) {
    case SoftDeleteStatus::FindFailed:
        ReportDbError(owner(), u"删除失败！CODE:1\r\n"_s, out.error);
        return;
    case SoftDeleteStatus::NotFound:
        ShowMessageBox(owner(), u"找不到要删除的订单号！"_s, MsgStyle::ExclamationOk);
        return;
    case SoftDeleteStatus::StatusFailed:
        ReportDbError(owner(), u"删除前查询状态失败！\r\n"_s, out.error);
        return;
    case SoftDeleteStatus::AlreadyMarked:
        ShowMessageBox(owner(), u"此订单于["_s + out.markedDate + u"]已被删除！"_s, MsgStyle::ExclamationOk);
        return;
    case SoftDeleteStatus::UpdateFailed:
        ReportDbError(owner(), u"订单删除失败！\r\n"_s, out.error);
        return;
    case SoftDeleteStatus::Marked:
        break;
    }
    ShowMessageBox(owner(), u"订单删除成功！"_s, MsgStyle::InformationOk);
    // The match ignores case, so a typed "a001" finds the item "A001". That item is then
    // relabelled with the number as typed plus the marker, and only the first match is changed.
    const QString wanted = number.toLower();
    for (int i = 0; i < numbers->count(); ++i) {
        if (numbers->itemText(i).toLower() == wanted) {
            // Blocks the combo box's signals so that relabelling, reselecting and setting the edit
            // text reach no listener while they happen.
            const QSignalBlocker blocker(numbers);
            numbers->setItemText(i, number + DeletedMark);
            numbers->setCurrentIndex(i);
            numbers->setEditText(number + DeletedMark);
            break;
        }
    }
}

void OrderDeletion::openRestoreWindow()
{
    // The window lives on the stack and is destroyed once RunModalDialog returns.
    RestoreOrdersWindow window(m_context, owner());
    RunModalDialog(window);
}

void OrderDeletion::permanentDelete()
{
    showEntryPage();
    QComboBox *numbers = m_page.field(OrderPage::Field::OrderId);
    if (numbers->currentText().trimmed().isEmpty()) {
        ShowMessageBox(owner(), u"请输入订单编号。"_s, MsgStyle::ExclamationOk);
        return;
    }
    // The reason sits in m_pendingReason only while the dialog's answer is taken. It is then
    // copied out and cleared, so the member is empty again for the rest of the command. The
    // dialog's scope ends before any checks run.
    m_pendingReason.clear();
    {
        DeleteReasonDialog dialog(owner());
        RunModalDialog(dialog);
        m_pendingReason = dialog.reason();
    }
    const QString reason = m_pendingReason;
    m_pendingReason.clear();
    // An empty reason stops the deletion before the account is checked.
    if (reason.isEmpty()) {
        ShowMessageBox(owner(), u"删除失败，没有写删除原因！"_s, MsgStyle::ExclamationOk);
        return;
    }
    // CheckCurrentAccount shows nothing itself. On failure its message and style are shown here,
    // and on success its row's name is recorded as the deleter in the history row.
    const AccountCheck check = CheckCurrentAccount(m_context, Operation::PermanentDeleteOrder);
    if (!check.passed()) {
        ShowMessageBox(owner(), check.message, check.style);
        return;
    }
    // Here the number is also trimmed after the marker is removed, so "A001(已删除) " reads as
    // "A001".
    const QString number = QString(numbers->currentText()).remove(DeletedMarker).trimmed();
    // A failed query and a missing order are told apart. Both are checked before the question, so
    // the question can quote the stored project and product names.
    const OrderStore::HeaderReading reading = OrderStore::ReadHeader(*m_context.db, number);
    if (!reading.queryOk) {
        ReportDbError(owner(), u"查询欲被删除订单编号失败！\r\n"_s, reading.error);
        return;
    }
    const OrderHeader &order = reading.header;
    if (!reading.found()) {
        ShowMessageBox(owner(), u"找不到欲被删除订单编号！"_s, MsgStyle::ExclamationOk);
        return;
    }
    const QString warning = u"\r\n\r\n*警告：成功删除后将会从数据库中抹去该订单主体信息和详细信息，且无法恢复，请谨慎操作，"
                            u"如无必须，请选择【删除订单】选项。"_s;
    // A header whose DeleteStatus is nonzero gets an extra line saying it is already marked; the
    // warning about the deletion being final always ends the text.
    const QString question = u"是否要删除订单号["_s + order.OrderId + u"]？\r\n工程名称："_s + order.ProjectName
                             + u"\r\n项目名称："_s + order.ProductName
                             + (order.DeleteStatus != 0 ? u"\r\n*此订单已被印上删除标记！"_s + warning : warning);
    if (ShowMessageBox(owner(), question, MsgStyle::ExclamationYesNo) != MsgAnswer::Yes)
        return;

    // The history row is built from the header read above, the context's timestamp, the account
    // name and the reason, before anything is deleted.
    const DeleteHistoryRow history = HistoryRowFor(order, m_context.timestamp(), check.row.name, reason);
    const PermanentDeleteOutcome out = DeleteOrderForGood(*m_context.db, number, history);
    // The clipboard gets the history text whenever the store reports that it built the row, even
    // when the status below turns out to be NotFound or Failed.
    if (out.historyBuilt)
        QApplication::clipboard()->setText(DeleteHistoryText(history));
    switch (out.status) {
    case PermanentDeleteStatus::NotFound:
        ShowMessageBox(owner(), u"找不到欲被删除订单编号！"_s, MsgStyle::ExclamationOk);
        return;
    case PermanentDeleteStatus::Failed:
        ReportDbError(owner(), u"删除失败！\r\n"_s, out.error);
        return;
    case PermanentDeleteStatus::Deleted:
        break;
    }
    ShowMessageBox(owner(), u"永久性删除订单成功！"_s, MsgStyle::InformationOk);
    // The current index may not belong to the edit text when a number was typed. In that case the
    // item is looked up by text, with findText matching exactly and case-sensitively, and if
    // nothing matches, nothing is removed.
    int current = numbers->currentIndex();
    if (current < 0 || numbers->itemText(current) != numbers->currentText())
        current = numbers->findText(numbers->currentText());
    QString next;
    {
        const QSignalBlocker blocker(numbers);
        if (current >= 0)
            numbers->removeItem(current);
        // The first remaining item becomes current and is loaded. With an empty list, the edit
        // text is cleared and findOrders is called with an empty string.
        if (numbers->count() > 0) {
            numbers->setCurrentIndex(0);
            next = numbers->itemText(0);
        }
        numbers->setEditText(next);
    }
    m_page.findOrders(next);
}
