/*
 * Defines the House_TblOrderOpen column layout, binding each server column name and type to its
 * OrderOpenRow field.
 */
#include "reporttables.h"

using namespace Qt::StringLiterals;
using namespace ColumnType;

const Table<OrderOpenRow> OrderOpenTable{
    u"House_TblOrderOpen"_s,
    {
        {u"cOrderId"_s, Varchar(191), FieldOf<&OrderOpenRow::OrderId>()},
        {u"cOpenNum"_s, BigInt, FieldOf<&OrderOpenRow::OpenNum>()},
        {u"cOpenLines"_s, Int, FieldOf<&OrderOpenRow::OpenLines>()},
        {u"cOverLines"_s, Int, FieldOf<&OrderOpenRow::OverLines>()},
    }};
