/*
 * Holds a grid of cells in one row-major vector, together with a table of distinct formats that
 * cells index, per-row heights, per-column widths and a list of merged ranges, and presents it all
 * as a Qt table model. Setters check bounds, skip unchanged values, report the old and new value
 * to the observer, and then announce the change to views. Inside a bulk update these per-change
 * signals are held back, and one reset plus the size and merge signals go out when the update
 * ends. Row and column insertions and removals keep the vector, the sizes and the merges in step,
 * shifting, widening or dropping merges. Column changes, appended rows and restored rows are
 * reported to the observer as layout changes rather than as row edits.
 */
#include "cellgridmodel.h"

#include <algorithm>
#include <limits>

#include "base/texthelpers.h"

// Red comes from the low byte, green from the next and blue from the third, and a negative number
// means no colour; for example, 255 gives red 255 with green and blue 0.
QColor ColorFromNumber(int number)
{
    if (number < 0)
        return {};
    return QColor(number & 0xff, (number >> 8) & 0xff, (number >> 16) & 0xff);
}

// An invalid colour maps to NoColor; otherwise RgbNumber packs the three channels.
int ColorNumber(const QColor &color)
{
    if (!color.isValid())
        return NoColor;
    return RgbNumber(color.red(), color.green(), color.blue());
}

CellGridModel::CellGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // The application's font (its families carry the CJK fallback), 10 points unless it has a size.
    if (m_defaultFont.pointSize() <= 0)
        m_defaultFont.setPointSize(10);
    // A new model holds one blank cell; -1 in the height and width lists means that the default
    // applies.
    m_columnCount = 1;
    m_rowCount = 1;
    m_cells.resize(1);
    m_formats.append(CellFormat{});
    m_rowHeights.append(-1);
    m_columnWidths.append(-1);
}

CellGridModel::~CellGridModel() = default;

int CellGridModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat table, so a valid parent has no children.
    return parent.isValid() ? 0 : rows();
}

int CellGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant CellGridModel::data(const QModelIndex &index, int role) const
{
    // isCell rejects indexes from other models and indexes past the edges.
    if (!isCell(index))
        return {};
    const Cell &cell = cellAt(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell.content.text();
    case Qt::FontRole:
        return font(index.row(), index.column());
    case Qt::ForegroundRole:
        return ColorFromNumber(textColor(index.row(), index.column()));
    case Qt::BackgroundRole:
        return ColorFromNumber(backColor(index.row(), index.column()));
    // Vertical centring is fixed; anything other than Center or Right aligns left.
    case Qt::TextAlignmentRole: {
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (formatOf(cell).alignment == CellAlign::Center)
            horizontal = Qt::AlignHCenter;
        else if (formatOf(cell).alignment == CellAlign::Right)
            horizontal = Qt::AlignRight;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    case FormatRole:
        return QVariant::fromValue(formatOf(cell));
    case WordWrapRole:
        return formatOf(cell).wordWrap;
    case ReadOnlyRole:
        return formatOf(cell).readOnly;
    default:
        return {};
    }
}

bool CellGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only edits are accepted; a non-editable grid or a read-only cell refuses them, the same as
    // flags() reports.
    if (role != Qt::EditRole || !isCell(index))
        return false;
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    // setText skips unchanged text and reports the change to the observer.
    setText(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags CellGridModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A cell is editable only when the grid-wide switch is on and the cell's format is not
    // read-only.
    if (m_editable && !formatOf(cellAt(index.row(), index.column())).readOnly)
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant CellGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Headers show the title row (row 0) and the heading column (column 0).
    const int row = orientation == Qt::Horizontal ? 0 : section;
    const int column = orientation == Qt::Horizontal ? section : 0;
    // A section outside the grid has no header.
    if (row < 0 || row >= rows() || column < 0 || column >= m_columnCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellAt(row, column).content.text();
    case Qt::FontRole:
        return font(row, column);
    case Qt::ForegroundRole: {
        const int color = formatOf(cellAt(row, column)).textColor;
        // A header without its own text colour returns nothing, so the view's style colour applies
        // instead of the grid default.
        return color == NoColor ? QVariant() : QVariant(ColorFromNumber(color));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

bool CellGridModel::isCell(const QModelIndex &index) const
{
    // isValid already rejects negative rows and columns.
    return index.isValid() && index.model() == this && index.row() < rows() && index.column() < m_columnCount;
}

// --- shape -----------------------------------------------------------------------------------

void CellGridModel::restride(int position, int delta)
{
    // In place, so that the block keeps its capacity: when columns are inserted every cell
    // moves to the same place or later (moved from the back), when removed to the same place or
    // earlier (moved from the front), so no cell is overwritten before it has moved.
    const size_t rows = size_t(m_rowCount);
    // For example, with 2 rows and 3 columns, inserting 1 column at position 1 moves cell (1,2)
    // from 5 to 7, (1,1) from 4 to 6 and (1,0) from 3 to 4, then (0,2) from 2 to 3 and (0,1) from
    // 1 to 2; slots 5 and 1 are then blanked.
    const size_t oldColumns = size_t(m_columnCount);
    const size_t newColumns = size_t(m_columnCount + delta);
    // Columns before position keep their index, and the rest shift by delta, which is negative
    // when removing.
    const auto targetColumn = [position, delta](size_t column) {
        return int(column) < position ? column : size_t(int(column) + delta);
    };
    if (delta > 0) {
        // The vector grows first, so that the moves from the back have room.
        m_cells.resize(rows * newColumns);
        for (size_t row = rows; row-- > 0;) {
            for (size_t column = oldColumns; column-- > 0;) {
                const size_t source = row * oldColumns + column;
                const size_t target = row * newColumns + targetColumn(column);
                if (target != source)
                    m_cells[target] = std::move(m_cells[source]);
            }
            // The slots of the new columns still hold moved-from cells, so they are reset to blank
            // ones.
            for (int column = position; column < position + delta; ++column)
                m_cells[row * newColumns + size_t(column)] = Cell{};
        }
    } else if (delta < 0) {
        // Moving front to back, each kept cell lands at or before its own slot, in a slot whose
        // cell has already moved.
        for (size_t row = 0; row < rows; ++row) {
            for (size_t column = 0; column < oldColumns; ++column) {
                // Removed columns are skipped; their slots are overwritten or cut off by the final
                // resize.
                if (int(column) >= position && int(column) < position - delta)
                    continue;
                const size_t source = row * oldColumns + column;
                const size_t target = row * newColumns + targetColumn(column);
                if (target != source)
                    m_cells[target] = std::move(m_cells[source]);
            }
        }
        // The vector shrinks only after every kept cell has moved forward.
        m_cells.resize(rows * newColumns);
    }
    m_columnCount = int(newColumns);
}

void CellGridModel::reset(int rowCount, int columnCount)
{
    // Negative sizes become an empty grid.
    rowCount = std::max(rowCount, 0);
    columnCount = std::max(columnCount, 0);
    // Inside a bulk update, the update's own beginResetModel already covers this reset.
    if (!inBulkUpdate())
        beginResetModel();
    m_columnCount = columnCount;
    m_rowCount = rowCount;
    // clear() keeps the block: the next grid of a like size is filled without allocating it again.
    m_cells.clear();
    m_cells.resize(size_t(rowCount) * size_t(columnCount));
    // The format table restarts with only the default entry, so format ids from before the reset
    // mean nothing afterwards.
    m_formats = {CellFormat{}};
    m_rowHeights = QList<int>(rowCount, -1);
    m_columnWidths = QList<int>(columnCount, -1);
    m_merges.clear();
    if (!inBulkUpdate()) {
        endResetModel();
        emit mergesChanged();
        emit rowHeightChanged(-1);
        emit columnWidthChanged(-1);
    }
}

void CellGridModel::setRowCount(int count)
{
    // Counts below one are ignored, so this call never empties the grid.
    if (count < 1 || count == rows())
        return;
    if (count > rows())
        insertRows(rows(), count - rows());
    else
        removeRows(count, rows() - count);
}

void CellGridModel::setColumnCount(int count)
{
    if (count < 1 || count == m_columnCount)
        return;
    if (count > m_columnCount)
        insertColumns(m_columnCount, count - m_columnCount);
    else
        removeColumns(count, m_columnCount - count);
}

void CellGridModel::insertRows(int position, int count, const QString &heading)
{
    if (count <= 0)
        return;
    // A position out of range appends the rows.
    if (position < 0 || position > rows())
        position = rows();
    if (!inBulkUpdate())
        beginInsertRows({}, position, position + count - 1);
    // The list is copied only when someone observes, because only the observer's report uses it.
    const QList<CellRange> mergesBefore = observed() ? m_merges : QList<CellRange>();
    const size_t first = size_t(position) * size_t(m_columnCount);
    m_cells.insert(m_cells.begin() + qsizetype(first), size_t(count) * size_t(m_columnCount), Cell{});
    m_rowCount += count;
    // Every new row gets the heading text in column 0, provided the grid has a column.
    if (m_columnCount > 0 && !heading.isEmpty()) {
        for (int row = position; row < position + count; ++row)
            cellAt(row, 0).content = heading;
    }
    m_rowHeights.insert(position, count, -1);
    // Decided from the merges before they shift: merges that end above the insertion do not move,
    // so no signal is needed for them.
    const bool mergesMoved = std::any_of(m_merges.cbegin(), m_merges.cend(),
                                         [position](const CellRange &m) { return m.bottom >= position; });
    shiftMergesForRows(position, count);
    // Told before views and owners hear of the rows, so that what they do about them follows it.
    if (observed())
        m_observer->rowsInserted(position, count, heading, mergesBefore);
    if (!inBulkUpdate()) {
        endInsertRows();
        if (mergesMoved)
            emit mergesChanged();
    }
}

void CellGridModel::insertColumns(int position, int count)
{
    if (count <= 0)
        return;
    if (position < 0 || position > m_columnCount)
        position = m_columnCount;
    // Reported before anything moves, because column changes cannot be recorded as edits.
    if (observed())
        m_observer->layoutChanging();
    if (!inBulkUpdate())
        beginInsertColumns({}, position, position + count - 1);
    restride(position, count);
    m_columnWidths.insert(position, count, -1);
    const bool mergesMoved = std::any_of(m_merges.cbegin(), m_merges.cend(),
                                         [position](const CellRange &m) { return m.right >= position; });
    shiftMergesForColumns(position, count);
    if (!inBulkUpdate()) {
        endInsertColumns();
        if (mergesMoved)
            emit mergesChanged();
    }
}

void CellGridModel::removeRows(int position, int count)
{
    if (position < 0 || position >= rows() || count <= 0)
        return;
    // The count is clipped to the rows that exist; for example, with 10 rows, removing 5 from
    // position 8 removes 2.
    count = std::min(count, rows() - position);
    if (!inBulkUpdate())
        beginRemoveRows({}, position, position + count - 1);
    // Told once views and owners made ready for the removal, right before and after it.
    if (observed())
        m_observer->rowsRemoving(position, count);
    // Removes count whole rows of m_columnCount cells each from the row-major vector.
    const auto first = m_cells.begin() + qsizetype(size_t(position) * size_t(m_columnCount));
    m_cells.erase(first, first + qsizetype(size_t(count) * size_t(m_columnCount)));
    m_rowCount -= count;
    m_rowHeights.remove(position, count);
    const bool mergesMoved = std::any_of(m_merges.cbegin(), m_merges.cend(),
                                         [position](const CellRange &m) { return m.bottom >= position; });
    shiftMergesForRows(position, -count);
    // Reported after the merges shifted, so the observer reads the final merge list.
    if (observed())
        m_observer->rowsRemoved(position, count);
    if (!inBulkUpdate()) {
        endRemoveRows();
        if (mergesMoved)
            emit mergesChanged();
    }
}

void CellGridModel::removeColumns(int position, int count)
{
    if (position < 0 || position >= m_columnCount || count <= 0)
        return;
    count = std::min(count, m_columnCount - position);
    if (observed())
        m_observer->layoutChanging();
    if (!inBulkUpdate())
        beginRemoveColumns({}, position, position + count - 1);
    restride(position, -count);
    m_columnWidths.remove(position, count);
    const bool mergesMoved = std::any_of(m_merges.cbegin(), m_merges.cend(),
                                         [position](const CellRange &m) { return m.right >= position; });
    shiftMergesForColumns(position, -count);
    if (!inBulkUpdate()) {
        endRemoveColumns();
        if (mergesMoved)
            emit mergesChanged();
    }
}

CellGridModel::SavedRows CellGridModel::saveRows(int position, int count) const
{
    SavedRows saved;
    // Bad input gives an empty set, which insertSavedRows ignores because its row count is 0.
    if (position < 0 || position >= rows() || count <= 0)
        return saved;
    count = std::min(count, rows() - position);
    const auto first = m_cells.begin() + qsizetype(size_t(position) * size_t(m_columnCount));
    saved.m_cells.assign(first, first + qsizetype(size_t(count) * size_t(m_columnCount)));
    saved.m_heights = m_rowHeights.mid(position, count);
    // The column count is saved too, so that rows of a different width can be refused.
    saved.m_columns = m_columnCount;
    return saved;
}

void CellGridModel::insertSavedRows(int position, const SavedRows &saved)
{
    const int count = saved.rowCount();
    // Rows saved under another column count are ignored, because their cells would land in the
    // wrong columns.
    if (count <= 0 || saved.m_columns != m_columnCount)
        return;
    if (position < 0 || position > rows())
        position = rows();
    if (!inBulkUpdate())
        beginInsertRows({}, position, position + count - 1);
    const QList<CellRange> mergesBefore = observed() ? m_merges : QList<CellRange>();
    m_cells.insert(m_cells.begin() + qsizetype(size_t(position) * size_t(m_columnCount)), saved.m_cells.begin(),
                   saved.m_cells.end());
    m_rowCount += count;
    m_rowHeights.insert(position, count, -1);
    // value(i, -1) falls back to the default height when fewer heights were saved than rows.
    for (int i = 0; i < count; ++i)
        m_rowHeights[position + i] = saved.m_heights.value(i, -1);
    const bool mergesMoved = std::any_of(m_merges.cbegin(), m_merges.cend(),
                                         [position](const CellRange &m) { return m.bottom >= position; });
    shiftMergesForRows(position, count);
    // Told as a change no record can follow: the rows are not blank.
    if (observed())
        m_observer->layoutChanging();
    if (!inBulkUpdate()) {
        endInsertRows();
        if (mergesMoved)
            emit mergesChanged();
    }
}

namespace {

// Moves one axis of a merge for count lines inserted (count > 0) or removed (count < 0) at
// position. Returns false when the merge loses all its lines.
bool shiftSpan(int &first, int &last, int position, int count)
{
    // Insertion: every line at or after position moves down by count.
    if (count > 0) {
        if (first >= position)
            first += count;
        if (last >= position)
            last += count;
        return true;
    }
    // For example, removing 2 lines at 3 gives count -2 and removedLast 4.
    const int removedLast = position - count - 1;
    if (last < position)
        return true;
    // A span wholly after the cut moves up by the number of removed lines.
    if (first > removedLast) {
        first += count;
        last += count;
        return true;
    }
    const int newFirst = first < position ? first : position;
    const int newLast = last > removedLast ? last + count : position - 1;
    // A span wholly inside the cut, such as 3..4 here, gives 3..2 and is dropped.
    if (newLast < newFirst)
        return false;
    first = newFirst;
    last = newLast;
    return true;
}

} // namespace

void CellGridModel::shiftMergesForRows(int position, int delta)
{
    QList<CellRange> kept;
    for (CellRange merge : std::as_const(m_merges)) {
        // A merge whose top equals position is not widened; shiftSpan moves the whole merge down
        // instead.
        if (delta > 0 && merge.top < position && merge.bottom >= position) {
            merge.bottom += delta;  // rows inserted inside a merge widen it
        } else if (!shiftSpan(merge.top, merge.bottom, position, delta)) {
            continue;
        }
        // A merge that shrank to one cell is dropped; for example, a one-column merge over rows
        // 2..3 becomes a single cell when row 3 is removed.
        if (!merge.isSingleCell())
            kept.append(merge);
    }
    m_merges = kept;
}

void CellGridModel::shiftMergesForColumns(int position, int delta)
{
    QList<CellRange> kept;
    for (CellRange merge : std::as_const(m_merges)) {
        if (delta > 0 && merge.left < position && merge.right >= position) {
            merge.right += delta;
        } else if (!shiftSpan(merge.left, merge.right, position, delta)) {
            continue;
        }
        if (!merge.isSingleCell())
            kept.append(merge);
    }
    m_merges = kept;
}

// --- bulk ------------------------------------------------------------------------------------

void CellGridModel::beginBulkUpdate()
{
    // Only the outermost begin resets the model; nested calls just count.
    if (m_bulkDepth++ == 0)
        beginResetModel();
}

void CellGridModel::endBulkUpdate()
{
    // An end without a matching begin is ignored.
    if (m_bulkDepth == 0)
        return;
    if (--m_bulkDepth == 0) {
        // The outermost end sends the reset and every size and merge signal, since none were sent
        // during the update.
        endResetModel();
        emit mergesChanged();
        emit rowHeightChanged(-1);
        emit columnWidthChanged(-1);
        // lookChanged is sent once, and only when the last look setter before the end ran inside
        // the update.
        if (m_lookChangedInBulk) {
            m_lookChangedInBulk = false;
            emit lookChanged();
        }
    }
}

// --- texts -----------------------------------------------------------------------------------

QString CellGridModel::text(int row, int column) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columnCount)
        return {};
    return cellAt(row, column).content.text();
}

void CellGridModel::setText(int row, int column, const QString &text)
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columnCount)
        return;
    CellContent &stored = cellAt(row, column).content;
    // Unchanged text is neither reported nor announced.
    if (stored.text() == text)
        return;
    // Reported before the store, while the old content is still in place.
    if (observed())
        m_observer->textChanging(row, column, stored, CellContent(text));
    stored = text;
    announceCells(CellRange(row, column), {Qt::DisplayRole, Qt::EditRole});
}

