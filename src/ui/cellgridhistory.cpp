/*
 * Records the edits that the cell model reports through its observer calls as undo steps, and
 * plays those steps back. beginStep and endStep bracket a step and count how deeply they nest.
 * Between them, each reported text, format, height, merge, row insertion or removal, and keeper
 * row-data change is appended to the open Step. endStep pushes the step onto a QUndoStack only
 * when it holds a change that counts. Undo replays a step's changes in reverse with their before
 * values, and redo replays them in order with their after values; m_replaying makes the history
 * ignore the observer calls that the replay itself causes. Texts, rows, merges and layouts changed
 * outside a step drop the held steps through forget(), and a model reset clears them.
 */
#include "cellgridhistory.h"

#include <variant>

#include <QAction>
#include <QScopedValueRollback>
#include <QUndoStack>

#include "ui/cellgrid.h"

using namespace Qt::StringLiterals;

namespace {

/// How many steps a grid keeps; the oldest go first.
constexpr int StepLimit = 100;

// One cell's content before and after an edit; undo writes the before value back through
// setContent.
struct TextChange
{
    int row;
    int column;
    CellContent before;
    CellContent after;
};

// The ids index the model's format table, which formatIndex only appends to; reset replaces the
// table, and the reset signal also clears this history.
struct FormatChange
{
    int row;
    int column;
    quint32 before;
    quint32 after;
};

// A height of -1 stands for the default height, the same way the model stores it.
struct HeightChange
{
    int row;
    int before;
    int after;
};

// The whole merge list is kept, since one merge or split can drop several existing merges at once.
struct MergeChange
{
    QList<CellRange> before;
    QList<CellRange> after;
};

// Redo inserts blank rows carrying the same heading and then sets mergesAfter; undo removes them
// and sets mergesBefore.
struct RowsInsertion
{
    int position;
    int count;
    QString heading;
    QList<CellRange> mergesBefore;
    QList<CellRange> mergesAfter;
};

// Keeps the removed cells, heights and keeper data, so that undo can put the rows back exactly as
// they were.
struct RowsRemoval
{
    int position;
    int count;
    CellGridModel::SavedRows rows;
    std::any ownerRows; ///< the keeper's data of the rows (empty without a keeper)
    QList<CellRange> mergesBefore;
    QList<CellRange> mergesAfter;
};

// Keeper data for rows from first on; the history never reads it, and only the keeper's
// restoreRows does.
struct RowDataChange
{
    int first;
    std::any before;
    std::any after;
};

} // namespace

// The many small changes are held in place; the rare large ones behind a pointer, so that a step
// of thousands of texts takes no more than it must.
struct CellGridHistory::Change
{
    // applyChange dispatches on whichever alternative the variant holds.
    std::variant<TextChange, FormatChange, HeightChange, std::unique_ptr<MergeChange>,
                 std::unique_ptr<RowsInsertion>, std::unique_ptr<RowsRemoval>, std::unique_ptr<RowDataChange>>
        what;
};

/// One step on the stack: its changes in the order they were made.
class CellGridHistory::Step final : public QUndoCommand
{
public:
    explicit Step(CellGridHistory &history)
        : m_history(history)
    {
    }

    // Undo needs no flag, because a step can only be undone after it was pushed.
    void undo() override { m_history.replay(*this, false); }
    void redo() override
    {
        // Pushed after the changes were made: the first redo is the push itself.
        if (m_pushed) {
            m_pushed = false;
            return;
        }
        m_history.replay(*this, true);
    }

    // Filled by record() in the order the model reported the changes; replay walks it forward for
    // redo and backward for undo.
    std::vector<Change> changes;
    /// The current cell when the step began and when it ended.
    CellRange cellBefore;
    CellRange cellAfter;
    /// A text, a row or a merge changed: the step is worth keeping.
    bool counts = false;

private:
    // Each step refers back to the history; the history's destructor drops the stack, and with it
    // every step, before its own members go.
    CellGridHistory &m_history;
    bool m_pushed = true;
};

// --- keeper ----------------------------------------------------------------------------------

CellGridRowKeeper::~CellGridRowKeeper()
{
    // The keeper may be destroyed first; it then nulls the history's pointer so that no later save
    // or replay calls into it.
    if (m_history)
        m_history->m_keeper = nullptr;
}

void CellGridRowKeeper::rowsChanged(int first, std::any before, std::any after)
{
    // Goes through rowDataChanged, which records inside an open step and ends the history outside
    // one.
    if (m_history)
        m_history->rowDataChanged(first, std::move(before), std::move(after));
}

