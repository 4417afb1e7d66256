#include "orderreview.h"

#include "accounts/accountcheck.h"
#include "ui/appcontext.h"
#include "ui/progressbox.h"
#include "db/dbsession.h"
#include "ui/query.h"
#include "db/sql.h"
#include "orders/orderqueries.h"
#include "base/texthelpers.h"
#include "orders/ordergridrules.h"
#include "orders/ordertypes.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

namespace {

QString withoutMark(QString number)
{
    return number.remove(DeletedMark);
}

QString orderSql(const DbSession &db, const QString &number)
{
    return OrderSql::OrderByNumber(db, number);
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
    if (ShowMessageBox(owner, u"是否审核订单["_s + number + u"]？\r\n*进行此操作需要有足够的权限等级"_s,
                       MsgStyle::QuestionYesNo)
        != MsgAnswer::Yes)
        return false;
    const AccountCheck account = CheckCurrentAccount(context, Operation::ReviewOrder);
    if (!account.passed()) {
        ShowMessageBox(owner, account.message, account.style);
        return false;
    }

    DbSession &db = *context.db;
    ResultSet order;
    QString error;
    if (!db.Query(orderSql(db, number), &order, &error)) {
        ReportDbError(owner, u"审核新订单前查询失败！\r\n"_s, error, MsgStyle::Ok);
        return false;
    }
    QString refusal;
    if (order.RowCount() == 0)
        refusal = u"审核的订单编号["_s + number + u"]记录不存在！"_s;
    else if (order.integer(u"cNew"_s) == ReviewState::Completed)
        refusal = u"此订单已完成，无法审核！"_s;
    else if (order.integer(u"cDeleteStatus"_s) >= 1)
        refusal = u"此订单已被删除，无法审核！"_s;
    if (!refusal.isEmpty()) {
        ShowMessageBox(owner, refusal, MsgStyle::ExclamationOk);
        return false;
    }
    const bool completing = state == ReviewState::Completed;
    if (completing
        && ShowMessageBox(owner,
                          u"注意：当前审核订单环节为已完成，此操作执行成功后此订单将无法进行修改，审核等操作，是否继续？"_s,
                          MsgStyle::ExclamationYesNo)
               != MsgAnswer::Yes)
        return false;

    const QString update =
        completing ? Sql(db,
                         u"UPDATE House_TblOrderId SET cNew=%1,cNewRole=%2,cNewDate=%3,cStatus=1 WHERE cOrderId=%4;"_s,
                         {state, account.row.name, context.timestamp(), number})
                   : Sql(db, u"UPDATE House_TblOrderId SET cNew=%1,cNewRole=%2,cNewDate=%3 WHERE cOrderId=%4;"_s,
                         {state, account.row.name, context.timestamp(), number});
    if (!db.Query(update, nullptr, &error)) {
        ReportDbError(owner, u"审核失败！\r\n"_s, error, MsgStyle::Ok);
        return false;
    }
    if (onReviewed)
        onReviewed(number, state);
    ShowMessageBox(owner, u"审核订单成功！"_s, MsgStyle::InformationOk);
    return true;
}

bool ChangeOrderStatus(AppContext &context, QWidget *owner, const QString &numberText, int status)
{
    if (QString(numberText).remove(u' ').isEmpty())
        return false;
    const QString number = withoutMark(numberText);
    // A status change is a change of the order: the account is checked on the server first.
    if (!VerifyCurrentAccount(context, owner, Operation::ChangeOrderStatus))
        return false;
    DbSession &db = *context.db;
    const QString failed = u"修改订单状态失败！\r\n"_s;
    ResultSet order;
    if (!RunQuery(db, owner, orderSql(db, number), failed, &order))
        return false;
    QString refusal;
    if (order.RowCount() == 0)
        refusal = u"找不到相应订单编号！"_s;
    else if (order.integer(u"cDeleteStatus"_s) > 0)
        refusal = u"此订单已被删除，无法修改状态。"_s;
    else if (order.integer(u"cNew"_s) == ReviewState::Completed)
        refusal = u"此订单已完成，无法修改状态。"_s;
    if (!refusal.isEmpty()) {
        ShowMessageBox(owner, refusal, MsgStyle::ExclamationOk);
        return false;
    }
    ShowProgressBox(context.mainWindow);
    QString error;
    const bool ok = db.Query(
        Sql(db, u"UPDATE House_TblOrderId SET cOrderStatus=%1 WHERE cOrderId=%2;"_s, {status, number}), nullptr,
        &error);
    HideProgressBox(context.mainWindow);
    if (!ok) {
        ReportDbError(owner, u"修改订单状态失败！CODE:2\r\n"_s, error);
        return false;
    }
    ShowMessageBox(owner, u"修改订单状态成功！"_s, MsgStyle::InformationOk);
    return true;
}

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
    DbSession &db = *context.db;
    const QString sql =
        Sql(db,
            u"SELECT * FROM House_TblOrderInfo WHERE cOrderId=%1 AND cNo=%2 AND cItemName=%3 AND cItemId=%4 "
            "AND cSize=%5;"_s,
            {withoutMark(numberText), *row.storedNo, row.cell(OrderColumn::ItemName), row.cell(OrderColumn::ItemId),
             ReadLeadingNumber(row.cell(OrderColumn::Size))});
    ResultSet lines;
    if (!RunQuery(db, owner, sql, u"查询失败！\r\n"_s, &lines))
        return;
    if (lines.RowCount() == 0) {
        ShowMessageBox(owner, missing, MsgStyle::ExclamationOk);
        return;
    }
    ArrivedTotals totals;
    for (quint64 i = 0; i < lines.RowCount(); ++i, lines.NextRow()) {
        totals.ordered += WideCount(lines.integer(u"cItemNum"_s)) + lines.integer(u"cAttachNum"_s);
        totals.arrived += lines.integer(u"cToNum"_s);
    }
    ShowMessageBox(owner, ArrivedTotalsText(row, totals), MsgStyle::InformationOk);
}
