#pragma once

#include "db/table.h"

/// One row of House_TblOrderInfoSearch: the stock query's text of one order line, kept by the
/// server's triggers (never written by the program).
struct LineSearchRow
{
    qint64 No = 0;          ///< cNo, the line's cNo
    QString SearchText;     ///< cSearchText, NULL where the line's concatenation is NULL
};

/// House_TblOrderInfoSearch.
extern const Table<LineSearchRow> LineSearchTable;
