#pragma once

#include "db/table.h"

/// One row of House_TblDeleteHistory: an order deleted for good, as it was, with who deleted it,
/// when and why.
struct DeleteHistoryRow
{
    qint64 No = 0;          ///< cNo
    QString OrderId;        ///< cOrderId
    QString ProjectName;    ///< cProjectName
    QString ProductName;    ///< cProductName
    QString Manufactor;     ///< cManufactor
    QString MakePeople;     ///< cMakePeople
    QString DateMake;       ///< cDateMake, the order's cDateReg
    int OrderStatus = 0;    ///< cOrderStatus
    int Class = 0;          ///< cClass
    QString OrderText;      ///< cOrderText, the order's cText
    QString DeleteDate;     ///< cDeleteDate
    QString DelRole;        ///< cDelRole
    QString DelText;        ///< cDelText, the reason typed
};

/// House_TblDeleteHistory.
extern const Table<DeleteHistoryRow> DeleteHistoryTable;
