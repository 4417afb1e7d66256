#pragma once

#include <QList>
#include <QString>

#include "base/sheetexport.h"

class CellGrid;
class QWidget;

/// A grid as an exported table: the title row as the heading, rows 1 to the last as rows,
/// columns of width 0 (hidden) left out, each column written as `kinds` says (Auto beyond the
/// list); a row whose heading cell reads "汇总" is the bold summary row, written as values.
ExportTable GridExportTable(const CellGrid &grid, const QString &sheetName, const QList<ExportKind> &kinds);

/// Asks where to save (a name from `suggestedName`) and writes the table as .xlsx; says how it
/// went in a box.
void ExportTableAsXlsx(QWidget *owner, const ExportTable &table, const QString &suggestedName);
