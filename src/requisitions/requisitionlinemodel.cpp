/*
 * Keeps, beside the grid's cells, one RowInfo per row: its kind (title, placeholder, line or
 * summary), its state, the stored line number it stands for and a run's mark. The list follows the
 * cells' row insertions, removals and resets through their signals, and joins the grid's history
 * through saveRows, restoreRows and noteRowChanged, so that undo restores what rows mean together
 * with their text. From it come each row's background and read-only cells (applyLook), 实际领用 and
 * the summary totals (recompute), and the typed lines read back for storing (line, lines). While
 * m_filling is set, layOut and load build the row list themselves and cell resets leave it alone.
 */
#include "requisitionlinemodel.h"

#include "orders/ordergridrules.h"
#include "requisitions/requisitiongridrules.h"
#include "ui/cellgridmodel.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int White = RgbNumber(255, 255, 255);
constexpr int Blue = RgbNumber(0, 0, 255);
constexpr int Red = RgbNumber(255, 0, 0);
constexpr int StatusColumnWidth = 80;
constexpr int NoLinesRowHeight = 390;
constexpr int SummaryRowHeight = 36;
const QString StatusColumnTitle = u"状态"_s;

// Every success mark gives Stored, Exists gives AlreadyExisting, and every failure mark falls
// through to Failed.
LineState StateAfter(RowMark mark)
{
    switch (mark) {
    case RowMark::Stored:
    case RowMark::Modified:
    case RowMark::Added: return LineState::Stored;
    case RowMark::Exists: return LineState::AlreadyExisting;
    case RowMark::Failed:
    case RowMark::ModifyFailed:
    case RowMark::AddFailed:
    case RowMark::LookupFailed:
    case RowMark::NotSubmitted:
    case RowMark::Unreadable: break;
    }
    return LineState::Failed;
}

} // namespace

RequisitionLineModel::RequisitionLineModel(CellGridModel &cells, QObject *parent)
    : QObject(parent)
    , m_cells(cells)
{
    // What each row stands for follows the grid's row insertions and removals, whoever makes them.
    connect(&m_cells, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        const int count = last - first + 1;
        // The insertion position is clamped to the list's end; a highlight at or below it moves
        // down, e.g. highlight 3 with rows 2–3 inserted becomes 5.
        m_rows.insert(std::min<qsizetype>(first, m_rows.size()), count, RowInfo{});
        if (m_highlightedRow >= first)
            m_highlightedRow += count;
    });
    connect(&m_cells, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        if (first < m_rows.size())
            m_rows.remove(first, std::min<qsizetype>(last - first + 1, m_rows.size() - first));
        // A removed highlighted row leaves no highlight (0, since the title row never takes one);
        // a highlight below the removed rows moves up by their count.
        if (m_highlightedRow >= first && m_highlightedRow <= last)
            m_highlightedRow = 0;
        else if (m_highlightedRow > last)
            m_highlightedRow -= last - first + 1;
    });
    connect(&m_cells, &QAbstractItemModel::modelReset, this, [this] {
        // layOut and load set m_filling and rebuild the row list only after they have set the row
        // count.
        if (!m_filling)
            resetRows();
    });
    resetRows();
}

RequisitionLineModel::~RequisitionLineModel() = default;

void RequisitionLineModel::resetRows()
{
    // Every row gets a default RowInfo, and only row 0 is marked as the title; callers mark lines,
    // placeholder and summary afterwards.
    m_rows = QList<RowInfo>(m_cells.rows(), RowInfo{});
    if (!m_rows.isEmpty())
        m_rows[0].kind = RowKind::Title;
    m_highlightedRow = 0;
}

void RequisitionLineModel::layOut()
{
    // load calls layOut while already filling, so the flag is saved and restored rather than
    // cleared at the end.
    const bool filling = m_filling;
    m_filling = true;
    m_cells.beginBulkUpdate();
    // Column 0 of the title row holds the heading title; each parsed column is then appended with
    // its title and width.
    m_cells.reset(1, 1);
    m_cells.setText(0, 0, RequisitionHeadingTitle);
    for (const GridColumnSpec &column : ParseColumnLayout(RequisitionLayoutText)) {
        const int index = m_cells.columns();
        m_cells.setColumnCount(index + 1);
        m_cells.setText(0, index, column.title);
        m_cells.setColumnWidth(index, column.width);
    }
    m_cells.endBulkUpdate();
    m_cells.setEditable(false);
    // The status column went with the cleared grid.
    m_statusColumn = -1;
    resetRows();
    m_filling = filling;
}

