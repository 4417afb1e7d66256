/*
 * Matches the heading cells of pasted or imported text to target grid columns, and checks a cell's
 * value against its column's kind. NormalisedHeading gives the form both sides are compared in.
 * MatchHeading gives each target to at most one cell. namedCount, IsHeadingRow and FindHeadingRow
 * use MatchHeading to judge rows and pick a heading among the first rows of a block. ValueProblem
 * stands apart and looks only at how a value begins.
 */
#include "columnmatch.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString NormalisedHeading(const QString &heading)
{
    // Compiled once. Brackets are removed before blanks and colons, so "数量 (根):" becomes "数量".
    // Brackets do not nest: the first closing bracket ends the match.
    static const QRegularExpression brackets(uR"(\([^)]*\)|（[^）]*）|\[[^\]]*\]|【[^】]*】)"_s);
    static const QRegularExpression drop(uR"([\s:：*＊])"_s);
    QString text = heading;
    text.remove(brackets);
    text.remove(drop);
    return text.toCaseFolded();
}

QList<int> MatchHeading(const QStringList &heading, const QList<TargetColumn> &targets)
{
    QList<QStringList> names;
    names.reserve(targets.size());
    for (const TargetColumn &t : targets) {
        // Each target's title and names are normalised once here, rather than once per heading
        // cell.
        QStringList n{NormalisedHeading(t.title)};
        for (const QString &other : t.names)
            n << NormalisedHeading(other);
        names << n;
    }
    QList<int> match(heading.size(), -1);
    QList<bool> taken(targets.size(), false);
    for (qsizetype i = 0; i < heading.size(); ++i) {
        const QString cell = NormalisedHeading(heading[i]);
        // A cell that normalises to nothing is never matched. A bare "(mm)" therefore cannot take
        // a target whose normalised name is empty.
        if (cell.isEmpty())
            continue;
        for (qsizetype t = 0; t < targets.size(); ++t) {
            // When two targets share a name, the first untaken one in targets order wins. A later
            // cell repeating a taken heading stays -1.
            if (!taken[t] && names[t].contains(cell)) {
                match[i] = int(t);
                taken[t] = true;
                break;
            }
        }
    }
    return match;
}

namespace {

int namedCount(const QStringList &row, const QList<TargetColumn> &targets, int *filled = nullptr)
{
    const QList<int> match = MatchHeading(row, targets);
    int named = 0, cells = 0;
    for (qsizetype i = 0; i < row.size(); ++i) {
        // Blank cells do not count. A cell holding only "(mm)" counts as filled but names nothing.
        if (row[i].trimmed().isEmpty())
            continue;
        ++cells;
        if (match[i] >= 0)
            ++named;
    }
    if (filled)
        *filled = cells;
    return named;
}

} // namespace

bool IsHeadingRow(const QStringList &row, const QList<TargetColumn> &targets)
{
    int cells = 0;
    const int named = namedCount(row, targets, &cells);
    // For example, 5 filled cells with 3 named give 6 >= 5, which is a heading. With 2 named, 4 <
    // 5, so it is not.
    return named > 0 && named * 2 >= cells;
}

int FindHeadingRow(const TextBlock &block, const QList<TargetColumn> &targets, int scan)
{
    int best = -1, bestNamed = 0;
    for (int r = 0; r < block.size() && r < scan; ++r) {
        if (!IsHeadingRow(block[r], targets))
            continue;
        const int named = namedCount(block[r], targets);
        // Strictly greater, so among rows naming equally many targets the earliest wins.
        if (named > bestNamed) {
            best = r;
            bestNamed = named;
        }
    }
    return best;
}

QString ValueProblem(const QString &text, ValueKind kind, const QString &title)
{
    if (kind == ValueKind::Text)
        return {};
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return {};
    qsizetype i = 0;
    // Only the start is checked: an optional sign, then an ASCII digit. Number also accepts a
    // point followed by a digit. "12根" and "-3" pass, ".5" passes only for Number, and "abc", a
    // lone "+" and full-width "１２" fail. The message quotes the untrimmed text.
    if (t[i] == u'+' || t[i] == u'-')
        ++i;
    const bool digit = i < t.size() && t[i].isDigit() && t[i].unicode() < 128;
    const bool point = kind == ValueKind::Number && i + 1 < t.size() && t[i] == u'.' && t[i + 1].isDigit();
    if (digit || point)
        return {};
    return title + u"不是数字："_s + text;
}
