#pragma once

#include <QString>

#include "accounts/levelrules.h"

struct AppContext;
struct CurrentUser;
class DbSession;
class QWidget;

/// The account row read again from the server for the logged-in user.
struct AccountRow
{
    bool queryOk = false;  ///< false: the statement failed, `error` holds the server's text
    bool found = false;    ///< a row with CurrentUser.AccountId whose cPwd matches CurrentUser.Password
    int level = 0;         ///< cLev
    int status = 0;        ///< cStatus
    QString name;          ///< cName, the name recorded as reviewer or deleter
    QString error;
};

/// Reads the row by cAccId and checks CurrentUser.Password against its cPwd hash (a hash equal
/// to the one verified at login needs no new verification). No message box; safe on a worker
/// thread (the statement runs under the session's lock).
AccountRow ReadCurrentAccount(AppContext &ctx);
AccountRow ReadAccountOf(DbSession *db, const CurrentUser &user);

enum class AccountCheckOutcome { Passed, CachedLevelTooLow, QueryFailed, NoAccount, Disabled, LevelTooLow };

struct AccountCheck
{
    AccountCheckOutcome outcome = AccountCheckOutcome::QueryFailed;
    AccountRow row;
    QString message; ///< the refusal text (with the server's error for QueryFailed); empty when passed
    int style = 48;  ///< the refusal's message-box style
    bool passed() const { return outcome == AccountCheckOutcome::Passed; }
};

/// Applies an operation's rule: the cached level test, then (when the rule asks for it) the
/// fresh row and its tests in the rule's order. No message box: for workers and tests.
AccountCheck CheckCurrentAccount(AppContext &ctx, Operation op);
/// The same for a worker that holds only the session and the account.
AccountCheck CheckAccount(DbSession *db, const CurrentUser &user, Operation op);
/// The generic guard of changes that carry no texts of their own: cached level, then the fresh
/// level, refused with "帐号权限不足！".
AccountCheck CheckCurrentAccount(AppContext &ctx, int requiredLevel);

/// CheckCurrentAccount and, on refusal, its message box owned by `owner`. True when allowed.
bool VerifyCurrentAccount(AppContext &ctx, QWidget *owner, Operation op);
bool VerifyCurrentAccount(AppContext &ctx, QWidget *owner, int requiredLevel);
