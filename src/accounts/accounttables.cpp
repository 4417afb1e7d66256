/*
 * Defines how an AccountRow maps onto House_TblAccount: each entry pairs a column name and its
 * type with the AccountRow member that the column fills, listed in column order.
 */
#include "accounttables.h"

using namespace Qt::StringLiterals;
using namespace ColumnType;

const Table<AccountRow> AccountTable{
    u"House_TblAccount"_s,
    {
        {u"cNo"_s, Int, FieldOf<&AccountRow::No>()},
        {u"cAccId"_s, Varchar(64), FieldOf<&AccountRow::AccId>()},
        {u"cPwd"_s, Varchar(255), FieldOf<&AccountRow::Pwd>()},
        {u"cName"_s, Varchar(64), FieldOf<&AccountRow::Name>()},
        {u"c2ndPwd"_s, Varchar(255), FieldOf<&AccountRow::SecondPwd>()},
        {u"cDateReg"_s, Varchar(32), FieldOf<&AccountRow::DateReg>()},
        {u"cLev"_s, Int, FieldOf<&AccountRow::Lev>()},
        {u"cStatus"_s, Int, FieldOf<&AccountRow::Status>()},
    }};
