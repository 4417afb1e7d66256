#pragma once

#include <vector>

#include <QDateTime>
#include <QString>

#include "deletion/deletiontables.h"
#include "orders/ordertypes.h"
#include "ui/reportdata.h"

class DbSession;

// The statements of marking, restoring and deleting orders for good. No widgets here.

/// The marking's date text: year-month-day hour:minute:second, every number without leading
/// zeros ("2026-3-9 8:5:2").
QString DeletionDateText(const QDateTime &when);

enum class SoftDeleteStatus { Marked, FindFailed, NotFound, StatusFailed, AlreadyMarked, UpdateFailed };

struct SoftDeleteOutcome
{
    SoftDeleteStatus status = SoftDeleteStatus::FindFailed;
    QString error;       ///< the server's text for the failures
    QString markedDate;  ///< AlreadyMarked: the stored cDelDate of the first marking
};

/// Marks an order deleted. `number` is the number field's text with "(已删除)" removed (looked
/// up as it is); the status test and the mark use it trimmed. An order already marked keeps its
/// first marking's user and date, also when another workstation marks it in between.
SoftDeleteOutcome SoftDeleteOrder(DbSession &db, const QString &number, const QString &accountId,
                                  const QDateTime &now);

/// RestoreOrdersWindow's search: choice 0 every marked order, 1 by number, 2 by project name,
/// 3 by product name; exactly or as a substring.
QString MarkedOrdersStatement(const DbSession &db, int choice, bool exact, const QString &keyword);

struct MarkedOrdersOutcome
{
    bool ok = false;
    QString error;
    std::vector<ReportRow> rows; ///< cOrderId, cProjectName, cProductName, cDelRole, cDelDate
};
MarkedOrdersOutcome FindMarkedOrders(DbSession &db, int choice, bool exact, const QString &keyword);

/// Lifts the mark (cDeleteStatus = 0; who and when of the last marking stay).
bool RestoreOrder(DbSession &db, const QString &number, QString *error);

/// The history row of `order` deleted for good now by `deleter` for `reason`.
DeleteHistoryRow HistoryRowFor(const OrderHeader &order, const QString &deletedAt, const QString &deleter,
                               const QString &reason);

/// The history INSERT as its text reads with the values as typed (for the clipboard; the
/// statement sent to the server escapes them).
QString DeleteHistoryText(const DeleteHistoryRow &row);

enum class PermanentDeleteStatus { Deleted, NotFound, Failed };

struct PermanentDeleteOutcome
{
    PermanentDeleteStatus status = PermanentDeleteStatus::Failed;
    QString error;
    bool historyBuilt = false; ///< the header DELETE succeeded, so the history statement was reached
};

/// Deletes the header and its lines and writes the history row in one transaction: either all
/// three happen or none. An order another workstation removed meanwhile gives NotFound and no
/// history row.
PermanentDeleteOutcome DeleteOrderForGood(DbSession &db, const QString &number, const DeleteHistoryRow &history);
