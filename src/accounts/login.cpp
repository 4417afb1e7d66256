#include "login.h"

#include "accounts/passwordhash.h"
#include "db/dbsession.h"
#include "db/sql.h"

using namespace Qt::StringLiterals;

LoginCheck CheckLogin(DbSession &db, const QString &account, const QString &password)
{
    LoginCheck check;
    ResultSet result;
    if (!db.Query(Sql(db, u"SELECT * FROM House_TblAccount WHERE cAccId=%1;"_s, {account}), &result))
        return check;
    check.outcome = LoginOutcome::NoMatch;
    if (result.RowCount() == 0)
        return check;
    const QString hash = result.text(u"cPwd"_s);
    // A wrong id and a wrong password look the same to the user.
    if (!VerifyPassword(hash, password))
        return check;
    check.passwordHash = hash;
    check.level = static_cast<int>(result.integer(u"cLev"_s));
    check.status = static_cast<int>(result.integer(u"cStatus"_s));
    check.name = result.text(u"cName"_s);
    if (check.status == 0)
        check.outcome = LoginOutcome::Disabled;
    else if (check.level == 0)
        check.outcome = LoginOutcome::LevelZero;
    else
        check.outcome = LoginOutcome::Success;
    return check;
}
