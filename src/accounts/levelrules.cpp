#include "levelrules.h"

#include <array>

#include "ui/messagebox.h"

namespace {

const QString NotAllowed = QStringLiteral("帐号权限不足！");
const QString CheckFailed = QStringLiteral("验证帐号失败！\r\n");
const QString NoMatch = QStringLiteral("登录用户名和密码不匹配！");
const QString Disabled = QStringLiteral("帐号已被禁用，无法操作！");

// The guard of changes that carry no texts of their own: the remembered level, then the
// fresh level, both refused with the same text, and an account disabled on the server.
LevelRule plainGuard(Operation op, int level)
{
    return {op, level, NotAllowed, MsgStyle::ExclamationOk, true, CheckFailed, MsgStyle::ExclamationOk, NoMatch,
            Disabled, NotAllowed, false, false};
}

LevelRule buttonOnly(Operation op, int level)
{
    return {op, level, {}, MsgStyle::ExclamationOk, false, {}, MsgStyle::ExclamationOk, {}, {}, {}, false, false};
}

const std::array<LevelRule, 21> &rules()
{
    static const std::array<LevelRule, 21> table = {{
        plainGuard(Operation::StoreOrderHeader, 2),
        plainGuard(Operation::SubmitOrderLines, 2),
        buttonOnly(Operation::PrintOrder, 2),
        {Operation::ModifyOrderHeader, 2, {}, MsgStyle::ExclamationOk, true,
         QStringLiteral("修改订单主体信息失败！\r\n"), MsgStyle::ExclamationOk,
         QStringLiteral("帐号已被禁用，无法修改主体信息。"), QStringLiteral("帐号已被禁用，无法修改主体信息。"),
         QStringLiteral("帐号权限不足，无法修改主体信息。"), true, true},
        {Operation::ModifyOrderLines, 2, {}, MsgStyle::ExclamationOk, true, QStringLiteral("修改失败！\r\n"),
         MsgStyle::ExclamationOk, QStringLiteral("修改失败！\r\n登录用户名和密码不匹配！"), Disabled,
         QStringLiteral("修改失败，帐号权限等级不足，请联系系统管理员。"), false, false},
        buttonOnly(Operation::EditArrivedQuantity, 4),
        {Operation::ReviewOrder, 2, QStringLiteral("帐号权限不足，无法审核新订单！"), MsgStyle::ExclamationOk, true,
         QStringLiteral("审核新订单失败！\r\n"), MsgStyle::Ok, QStringLiteral("用户名不存在或密码错误！"),
         QStringLiteral("帐号已被禁用，无法操作！"), QStringLiteral("帐号权限不足，无法审核新订单！"), false, false},
        plainGuard(Operation::SoftDeleteOrder, 3),
        plainGuard(Operation::RestoreOrder, 3),
        {Operation::PermanentDeleteOrder, 9, {}, MsgStyle::ExclamationOk, true,
         QStringLiteral("永久性删除订单失败！\r\n"), MsgStyle::ExclamationOk,
         QStringLiteral("验证登录用户名和密码不匹配！"), Disabled, QStringLiteral("权限不足，无法永久性删除订单！"), true,
         false},
        {Operation::CreateRequisition, 2, NotAllowed, MsgStyle::StopOk, true, CheckFailed, MsgStyle::ExclamationOk,
         NoMatch, Disabled, NotAllowed, true, false},
        {Operation::DeleteRequisition, 9, QStringLiteral("权限不足！"), MsgStyle::StopOk, true,
         QStringLiteral("删除领料单失败！\r\n"), MsgStyle::ExclamationOk, QStringLiteral("验证登录用户名和密码不匹配！"),
         Disabled, QStringLiteral("权限不足，无法删除领料单！"), true, false},
        {Operation::ResetInitialOrderNumber, 9, {}, MsgStyle::ExclamationOk, true, QStringLiteral("修改失败！\r\n"),
         MsgStyle::ExclamationOk, QStringLiteral("修改失败，找不到对应帐号，或密码错误！"),
         QStringLiteral("修改失败，帐号已被禁用！"), QStringLiteral("修改失败，权限不足！"), true, false},
        buttonOnly(Operation::UnrestrictedSettings, 9),
        buttonOnly(Operation::ReminderAfterLogin, 2),
        {Operation::ChangeOrderStatus, 2, NotAllowed, MsgStyle::ExclamationOk, true,
         QStringLiteral("修改订单状态失败！\r\n"), MsgStyle::ExclamationOk, NoMatch, Disabled, NotAllowed, false,
         false},
        plainGuard(Operation::ModifyRequisitionHeader, 1),
        plainGuard(Operation::StoreRequisitionLines, 1),
        plainGuard(Operation::ModifyRequisitionLines, 1),
        plainGuard(Operation::DeleteRequisitionLines, 1),
        plainGuard(Operation::PostMessage, 1),
    }};
    return table;
}

} // namespace

const LevelRule &RuleFor(Operation op)
{
    for (const LevelRule &rule : rules()) {
        if (rule.operation == op)
            return rule;
    }
    Q_UNREACHABLE();
}

int RequiredLevel(Operation op)
{
    return RuleFor(op).requiredLevel;
}

bool LevelAllows(int level, Operation op)
{
    return level >= RequiredLevel(op);
}

LoginGating GatingForLevel(int level)
{
    LoginGating gating;
    gating.orderButtons = level >= 2;
    gating.softDeleteMenus = level >= 3;
    gating.permanentDelete = level >= 9;
    return gating;
}
