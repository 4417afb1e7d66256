#pragma once

#include <QString>

class DbSession;

// The statements on House_TblAccount, run against the session and handed back as typed
// outcomes. No window here: login, the account re-check and registration map the outcomes to
// their own texts. Safe on a worker thread.
namespace AccountStore {

/// One account row read by its id.
struct AccountRecord
{
    bool queryOk = false;
    bool found = false;
    QString accountId;    ///< cAccId as stored (the server's collation may match a typed variant)
    QString passwordHash; ///< cPwd
    int level = 0;        ///< cLev
    int status = 0;       ///< cStatus
    QString name;         ///< cName
    QString error;        ///< the server's text when the statement failed
};
AccountRecord ReadAccount(DbSession &db, const QString &accountId);

/// A new account ("注册帐号").
struct Registering
{
    enum Outcome { Stored, AlreadyExists, Failed };
    Outcome outcome = Failed;
    QString error;
};
/// Inserts the row; a refusal by the id's unique key (another workstation registered the same
/// id meanwhile) reads back as AlreadyExists.
Registering InsertAccount(DbSession &db, const QString &accountId, const QString &passwordHash,
                          const QString &name, const QString &codeHash, const QString &timestamp);

} // namespace AccountStore
