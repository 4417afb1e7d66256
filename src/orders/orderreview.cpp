/*
 * Runs the order page's review, status-change and arrived-totals actions, each as a chain of
 * guards that stops at the first failure with its own message box and a false or early return.
 * ReviewOrder and ChangeOrderStatus read the header through OrderStore::ReadHeader, refuse
 * missing, deleted or completed orders, and only then write through OrderStore. ShowArrivedTotals
 * reads the stored lines of one grid row, sums them into ArrivedTotals and shows the text
 * ArrivedTotalsText builds.
 */
#include "orderreview.h"

#include "accounts/accountcheck.h"
#include "ui/appcontext.h"
#include "ui/progressbox.h"
#include "base/texthelpers.h"
#include "orders/orderstore.h"
#include "ui/query.h"
#include "orders/ordergridrules.h"
#include "orders/ordertypes.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

namespace {

// Strips every occurrence of DeletedMark, so a number picked from a list with the mark appended
// matches the stored cOrderId.
QString withoutMark(QString number)
{
    return number.remove(DeletedMark);
}

} // namespace

bool ReviewOrder(AppContext &context, QWidget *owner, const QString &numberText, int state,
                 const std::function<void(const QString &, int)> &onReviewed)
{
    if (numberText.isEmpty()) {
        ShowMessageBox(owner, OrderNumberMissingText, MsgStyle::ExclamationOk);
        return false;
    }
    const QString number = withoutMark(numberText);
    // The line about rights is for an account whose level may not allow the review; an account
    // that has the level is not told it may lack it.
    const QString rightsNote = LevelAllows(context.user.Level, Operation::ReviewOrder)
                                   ? QString()
                                   : u"\r\n*进行此操作需要有足够的权限等级"_s;
    // Answering anything but Yes returns before the account is checked or the order is read.
    if (ShowMessageBox(owner, u"是否审核订单["_s + number + u"]？"_s + rightsNote, MsgStyle::QuestionYesNo)
        != MsgAnswer::Yes)
        return false;
    // The checked account row supplies the reviewer name that StoreReview stores below.
    const AccountCheck account = CheckCurrentAccount(context, Operation::ReviewOrder);
    if (!account.passed()) {
        ShowMessageBox(owner, account.message, account.style);
        return false;
    }

    DbSession &db = *context.db;
    const OrderStore::HeaderReading order = OrderStore::ReadHeader(db, number);
    if (!order.queryOk) {
        ReportDbError(owner, u"审核新订单前查询失败！\r\n"_s, order.error, MsgStyle::Ok);
        return false;
    }
    QString refusal;
    // The first failing test gives the refusal: a missing record is reported before completion or
    // deletion, and a completed order before a deleted one.
    if (!order.found())
        refusal = u"审核的订单编号["_s + number + u"]记录不存在！"_s;
    else if (order.header.New == ReviewState::Completed)
        refusal = u"此订单已完成，无法审核！"_s;
    else if (order.header.DeleteStatus >= 1)
        refusal = u"此订单已被删除，无法审核！"_s;
    if (!refusal.isEmpty()) {
        ShowMessageBox(owner, refusal, MsgStyle::ExclamationOk);
        return false;
    }
    // Only state 5 gets this second question, since storing it freezes the order; any other state
    // is stored after the first answer.
    const bool completing = state == ReviewState::Completed;
    if (completing
        && ShowMessageBox(owner,
                          u"注意：当前审核订单环节为已完成，此操作执行成功后此订单将无法进行修改，审核等操作，是否继续？"_s,
                          MsgStyle::ExclamationYesNo)
               != MsgAnswer::Yes)
        return false;

    const OrderStore::Updating reviewed =
        OrderStore::StoreReview(db, number, state, account.row.name, context.timestamp());
    if (!reviewed.ok) {
        ReportDbError(owner, u"审核失败！\r\n"_s, reviewed.error, MsgStyle::Ok);
        return false;
    }
    // The callback runs only when it is set, after the write succeeded and before the success
    // message; a failed write never reaches it.
    if (onReviewed)
        onReviewed(number, state);
    ShowMessageBox(owner, u"审核订单成功！"_s, MsgStyle::InformationOk);
    return true;
}

