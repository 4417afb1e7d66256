#include "orderlinerun.h"

#include <chrono>
#include <thread>

#include <QRandomGenerator>

#include "db/dberrortext.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/edithistory.h"
#include "orders/orderqueries.h"
#include "base/texthelpers.h"
#include "orders/ordergridrules.h"

using namespace Qt::StringLiterals;

const OrderCheckTexts SubmitCheckTexts = {
    u"执行录入订单信息前查询订单编号失败！\r\n"_s,
    u"此订单已被删除，无法录入新数据！"_s,
    u"此订单已完成，无法录入新数据！"_s,
};

const OrderCheckTexts ModifyCheckTexts = {
    u"执行修改订单信息前查询订单编号失败！\r\n"_s,
    u"此订单已被删除，无法修改数据！"_s,
    u"此订单已完成，无法修改数据！"_s,
};

LineValues ReadLineValues(const OrderRowData &row)
{
    LineValues v;
    v.name = row.cell(OrderColumn::ItemName);
    v.code = row.cell(OrderColumn::ItemId);
    v.thickness = ReadLeadingNumber(row.cell(OrderColumn::Thickness));
    v.size = ReadLeadingNumber(row.cell(OrderColumn::Size));
    v.quantity = ReadLeadingInt(row.cell(OrderColumn::ItemNum));
    v.additional = ReadLeadingInt(row.cell(OrderColumn::AttachNum));
    v.weight = ReadLeadingNumber(row.cell(OrderColumn::Weight));
    v.note = row.cell(OrderColumn::Note);
    v.arrived = ReadLeadingInt(row.cell(OrderColumn::ToNum));
    v.quantitiesReadable =
        IsReadableQuantity(row.cell(OrderColumn::ItemNum)) && IsReadableQuantity(row.cell(OrderColumn::AttachNum));
    v.arrivedReadable = IsReadableQuantity(row.cell(OrderColumn::ToNum));
    return v;
}

bool IsReadableQuantity(QStringView text)
{
    // Read as every count is read: the number at the start of the text ("12件" is 12). Only a
    // text with no number at its start cannot be read; a blank cell counts as 0.
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return true;
    qsizetype i = 0;
    if (t[i] == u'+' || t[i] == u'-')
        ++i;
    return i < t.size() && t[i] >= u'0' && t[i] <= u'9';
}

OrderRunLine ReadRunLine(const OrderRowData &row)
{
    return {row.row, row.storedNo, ReadLineValues(row)};
}

QString LineDuplicateSql(const DbSession &db, const QString &orderId, const LineValues &v)
{
    return Sql(db,
               u"SELECT * FROM House_TblOrderInfo WHERE cOrderId=%1 AND BINARY cItemId=%2 AND BINARY cItemName=%3"
               " AND cSize=%4 AND cItemNum=%5 AND cAttachNum=%6 AND BINARY cText=%7;"_s,
               {orderId, v.code, v.name, v.size, v.quantity, v.additional, v.note});
}

QString LineInsertSql(const DbSession &db, const QString &orderId, const LineValues &v)
{
    return Sql(db,
               u"INSERT INTO House_TblOrderInfo (cOrderId,cItemId,cItemName,cThickness,cSize,cItemNum,cAttachNum,"
               "cWeight,cText) VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%9)"_s,
               {orderId, v.code, v.name, v.thickness, v.size, v.quantity, v.additional, v.weight, v.note});
}

bool InsertLine(DbSession &db, const QString &orderId, const LineValues &v, qint64 &lineNo)
{
    // The insert and the reading of its id form one use of the connection; the id comes with
    // the insert's reply, without another round trip.
    const auto lock = db.lock();
    if (!db.Query(LineInsertSql(db, orderId, v)))
        return false;
    if (const qint64 id = db.LastInsertId(); id > 0)
        lineNo = id;
    return true;
}