CellContent CellGridModel::content(int row, int column) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columnCount)
        return {};
    return cellAt(row, column).content;
}

void CellGridModel::setContent(int row, int column, const CellContent &content)
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columnCount)
        return;
    CellContent &stored = cellAt(row, column).content;
    // The equal-text check runs only when someone observes; without an observer the content is
    // stored and announced in every case.
    if (observed()) {
        if (stored.text() == content.text())
            return;
        m_observer->textChanging(row, column, stored, content);
    }
    stored = content;
    announceCells(CellRange(row, column), {Qt::DisplayRole, Qt::EditRole});
}

void CellGridModel::setRowTexts(int row, const QStringList &texts, int firstColumn)
{
    QStringList copy = texts; // shares the texts; each cell then holds a reference to its text
    takeRowTexts(row, copy, firstColumn);
}

void CellGridModel::takeRowTexts(int row, QStringList &texts, int firstColumn)
{
    if (row < 0 || row >= rows() || firstColumn < 0 || firstColumn >= m_columnCount)
        return;
    // Texts beyond the last column are ignored; for example, with 5 columns, first column 3 and 4
    // texts, only columns 3..4 are written.
    const int last = std::min(m_columnCount - 1, firstColumn + int(texts.size()) - 1);
    if (last < firstColumn)
        return;
    // Every change is reported before any cell is written, so each report reads the old contents.
    if (observed()) {
        for (int column = firstColumn; column <= last; ++column) {
            const CellContent &stored = cellAt(row, column).content;
            if (stored.text() != texts[column - firstColumn])
                m_observer->textChanging(row, column, stored, CellContent(texts[column - firstColumn]));
        }
    }
    // The caller's strings are moved into the cells, which leaves the list's entries moved-from.
    for (int column = firstColumn; column <= last; ++column)
        cellAt(row, column).content = std::move(texts[column - firstColumn]);
    if (!inBulkUpdate()) // (the roles' list is not even made while filling)
        announceCells(CellRange(row, firstColumn, row, last), {Qt::DisplayRole, Qt::EditRole});
}

