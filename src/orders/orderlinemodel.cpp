/*
 * Keeps one RowInfo beside each row of the grid's cell model: the row's kind (title, line,
 * placeholder or summary), its state, the stored line number and its paint. A row's background
 * colour is worked out from its state and paint. The list follows the cell model's row insertions,
 * removals and resets through signals, except during load, which sets m_filling and rebuilds the
 * list itself. layOut and load write the title row, the line rows and the summary row. setState,
 * settle, setPaint and clearEditMarks change a row's info and repaint it. Changes to kind, state
 * or stored number are reported through noteRowChanged, and saveRows and restoreRows put them
 * back.
 */
#include "orderlinemodel.h"

#include <algorithm>

#include "orders/ordergridrules.h"
#include "orders/orderqueries.h"
#include "orders/ordertypes.h"
#include "ui/cellgridmodel.h"

using namespace Qt::StringLiterals;

LineValues OrderLineItem::values() const
{
    return ReadLineValues(rowData());
}

OrderLineModel::OrderLineModel(CellGridModel &cells, QObject *parent)
    : QObject(parent)
    , m_cells(cells)
{
    // What each row stands for follows the grid's row insertions and removals, whoever makes
    // them (the Down key, a paste, a deletion, a run).
    connect(&m_cells, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        // Inserted rows get default info at the same indexes, so the rows below keep their own
        // info.
        m_rows.insert(first, last - first + 1, RowInfo{});
    });
    connect(&m_cells, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        // The removal is clamped, so a signal for rows that were never tracked cannot run past the
        // end of the list.
        if (first < m_rows.size())
            m_rows.remove(first, std::min<qsizetype>(last - first + 1, m_rows.size() - first));
    });
    connect(&m_cells, &QAbstractItemModel::modelReset, this, [this] {
        // During load the list is rebuilt after the cells are filled, so a reset in between is
        // ignored.
        if (!m_filling)
            resetRows();
    });
    resetRows();
}

OrderLineModel::~OrderLineModel() = default;

bool OrderLineModel::isHardware() const
{
    return IsHardwareKind(m_orderKind);
}

void OrderLineModel::resetRows()
{
    // Every row starts with default info, and only row 0 is marked as the title.
    m_rows = QList<RowInfo>(m_cells.rows(), RowInfo{});
    if (!m_rows.isEmpty())
        m_rows[0].kind = RowKind::Title;
}

void OrderLineModel::layOut(int orderKind)
{
    m_orderKind = orderKind;
    CellGridModel &cells = m_cells;
    cells.beginBulkUpdate();
    // The grid is cut to a single title cell. Then one column is appended for each spec in the
    // kind's layout, with its title in row 0, so column 0 keeps HeadingTitle.
    cells.reset(1, 1);
    cells.setText(0, 0, HeadingTitle);
    for (const GridColumnSpec &column : ParseColumnLayout(LayoutTextForKind(orderKind))) {
        const int index = cells.columns();
        cells.setColumnCount(index + 1);
        cells.setText(0, index, column.title);
        cells.setColumnWidth(index, column.width);
    }
    cells.endBulkUpdate();
    // After a layout the list holds exactly one row, the title.
    resetRows();
}