void RequisitionLineModel::load(const QList<RequisitionLine> &lines)
{
    using namespace RequisitionColumn;
    m_filling = true;
    m_cells.beginBulkUpdate();
    layOut();
    if (lines.isEmpty()) {
        // The no-lines message is a single row 1, merged from column 1 to the last column, in
        // large red centred text.
        m_cells.setRowCount(2);
        const int last = m_cells.columns() - 1;
        m_cells.mergeCells(CellRange(1, 1, 1, last));
        m_cells.setRowHeight(1, NoLinesRowHeight);
        m_cells.setText(1, 1, RequisitionNoLinesText);
        m_cells.setTextColor(CellRange(1, 1), Red);
        m_cells.setFontSize(CellRange(1, 1), 36);
        m_cells.setAlignment(CellRange(1, 1), CellAlign::Center);
        resetRows();
        m_rows[1].kind = RowKind::Placeholder;
        applyLook(1);
    } else {
        const int count = int(lines.size());
        // The summary follows the lines directly: 3 lines fill rows 1–3, the summary is row 4, and
        // the grid has 5 rows.
        const int summary = count + 1;
        m_cells.setRowCount(count + 2);
        resetRows();
        RequisitionTotals totals;
        for (int i = 0; i < count; ++i) {
            m_cells.setRowTexts(i + 1, RequisitionLineTexts(lines[i]));
            totals.add(lines[i]);
            m_rows[i + 1] = RowInfo{RowKind::Line, LineState::Stored, lines[i].No, -1};
            applyLook(i + 1);
        }
        layOutSummaryRow(summary);
        m_cells.setRowTexts(summary, totals.texts(), ItemNum);
        m_cells.setEditable(true);
    }
    m_cells.endBulkUpdate();
    m_filling = false;
}

void RequisitionLineModel::layOutSummaryRow(int row)
{
    using namespace RequisitionColumn;
    // The earlier information is kept so that marking the row as summary becomes a history step.
    const RowInfo before = m_rows[row];
    m_rows[row].kind = RowKind::Summary;
    noteRowChanged(row, before);
    m_cells.setText(row, Heading, RequisitionSummaryHeading);
    m_cells.mergeCells(CellRange(row, 1, row, 4));
    const CellRange summaryCells(row, 1, row, Text);
    m_cells.setFontSize(summaryCells, 20);
    m_cells.setFontStyle(summaryCells, CellFontStyle::Bold);
    m_cells.setTextColor(summaryCells, Blue);
    m_cells.setRowHeight(row, SummaryRowHeight);
    applyLook(row);
}

void RequisitionLineModel::insertLines(int count)
{
    using namespace RequisitionColumn;
    if (count <= 0)
        return;
    const int summary = summaryRow();
    if (m_cells.isEditable() && hasLineRows() && summary == m_cells.rows() - 1) {
        m_cells.insertRows(summary, count);
        for (int row = summary; row < summary + count; ++row)
            applyLook(row);
        recompute();
        return;
    }
    // The placeholder (or a grid of only the title row): replaced by blank rows and a summary row,
    // row by row rather than as a new grid, so that undoing it brings the placeholder back.
    if (m_cells.columns() != Count)
        layOut();
    // Merged cells are split before the rows go, so the placeholder's merge does not linger over
    // the new rows.
    for (int r = m_cells.rows() - 1; r >= 1; --r)
        m_cells.splitCells(r, 1);
    m_cells.removeRows(1, m_cells.rows() - 1);
    // count blank lines plus one row that layOutSummaryRow turns into the summary.
    m_cells.insertRows(1, count + 1);
    for (int row = 1; row <= count; ++row)
        applyLook(row);
    layOutSummaryRow(count + 1);
    m_cells.setEditable(true);
    recompute();
}

RequisitionLineModel::RowKind RequisitionLineModel::kind(int row) const
{
    // A row outside the list counts as a line.
    if (row < 0 || row >= m_rows.size())
        return RowKind::Line;
    return m_rows[row].kind;
}

int RequisitionLineModel::summaryRow() const
{
    // The search runs from the bottom and never looks at row 0; -1 means no summary is marked.
    for (int row = int(m_rows.size()) - 1; row >= 1; --row) {
        if (m_rows[row].kind == RowKind::Summary)
            return row;
    }
    return -1;
}

bool RequisitionLineModel::hasLineRows() const
{
    return m_cells.rows() > 1 && m_cells.columns() > 1 && !hasPlaceholder();
}

LineState RequisitionLineModel::state(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].state : LineState::New;
}

qint64 RequisitionLineModel::storedNo(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].storedNo : 0;
}

void RequisitionLineModel::noteEdited(int row, int, const QString &oldText, const QString &newText)
{
    // Only a real change marks the row Edited, but the totals are recomputed either way.
    if (oldText != newText && isLine(row) && row < m_rows.size()) {
        const RowInfo before = m_rows[row];
        m_rows[row].state = LineState::Edited;
        noteRowChanged(row, before);
    }
    recompute();
}