// --- history ---------------------------------------------------------------------------------

CellGridHistory::CellGridHistory(CellGrid &grid, CellGridRowKeeper *keeper)
    : QObject(&grid)
    , m_grid(grid)
    , m_cells(grid.cells())
    , m_keeper(keeper)
    , m_stack(std::make_unique<QUndoStack>())
{
    m_stack->setUndoLimit(StepLimit);
    // Links the keeper back to this history so that its rowsChanged reaches it.
    if (m_keeper)
        m_keeper->m_history = this;
    // From here on the model reports each change of its cells to this object.
    m_cells.setObserver(this);
    // A reset is a new grid (a load, a new layout): nothing before it can be undone.
    connect(&m_cells, &QAbstractItemModel::modelReset, this, &CellGridHistory::clear);

    m_undoAction = new QAction(u"撤销(&U)"_s, this);
    m_undoAction->setObjectName(u"undoAction"_s);
    m_undoAction->setShortcut(QKeySequence::Undo);
    // With WidgetShortcut, the shortcuts fire only while the widget the actions are added to has
    // focus.
    m_undoAction->setShortcutContext(Qt::WidgetShortcut);
    m_redoAction = new QAction(u"重做(&R)"_s, this);
    m_redoAction->setObjectName(u"redoAction"_s);
    m_redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    m_redoAction->setShortcutContext(Qt::WidgetShortcut);
    connect(m_undoAction, &QAction::triggered, this, [this] { m_grid.undo(); });
    connect(m_redoAction, &QAction::triggered, this, [this] { m_grid.redo(); });
    // indexChanged follows each push, undo and redo, which keeps both actions' enabled state
    // current.
    connect(m_stack.get(), &QUndoStack::indexChanged, this, &CellGridHistory::updateActions);
    updateActions();
}

CellGridHistory::~CellGridHistory()
{
    // Detaches only when no other observer has replaced this one.
    if (m_cells.observer() == this)
        m_cells.setObserver(nullptr);
    if (m_keeper)
        m_keeper->m_history = nullptr;
    // The stack's steps and signals reach back into this object while they go.
    m_stack->disconnect(this);
    // The steps are destroyed here, while the history they refer to is still whole.
    m_stack.reset();
}

void CellGridHistory::updateActions()
{
    // Also while a cell is edited: the grid ends the edit before it undoes.
    m_undoAction->setEnabled(m_stack->canUndo());
    m_redoAction->setEnabled(m_stack->canRedo());
}

bool CellGridHistory::canUndo() const
{
    // Undo and redo are refused while a step is open, so a replay never lands in the middle of
    // recording.
    return m_depth == 0 && m_stack->canUndo();
}

bool CellGridHistory::canRedo() const
{
    return m_depth == 0 && m_stack->canRedo();
}

int CellGridHistory::stepCount() const
{
    return m_stack->count();
}

bool CellGridHistory::hasUnsavedEdits() const
{
    // m_unsavedBefore keeps the edits of steps that forget() dropped; otherwise the stack's clean
    // index decides, so undoing back to it counts as no edits.
    return m_unsavedBefore || !m_stack->isClean();
}

void CellGridHistory::clear()
{
    if (m_depth > 0) {
        // A clear during a step breaks the step: its changes so far are dropped, and endStep will
        // push nothing.
        m_broken = true;
        if (m_open)
            m_open->changes.clear();
    }
    m_unsavedBefore = false;
    m_stack->clear();
    updateActions();
}

void CellGridHistory::forget()
{
    // For example, with two steps pushed after a clear and both undone, the stack is back at its
    // clean index, so hasUnsavedEdits is false and stays false after the steps go.
    const bool stepUnderWay = m_depth > 0;
    if (!stepUnderWay && m_stack->count() == 0)
        return; // nothing held: whether edits are unsaved stays as it is
    // A step cut short may have changed cells already: those count as unsaved edits.
    m_unsavedBefore = hasUnsavedEdits() || stepUnderWay;
    if (stepUnderWay) {
        m_broken = true;
        if (m_open)
            m_open->changes.clear();
    }
    m_stack->clear();
    updateActions();
}

// --- steps -----------------------------------------------------------------------------------

namespace {

CellRange CurrentCell(const CellGrid &grid)
{
    // With no current row the range is invalid, and replay then leaves the current cell alone.
    return grid.currentRow() >= 0 ? CellRange(grid.currentRow(), grid.currentColumn()) : CellRange();
}

} // namespace