void OrderLineModel::load(int orderKind, QList<OrderLine> lines)
{
    CellGridModel &cells = m_cells;
    const bool hardware = IsHardwareKind(orderKind);
    // The flag is set before layOut so that any modelReset raised while the cells are rewritten
    // does not rebuild the list halfway.
    m_filling = true;
    cells.beginBulkUpdate();
    layOut(orderKind);
    const int last = cells.columns() - 1;

    if (lines.isEmpty()) {
        // The placeholder takes 10 rows below the title, merged across columns 1 to the last
        // column, holding red, centred, read-only text. Every one of those rows is marked
        // Placeholder, which setState ignores.
        cells.setRowCount(11);
        cells.mergeCells(CellRange(1, 1, 10, last));
        cells.setText(1, 1, NoLinesPlaceholder);
        cells.setTextColor(CellRange(1, 1), OrderRowColor::RedText);
        cells.setAlignment(CellRange(1, 1), CellAlign::Center);
        cells.setReadOnly(CellRange(1, 1), true);
        resetRows();
        for (int row = 1; row < m_rows.size(); ++row)
            m_rows[row].kind = RowKind::Placeholder;
    } else {
        const int count = int(lines.size());
        // For example, 3 lines fill rows 1 to 3, the summary goes in row 4, and the grid has 5
        // rows.
        const int summary = count + 1;
        cells.reserveRows(count + 2);
        LineTotals totals;
        // Lines handed over alone give their texts to the grid; lines shared with a caller are
        // only shared.
        const bool own = lines.isDetached();
        for (int i = 0; i < count; ++i) {
            cells.appendRow([&](CellGridModel::RowWriter &row) {
                if (own) {
                    WriteLoadedLine(lines[i], hardware, row, totals);
                } else {
                    OrderLine copy = std::as_const(lines)[i];
                    WriteLoadedLine(copy, hardware, row, totals);
                }
            });
        }
        // Setting the count after the lines are appended adds the summary row.
        cells.setRowCount(count + 2);
        resetRows();
        for (int i = 0; i < count; ++i)
            m_rows[i + 1] = RowInfo{RowKind::Line, LineState::Stored, std::as_const(lines)[i].No};
        cells.setTextColor(CellRange(1, OrderColumn::ToNum, count, OrderColumn::ToNum), OrderRowColor::BlueText);
        cells.setFontStyle(CellRange(1, OrderColumn::ToNum, count, OrderColumn::ToNum), CellFontStyle::Bold);
        cells.setTextColor(CellRange(1, OrderColumn::OpenNum, count, OrderColumn::OpenNum), OrderRowColor::RedText);
        cells.setFontStyle(CellRange(1, OrderColumn::OpenNum, count, OrderColumn::OpenNum), CellFontStyle::Bold);

        cells.setText(summary, OrderColumn::Heading, SummaryHeading);
        cells.mergeCells(CellRange(summary, 1, summary, 4));
        for (const SummaryCell &cell : totals.cells(hardware))
            cells.setText(summary, cell.column, cell.text);
        const CellRange summaryCells(summary, 1, summary, last);
        // The paint is set before rowColor is read, so the summary colour is the one applied.
        m_rows[summary].paint = RowPaint::Summary;
        cells.setBackColor(summaryCells, rowColor(summary));
        cells.setFontStyle(summaryCells, CellFontStyle::Bold);
        cells.setTextColor(summaryCells, OrderRowColor::BlueText);
        m_rows[summary].kind = RowKind::Summary;
    }
    cells.endBulkUpdate();
    m_filling = false;
}

void OrderLineModel::openEmptyRows(int count)
{
    // Merged cells, such as the placeholder, are split from the bottom up before the grid is cut
    // back to its title row and then grown to count empty rows. For example, a count of 10 gives
    // 11 rows.
    for (int r = m_cells.rows() - 1; r >= 1; --r)
        m_cells.splitCells(r, 1);
    m_cells.setRowCount(1);
    m_cells.setRowCount(count + 1);
}

void OrderLineModel::openNewOrderRows(int rows)
{
    // At least two rows are kept, the title and the summary, and the summary is always the last
    // row; here its heading is merged across columns 1 to 3.
    rows = std::max(rows, 2);
    m_cells.setRowCount(rows);
    const int summary = rows - 1;
    m_cells.setText(summary, OrderColumn::Heading, SummaryHeading);
    m_cells.mergeCells(CellRange(summary, 1, summary, 3));
    // The list is grown when the cell model's row count has got ahead of it.
    if (m_rows.size() < m_cells.rows())
        m_rows.resize(m_cells.rows());
    const RowInfo before = m_rows[summary];
    m_rows[summary].kind = RowKind::Summary;
    noteRowChanged(summary, before);
    setPaint(summary, RowPaint::Summary);
}

OrderLineModel::RowKind OrderLineModel::kind(int row) const
{
    // Rows outside the list read as Line.
    if (row < 0 || row >= m_rows.size())
        return RowKind::Line;
    return m_rows[row].kind;
}

