#include "accountstore.h"

#include "db/dbsession.h"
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
    if (result.RowCount() == 0)
        return record;
    record.found = true;
    record.accountId = result.text(u"cAccId"_s);
    record.passwordHash = result.text(u"cPwd"_s);
    record.level = static_cast<int>(result.integer(u"cLev"_s));
    record.status = static_cast<int>(result.integer(u"cStatus"_s));
    record.name = result.text(u"cName"_s);
    return record;
}

Registering InsertAccount(DbSession &db, const QString &accountId, const QString &passwordHash,
                          const QString &name, const QString &codeHash, const QString &timestamp)
{
    Registering registering;
    const QString sql = Sql(db,
                            u"INSERT INTO House_TblAccount (cAccId, cPwd, cName, c2ndPwd, cDateReg) "
                            u"VALUES (%1,%2,%3,%4,%5);"_s,
                            {accountId, passwordHash, name, codeHash, timestamp});
    if (db.Query(sql, nullptr, &registering.error)) {
        registering.outcome = Registering::Stored;
        return registering;
    }
    const AccountRecord again = ReadAccount(db, accountId);
    if (again.found)
        registering.outcome = Registering::AlreadyExists;
    return registering;
}

} // namespace AccountStore