void CellGridHistory::beginStep()
{
    // Changes caused by a replay are not recorded, so begin and end calls made during one are
    // ignored as well.
    if (m_replaying)
        return;
    // Nested calls only raise the depth; the outermost call creates the step and notes the current
    // cell.
    if (m_depth++ > 0)
        return;
    m_open = std::make_unique<Step>(*this);
    m_open->cellBefore = CurrentCell(m_grid);
    // A new step starts whole, even if the previous one broke.
    m_broken = false;
    updateActions();
}

void CellGridHistory::endStep()
{
    if (m_replaying || m_depth == 0)
        return;
    if (--m_depth > 0)
        return;
    std::unique_ptr<Step> step = std::move(m_open);
    const bool broken = m_broken;
    m_broken = false;
    // A broken step, or one holding only format or height changes, is discarded; push hands
    // ownership to the stack, which then calls redo once.
    if (step && !broken && step->counts) {
        step->cellAfter = CurrentCell(m_grid);
        m_stack->push(step.release());
    }
    updateActions();
}

bool CellGridHistory::takes(bool endsHistory)
{
    if (m_replaying)
        return false;
    // Outside a step, a change with endsHistory cannot be undone, so the history drops its steps;
    // formats and heights pass without being recorded.
    if (m_depth == 0) {
        if (endsHistory)
            forget();
        return false;
    }
    return !m_broken && m_open;
}

void CellGridHistory::record(Change change)
{
    // Callers call this only after takes() returned true, so m_open exists.
    m_open->changes.push_back(std::move(change));
}

void CellGridHistory::textChanging(int row, int column, const CellContent &before, const CellContent &after)
{
    if (!takes(true))
        return;
    record({TextChange{row, column, before, after}});
    m_open->counts = true;
}

void CellGridHistory::formatChanging(int row, int column, quint32 before, quint32 after)
{
    // Format and height changes never make a step count by themselves, and outside a step they
    // leave the history alone.
    if (takes(false))
        record({FormatChange{row, column, before, after}});
}

void CellGridHistory::rowHeightChanging(int row, int before, int after)
{
    if (takes(false))
        record({HeightChange{row, before, after}});
}

void CellGridHistory::mergesChanged(const QList<CellRange> &before)
{
    if (!takes(true))
        return;
    // The model reports after changing its merges, so the current list is the after state.
    record({std::make_unique<MergeChange>(MergeChange{before, m_cells.merges()})});
    m_open->counts = true;
}

void CellGridHistory::rowsInserted(int position, int count, const QString &heading,
                                   const QList<CellRange> &mergesBefore)
{
    if (!takes(true))
        return;
    // Reported after the rows were inserted and the merges shifted, so m_cells.merges() is already
    // the shifted list.
    record({std::make_unique<RowsInsertion>(RowsInsertion{position, count, heading, mergesBefore, m_cells.merges()})});
    m_open->counts = true;
}

void CellGridHistory::rowsRemoving(int position, int count)
{
    if (!takes(true))
        return;
    auto removal = std::make_unique<RowsRemoval>();
    removal->position = position;
    removal->count = count;
    // Saved while the rows still exist, because the model reports this before erasing them.
    removal->rows = m_cells.saveRows(position, count);
    if (m_keeper)
        removal->ownerRows = m_keeper->saveRows(position, count);
    removal->mergesBefore = m_cells.merges();
    // Held aside until rowsRemoved supplies the merges after the shift; only then does it join the
    // step.
    m_removal = std::make_unique<Change>(Change{std::move(removal)});
}

void CellGridHistory::rowsRemoved(int position, int count)
{
    // The removal told just before (nothing can come between): recorded with the merges as
    // they are now.
    const std::unique_ptr<Change> change = std::move(m_removal);
    auto *removal = change ? std::get_if<std::unique_ptr<RowsRemoval>>(&change->what) : nullptr;
    // A removal that does not match, or a broken step, drops the saved removal, which is freed
    // when change goes out of scope.
    if (!removal || (*removal)->position != position || (*removal)->count != count || !takes(false))
        return;
    (*removal)->mergesAfter = m_cells.merges();
    record(std::move(*change));
    m_open->counts = true;
}

void CellGridHistory::layoutChanging()
{
    // While a removal is undone, insertSavedRows reports a layout change; this guard keeps that
    // report from dropping the history.
    if (m_replaying)
        return;
    // Column changes, appended rows and restored rows cannot be recorded, so even inside a step
    // they break it and drop the held steps.
    forget();
}