int OrderLineModel::summaryRow() const
{
    // The search runs from the bottom and never reports row 0; it returns -1 when no row is marked
    // Summary.
    for (int row = int(m_rows.size()) - 1; row >= 1; --row) {
        if (m_rows[row].kind == RowKind::Summary)
            return row;
    }
    return -1;
}

bool OrderLineModel::hasLineRows() const
{
    return m_cells.rows() > 1 && !hasPlaceholder();
}

LineState OrderLineModel::state(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].state : LineState::New;
}

void OrderLineModel::setState(int row, LineState state)
{
    // The summary row takes the edit mark too: a row under typing is pink, whatever it is.
    if (row < 1 || row >= m_rows.size() || m_rows[row].kind == RowKind::Placeholder)
        return;
    const RowInfo before = m_rows[row];
    // Only line rows keep states other than Edited; any other row told to leave Edited falls back
    // to New.
    if (state == LineState::Edited || m_rows[row].kind == RowKind::Line)
        m_rows[row].state = state;
    else
        m_rows[row].state = LineState::New;
    noteRowChanged(row, before);
    applyColor(row, row);
}

std::optional<qint64> OrderLineModel::storedNo(int row) const
{
    // A stored number of 0 or less means the row stands for no stored line.
    if (row < 0 || row >= m_rows.size() || m_rows[row].storedNo <= 0)
        return std::nullopt;
    return m_rows[row].storedNo;
}

void OrderLineModel::setStoredNo(int row, std::optional<qint64> lineNo)
{
    if (row < 0 || row >= m_cells.rows())
        return;
    if (m_rows.size() < m_cells.rows())
        m_rows.resize(m_cells.rows());
    const RowInfo before = m_rows[row];
    // Nothing is kept as 0, which storedNo then reads as no line.
    m_rows[row].storedNo = lineNo.value_or(0);
    noteRowChanged(row, before);
}

void OrderLineModel::settle(int row, LineOutcome outcome, qint64 lineNo)
{
    if (row < 1 || row >= m_rows.size())
        return;
    RowInfo &info = m_rows[row];
    const RowInfo before = info;
    // None leaves the row untouched and unpainted. Every other outcome sets a state and switches
    // the row to the Outcome paint, so its colour shows that state.
    switch (outcome) {
    case LineOutcome::Stored: info.state = LineState::Stored; break;
    case LineOutcome::AlreadyStored:
    case LineOutcome::Unknown: info.state = LineState::AlreadyExisting; break;
    case LineOutcome::Failed:
    case LineOutcome::NotSubmitted:
    case LineOutcome::Unreadable: info.state = LineState::Failed; break;
    case LineOutcome::None: return;
    }
    // A row already standing for a stored line keeps it.
    if (lineNo > 0 && info.storedNo <= 0)
        info.storedNo = lineNo;
    noteRowChanged(row, before);
    setPaint(row, RowPaint::Outcome);
}

void OrderLineModel::clearEditMarks()
{
    for (int row = 0; row < m_rows.size(); ++row) {
        RowInfo &info = m_rows[row];
        if (info.state != LineState::Edited)
            continue;
        const RowInfo before = info;
        // A row goes back to Stored only when it is a line tied to a stored number; otherwise it
        // becomes New. For example, a line typed on the page and never stored returns to New.
        info.state = info.kind == RowKind::Line && info.storedNo > 0 ? LineState::Stored : LineState::New;
        noteRowChanged(row, before);
        applyColor(row, row);
    }
}

OrderLineModel::RowPaint OrderLineModel::paint(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].paint : RowPaint::Plain;
}

void OrderLineModel::setPaint(int first, int last, RowPaint paint)
{
    // The range is clamped to the existing rows, and the title row is never painted.
    first = std::max(first, 1);
    last = std::min(last, int(m_rows.size()) - 1);
    for (int row = first; row <= last; ++row)
        m_rows[row].paint = paint;
    applyColor(first, last);
}

