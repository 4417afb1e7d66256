#pragma once

#include <functional>
#include <limits>

#include <QList>
#include <QString>
#include <QStringView>

#include "base/columnmatch.h"
#include "base/texthelpers.h"
#include "orders/ordertypes.h"
#include "ui/cellcontent.h"


// The rules of the order grid that need no widget: the two column layouts, the computed
// columns, the summary row and the row colours. Rows and columns count from 0: row 0 is the
// title row, column 0 the heading column, the last row the summary row.

/// Columns of the order grid. The hardware layout has no OpenWeight column; its column 3 is
/// hidden (width 0), column 8 holds the unit price and column 9 the total price.
namespace OrderColumn {
enum : int {
    Heading = 0,
    ItemName = 1,    ///< 型材名称
    ItemId = 2,      ///< 型材编号
    Thickness = 3,   ///< 壁厚要求(mm)
    Size = 4,        ///< 订货规格
    ItemNum = 5,     ///< 订货数量
    AttachNum = 6,   ///< 加订数量
    TotalNum = 7,    ///< 合计数量 = int(5) + int(6)
    Weight = 8,      ///< 材料米重, or 单价 for hardware
    TotalWeight = 9, ///< 合计重量, or 合计总价 for hardware
    Note = 10,       ///< 备注
    ToNum = 11,      ///< 已到数量
    OpenNum = 12,    ///< 未到数量 = int(7) - int(11)
    OpenWeight = 13, ///< 未到重量 (profile layouts only)
};
}

inline const QString ProfileLayoutText = QStringLiteral(
    "型材名称 160\r\n型材编号 140\r\n壁厚要求(mm) 110\r\n订货规格 90\r\n订货数量 90\r\n加订数量 90\r\n合计数量 90\r\n"
    "材料米重 90\r\n合计重量 90\r\n备注 200\r\n已到数量 80\r\n未到数量 80\r\n未到重量 80");
inline const QString HardwareLayoutText = QStringLiteral(
    "型材名称 160\r\n型材编号 140\r\n壁厚要求(mm) 0\r\n订货规格 90\r\n订货数量 90\r\n加订数量 90\r\n合计数量 90\r\n"
    "单价 80\r\n合计总价 80\r\n备注 200\r\n已到数量 80\r\n未到数量 80");

inline const QString HeadingTitle = QStringLiteral("标识");
inline const QString SummaryHeading = QStringLiteral("汇总");
inline const QString NoLinesPlaceholder = QStringLiteral("<此订单没有详细信息>");
/// Prefix of column 12 when more pieces arrived than were ordered (" 多 3").
inline const QString OverArrivalPrefix = QStringLiteral(" 多 ");

/// Row colours of the order grid (background of columns 1 to last), as Windows colour
/// numbers: red + green * 256 + blue * 65536.
namespace OrderRowColor {
constexpr int Rgb(int red, int green, int blue) { return red + green * 256 + blue * 65536; }
constexpr int Plain = Rgb(255, 255, 255);
constexpr int Cursor = Rgb(147, 201, 255);
constexpr int Changed = Rgb(255, 166, 166);
constexpr int Summary = Rgb(185, 220, 255);
constexpr int Stored = Rgb(128, 224, 0);
constexpr int Failed = Rgb(255, 153, 153);
constexpr int AlreadyStored = Rgb(255, 209, 56);
/// Text colours set on load: 已到数量 and the summary row blue, 未到数量 and the placeholder red.
constexpr int BlueText = Rgb(0, 0, 255);
constexpr int RedText = Rgb(255, 0, 0);
}

/// The columns a pasted or imported line fills, with the other headings a customer's or a
/// supplier's sheet names them by (the computed columns and 已到数量 take nothing).
QList<TargetColumn> OrderPasteTargets(bool hardware);

struct GridColumnSpec
{
    QString title;
    int width = 0;
};

/// Kind 1 ("五金配件订单") uses the hardware layout, every other kind the profile layout.
bool IsHardwareKind(int orderKind);
const QString &LayoutTextForKind(int orderKind);
/// Splits a layout text at CR LF and each line at its blank; lines that do not split into
/// exactly two parts are skipped.
QList<GridColumnSpec> ParseColumnLayout(const QString &layoutText);
/// Number of columns of the grid for a kind, the heading column included (14 or 13).
int ColumnCountForKind(int orderKind);

