#pragma once

#include <QString>

/// The client errors a clerk meets when the server is away, does not answer or refuses the
/// account, in the program's own words with the library's text kept on the line below ("\r\n").
/// Any other error is returned as the library gave it.
QString DescribeDbError(unsigned int number, const QString &libraryText);

/// The text of a server that refuses unencrypted connections, with where to switch encryption on.
QString TlsRequiredText();

/// Errors after which the statement's connection is gone or never came: the statement may have
/// been cut off before or after the server ran it, and the session connects again at its next
/// statement.
bool IsConnectionLostError(unsigned int number);
