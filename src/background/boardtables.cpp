/*
 * Binds each column of House_TblMessageBoard to a BoardMessageRow field and a column type, so the
 * generic Table code can build statements from a row.
 */
#include "boardtables.h"

using namespace Qt::StringLiterals;
using namespace ColumnType;

const Table<BoardMessageRow> BoardMessageTable{
    u"House_TblMessageBoard"_s,
    {
        {u"cNo"_s, Int, FieldOf<&BoardMessageRow::No>()},
        {u"cName"_s, Varchar(64), FieldOf<&BoardMessageRow::Name>()},
        {u"cDateReg"_s, Varchar(32), FieldOf<&BoardMessageRow::DateReg>()},
        {u"cMessageText"_s, Text, FieldOf<&BoardMessageRow::MessageText>()},
    }};
