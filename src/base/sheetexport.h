#pragma once

#include <functional>

#include <QDateTime>
#include <QList>
#include <QString>

/// How the texts of an exported column are written into the workbook.
enum class ExportKind {
    Auto,     ///< a plain number (no leading zero, no exponent, at most 15 digits) as a number, else text
    Text,     ///< always text (names, codes, notes)
    Number,   ///< a text that is a plain number as a number, else text
    DateTime, ///< a date or date-time text as a date, else text
};

struct ExportColumn
{
    QString title;
    int widthPixels = 80;
    ExportKind kind = ExportKind::Auto;
};

/// A table to export: a heading row of the columns' titles, then `rowCount` rows whose texts
/// `text(row, column)` gives (called once per cell, row by row, so a list of any length is
/// never copied); rows for which `isSummary` says yes (the "汇总" row) are bold. Every cell is a
/// value: no formula is ever written, and a text that begins with "=", "+", "-" or "@" stays text.
struct ExportTable
{
    QString sheetName;
    QList<ExportColumn> columns;
    qsizetype rowCount = 0;
    std::function<QString(qsizetype row, int column)> text;
    std::function<bool(qsizetype row)> isSummary;
};

/// What one exported text becomes.
struct ExportValue
{
    enum Type { Empty, Text, Number, Date, DateTime } type = Empty;
    double number = 0;
    QDateTime when;
};
ExportValue ClassifyExportText(const QString &text, ExportKind kind);

/// Writes the table as an .xlsx workbook of one sheet: the heading row bold and frozen, column
/// widths in pixels as given, numbers as numbers, dates as dates with a date format. False with
/// `error` set when the file cannot be written.
bool WriteXlsxFile(const QString &path, const ExportTable &table, QString *error = nullptr);

/// The same table as CSV text (UTF-8 with a byte-order mark when written to a file): fields
/// quoted when they hold a comma, a quote or a line break, a text a spreadsheet would run as a
/// formula prefixed with an apostrophe.
bool WriteCsvFile(const QString &path, const ExportTable &table);

/// A sheet name Excel accepts: at most 31 characters, none of []:*?/\, never empty.
QString SafeSheetName(const QString &name);
