/*
 * Implements the spreadsheet-like grid view over the CellGridModel it owns, with a delegate that
 * paints cells through the shared renderer and edits them with a line edit or a drop-down list.
 * Model signals drive the view's geometry: row heights, column widths, merges and the grid line
 * look are copied in, and row 0 and column 0 become the fixed headers when fixedRows or
 * fixedColumns is 1. Header drags go back to the model, with m_syncingSizes keeping the two
 * directions from feeding each other. Each user edit is bracketed by edit and closeEditor, which
 * emit editBegun and editEnded and open and close one history step. Pastes run through
 * clipboardCells, pasteBlockFor and writeBlock. A key press is checked for undo and redo, then
 * offered to the owner through keyPressed, then handled as paste, copy or the view's default.
 */
#include "cellgrid.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "ui/cellgridhistory.h"
#include "ui/cellgridrenderer.h"

using namespace Qt::StringLiterals;

/// Paints cells with the shared renderer and edits them with a line edit in the cell's font,
/// or with a drop-down list for columns that have choices.
class CellGridDelegate final : public QStyledItemDelegate
{
public:
    // The grid is the delegate's Qt parent and also the source of its cells, column choices and
    // current cell.
    explicit CellGridDelegate(CellGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    // Paints the content first, then the selection overlay, then the current cell's frame, so the
    // frame stays on top of the overlay.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CellGridModel &model = m_grid->cells();
        PaintCellContent(*painter, option.rect, model, index.row(), index.column());
        if (option.state & QStyle::State_Selected) {
            // Translucent, so that row colours stay visible under the selection.
            QColor overlay = option.palette.color(QPalette::Active, QPalette::Highlight);
            // Alpha 70 out of 255 makes the overlay about 27% opaque.
            overlay.setAlpha(70);
            painter->fillRect(option.rect, overlay);
        }
        if (index.row() == m_grid->currentRow() && index.column() == m_grid->currentColumn()) {
            // Save and restore keep the pen and brush changes from reaching later painting with
            // the same painter.
            painter->save();
            QPen pen(QColor(0, 0, 0));
            pen.setWidth(2);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            // The one-pixel inset lets the 2-pixel pen, drawn centred on the outline, reach the
            // cell's edge without spilling into the neighbouring cells.
            painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
            painter->restore();
        }
    }

