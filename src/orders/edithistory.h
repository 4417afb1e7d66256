#pragma once

#include <QString>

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
