/*
 * Runs a statement through the session and, when it fails, shows the operation's text directly
 * followed by the server's error text in a message box.
 */
#include "query.h"

#include "db/dbsession.h"

void ReportDbError(QWidget *owner, const QString &operationText, const QString &errorText, int style)
{
    ShowMessageBox(owner, operationText + errorText, style);
}

bool RunQuery(DbSession &db, QWidget *owner, const QString &sql, const QString &failureText, ResultSet *result,
              int style)
{
    QString error;
    if (db.Query(sql, result, &error))
        return true;
    ReportDbError(owner, failureText, error, style);
    return false;
}
