#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "orders/orderqueries.h"
#include "orders/ordertypes.h"

class DbSession;

// The order page's statements, run against the session and handed back as typed outcomes.
// Nothing here shows a window: the page maps each outcome to its message box. Safe on a
// worker thread (every statement runs under the session's lock).
namespace OrderStore {

/// Storing a new header ("录入订单主体信息(&L)").
struct HeaderStoring
{
    enum Outcome { Stored, AlreadyExists, CheckFailed, InsertFailed };
    Outcome outcome = CheckFailed;
    QString error; ///< the server's text for the two failures
};
/// Tests that the number is free, then inserts the header. A key refusal (another workstation
/// stored the same number meanwhile) reads back as AlreadyExists.
HeaderStoring StoreNewHeader(DbSession &db, const OrderHeader &header, const QString &timestamp);

/// One header read by its number.
struct HeaderReading
{
    bool queryOk = false;
    int rows = 0; ///< rows with that number (the key allows one)
    OrderHeader header; ///< the first row, texts as stored
    QString error;
    bool found() const { return queryOk && rows > 0; }
};
HeaderReading ReadHeader(DbSession &db, const QString &number);

/// LoadOrder: the header and its lines.
struct Loading
{
    enum Outcome { Loaded, NotFound, HeaderFailed, LinesFailed };
    Outcome outcome = HeaderFailed;
    StoredOrder order; ///< header texts as shown (address and note with line breaks)
    QString error;
};
Loading LoadOrder(DbSession &db, const QString &number);

/// FindOrders: the drop-down lists of every order whose number contains the text.
struct Finding
{
    bool ok = false;
    OrderLists lists;
    QString error;
};
Finding FindOrders(DbSession &db, const QString &text);

/// Deleting one stored grid line from the server.
struct LineDeleting
{
    enum Outcome { Deleted, NotFound, FindFailed, DeleteFailed };
    Outcome outcome = FindFailed;
    QString error;
};
LineDeleting DeleteLine(DbSession &db, const QString &number, const QString &itemId, const QString &itemName,
                        qint64 lineNo);

/// The cNo of the newest order; nothing when the table is empty or the statement failed
/// (`error` then holds the server's text).
struct Newest
{
    bool queryOk = false;
    std::optional<qint64> no;
    QString error;
};
Newest NewestOrder(DbSession &db);

/// A change of one header row (review, status, header fields).
struct Updating
{
    bool ok = false;
    QString error; ///< the server's text when !ok
};
/// "审核为:": state 0-5 with the reviewer's name and the time; state 5 ("已完成") also sets
/// cStatus 1.
Updating StoreReview(DbSession &db, const QString &number, int state, const QString &reviewer,
                     const QString &timestamp);
/// "订单状态:": status 0-3.
Updating StoreOrderStatus(DbSession &db, const QString &number, int status);
/// "修改订单主体信息": the header's texts and codes as typed (address and note as shown; they
/// are stored in their stored form).
Updating StoreHeaderChanges(DbSession &db, const QString &number, const OrderHeader &header);

/// The stored line(s) a grid row stands for.
struct LinesReading
{
    bool ok = false;
    QList<OrderLine> lines;
    QString error;
};
LinesReading ReadArrivedLines(DbSession &db, const QString &number, qint64 lineNo, const QString &itemName,
                              const QString &itemId, double size);

/// Moves the numbering of new headers (the settings window's "自动递增初始值").
struct Altering
{
    bool ok = false;
    QString error;
};
Altering SetNextOrderNo(DbSession &db, qint64 value);

} // namespace OrderStore

/// The newest order's list entry, read alone (see NewestListedOrder).
NewestListedOrder ReadNewestListedOrder(DbSession &db);