    // Columns with choices get a combo box. All other columns get a frameless line edit whose font
    // and horizontal alignment follow the cell's format, so typed text sits where the painted text
    // was.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const QStringList choices = m_grid->columnChoices(index.column());
        if (!choices.isEmpty()) {
            auto *combo = new QComboBox(parent);
            combo->addItems(choices);
            combo->setFont(CellPixelFont(m_grid->cells(), index.row(), index.column()));
            return combo;
        }
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setFont(CellPixelFont(m_grid->cells(), index.row(), index.column()));
        const int alignment = m_grid->cells().format(index.row(), index.column()).alignment;
        Qt::Alignment horizontal = Qt::AlignLeft;
        // Any alignment other than Center or Right keeps the left alignment.
        if (alignment == CellAlign::Center)
            horizontal = Qt::AlignHCenter;
        else if (alignment == CellAlign::Right)
            horizontal = Qt::AlignRight;
        edit->setAlignment(horizontal | Qt::AlignVCenter);
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = m_grid->cells().text(index.row(), index.column());
        // The view calls this again for every change of the cell, colours and fonts included
        // (an owner paints the row when an edit begins, after the first key reached the
        // editor): only a new text replaces what is being typed.
        const QVariant shown = editor->property("cellGridText");
        // The text last put into the editor is kept as a dynamic property. While the model's text
        // is unchanged, the user's typing is left alone.
        if (shown.isValid() && shown.toString() == text)
            return;
        editor->setProperty("cellGridText", text);
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const int found = combo->findText(text);
            // A text that is not among the choices selects the first choice.
            combo->setCurrentIndex(found >= 0 ? found : 0);
            return;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(text);
    }

    // Writes through setData, the model's edit path. An editor that is neither a combo box nor a
    // line edit writes nothing.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentText());
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            model->setData(index, edit->text());
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect.adjusted(1, 1, -1, -1));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Up and Down in a text editor end the edit and move on, as in a spreadsheet; the key
        // then reaches the grid (and its owner) as if no editor had been open.
        if (event->type() == QEvent::KeyPress) {
            auto *keyEvent = static_cast<QKeyEvent *>(event);
            auto *edit = qobject_cast<QLineEdit *>(watched);
            // Only a plain Up or Down qualifies (the keypad flag is allowed). With Shift or Ctrl
            // held, the key stays in the editor.
            if (edit && (keyEvent->key() == Qt::Key_Up || keyEvent->key() == Qt::Key_Down)
                && (keyEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                // The commit comes before the close so that the typed text reaches the model.
                // NoHint ends the edit without moving to another cell.
                emit commitData(edit);
                emit closeEditor(edit, NoHint);
                // A fresh event is sent because the original is consumed here. Returning true
                // keeps it from the editor.
                QKeyEvent copy(QEvent::KeyPress, keyEvent->key(), keyEvent->modifiers(), keyEvent->text());
                // sendEvent runs the grid's keyPressEvent at once, with the editor already closed,
                // so the key moves the current cell.
                QCoreApplication::sendEvent(m_grid, &copy);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    CellGrid *m_grid;
};

CellGrid::CellGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new CellGridModel(this))
    , m_delegate(new CellGridDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Extended selection of single cells allows spreadsheet-like rectangular selections.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // With AnyKeyPressed, typing on a cell opens its editor, and the key goes into it.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setTabKeyNavigation(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        // Sections can shrink to 2 pixels, so small model sizes are kept. A size of 0 is handled
        // by hiding the row or column instead.
        header->setMinimumSectionSize(2);
        header->setHighlightSections(true);
    }
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);

    // findChild finds the corner button between the two headers. Its painting is taken over in
    // eventFilter.
    if (auto *corner = findChild<QAbstractButton *>())
        corner->installEventFilter(this);

    // Sizes dragged by the user reach the model through onSectionResized.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) { onSectionResized(Qt::Horizontal, section, newSize); });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) { onSectionResized(Qt::Vertical, section, newSize); });

    // A negative row or column in these signals means that all of them changed.
    connect(m_model, &CellGridModel::rowHeightChanged, this, [this](int row) {
        if (row < 0)
            syncRowHeights();
        else
            applyRowHeight(row);
    });
    connect(m_model, &CellGridModel::columnWidthChanged, this, [this](int column) {
        if (column < 0)
            syncColumnWidths();
        else
            applyColumnWidth(column);
    });
    connect(m_model, &CellGridModel::mergesChanged, this, &CellGrid::applyMerges);
    connect(m_model, &CellGridModel::lookChanged, this, &CellGrid::applyLook);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last; ++row)
            applyRowHeight(row);
        // Inserting at row 0 pushes the former row 0 down to last + 1.
        if (first == 0)
            applyRowHeight(last + 1);  // the former row 0 may have been hidden as the title row
    });
    connect(m_model, &QAbstractItemModel::columnsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (int column = first; column <= last; ++column)
            applyColumnWidth(column);
        if (first == 0)
            applyColumnWidth(last + 1);
    });
    // Removing from row 0 makes a new row 0, which must take over the title-row role.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int) {
        if (first == 0)
            applyRowHeight(0);
    });
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, [this](const QModelIndex &, int first, int) {
        if (first == 0)
            applyColumnWidth(0);
    });
    // Cell (0, 0) is painted by the corner button, which repaints when horizontal header data from
    // section 0 changes.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation, int first, int) {
        if (orientation == Qt::Horizontal && first == 0)
            if (auto *corner = findChild<QAbstractButton *>())
                corner->update();
    });

    // Look and geometry are applied once from the model as it stands at construction.
    applyLook();
    syncFromModel();
}

CellGrid::~CellGrid()
{
    // Before the model it observes.
    delete m_history;
}

// --- flags -----------------------------------------------------------------------------------

void CellGrid::setEditable(bool editable)
{
    m_model->setEditable(editable);
}

void CellGrid::setFixedRows(int count)
{
    // Counts above 1 become 1 and negative counts become 0, because only row 0 can be a fixed
    // title row. For example, setFixedRows(3) stores 1.
    m_fixedRows = std::clamp(count, 0, 1);
    applyFixedHeaders();
}

void CellGrid::setFixedColumns(int count)
{
    m_fixedColumns = std::clamp(count, 0, 1);
    applyFixedHeaders();
}

