#include "seed.h"

#include "db/sql.h"
#include "support/testdatabase.h"

using namespace Qt::StringLiterals;

namespace Seed {

bool AddAccount(TestDatabase &db, const Account &a)
{
    return db.exec(Sql(db.session(),
                       u"INSERT INTO House_TblAccount (cAccId,cPwd,cName,c2ndPwd,cDateReg,cLev,cStatus) "
                       u"VALUES (%1,%2,%3,%4,%5,%6,%7);"_s,
                       {a.id, a.passwordHash, a.name, a.secondHash, a.dateReg, a.level, a.status}));
}

namespace {

qint64 lastInsertedNo(TestDatabase &db)
{
    return db.scalar(u"SELECT LAST_INSERT_ID();"_s).toLongLong();
}

} // namespace

qint64 AddOrder(TestDatabase &db, const Order &o)
{
    if (!db.exec(Sql(db.session(),
                     u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cMakePeople,cManufactor,"
                     u"cClass,cDateReg,cOrderStatus,cDeleteStatus,cNew,cText,cDateStrat) "
                     u"VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12);"_s,
                     {o.number, o.project, o.product, o.maker, o.manufactor, o.kind, o.dateReg, o.status, o.deleted,
                      o.review, o.text, o.dateStrat})))
        return 0;
    return lastInsertedNo(db);
}

qint64 AddLine(TestDatabase &db, const Line &l)
{
    if (!db.exec(Sql(db.session(),
                     u"INSERT INTO House_TblOrderInfo (cOrderId,cItemName,cItemId,cThickness,cSize,cItemNum,"
                     u"cAttachNum,cWeight,cToNum,cText) VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10);"_s,
                     {l.number, l.name, l.code, l.thickness, l.size, l.itemNum, l.attachNum, l.weight, l.toNum,
                      l.text})))
        return 0;
    return lastInsertedNo(db);
}

AppContext LoggedIn(TestDatabase &db, int level, const Clerk &clerk)
{
    AppContext ctx;
    if (!db.isReady())
        return ctx;
    ctx.db = &db.session();
    ctx.config.OrderPID = u"SD"_s;
    const QDateTime now = clerk.now;
    ctx.clock = [now] { return now; };
    ctx.user.AccountId = clerk.id;
    ctx.user.Password = clerk.password;
    ctx.user.PasswordHash = FixtureHash;
    ctx.user.Name = clerk.name;
    ctx.user.Level = level;
    AddAccount(db, {.id = clerk.id, .name = clerk.name, .level = level});
    return ctx;
}

} // namespace Seed
