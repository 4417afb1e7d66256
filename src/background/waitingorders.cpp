#include "waitingorders.h"

#include "db/dbsession.h"

WaitingOrdersPoll PollWaitingOrders(DbSession *db)
{
    WaitingOrdersPoll poll;
    if (!db)
        return poll;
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
    lock.unlock();
    poll.outcome = WaitingOrdersPoll::Outcome::Done;
    const int orderId = result.columnIndexOf(QStringLiteral("cOrderId"));
    const int projectName = result.columnIndexOf(QStringLiteral("cProjectName"));
    for (quint64 i = 0; i < result.RowCount(); ++i) {
        poll.orders.append({result.textAt(orderId), result.textAt(projectName)});
        result.NextRow();
    }
    return poll;
}
