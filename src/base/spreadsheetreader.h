#pragma once

#include <QString>
#include <QStringList>

#include "base/textblock.h"

/// What a spreadsheet file may hold before it is refused. The defaults keep a reading well
/// below 200 MB of memory: the cells of a sheet, the shared-strings table and what is unpacked of
/// a sheet are bounded, whatever the file claims of itself.
struct SpreadsheetLimits
{
    qint64 maxFileBytes = 64ll << 20;          ///< the file on disk (.xls and .csv are read whole)
    qint64 maxSharedStringsBytes = 32ll << 20; ///< the unpacked shared-strings table of an .xlsx
    qint64 maxSheetBytes = 256ll << 20;        ///< the unpacked XML of one sheet
    int maxRows = 100000;                      ///< rows of one sheet
    int maxColumns = 256;                      ///< cells right of this column are not read
    qint64 maxCells = 2000000;                 ///< non-empty cells of one sheet
};

enum class SpreadsheetFormat { Unknown, Xlsx, Xls, Csv };

enum class SpreadsheetRefusal {
    None,
    Unreadable,     ///< the file cannot be opened
    NotSpreadsheet, ///< neither a workbook nor text
    Encrypted,      ///< a workbook that needs a password
    Damaged,        ///< a workbook whose container or XML is broken
    TooManyRows,    ///< a sheet beyond maxRows
    TooLarge,       ///< the file, the shared strings, a sheet or its cells beyond their limit
};

/// A workbook opened for reading: its format and its sheets' names (a CSV file has one sheet,
/// named after the file). Hidden sheets are listed too.
struct SpreadsheetBook
{
    QString path;
    SpreadsheetFormat format = SpreadsheetFormat::Unknown;
    SpreadsheetRefusal refusal = SpreadsheetRefusal::None;
    QString detail;         ///< what the library said, for the message
    QStringList sheetNames;
    SpreadsheetLimits limits;

    bool ok() const { return refusal == SpreadsheetRefusal::None; }
};

/// The cells of one sheet as the sheet shows them: numbers written as FormatNumber writes them,
/// dates as "yyyy-MM-dd" (with " hh:mm:ss" when they have a time), texts as they are, a formula
/// by its value as last computed (a formula is never run). Hidden rows are left out; a merged
/// range's value is in its first cell. Row i of `rows` is the i-th row shown, counting empty
/// rows between others.
struct SheetReading
{
    SpreadsheetRefusal refusal = SpreadsheetRefusal::None;
    QString detail;
    TextBlock rows;
    int hiddenRows = 0; ///< rows left out because they were hidden

    bool ok() const { return refusal == SpreadsheetRefusal::None; }
};

/// Opens a workbook (.xlsx, .xls) or a CSV file, telling them apart by their content: an .xlsx
/// is a zip file with a workbook inside, an .xls an OLE2 compound file; a file named .csv or .txt
/// that holds text is CSV. Nothing of a sheet's cells is read yet.
SpreadsheetBook OpenSpreadsheet(const QString &path, const SpreadsheetLimits &limits = {});

/// Reads one sheet of an opened workbook.
SheetReading ReadSheet(const SpreadsheetBook &book, int sheet);

/// The message a refusal is reported with (Chinese, naming the limit where one was passed).
QString SpreadsheetRefusalText(SpreadsheetRefusal refusal, const SpreadsheetLimits &limits = {});

/// A CSV file's text: UTF-8 (with or without a byte-order mark), UTF-16 with its mark, otherwise
/// GBK. `encoding` gets "UTF-8", "UTF-16" or "GBK".
QString DecodeCsvBytes(const QByteArray &bytes, QString *encoding = nullptr);

/// The separator of a CSV text: tab, semicolon or comma, whichever its first line holds most
/// of outside quotes (comma when none).
QChar GuessCsvSeparator(const QString &text);

/// A spreadsheet date serial number as a text ("2026-05-01", "2026-05-01 08:30:00"); with
/// `date1904` counted from 1904-01-01, otherwise from 1899-12-30 with the 1900 leap-day bug.
QString SpreadsheetDateText(double serial, bool date1904);