int OrderLineModel::rowColor(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return OrderRowColor::Plain;
    const RowInfo &info = m_rows[row];
    // The edit mark wins over any paint.
    if (info.state == LineState::Edited)
        return OrderRowColor::Changed;
    switch (info.paint) {
    case RowPaint::Plain: break;
    case RowPaint::Cursor: return OrderRowColor::Cursor;
    // Outcome paint shows the colour of the state that settle gave the row.
    case RowPaint::Outcome: return StateColor(info.state);
    case RowPaint::Summary: return OrderRowColor::Summary;
    }
    return OrderRowColor::Plain;
}

int OrderLineModel::cursorRow() const
{
    // The first row painted as the cursor is reported; -1 when there is none.
    for (int row = 1; row < m_rows.size(); ++row) {
        if (m_rows[row].paint == RowPaint::Cursor)
            return row;
    }
    return -1;
}

void OrderLineModel::applyColor(int first, int last)
{
    const int lastColumn = m_cells.columns() - 1;
    last = std::min(last, m_cells.rows() - 1);
    // Nothing is painted when there are no rows below the title or only the heading column; column
    // 0 is never coloured.
    if (first < 1 || first > last || lastColumn < 1)
        return;
    // Neighbouring rows of one colour are painted as one range.
    int runStart = first;
    // The loop runs one row past last to flush the final run. For example, rows 1 to 4 coloured A,
    // A, B, A are painted as three ranges: 1 to 2, 3, and 4.
    for (int row = first + 1; row <= last + 1; ++row) {
        if (row <= last && rowColor(row) == rowColor(runStart))
            continue;
        m_cells.setBackColor(CellRange(runStart, 1, row - 1, lastColumn), rowColor(runStart));
        runStart = row;
    }
}

bool OrderLineModel::hasEditedRows() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [](const RowInfo &info) { return info.state == LineState::Edited; });
}

OrderLineItem OrderLineModel::line(int row) const
{
    OrderLineItem item;
    item.row = row;
    item.state = state(row);
    item.storedNo = storedNo(row);
    item.cells.reserve(m_cells.columns());
    // Every column is copied, including column 0.
    for (int c = 0; c < m_cells.columns(); ++c)
        item.cells << m_cells.text(row, c);
    return item;
}

QList<OrderLineItem> OrderLineModel::lines() const
{
    QList<OrderLineItem> out;
    out.reserve(m_cells.rows());
    // Only line rows are listed, so the title, the summary and placeholder rows are left out.
    for (int row = 1; row < m_cells.rows(); ++row) {
        if (isLine(row))
            out << line(row);
    }
    return out;
}

void OrderLineModel::recomputeRow(int row, bool hardware)
{
    if (row < 1 || row >= m_cells.rows())
        return;
    // The computed cells are derived from the row's current texts. OpenWeight is written only for
    // non-hardware orders and only when the layout has that column.
    const ComputedCells computed =
        ComputeRowCells([this, row](int c) { return m_cells.text(row, c); }, hardware);
    m_cells.setText(row, OrderColumn::TotalNum, computed.totalNum);
    m_cells.setText(row, OrderColumn::TotalWeight, computed.totalWeight);
    m_cells.setText(row, OrderColumn::OpenNum, computed.openNum);
    if (!hardware && m_cells.columns() > OrderColumn::OpenWeight)
        m_cells.setText(row, OrderColumn::OpenWeight, computed.openWeight);
}

void OrderLineModel::recomputeSummary(bool hardware)
{
    const int summary = summaryRow();
    if (summary < 1)
        return;
    // Totals over the line rows only: the summary row is marked, not recognised by its heading.
    const QList<SummaryCell> totals = ComputeSummary(
        m_cells.rows(),
        [this](int row, int column) {
            // Rows that are not lines read as empty, so the totals cover line rows only.
            return kind(row) == RowKind::Line ? m_cells.text(row, column) : QString();
        },
        hardware);
    for (const SummaryCell &cell : totals) {
        // Totals for columns beyond the current layout are dropped.
        if (cell.column < m_cells.columns())
            m_cells.setText(summary, cell.column, cell.text);
    }
}

