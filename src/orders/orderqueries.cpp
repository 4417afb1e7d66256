#include "orderqueries.h"

#include "db/dbsession.h"
#include "db/sql.h"
#include "base/texthelpers.h"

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

QList<OrderLine> ReadOrderLines(ResultSet &result)
{
    QList<OrderLine> lines;
    const auto rows = qsizetype(result.RowCount());
    lines.reserve(rows);
    // By column index: an order may have thousands of lines.
    const auto column = [&result](const char16_t *name) { return result.columnIndexOf(QString::fromUtf16(name)); };
    const int no = column(u"cNo"), orderId = column(u"cOrderId"), itemId = column(u"cItemId"),
              itemName = column(u"cItemName"), thickness = column(u"cThickness"), size = column(u"cSize"),
              itemNum = column(u"cItemNum"), attachNum = column(u"cAttachNum"), weight = column(u"cWeight"),
              toNum = column(u"cToNum"), text = column(u"cText");
    const auto integer = [&result](int index) { return result.integerAt(index); };
    const auto number = [&result](int index) { return result.numberAt(index); };
    QByteArrayView previousOrderId;
    QString orderIdText;
    for (qsizetype i = 0; i < rows; ++i) {
        OrderLine line;
        line.No = integer(no);
        // Every line of an order carries the same number: decoded once, shared by the rest.
        const QByteArrayView orderIdBytes = result.bytesAt(orderId);
        if (i == 0 || orderIdBytes != previousOrderId)
            orderIdText = QString::fromUtf8(orderIdBytes);
        previousOrderId = orderIdBytes;
        line.OrderId = orderIdText;
        line.ItemId = result.textAt(itemId);
        line.ItemName = result.textAt(itemName);
        line.Thickness = number(thickness);
        line.Size = number(size);
        line.ItemNum = integer(itemNum);
        line.AttachNum = integer(attachNum);
        line.Weight = number(weight);
        line.ToNum = integer(toNum);
        line.Text = result.textAt(text);
        lines.append(std::move(line));
        result.NextRow();
    }
    return lines;
}
