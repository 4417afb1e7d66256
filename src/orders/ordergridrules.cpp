#include "ordergridrules.h"

#include <array>
#include <bit>
#include <limits>

#include "base/texthelpers.h"
#include "orders/orderqueries.h"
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
    return int(ParseColumnLayout(LayoutTextForKind(orderKind)).size()) + 1;
}

ComputedCells ComputeRowCells(const std::function<QString(int column)> &cell, bool hardware)
{
    ComputedCells out;
    const WideCount total =
        WideCount(ReadLeadingInt(cell(OrderColumn::ItemNum))) + ReadLeadingInt(cell(OrderColumn::AttachNum));
    const double weight = ReadLeadingNumber(cell(OrderColumn::Weight));
    const double size = ReadLeadingNumber(cell(OrderColumn::Size));
    out.totalNum = FormatCount(total);
    out.totalWeight = hardware ? FormatNumber(weight * double(total)) : FormatNumber(weight * size * double(total));
    const WideCount open = total - ReadLeadingInt(cell(OrderColumn::ToNum));
    out.openNum = FormatCount(open);
    if (!hardware)
        out.openWeight = FormatNumber(double(open) * size * weight);
    return out;
}

WideCount ReadOpenCount(QStringView text)
{
    if (text.startsWith(OverArrivalPrefix))
        return -WideCount(ReadLeadingInt(text.mid(OverArrivalPrefix.size())));
    return ReadLeadingInt(text);
}

QList<SummaryCell> ComputeSummary(int rowCount, const std::function<QString(int row, int column)> &cell,
                                  bool hardware)
{
    LineTotals totals;
    for (int row = 1; row < rowCount; ++row) {
        if (cell(row, OrderColumn::Heading) == SummaryHeading)
            continue;
        const WideCount itemNum = ReadLeadingInt(cell(row, OrderColumn::ItemNum));
        const WideCount attachNum = ReadLeadingInt(cell(row, OrderColumn::AttachNum));
        totals.itemNum += itemNum;
        totals.attachNum += attachNum;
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

namespace {

/// The texts last written for a few values of one column, by value: a small table where a
/// value's slot holds the latest value that fell there.
class RecentTexts
{
public:
    template<typename Write>
    QString get(quint64 key, Write write)
    {
        Slot &slot = m_slots[(key * 0x9E3779B97F4A7C15ull) >> 58];
        if (!slot.used || slot.key != key) {
            slot.text = write();
            slot.key = key;
            slot.used = true;
        }
        return slot.text;
    }

private:
    struct Slot
    {
        quint64 key = 0;
        bool used = false;
        QString text;
    };
    std::array<Slot, 64> m_slots;
};

quint64 KeyOf(double value)
{
    return std::bit_cast<quint64>(value);
}

} // namespace

struct LoadedLineWriter::Recent
{
    RecentTexts total, totalWeight, open, openWeight;
};

LoadedLineWriter::LoadedLineWriter(bool hardware)
    : m_recent(std::make_unique<Recent>())
    , m_hardware(hardware)
{
}

LoadedLineWriter::~LoadedLineWriter() = default;

void LoadedLineWriter::write(const LoadedLine &loaded, QStringList &texts, LineTotals &totals)
{
    write(LoadedLine(loaded), texts, totals);
}

void LoadedLineWriter::write(LoadedLine &&loaded, QStringList &texts, LineTotals &totals)
{
    OrderLine &line = loaded.line;
    const WideCount total = WideCount(line.ItemNum) + line.AttachNum;
    const double totalWeight =
        m_hardware ? line.Weight * double(total) : line.Weight * line.Size * double(total);
    const WideCount open = total - line.ToNum;
    const auto sentOr = [](QString &sent, auto value) { return sent.isNull() ? FormatNumber(value) : std::move(sent); };
    // Counts beyond 64 bits (never met in practice) are written each time.
    const auto countText = [](RecentTexts &recent, WideCount count, auto write) {
        const bool narrow = count >= std::numeric_limits<qint64>::min() && count <= std::numeric_limits<qint64>::max();
        return narrow ? recent.get(quint64(qint64(count)), write) : write();
    };

    texts.resize(m_hardware ? 13 : 14);
    texts[OrderColumn::Heading] = sentOr(loaded.no, line.No);
    texts[OrderColumn::ItemName] = std::move(line.ItemName);
    texts[OrderColumn::ItemId] = std::move(line.ItemId);
    texts[OrderColumn::Thickness] = sentOr(loaded.thickness, line.Thickness);
    texts[OrderColumn::Size] = sentOr(loaded.size, line.Size);
    texts[OrderColumn::ItemNum] = sentOr(loaded.itemNum, line.ItemNum);
    texts[OrderColumn::AttachNum] = sentOr(loaded.attachNum, line.AttachNum);
    texts[OrderColumn::TotalNum] = countText(m_recent->total, total, [total] { return FormatCount(total); });
    texts[OrderColumn::Weight] = sentOr(loaded.weight, line.Weight);
    texts[OrderColumn::TotalWeight] =
        m_recent->totalWeight.get(KeyOf(totalWeight), [totalWeight] { return FormatNumber(totalWeight); });
    texts[OrderColumn::Note] = std::move(line.Text);
    texts[OrderColumn::ToNum] = sentOr(loaded.toNum, line.ToNum);
    texts[OrderColumn::OpenNum] = countText(m_recent->open, open, [open] {
        return open < 0 ? OverArrivalPrefix + FormatCount(-open) : FormatCount(open);
    });

    totals.itemNum += line.ItemNum;
    totals.attachNum += line.AttachNum;
    totals.totalNum += total;
    totals.totalWeight += totalWeight;
    totals.toNum += line.ToNum;
    totals.openNum += open;
    if (!m_hardware) {
        const double openWeight = line.Weight * double(open) * line.Size;
        // A line nothing of which has arrived yet is as heavy open as ordered: one text for both.
        texts[OrderColumn::OpenWeight] =
            KeyOf(openWeight) == KeyOf(totalWeight)
                ? texts[OrderColumn::TotalWeight]
                : m_recent->openWeight.get(KeyOf(openWeight), [openWeight] { return FormatNumber(openWeight); });
        totals.openWeight += openWeight;
    }
}

QStringList LoadedLineTexts(const LoadedLine &loaded, bool hardware, LineTotals &totals)
{
    QStringList texts;
    LoadedLineWriter(hardware).write(loaded, texts, totals);
    return texts;
}

QStringList LoadedLineTexts(const OrderLine &line, bool hardware, LineTotals &totals)
{
    return LoadedLineTexts(LoadedLine::fromValues(line), hardware, totals);
}
