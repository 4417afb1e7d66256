#include "orderqueries.h"

#include <QHash>
#include <QSet>

#include "db/dbsession.h"
#include "db/sql.h"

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

QString OrderForLoad(const DbSession &db, const QString &number)
{
    return Sql(db, u"SELECT * FROM House_TblOrderId WHERE cOrderId = %1;"_s, {number});
}

QString LinesForLoad(const DbSession &db, const QString &number)
{
    return Sql(db, u"SELECT * FROM House_TblOrderInfo WHERE cOrderId = %1 ORDER BY cNo ASC;"_s, {number});
}

QString FindOrders(const DbSession &db, const QString &text)
{
    return Sql(db, u"SELECT * FROM House_TblOrderId WHERE cOrderId LIKE %1 ORDER BY cNo DESC;"_s,
               {u"%"_s + text + u"%"_s});
}

QString InsertHeader(const DbSession &db, const OrderHeader &header, const QString &timestamp)
{
    return Sql(db,
               u"INSERT INTO House_TblOrderId (cOrderId, cProjectName,cProductName,cManufactor,cDateReg,cStatus,"
               "cOrderStatus,cClass,cContacts,cAddress,cColor,cHandle,cMakePeople,cNew,cInputPeople,cDateStrat,"
               "cText) VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,0,'',%14,%15);"_s,
               {header.OrderId, header.ProjectName, header.ProductName, header.Manufactor, header.DateReg,
                header.Status, QString::number(header.OrderStatus), QString::number(header.Class),
                header.Contacts, AddressForStorage(header.Address), header.Color, header.Handle,
                header.MakePeople, timestamp, NoteForStorage(header.Text)});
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

OrderHeader ReadOrderHeader(const ResultSet &r)
{
    OrderHeader h;
    h.No = r.integer(u"cNo"_s);
    h.OrderId = r.text(u"cOrderId"_s);
    h.ProjectName = r.text(u"cProjectName"_s);
    h.ProductName = r.text(u"cProductName"_s);
    h.Manufactor = r.text(u"cManufactor"_s);
    h.DateReg = r.text(u"cDateReg"_s);
    h.Status = r.text(u"cStatus"_s);
    h.OrderStatus = int(r.integer(u"cOrderStatus"_s));
    h.Class = int(r.integer(u"cClass"_s));
    h.Contacts = r.text(u"cContacts"_s);
    h.Address = r.text(u"cAddress"_s);
    h.Color = r.text(u"cColor"_s);
    h.Handle = r.text(u"cHandle"_s);
    h.MakePeople = r.text(u"cMakePeople"_s);
    h.New = int(r.integer(u"cNew"_s));
    h.NewRole = r.text(u"cNewRole"_s);
    h.NewDate = r.text(u"cNewDate"_s);
    h.InputPeople = r.text(u"cInputPeople"_s);
    h.DateStrat = r.text(u"cDateStrat"_s);
    h.Text = r.text(u"cText"_s);
    h.DeleteStatus = int(r.integer(u"cDeleteStatus"_s));
    h.DelRole = r.text(u"cDelRole"_s);
    h.DelDate = r.text(u"cDelDate"_s);
    return h;
}

OrderLine ReadOrderLine(const ResultSet &r)
{
    OrderLine line;
    line.No = r.integer(u"cNo"_s);
    line.OrderId = r.text(u"cOrderId"_s);
    line.ItemId = r.text(u"cItemId"_s);
    line.ItemName = r.text(u"cItemName"_s);
    line.Thickness = r.number(u"cThickness"_s);
    line.Size = r.number(u"cSize"_s);
    line.ItemNum = r.integer(u"cItemNum"_s);
    line.AttachNum = r.integer(u"cAttachNum"_s);
    line.Weight = r.number(u"cWeight"_s);
    line.ToNum = r.integer(u"cToNum"_s);
    line.Text = r.text(u"cText"_s);
    return line;
}

const std::array<QString, ListedField::Count> ListedFieldColumns = {
    u"cProjectName"_s, u"cProductName"_s, u"cMakePeople"_s, u"cManufactor"_s, u"cDateReg"_s, u"cStatus"_s,
    u"cContacts"_s,    u"cHandle"_s,      u"cColor"_s,      u"cAddress"_s,    u"cText"_s,
};

OrderLists BuildOrderLists(ResultSet &result)
{
    OrderLists lists;
    const auto rows = qsizetype(result.RowCount());
    lists.numbers.reserve(rows);
    std::array<QSet<QString>, ListedField::Count> seen;
    for (qsizetype i = 0; i < rows; ++i) {
        QString number = result.text(u"cOrderId"_s).toUpper();
        if (result.integer(u"cDeleteStatus"_s) > 0)
            number += DeletedMark;
        lists.numbers.append(std::move(number));
        for (int field = 0; field < ListedField::Count; ++field) {
            QString value = result.text(ListedFieldColumns[size_t(field)]);
            if (!seen[size_t(field)].contains(value)) {
                seen[size_t(field)].insert(value);
                lists.values[size_t(field)].append(std::move(value));
            }
        }
        result.NextRow();
    }
    return lists;
}

QList<OrderLine> ReadOrderLines(ResultSet &result)
{
    QList<OrderLine> lines;
    const auto rows = qsizetype(result.RowCount());
    lines.reserve(rows);
    for (qsizetype i = 0; i < rows; ++i) {
        lines.append(ReadOrderLine(result));
        result.NextRow();
    }
    return lines;
}