CellGridModel::RowWriter CellGridModel::beginAppendRow()
{
    // Reported to the observer as a layout change rather than as a row insertion.
    if (observed())
        m_observer->layoutChanging();
    if (!inBulkUpdate())
        beginInsertRows({}, rows(), rows());
    // The writer points into m_cells, and any reallocation of the vector before endAppendRow would
    // leave it pointing at freed memory.
    const size_t first = m_cells.size();
    m_cells.resize(first + size_t(m_columnCount));
    return RowWriter(m_cells.data() + first, m_columnCount);
}

void CellGridModel::endAppendRow()
{
    // The row count and the height list grow only here, after the caller has filled the cells.
    ++m_rowCount;
    m_rowHeights.append(-1);
    if (!inBulkUpdate())
        endInsertRows();
}

void CellGridModel::reserveRows(int count)
{
    // Reserves whole rows of the current column count.
    if (count > 0)
        m_cells.reserve(size_t(count) * size_t(m_columnCount));
}

void CellGridModel::setNumber(int row, int column, double value)
{
    setText(row, column, FormatNumber(value));
}

qint64 CellGridModel::integer(int row, int column) const
{
    return ReadLeadingInt(text(row, column));
}

double CellGridModel::number(int row, int column) const
{
    return ReadLeadingNumber(text(row, column));
}

