#include "deletionstore.h"

#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/orderqueries.h"

using namespace Qt::StringLiterals;

QString DeletionDateText(const QDateTime &when)
{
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
    out.status = SoftDeleteStatus::Marked;
    return out;
}

QString MarkedOrdersStatement(const DbSession &db, int choice, bool exact, const QString &keyword)
{
    static const QString columns[] = {QString(), u"cOrderId"_s, u"cProjectName"_s, u"cProductName"_s};
    if (choice <= 0 || choice > 3)
        return u"SELECT * FROM House_TblOrderId WHERE cDeleteStatus=1;"_s;
    if (exact)
        return Sql(db, u"SELECT * FROM House_TblOrderId WHERE cDeleteStatus=1 AND "_s + columns[choice] + u"=%1;"_s,
                   {keyword});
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
    for (quint64 i = 0, n = r.RowCount(); i < n; ++i, r.NextRow()) {
        ReportRow row;
        row.texts << r.text(u"cOrderId"_s) << r.text(u"cProjectName"_s) << r.text(u"cProductName"_s)
                  << r.text(u"cDelRole"_s) << r.text(u"cDelDate"_s);
        out.rows.push_back(std::move(row));
    }
    return out;
}

bool RestoreOrder(DbSession &db, const QString &number, QString *error)
{
    if (db.Query(Sql(db, u"UPDATE House_TblOrderId SET cDeleteStatus=0 WHERE cOrderId=%1;"_s, {number})))
        return true;
    if (error)
        *error = db.LastDbError();
    return false;
}

OrderForDeletion ReadOrderForDeletion(DbSession &db, const QString &number)
{
    OrderForDeletion o;
    ResultSet r;
    if (!db.Query(OrderSql::OrderByNumber(db, number), &r)) {
        o.error = db.LastDbError();
        return o;
    }
    o.queryOk = true;
    if (r.RowCount() == 0)
        return o;
    o.found = true;
    o.orderId = r.text(u"cOrderId"_s);
    o.projectName = r.text(u"cProjectName"_s);
    o.productName = r.text(u"cProductName"_s);
    o.deleteStatus = int(r.integer(u"cDeleteStatus"_s));
    o.manufactor = r.text(u"cManufactor"_s);
    o.makePeople = r.text(u"cMakePeople"_s);
    o.dateReg = r.text(u"cDateReg"_s);
    o.orderStatus = int(r.integer(u"cOrderStatus"_s));
    o.kind = int(r.integer(u"cClass"_s));
    o.text = r.text(u"cText"_s);
    return o;
}

namespace {
QStringList historyValues(const OrderForDeletion &o, const QString &deletedAt, const QString &deleter,
                          const QString &reason)
{
    return {o.orderId,    o.projectName, o.productName, o.manufactor, o.makePeople, o.dateReg,
            QString::number(o.orderStatus), QString::number(o.kind), o.text, deletedAt, deleter, reason};
}

const QString HistoryColumns = u"INSERT INTO House_TblDeleteHistory (cOrderId, cProjectName, cProductName, cManufactor, "
                               u"cMakePeople, cDateMake, cOrderStatus, cClass, cOrderText, cDeleteDate, cDelRole, "
                               u"cDelText) VALUES ("_s;
} // namespace

QString DeleteHistoryText(const OrderForDeletion &order, const QString &deletedAt, const QString &deleter,
                          const QString &reason)
{
    return HistoryColumns + u"'"_s + historyValues(order, deletedAt, deleter, reason).join(u"','"_s) + u"');"_s;
}

PermanentDeleteOutcome DeleteOrderForGood(DbSession &db, const QString &number, const OrderForDeletion &order,
                                          const QString &deletedAt, const QString &deleter, const QString &reason)
{
    PermanentDeleteOutcome out;
    const auto hold = db.lock();
    auto failed = [&] {
        out.status = PermanentDeleteStatus::Failed;
        out.error = db.LastDbError();
        db.Query(u"ROLLBACK;"_s);
        return out;
    };
    if (!db.Query(u"START TRANSACTION;"_s)) {
        out.error = db.LastDbError();
        return out;
    }
    if (!db.Query(Sql(db, u"DELETE FROM House_TblOrderId WHERE cOrderId=%1;"_s, {number})))
        return failed();
    ResultSet changed;
    if (!db.Query(u"SELECT ROW_COUNT();"_s, &changed))
        return failed();
    if (changed.integerAt(0) <= 0) {
        db.Query(u"ROLLBACK;"_s);
        out.status = PermanentDeleteStatus::NotFound;
        return out;
    }
    out.historyBuilt = true;
    if (!db.Query(Sql(db, u"DELETE FROM House_TblOrderInfo WHERE cOrderId=%1;"_s, {number})))
        return failed();
    QString pattern = HistoryColumns;
    const QStringList values = historyValues(order, deletedAt, deleter, reason);
    for (int i = 0; i < values.size(); ++i)
        pattern += (i ? u",%"_s : u"%"_s) + QString::number(i + 1);
    pattern += u");"_s;
    const QString insert = Sql(db, pattern,
                               {values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7],
                                values[8], values[9], values[10], values[11]});
    if (!db.Query(insert))
        return failed();
    if (!db.Query(u"COMMIT;"_s))
        return failed();
    out.status = PermanentDeleteStatus::Deleted;
    return out;
}
