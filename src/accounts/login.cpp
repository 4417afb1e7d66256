/*
 * Decides a login from one read of the account row. A failed read leaves the outcome QueryFailed.
 * A missing row or a wrong password gives NoMatch with no fields copied. A matching row is copied
 * out and then judged Disabled, LevelZero or Success.
 */
#include "login.h"

#include "accounts/passwordhash.h"
#include "accounts/accountstore.h"

using namespace Qt::StringLiterals;

LoginCheck CheckLogin(DbSession &db, const QString &account, const QString &password)
{
    LoginCheck check;
    const AccountStore::AccountRecord row = AccountStore::ReadAccount(db, account);
    if (!row.queryOk)
        return check;
    check.outcome = LoginOutcome::NoMatch;
    if (!row.found)
        return check;
    // A wrong id and a wrong password look the same to the user.
    if (!VerifyPassword(row.passwordHash, password))
        return check;
    check.accountId = row.accountId;
    check.passwordHash = row.passwordHash;
    check.level = row.level;
    check.status = row.status;
    check.name = row.name;
    // Any nonzero cStatus counts as enabled.
    if (check.status == 0)
        check.outcome = LoginOutcome::Disabled;
    else if (check.level == 0)
        check.outcome = LoginOutcome::LevelZero;
    else
        check.outcome = LoginOutcome::Success;
    return check;
}
