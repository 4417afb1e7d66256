/*
 * Polls for orders waiting for review without blocking on the database, and remembers which of
 * them the user has already been shown. PollWaitingOrders tries the session lock and runs the
 * query. It releases the lock before turning rows into WaitingOrder values. ReminderMemory keeps a
 * set of order numbers that acknowledge fills, keepOnly trims and hasUnseen and newCount consult.
 * ReminderLabelText turns the counts into the popup's label. Every number goes through Normalised
 * before it is stored or looked up, so the set and each query agree on one key form.
 */
#include "waitingorders.h"

#include "db/dbsession.h"
#include "orders/ordertypes.h"

namespace {

// The one key form for ReminderMemory: numbers that differ only in letter case or by the deletion
// mark become the same key.
QString Normalised(const QString &number)
{
    return RemoveDeletedMark(number).toCaseFolded();
}

} // namespace

WaitingOrdersPoll PollWaitingOrders(DbSession *db)
{
    // A null session returns the default outcome, NoConnection, with no orders.
    WaitingOrdersPoll poll;
    if (!db)
        return poll;
    // tryLock never waits. When another thread holds the connection, the poll returns Busy at
    // once.
    auto lock = db->tryLock();
    if (!lock.owns_lock()) {
        poll.outcome = WaitingOrdersPoll::Outcome::Busy;
        return poll;
    }
    // Read under the lock: the session may be closing on the other thread.
    if (!db->isOpen())
        return poll;
    ResultSet result;
    if (!db->Query(WaitingOrdersQuery, &result, &poll.error)) {
        poll.outcome = WaitingOrdersPoll::Outcome::Failed;
        return poll;
    }
    // The lock is released before the rows are converted, so the other thread can use the
    // connection during the loop.
    lock.unlock();
    poll.outcome = WaitingOrdersPoll::Outcome::Done;
    const int orderId = result.columnIndexOf(QStringLiteral("cOrderId"));
    const int projectName = result.columnIndexOf(QStringLiteral("cProjectName"));
    // textAt reads the current row, so NextRow after each append moves the next row into place.
    for (quint64 i = 0; i < result.RowCount(); ++i) {
        poll.orders.append({result.textAt(orderId), result.textAt(projectName)});
        result.NextRow();
    }
    return poll;
}

// There are three forms. Equal counts give only the new count; for example, 3 and 3, and also 0
// and 0. A positive new count below the total gives both; for example, 2 and 5. Otherwise only the
// total is given; for example, 0 and 5.
QString ReminderLabelText(int newCount, int waitingCount)
{
    const QString tail = QStringLiteral("，可以在下方双击对订单进行审核操作！");
    if (newCount == waitingCount)
        return QStringLiteral("本次新增 ") + QString::number(newCount) + QStringLiteral(" 张订单") + tail;
    if (newCount > 0)
        return QStringLiteral("本次新增 ") + QString::number(newCount) + QStringLiteral(" 张订单，共 ")
               + QString::number(waitingCount) + QStringLiteral(" 张待审核") + tail;
    return QStringLiteral("共 ") + QString::number(waitingCount) + QStringLiteral(" 张订单待审核") + tail;
}

bool ReminderMemory::hasUnseen(const QList<WaitingOrder> &waiting, const QStringList &listedNow) const
{
    // The listed numbers go into a set, so each waiting order is checked with two lookups. An
    // empty poll returns false.
    QSet<QString> listed;
    for (const QString &number : listedNow)
        listed.insert(Normalised(number));
    for (const WaitingOrder &order : waiting) {
        const QString number = Normalised(order.orderId);
        if (!m_acknowledged.contains(number) && !listed.contains(number))
            return true;
    }
    return false;
}

void ReminderMemory::keepOnly(const QList<WaitingOrder> &waiting)
{
    QSet<QString> still;
    // A new set is built instead of erasing in place. Waiting orders that were never acknowledged
    // are not added by this.
    for (const WaitingOrder &order : waiting) {
        const QString number = Normalised(order.orderId);
        if (m_acknowledged.contains(number))
            still.insert(number);
    }
    m_acknowledged = std::move(still);
}

void ReminderMemory::acknowledge(const QStringList &listed)
{
    for (const QString &number : listed)
        m_acknowledged.insert(Normalised(number));
}

// Entries are counted one by one, so a number listed twice counts twice if it is not acknowledged.
// This also holds for two entries that differ only in case or by the deletion mark.
int ReminderMemory::newCount(const QStringList &listed) const
{
    int count = 0;
    for (const QString &number : listed)
        count += m_acknowledged.contains(Normalised(number)) ? 0 : 1;
    return count;
}