// --- formats ---------------------------------------------------------------------------------

bool CellGridModel::clip(CellRange &range) const
{
    // Fails only when the top-left corner lies outside the grid; the far edges are clamped, and a
    // bottom above top becomes top. For example, with 4 rows, rows 2..9 become 2..3.
    if (range.top < 0 || range.left < 0 || range.top >= rows() || range.left >= m_columnCount)
        return false;
    range.bottom = std::min(std::max(range.bottom, range.top), rows() - 1);
    range.right = std::min(std::max(range.right, range.left), m_columnCount - 1);
    return true;
}

void CellGridModel::announceCells(const CellRange &range, const QList<int> &roles)
{
    // Bulk updates announce nothing, because their closing reset covers everything.
    if (inBulkUpdate())
        return;
    emit dataChanged(index(range.top, range.left), index(range.bottom, range.right), roles);
    // Row 0 and column 0 also feed the headers, which need their own signal.
    if (range.top == 0)
        emit headerDataChanged(Qt::Horizontal, range.left, range.right);
    if (range.left == 0)
        emit headerDataChanged(Qt::Vertical, range.top, range.bottom);
}

template<typename Apply>
void CellGridModel::applyToRange(const CellRange &requested, Apply apply, const QList<int> &roles)
{
    CellRange range = requested;
    if (!clip(range))
        return;
    // The cells of a range share few formats: each is changed once, the others follow it.
    const auto unknown = std::numeric_limits<quint32>::max();
    // One slot per format that existed at the start; formats appended during the loop are never
    // looked up, because every cell is visited once.
    std::vector<quint32> changed(size_t(m_formats.size()), unknown);
    for (int row = range.top; row <= range.bottom; ++row) {
        for (int column = range.left; column <= range.right; ++column) {
            quint32 &index = cellAt(row, column).format;
            // For example, 100 cells sharing format 0 and made bold copy, change and look up
            // format 0 once, and all 100 take the result.
            if (changed[index] == unknown) {
                CellFormat format = m_formats[index];
                apply(format);
                changed[index] = formatIndex(format);
            }
            // Only cells whose index actually changes are reported.
            if (changed[index] != index && observed())
                m_observer->formatChanging(row, column, index, changed[index]);
            index = changed[index];
        }
    }
    announceCells(range, roles);
}

