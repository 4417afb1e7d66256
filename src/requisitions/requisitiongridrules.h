#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "requisitions/requisitiontypes.h"

// The rules of the requisition grid that need no widget: the column layout, the texts of a
// loaded line, the work-address codes, the drawn totals and the values a row stores. Rows and
// columns count from 0: row 0 is the title row, column 0 the heading column (the line's cNo,
// or "汇总" in the summary row).

namespace RequisitionColumn {
enum : int {
    Heading = 0,
    ItemName = 1,   ///< 配件名称
    ItemId = 2,     ///< 配件编号
    Size = 3,       ///< 规格
    WorkAddr = 4,   ///< 加工地点
    ItemNum = 5,    ///< 应领数量
    FirstDraw = 6,  ///< 第一次 .. 第五次 are 6 .. 10
    Supplement = 11, ///< 补领
    Drawn = 12,     ///< 实际领用 = columns 6 .. 11
    Text = 13,      ///< 备注
    Count = 14,
};
}

inline const QString RequisitionLayoutText = QStringLiteral(
    "配件名称 150\r\n配件编号 120\r\n规格 60\r\n加工地点 90\r\n应领数量 90\r\n第一次 60\r\n第二次 60\r\n第三次 60\r\n"
    "第四次 60\r\n第五次 60\r\n补领 60\r\n实际领用 70\r\n备注 240");

inline const QString RequisitionHeadingTitle = QStringLiteral("标识");
inline const QString RequisitionSummaryHeading = QStringLiteral("汇总");
inline const QString RequisitionNoLinesText = QStringLiteral("<此领料单没有明细>");

/// The three choices of "加工地点", by code.
inline const QStringList WorkAddrNames = {QStringLiteral("车间完成"), QStringLiteral("工地完成"),
                                          QStringLiteral("工地/车间")};

/// The text shown for a stored code: 0 and 1 their names, any other code "工地/车间".
QString WorkAddrText(int code);
/// The code stored for a cell's text: "车间完成" 0, "工地完成" 1, any other text 2.
int WorkAddrCode(const QString &text);

/// The texts of a loaded line for columns 0 .. 13 (column 0 holds cNo, 12 the sum of the draws).
QStringList RequisitionLineTexts(const RequisitionLine &line);

/// Running totals of columns 5 .. 11 (应领数量, the five draws, 补领).
struct RequisitionTotals
{
    WideCount columns[7] = {};

    void add(const RequisitionLine &line);
    /// The draws (columns 6 .. 11) summed: the summary's "实际领用".
    WideCount drawn() const;
    /// Texts of the summary row's columns 5 .. 12.
    QStringList texts() const;
};

/// What a cell edit recomputes: each line row's "实际领用" and, when the last row is the
/// summary row, its columns 5 .. 12. `cell(row, column)` reads the grid; non-numbers count as 0.
struct RecomputedCells
{
    QList<QPair<int, QString>> drawnByRow;   ///< (row, text of column 12) for every line row
    int summaryRow = -1;                     ///< -1 when the last row is no summary row
    QStringList summaryTexts;                ///< columns 5 .. 12 of the summary row
};
RecomputedCells RecomputeRequisitionGrid(int rowCount, const std::function<QString(int row, int column)> &cell);

/// The values a grid row stores. Numbers are read as their leading number (0 when none); texts
/// are kept exactly.
struct RequisitionRowValues
{
    QString heading;        ///< column 0 as shown
    QString name;
    QString code;
    double size = 0;
    QString workAddrText;
    int workAddr = 2;
    qint64 itemNum = 0;
    qint64 draws[6] = {};
    QString text;
};
RequisitionRowValues ReadRequisitionRow(const QStringList &cells);

/// The cNo a row's heading names, or 0 when the row was added on the page (empty heading) or
/// the heading is no positive number.
qint64 RowLineNumber(const QString &heading);
