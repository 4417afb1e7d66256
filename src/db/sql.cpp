/*
 * Builds SQL text from a pattern with numbered placeholders %1, %2 and so on. Each argument is
 * rendered as a literal for the session: text through DbSession::Quote, integers as digits, and
 * doubles through FormatNumber. The two LIKE helpers go together: LikeContains prepares a quoted
 * pattern, and LikeEscape names its escape character when needed.
 */
#include "sql.h"

#include <cmath>
#include <vector>

#include "dbsession.h"
#include "base/texthelpers.h"

QString SqlArg::render(const DbSession &db) const
{
    if (const auto *text = std::get_if<QString>(&m_value))
        return db.Quote(*text);
    if (const auto *integer = std::get_if<qint64>(&m_value))
        return QString::number(*integer);
    // An infinite or undefined number is no number a column can hold: it is written as NULL,
    // never as a word such as "inf" that would change what the statement says.
    const double number = std::get<double>(m_value);
    if (!std::isfinite(number))
        return QStringLiteral("NULL");
    return FormatNumber(number);
}

QString LikeContains(const QString &text)
{
    QString escaped = text;
    // Only the backslash is doubled, so that LIKE takes a backslash in the text as an ordinary
    // character.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    return u'%' + escaped + u'%';
}

QString LikeEscape(const DbSession &db)
{
    // Under NO_BACKSLASH_ESCAPES, '\' is a one-character literal, and it is named as LIKE's escape
    // explicitly.
    return db.noBackslashEscapes() ? QStringLiteral(" ESCAPE '\\'") : QString();
}

QString Sql(const DbSession &db, const QString &pattern, std::initializer_list<SqlArg> args)
{
    // Each argument is rendered once, whether it is used several times or not at all. Inserted
    // text is not scanned again, so a % inside a value is never taken as a placeholder.
    std::vector<QString> rendered;
    rendered.reserve(args.size());
    for (const SqlArg &arg : args)
        rendered.push_back(arg.render(db));

    QString out;
    out.reserve(pattern.size() + 64);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            qsizetype j = i + 1;
            int index = 0;
            while (j < pattern.size() && pattern[j].isDigit() && index < 1000)
                index = index * 10 + (pattern[j++].unicode() - u'0');
            // A number outside 1 to the argument count, such as %0, or %3 with two arguments, is
            // copied literally.
            if (index >= 1 && static_cast<size_t>(index) <= rendered.size()) {
                out += rendered[static_cast<size_t>(index) - 1];
                // The loop's ++i then lands on the first character after the digits.
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}
