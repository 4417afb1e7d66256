/*
 * Turns an open-lines report into the rows of the page's two lists: each supplier group's lines
 * followed by its subtotal, a grand total after the last group, and the over-arrived lines on
 * their own. RowCells builds every row. It keeps report texts as views, formats numbers into its
 * own buffers and holds the few texts made for one row. row() then copies them all at once into a
 * block reserved to the exact length.
 */
#include "openlinesrows.h"

#include <array>

#include "base/texthelpers.h"

using namespace Qt::StringLiterals;

namespace {

/// The cells of one row, gathered as views (numbers written into the builder itself), then
/// copied into the row's one block of the exact size.
class RowCells
{
public:
    RowCells() = default;
    // Copying is deleted because views into the builder's own number and kept buffers would point
    // back into the original, not the copy. Viewed report texts must also stay alive until row()
    // copies them.
    RowCells(const RowCells &) = delete;
    RowCells &operator=(const RowCells &) = delete;

    RowCells &text(QStringView text)
    {
        m_views[m_count++] = text;
        m_characters += text.size();
        return *this;
    }
    RowCells &number(qint64 value)
    {
        std::array<char16_t, 24> &digits = m_numbers[m_numberCount++];
        char16_t *const end = digits.data() + digits.size();
        char16_t *at = end;
        // Negating in unsigned arithmetic also works for the most negative qint64. Digits are
        // written backwards from the buffer's end, so -305 writes '5', '0', '3', then '-', and the
        // view covers those four characters.
        quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
        do {
            *--at = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        if (value < 0)
            *--at = u'-';
        return text(QStringView(at, end - at));
    }
    /// A text made for this row only.
    RowCells &kept(QString text)
    {
        QString &held = m_kept[m_keptCount++];
        held = std::move(text);
        return this->text(held);
    }

    ReportRow row() const
    {
        ReportRowTexts texts;
        // Reserving both the cell count and the total characters lets the appends below copy
        // without growing the block.
        texts.reserve(m_count, m_characters);
        for (int i = 0; i < m_count; ++i)
            texts.append(m_views[size_t(i)]);
        return {std::move(texts), -1};
    }

private:
    std::array<QStringView, 12> m_views;
    int m_count = 0;
    qsizetype m_characters = 0;
    std::array<std::array<char16_t, 24>, 8> m_numbers;
    int m_numberCount = 0;
    std::array<QString, 2> m_kept;
    int m_keptCount = 0;
};

ReportRow lineRow(const OpenLinesReport &r, const OpenLine &l)
{
    RowCells cells;
    cells.text(r.text(l.supplier)).text(r.text(l.orderNumber)).text(r.text(l.project)).text(r.text(l.itemName));
    cells.text(r.text(l.itemCode)).number(l.ordered).number(l.extra).number(l.arrived).number(l.toArrive());
    // A line with no weight gets an empty cell, as does a negative day count below, so later cells
    // stay in their columns.
    if (l.hasWeight())
        cells.kept(FormatNumber(l.weightToArrive()));
    else
        cells.text({});
    cells.text(r.text(l.orderDate));
    if (l.days < 0)
        cells.text({});
    else
        cells.number(l.days);
    return cells.row();
}

ReportRow totalRow(QStringView first, QStringView second, const OpenLinesTotals &t)
{
    RowCells cells;
    // With the five text cells, four numbers, weight and two empty cells, a total row has the same
    // twelve cells as a line row, and the line count falls in the item name column.
    cells.text(first).text(second).text({}).kept(u"共 %1 行"_s.arg(t.lines)).text({});
    cells.number(t.ordered).number(t.extra).number(t.arrived).number(t.toArrive).kept(FormatNumber(t.weight));
    cells.text({}).text({});
    return cells.row();
}

ReportRow overRow(const OpenLinesReport &r, const OpenLine &l)
{
    RowCells cells;
    cells.text(r.text(l.supplier)).text(r.text(l.orderNumber)).text(r.text(l.project)).text(r.text(l.itemName));
    // The to-arrive count is negated, so a line whose toArrive() is -3 shows 3.
    cells.text(r.text(l.itemCode)).number(l.ordered).number(l.extra).number(l.arrived).number(-l.toArrive());
    cells.text(r.text(l.orderDate)).kept(CodeText(OrderStatusTexts, l.status));
    return cells.row();
}

} // namespace

OpenLinesRows MakeOpenLinesRows(const OpenLinesReport &report)
{
    OpenLinesRows out;
    out.suppliers = report.groups.size();
    out.grandTotal = report.grandTotal;
    out.open.reserve(report.lines.size() + report.groups.size() + 1);
    for (const SupplierGroup &g : report.groups) {
        for (const OpenLine *l : g.lines)
            out.open.push_back(lineRow(report, *l));
        // The index is taken before the push, so it names the subtotal row itself. With groups of
        // 2 and 1 lines, the rows are line, line, subtotal, line, subtotal, total, and totalRows
        // is {2, 4, 5}.
        out.totalRows.insert(int(out.open.size()));
        out.open.push_back(totalRow(report.text(g.supplier), u"小计", g.totals));
    }
    // With no groups, no grand total row is added, so an empty report gives an empty open list.
    if (!report.groups.empty()) {
        out.totalRows.insert(int(out.open.size()));
        out.open.push_back(totalRow(u"合计", {}, report.grandTotal));
    }
    out.over.reserve(report.overArrived.size());
    for (const OpenLine &l : report.overArrived)
        out.over.push_back(overRow(report, l));
    return out;
}
