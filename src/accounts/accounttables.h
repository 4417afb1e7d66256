#pragma once

#include "db/table.h"

/// One row of House_TblAccount.
struct AccountRow
{
    qint64 No = 0;          ///< cNo
    QString AccId;          ///< cAccId
    QString Pwd;            ///< cPwd, an Argon2id hash
    QString Name;           ///< cName
    QString SecondPwd;      ///< c2ndPwd, the hash of the second code
    QString DateReg;        ///< cDateReg
    int Lev = 0;            ///< cLev
    int Status = 1;         ///< cStatus
};

/// House_TblAccount: one row per account.
extern const Table<AccountRow> AccountTable;
