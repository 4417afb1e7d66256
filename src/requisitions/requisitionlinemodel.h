#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "requisitions/requisitionlines.h"
#include "ui/cellgridhistory.h"

class CellGridModel;

/// The lines of one requisition as the requisition grid holds them. The texts live in the grid's
/// CellGridModel, so that the grid only displays and edits; this model keeps, per grid row, what
/// the row is (title, line, summary, the no-lines placeholder), the line's state, the stored line
/// number and a run's mark, in step with every row inserted or removed, whoever does it. Rows
/// count as in the grid: 0 is the title row. Everything derived from a row's values and state is
/// computed here: 实际领用 and the summary's totals, the background (a run's mark, the highlight,
/// the summary), the read-only cells and which rows accept typing at all.
///
/// As the keeper of the grid's history it hands over and takes back what each row is, its state,
/// its stored line and its mark.
class RequisitionLineModel final : public QObject, public CellGridRowKeeper
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionLineModel)

public:
    enum class RowKind : int { Title, Line, Summary, Placeholder };

    explicit RequisitionLineModel(CellGridModel &cells, QObject *parent = nullptr);
    ~RequisitionLineModel() override;

    CellGridModel &cells() const { return m_cells; }

    /// The title row and the thirteen columns, without rows; nothing accepts typing.
    void layOut();
    /// A loaded requisition: its lines with their summary row (typing accepted), or, without
    /// lines, the placeholder "<此领料单没有明细>" (one merged read-only row, no typing).
    void load(const QList<RequisitionLine> &lines);
    /// `count` blank line rows above the summary row; in place of the placeholder (or of a grid
    /// without lines) they come with a new summary row, and typing is accepted from then on.
    void insertLines(int count);

    RowKind kind(int row) const;
    bool isLine(int row) const { return kind(row) == RowKind::Line; }
    /// The summary row, or -1 when the grid has none.
    int summaryRow() const;
    bool hasPlaceholder() const { return kind(1) == RowKind::Placeholder; }
    /// True when the grid shows lines (not the placeholder, not only the title row).
    bool hasLineRows() const;

    LineState state(int row) const;
    /// The cNo of the stored line a row stands for; 0 when none.
    qint64 storedNo(int row) const;
    /// The user's edit of a cell ended: a stored line differing from what was loaded or stored
    /// is edited (no colour shows it), and the derived cells follow.
    void noteEdited(int row, int column, const QString &oldText, const QString &newText);
    /// Cells were pasted: every line row they reach counts as edited, the derived cells follow.
    void notePasted(int firstRow, int lastRow);

    RequisitionLineItem line(int row) const;
    /// Every line row, top down (not the title, the summary or the placeholder).
    QList<RequisitionLineItem> lines() const;
    /// The line rows among rows firstRow .. lastRow.
    QList<RequisitionLineItem> lines(int firstRow, int lastRow) const;

    /// Recomputes 实际领用 of every line row and the summary's totals (columns 5 .. 12).
    void recompute();

    // --- runs -----------------------------------------------------------------------------
    /// Appends the status column "状态" after "备注" (a column that was there goes first).
    void showStatusColumn();
    /// The column of the status texts, or -1 while none is shown.
    int statusColumn() const { return m_statusColumn; }
    /// A run's lines are handled next: the status column appears, the marks of an earlier run
    /// and the highlight go (every line row white).
    void beginRunMarks();
    /// A run's outcome for a row: its mark (colour and status text) and state; a row stored as a
    /// new line stands for that line from then on, and a row without a line takes the one found.
    void settle(int row, RowMark mark, qint64 lineNo);
    /// The run is over: the status column, the marks and the highlight go.
    void endRunMarks();

    // --- look -----------------------------------------------------------------------------
    /// The current cell moved to `row`: the highlight follows it onto a line row and leaves the
    /// row it was on.
    void highlightRow(int row);
    int highlightedRow() const { return m_highlightedRow; }
    /// The background of a row's cells from column 1 on, from its kind, mark and the highlight.
    int rowBackground(int row) const;
    /// Whether a cell refuses typing whatever the grid's editable flag says.
    bool isReadOnly(int row, int column) const;

    // CellGridRowKeeper
    std::any saveRows(int first, int count) const override;
    void restoreRows(int first, const std::any &saved) override;
    void rowsRestored() override;

private:
    struct RowInfo
    {
        RowKind kind = RowKind::Line;
        LineState state = LineState::New;
        qint64 storedNo = 0; ///< 0: none (cNo counts from 1)
        int mark = -1;       ///< a RowMark of the run under way or just ended; -1 none
    };
    void resetRows();
    /// Tells the history that a row's data changed from `before`.
    void noteRowChanged(int row, const RowInfo &before);
    /// Writes a row's background and read-only cells as its kind, mark and the highlight say.
    void applyLook(int row);
    void layOutSummaryRow(int row);
    void removeStatusColumn();

    CellGridModel &m_cells;
    QList<RowInfo> m_rows;
    int m_statusColumn = -1;
    int m_highlightedRow = 0;
    bool m_filling = false;
};