QString LineUpdateSql(const DbSession &db, const QString &orderId, qint64 lineNo, const LineValues &v,
                      bool withArrived)
{
    QString sql = Sql(db,
                      u"UPDATE House_TblOrderInfo SET cItemId=%1,cItemName=%2,cThickness=%3,cSize=%4,cItemNum=%5,"
                      "cAttachNum=%6,cWeight=%7,cText=%8"_s,
                      {v.code, v.name, v.thickness, v.size, v.quantity, v.additional, v.weight, v.note});
    if (withArrived)
        sql += Sql(db, u", cToNum=%1"_s, {v.arrived});
    return sql + Sql(db, u" WHERE cOrderId=%1 AND cNo=%2;"_s, {orderId, lineNo});
}

QString LineLookupSql(const DbSession &db, const QString &orderId, qint64 lineNo)
{
    return Sql(db, u"SELECT * FROM House_TblOrderInfo WHERE cNo=%1 AND cOrderId=%2;"_s, {lineNo, orderId});
}

QString OrderLinesSql(const DbSession &db, const QString &orderId)
{
    return Sql(db, u"SELECT * FROM House_TblOrderInfo WHERE cOrderId=%1;"_s, {orderId});
}

namespace {

constexpr unsigned int DeadlockError = 1213;
constexpr int LockAttempts = 10;

/// What stops a run on the order's header row as read: stored more than once or not at all,
/// soft-deleted, completed.
std::optional<RunStop> OrderStateStop(const ResultSet &order, const OrderCheckTexts &texts)
{
    if (order.RowCount() != 1)
        return RunStop{OrderNotUniqueText, 48};
    if (order.integer(u"cDeleteStatus"_s) >= 1)
        return RunStop{texts.deleted, 48};
    if (order.integer(u"cNew"_s) == 5)
        return RunStop{texts.completed, 48};
    return std::nullopt;
}

QString OrderLockSql(const DbSession &db, const QString &orderId)
{
    return Sql(db, u"SELECT cNo,cNew,cDeleteStatus FROM House_TblOrderId WHERE cOrderId=%1 FOR UPDATE;"_s, {orderId});
}

/// Row locks do not reach the other nodes of a Galera cluster, and a row only read FOR UPDATE is
/// not part of what the cluster certifies: two nodes could each run the step at once. A change
/// of the header row (undone in the same transaction, so nothing of it stays) puts the row into
/// the transaction's writes, and the cluster refuses the later of two such commits (1213).
QString OrderTouchSql(const DbSession &db, const QString &orderId, int by)
{
    return Sql(db, u"UPDATE House_TblOrderId SET cOrderStatus=cOrderStatus+%1 WHERE cOrderId=%2;"_s, {by, orderId});
}

} // namespace

LockedStep RunUnderOrderLock(DbSession &db, const QString &orderId, const OrderCheckTexts &texts,
                             const std::function<bool()> &step)
{
    HeaderLock header;
    header.lockSql = OrderLockSql(db, orderId);
    header.check = [&texts](const ResultSet &order) { return OrderStateStop(order, texts); };
    header.touch = [&db, &orderId](int by) { return OrderTouchSql(db, orderId, by); };
    return RunUnderHeaderLock(db, header, step);
}

