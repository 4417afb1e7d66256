#pragma once

#include "db/table.h"

/// One row of House_TblMessageBoard.
struct BoardMessageRow
{
    qint64 No = 0;          ///< cNo
    QString Name;           ///< cName, the writer
    QString DateReg;        ///< cDateReg
    QString MessageText;    ///< cMessageText, line breaks as "<br />"
};

/// House_TblMessageBoard.
extern const Table<BoardMessageRow> BoardMessageTable;
