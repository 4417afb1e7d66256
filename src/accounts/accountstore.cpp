/*
 * Reads and inserts rows of House_TblAccount through a DbSession and returns typed results.
 * ReadAccount serves lookups by id. InsertAccount stores a new registration and falls back on
 * ReadAccount to tell a duplicate id apart from another failure.
 */
#include "accountstore.h"

#include "db/dbsession.h"
#include "accounts/accounttables.h"
#include "db/sql.h"

using namespace Qt::StringLiterals;

namespace AccountStore {

AccountRecord ReadAccount(DbSession &db, const QString &accountId)
{
    AccountRecord record;
    ResultSet result;
    if (!db.Query(Sql(db, u"SELECT * FROM House_TblAccount WHERE cAccId=%1;"_s, {accountId}), &result,
                  &record.error))
        return record;
    record.queryOk = true;
    // No row leaves found false with queryOk true, which sets a missing account apart from a
    // failed query.
    if (result.RowCount() == 0)
        return record;
    record.found = true;
    const AccountRow row = AccountTable.read(result);
    record.accountId = row.AccId;
    record.passwordHash = row.Pwd;
    record.level = row.Lev;
    record.status = row.Status;
    record.name = row.Name;
    return record;
}

Registering InsertAccount(DbSession &db, const QString &accountId, const QString &passwordHash,
                          const QString &name, const QString &codeHash, const QString &timestamp)
{
    Registering registering;
    AccountRow row;
    row.AccId = accountId;
    row.Pwd = passwordHash;
    row.Name = name;
    row.SecondPwd = codeHash;
    row.DateReg = timestamp;
    // Level and status are left to the table's defaults: a new account waits for an administrator.
    static const QStringList columns = {u"cAccId"_s, u"cPwd"_s, u"cName"_s, u"c2ndPwd"_s, u"cDateReg"_s};
    const QString sql = AccountTable.insert(db, row, columns);
    if (db.Query(sql, nullptr, &registering.error)) {
        registering.outcome = Registering::Stored;
        return registering;
    }
    // A failed insert is read back by id. If the row is now found, the outcome is AlreadyExists;
    // otherwise it stays Failed with the insert's error text.
    const AccountRecord again = ReadAccount(db, accountId);
    if (again.found)
        registering.outcome = Registering::AlreadyExists;
    return registering;
}

} // namespace AccountStore
