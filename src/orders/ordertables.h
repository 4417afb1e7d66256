#pragma once

#include "db/table.h"
#include "orders/ordertypes.h"

/// One row of House_TblEditOrderHistory: the lines of an order before and after a modification.
struct EditHistoryRow
{
    qint64 No = 0;      ///< cNo
    QString OrderId;    ///< cOrderId
    QString DateEdit;   ///< cDateEdit
    QString EditRole;   ///< cEditRole
    QString EditText;   ///< cEditText
};

/// House_TblOrderId: one row per order.
extern const Table<OrderHeader> OrderTable;
/// House_TblOrderInfo: the lines of the orders.
extern const Table<OrderLine> OrderLineTable;
/// House_TblEditOrderHistory.
extern const Table<EditHistoryRow> EditHistoryTable;
