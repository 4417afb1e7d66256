#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

class ResultSet;

/// The title line that opens each half of an edit-history text.
inline const QString EditHistoryTitle =
    QStringLiteral("型材名称  |  型材编号  |  型材规格  |  订货数量  |  加订数量  |  已到数量\r\n");

/// The stored lines of a result of House_TblOrderInfo, one history line each
/// ("name | code | size | ordered | additional | arrived | \r\n"), values as the server sent them,
/// in result order. Reads every row from a freshly stored result.
QString EditHistoryLines(ResultSet &lines);

/// The whole cEditText of a modification: the lines before, "修改为：", the lines after.
QString MakeEditHistoryText(const QString &linesBefore, const QString &linesAfter);

/// The two halves of a history text, each line split into its six values (name, code, size,
/// ordered, additional, arrived).
struct EditHistoryHalves
{
    QList<QStringList> before;
    QList<QStringList> after;
};

/// Reads a text written by MakeEditHistoryText back into its lines; nothing when the text is not
/// in that form (a text stored by another program, cut short, or a name holding " | ").
std::optional<EditHistoryHalves> ParseEditHistoryText(const QString &text);
