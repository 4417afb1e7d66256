/*
 * Declares the two table descriptions the requisition code uses: each pairs a server table name
 * with its columns, and every column gets its name, its column type and the member of
 * RequisitionHeader or RequisitionLine it is read from and written to.
 */
#include "requisitiontables.h"

using namespace Qt::StringLiterals;
using namespace ColumnType;

// cMakeDate is the only header text bounded at Varchar(32); the other short texts take
// Varchar(191) and the remark cText is unbounded Text.
const Table<RequisitionHeader> RequisitionTable{
    u"House_TblGetItemOrderId"_s,
    {
        {u"cNo"_s, Int, FieldOf<&RequisitionHeader::No>()},
        {u"cOrderId"_s, Varchar(191), FieldOf<&RequisitionHeader::OrderId>()},
        {u"cProjectName"_s, Varchar(191), FieldOf<&RequisitionHeader::ProjectName>()},
        {u"cClassName"_s, Varchar(191), FieldOf<&RequisitionHeader::ClassName>()},
        {u"cClass"_s, Int, FieldOf<&RequisitionHeader::Class>()},
        {u"cPersonRole"_s, Varchar(191), FieldOf<&RequisitionHeader::PersonRole>()},
        {u"cMakeRole"_s, Varchar(191), FieldOf<&RequisitionHeader::MakeRole>()},
        {u"cDateReg"_s, Varchar(191), FieldOf<&RequisitionHeader::DateReg>()},
        {u"cMakeDate"_s, Varchar(32), FieldOf<&RequisitionHeader::MakeDate>()},
        {u"cStatus"_s, Int, FieldOf<&RequisitionHeader::Status>()},
        {u"cText"_s, Text, FieldOf<&RequisitionHeader::Text>()},
    }};

// The counts are BigInt to match the qint64 members, and c1st to c6th bind Draws[0] to Draws[5] by
// index through ArrayFieldOf, so c6th is the sixth element, the supplement "补领"; cItemName and
// cItemId are unbounded Text, unlike the header's texts.
const Table<RequisitionLine> RequisitionLineTable{
    u"House_TblGetItemOrderInfo"_s,
    {
        {u"cNo"_s, Int, FieldOf<&RequisitionLine::No>()},
        {u"cOrderId"_s, Varchar(191), FieldOf<&RequisitionLine::OrderId>()},
        {u"cItemName"_s, Text, FieldOf<&RequisitionLine::ItemName>()},
        {u"cItemId"_s, Text, FieldOf<&RequisitionLine::ItemId>()},
        {u"cSize"_s, Double, FieldOf<&RequisitionLine::Size>()},
        {u"cWorkAddr"_s, Int, FieldOf<&RequisitionLine::WorkAddr>()},
        {u"cItemNum"_s, BigInt, FieldOf<&RequisitionLine::ItemNum>()},
        {u"c1st"_s, BigInt, ArrayFieldOf<&RequisitionLine::Draws, 0>()},
        {u"c2nd"_s, BigInt, ArrayFieldOf<&RequisitionLine::Draws, 1>()},
        {u"c3rd"_s, BigInt, ArrayFieldOf<&RequisitionLine::Draws, 2>()},
        {u"c4th"_s, BigInt, ArrayFieldOf<&RequisitionLine::Draws, 3>()},
        {u"c5th"_s, BigInt, ArrayFieldOf<&RequisitionLine::Draws, 4>()},
        {u"c6th"_s, BigInt, ArrayFieldOf<&RequisitionLine::Draws, 5>()},
        {u"cDateReg"_s, Varchar(32), FieldOf<&RequisitionLine::DateReg>()},
        {u"cText"_s, Text, FieldOf<&RequisitionLine::Text>()},
    }};
