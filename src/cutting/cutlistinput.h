#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

/// The cut list's own reading of pasted blocks and .csv files, kept in this one file so that it
/// can give way to a shared import later.

/// One row of the cut list as typed: 型材编号, 型材名称, 长度(mm), 数量, 窗号/备注.
struct CutListRow {
    QString code;
    QString name;
    QString length;
    QString count;
    QString remark;

    bool isEmpty() const
    {
        return code.trimmed().isEmpty() && name.trimmed().isEmpty() && length.trimmed().isEmpty()
               && count.trimmed().isEmpty() && remark.trimmed().isEmpty();
    }
    bool operator==(const CutListRow &) const = default;
};

/// A row that can be planned. Lengths in tenths of a millimetre.
struct CutPiece {
    QString code;
    QString name;
    QString remark;
    int length = 0;
    int count = 0;
};

inline const QString CutLengthFault = QStringLiteral("长度有误");
inline const QString CutCountFault = QStringLiteral("数量有误");
inline const QString CutCodeFault = QStringLiteral("缺型材编号");
inline const QString CutTooLongFault = QStringLiteral("超过最长料长");

/// Reads a row: the piece, or why it cannot be planned (a length that is no number, zero or
/// negative, a count that is no whole number above 0, no profile code).
struct CutRowReading {
    std::optional<CutPiece> piece;
    QString fault;
};
CutRowReading ReadCutRow(const CutListRow &row);

/// A length in millimetres as typed ("1234.5", " 980 ") in tenths of a millimetre; nothing when it
/// is no number above 0 (or longer than 100 m).
std::optional<int> ReadTenthsOfMm(const QString &text);

/// The rows of a block of lines whose cells are split by `separator`. A first line that names
/// the columns (型材编号, 长度, 数量, …) is a heading: it is left out and gives the order of the
/// columns; otherwise the columns are in the cut list's order. Empty lines are left out.
QList<CutListRow> RowsFromBlock(const QString &text, QChar separator);
/// Tab-separated cells as a spreadsheet puts them on the clipboard.
QList<CutListRow> RowsFromClipboardText(const QString &text);
/// A .csv file's bytes, UTF-8 (with or without the byte-order mark) or else GBK, cells split by
/// commas with "…" quoting.
QList<CutListRow> RowsFromCsv(const QByteArray &bytes);
/// The text of a file's bytes: UTF-8 when they read as UTF-8 without fault, else GBK.
QString DecodeUtf8OrGbk(const QByteArray &bytes);
