/*
 * Inserts fixture rows through the test database's workstation session, with the values bound by
 * Sql into numbered placeholders, and builds the logged-in context a page expects. AddOrder and
 * AddLine return the stored row's number, or 0 when the insert failed.
 */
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

// LAST_INSERT_ID() is per connection, so it must run on the session that made the insert, right
// after it; an empty result converts to 0.
qint64 lastInsertedNo(TestDatabase &db)
{
    return db.scalar(u"SELECT LAST_INSERT_ID();"_s).toLongLong();
}

} // namespace

qint64 AddOrder(TestDatabase &db, const Order &o)
{
    // Every text column is named (they have no default); those a test does not set stay empty, as
    // in an order stored with those fields left empty.
    const QString key = o.no > 0 ? u"cNo,"_s : QString();
    const QString keyValue = o.no > 0 ? QString::number(o.no) + u',' : QString();
    if (!db.exec(Sql(db.session(),
                     u"INSERT INTO House_TblOrderId ("_s + key
                         + u"cOrderId,cProjectName,cProductName,cMakePeople,cManufactor,"
                           u"cClass,cDateReg,cOrderStatus,cDeleteStatus,cNew,cText,cDateStrat,"
                           u"cStatus,cContacts,cAddress,cColor,cHandle) VALUES ("_s
                         + keyValue + u"%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,'','','','','');"_s,
                     {o.number, o.project, o.product, o.maker, o.manufactor, o.kind, o.dateReg, o.status, o.deleted,
                      o.review, o.text, o.dateStrat})))
        return 0;
    // A fixed number is returned as given, since LAST_INSERT_ID() only reports numbers the server
    // generated.
    return o.no > 0 ? o.no : lastInsertedNo(db);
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
    // A database that is not ready gives a default context with no session.
    if (!db.isReady())
        return ctx;
    ctx.db = &db.session();
    ctx.config.OrderPID = u"SD"_s;
    const QDateTime now = clerk.now;
    // The clock captures its own copy of the moment, so it keeps returning that time after the
    // clerk is gone.
    ctx.clock = [now] { return now; };
    ctx.user.AccountId = clerk.id;
    ctx.user.Password = clerk.password;
    ctx.user.PasswordHash = FixtureHash;
    ctx.user.Name = clerk.name;
    ctx.user.Level = level;
    // Only id, name and level are set, so the account takes FixtureHash and status 1 from
    // Account's defaults.
    AddAccount(db, {.id = clerk.id, .name = clerk.name, .level = level});
    return ctx;
}

} // namespace Seed
