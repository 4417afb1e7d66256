#pragma once

#include <QString>

/// The operations whose right depends on the account level.
enum class Operation {
    StoreOrderHeader,     ///< "录入订单主体信息(&L)"
    SubmitOrderLines,     ///< "提交录入(&T)"
    PrintOrder,           ///< "打印(&P)" on the order page
    ModifyOrderHeader,    ///< "修改订单主体信息(&M)"
    ModifyOrderLines,     ///< "修改表单(&E)"
    EditArrivedQuantity,  ///< typing into the arrived-quantity column when lines are modified
    ReviewOrder,          ///< "审核为:"
    SoftDeleteOrder,      ///< "&D.删除订单"
    RestoreOrder,         ///< "&F.恢复被删除的订单"
    PermanentDeleteOrder, ///< "&G.永久性删除订单"
    CreateRequisition,    ///< "录入新领料单(&L)"
    DeleteRequisition,    ///< "&D.删除领料单"
    ResetInitialOrderNumber, ///< settings "修改(&E)"
    UnrestrictedSettings, ///< every field of the settings window
    ReminderAfterLogin,   ///< the new-order reminder right after login
    ChangeOrderStatus,    ///< "订单状态:"
    ModifyRequisitionHeader, ///< "修改领料单主体(&M)" and the other changes of a stored requisition's header
    StoreRequisitionLines,   ///< "录入明细(&T)"
    ModifyRequisitionLines,  ///< "修改明细(&R)"
    DeleteRequisitionLines,  ///< "&D.删除行" of stored requisition lines
    PostMessage,             ///< posting on the message board
    ManageAccounts,          ///< "&A.帐号管理": opening the account window and listing the accounts
    SetAccountLevel,         ///< "设置权限(&L)" in the account window
    SetAccountStatus,        ///< "启用帐号(&E)" and "禁用帐号(&D)"
    ResetAccountPassword,    ///< "重设密码(&P)"
};

/// How an operation is guarded. `requiredLevel` is the lowest level allowed; an operation that
/// reads the account again is refused below level 1 whatever its rule says (level 0 is an account
/// that waits for an administrator).
/// Operations with `cachedRefusal` refuse at once on the level remembered at login; those
/// with `verifyAccount` then read the account again from the server (VerifyCurrentAccount)
/// and refuse with the texts below. An empty text falls back to the generic one.
struct LevelRule
{
    Operation operation;
    int requiredLevel;
    QString cachedRefusal;  ///< shown when CurrentUser.Level is below requiredLevel; empty: no cached box
    int cachedStyle;        ///< message-box style of cachedRefusal
    bool verifyAccount;     ///< re-read the account before running
    QString queryFailed;    ///< followed by the server's error text
    int queryFailedStyle;
    QString noAccount;      ///< the row is gone or the password no longer matches
    QString disabled;       ///< cStatus 0; empty: the state is not tested
    QString levelTooLow;    ///< fresh cLev below requiredLevel
    bool statusBeforeLevel; ///< which fresh test comes first
    bool noRowMeansDisabled; ///< a missing row reads as state 0 (header modification)
};

/// The rule of an operation; every Operation has one.
const LevelRule &RuleFor(Operation op);
int RequiredLevel(Operation op);
bool LevelAllows(int level, Operation op);

/// What the main window enables after a login, by the level read at login.
struct LoginGating
{
    bool orderButtons = false;     ///< the five page-0 buttons and the order-changing commands
    bool softDeleteMenus = false;  ///< "&D.删除订单", "&F.恢复被删除的订单"
    bool permanentDelete = false;  ///< "&G.永久性删除订单"
    bool accountAdmin = false;     ///< "&A.帐号管理" (shown and enabled)
};
LoginGating GatingForLevel(int level);

/// The highest level an administrator can give an account; level 1 is the lowest that logs in.
inline constexpr int HighestAccountLevel = 9;

/// One line on what an account of `level` may do, made from the rules above: the operations
/// whose lowest level it is, after the levels below it ("4级的全部权限，另可…"); a level that adds
/// nothing reads "与4级相同". Level 0 waits for an administrator and cannot log in.
QString LevelDescription(int level);
