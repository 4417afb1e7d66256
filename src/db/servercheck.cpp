/*
 * Checks whether a connected server can serve the program, and words the answer for the login.
 * ServerVersion reads the make and version from the server's version text and judges it against
 * the minimums. CheckSchemaTables lists the current database's tables through DbSession::Query and
 * compares them with the wanted names as the server compares table names. ServerProblem runs the
 * version check first, then the table check, and returns the first problem as text.
 */
#include "servercheck.h"

#include <algorithm>

#include <QRegularExpression>

#include "db/dbsession.h"

using namespace Qt::StringLiterals;

ServerVersion ServerVersion::fromText(const QString &text)
{
    ServerVersion v;
    QString rest = text.trimmed();
    const bool mariadb = rest.contains(u"MariaDB"_s, Qt::CaseInsensitive);
    // MariaDB 10 spoke to clients as "5.5.5-10.x.y-MariaDB", for those that expect a 5 in front.
    if (mariadb && rest.startsWith(u"5.5.5-"_s))
        rest = rest.mid(6);
    // The patch part is optional: for "8.0" the empty third capture converts to 0.
    static const QRegularExpression number(u"^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"_s);
    const QRegularExpressionMatch m = number.match(rest);
    // A text without a leading version number keeps kind Unknown, which isSupported accepts.
    if (!m.hasMatch())
        return v;
    v.kind = mariadb ? MariaDB : MySQL;
    v.major = m.captured(1).toInt();
    v.minor = m.captured(2).toInt();
    v.patch = m.captured(3).toInt();
    return v;
}

QString ServerVersion::name() const
{
    if (kind == Unknown)
        return {};
    return (kind == MariaDB ? u"MariaDB "_s : u"MySQL "_s) + QString::number(major) + u'.' + QString::number(minor)
           + u'.' + QString::number(patch);
}

bool ServerVersion::isSupported() const
{
    switch (kind) {
    case Unknown:
        return true;
    case MariaDB:
        // For example, 10.2 is refused, while 10.3 and 11.0 pass.
        return major > 10 || (major == 10 && minor >= 3);
    case MySQL:
        return major >= 8;
    }
    return true;
}

QString ServerVersionProblem(const QString &versionText)
{
    const ServerVersion version = ServerVersion::fromText(versionText);
    if (version.isSupported())
        return {};
    return u"数据库服务器的版本过低（"_s + version.name()
           + u"），本程序无法使用。\r\n本程序需要 MariaDB 10.3 或 MySQL 8.0 及以上版本的数据库服务器，"
             u"请联系管理员升级。"_s;
}

SchemaTablesCheck CheckSchemaTables(DbSession &db, const QStringList &tables)
{
    SchemaTablesCheck check;
    ResultSet r;
    // Named columns: MySQL 8.0 gives information_schema's own column names in capitals.
    if (!db.Query(u"SELECT TABLE_NAME AS name, @@lower_case_table_names AS lowerCase FROM information_schema.TABLES "
                  u"WHERE TABLE_SCHEMA = DATABASE();"_s,
                  &r, &check.error))
        return check;
    check.ok = true;
    QStringList present;
    bool caseSensitive = true;
    const int name = r.columnIndexOf(u"name"_s);
    const int lowerCase = r.columnIndexOf(u"lowerCase"_s);
    // NextRow moves the cursor after each row is read, so RowCount rows are read in order. The
    // lower_case_table_names value is the same on every row. With no rows, the comparison stays
    // case-sensitive.
    for (quint64 i = 0; i < r.RowCount(); ++i, r.NextRow()) {
        present << r.textAt(name);
        caseSensitive = r.integerAt(lowerCase) == 0;
    }
    for (const QString &table : tables) {
        if (present.contains(table, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive))
            continue;
        check.missing << table;
        // This only finds entries on a case-sensitive server, because otherwise the contains test
        // above would already have matched them.
        for (const QString &other : std::as_const(present)) {
            if (other.compare(table, Qt::CaseInsensitive) == 0)
                check.otherCase << other;
        }
    }
    return check;
}

QString ServerProblem(DbSession &db, const QStringList &tables)
{
    QString versionText;
    // A version text that cannot be read skips the version check.
    if (db.ServerVersion(versionText)) {
        const QString problem = ServerVersionProblem(versionText);
        if (!problem.isEmpty())
            return problem;
    }
    if (tables.isEmpty())
        return {};
    const SchemaTablesCheck check = CheckSchemaTables(db, tables);
    if (!check.ok || check.missing.isEmpty())
        return {};
    QString text = u"数据库中缺少本程序使用的数据表：\r\n"_s + check.missing.join(u"、"_s) + u"\r\n"_s;
    for (const QString &other : check.otherCase) {
        // This is always found, because each otherCase entry was added for a missing table equal
        // to it without case.
        const auto wanted = std::find_if(check.missing.cbegin(), check.missing.cend(), [&](const QString &table) {
            return table.compare(other, Qt::CaseInsensitive) == 0;
        });
        text += u"数据库服务器区分表名的大小写（lower_case_table_names 为 0），数据库中的 "_s + other + u" 不能当作 "_s
                + *wanted + u" 使用。\r\n"_s;
    }
    return text + u"请联系管理员用本程序的 schema.sql 建立或更新数据库后再登录。"_s;
}
