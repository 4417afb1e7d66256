#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class CellGridModel;

/// A report list laid out as a printable sheet: a title row ("LtdName" and the report's name),
/// a row with the filters, the column headings, then the rows; total rows in bold.
struct ReportSheetInput
{
    QString companyName; ///< "LtdName" of SysConfig.ini
    QString title;       ///< "未到货明细", …
    QString filters;     ///< the filters as one line
    QString madeAt;      ///< when the report was made, as shown
    QStringList headers;
    QList<int> widths;   ///< grid pixels per column
    QList<QStringList> rows;
    QSet<int> boldRows;  ///< indexes into rows
};

/// Fills the model with the sheet.
void BuildReportSheet(CellGridModel &cells, const ReportSheetInput &input);
/// Writes the sheet as a landscape A4 PDF through the sheet renderer the printing uses; false
/// when the file cannot be written.
bool WriteReportPdf(const QString &path, const ReportSheetInput &input);