void RequisitionLineModel::notePasted(int firstRow, int lastRow)
{
    // Rows before 1 are skipped, so a paste reaching the title row marks nothing there.
    for (int row = std::max(firstRow, 1); row <= lastRow && row < m_rows.size(); ++row) {
        if (!isLine(row))
            continue;
        const RowInfo before = m_rows[row];
        m_rows[row].state = LineState::Edited;
        noteRowChanged(row, before);
    }
    recompute();
}

RequisitionLineItem RequisitionLineModel::line(int row) const
{
    RequisitionLineItem item;
    item.row = row;
    item.state = state(row);
    item.cells.reserve(RequisitionColumn::Count);
    for (int c = 0; c < RequisitionColumn::Count; ++c)
        item.cells << m_cells.text(row, c);
    RequisitionLineRead read = ReadRequisitionLine(item.cells);
    item.values = std::move(read.line);
    // The line number comes from the row information, not from the heading cell's text.
    item.values.No = storedNo(row);
    item.unreadable = std::move(read.unreadable);
    return item;
}

QList<RequisitionLineItem> RequisitionLineModel::lines() const
{
    return lines(1, m_cells.rows() - 1);
}

QList<RequisitionLineItem> RequisitionLineModel::lines(int firstRow, int lastRow) const
{
    QList<RequisitionLineItem> out;
    for (int row = std::max(firstRow, 1); row <= lastRow && row < m_cells.rows(); ++row) {
        if (isLine(row))
            out << line(row);
    }
    return out;
}

void RequisitionLineModel::recompute()
{
    using namespace RequisitionColumn;
    // A grid laid out without the 实际领用 column has nothing to compute.
    if (m_cells.columns() <= Drawn)
        return;
    // Totals over the line rows only: the summary row is marked, not recognised by its heading.
    // A cell without a number counts 0 here; a run reports it instead of storing it.
    WideCount totals[Supplement - ItemNum + 1] = {};
    for (int row = 1; row < m_cells.rows(); ++row) {
        if (!isLine(row))
            continue;
        WideCount drawn = 0;
        for (int c = ItemNum; c <= Supplement; ++c) {
            const qint64 value = ReadLeadingInt(m_cells.text(row, c));
            totals[c - ItemNum] += value;
            if (c >= FirstDraw)
                drawn += value;
        }
        m_cells.setText(row, Drawn, FormatCount(drawn));
    }
    const int summary = summaryRow();
    if (summary < 1)
        return;
    QStringList texts;
    WideCount drawn = 0;
    for (int i = 0; i <= Supplement - ItemNum; ++i) {
        texts << FormatCount(totals[i]);
        // The summary's 实际领用 adds every column total but the first: totals 10, 4 and 3 write 10,
        // 4, 3 and then 7, starting at ItemNum.
        if (i > 0)
            drawn += totals[i];
    }
    texts << FormatCount(drawn);
    m_cells.setRowTexts(summary, texts, ItemNum);
}

void RequisitionLineModel::showStatusColumn()
{
    // Removing first keeps a second call from adding a second status column.
    removeStatusColumn();
    m_statusColumn = m_cells.columns();
    m_cells.setColumnCount(m_statusColumn + 1);
    m_cells.setText(0, m_statusColumn, StatusColumnTitle);
    m_cells.setColumnWidth(m_statusColumn, StatusColumnWidth);
    // The status texts are a run's to write.
    if (m_cells.rows() > 1)
        m_cells.setReadOnly(CellRange(1, m_statusColumn, m_cells.rows() - 1, m_statusColumn), true);
}

void RequisitionLineModel::removeStatusColumn()
{
    if (m_statusColumn < 0)
        return;
    // The column is removed only if it still exists; resetting the flag regardless keeps later
    // calls from removing another column.
    if (m_statusColumn < m_cells.columns())
        m_cells.removeColumns(m_statusColumn);
    m_statusColumn = -1;
}

void RequisitionLineModel::beginRunMarks()
{
    showStatusColumn();
    m_highlightedRow = 0;
    for (int row = 1; row < m_rows.size(); ++row) {
        const RowInfo before = m_rows[row];
        // Mark -1 means none; with marks and highlight gone, line rows repaint white.
        m_rows[row].mark = -1;
        noteRowChanged(row, before);
        if (isLine(row))
            applyLook(row);
    }
}

void RequisitionLineModel::settle(int row, RowMark mark, qint64 lineNo)
{
    // Title, summary, placeholder and out-of-range rows take no outcome.
    if (row < 1 || row >= m_rows.size() || !isLine(row))
        return;
    RowInfo &info = m_rows[row];
    const RowInfo before = info;
    info.mark = int(mark);
    info.state = StateAfter(mark);
    // A row written back as a new line (its part number, name or size no longer matched its
    // line) stands for the new line, so that writing it back again updates that line instead of
    // adding it once more. Any other row keeps the line it stands for.
    if (lineNo > 0 && (info.storedNo <= 0 || mark == RowMark::Added)) {
        info.storedNo = lineNo;
        m_cells.setText(row, RequisitionColumn::Heading, QString::number(lineNo));
    }
    noteRowChanged(row, before);
    // A settled row loses the highlight so its outcome colour shows.
    if (m_highlightedRow == row)
        m_highlightedRow = 0;
    if (m_statusColumn >= 0)
        m_cells.setText(row, m_statusColumn, RowMarkText(mark));
    applyLook(row);
}