quint32 CellGridModel::formatIndex(const CellFormat &format)
{
    // The linear search keeps the table free of duplicates, so equal formats share one id.
    const qsizetype known = m_formats.indexOf(format);
    if (known >= 0)
        return quint32(known);
    m_formats.append(format);
    return quint32(m_formats.size() - 1);
}

CellFormat CellGridModel::format(int row, int column) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columnCount)
        return {};
    return formatOf(cellAt(row, column));
}

void CellGridModel::setFormat(int row, int column, const CellFormat &format)
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columnCount)
        return;
    setFormatId(row, column, formatIndex(format));
}

quint32 CellGridModel::formatId(int row, int column) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columnCount)
        return 0;
    return cellAt(row, column).format;
}

void CellGridModel::setFormatId(int row, int column, quint32 id)
{
    // Ids past the end of the table are refused.
    if (row < 0 || row >= rows() || column < 0 || column >= m_columnCount || id >= quint32(m_formats.size()))
        return;
    quint32 &stored = cellAt(row, column).format;
    if (stored == id)
        return;
    if (observed())
        m_observer->formatChanging(row, column, stored, id);
    stored = id;
    // An empty roles list tells views that every role may have changed.
    announceCells(CellRange(row, column), {});
}

void CellGridModel::setFontFace(const CellRange &range, const QString &face)
{
    applyToRange(range, [&](CellFormat &f) { f.fontFace = face; }, {Qt::FontRole, FormatRole});
}

