#pragma once

#include "db/table.h"

/// One row of House_TblOrderOpen: what an order's lines still wait for, kept by the server's
/// triggers on House_TblOrderInfo (never written by the program).
struct OrderOpenRow
{
    QString OrderId;     ///< cOrderId
    qint64 OpenNum = 0;  ///< cOpenNum, the pieces still to arrive over all its lines
    int OpenLines = 0;   ///< cOpenLines, lines with pieces still to arrive
    int OverLines = 0;   ///< cOverLines, lines with more arrived than ordered
};

/// House_TblOrderOpen.
extern const Table<OrderOpenRow> OrderOpenTable;
