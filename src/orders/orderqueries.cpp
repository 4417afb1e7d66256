#include "orderqueries.h"

#include "db/dbsession.h"
#include "db/sql.h"
#include "base/texthelpers.h"
#include "orders/ordertables.h"

using namespace Qt::StringLiterals;

namespace OrderSql {

QString NewestOrder()
{
    return u"SELECT * FROM House_TblOrderId ORDER BY cNo DESC LIMIT 1;"_s;
}

QString OrderByNumber(const DbSession &db, const QString &number)
{
    return Sql(db, u"SELECT * FROM House_TblOrderId WHERE cOrderId=%1;"_s, {number});
}

QString LinesForLoad(const DbSession &db, const QString &number)
{
    return Sql(db, u"SELECT * FROM House_TblOrderInfo WHERE cOrderId = %1 ORDER BY cNo ASC;"_s, {number});
}

QString FindOrders(const DbSession &db, const QString &text)
{
    return Sql(db, u"SELECT * FROM House_TblOrderId WHERE cOrderId LIKE %1"_s + LikeEscape(db) + u" ORDER BY cNo DESC;"_s,
               {LikeContains(text)});
}

QString InsertHeader(const DbSession &db, const OrderHeader &header, const QString &timestamp)
{
    // A new order starts unreviewed, undeleted and with nobody as its input clerk.
    OrderHeader stored;
    stored.OrderId = header.OrderId;
    stored.ProjectName = header.ProjectName;
    stored.ProductName = header.ProductName;
    stored.Manufactor = header.Manufactor;
    stored.DateReg = header.DateReg;
    stored.Status = header.Status;
    stored.OrderStatus = header.OrderStatus;
    stored.Class = header.Class;
    stored.Contacts = header.Contacts;
    stored.Address = AddressForStorage(header.Address);
    stored.Color = header.Color;
    stored.Handle = header.Handle;
    stored.MakePeople = header.MakePeople;
    stored.DateStrat = timestamp;
    stored.Text = NoteForStorage(header.Text);
    static const QStringList columns = OrderTable.columnsExcept(
        {u"cNo"_s, u"cNewRole"_s, u"cNewDate"_s, u"cDeleteStatus"_s, u"cDelRole"_s, u"cDelDate"_s});
    return OrderTable.insert(db, stored, columns);
}

QString StoreReview(const DbSession &db, const QString &number, int state, const QString &reviewer,
                    const QString &timestamp, bool completing)
{
    return completing
               ? Sql(db, u"UPDATE House_TblOrderId SET cNew=%1,cNewRole=%2,cNewDate=%3,cStatus=1 WHERE cOrderId=%4;"_s,
                     {state, reviewer, timestamp, number})
               : Sql(db, u"UPDATE House_TblOrderId SET cNew=%1,cNewRole=%2,cNewDate=%3 WHERE cOrderId=%4;"_s,
                     {state, reviewer, timestamp, number});
}

QString StoreOrderStatus(const DbSession &db, const QString &number, int status)
{
    return Sql(db, u"UPDATE House_TblOrderId SET cOrderStatus=%1 WHERE cOrderId=%2;"_s, {status, number});
}

QString StoreHeaderChanges(const DbSession &db, const QString &number, const OrderHeader &header)
{
    static const QStringList changed = {u"cProjectName"_s, u"cProductName"_s, u"cManufactor"_s, u"cDateReg"_s,
                                        u"cStatus"_s,      u"cOrderStatus"_s, u"cClass"_s,      u"cContacts"_s,
                                        u"cAddress"_s,     u"cColor"_s,       u"cHandle"_s,     u"cMakePeople"_s,
                                        u"cText"_s};
    OrderHeader stored = header;
    stored.Address = AddressForStorage(header.Address);
    stored.Text = NoteForStorage(header.Text);
    return u"UPDATE "_s + OrderTable.name() + u" SET "_s + OrderTable.assignments(db, stored, changed)
           + Sql(db, u" WHERE cOrderId=%1;"_s, {number});
}

QString ArrivedLines(const DbSession &db, const QString &number, qint64 lineNo, const QString &itemName,
                     const QString &itemId, double size)
{
    return Sql(db,
               u"SELECT * FROM House_TblOrderInfo WHERE cOrderId=%1 AND cNo=%2 AND cItemName=%3 AND cItemId=%4 "
               "AND cSize=%5;"_s,
               {number, lineNo, itemName, itemId, size});
}

QString FindLine(const DbSession &db, const QString &number, const QString &itemId, const QString &itemName,
                 qint64 lineNo)
{
    return Sql(db,
               u"SELECT * FROM House_TblOrderInfo WHERE cOrderId=%1 AND cItemId=%2 AND cItemName=%3 AND cNo=%4;"_s,
               {number, itemId, itemName, lineNo});
}

QString DeleteLine(const DbSession &db, const QString &number, const QString &itemId, const QString &itemName,
                   qint64 lineNo)
{
    return Sql(db,
               u"DELETE FROM House_TblOrderInfo WHERE cOrderId=%1 AND cItemId=%2 AND cItemName=%3 AND cNo=%4;"_s,
               {number, itemId, itemName, lineNo});
}

} // namespace OrderSql

QString AddressForStorage(const QString &text)
{
    QString out = text;
    return out.remove(u"<br/>"_s);
}

QString NoteForStorage(const QString &text)
{
    QString out = text;
    out.replace(u"\r\n"_s, u"<br/>"_s);
    out.replace(u'\n', u"<br/>"_s);
    out.replace(u'\r', u"<br/>"_s);
    return out;
}

QString TextFromStorage(const QString &text)
{
    QString out = text;
    return out.replace(u"<br/>"_s, u"\r\n"_s);
}

OrderHeader ReadOrderHeader(const ResultSet &result)
{
    return OrderTable.read(result);
}

QList<OrderLine> ReadOrderLines(ResultSet &result)
{
    return OrderLineTable.readAll(result);
}
