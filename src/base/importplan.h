#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "base/columnmatch.h"
#include "base/textblock.h"

/// How the columns of a sheet go to the columns of a grid.
struct ImportMapping
{
    int headingRow = -1;    ///< the sheet's heading row (0-based); -1: no heading, data from row 0
    QList<int> targetOf;    ///< per sheet column: the index into the targets, or -1 (not imported)
};

/// A first guess: the heading row found among the first rows and the columns it names; without a
/// heading row, the sheet's columns in the targets' order.
ImportMapping GuessImportMapping(const TextBlock &sheet, const QList<TargetColumn> &targets);

/// One sheet row as it would be imported: its cells by target (one text per target) and, when a
/// value cannot go into its column, why (the row is then not imported).
struct ImportRow
{
    int sheetRow = 0;     ///< 0-based row of the sheet
    QStringList cells;    ///< per target
    QString problem;      ///< empty: the row can be imported
};

/// The rows below the heading row (empty rows left out), each mapped and checked. A target named
/// by several sheet columns takes the first.
QList<ImportRow> MapImportRows(const TextBlock &sheet, const ImportMapping &mapping,
                               const QList<TargetColumn> &targets);

/// The texts of a heading row a mapping is remembered by: each cell's NormalisedHeading, joined.
QString HeadingSetKey(const QStringList &heading);

/// Mappings remembered per heading set in the user's settings folder, in one JSON file: under a
/// scope (the grid: "order", "requisition" …) and a heading-set key, the target of each sheet
/// column by the target's grid column (-1: not imported).
std::optional<QList<int>> LoadRememberedMapping(const QString &file, const QString &scope, const QString &key);
bool RememberMapping(const QString &file, const QString &scope, const QString &key, const QList<int> &columns);