void CellGrid::applyFixedHeaders()
{
    horizontalHeader()->setVisible(m_fixedRows == 1);
    verticalHeader()->setVisible(m_fixedColumns == 1);
    // Row 0 and column 0 are applied again so that they move between header and cell.
    applyRowHeight(0);
    applyColumnWidth(0);
}

// --- geometry sync ---------------------------------------------------------------------------

void CellGrid::syncFromModel()
{
    syncRowHeights();
    syncColumnWidths();
    applyMerges();
    viewport()->update();
}

void CellGrid::syncRowHeights()
{
    {
        // Signals are blocked so that any resize caused by the new default size is not written
        // back to the model.
        const QSignalBlocker block(verticalHeader());
        verticalHeader()->setDefaultSectionSize(m_model->defaultRowHeight());
    }
    // Only rows that differ from the default need a call: thousands of rows stay cheap.
    const int defaultHeight = m_model->defaultRowHeight();
    for (int row = 0; row < m_model->rows(); ++row) {
        // Row 0 is always applied, since it may be the header. Rows that are hidden, or whose
        // section size differs from the default, are applied so they get reset.
        if (row == 0 || m_model->rowHeight(row) != defaultHeight || isRowHidden(row)
            || verticalHeader()->sectionSize(row) != defaultHeight)
            applyRowHeight(row);
    }
}

void CellGrid::syncColumnWidths()
{
    {
        const QSignalBlocker block(horizontalHeader());
        horizontalHeader()->setDefaultSectionSize(m_model->defaultColumnWidth());
    }
    // Every column is applied, however few differ from the default.
    for (int column = 0; column < m_model->columns(); ++column)
        applyColumnWidth(column);
    horizontalHeader()->setVisible(m_fixedRows == 1);
    verticalHeader()->setVisible(m_fixedColumns == 1);
}

void CellGrid::applyRowHeight(int row)
{
    // Rows outside the model are ignored, which lets callers pass last + 1 or 0 without checking.
    if (row < 0 || row >= m_model->rows())
        return;
    const int height = m_model->rowHeight(row);
    // The flag makes onSectionResized ignore the resizes this method causes.
    m_syncingSizes = true;
    // A fixed title row is hidden from the cells, and its height becomes the column header's
    // height, at least 1 pixel. A height of 0 therefore gives a 1-pixel header.
    if (row == 0 && m_fixedRows == 1) {
        setRowHidden(0, true);
        horizontalHeader()->setFixedHeight(std::max(height, 1));
    } else if (height <= 0) {
        setRowHidden(row, true);
    } else {
        // Unhiding is needed for rows hidden earlier by a zero height or as a former title row.
        if (isRowHidden(row))
            setRowHidden(row, false);
        if (verticalHeader()->sectionSize(row) != height)
            setRowHeight(row, height);
    }
    m_syncingSizes = false;
}

void CellGrid::applyColumnWidth(int column)
{
    if (column < 0 || column >= m_model->columns())
        return;
    const int width = m_model->columnWidth(column);
    m_syncingSizes = true;
    // The same rules apply as for rows, with column 0 sizing the row header's width.
    if (column == 0 && m_fixedColumns == 1) {
        setColumnHidden(0, true);
        verticalHeader()->setFixedWidth(std::max(width, 1));
    } else if (width <= 0) {
        setColumnHidden(column, true);
    } else {
        if (isColumnHidden(column))
            setColumnHidden(column, false);
        if (horizontalHeader()->sectionSize(column) != width)
            setColumnWidth(column, width);
    }
    m_syncingSizes = false;
}

void CellGrid::applyLook()
{
    // The grid line colour goes through a style sheet. It is reassigned only when the text
    // changes, since each assignment restyles the widget.
    const QString sheet = u"QTableView { gridline-color: %1; }"_s.arg(ColorFromNumber(m_model->lineColor()).name());
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    // Only whether the width is positive is used here: any width above 0 shows the grid lines.
    setShowGrid(m_model->lineWidth() > 0);
    viewport()->update();
}

void CellGrid::applyMerges()
{
    // Clearing the spans first drops spans of merges that no longer exist, and then every current
    // merge is set again.
    clearSpans();
    for (const CellRange &merge : m_model->merges())
        setSpan(merge.top, merge.left, merge.rowCount(), merge.columnCount());
}

