/*
 * Declares the column layout of the three order tables: each Table pairs the table's name with its
 * columns, and each column gives its name, its column type and, through FieldOf, the member of the
 * row struct that holds it.
 */
#include "ordertables.h"

using namespace Qt::StringLiterals;
using namespace ColumnType;

// cNo is an Int column read into a qint64 member; the dates are held as Varchar text rather than
// date columns, and cStatus is free Text while cOrderStatus, cClass, cNew and cDeleteStatus are
// Int codes.
const Table<OrderHeader> OrderTable{
    u"House_TblOrderId"_s,
    {
        {u"cNo"_s, Int, FieldOf<&OrderHeader::No>()},
        {u"cOrderId"_s, Varchar(191), FieldOf<&OrderHeader::OrderId>()},
        {u"cProjectName"_s, Text, FieldOf<&OrderHeader::ProjectName>()},
        {u"cProductName"_s, Text, FieldOf<&OrderHeader::ProductName>()},
        {u"cManufactor"_s, Text, FieldOf<&OrderHeader::Manufactor>()},
        {u"cDateReg"_s, Varchar(191), FieldOf<&OrderHeader::DateReg>()},
        {u"cStatus"_s, Text, FieldOf<&OrderHeader::Status>()},
        {u"cOrderStatus"_s, Int, FieldOf<&OrderHeader::OrderStatus>()},
        {u"cClass"_s, Int, FieldOf<&OrderHeader::Class>()},
        {u"cContacts"_s, Text, FieldOf<&OrderHeader::Contacts>()},
        {u"cAddress"_s, Text, FieldOf<&OrderHeader::Address>()},
        {u"cColor"_s, Text, FieldOf<&OrderHeader::Color>()},
        {u"cHandle"_s, Text, FieldOf<&OrderHeader::Handle>()},
        {u"cMakePeople"_s, Text, FieldOf<&OrderHeader::MakePeople>()},
        {u"cNew"_s, Int, FieldOf<&OrderHeader::New>()},
        {u"cNewRole"_s, Varchar(64), FieldOf<&OrderHeader::NewRole>()},
        {u"cNewDate"_s, Varchar(32), FieldOf<&OrderHeader::NewDate>()},
        {u"cInputPeople"_s, Varchar(64), FieldOf<&OrderHeader::InputPeople>()},
        {u"cDateStrat"_s, Varchar(32), FieldOf<&OrderHeader::DateStrat>()},
        {u"cText"_s, Text, FieldOf<&OrderHeader::Text>()},
        {u"cDeleteStatus"_s, Int, FieldOf<&OrderHeader::DeleteStatus>()},
        {u"cDelRole"_s, Varchar(64), FieldOf<&OrderHeader::DelRole>()},
        {u"cDelDate"_s, Varchar(64), FieldOf<&OrderHeader::DelDate>()},
    }};

// The piece counts cItemNum, cAttachNum and cToNum are BigInt to match their qint64 members, while
// thickness, size and weight are Double.
const Table<OrderLine> OrderLineTable{
    u"House_TblOrderInfo"_s,
    {
        {u"cNo"_s, Int, FieldOf<&OrderLine::No>()},
        {u"cOrderId"_s, Varchar(191), FieldOf<&OrderLine::OrderId>()},
        {u"cItemId"_s, Text, FieldOf<&OrderLine::ItemId>()},
        {u"cItemName"_s, Text, FieldOf<&OrderLine::ItemName>()},
        {u"cThickness"_s, Double, FieldOf<&OrderLine::Thickness>()},
        {u"cSize"_s, Double, FieldOf<&OrderLine::Size>()},
        {u"cItemNum"_s, BigInt, FieldOf<&OrderLine::ItemNum>()},
        {u"cAttachNum"_s, BigInt, FieldOf<&OrderLine::AttachNum>()},
        {u"cWeight"_s, Double, FieldOf<&OrderLine::Weight>()},
        {u"cToNum"_s, BigInt, FieldOf<&OrderLine::ToNum>()},
        {u"cText"_s, Text, FieldOf<&OrderLine::Text>()},
    }};

// cEditText is MediumText, the widest text type among the three tables, as it holds an order's
// lines before and after a modification.
const Table<EditHistoryRow> EditHistoryTable{
    u"House_TblEditOrderHistory"_s,
    {
        {u"cNo"_s, Int, FieldOf<&EditHistoryRow::No>()},
        {u"cOrderId"_s, Varchar(191), FieldOf<&EditHistoryRow::OrderId>()},
        {u"cDateEdit"_s, Varchar(32), FieldOf<&EditHistoryRow::DateEdit>()},
        {u"cEditRole"_s, Varchar(64), FieldOf<&EditHistoryRow::EditRole>()},
        {u"cEditText"_s, MediumText, FieldOf<&EditHistoryRow::EditText>()},
    }};
