/*
 * Maps House_TblDeleteHistory onto DeleteHistoryRow. Each entry pairs a column name and its column
 * type with a pointer to the struct member that holds it, through FieldOf, so code holding a Table
 * can move values between a row and the matching columns.
 */
#include "deletiontables.h"

using namespace Qt::StringLiterals;
using namespace ColumnType;

// The entries follow the struct's member order. cNo and cOrderStatus and cClass are Int, matching
// the struct's integer members, and the rest are text columns.
const Table<DeleteHistoryRow> DeleteHistoryTable{
    u"House_TblDeleteHistory"_s,
    {
        {u"cNo"_s, Int, FieldOf<&DeleteHistoryRow::No>()},
        {u"cOrderId"_s, Varchar(191), FieldOf<&DeleteHistoryRow::OrderId>()},
        {u"cProjectName"_s, Text, FieldOf<&DeleteHistoryRow::ProjectName>()},
        {u"cProductName"_s, Text, FieldOf<&DeleteHistoryRow::ProductName>()},
        {u"cManufactor"_s, Text, FieldOf<&DeleteHistoryRow::Manufactor>()},
        {u"cMakePeople"_s, Text, FieldOf<&DeleteHistoryRow::MakePeople>()},
        {u"cDateMake"_s, Varchar(191), FieldOf<&DeleteHistoryRow::DateMake>()},
        {u"cOrderStatus"_s, Int, FieldOf<&DeleteHistoryRow::OrderStatus>()},
        {u"cClass"_s, Int, FieldOf<&DeleteHistoryRow::Class>()},
        {u"cOrderText"_s, Text, FieldOf<&DeleteHistoryRow::OrderText>()},
        {u"cDeleteDate"_s, Varchar(32), FieldOf<&DeleteHistoryRow::DeleteDate>()},
        {u"cDelRole"_s, Varchar(64), FieldOf<&DeleteHistoryRow::DelRole>()},
        {u"cDelText"_s, Text, FieldOf<&DeleteHistoryRow::DelText>()},
    }};
