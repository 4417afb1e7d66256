#include "requisitiongridrules.h"

#include "base/texthelpers.h"

QString WorkAddrText(int code)
{
    if (code == 0 || code == 1)
        return WorkAddrNames.at(code);
    return WorkAddrNames.at(2);
}

int WorkAddrCode(const QString &text)
{
    if (text == WorkAddrNames.at(0))
        return 0;
    if (text == WorkAddrNames.at(1))
        return 1;
    return 2;
}

QStringList RequisitionLineTexts(const RequisitionLine &line)
{
    QStringList texts;
    texts.reserve(RequisitionColumn::Count);
    texts << QString::number(line.No) << line.ItemName << line.ItemId << FormatNumber(line.Size)
          << WorkAddrText(line.WorkAddr) << QString::number(line.ItemNum);
    for (qint64 draw : line.Draws)
        texts << QString::number(draw);
    texts << FormatCount(line.drawnTotal()) << line.Text;
    return texts;
}

void RequisitionTotals::add(const RequisitionLine &line)
{
    columns[0] += line.ItemNum;
    for (int i = 0; i < 6; ++i)
        columns[i + 1] += line.Draws[i];
}

WideCount RequisitionTotals::drawn() const
{
    WideCount sum = 0;
    for (int i = 1; i < 7; ++i)
        sum += columns[i];
    return sum;
}

QStringList RequisitionTotals::texts() const
{
    QStringList texts;
    for (WideCount total : columns)
        texts << FormatCount(total);
    texts << FormatCount(drawn());
    return texts;
}

RecomputedCells RecomputeRequisitionGrid(int rowCount, const std::function<QString(int row, int column)> &cell)
{
    using namespace RequisitionColumn;
    RecomputedCells out;
    WideCount totals[7] = {};
    for (int row = 1; row < rowCount; ++row) {
        if (cell(row, Heading) == RequisitionSummaryHeading)
            continue;
        WideCount drawn = 0;
        for (int c = ItemNum; c <= Supplement; ++c) {
            const qint64 value = ReadLeadingInt(cell(row, c));
            totals[c - ItemNum] += value;
            if (c >= FirstDraw)
                drawn += value;
        }
        out.drawnByRow.append({row, FormatCount(drawn)});
    }
    if (rowCount > 1 && cell(rowCount - 1, Heading) == RequisitionSummaryHeading) {
        out.summaryRow = rowCount - 1;
        WideCount drawn = 0;
        for (int i = 0; i < 7; ++i) {
            out.summaryTexts << FormatCount(totals[i]);
            if (i > 0)
                drawn += totals[i];
        }
        out.summaryTexts << FormatCount(drawn);
    }
    return out;
}

RequisitionRowValues ReadRequisitionRow(const QStringList &cells)
{
    using namespace RequisitionColumn;
    const auto cell = [&cells](int column) { return column < cells.size() ? cells.at(column) : QString(); };
    RequisitionRowValues v;
    v.heading = cell(Heading);
    v.name = cell(ItemName);
    v.code = cell(ItemId);
    v.size = ReadLeadingNumber(cell(Size));
    v.workAddrText = cell(WorkAddr);
    v.workAddr = WorkAddrCode(v.workAddrText);
    v.itemNum = ReadLeadingInt(cell(ItemNum));
    for (int i = 0; i < 6; ++i)
        v.draws[i] = ReadLeadingInt(cell(FirstDraw + i));
    v.text = cell(Text);
    return v;
}

qint64 RowLineNumber(const QString &heading)
{
    bool ok = false;
    const qint64 number = heading.trimmed().toLongLong(&ok);
    return ok && number > 0 ? number : 0;
}