void CellGridHistory::rowDataChanged(int first, std::any before, std::any after)
{
    // Recorded without making the step count, and only while a step is open.
    if (takes(true))
        record({std::make_unique<RowDataChange>(RowDataChange{first, std::move(before), std::move(after)})});
}

// --- undo and redo ---------------------------------------------------------------------------

void CellGridHistory::undo()
{
    if (canUndo())
        m_stack->undo();
}

void CellGridHistory::redo()
{
    if (canRedo())
        m_stack->redo();
}

void CellGridHistory::replay(Step &step, bool forward)
{
    {
        // Resets to false at the end of the scope, so setting the current cell and emitting
        // replayed happen with recording active again.
        const QScopedValueRollback replaying(m_replaying, true);
        if (forward) {
            for (Change &change : step.changes)
                applyChange(change, true);
        } else {
            // Later changes are undone first; for example, a text typed into a row inserted
            // earlier in the same step is restored before that row is removed.
            for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change)
                applyChange(*change, false);
        }
        // Called once per replay, after all of its changes, so the keeper rebuilds its derived
        // state only once.
        if (m_keeper)
            m_keeper->rowsRestored();
    }
    // The step's cell becomes current, as the user left it; the owner paints the row under the
    // cursor as ever.
    const CellRange cell = forward ? step.cellAfter : step.cellBefore;
    // Skips a cell that lies outside the grid's size after the replay.
    if (cell.isValid() && cell.top < m_cells.rows() && cell.left < m_cells.columns())
        m_grid.setCurrentCell(cell.top, cell.left);
    emit replayed();
}

void CellGridHistory::applyChange(Change &change, bool forward)
{
    std::visit(
        [&](auto &what) {
            using T = std::decay_t<decltype(what)>;
            if constexpr (std::is_same_v<T, TextChange>) {
                // setContent reports to the observer, but m_replaying makes the history ignore
                // that report.
                m_cells.setContent(what.row, what.column, forward ? what.after : what.before);
            } else if constexpr (std::is_same_v<T, FormatChange>) {
                m_cells.setFormatId(what.row, what.column, forward ? what.after : what.before);
            } else if constexpr (std::is_same_v<T, HeightChange>) {
                m_cells.setRowHeight(what.row, forward ? what.after : what.before);
            } else if constexpr (std::is_same_v<T, std::unique_ptr<MergeChange>>) {
                m_cells.setMerges(forward ? what->after : what->before);
            } else if constexpr (std::is_same_v<T, std::unique_ptr<RowsInsertion>>) {
                if (forward) {
                    m_cells.insertRows(what->position, what->count, what->heading);
                    // Inserting shifts the merges by itself; setting the saved list afterwards
                    // makes them match the recorded state exactly.
                    m_cells.setMerges(what->mergesAfter);
                } else {
                    m_cells.removeRows(what->position, what->count);
                    m_cells.setMerges(what->mergesBefore);
                }
            } else if constexpr (std::is_same_v<T, std::unique_ptr<RowsRemoval>>) {
                if (forward) {
                    m_cells.removeRows(what->position, what->count);
                    m_cells.setMerges(what->mergesAfter);
                } else {
                    // Puts back the exact cells and heights; the model reports this as a layout
                    // change, which the replay guard ignores.
                    m_cells.insertSavedRows(what->position, what->rows);
                    // Keeper data exists only when a keeper was present at the time of the
                    // removal.
                    if (m_keeper && what->ownerRows.has_value())
                        m_keeper->restoreRows(what->position, what->ownerRows);
                    m_cells.setMerges(what->mergesBefore);
                }
            } else if constexpr (std::is_same_v<T, std::unique_ptr<RowDataChange>>) {
                // Without a keeper the data has nowhere to go, so the change is skipped.
                if (m_keeper)
                    m_keeper->restoreRows(what->first, forward ? what->after : what->before);
            }
        },
        change.what);
}

// --- scope -----------------------------------------------------------------------------------

CellGridStep::CellGridStep(CellGrid *grid)
    : m_history(grid ? grid->history() : nullptr)
{
    // When the grid has no history, the scope does nothing.
    if (m_history)
        m_history->beginStep();
}

CellGridStep::~CellGridStep()
{
    // The QPointer becomes null if the history is destroyed during the scope, so endStep is then
    // not called on it.
    if (m_history)
        m_history->endStep();
}
