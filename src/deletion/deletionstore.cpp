/*
 * Runs the statements for deleting orders: marking an order deleted through cDeleteStatus, finding
 * and restoring marked orders, and deleting an order's header and lines for good while writing a
 * history row. Each function reports through an outcome struct, or a bool, holding the server's
 * last error text, and shows nothing itself. SoftDeleteOrder and DeleteOrderForGood keep the
 * object returned by db.lock() alive across all their statements.
 */
#include "deletionstore.h"

#include "db/dbsession.h"
#include "db/sql.h"
#include "deletion/deletiontables.h"
#include "orders/orderqueries.h"
#include "orders/ordertables.h"

using namespace Qt::StringLiterals;

QString DeletionDateText(const QDateTime &when)
{
    // No part is padded: month 3 and day 9 give "-3-9", and hour 8 with minute 5 give "8:5".
    const QDate d = when.date();
    const QTime t = when.time();
    return QString::number(d.year()) + u'-' + QString::number(d.month()) + u'-' + QString::number(d.day()) + u' '
           + QString::number(t.hour()) + u':' + QString::number(t.minute()) + u':' + QString::number(t.second());
}

SoftDeleteOutcome SoftDeleteOrder(DbSession &db, const QString &number, const QString &accountId,
                                  const QDateTime &now)
{
    SoftDeleteOutcome out;
    const QString trimmed = number.trimmed();
    const auto hold = db.lock();
    ResultSet found;
    // The lookup uses the number as passed; the status test and the UPDATE below use the trimmed
    // number.
    if (!db.Query(OrderSql::OrderByNumber(db, number), &found)) {
        out.status = SoftDeleteStatus::FindFailed;
        out.error = db.LastDbError();
        return out;
    }
    if (found.RowCount() == 0) {
        out.status = SoftDeleteStatus::NotFound;
        return out;
    }
    ResultSet marked;
    if (!db.Query(Sql(db, u"SELECT * FROM House_TblOrderId WHERE cOrderId=%1 AND cDeleteStatus>0;"_s, {trimmed}),
                  &marked)) {
        out.status = SoftDeleteStatus::StatusFailed;
        out.error = db.LastDbError();
        return out;
    }
    if (marked.RowCount() > 0) {
        out.status = SoftDeleteStatus::AlreadyMarked;
        out.markedDate = marked.text(u"cDelDate"_s);
        return out;
    }
    // "AND cDeleteStatus=0": a marking made elsewhere since the test above keeps its user and date.
    if (!db.Query(Sql(db,
                      u"UPDATE House_TblOrderId SET cDeleteStatus=1, cDelRole=%1, cDelDate=%2 WHERE cOrderId=%3 "
                      u"AND cDeleteStatus=0;"_s,
                      {accountId, DeletionDateText(now), trimmed}))) {
        out.status = SoftDeleteStatus::UpdateFailed;
        out.error = db.LastDbError();
        return out;
    }
    // Marked is also reported when the guarded UPDATE changed no row because a marking from
    // elsewhere came first.
    out.status = SoftDeleteStatus::Marked;
    return out;
}

QString MarkedOrdersStatement(const DbSession &db, int choice, bool exact, const QString &keyword)
{
    // Entry 0 is never used, since choice 0 returns before any lookup.
    static const QString columns[] = {QString(), u"cOrderId"_s, u"cProjectName"_s, u"cProductName"_s};
    // A choice outside 1 to 3 lists every marked order and ignores the keyword.
    if (choice <= 0 || choice > 3)
        return u"SELECT * FROM House_TblOrderId WHERE cDeleteStatus=1;"_s;
    if (exact)
        return Sql(db, u"SELECT * FROM House_TblOrderId WHERE cDeleteStatus=1 AND "_s + columns[choice] + u"=%1;"_s,
                   {keyword});
    // Each backslash, % and _ gets a backslash in front, and LikeEscape makes the backslash LIKE's
    // escape, so the keyword matches literally. For example, "50%" becomes the pattern "%50\%%".
    QString escaped;
    for (QChar c : keyword) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return Sql(db, u"SELECT * FROM House_TblOrderId WHERE cDeleteStatus=1 AND "_s + columns[choice] + u" LIKE %1"_s + LikeEscape(db) + u";"_s,
               {u"%"_s + escaped + u"%"_s});
}