/// The texts of the computed columns of one line row.
struct ComputedCells
{
    QString totalNum;    ///< column 7
    QString totalWeight; ///< column 9
    QString openNum;     ///< column 12, a signed integer
    QString openWeight;  ///< column 13, profile layouts only (empty for hardware)
};

/// Recomputes a row after one of its cells was edited. `cell(column)` gives the row's texts;
/// non-numbers count as 0.
ComputedCells ComputeRowCells(const std::function<QString(int column)> &cell, bool hardware);

/// Column 12 read for a total: the leading integer, except that " 多 N" (over-arrival as
/// shown by a load) counts as -N.
WideCount ReadOpenCount(QStringView text);

/// One total of the summary row: the column and its text.
struct SummaryCell
{
    int column = 0;
    QString text;
};

/// The totals of the summary row over rows 1 .. rowCount-1 whose column 0 is not "汇总":
/// columns 5, 6, 7, 9, 11, 12 and (profile) 13.
QList<SummaryCell> ComputeSummary(int rowCount, const std::function<QString(int row, int column)> &cell,
                                  bool hardware);

/// Running totals of a load, written into the summary row at its end.
struct LineTotals
{
    WideCount itemNum = 0;
    WideCount attachNum = 0;
    WideCount totalNum = 0;
    double totalWeight = 0;
    WideCount toNum = 0;
    WideCount openNum = 0;
    double openWeight = 0;

    QList<SummaryCell> cells(bool hardware) const;
};

/// How many columns a loaded line fills: 13 for hardware, 14 for profiles.
constexpr int LoadedLineColumns(bool hardware)
{
    return hardware ? 13 : 14;
}

/// Writes a loaded line's cells for columns 0 .. LoadedLineColumns - 1 (column 0 holds cNo) into
/// `cells` (anything indexed by column that gives a CellContent&: a grid row being appended, or a
/// list of that many), moving the line's texts out; adds the line to the totals. The numbers, given
/// and computed, are held as numbers (shown as FormatNumber writes them). Over-arrival shows as
/// " 多 N" in column 12.
template<typename Cells>
void WriteLoadedLine(OrderLine &line, bool hardware, Cells &cells, LineTotals &totals)
{
    const WideCount total = WideCount(line.ItemNum) + line.AttachNum;
    const double totalWeight =
        hardware ? line.Weight * double(total) : line.Weight * line.Size * double(total);
    const WideCount open = total - line.ToNum;
    // Counts beyond 64 bits (never met in practice) are held as texts.
    const auto count = [](WideCount value, const QString &prefix = {}) {
        const bool narrow = value >= std::numeric_limits<qint64>::min() && value <= std::numeric_limits<qint64>::max();
        return narrow ? CellContent::integer(qint64(value), prefix) : CellContent(prefix + FormatCount(value));
    };

    cells[OrderColumn::Heading] = CellContent::integer(line.No);
    cells[OrderColumn::ItemName] = std::move(line.ItemName);
    cells[OrderColumn::ItemId] = std::move(line.ItemId);
    cells[OrderColumn::Thickness] = CellContent::real(line.Thickness);
    cells[OrderColumn::Size] = CellContent::real(line.Size);
    cells[OrderColumn::ItemNum] = CellContent::integer(line.ItemNum);
    cells[OrderColumn::AttachNum] = CellContent::integer(line.AttachNum);
    cells[OrderColumn::TotalNum] = count(total);
    cells[OrderColumn::Weight] = CellContent::real(line.Weight);
    cells[OrderColumn::TotalWeight] = CellContent::real(totalWeight);
    cells[OrderColumn::Note] = std::move(line.Text);
    cells[OrderColumn::ToNum] = CellContent::integer(line.ToNum);
    cells[OrderColumn::OpenNum] = open < 0 ? count(-open, OverArrivalPrefix) : count(open);

    totals.itemNum += line.ItemNum;
    totals.attachNum += line.AttachNum;
    totals.totalNum += total;
    totals.totalWeight += totalWeight;
    totals.toNum += line.ToNum;
    totals.openNum += open;
    if (!hardware) {
        const double openWeight = line.Weight * double(open) * line.Size;
        cells[OrderColumn::OpenWeight] = CellContent::real(openWeight);
        totals.openWeight += openWeight;
    }
}

/// The texts WriteLoadedLine writes for a line.
QStringList LoadedLineTexts(const OrderLine &line, bool hardware, LineTotals &totals);
