/*
 * Decides whether the logged-in user may run an operation. It tests first the cached level and
 * then, when the operation's rule asks for it, the account row read again from the server.
 * ReadAccountOf fetches that row through AccountStore and accepts it only when the stored hash
 * matches the session's password. apply runs one LevelRule against that row. The Check functions
 * pick the rule, and the Verify functions add a message box on refusal.
 */
#include "accountcheck.h"

#include <algorithm>

#include "accounts/passwordhash.h"
#include "ui/appcontext.h"
#include "db/dbsession.h"
#include "accounts/accountstore.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

AccountRow ReadCurrentAccount(AppContext &ctx)
{
    return ReadAccountOf(ctx.db, ctx.user);
}

AccountRow ReadAccountOf(DbSession *db, const CurrentUser &user)
{
    AccountRow row;
    // A null or closed session is reported as a failed query with its own text, and the server is
    // not touched.
    if (!db || !db->isOpen()) {
        row.error = u"未连接数据库服务器。"_s;
        return row;
    }
    const AccountStore::AccountRecord record = AccountStore::ReadAccount(*db, user.AccountId);
    row.error = record.error;
    if (!record.queryOk)
        return row;
    row.queryOk = true;
    if (!record.found)
        return row;
    const QString &hash = record.passwordHash;
    // The hash verified at login still stands for the same password; a changed hash is checked anew.
    row.found = !hash.isEmpty()
                && ((!user.PasswordHash.isEmpty() && hash == user.PasswordHash)
                    || VerifyPassword(hash, user.Password));
    // Level, status and name are taken only for a matching password; otherwise they stay at their
    // defaults.
    if (row.found) {
        row.level = record.level;
        row.status = record.status;
        row.name = record.name;
    }
    return row;
}

namespace {

AccountCheck refuse(AccountCheckOutcome outcome, const QString &text, int style)
{
    AccountCheck check;
    check.outcome = outcome;
    check.message = text;
    check.style = style;
    return check;
}

AccountCheck apply(DbSession *db, const CurrentUser &user, const LevelRule &rule)
{
    // The cached test runs only when the rule has a text for it, and this refusal needs no server
    // access.
    if (!rule.cachedRefusal.isEmpty() && user.Level < rule.requiredLevel)
        return refuse(AccountCheckOutcome::CachedLevelTooLow, rule.cachedRefusal, rule.cachedStyle);
    AccountCheck check;
    // A rule without verifyAccount passes on the cached test alone, and check.row stays empty.
    if (!rule.verifyAccount) {
        check.outcome = AccountCheckOutcome::Passed;
        return check;
    }
    const AccountRow row = ReadAccountOf(db, user);
    if (!row.queryOk) {
        check = refuse(AccountCheckOutcome::QueryFailed, rule.queryFailed + row.error, rule.queryFailedStyle);
    } else if (!row.found && rule.noRowMeansDisabled) {
        check = refuse(AccountCheckOutcome::Disabled, rule.disabled, MsgStyle::ExclamationOk);
    } else if (!row.found) {
        check = refuse(AccountCheckOutcome::NoAccount, rule.noAccount, MsgStyle::ExclamationOk);
    } else {
        // An empty disabled text turns the status test off for this rule.
        const bool testStatus = !rule.disabled.isEmpty();
        const bool disabled = testStatus && row.status <= 0;
        // Level 0 is an account still waiting for an administrator: it changes nothing, whatever
        // the operation's own rule.
        const bool lowLevel = row.level < std::max(1, rule.requiredLevel);
        // Say both tests fail, with status 0 and level 0: statusBeforeLevel reports Disabled,
        // otherwise LevelTooLow is reported.
        const bool statusFirst = rule.statusBeforeLevel;
        if (statusFirst && disabled)
            check = refuse(AccountCheckOutcome::Disabled, rule.disabled, MsgStyle::ExclamationOk);
        else if (lowLevel)
            check = refuse(AccountCheckOutcome::LevelTooLow, rule.levelTooLow, MsgStyle::ExclamationOk);
        else if (disabled)
            check = refuse(AccountCheckOutcome::Disabled, rule.disabled, MsgStyle::ExclamationOk);
        else
            check.outcome = AccountCheckOutcome::Passed;
    }
    // Every checked row is attached, refused or passed, so callers can read the name or the level.
    check.row = row;
    return check;
}

} // namespace

AccountCheck CheckCurrentAccount(AppContext &ctx, Operation op)
{
    return apply(ctx.db, ctx.user, RuleFor(op));
}

AccountCheck CheckAccount(DbSession *db, const CurrentUser &user, Operation op)
{
    return apply(db, user, RuleFor(op));
}

AccountCheck CheckCurrentAccount(AppContext &ctx, int requiredLevel)
{
    // Borrows the StoreOrderHeader rule's texts and settings and replaces only the required level.
    LevelRule rule = RuleFor(Operation::StoreOrderHeader);
    rule.requiredLevel = requiredLevel;
    return apply(ctx.db, ctx.user, rule);
}

namespace {

bool showRefusal(QWidget *owner, const AccountCheck &check)
{
    // A passed check shows nothing; a refusal shows its own text in its own style.
    if (check.passed())
        return true;
    ShowMessageBox(owner, check.message, check.style);
    return false;
}

} // namespace

bool VerifyCurrentAccount(AppContext &ctx, QWidget *owner, Operation op)
{
    return showRefusal(owner, CheckCurrentAccount(ctx, op));
}

bool VerifyCurrentAccount(AppContext &ctx, QWidget *owner, int requiredLevel)
{
    return showRefusal(owner, CheckCurrentAccount(ctx, requiredLevel));
}
