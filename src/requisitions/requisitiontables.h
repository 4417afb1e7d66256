#pragma once

#include "db/table.h"
#include "requisitions/requisitiontypes.h"

/// House_TblGetItemOrderId: one row per requisition.
extern const Table<RequisitionHeader> RequisitionTable;
/// House_TblGetItemOrderInfo: the lines of the requisitions.
extern const Table<RequisitionLine> RequisitionLineTable;