void CellGrid::onSectionResized(Qt::Orientation orientation, int section, int newSize)
{
    // The user dragged a header border: the model keeps the size (printing and templates use it).
    if (m_syncingSizes || newSize <= 0)
        return;
    // The flag is held while the model stores the size, so view resizes caused by its signals are
    // not sent back again.
    m_syncingSizes = true;
    if (orientation == Qt::Horizontal)
        m_model->setColumnWidth(section, newSize);
    else
        m_model->setRowHeight(section, newSize);
    m_syncingSizes = false;
}

// --- current cell and selection --------------------------------------------------------------

int CellGrid::currentRow() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

int CellGrid::currentColumn() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.column() : -1;
}

void CellGrid::setCurrentCell(int row, int column)
{
    // An index outside the model is invalid and leaves the current cell unchanged.
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid())
        return;
    // ClearAndSelect makes this cell the only one selected.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

CellRange CellGrid::selectedRange() const
{
    const QItemSelection selection = selectionModel()->selection();
    // The range starts invalid; the first valid part sets it, and later parts grow it to the
    // bounding box. For example, parts (1,1)-(2,2) and (4,3)-(4,5) give (1,1)-(4,5), including the
    // unselected cells between them.
    CellRange range;
    for (const QItemSelectionRange &part : selection) {
        if (!part.isValid())
            continue;
        if (!range.isValid()) {
            range = CellRange(part.top(), part.left(), part.bottom(), part.right());
        } else {
            range.top = std::min(range.top, part.top());
            range.left = std::min(range.left, part.left());
            range.bottom = std::max(range.bottom, part.bottom());
            range.right = std::max(range.right, part.right());
        }
    }
    // Fixed title row and heading column are headers, not cells: selecting a whole column or
    // row through a header does not select them.
    if (range.isValid() && m_fixedRows == 1 && range.top == 0 && range.bottom > 0)
        range.top = 1;
    if (range.isValid() && m_fixedColumns == 1 && range.left == 0 && range.right > 0)
        range.left = 1;
    // With nothing selected, the current cell stands in, widened to its merge.
    if (!range.isValid()) {
        if (currentRow() < 0)
            return {};
        range = m_model->mergedRange(currentRow(), currentColumn());
    }
    // A selected merged cell stands for its whole merge.
    for (bool grown = true; grown;) {
        // Growing to one merge may reach another, so the passes repeat until one changes nothing.
        // For example, (1,1)-(1,1) meets merge (1,1)-(2,1), which then meets merge (2,1)-(2,3),
        // and the result is (1,1)-(2,3).
        grown = false;
        for (const CellRange &merge : m_model->merges()) {
            if (!merge.intersects(range))
                continue;
            const CellRange before = range;
            range.top = std::min(range.top, merge.top);
            range.left = std::min(range.left, merge.left);
            range.bottom = std::max(range.bottom, merge.bottom);
            range.right = std::max(range.right, merge.right);
            grown = grown || !(before == range);
        }
    }
    return range;
}

void CellGrid::setSelectedRange(const CellRange &requested)
{
    // Ranges that start outside the grid are ignored. Ends beyond it are clipped, so bottom 99 in
    // a 10-row grid becomes 9.
    if (!requested.isValid() || requested.top >= m_model->rows() || requested.left >= m_model->columns())
        return;
    const CellRange range(requested.top, requested.left, std::min(requested.bottom, m_model->rows() - 1),
                          std::min(requested.right, m_model->columns() - 1));
    const QModelIndex topLeft = m_model->index(range.top, range.left);
    // NoUpdate moves the current cell without touching the selection, which the next call
    // replaces.
    selectionModel()->setCurrentIndex(topLeft, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(topLeft, m_model->index(range.bottom, range.right)),
                             QItemSelectionModel::ClearAndSelect);
    scrollTo(topLeft);
}

// --- editors ---------------------------------------------------------------------------------

void CellGrid::setColumnChoices(int column, const QStringList &choices)
{
    // An empty list removes the entry, so the column goes back to line edits.
    if (choices.isEmpty())
        m_columnChoices.remove(column);
    else
        m_columnChoices.insert(column, choices);
}