void CellGridModel::setFontSize(const CellRange &range, int points)
{
    // Negative sizes become 0, which font() reads as the default size.
    applyToRange(range, [&](CellFormat &f) { f.fontSize = std::max(points, 0); }, {Qt::FontRole, FormatRole});
}

void CellGridModel::setFontStyle(const CellRange &range, int styleBits)
{
    // Bits above the low four are dropped.
    applyToRange(range, [&](CellFormat &f) { f.fontStyle = styleBits & 15; }, {Qt::FontRole, FormatRole});
}

void CellGridModel::setTextColor(const CellRange &range, int color)
{
    // A negative colour means the cell has no colour of its own; others are cut to 24 bits.
    applyToRange(range, [&](CellFormat &f) { f.textColor = color < 0 ? NoColor : color & 0xffffff; },
                 {Qt::ForegroundRole, FormatRole});
}

void CellGridModel::setBackColor(const CellRange &range, int color)
{
    applyToRange(range, [&](CellFormat &f) { f.backColor = color < 0 ? NoColor : color & 0xffffff; },
                 {Qt::BackgroundRole, FormatRole});
}

void CellGridModel::setAlignment(const CellRange &range, int alignment)
{
    // Any value other than Center or Right is stored as Left.
    if (alignment != CellAlign::Center && alignment != CellAlign::Right)
        alignment = CellAlign::Left;
    applyToRange(range, [&](CellFormat &f) { f.alignment = alignment; }, {Qt::TextAlignmentRole, FormatRole});
}

void CellGridModel::setWordWrap(const CellRange &range, bool wrap)
{
    applyToRange(range, [&](CellFormat &f) { f.wordWrap = wrap; }, {WordWrapRole, FormatRole});
}

void CellGridModel::setReadOnly(const CellRange &range, bool readOnly)
{
    applyToRange(range, [&](CellFormat &f) { f.readOnly = readOnly; }, {ReadOnlyRole, FormatRole});
}

int CellGridModel::textColor(int row, int column) const
{
    const int own = format(row, column).textColor;
    // A cell without its own colour takes the grid default.
    return own == NoColor ? m_defaultTextColor : own;
}

int CellGridModel::backColor(int row, int column) const
{
    const int own = format(row, column).backColor;
    return own == NoColor ? m_defaultBackColor : own;
}

QFont CellGridModel::font(int row, int column) const
{
    const CellFormat f = format(row, column);
    QFont result = m_defaultFont;
    // An empty face keeps the default font's families.
    if (!f.fontFace.isEmpty())
        result.setFamilies({f.fontFace});
    if (f.fontSize > 0)
        result.setPointSize(f.fontSize);
    // Each style flag is set or cleared from the bits, overriding the default font's setting.
    result.setBold(f.fontStyle & CellFontStyle::Bold);
    result.setItalic(f.fontStyle & CellFontStyle::Italic);
    result.setUnderline(f.fontStyle & CellFontStyle::Underline);
    result.setStrikeOut(f.fontStyle & CellFontStyle::StrikeOut);
    return result;
}

// --- merges ----------------------------------------------------------------------------------

void CellGridModel::mergeCells(const CellRange &requested)
{
    CellRange range = requested;
    if (!clip(range))
        return;
    // The old list is kept for the observer's report and to tell whether anything changed.
    const QList<CellRange> before = m_merges;
    // Every merge touching the range is dropped first, so a new merge never overlaps another; a
    // single-cell range therefore only splits.
    m_merges.removeIf([&](const CellRange &m) { return m.intersects(range); });
    if (!range.isSingleCell())
        m_merges.append(range);
    if (observed() && before != m_merges)
        m_observer->mergesChanged(before);
    if (!inBulkUpdate()) {
        emit mergesChanged();
        emit dataChanged(index(range.top, range.left), index(range.bottom, range.right));
    }
}

void CellGridModel::splitCells(int row, int column)
{
    const QList<CellRange> before = m_merges;
    // Drops every merge that covers the cell.
    const qsizetype removed = m_merges.removeIf([&](const CellRange &m) { return m.contains(row, column); });
    if (removed > 0 && observed())
        m_observer->mergesChanged(before);
    if (removed > 0 && !inBulkUpdate())
        emit mergesChanged();
}

void CellGridModel::setMerges(const QList<CellRange> &merges)
{
    if (merges == m_merges)
        return;
    // The observer gets the old list before it is replaced; replays set merge lists through here.
    if (observed())
        m_observer->mergesChanged(m_merges);
    m_merges = merges;
    if (!inBulkUpdate())
        emit mergesChanged();
}

