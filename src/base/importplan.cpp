/*
 * Turns a pasted or loaded sheet into rows for target columns. GuessImportMapping picks a heading
 * row and maps cells to targets through MatchHeading. With no heading row, it maps by position.
 * MapImportRows applies a mapping to the rows below the heading, trimming cells and noting the
 * first value problem. HeadingSetKey names a heading so that a chosen mapping can be stored.
 * LoadRememberedMapping and RememberMapping keep such mappings in a JSON file, as objects keyed by
 * scope and then by heading key.
 */
#include "importplan.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::StringLiterals;

ImportMapping GuessImportMapping(const TextBlock &sheet, const QList<TargetColumn> &targets)
{
    ImportMapping mapping;
    mapping.headingRow = FindHeadingRow(sheet, targets);
    if (mapping.headingRow >= 0) {
        mapping.targetOf = MatchHeading(sheet[mapping.headingRow], targets);
        return mapping;
    }
    // No heading row: headingRow stays -1 and column i goes to target i. For example, 3 targets
    // and rows up to 5 wide give [0, 1, 2, -1, -1].
    qsizetype width = 0;
    for (const QStringList &row : sheet)
        width = std::max(width, row.size());
    for (qsizetype i = 0; i < width; ++i)
        mapping.targetOf << (i < targets.size() ? int(i) : -1);
    return mapping;
}

QList<ImportRow> MapImportRows(const TextBlock &sheet, const ImportMapping &mapping,
                               const QList<TargetColumn> &targets)
{
    QList<ImportRow> rows;
    // Starts below the heading. With headingRow -1, that is row 0.
    for (int r = mapping.headingRow + 1; r < sheet.size(); ++r) {
        const QStringList &source = sheet[r];
        ImportRow row;
        row.sheetRow = r;
        row.cells = QStringList(targets.size());
        QList<bool> filled(targets.size(), false);
        bool any = false;
        for (int c = 0; c < source.size() && c < mapping.targetOf.size(); ++c) {
            const int t = mapping.targetOf[c];
            // A mapping can hold any integer, for example one loaded from the file, so
            // out-of-range targets are skipped. When two columns map to one target, the first
            // column wins.
            if (t < 0 || t >= targets.size() || filled[t])
                continue;
            filled[t] = true;
            row.cells[t] = source[c].trimmed();
            any = any || !row.cells[t].isEmpty();
        }
        // Rows that are blank after trimming are dropped, but sheetRow keeps the sheet index of
        // each row that stays.
        if (!any)
            continue;
        // Stops at the first column with a problem, so only one message is kept per row.
        for (int t = 0; t < targets.size() && row.problem.isEmpty(); ++t)
            row.problem = ValueProblem(row.cells[t], targets[t].kind, targets[t].title);
        rows << row;
    }
    return rows;
}

QString HeadingSetKey(const QStringList &heading)
{
    QStringList parts;
    for (const QString &cell : heading)
        parts << NormalisedHeading(cell);
    // Trailing cells that normalise to nothing are dropped, so extra blank columns give the same
    // key. Blanks in between stay as empty parts. For example, ["名称", "数量(根)", ""] gives "名称|数量".
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts.join(u'|');
}

namespace {

QJsonObject readAll(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened, is larger than 4 MiB (4194304 bytes), or does not hold a JSON
    // object reads as an empty object.
    if (!f.open(QIODevice::ReadOnly) || f.size() > (4 << 20))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

std::optional<QList<int>> LoadRememberedMapping(const QString &file, const QString &scope, const QString &key)
{
    const QJsonValue value = readAll(file).value(scope).toObject().value(key);
    if (!value.isArray())
        return std::nullopt;
    QList<int> columns;
    for (const QJsonValue &v : value.toArray())
        columns << v.toInt(-1);
    return columns;
}

bool RememberMapping(const QString &file, const QString &scope, const QString &key, const QList<int> &columns)
{
    // When the file cannot be read as a JSON object, it is rewritten holding only this entry.
    // Otherwise only this scope's key is replaced.
    QJsonObject all = readAll(file);
    QJsonObject forScope = all.value(scope).toObject();
    QJsonArray list;
    for (const int c : columns)
        list.append(c);
    forScope.insert(key, list);
    all.insert(scope, forScope);
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(all).toJson());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    return f.commit();
}
