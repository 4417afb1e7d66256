#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// A block of cells as texts, rows top down. Rows may differ in length.
using TextBlock = QList<QStringList>;

/// Splits delimited text into rows and cells: cells end at `separator`, rows at CR LF, LF or CR.
/// A cell that begins with a double quote runs to its closing quote (a doubled quote inside is
/// one quote) and may hold separators and line breaks, as spreadsheets write cells with line
/// breaks; a quote that never closes is taken as text. A final line break ends the last row
/// without starting another.
TextBlock ParseDelimitedText(const QString &text, QChar separator);

/// The cells of the first table of an HTML text, as office suites put a copied range on the
/// clipboard: <tr> rows of <td>/<th> cells; a cell spanning several columns gives empty cells
/// after its own; <br> becomes a line break; character references are decoded; blanks are
/// collapsed as a browser shows them. Nothing when the text holds no table.
TextBlock ParseHtmlTable(const QString &html);

/// Drops empty rows at the end and empty cells at the end of each row.
void TrimTextBlock(TextBlock &block);
