#pragma once

#include <QString>

class DbSession;

/// The typed message as stored: every line break written as "<br />", everything else as
/// typed (blanks at either end included).
QString MessageTextForStorage(const QString &typed);

/// Stores one message of the board (House_TblMessageBoard). False with the server's text in
/// `error` when the insert fails.
bool StoreBoardMessage(DbSession &db, const QString &name, const QString &timestamp, const QString &text,
                       QString *error);