void RequisitionLineModel::endRunMarks()
{
    removeStatusColumn();
    m_highlightedRow = 0;
    for (int row = 1; row < m_rows.size(); ++row) {
        const RowInfo before = m_rows[row];
        m_rows[row].mark = -1;
        noteRowChanged(row, before);
        if (isLine(row))
            applyLook(row);
    }
}

void RequisitionLineModel::highlightRow(int row)
{
    const int previous = m_highlightedRow;
    // Only a line row takes the highlight; moving onto the summary row takes it away.
    m_highlightedRow = row >= 1 && row < m_rows.size() && isLine(row) ? row : 0;
    // The row that lost the highlight is repainted with its normal background.
    if (previous > 0 && previous != m_highlightedRow && previous < m_rows.size())
        applyLook(previous);
    if (m_highlightedRow > 0)
        applyLook(m_highlightedRow);
}

int RequisitionLineModel::rowBackground(int row) const
{
    // Title and placeholder keep their own colours; the summary always has the highlight colour; a
    // line row shows the highlight first, then its run mark's colour, otherwise white.
    switch (kind(row)) {
    case RowKind::Title:
    case RowKind::Placeholder: return NoColor;
    case RowKind::Summary: return m_cells.highlightColor();
    case RowKind::Line: break;
    }
    if (row == m_highlightedRow)
        return m_cells.highlightColor();
    if (row < m_rows.size() && m_rows[row].mark >= 0)
        return RowMarkColor(RowMark(m_rows[row].mark));
    return White;
}

bool RequisitionLineModel::isReadOnly(int row, int column) const
{
    using namespace RequisitionColumn;
    switch (kind(row)) {
    case RowKind::Title:
    case RowKind::Placeholder:
    // applyLook looks only at columns from 1 on, so on these rows every cell it handles turns
    // read-only.
    case RowKind::Summary: return column >= 1;
    case RowKind::Line: break;
    }
    // 实际领用 is computed (typing into it would be overwritten by the next edit); the status
    // column is a run's.
    return column == Drawn || (m_statusColumn >= 0 && column == m_statusColumn);
}

void RequisitionLineModel::applyLook(int row)
{
    const int last = m_cells.columns() - 1;
    if (row < 1 || row >= m_cells.rows() || last < 1)
        return;
    const int background = rowBackground(row);
    if (background != NoColor)
        m_cells.setBackColor(CellRange(row, 1, row, last), background);
    for (int column = 1; column <= last; ++column) {
        const bool readOnly = isReadOnly(row, column);
        // Only cells whose flag differs are touched, which keeps repeated repaints from rewriting
        // every cell.
        if (m_cells.format(row, column).readOnly != readOnly)
            m_cells.setReadOnly(CellRange(row, column), readOnly);
    }
}

void RequisitionLineModel::noteRowChanged(int row, const RowInfo &before)
{
    // Without history, or when none of the four fields changed, nothing is recorded, so unchanged
    // rows add no history steps.
    if (!hasHistory() || row < 0 || row >= m_rows.size())
        return;
    const RowInfo &after = m_rows[row];
    if (before.kind == after.kind && before.state == after.state && before.storedNo == after.storedNo
        && before.mark == after.mark)
        return;
    rowsChanged(row, QList<RowInfo>{before}, QList<RowInfo>{after});
}

std::any RequisitionLineModel::saveRows(int first, int count) const
{
    // A snapshot of row information for the history; restoreRows reads back this same list type
    // and ignores any other payload.
    return m_rows.mid(first, count);
}

void RequisitionLineModel::restoreRows(int first, const std::any &saved)
{
    const auto *rows = std::any_cast<QList<RowInfo>>(&saved);
    if (!rows)
        return;
    for (qsizetype i = 0; i < rows->size(); ++i) {
        // Restored entries outside the current list are dropped.
        if (first + i >= 0 && first + i < m_rows.size())
            m_rows[first + i] = rows->at(i);
    }
}

void RequisitionLineModel::rowsRestored()
{
    // Colours and read-only flags are derived again from the restored information for every row
    // past the title.
    for (int row = 1; row < m_rows.size(); ++row)
        applyLook(row);
    // Typing is taken while lines are shown (undoing the first rows inserted brings back the
    // placeholder, which takes none).
    m_cells.setEditable(hasLineRows());
}
