/*
 * Carries out an administrator's changes to House_TblAccount and lists its accounts. ListAccounts
 * reads every row in one query. SetLevel, SetEnabled and SetPassword each hand runChange a planner
 * that looks at the locked target row and says which UPDATE to run, whether the account stays an
 * administrator, and what to write to the edit history. runChange owns the transaction: it holds
 * the session's lock, locks the administrators' rows and the target row, applies the refusals,
 * then writes the update and its history row and commits, retrying an attempt that deadlocked.
 */
#include "accountadmin.h"

#include <chrono>
#include <functional>
#include <thread>

#include <QRandomGenerator>

#include "accounts/accounttables.h"
#include "db/dbsession.h"
#include "db/sql.h"

using namespace Qt::StringLiterals;

namespace AccountAdmin {

namespace {

// The server error number that makes a failed attempt worth another try; any other number ends the
// change as Failed.
constexpr unsigned int DeadlockError = 1213;
// Counts the first try, so a deadlock on the third attempt is returned as Failed.
constexpr int Attempts = 3;
/// The level whose enabled accounts manage the others; never fewer than one of them is left.
constexpr int AdministratorLevel = 9;

AccountEntry entryOf(const AccountRow &row)
{
    return {row.AccId, row.Name, row.Lev, row.Status, row.DateReg};
}

// The same test as the administrators' SELECT (cLev>=9 and cStatus>0), so this test and the count
// of locked rows agree on who is an administrator.
bool isAdministrator(const AccountEntry &account)
{
    return account.enabled() && account.level >= AdministratorLevel;
}

// The id alone when the name is empty, otherwise the id with the name in brackets, for the history
// texts.
QString named(const AccountEntry &account)
{
    return account.name.isEmpty() ? account.id : account.id + u"["_s + account.name + u"]"_s;
}

/// What a change does to the account it found: the UPDATE (empty when the account already is
/// so), whether the account stays an enabled one of level 9 afterwards, the edit-history text.
struct Plan
{
    QString update;
    bool administratorAfter = false;
    QString history;
};
using Planner = std::function<Plan(const AccountEntry &)>;

// Returns Failed with the server's text when a statement fails, and a refusal with an empty error
// otherwise; before is filled only once the target row was read.
Change runChange(DbSession &db, const ChangeRequest &request, const Planner &plan)
{
    Change change;
    // The transaction is one turn of the shared connection: no other statement of this program
    // can fall into it.
    const auto hold = db.lock();
    // The loop has no bound of its own: every path returns or continues through failed(), which
    // allows no retry once attempt reaches Attempts.
    for (int attempt = 1;; ++attempt) {
        // A statement failed: roll back, and try again after a deadlock while attempts remain.
        const auto failed = [&] {
            change.outcome = ChangeOutcome::Failed;
            change.error = db.LastDbError();
            const unsigned int number = db.LastErrorNumber();
            db.Query(u"ROLLBACK;"_s);
            if (number != DeadlockError || attempt >= Attempts)
                return false;
            // The wait grows with the attempt: bounded(5, 20) gives 5 to 19 ms, so a first failure
            // waits 5 to 19 ms and a second 10 to 38 ms, all while the session's lock is still
            // held.
            std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(5, 20) * attempt));
            return true;
        };
        // Ends a refusal: nothing was written, so the rollback only releases the row locks;
        // clearing the error drops any text left by an earlier failed attempt.
        const auto endWith = [&](ChangeOutcome outcome) {
            db.Query(u"ROLLBACK;"_s);
            change.outcome = outcome;
            change.error.clear();
            return change;
        };
        // A failing START TRANSACTION is not retried; the outcome is Failed, either by default or
        // as an earlier attempt set it.
        if (!db.Query(u"START TRANSACTION;"_s)) {
            change.error = db.LastDbError();
            return change;
        }
        // Every enabled administrator's row stays locked until the end: a second change waits
        // here and then counts what the first one left.
        ResultSet administrators;
        if (!db.Query(u"SELECT cAccId,cName FROM House_TblAccount WHERE cLev>=9 AND cStatus>0 FOR UPDATE;"_s,
                      &administrators)) {
            if (failed())
                continue;
            return change;
        }
        const QList<AccountRow> admins = AccountTable.readAll(administrators);
        // actor points into admins, which lives until this attempt ends; the id is matched without
        // regard to case.
        const AccountRow *actor = nullptr;
        for (const AccountRow &row : admins) {
            if (row.AccId.compare(request.actorId, Qt::CaseInsensitive) == 0)
                actor = &row;
        }
        if (!actor)
            return endWith(ChangeOutcome::ActorRefused);
        // The history records the actor's name, or the actor's id when the name is empty.
        const QString editor = actor->Name.isEmpty() ? actor->AccId : actor->Name;