bool CellGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The old text is read before the editor opens, and only an edit begun from a non-editing
    // state counts as the start of a user edit.
    const bool wasEditing = state() == QAbstractItemView::EditingState;
    const QString oldText = index.isValid() ? m_model->text(index.row(), index.column()) : QString();
    const bool result = QTableView::edit(index, trigger, event);
    // An invalid m_editIndex means no edit is being tracked, so a repeated edit call during one
    // does not bracket it again.
    if (result && !wasEditing && state() == QAbstractItemView::EditingState && !m_editIndex.isValid()) {
        m_editIndex = index;
        m_editOldText = oldText;
        // The edit, with what its owner does when it begins and ends, is one step.
        if (m_history && !m_editStep) {
            // m_editStep records that this edit opened the step, so that closeEditor or reset
            // closes exactly that one.
            m_editStep = true;
            m_history->beginStep();
        }
        emit editBegun(index.row(), index.column());
    }
    return result;
}

void CellGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The tracked edit is copied and cleared first, so the edit call below for the next cell
    // starts tracking afresh.
    const QPersistentModelIndex index = m_editIndex;
    const QString oldText = m_editOldText;
    m_editIndex = QPersistentModelIndex();
    m_editOldText.clear();
    // Tab and Backtab move on to the next cell's editor once this edit has ended, so that the
    // next edit begins after this one ended (and is a step of its own).
    const bool moveOn =
        hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    // m_editorClosing keeps focusInEvent, reached as focus returns from the editor, from emitting
    // focusReceived.
    m_editorClosing = true;
    // Next and previous hints become NoHint so that the base does not open the next editor itself.
    // That is done below, after this edit's step has ended.
    QTableView::closeEditor(editor, moveOn ? QAbstractItemDelegate::NoHint : hint);
    m_editorClosing = false;
    // The persistent index is invalid when no edit was tracked or when its cell was removed
    // meanwhile.
    if (index.isValid())
        emit editEnded(index.row(), index.column(), oldText, m_model->text(index.row(), index.column()));
    // The step ends after editEnded, so what its handlers change belongs to the same undo step.
    if (m_editStep) {
        m_editStep = false;
        if (m_history)
            m_history->endStep();
    }
    if (moveOn) {
        const QModelIndex next =
            moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
        if (next.isValid()) {
            // The index is kept persistent because currentCellMoved handlers run inside
            // setCurrentIndex and may change the model. The editability check then uses the cell's
            // current position.
            const QPersistentModelIndex persistent(next);
            selectionModel()->setCurrentIndex(persistent, QItemSelectionModel::ClearAndSelect);
            if (persistent.isValid() && (persistent.flags() & Qt::ItemIsEditable))
                edit(persistent);
        }
    }
}

void CellGrid::reset()
{
    QTableView::reset();
    // An editor dropped by a reset emits no editEnded, but its step is still closed.
    m_editIndex = QPersistentModelIndex();
    m_editOldText.clear();
    if (m_editStep) {
        m_editStep = false;
        if (m_history)
            m_history->endStep();
    }
}

void CellGrid::finishEditing()
{
    // Edits not tracked by edit() are left alone.
    if (state() != QAbstractItemView::EditingState || !m_editIndex.isValid())
        return;
    // indexWidget returns the open editor of the edited cell.
    if (QWidget *editor = indexWidget(m_editIndex)) {
        // Committing before closing keeps what was typed, so undo then acts on a finished step.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// --- undo ------------------------------------------------------------------------------------

CellGridHistory *CellGrid::enableHistory(CellGridRowKeeper *keeper)
{
    // Created only once; a keeper passed in a later call is ignored.
    if (!m_history)
        m_history = new CellGridHistory(*this, keeper);
    return m_history;
}

void CellGrid::undo()
{
    if (!m_history)
        return;
    // Ending the edit first closes and records its step before undo or redo acts.
    finishEditing();
    m_history->undo();
}

void CellGrid::redo()
{
    if (!m_history)
        return;
    finishEditing();
    m_history->redo();
}

// --- clipboard -------------------------------------------------------------------------------

QList<QStringList> CellGrid::splitPastedText(const QString &text)
{
    // For example, "a\tb\r\nc\r\n" splits into "a\tb\r", "c\r" and "". The empty last line is
    // dropped and the CRs are chopped, giving rows [a, b] and [c]. Empty text gives no rows rather
    // than one empty row.
    QList<QStringList> rows;
    if (text.isEmpty())
        return rows;
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty() || lines.last() == u"\r"_s)
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        rows.append(line.split(u'\t'));
    }
    return rows;
}

