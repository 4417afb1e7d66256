#pragma once

#include <QString>
#include <QStringList>

class DbSession;

/// A server's make and version as its version text names them: "10.11.6-MariaDB-0+deb12u1",
/// "5.5.5-10.3.39-MariaDB" (the prefix older MariaDB servers send), "8.0.36", "8.0.36-0ubuntu0.22.04.1".
/// A text naming MariaDB is MariaDB; any other text that starts with a version number is MySQL
/// (or a server that speaks as MySQL of that version).
struct ServerVersion
{
    enum Kind { Unknown, MariaDB, MySQL };
    Kind kind = Unknown;
    int major = 0;
    int minor = 0;
    int patch = 0;

    static ServerVersion fromText(const QString &text);
    /// "MariaDB 10.3.39", "MySQL 8.0.36"; empty for Unknown.
    QString name() const;
    /// False only for a version known to be older than the program's statements need
    /// (MariaDB 10.3, MySQL 8.0); a text that cannot be read is not refused.
    bool isSupported() const;
};

/// The message for a server too old for the program (its version text as the server gives it),
/// empty when the version will do.
QString ServerVersionProblem(const QString &versionText);

/// What listing the connection's tables found out.
struct SchemaTablesCheck
{
    bool ok = false;        ///< the list was read
    QString error;          ///< the server's text when it was not
    QStringList missing;    ///< the tables asked for that the database lacks, in the order asked
    QStringList otherCase;  ///< tables present only with other letter case (a case-sensitive server)
};

/// Which of `tables` the connection's database lacks, compared as the server compares table names:
/// exactly while lower_case_table_names is 0, without letter case otherwise (where the server reports
/// the names in lower case).
SchemaTablesCheck CheckSchemaTables(DbSession &db, const QStringList &tables);

/// What the login tells a user about a server the program cannot work with: a version too old, or
/// a table of `tables` missing from the database. Empty when both are fine, and when the tables
/// cannot be listed (the login's own statement then reports the failure).
QString ServerProblem(DbSession &db, const QStringList &tables);
