#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "base/columnmatch.h"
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

/// The columns a pasted or imported line fills, with the other headings sheets name them by
/// (实际领用 is computed and takes nothing).
QList<TargetColumn> RequisitionPasteTargets();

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

/// The quantity columns of a line: 应领数量, the five draws and 补领 (5 .. 11).
constexpr bool IsQuantityColumn(int column)
{
    return column >= RequisitionColumn::ItemNum && column <= RequisitionColumn::Supplement;
}

/// A quantity cell as a run stores it: a blank cell is 0; otherwise the text must begin with a
/// whole number (blanks and a sign before it, units after it, as "80个") that fits the column.
/// False, with `value` left 0, for a text without a leading number ("abc", "十") or one too
/// large to store: such a quantity cannot be read.
bool ReadQuantity(QStringView text, qint64 &value);

/// A row's texts read as the line it stores (columns 1 .. 13; No is left 0). Numbers are read as
/// their leading number, a quantity that cannot be read as 0; `unreadable` lists those columns.
struct RequisitionLineRead
{
    RequisitionLine line;
    QList<int> unreadable;
};
RequisitionLineRead ReadRequisitionLine(const QStringList &cells);
