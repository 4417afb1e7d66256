#pragma once

#include <functional>

#include <QString>

#include "orders/ordergridrules.h"
#include "orders/orderlinerun.h"

struct AppContext;
class QWidget;

/// "审核为:": stores review state `state` (0-5) with the reviewer's name and the time, after the
/// question, the account checks and the order checks; state 5 ("已完成") also sets cStatus 1 and
/// freezes the order. `numberText` is the number field as shown. `onReviewed` runs after the
/// update succeeded and before the closing message (the page sets its stamp there and tells the
/// reminder popup). Shows every message itself; true when the state was stored.
bool ReviewOrder(AppContext &context, QWidget *owner, const QString &numberText, int state,
                 const std::function<void(const QString &orderNumber, int state)> &onReviewed = {});

/// "订单状态:": stores order status `status` (0-3) at once, without question, after the account
/// check (level 2, disabled accounts refused), unless the order is missing, soft-deleted or
/// completed. True when the status was stored.
bool ChangeOrderStatus(AppContext &context, QWidget *owner, const QString &numberText, int status);

/// Ordered, arrived and open pieces of the lines found for one grid row.
struct ArrivedTotals
{
    WideCount ordered = 0;
    WideCount arrived = 0;
    WideCount open() const { return ordered - arrived; }
};

/// The closing text of "&S.查看已到总数" for a row.
QString ArrivedTotalsText(const OrderRowData &row, const ArrivedTotals &totals);

/// "&S.查看已到总数" for one line row of the grid: sums the stored line(s) of the row and shows
/// the totals. A row added on the page has no stored line.
void ShowArrivedTotals(AppContext &context, QWidget *owner, const QString &numberText, const OrderRowData &row);
