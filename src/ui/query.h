#pragma once

#include <QString>

#include "ui/messagebox.h"

class DbSession;
class ResultSet;
class QWidget;

/// Shows the failure of a statement: the operation's own text (ending in "\r\n") followed by
/// the server's error text.
void ReportDbError(QWidget *owner, const QString &operationText, const QString &errorText,
                   int style = MsgStyle::ExclamationOk);

/// The query procedure used by handlers: runs the statement (storing its result when asked)
/// and reports a failure with ReportDbError. Returns true on success.
bool RunQuery(DbSession &db, QWidget *owner, const QString &sql, const QString &failureText,
              ResultSet *result = nullptr, int style = MsgStyle::ExclamationOk);
