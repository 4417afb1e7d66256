#pragma once

#include <QList>
#include <QString>

class DbSession;

/// An order that waits for review, as the reminder lists it.
struct WaitingOrder
{
    QString orderId;
    QString projectName;
};

/// The one query of the keep-alive and the reminder: orders still "新订单" and not deleted,
/// newest order date first.
inline const QString WaitingOrdersQuery = QStringLiteral(
    "SELECT * FROM House_TblOrderId WHERE cNew=0 AND cDeleteStatus=0 ORDER BY cDateReg DESC;");

struct WaitingOrdersPoll
{
    enum class Outcome {
        Done,         ///< the query ran; `orders` holds its rows
        Failed,       ///< the server refused it; `error` holds its text
        Busy,         ///< another thread holds the connection: nothing was run
        NoConnection, ///< the session is not open
    };
    Outcome outcome = Outcome::NoConnection;
    QList<WaitingOrder> orders;
    QString error;
};

/// Runs the query without ever waiting for the connection: when a worker holds it, the poll
/// reports Busy instead (the user-interface thread must not block behind a long operation).
WaitingOrdersPoll PollWaitingOrders(DbSession *db);