MarkedOrdersOutcome FindMarkedOrders(DbSession &db, int choice, bool exact, const QString &keyword)
{
    MarkedOrdersOutcome out;
    ResultSet r;
    if (!db.Query(MarkedOrdersStatement(db, choice, exact, keyword), &r)) {
        out.error = db.LastDbError();
        return out;
    }
    out.ok = true;
    // Each report row gets its five texts in the order the header's rows field lists them, in the
    // order the result returns the orders.
    for (const OrderHeader &order : OrderTable.readAll(r)) {
        ReportRow row;
        row.texts << order.OrderId << order.ProjectName << order.ProductName << order.DelRole << order.DelDate;
        out.rows.push_back(std::move(row));
    }
    return out;
}

bool RestoreOrder(DbSession &db, const QString &number, QString *error)
{
    // The number is used untrimmed, and the count of changed rows isn't read, so true only means
    // the statement ran.
    if (db.Query(Sql(db, u"UPDATE House_TblOrderId SET cDeleteStatus=0 WHERE cOrderId=%1;"_s, {number})))
        return true;
    if (error)
        *error = db.LastDbError();
    return false;
}

DeleteHistoryRow HistoryRowFor(const OrderHeader &order, const QString &deletedAt, const QString &deleter,
                               const QString &reason)
{
    DeleteHistoryRow row;
    row.OrderId = order.OrderId;
    row.ProjectName = order.ProjectName;
    row.ProductName = order.ProductName;
    row.Manufactor = order.Manufactor;
    row.MakePeople = order.MakePeople;
    row.DateMake = order.DateReg;
    row.OrderStatus = order.OrderStatus;
    row.Class = order.Class;
    row.OrderText = order.Text;
    row.DeleteDate = deletedAt;
    row.DelRole = deleter;
    row.DelText = reason;
    return row;
}

namespace {
/// Every column of the history but its key, in table order.
const QStringList &historyColumns()
{
    // Computed once from the table's declaration on the first call.
    static const QStringList columns = DeleteHistoryTable.columnsExcept({u"cNo"_s});
    return columns;
}
} // namespace

QString DeleteHistoryText(const DeleteHistoryRow &row)
{
    // Each value, numbers included, goes between single quotes exactly as plainValues writes it.
    return u"INSERT INTO "_s + DeleteHistoryTable.name() + u" ("_s + historyColumns().join(u", "_s) + u") VALUES ('"_s
           + DeleteHistoryTable.plainValues(row, historyColumns()).join(u"','"_s) + u"');"_s;
}

PermanentDeleteOutcome DeleteOrderForGood(DbSession &db, const QString &number, const DeleteHistoryRow &history)
{
    PermanentDeleteOutcome out;
    const auto hold = db.lock();
    // The error is read before the ROLLBACK, so it is the text of the failing statement.
    auto failed = [&] {
        out.status = PermanentDeleteStatus::Failed;
        out.error = db.LastDbError();
        db.Query(u"ROLLBACK;"_s);
        return out;
    };
    // When the transaction can't start, the default status Failed stands and there is nothing to
    // roll back.
    if (!db.Query(u"START TRANSACTION;"_s)) {
        out.error = db.LastDbError();
        return out;
    }
    if (!db.Query(Sql(db, u"DELETE FROM House_TblOrderId WHERE cOrderId=%1;"_s, {number})))
        return failed();
    ResultSet changed;
    // ROW_COUNT() reports the DELETE just before it on this connection. Zero means the header is
    // already gone, for example removed by another workstation.
    if (!db.Query(u"SELECT ROW_COUNT();"_s, &changed))
        return failed();
    if (changed.integerAt(0) <= 0) {
        db.Query(u"ROLLBACK;"_s);
        out.status = PermanentDeleteStatus::NotFound;
        return out;
    }
    // This stays true even when a later step fails and rolls back.
    out.historyBuilt = true;
    if (!db.Query(Sql(db, u"DELETE FROM House_TblOrderInfo WHERE cOrderId=%1;"_s, {number})))
        return failed();
    // cNo is left out of the column list.
    const QString insert = DeleteHistoryTable.insert(db, history, historyColumns());
    if (!db.Query(insert))
        return failed();
    // A failed COMMIT also takes the rollback path and reports Failed.
    if (!db.Query(u"COMMIT;"_s))
        return failed();
    out.status = PermanentDeleteStatus::Deleted;
    return out;
}
