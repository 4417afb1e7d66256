/*
 * Maps LineSearchRow's two fields to the cNo and cSearchText columns of House_TblOrderInfoSearch.
 */
#include "searchtables.h"

using namespace Qt::StringLiterals;
using namespace ColumnType;

const Table<LineSearchRow> LineSearchTable{
    u"House_TblOrderInfoSearch"_s,
    {
        {u"cNo"_s, Int, FieldOf<&LineSearchRow::No>()},
        {u"cSearchText"_s, Text, FieldOf<&LineSearchRow::SearchText>()},
    }};