LockedStep RunUnderHeaderLock(DbSession &db, const HeaderLock &header, const std::function<bool()> &step)
{
    // The transaction is one turn of the shared connection: no other statement of this program
    // can fall into it.
    const auto lock = db.lock();
    LockedStep result;
    for (int attempt = 1; attempt <= LockAttempts; ++attempt) {
        // A statement of this attempt failed: roll back, and try again after a deadlock while
        // attempts remain, after a short random pause growing with the attempts so that two
        // workstations refused by each other do not collide again at once. Returns whether to
        // try again; otherwise `result` says how it ended.
        const auto failed = [&](LockedStep::Kind otherwise) {
            const unsigned int error = db.LastErrorNumber();
            if (IsConnectionLostError(error)) {
                // Never tried again here: the transaction went with its connection (ROLLBACK
                // ends it for the session), and a COMMIT without answer may have been stored.
                result.kind = otherwise == LockedStep::CommitUnknown ? LockedStep::CommitUnknown
                                                                     : LockedStep::ConnectionLost;
                result.error = db.LastDbError();
                db.Query(u"ROLLBACK;"_s);
                return false;
            }
            db.Query(u"ROLLBACK;"_s);
            if (error == DeadlockError && attempt < LockAttempts) {
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(QRandomGenerator::global()->bounded(5, 20) * attempt));
                return true;
            }
            // A COMMIT the server answered with a refusal stored nothing.
            result.kind = error == DeadlockError                  ? LockedStep::Refused
                          : otherwise == LockedStep::CommitUnknown ? LockedStep::RolledBack
                                                                   : otherwise;
            return false;
        };
        if (!db.Query(u"START TRANSACTION;"_s)) {
            result.kind = IsConnectionLostError(db.LastErrorNumber()) ? LockedStep::ConnectionLost
                                                                       : LockedStep::LockFailed;
            result.error = db.LastDbError();
            return result;
        }
        ResultSet row;
        if (!db.Query(header.lockSql, &row)) {
            if (failed(LockedStep::LockFailed))
                continue;
            return result;
        }
        if (const std::optional<RunStop> stop = header.check(row)) {
            result.kind = LockedStep::OrderStopped;
            result.stop = *stop;
            db.Query(u"ROLLBACK;"_s);
            return result;
        }
        row.Free();
        if (!db.Query(header.touch(1)) || !db.Query(header.touch(-1))) {
            if (failed(LockedStep::LockFailed))
                continue;
            return result;
        }
        if (!step()) {
            if (failed(LockedStep::RolledBack))
                continue;
            return result;
        }
        if (!db.Query(u"COMMIT;"_s)) {
            if (failed(LockedStep::CommitUnknown))
                continue;
            return result;
        }
        result.kind = LockedStep::Done;
        return result;
    }
    result.kind = LockedStep::Refused;
    return result;
}

LineOutcome SettleLineOutcome(LockedStep::Kind kind, LineOutcome fromStep)
{
    switch (kind) {
    case LockedStep::Done:
        return fromStep == LineOutcome::AlreadyStored ? LineOutcome::AlreadyStored : LineOutcome::Stored;
    case LockedStep::ConnectionLost:
        return LineOutcome::NotSubmitted;
    case LockedStep::CommitUnknown:
        return LineOutcome::Unknown;
    case LockedStep::OrderStopped:
        return LineOutcome::None;
    case LockedStep::RolledBack:
    case LockedStep::LockFailed:
    case LockedStep::Refused:
        break;
    }
    return LineOutcome::Failed;
}

std::optional<RunStop> CheckOrderForLines(DbSession &db, const QString &orderId, const OrderCheckTexts &texts)
{
    ResultSet order;
    QString error;
    if (!db.Query(OrderSql::OrderByNumber(db, orderId), &order, &error))
        return RunStop{texts.queryFailed + error, 48};
    return OrderStateStop(order, texts);
}

bool ReadHistoryLines(DbSession &db, const QString &orderId, QString &lines, QString &error)
{
    ResultSet result;
    if (!db.Query(OrderLinesSql(db, orderId), &result, &error))
        return false;
    lines = EditHistoryLines(result);
    return true;
}

bool WriteModifiedLine(DbSession &db, const QString &orderId, std::optional<qint64> storedNo, const LineValues &v,
                       bool withArrived, bool &updated, qint64 &lineNo)
{
    updated = false;
    lineNo = 0;
    if (storedNo) {
        ResultSet found;
        if (!db.Query(LineLookupSql(db, orderId, *storedNo), &found))
            return false;
        updated = found.RowCount() > 0;
    }
    if (updated) {
        lineNo = *storedNo;
        return db.Query(LineUpdateSql(db, orderId, *storedNo, v, withArrived));
    }
    return InsertLine(db, orderId, v, lineNo);
}

bool StoreEditHistory(DbSession &db, const QString &orderId, const QString &timestamp, const QString &editor,
                      const QString &history)
{
    return db.Query(Sql(db,
                        u"INSERT INTO House_TblEditOrderHistory (cOrderId,cDateEdit,cEditRole,cEditText) VALUES "
                        "(%1,%2,%3,%4);"_s,
                        {orderId, timestamp, editor, history}));
}
