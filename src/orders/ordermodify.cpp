/*
 * Builds the texts that close a modification and that warn a low-level account before one, and
 * runs the header modification. That run goes in a fixed order: local checks on the header texts,
 * a confirmation, the account check, a server read of the order, then the store. Each step shows
 * its own message and returns false on failure, so the header is stored only after every earlier
 * step passed.
 */
#include "ordermodify.h"

#include "orders/ordersubmit.h"

#include "accounts/accountcheck.h"
#include "orders/orderstore.h"
#include "orders/ordertypes.h"
#include "ui/messagebox.h"
#include "ui/query.h"

using namespace Qt::StringLiterals;

QString ModifySummaryText(const QString &orderNumber, const LineRunSummary &summary)
{
    // Each count follows its label on a new line ("\r\n"), and LostLinesText's part for the
    // summary closes the text.
    return u"修改订单["_s + orderNumber + u"]结束！\r\n成功："_s + QString::number(summary.succeeded)
           + u"\r\n失败："_s + QString::number(summary.failed) + u"\r\n新增："_s
           + QString::number(summary.inserted) + LostLinesText(summary, u"确定修改(&E)"_s);
}

QString ArrivedColumnNoticeText(int level)
{
    return u"当前帐号等级为"_s + QString::number(level) + u"，将无法修改已到数量一列，请点击确定开始提交修改。"_s;
}

namespace {

bool isBlank(const QString &text)
{
    // Only the space character is removed: "   " is blank, but a tab counts as content.
    return QString(text).remove(u' ').isEmpty();
}

} // namespace

bool ModifyOrderHeader(AppContext &context, QWidget *owner, const QString &numberText, const OrderHeader &header)
{
    // Every check is evaluated up front, but only the first failing one in this order is shown.
    const struct {
        bool failed;
        QString text;
    } checks[] = {
        {isBlank(header.ProjectName), u"工程名不能为空！"_s},
        {isBlank(header.ProductName), u"项目名不能为空！"_s},
        {numberText.contains(u"(已删除)"_s), u"此订单号已被删除！"_s},
        {isBlank(header.MakePeople), u"制单人不能为空！"_s},
        {isBlank(header.Manufactor), u"供货厂家不能为空！"_s},
        {isBlank(header.DateReg), u"订货日期不能为空！"_s},
    };
    for (const auto &check : checks) {
        if (check.failed) {
            ShowMessageBox(owner, check.text, MsgStyle::ExclamationOk);
            return false;
        }
    }
    if (ShowMessageBox(owner, u"是否修改订单主体信息？"_s, MsgStyle::ExclamationYesNo) != MsgAnswer::Yes)
        return false;
    if (!VerifyCurrentAccount(context, owner, Operation::ModifyOrderHeader))
        return false;

    DbSession &db = *context.db;
    const QString failed = u"修改订单主体信息失败！\r\n"_s;
    // The server knows the number without DeletedMark, while messages quote the field as shown.
    QString number = numberText;
    number.remove(DeletedMark);
    const OrderStore::HeaderReading order = OrderStore::ReadHeader(db, number);
    if (!order.queryOk) {
        ReportDbError(owner, failed, order.error);
        return false;
    }
    if (!order.found()) {
        ShowMessageBox(owner, u"找不到订单号["_s + numberText + u"]，请重试！"_s, MsgStyle::ExclamationOk);
        return false;
    }
    // The server is asked again because the shown fields may be stale: a deletion or completion
    // since loading still blocks the store.
    if (order.header.DeleteStatus > 0) {
        ShowMessageBox(owner, u"此订单已被删除，无法修改主体信息。"_s, MsgStyle::ExclamationOk);
        return false;
    }
    if (order.header.New == ReviewState::Completed) {
        ShowMessageBox(owner, u"此订单已完成，无法修改主体信息。"_s, MsgStyle::ExclamationOk);
        return false;
    }
    const OrderStore::Updating stored = OrderStore::StoreHeaderChanges(db, number, header);
    if (!stored.ok) {
        ReportDbError(owner, failed, stored.error);
        return false;
    }
    ShowMessageBox(owner, u"修改订单主体信息成功！"_s, MsgStyle::InformationOk);
    return true;
}
