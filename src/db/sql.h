#pragma once

#include <initializer_list>
#include <variant>

#include <QString>
#include <QStringBuilder>

class DbSession;

/// One value spliced into a statement: a text becomes an escaped, quoted literal; a number is
/// written bare from the number itself.
class SqlArg final
{
public:
    SqlArg(const QString &text) : m_value(text) {}
    SqlArg(const char16_t *text) : m_value(QString::fromUtf16(text)) {}
    template <typename A, typename B>
    SqlArg(const QStringBuilder<A, B> &text) : m_value(QString(text)) {}
    SqlArg(int number) : m_value(qint64(number)) {}
    SqlArg(qint64 number) : m_value(number) {}
    SqlArg(quint64 number) : m_value(qint64(number)) {}
    SqlArg(double number) : m_value(number) {}

    QString render(const DbSession &db) const;

private:
    std::variant<QString, qint64, double> m_value;
};

/// The LIKE pattern "contains `text`": a backslash in the text matches itself, while "%" and "_"
/// stay wildcards (the users' habit).
QString LikeContains(const QString &text);

/// Follows "LIKE %1" so that a backslash in the pattern escapes "%", "_" and itself in every
/// server mode: empty by default (the backslash is LIKE's own escape), " ESCAPE '\'" on a
/// connection in NO_BACKSLASH_ESCAPES mode, where LIKE has no escape character otherwise.
QString LikeEscape(const DbSession &db);

/// Builds a statement from a fixed pattern whose %1, %2, … are replaced in one pass by the
/// rendered arguments, so that a value can never end its literal early or introduce a
/// placeholder of its own. A "%" not followed by a digit stays as it is.
///
///     Sql(db, u"SELECT * FROM House_TblOrderId WHERE cOrderId=%1;"_s, {orderId})
QString Sql(const DbSession &db, const QString &pattern, std::initializer_list<SqlArg> args);
