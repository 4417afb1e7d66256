#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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

/// The label of TodoPopup: how many of the listed orders are new since the user last said
/// "我知道了", and how many wait in all.
QString ReminderLabelText(int newCount, int waitingCount);

/// What the reminder has told the user. An order counts as acknowledged once the user sent the
/// popup away ("我知道了(&K)", Esc, the close box) while it was listed; the reminder rises again
/// only for an order that is neither acknowledged nor listed in the open popup, and its count
/// is the number of listed orders not acknowledged. Order numbers are compared without the
/// deletion mark and regardless of letter case.
class ReminderMemory
{
public:
    /// Whether the waiting orders of a poll hold one the user has not been shown: neither
    /// acknowledged nor among `listedNow` (the open popup's entries).
    bool hasUnseen(const QList<WaitingOrder> &waiting, const QStringList &listedNow) const;
    /// Forgets the acknowledged orders that no longer wait: one that waits again later (set
    /// back to "新订单") is news again.
    void keepOnly(const QList<WaitingOrder> &waiting);
    /// The user sent the popup away while it listed these orders.
    void acknowledge(const QStringList &listed);
    /// How many of these orders were not acknowledged.
    int newCount(const QStringList &listed) const;
    /// Another account logged in: nothing was told to it yet.
    void clear() { m_acknowledged.clear(); }

private:
    QSet<QString> m_acknowledged; ///< normalised order numbers
};