bool ChangeOrderStatus(AppContext &context, QWidget *owner, const QString &numberText, int status)
{
    // Empty or spaces-only text returns false without any message, unlike ReviewOrder, which
    // reports an empty number.
    if (QString(numberText).remove(u' ').isEmpty())
        return false;
    const QString number = withoutMark(numberText);
    // A status change is a change of the order: the account is checked on the server first.
    if (!VerifyCurrentAccount(context, owner, Operation::ChangeOrderStatus))
        return false;
    DbSession &db = *context.db;
    const OrderStore::HeaderReading order = OrderStore::ReadHeader(db, number);
    if (!order.queryOk) {
        ReportDbError(owner, u"修改订单状态失败！\r\n"_s, order.error);
        return false;
    }
    QString refusal;
    if (!order.found())
        refusal = u"找不到相应订单编号！"_s;
    else if (order.header.DeleteStatus > 0)
        refusal = u"此订单已被删除，无法修改状态。"_s;
    else if (order.header.New == ReviewState::Completed)
        refusal = u"此订单已完成，无法修改状态。"_s;
    if (!refusal.isEmpty()) {
        ShowMessageBox(owner, refusal, MsgStyle::ExclamationOk);
        return false;
    }
    // The progress box is hidden before the result is tested, so neither closing message shows
    // under it.
    ShowProgressBox(context.mainWindow);
    const OrderStore::Updating stored = OrderStore::StoreOrderStatus(db, number, status);
    HideProgressBox(context.mainWindow);
    if (!stored.ok) {
        ReportDbError(owner, u"修改订单状态失败！CODE:2\r\n"_s, stored.error);
        return false;
    }
    ShowMessageBox(owner, u"修改订单状态成功！"_s, MsgStyle::InformationOk);
    return true;
}

// Example: ordered 105 and arrived 110 give an open total of -5, which the text marks as a
// surplus.
QString ArrivedTotalsText(const OrderRowData &row, const ArrivedTotals &totals)
{
    return u"查询完毕！\r\n所查询的["_s + row.cell(OrderColumn::ItemName) + u"(编号:"_s + row.cell(OrderColumn::ItemId)
           + u" 规格:"_s + row.cell(OrderColumn::Size) + u")]数量情况如下：\r\n所订总数："_s
           + FormatCount(totals.ordered) + u"  已到总数："_s + FormatCount(totals.arrived)
           + u"  未到总数："_s + FormatCount(totals.open()) + u"(负数表示有多出来的数量)"_s;
}

void ShowArrivedTotals(AppContext &context, QWidget *owner, const QString &numberText, const OrderRowData &row)
{
    const QString missing = u"所查询的材料或配件不存在记录！"_s;
    // A row typed on the page stands for no stored line, whatever number its heading shows.
    if (!row.storedNo) {
        ShowMessageBox(owner, missing, MsgStyle::ExclamationOk);
        return;
    }
    // The lookup is narrowed by the row's stored line number, its name, its id and the leading
    // number of its size text.
    const OrderStore::LinesReading found =
        OrderStore::ReadArrivedLines(*context.db, withoutMark(numberText), *row.storedNo, row.cell(OrderColumn::ItemName),
                                     row.cell(OrderColumn::ItemId), ReadLeadingNumber(row.cell(OrderColumn::Size)));
    if (!found.ok) {
        ReportDbError(owner, u"查询失败！\r\n"_s, found.error);
        return;
    }
    // Zero matching lines are reported with the same text as a row that has no stored line.
    if (found.lines.isEmpty()) {
        ShowMessageBox(owner, missing, MsgStyle::ExclamationOk);
        return;
    }
    ArrivedTotals totals;
    for (const OrderLine &line : found.lines) {
        // Each line counts its ordered plus extra pieces; the first operand is converted to
        // WideCount, so the addition is done in WideCount.
        totals.ordered += WideCount(line.ItemNum) + line.AttachNum;
        totals.arrived += line.ToNum;
    }
    ShowMessageBox(owner, ArrivedTotalsText(row, totals), MsgStyle::InformationOk);
}
