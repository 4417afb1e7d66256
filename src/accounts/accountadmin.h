#pragma once

#include <vector>

#include <QString>

class DbSession;

// What an administrator changes in House_TblAccount: the list of accounts, an account's level,
// its state and its password. No window here; the account window maps the outcomes to its
// boxes. Safe on a worker thread.
namespace AccountAdmin {

/// One account as the account window lists it.
struct AccountEntry
{
    QString id;      ///< cAccId
    QString name;    ///< cName
    int level = 0;   ///< cLev
    int status = 1;  ///< cStatus; above 0 is enabled
    QString dateReg; ///< cDateReg as stored
    bool enabled() const { return status > 0; }
};

struct AccountList
{
    bool ok = false;
    QString error; ///< the server's text when the statement failed
    std::vector<AccountEntry> accounts; ///< in the order of registration
};
AccountList ListAccounts(DbSession &db);

/// Who changes which account, and when.
struct ChangeRequest
{
    QString actorId;   ///< the administrator logged in (CurrentUser.AccountId)
    QString accountId; ///< the account changed, as listed
    QString timestamp; ///< MakeTimestampText of the change, for the edit history
};

enum class ChangeOutcome {
    Changed,           ///< stored, with its edit-history row
    Unchanged,         ///< the account already was so; nothing written
    NotFound,          ///< no account with that id (deleted meanwhile)
    LastAdministrator, ///< it would leave no enabled account of level 9; nothing written
    ActorRefused,      ///< the administrator is no longer an enabled account of level 9
    Failed,            ///< a statement failed; nothing written (`error` holds the server's text)
};

struct Change
{
    ChangeOutcome outcome = ChangeOutcome::Failed;
    QString error;
    AccountEntry before; ///< the account as it was when the change ran (when found)
};

/// Each change is one transaction that first locks the rows of every enabled account of level 9
/// (SELECT … FOR UPDATE) and the changed account's row, so that two administrators changing
/// each other at the same time take turns: the second sees what the first stored. It is refused
/// when the acting account is not among those rows, and when it would lower or disable the last
/// of them. The change and its row in House_TblEditOrderHistory are stored together.
Change SetLevel(DbSession &db, const ChangeRequest &request, int level);
Change SetEnabled(DbSession &db, const ChangeRequest &request, bool enabled);
/// `passwordHash` is the Argon2id hash of the new password (HashPassword).
Change SetPassword(DbSession &db, const ChangeRequest &request, const QString &passwordHash);

/// The cOrderId under which an account's changes are kept in House_TblEditOrderHistory (that
/// table records every change with who and when; an account's rows are told apart from the
/// orders' by this prefix, which no order number carries).
QString HistoryKey(const QString &accountId);

} // namespace AccountAdmin