CellRange CellGridModel::mergedRange(int row, int column) const
{
    for (const CellRange &merge : m_merges) {
        if (merge.contains(row, column))
            return merge;
    }
    // A cell outside every merge is its own one-cell range.
    return CellRange(row, column);
}

// --- sizes -----------------------------------------------------------------------------------

int CellGridModel::rowHeight(int row) const
{
    if (row < 0 || row >= rows())
        return -1;
    const int height = m_rowHeights[row];
    // A stored -1 is resolved at read time, so a later change of the default applies to such rows.
    return height < 0 ? m_defaultRowHeight : height;
}

int CellGridModel::columnWidth(int column) const
{
    if (column < 0 || column >= m_columnCount)
        return -1;
    const int width = m_columnWidths[column];
    return width < 0 ? m_defaultColumnWidth : width;
}

void CellGridModel::setRowHeight(int row, int height)
{
    if (row < 0 || row >= rows())
        return;
    // Any negative height is stored as -1, the default.
    height = height < 0 ? -1 : height;
    if (m_rowHeights[row] == height)
        return;
    if (observed())
        m_observer->rowHeightChanging(row, m_rowHeights[row], height);
    m_rowHeights[row] = height;
    if (!inBulkUpdate())
        emit rowHeightChanged(row);
}

void CellGridModel::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_columnCount)
        return;
    width = width < 0 ? -1 : width;
    if (m_columnWidths[column] == width)
        return;
    // Column widths are not reported to the observer.
    m_columnWidths[column] = width;
    if (!inBulkUpdate())
        emit columnWidthChanged(column);
}

void CellGridModel::setDefaultRowHeight(int height)
{
    // Non-positive defaults are ignored.
    if (height <= 0 || height == m_defaultRowHeight)
        return;
    m_defaultRowHeight = height;
    if (!inBulkUpdate())
        emit rowHeightChanged(-1);
}

void CellGridModel::setDefaultColumnWidth(int width)
{
    if (width <= 0 || width == m_defaultColumnWidth)
        return;
    m_defaultColumnWidth = width;
    if (!inBulkUpdate())
        emit columnWidthChanged(-1);
}

// --- grid-wide -------------------------------------------------------------------------------

void CellGridModel::setEditable(bool editable)
{
    // Takes effect through flags() at the next query; no signal is sent.
    m_editable = editable;
}

void CellGridModel::setDefaultFont(const QFont &font)
{
    m_defaultFont = font;
    // Marks a look change made inside a bulk update, for endBulkUpdate to announce.
    m_lookChangedInBulk = inBulkUpdate();
    if (!inBulkUpdate() && rows() > 0 && m_columnCount > 0) {
        emit dataChanged(index(0, 0), index(rows() - 1, m_columnCount - 1), {Qt::FontRole});
        emit lookChanged();
    }
}

void CellGridModel::setDefaultTextColor(int color)
{
    // A negative colour becomes 0, that is, every channel 0.
    m_defaultTextColor = color < 0 ? 0 : color & 0xffffff;
    if (!inBulkUpdate() && rows() > 0 && m_columnCount > 0)
        emit dataChanged(index(0, 0), index(rows() - 1, m_columnCount - 1), {Qt::ForegroundRole});
}

void CellGridModel::setDefaultBackColor(int color)
{
    // A negative colour restores white.
    m_defaultBackColor = color < 0 ? RgbNumber(255, 255, 255) : color & 0xffffff;
    if (!inBulkUpdate() && rows() > 0 && m_columnCount > 0)
        emit dataChanged(index(0, 0), index(rows() - 1, m_columnCount - 1), {Qt::BackgroundRole});
}

void CellGridModel::setLineWidth(int width)
{
    // Negative widths become 0.
    m_lineWidth = std::max(width, 0);
    m_lookChangedInBulk = inBulkUpdate();
    if (!inBulkUpdate())
        emit lookChanged();
}

void CellGridModel::setLineColor(int color)
{
    m_lineColor = color < 0 ? 0 : color & 0xffffff;
    m_lookChangedInBulk = inBulkUpdate();
    if (!inBulkUpdate())
        emit lookChanged();
}
