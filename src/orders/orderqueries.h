#pragma once

#include <array>

#include <QList>
#include <QString>
#include <QStringList>

#include "orders/orderlists.h"
#include "orders/ordertypes.h"

class DbSession;
class ResultSet;
class RowStream;

// Statement texts of the order page and the reading of their results into OrderHeader and
// OrderLine. Every value is spliced through Sql(), so a field's text can never change what a
// statement does; the shapes (tables, columns, conditions, order) are the ones the order
// page has always sent.
namespace OrderSql {

/// The newest order (highest cNo); the base of new order numbers.
QString NewestOrder();
/// The header of one order (LoadOrder, the entry, review, status and modification checks).
QString OrderByNumber(const DbSession &db, const QString &number);
/// The lines of one order in cNo order, as LoadOrder reads them.
QString LinesForLoad(const DbSession &db, const QString &number);
/// Every order whose number contains the text (LIKE; "%" and "_" stay wildcards), newest first.
QString FindOrders(const DbSession &db, const QString &text);
/// Stores a new header with review state 0; values follow the storage rules below.
QString InsertHeader(const DbSession &db, const OrderHeader &header, const QString &timestamp);
/// A review: state, reviewer and time; `completing` (state 5) also sets cStatus 1.
QString StoreReview(const DbSession &db, const QString &number, int state, const QString &reviewer,
                    const QString &timestamp, bool completing);
/// The order status ("订单状态:").
QString StoreOrderStatus(const DbSession &db, const QString &number, int status);
/// The header fields the order page changes ("修改订单主体信息"), values as stored.
QString StoreHeaderChanges(const DbSession &db, const QString &number, const OrderHeader &header);
/// The stored line(s) a grid row stands for, as "查看已到总数" sums them.
QString ArrivedLines(const DbSession &db, const QString &number, qint64 lineNo, const QString &itemName,
                     const QString &itemId, double size);
/// One stored line, identified as the grid's deletion identifies it.
QString FindLine(const DbSession &db, const QString &number, const QString &itemId, const QString &itemName,
                 qint64 lineNo);
QString DeleteLine(const DbSession &db, const QString &number, const QString &itemId, const QString &itemName,
                   qint64 lineNo);

} // namespace OrderSql

/// "联系地址:" as stored: every "<br/>" removed, line breaks kept as they are.
QString AddressForStorage(const QString &text);
/// "订单备注:" as stored: every line break (CR LF, or a lone LF or CR) becomes "<br/>".
QString NoteForStorage(const QString &text);
/// A stored address or note as shown: every "<br/>" becomes CR LF.
QString TextFromStorage(const QString &text);

/// The current row of a House_TblOrderId result, texts as stored (OrderTable).
OrderHeader ReadOrderHeader(const ResultSet &result);

/// A header with its lines, as LoadOrder fetches them.
struct StoredOrder
{
    OrderHeader header;
    QList<OrderLine> lines;
};

/// Reads every row of a result of House_TblOrderInfo rows (OrderLineTable).
QList<OrderLine> ReadOrderLines(ResultSet &result);
/// Reads the rows of House_TblOrderInfo as they arrive (LoadOrder's reading of LinesForLoad):
/// the same lines as ReadOrderLines, a cell met before in its column taken from the one before.
QList<OrderLine> ReadLoadedLines(RowStream &rows);
