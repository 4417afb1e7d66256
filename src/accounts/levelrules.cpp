/*
 * Holds the single table of level rules and derives everything else from it: the lookups by
 * operation, the buttons enabled after login, and the one-line description of each account level.
 * Three helpers build the common shapes of entry, and entries with texts of their own are written
 * out in full. tasksGainedAt turns the table into the tasks first allowed at a given level, and
 * LevelDescription chains those tasks across levels.
 */
#include "levelrules.h"

#include <algorithm>
#include <array>

#include <QStringList>

#include "ui/messagebox.h"

namespace {

// Texts shared by several entries; each entry keeps its own copy of the QString.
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

// The guard of the account window: refused at once below level 9 by the level remembered at
// login, then by the row read again (a disabled account first).
LevelRule accountGuard(Operation op)
{
    static const QString NoRight = QStringLiteral("帐号权限不足，无法管理帐号！");
    return {op, HighestAccountLevel, NoRight, MsgStyle::ExclamationOk, true, CheckFailed, MsgStyle::ExclamationOk,
            NoMatch, Disabled, NoRight, true, false};
}

// An entry with a level only: it has no cached box, no re-read and no texts, so the level by
// itself decides.
LevelRule buttonOnly(Operation op, int level)
{
    return {op, level, {}, MsgStyle::ExclamationOk, false, {}, MsgStyle::ExclamationOk, {}, {}, {}, false, false};
}

// Built once, on the first call, as a function-local static. Each Operation appears exactly once.
// The order of the entries sets the order of the tasks in the level lines.
const std::array<LevelRule, 25> &rules()
{
    // Fields in order: operation, level, cached text, cached style, re-read, query-failed text,
    // its style, no-account text, disabled text, level-too-low text, status first, missing row as
    // disabled.
    static const std::array<LevelRule, 25> table = {{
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
        accountGuard(Operation::ManageAccounts),
        accountGuard(Operation::SetAccountLevel),
        accountGuard(Operation::SetAccountStatus),
        accountGuard(Operation::ResetAccountPassword),
    }};
    return table;
}

// What an operation lets a user do, as the level lines say it. Operations that the user sees as
// one task share a text. A switch, so that a new operation cannot go without one.
QString taskText(Operation op)
{
    switch (op) {
    case Operation::StoreOrderHeader:
    case Operation::SubmitOrderLines:
        return QStringLiteral("录入订单");
    case Operation::PrintOrder:
        return QStringLiteral("打印订单");
    case Operation::ModifyOrderHeader:
    case Operation::ModifyOrderLines:
        return QStringLiteral("修改订单");
    case Operation::EditArrivedQuantity:
        return QStringLiteral("修改已到数量");
    case Operation::ReviewOrder:
        return QStringLiteral("审核订单");
    case Operation::SoftDeleteOrder:
        return QStringLiteral("删除订单");
    case Operation::RestoreOrder:
        return QStringLiteral("恢复被删除的订单");
    case Operation::PermanentDeleteOrder:
        return QStringLiteral("永久性删除订单");
    case Operation::CreateRequisition:
        return QStringLiteral("录入新领料单");
    case Operation::DeleteRequisition:
        return QStringLiteral("删除领料单");
    case Operation::ResetInitialOrderNumber:
        return QStringLiteral("修改初始订单号");
    case Operation::UnrestrictedSettings:
        return QStringLiteral("修改服务器参数");
    case Operation::ReminderAfterLogin:
        return QStringLiteral("接收新订单提醒");
    case Operation::ChangeOrderStatus:
        return QStringLiteral("修改订单状态");
    case Operation::ModifyRequisitionHeader:
        return QStringLiteral("修改领料单");
    case Operation::StoreRequisitionLines:
    case Operation::ModifyRequisitionLines:
    case Operation::DeleteRequisitionLines:
        return QStringLiteral("编辑领料单明细");
    case Operation::PostMessage:
        return QStringLiteral("在留言板留言");
    case Operation::ManageAccounts:
    case Operation::SetAccountLevel:
    case Operation::SetAccountStatus:
    case Operation::ResetAccountPassword:
        return QStringLiteral("管理帐号");
    }
    // Reached only by a value outside the enumerators, since every case returns.
    Q_UNREACHABLE();
}

/// The tasks an account gains at exactly `level` (every level from 1 on logs in; an operation
/// whose rule names a level below 1 is still refused at level 0), in the order of the rules.
QStringList tasksGainedAt(int level)
{
    QStringList tasks;
    for (const LevelRule &rule : rules()) {
        // Rules below level 1 count as level 1, because level 0 cannot log in to use them.
        if (std::max(1, rule.requiredLevel) != level)
            continue;
        const QString task = taskText(rule.operation);
        // Keeps the first occurrence of each text. Level 2 therefore yields 录入订单, 打印订单, 修改订单,
        // 审核订单, 录入新领料单, 接收新订单提醒, 修改订单状态, and level 9 shows 管理帐号 once, although four operations map
        // to it.
        if (!tasks.contains(task))
            tasks << task;
    }
    return tasks;
}

} // namespace

const LevelRule &RuleFor(Operation op)
{
    // A linear scan over the 25 entries. An operation without an entry would fall through to
    // Q_UNREACHABLE.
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
    // Uses the raw rule level, so the clamp to 1 in tasksGainedAt plays no part here.
    return level >= RequiredLevel(op);
}

LoginGating GatingForLevel(int level)
{
    LoginGating gating;
    // These three thresholds are fixed numbers and are not read from the rules; only accountAdmin
    // follows the table, which gives level 9.
    gating.orderButtons = level >= 2;
    gating.softDeleteMenus = level >= 3;
    gating.permanentDelete = level >= 9;
    gating.accountAdmin = LevelAllows(level, Operation::ManageAccounts);
    return gating;
}

QString LevelDescription(int level)
{
    // Covers negative levels as well as 0.
    if (level <= 0)
        return QStringLiteral("等待系统管理员设置权限，不能登录");
    // With this table the line names 修改领料单, 编辑领料单明细 and 在留言板留言, in rule order.
    if (level == 1)
        return QStringLiteral("可以登录和查询，另可") + tasksGainedAt(1).join(u'、');
    // The nearest level below that adds something (every rule's level is between 1 and 9).
    int below = std::min(level, HighestAccountLevel) - 1;
    while (below > 1 && tasksGainedAt(below).isEmpty())
        --below;
    // A level above 9 gains nothing and always reads "与9级相同". For 12, below is computed as 4, but
    // that value is not used.
    const QStringList gained = level > HighestAccountLevel ? QStringList() : tasksGainedAt(level);
    if (gained.isEmpty())
        return QStringLiteral("与%1级相同").arg(level > HighestAccountLevel ? HighestAccountLevel : below);
    return QStringLiteral("%1级的全部权限，另可").arg(below) + gained.join(u'、');
}