bool OrderLineModel::isLockedInModifyMode(int row, int column, int level) const
{
    // The computed columns and the last row are always locked, and ToNum is locked below level 4.
    // For example, a user at level 3 cannot type in the ToNum column.
    return column == OrderColumn::TotalNum || column == OrderColumn::TotalWeight || column == OrderColumn::OpenNum
           || column == OrderColumn::OpenWeight || row == m_cells.rows() - 1
           || (column == OrderColumn::ToNum && level < 4);
}

void OrderLineModel::noteRowChanged(int row, const RowInfo &before)
{
    // Nothing is reported without a history or for rows outside the list. Paint changes alone are
    // not reported, because only kind, state and stored number are compared.
    if (!hasHistory() || row < 0 || row >= m_rows.size())
        return;
    const RowInfo &after = m_rows[row];
    if (before.kind == after.kind && before.state == after.state && before.storedNo == after.storedNo)
        return;
    // Each change is reported as a one-row pair of before and after.
    rowsChanged(row, QList<SavedRow>{saved(before)}, QList<SavedRow>{saved(after)});
}

std::any OrderLineModel::saveRows(int first, int count) const
{
    QList<SavedRow> rows;
    // A negative first row is clamped to 0, and the rows saved stop at the end of the list.
    for (int row = std::max(first, 0); row < first + count && row < m_rows.size(); ++row)
        rows << saved(m_rows[row]);
    return rows;
}

void OrderLineModel::restoreRows(int first, const std::any &saved)
{
    const auto *rows = std::any_cast<QList<SavedRow>>(&saved);
    // Saved data of any other type is ignored.
    if (!rows)
        return;
    for (qsizetype i = 0; i < rows->size(); ++i) {
        const qsizetype row = first + i;
        if (row < 0 || row >= m_rows.size())
            continue;
        RowInfo &info = m_rows[row];
        const SavedRow &back = rows->at(i);
        info.kind = back.kind;
        info.state = back.state;
        info.storedNo = back.storedNo;
        // The summary keeps its own paint; any other row keeps the paint it has now.
        if (info.kind == RowKind::Summary)
            info.paint = RowPaint::Summary;
        else if (info.paint == RowPaint::Summary)
            info.paint = RowPaint::Plain;
    }
}

void OrderLineModel::rowsRestored()
{
    // restoreRows paints nothing, so every row is repainted here; a grid showing the placeholder
    // keeps its own colouring.
    if (!hasPlaceholder())
        applyColor(1, int(m_rows.size()) - 1);
}

// Each outcome gives the same colour as the state that settle records for it.
int OutcomeColor(LineOutcome outcome)
{
    switch (outcome) {
    case LineOutcome::Stored: return OrderRowColor::Stored;
    case LineOutcome::Failed:
    case LineOutcome::NotSubmitted:
    case LineOutcome::Unreadable: return OrderRowColor::Failed;
    case LineOutcome::AlreadyStored:
    case LineOutcome::Unknown: return OrderRowColor::AlreadyStored;
    case LineOutcome::None: break;
    }
    return OrderRowColor::Plain;
}

int StateColor(LineState state)
{
    switch (state) {
    case LineState::Stored: return OrderRowColor::Stored;
    case LineState::AlreadyExisting: return OrderRowColor::AlreadyStored;
    case LineState::Failed: return OrderRowColor::Failed;
    case LineState::Edited: return OrderRowColor::Changed;
    case LineState::New: break;
    }
    return OrderRowColor::Plain;
}

// None gives an empty text.
QString OutcomeText(LineOutcome outcome)
{
    switch (outcome) {
    case LineOutcome::Stored: return u"<成功>"_s;
    case LineOutcome::Failed: return u"<失败>"_s;
    case LineOutcome::AlreadyStored: return u"<已存在>"_s;
    case LineOutcome::NotSubmitted: return u"<未提交>"_s;
    case LineOutcome::Unknown: return u"<未知>"_s;
    case LineOutcome::Unreadable: return u"<数量有误>"_s;
    case LineOutcome::None: break;
    }
    return {};
}
