/*
 * Implements the order-grid rules that need no widget. It picks the hardware or profile layout
 * text by order kind, parses it into column titles and widths, recomputes a row's derived cells
 * after an edit, and sums rows into the summary row. ComputeRowCells and ComputeSummary read the
 * grid only through the cell callbacks they are given. LoadedLineTexts runs the header's
 * WriteLoadedLine template on a plain list of cells. ComputeSummary and WriteLoadedLine both fill
 * a LineTotals, whose cells() turns the sums into summary texts.
 */
#include "ordergridrules.h"

#include "base/texthelpers.h"
#include "orders/ordertypes.h"

bool IsHardwareKind(int orderKind)
{
    return orderKind == OrderKind::Hardware;
}

const QString &LayoutTextForKind(int orderKind)
{
    return IsHardwareKind(orderKind) ? HardwareLayoutText : ProfileLayoutText;
}

QList<GridColumnSpec> ParseColumnLayout(const QString &layoutText)
{
    QList<GridColumnSpec> columns;
    // Each line is "title width", so "订货规格 90" gives {订货规格, 90}. A line whose title held a blank
    // would split into three parts and be dropped.
    for (const QString &line : SplitTextList(layoutText, QStringLiteral("\r\n"))) {
        const QStringList parts = line.split(u' ');
        if (parts.size() != 2)
            continue;
        columns.append({parts[0], int(ReadLeadingInt(parts[1]))});
    }
    return columns;
}

int ColumnCountForKind(int orderKind)
{
    // The layout text does not list the heading column, so one is added: the 13 profile lines give
    // 14 columns and the 12 hardware lines give 13.
    return int(ParseColumnLayout(LayoutTextForKind(orderKind)).size()) + 1;
}

ComputedCells ComputeRowCells(const std::function<QString(int column)> &cell, bool hardware)
{
    ComputedCells out;
    // Example: ItemNum 10, AttachNum 2, Weight 1.5, Size 6 gives total 12. The weight is 1.5*6*12
    // = 108 for profiles and 1.5*12 = 18 (a price) for hardware.
    const WideCount total =
        WideCount(ReadLeadingInt(cell(OrderColumn::ItemNum))) + ReadLeadingInt(cell(OrderColumn::AttachNum));
    const double weight = ReadLeadingNumber(cell(OrderColumn::Weight));
    const double size = ReadLeadingNumber(cell(OrderColumn::Size));
    out.totalNum = FormatCount(total);
    out.totalWeight = hardware ? FormatNumber(weight * double(total)) : FormatNumber(weight * size * double(total));
    // ToNum 15 against total 12 gives open -3. An edit shows it as a plain signed "-3", not with
    // OverArrivalPrefix as a load does.
    const WideCount open = total - ReadLeadingInt(cell(OrderColumn::ToNum));
    out.openNum = FormatCount(open);
    // Hardware rows leave openWeight empty; that layout has no column 13.
    if (!hardware)
        out.openWeight = FormatNumber(double(open) * size * weight);
    return out;
}

WideCount ReadOpenCount(QStringView text)
{
    // A load writes over-arrival as " 多 3". Reading it as -3 makes the summed open count equal to
    // ordered minus arrived.
    if (text.startsWith(OverArrivalPrefix))
        return -WideCount(ReadLeadingInt(text.mid(OverArrivalPrefix.size())));
    return ReadLeadingInt(text);
}

QList<SummaryCell> ComputeSummary(int rowCount, const std::function<QString(int row, int column)> &cell,
                                  bool hardware)
{
    LineTotals totals;
    // Starting at 1 skips the title row. A row headed 汇总 is skipped so the summary row is not
    // counted into itself.
    for (int row = 1; row < rowCount; ++row) {
        if (cell(row, OrderColumn::Heading) == SummaryHeading)
            continue;
        const WideCount itemNum = ReadLeadingInt(cell(row, OrderColumn::ItemNum));
        const WideCount attachNum = ReadLeadingInt(cell(row, OrderColumn::AttachNum));
        totals.itemNum += itemNum;
        totals.attachNum += attachNum;
        // totalNum is rebuilt from columns 5 and 6 rather than read from column 7.
        totals.totalNum += itemNum + attachNum;
        totals.totalWeight += ReadLeadingNumber(cell(row, OrderColumn::TotalWeight));
        totals.toNum += ReadLeadingInt(cell(row, OrderColumn::ToNum));
        totals.openNum += ReadOpenCount(cell(row, OrderColumn::OpenNum));
        if (!hardware)
            totals.openWeight += ReadLeadingNumber(cell(row, OrderColumn::OpenWeight));
    }
    return totals.cells(hardware);
}

QList<SummaryCell> LineTotals::cells(bool hardware) const
{
    // Both layouts get these six cells; only profiles add column 13.
    QList<SummaryCell> out = {
        {OrderColumn::ItemNum, FormatCount(itemNum)},
        {OrderColumn::AttachNum, FormatCount(attachNum)},
        {OrderColumn::TotalNum, FormatCount(totalNum)},
        {OrderColumn::TotalWeight, FormatNumber(totalWeight)},
        {OrderColumn::ToNum, FormatCount(toNum)},
        {OrderColumn::OpenNum, FormatCount(openNum)},
    };
    if (!hardware)
        out.append({OrderColumn::OpenWeight, FormatNumber(openWeight)});
    return out;
}

QStringList LoadedLineTexts(const OrderLine &line, bool hardware, LineTotals &totals)
{
    QList<CellContent> cells(LoadedLineColumns(hardware));
    // WriteLoadedLine moves texts out of the line it is given, so it works on a copy and leaves
    // the caller's line intact. The totals are still added to.
    OrderLine copy = line;
    WriteLoadedLine(copy, hardware, cells, totals);
    QStringList texts;
    texts.reserve(cells.size());
    for (const CellContent &cell : std::as_const(cells))
        texts.append(cell.text());
    return texts;
}

QList<TargetColumn> OrderPasteTargets(bool hardware)
{
    using namespace OrderColumn;
    using namespace Qt::StringLiterals;
    QList<TargetColumn> targets = {
        {ItemName, u"型材名称"_s, {u"名称"_s, u"品名"_s, u"材料名称"_s, u"配件名称"_s, u"物料名称"_s}, ValueKind::Text},
        {ItemId, u"型材编号"_s, {u"编号"_s, u"代码"_s, u"型号"_s, u"物料编号"_s, u"配件编号"_s, u"型材代码"_s}, ValueKind::Text},
        {Thickness, u"壁厚要求(mm)"_s, {u"壁厚"_s, u"厚度"_s}, ValueKind::Number},
        {Size, u"订货规格"_s, {u"规格"_s, u"长度"_s, u"支长"_s}, ValueKind::Number},
        {ItemNum, u"订货数量"_s, {u"数量"_s, u"支数"_s}, ValueKind::Quantity},
        {AttachNum, u"加订数量"_s, {u"加订"_s}, ValueKind::Quantity},
        {Weight, hardware ? u"单价"_s : u"材料米重"_s, {u"米重"_s, u"单价"_s, u"单重"_s}, ValueKind::Number},
        {Note, u"备注"_s, {u"说明"_s, u"附注"_s}, ValueKind::Text},
    };
    // Index 2 is the Thickness entry, so this depends on the order of the list above.
    if (hardware)
        targets.removeAt(2); // the hidden 壁厚 column
    return targets;
}