CellRange CellGrid::pasteText(const QString &text)
{
    // Without a current cell there is nowhere to paste.
    if (currentRow() < 0)
        return {};
    // pasteBlockFor lets a heading row pick the columns here too, as in pasteMimeData.
    return writeBlock(currentRow(), pasteBlockFor(ParseDelimitedText(text, u'\t'), currentColumn()));
}

TextBlock CellGrid::clipboardCells(const QMimeData *data)
{
    // Null data gives an empty block, which writeBlock then ignores.
    if (!data)
        return {};
    // HTML is preferred. Plain text is used when there is no HTML or when it yields no table
    // cells.
    if (data->hasHtml()) {
        TextBlock table = ParseHtmlTable(data->html());
        if (!table.isEmpty())
            return table;
    }
    TextBlock cells = ParseDelimitedText(data->text(), u'\t');
    return cells;
}

GridBlock CellGrid::pasteBlockFor(TextBlock cells, int column) const
{
    GridBlock block;
    // A heading row is looked for only when paste targets are set. MatchHeading gives, for each
    // heading text, a target index or -1, which is mapped here to that target's grid column or to
    // -1.
    if (!cells.isEmpty() && !m_pasteTargets.isEmpty() && IsHeadingRow(cells.first(), m_pasteTargets)) {
        const QList<int> match = MatchHeading(cells.first(), m_pasteTargets);
        for (const int target : match)
            block.columns << (target >= 0 ? m_pasteTargets[target].column : -1);
        // The heading row itself is not pasted.
        cells.removeFirst();
    } else {
        // In grid order, the widest row sets the column count. For example, rows of 2 and 3 cells
        // pasted at column 4 map to columns 4, 5 and 6, even past the grid's end, which writeBlock
        // skips.
        qsizetype width = 0;
        for (const QStringList &row : cells)
            width = std::max(width, row.size());
        for (qsizetype i = 0; i < width; ++i)
            block.columns << column + int(i);
    }
    block.rows = std::move(cells);
    return block;
}

CellRange CellGrid::writeBlock(int firstRow, const GridBlock &block)
{
    if (!isEditable() || firstRow < 0 || block.rows.isEmpty())
        return {};
    // One paste or import, with the rows its owner adds for it, is one step.
    const CellGridStep step(this);
    // The owner may add rows first. The loop reads rows() afterwards, so the rows it added are
    // written.
    if (m_pasteRoom)
        m_pasteRoom(firstRow, int(block.rows.size()));
    CellRange written;
    // The loop stops at the grid's last row. Within a row, a field is taken only while both it and
    // its column entry exist.
    for (int i = 0; i < block.rows.size() && firstRow + i < m_model->rows(); ++i) {
        const QStringList &fields = block.rows[i];
        const int row = firstRow + i;
        for (int j = 0; j < fields.size() && j < block.columns.size(); ++j) {
            const int column = block.columns[j];
            // Columns of -1, columns beyond the grid and read-only cells are skipped without
            // ending the row.
            if (column < 0 || column >= m_model->columns() || m_model->format(row, column).readOnly)
                continue;
            m_model->setText(row, column, fields[j]);
            // The result is the bounding box of written cells. For example, (3,2) and (4,5) give
            // (3,2)-(4,5), which can include cells that were skipped.
            if (!written.isValid()) {
                written = CellRange(row, column);
            } else {
                written.top = std::min(written.top, row);
                written.left = std::min(written.left, column);
                written.bottom = std::max(written.bottom, row);
                written.right = std::max(written.right, column);
            }
        }
    }
    // cellsPasted is emitted only when at least one cell was written.
    if (written.isValid())
        emit cellsPasted(written);
    return written;
}

CellRange CellGrid::paste()
{
    return pasteMimeData(QApplication::clipboard()->mimeData());
}

CellRange CellGrid::pasteMimeData(const QMimeData *data)
{
    if (currentRow() < 0)
        return {};
    return writeBlock(currentRow(), pasteBlockFor(clipboardCells(data), currentColumn()));
}

QString CellGrid::selectedText() const
{
    // selectedRange widens the selection to merges and falls back to the current cell, so the same
    // holds here.
    const CellRange range = selectedRange();
    if (!range.isValid())
        return {};
    QStringList lines;
    for (int row = range.top; row <= range.bottom; ++row) {
        QStringList fields;
        for (int column = range.left; column <= range.right; ++column)
            fields.append(m_model->text(row, column));
        lines.append(fields.join(u'\t'));
    }
    // There is no trailing line break. For example, a 2x2 range holding a, b, c, d gives
    // "a\tb\r\nc\td".
    return lines.join(u"\r\n"_s);
}