        ResultSet targetRow;
        if (!db.Query(Sql(db, u"SELECT * FROM House_TblAccount WHERE cAccId=%1 FOR UPDATE;"_s, {request.accountId}),
                      &targetRow)) {
            if (failed())
                continue;
            return change;
        }
        // Any row count other than exactly one ends as NotFound.
        if (targetRow.RowCount() != 1)
            return endWith(ChangeOutcome::NotFound);
        change.before = entryOf(AccountTable.read(targetRow));
        // The planner sees the row as it is locked now, not as the window listed it, so Unchanged
        // and the last-administrator test follow the stored state.
        const Plan planned = plan(change.before);
        if (planned.update.isEmpty())
            return endWith(ChangeOutcome::Unchanged);
        // admins holds every enabled level-9 row locked above. Example: A and B disable each other
        // at once; the second transaction waits on the locks, then finds its own actor gone from
        // admins and ends ActorRefused.
        if (isAdministrator(change.before) && !planned.administratorAfter && admins.size() <= 1)
            return endWith(ChangeOutcome::LastAdministrator);

        // The update, its history row and the commit succeed together, or failed() rolls back the
        // whole attempt.
        if (!db.Query(planned.update)
            || !db.Query(Sql(db,
                             u"INSERT INTO House_TblEditOrderHistory (cOrderId,cDateEdit,cEditRole,cEditText) "
                             u"VALUES (%1,%2,%3,%4);"_s,
                             {HistoryKey(change.before.id), request.timestamp, editor, planned.history}))
            || !db.Query(u"COMMIT;"_s)) {
            if (failed())
                continue;
            return change;
        }
        change.outcome = ChangeOutcome::Changed;
        change.error.clear();
        return change;
    }
}

} // namespace

// ok becomes true only when the query succeeds; an empty table gives ok with no accounts.
AccountList ListAccounts(DbSession &db)
{
    AccountList list;
    ResultSet result;
    if (!db.Query(u"SELECT cAccId,cName,cLev,cStatus,cDateReg FROM House_TblAccount ORDER BY cNo;"_s, &result,
                  &list.error))
        return list;
    list.ok = true;
    for (const AccountRow &row : AccountTable.readAll(result))
        list.accounts.push_back(entryOf(row));
    return list;
}

Change SetLevel(DbSession &db, const ChangeRequest &request, int level)
{
    return runChange(db, request, [&](const AccountEntry &account) {
        Plan plan;
        // Set before the equality test; an unchanged level leaves update empty, and runChange
        // returns Unchanged before reading this flag.
        plan.administratorAfter = account.enabled() && level >= AdministratorLevel;
        if (account.level == level)
            return plan;
        plan.update = Sql(db, u"UPDATE House_TblAccount SET cLev=%1 WHERE cAccId=%2;"_s, {level, account.id});
        plan.history = u"帐号 %1 的权限等级由%2级改为%3级。"_s.arg(named(account)).arg(account.level).arg(level);
        return plan;
    });
}

Change SetEnabled(DbSession &db, const ChangeRequest &request, bool enabled)
{
    return runChange(db, request, [&](const AccountEntry &account) {
        Plan plan;
        // Enabling a disabled account skips the last-administrator test, because the account was
        // not an administrator before.
        plan.administratorAfter = enabled && account.level >= AdministratorLevel;
        if (account.enabled() == enabled)
            return plan;
        plan.update = Sql(db, u"UPDATE House_TblAccount SET cStatus=%1 WHERE cAccId=%2;"_s, {enabled ? 1 : 0, account.id});
        plan.history = enabled ? u"帐号 %1 由禁用改为启用。"_s.arg(named(account))
                               : u"帐号 %1 由启用改为禁用。"_s.arg(named(account));
        return plan;
    });
}

Change SetPassword(DbSession &db, const ChangeRequest &request, const QString &passwordHash)
{
    return runChange(db, request, [&](const AccountEntry &account) {
        Plan plan;
        // The update is never empty and the flag equals the current state, so a reset never ends
        // Unchanged or LastAdministrator, even for the same hash.
        plan.administratorAfter = isAdministrator(account);
        plan.update = Sql(db, u"UPDATE House_TblAccount SET cPwd=%1 WHERE cAccId=%2;"_s, {passwordHash, account.id});
        // Never the password itself, nor its hash.
        plan.history = u"帐号 %1 的密码由系统管理员重新设置。"_s.arg(named(account));
        return plan;
    });
}

// runChange writes each history row under this key for the changed account's id.
QString HistoryKey(const QString &accountId)
{
    return u"帐号:"_s + accountId;
}

} // namespace AccountAdmin
