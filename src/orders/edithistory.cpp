/*
 * Builds and reads the cEditText of an order modification. EditHistoryLines turns result rows into
 * six-value lines. MakeEditHistoryText puts the before and after halves under title lines with
 * "修改为：" between them. ParseEditHistoryText undoes that, and rejects any text whose shape does not
 * match exactly.
 */
#include "edithistory.h"

#include "db/dbsession.h"

QString EditHistoryLines(ResultSet &lines)
{
    const QString separator = QStringLiteral(" | ");
    QString text;
    // The row cursor advances in the loop step, so RowCount rows are read from wherever the result
    // now stands; zero rows give an empty string.
    for (quint64 i = 0; i < lines.RowCount(); ++i, lines.NextRow()) {
        text += lines.text(QStringLiteral("cItemName")) + separator + lines.text(QStringLiteral("cItemId"))
                + separator + lines.text(QStringLiteral("cSize")) + separator
                + lines.text(QStringLiteral("cItemNum")) + separator + lines.text(QStringLiteral("cAttachNum"))
                + separator + lines.text(QStringLiteral("cToNum")) + QStringLiteral(" | \r\n");
    }
    return text;
}

QString MakeEditHistoryText(const QString &linesBefore, const QString &linesAfter)
{
    return EditHistoryTitle + linesBefore + QStringLiteral("修改为：\r\n") + EditHistoryTitle + linesAfter;
}

namespace {

/// The lines of one half: each "a | b | c | d | e | f | " ended by CR LF.
std::optional<QList<QStringList>> ParseHistoryHalf(QStringView half)
{
    const QString separator = QStringLiteral(" | ");
    QList<QStringList> lines;
    while (!half.isEmpty()) {
        // Every line, including the last, must end in CR LF; a trailing fragment without one
        // rejects the whole half.
        const qsizetype end = half.indexOf(u"\r\n");
        if (end < 0)
            return std::nullopt;
        const QStringView line = half.first(end);
        half = half.sliced(end + 2);
        if (!line.endsWith(separator))
            return std::nullopt;
        // After the trailing " | " is cut, "A | 1 | 2 | 3 | 4 | 5" splits into six values. A value
        // containing " | " yields seven and is rejected. An empty half gives no lines.
        const QStringList values = line.chopped(separator.size()).toString().split(separator);
        if (values.size() != 6)
            return std::nullopt;
        lines.append(values);
    }
    return lines;
}

} // namespace

std::optional<EditHistoryHalves> ParseEditHistoryText(const QString &text)
{
    const QString middle = QStringLiteral("修改为：\r\n") + EditHistoryTitle;
    if (!text.startsWith(EditHistoryTitle))
        return std::nullopt;
    // The search for the middle starts after the opening title. A second occurrence of the middle
    // is rejected because it would make the split between the halves ambiguous.
    const qsizetype split = text.indexOf(middle, EditHistoryTitle.size());
    if (split < 0 || text.indexOf(middle, split + 1) >= 0)
        return std::nullopt;
    auto before = ParseHistoryHalf(QStringView(text).sliced(EditHistoryTitle.size(), split - EditHistoryTitle.size()));
    auto after = ParseHistoryHalf(QStringView(text).sliced(split + middle.size()));
    if (!before || !after)
        return std::nullopt;
    return EditHistoryHalves{std::move(*before), std::move(*after)};
}