void CellGrid::copy() const
{
    // Only plain text is put on the clipboard.
    QApplication::clipboard()->setText(selectedText());
}

// --- events ----------------------------------------------------------------------------------

namespace {

bool IsUndoKey(const QKeyEvent *event)
{
    // The keypad flag is masked so the check does not depend on it. Ctrl+Shift+Z does not count as
    // undo, because it is redo.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == Qt::Key_Z && modifiers == Qt::ControlModifier;
}

bool IsRedoKey(const QKeyEvent *event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Y && modifiers == Qt::ControlModifier)
           || (event->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

} // namespace

void CellGrid::keyPressEvent(QKeyEvent *event)
{
    // Undo and redo are handled before the step below is opened, so they do not run inside a new
    // step, and the owner never sees these keys.
    if (m_history && (IsUndoKey(event) || IsRedoKey(event))) {
        if (IsUndoKey(event))
            undo();
        else
            redo();
        event->accept();
        return;
    }
    // A key, with what its handlers and the grid do for it, is one step.
    const CellGridStep step(this);
    CellGridKeyPress press;
    press.key = event->key();
    press.modifiers = event->modifiers();
    press.text = event->text();
    // Handlers run synchronously and may set suppressDefault before the grid acts.
    emit keyPressed(&press);
    if (press.suppressDefault) {
        event->accept();
        return;
    }
    // Paste and copy go through the grid's own methods instead of the base view.
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    // The base moves the current cell or, through AnyKeyPressed, opens an editor, all inside this
    // key's step.
    QTableView::keyPressEvent(event);
}

void CellGrid::mousePressEvent(QMouseEvent *event)
{
    // A right click inside the selection keeps it, so that a menu can act on it.
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // Otherwise the base press would reselect just the clicked cell.
        if (index.isValid() && selectionModel()->isSelected(index)) {
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void CellGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The base runs first so that the view's state is settled before the owner reacts.
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // Emitted for every right release, with -1, -1 outside the cells.
        emit rightClicked(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1,
                          event->globalPosition().toPoint());
    }
}

void CellGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // Focus from a closing editor, from a popup such as a combo box's list, or while an editor is
    // open does not count as focus from outside.
    if (!m_editorClosing && event->reason() != Qt::PopupFocusReason && state() != QAbstractItemView::EditingState)
        emit focusReceived();
}

void CellGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    emit currentCellMoved(current.isValid() ? current.row() : -1, current.isValid() ? current.column() : -1,
                          previous.isValid() ? previous.row() : -1, previous.isValid() ? previous.column() : -1);
}

void CellGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // A new style or palette can change the Base colour that the headers must follow.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        syncHeaderGround();
}

void CellGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // Applied on show as well, since the palette may have been set before the grid was shown.
    syncHeaderGround();
}

void CellGrid::syncHeaderGround()
{
    // Beyond the last row and column the headers show the grid's own ground (a skin's dark
    // one included), not the light window colour of the plain palette.
    const QColor ground = palette().color(QPalette::Base);
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        // Headers that already match are skipped, which avoids needless palette changes and
        // repaints.
        if (header->palette().color(QPalette::Window) == ground)
            continue;
        QPalette colours = header->palette();
        colours.setColor(QPalette::Window, ground);
        header->setPalette(colours);
    }
}

bool CellGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The corner button shows cell (0, 0) ("标识") when both headers are shown.
    auto *corner = qobject_cast<QAbstractButton *>(watched);
    if (corner && event->type() == QEvent::Paint) {
        // Drawn as a section of the title row, so that the skin's look of header sections
        // (ground, text colour, border) applies to it too.
        QHeaderView *header = horizontalHeader();
        QPainter painter(corner);
        QStyleOptionHeader option;
        // initFrom takes the state, palette and direction from the horizontal header.
        option.initFrom(header);
        option.rect = corner->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        // The button shows the text and font of cell (0, 0).
        option.text = m_model->text(0, 0);
        option.textAlignment = Qt::AlignCenter;
        painter.setFont(m_model->font(0, 0));
        header->style()->drawControl(QStyle::CE_Header, &option, &painter, header);
        // Returning true skips the button's own painting.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}
