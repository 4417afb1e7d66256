#pragma once

#include <any>
#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>

#include "ui/cellgridmodel.h"

class CellGrid;
class CellGridHistory;
class QAction;
class QUndoStack;

/// What the owner of a grid keeps per row beside the cells (what a row is, its state, the stored
/// line it stands for), so that undoing and redoing a step put it back with the cells. The owner
/// follows rows inserted and removed as ever; the history then hands it back the data of the rows
/// it put back, and tells it when a step was replayed.
class CellGridRowKeeper
{
public:
    virtual ~CellGridRowKeeper();

    /// The data of rows [first, first + count) as they are now.
    virtual std::any saveRows(int first, int count) const = 0;
    /// Puts data that saveRows gave back onto the rows from `first` on.
    virtual void restoreRows(int first, const std::any &saved) = 0;
    /// A step was undone or redone: what follows from the rows' data (colours, read-only cells,
    /// whether the grid takes typing) is made to match it again.
    virtual void rowsRestored() = 0;

protected:
    /// Owners call this after changing the data of rows from `first` on, with saveRows's data
    /// from before and after. Nothing happens without a history.
    void rowsChanged(int first, std::any before, std::any after);
    bool hasHistory() const { return m_history != nullptr; }

private:
    friend class CellGridHistory;
    QPointer<CellGridHistory> m_history;
};

/// The undo history of one CellGrid: the user's edits as steps that Ctrl+Z undoes and Ctrl+Y
/// (Ctrl+Shift+Z) redoes, each restoring exactly the cells it changed (texts, formats, heights,
/// merges, rows inserted or removed) and the owner's row data.
///
/// A step is everything the grid's cells go through between beginStep() and endStep() (calls
/// nest). The grid itself brackets the user's edits: a cell's edit from its start to its end, a
/// key press with what its handlers do, a paste. Owners bracket what they do to the rows for the
/// user (CellGridStep). A step without a changed text, row or merge is no step.
///
/// Only changes are recorded, never the grid. What is changed outside a step (a load, a run
/// writing its outcomes) is no step: a text, a row or the columns changed so end the history
/// (forget()), formats and heights only are looks that owners paint again. A model reset clears it.
class CellGridHistory final : public QObject, private CellGridObserver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CellGridHistory)

public:
    /// Records `grid`'s cells from now on; `keeper` (may be null) keeps the owner's row data.
    CellGridHistory(CellGrid &grid, CellGridRowKeeper *keeper);
    ~CellGridHistory() override;

    void beginStep();
    void endStep();
    bool isInStep() const { return m_depth > 0; }

    bool canUndo() const;
    bool canRedo() const;
    /// The number of steps held (undone ones included).
    int stepCount() const;
    /// Undoes / redoes the last step and makes its first cell current. Nothing inside a step.
    void undo();
    void redo();

    /// The grid's lines are as stored (submitted, stored, loaded): the steps go, and nothing
    /// counts as unsaved.
    void clear();
    /// The steps go (a change that cannot be undone was made), but edits made so far still count
    /// as unsaved.
    void forget();
    /// True when the grid holds edits since the last clear() that were not undone.
    bool hasUnsavedEdits() const;

    /// "撤销(&U)" and "重做(&R)", enabled while there is something to undo or redo; for owners'
    /// menus. They act through the grid, which first ends an edit under way.
    QAction *undoAction() const { return m_undoAction; }
    QAction *redoAction() const { return m_redoAction; }

signals:
    /// A step was undone or redone.
    void replayed();

private:
    class Step;
    struct Change;
    friend class Step;

    // CellGridObserver
    void textChanging(int row, int column, const CellContent &before, const CellContent &after) override;
    void formatChanging(int row, int column, quint32 before, quint32 after) override;
    void rowHeightChanging(int row, int before, int after) override;
    void mergesChanged(const QList<CellRange> &before) override;
    void rowsInserted(int position, int count, const QString &heading, const QList<CellRange> &mergesBefore) override;
    void rowsRemoving(int position, int count) override;
    void rowsRemoved(int position, int count) override;
    void layoutChanging() override;

    friend class CellGridRowKeeper;
    void rowDataChanged(int first, std::any before, std::any after);

    /// True when a change is to be recorded; false when it is ignored (a replay, a broken step)
    /// or ends the history (`endsHistory`, made outside a step).
    bool takes(bool endsHistory);
    void record(Change change);
    void replay(Step &step, bool forward);
    void applyChange(Change &change, bool forward);
    void updateActions();

    CellGrid &m_grid;
    CellGridModel &m_cells;
    CellGridRowKeeper *m_keeper;
    std::unique_ptr<QUndoStack> m_stack;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    // The step being recorded.
    std::unique_ptr<Step> m_open;
    /// A removal told by rowsRemoving, recorded once rowsRemoved follows.
    std::unique_ptr<Change> m_removal;
    int m_depth = 0;
    bool m_broken = false;      ///< the open step was cut short: the rest of it is not recorded
    bool m_replaying = false;
    bool m_unsavedBefore = false; ///< edits of forgotten steps still unsaved
};

/// Makes the changes of its lifetime to the grid's cells one step of the grid's history (or part
/// of the step under way); nothing when the grid has no history.
class CellGridStep
{
public:
    explicit CellGridStep(CellGrid *grid);
    ~CellGridStep();
    CellGridStep(const CellGridStep &) = delete;
    CellGridStep &operator=(const CellGridStep &) = delete;

private:
    QPointer<CellGridHistory> m_history;
};
