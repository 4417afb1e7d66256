/*
 * Wraps the order page's statements on DbSession into result structs: each function builds its SQL
 * through OrderSql, runs it with db.Query or db.QueryRows, and copies the server's error text into
 * the struct's error field on failure. Flags and outcomes start at their failure value and are set
 * only once a statement succeeded, so an early return reports failure by default. StoreNewHeader
 * and LoadOrder build on ReadHeader, and the one-row updates share the local update helper.
 */
#include "orderstore.h"

#include "db/dbsession.h"
#include "db/sql.h"

using namespace Qt::StringLiterals;

namespace OrderStore {

HeaderReading ReadHeader(DbSession &db, const QString &number)
{
    HeaderReading reading;
    ResultSet result;
    if (!db.Query(OrderSql::OrderByNumber(db, number), &result, &reading.error))
        return reading;
    reading.queryOk = true;
    // Every row is counted, but only the first is read into header; with no rows header keeps its
    // defaults.
    reading.rows = int(result.RowCount());
    if (reading.rows > 0)
        reading.header = ReadOrderHeader(result);
    return reading;
}

HeaderStoring StoreNewHeader(DbSession &db, const OrderHeader &header, const QString &timestamp)
{
    HeaderStoring storing;
    const HeaderReading existing = ReadHeader(db, header.OrderId);
    // A failed existence query leaves the outcome at CheckFailed, carrying that query's error.
    if (!existing.queryOk) {
        storing.error = existing.error;
        return storing;
    }
    if (existing.rows > 0) {
        storing.outcome = HeaderStoring::AlreadyExists;
        return storing;
    }
    if (db.Query(OrderSql::InsertHeader(db, header, timestamp), nullptr, &storing.error)) {
        storing.outcome = HeaderStoring::Stored;
        return storing;
    }
    // Another workstation may have stored the same number meanwhile: the unique key refuses it.
    storing.outcome = ReadHeader(db, header.OrderId).found() ? HeaderStoring::AlreadyExists
                                                              : HeaderStoring::InsertFailed;
    return storing;
}

Loading LoadOrder(DbSession &db, const QString &number)
{
    Loading loading;
    const HeaderReading header = ReadHeader(db, number);
    if (!header.queryOk) {
        loading.error = header.error;
        return loading;
    }
    if (!header.found()) {
        loading.outcome = Loading::NotFound;
        return loading;
    }
    loading.order.header = header.header;
    // Address and note are converted from their stored form here, so LoadOrder's header differs
    // from the one ReadHeader returns.
    loading.order.header.Address = TextFromStorage(loading.order.header.Address);
    loading.order.header.Text = TextFromStorage(loading.order.header.Text);
    // The lines are read while the server sends them.
    QList<OrderLine> lines;
    // The lines are moved into the result only when QueryRows succeeded; on failure the order
    // keeps its header but has no lines.
    if (!db.QueryRows(OrderSql::LinesForLoad(db, number), [&lines](RowStream &rows) { lines = ReadLoadedLines(rows); },
                      &loading.error)) {
        loading.outcome = Loading::LinesFailed;
        return loading;
    }
    loading.order.lines = std::move(lines);
    loading.outcome = Loading::Loaded;
    return loading;
}

Finding FindOrders(DbSession &db, const QString &text)
{
    Finding finding;
    // The lists are built while the server sends the rows.
    OrderLists lists;
    if (!db.QueryRows(OrderSql::FindOrders(db, text), [&lists](RowStream &rows) { lists = BuildOrderLists(rows); },
                      &finding.error))
        return finding;
    finding.lists = std::move(lists);
    finding.ok = true;
    return finding;
}

LineDeleting DeleteLine(DbSession &db, const QString &number, const QString &itemId, const QString &itemName,
                        qint64 lineNo)
{
    LineDeleting deleting;
    ResultSet found;
    if (!db.Query(OrderSql::FindLine(db, number, itemId, itemName, lineNo), &found, &deleting.error))
        return deleting;
    // The line is looked up first, so an absent line reads as NotFound rather than as a delete
    // that matched nothing.
    if (found.RowCount() == 0) {
        deleting.outcome = LineDeleting::NotFound;
        return deleting;
    }
    deleting.outcome = db.Query(OrderSql::DeleteLine(db, number, itemId, itemName, lineNo), nullptr, &deleting.error)
                           ? LineDeleting::Deleted
                           : LineDeleting::DeleteFailed;
    return deleting;
}

Newest NewestOrder(DbSession &db)
{
    Newest newest;
    ResultSet result;
    if (!db.Query(OrderSql::NewestOrder(), &result, &newest.error))
        return newest;
    newest.queryOk = true;
    // An empty table leaves no unset with queryOk true, which tells it apart from a failed
    // statement.
    if (result.RowCount() > 0)
        newest.no = result.integer(u"cNo"_s);
    return newest;
}

namespace {
Updating update(DbSession &db, const QString &sql)
{
    Updating updating;
    // No result set is requested; ok only says whether the server accepted the statement.
    updating.ok = db.Query(sql, nullptr, &updating.error);
    return updating;
}
} // namespace

Updating StoreReview(DbSession &db, const QString &number, int state, const QString &reviewer,
                     const QString &timestamp)
{
    // The last argument tells OrderSql whether this review completes the order.
    return update(db, OrderSql::StoreReview(db, number, state, reviewer, timestamp, state == ReviewState::Completed));
}

Updating StoreOrderStatus(DbSession &db, const QString &number, int status)
{
    return update(db, OrderSql::StoreOrderStatus(db, number, status));
}

Updating StoreHeaderChanges(DbSession &db, const QString &number, const OrderHeader &header)
{
    return update(db, OrderSql::StoreHeaderChanges(db, number, header));
}

LinesReading ReadArrivedLines(DbSession &db, const QString &number, qint64 lineNo, const QString &itemName,
                              const QString &itemId, double size)
{
    LinesReading reading;
    ResultSet result;
    if (!db.Query(OrderSql::ArrivedLines(db, number, lineNo, itemName, itemId, size), &result, &reading.error))
        return reading;
    reading.ok = true;
    reading.lines = ReadOrderLines(result);
    return reading;
}

Altering SetNextOrderNo(DbSession &db, qint64 value)
{
    Altering altering;
    // The value is filled into the ALTER TABLE statement through Sql's placeholder %1.
    altering.ok = db.Query(Sql(db, u"ALTER TABLE House_TblOrderId AUTO_INCREMENT=%1;"_s, {value}), nullptr,
                           &altering.error);
    return altering;
}

} // namespace OrderStore

NewestListedOrder ReadNewestListedOrder(DbSession &db)
{
    NewestListedOrder newest;
    ResultSet result;
    if (!db.Query(OrderSql::NewestOrder(), &result, &newest.error))
        return newest;
    newest.ok = true;
    newest.entry = NewestListedEntry(result);
    return newest;
}
