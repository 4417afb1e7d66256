#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "orders/orderlinerun.h"
#include "ui/cellgridhistory.h"

class CellGridModel;
struct OrderLine;

/// What a line row of an order grid stands for.
enum class LineState : int {
    New,             ///< typed on the page, not stored
    Edited,          ///< an edit of it began and it was not stored since (the pink mark)
    Stored,          ///< equal to a stored line: loaded, or stored by a run
    AlreadyExisting, ///< a run found an equal line stored already (or may have stored it)
    Failed,          ///< a run could not store it
};

/// One line row as typed data: its state, the stored line it stands for and its texts.
struct OrderLineItem
{
    int row = 0;
    LineState state = LineState::New;
    std::optional<qint64> storedNo; ///< cNo of the stored line; none for a row typed on the page
    QStringList cells;              ///< texts of columns 0 .. last, as shown

    QString cell(int column) const { return column < cells.size() ? cells.at(column) : QString(); }
    /// The values the row stores (numbers read as their leading number).
    LineValues values() const;
    /// The row's texts and stored line as plain data.
    OrderRowData rowData() const { return {row, cells, storedNo}; }
    /// The row as a line run takes it: its place, its stored line, its values.
    OrderRunLine runLine() const { return ReadRunLine(rowData()); }
};

/// The lines of one order as the order grid holds them. The texts live in the grid's
/// CellGridModel (so that the grid only displays and edits); this model keeps, per grid row, what
/// the row is (title, line, summary, the no-lines placeholder), the line's state and the stored
/// line number, in step with every row inserted or removed, whoever does it. Rows count as in
/// the grid: 0 is the title row. The derived cells (合计数量, 合计重量/总价, 未到数量, 未到重量) and
/// the summary's totals are computed here from the row's values.
///
/// As the keeper of the grid's history it hands over and takes back what each row is, its state
/// and its stored line (not how it is painted: the cursor's row stays where the cursor is).
class OrderLineModel final : public QObject, public CellGridRowKeeper
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderLineModel)

public:
    enum class RowKind : int { Title, Line, Summary, Placeholder };
    /// How a row is painted besides its state. A row's colour comes from rowColor() alone.
    enum class RowPaint : int {
        Plain,   ///< white
        Cursor,  ///< the row under the cursor (light blue)
        Outcome, ///< the outcome of the last run, from the state: green, amber or rose
        Summary, ///< the summary colour
    };

    explicit OrderLineModel(CellGridModel &cells, QObject *parent = nullptr);
    ~OrderLineModel() override;

    CellGridModel &cells() const { return m_cells; }
    /// The order kind whose layout the grid has.
    int orderKind() const { return m_orderKind; }
    bool isHardware() const;

    /// The title row and the columns of an order kind, without rows.
    void layOut(int orderKind);
    /// A loaded order: its lines with their summary row, or the no-lines placeholder (ten rows,
    /// merged, read-only). Lines handed over alone give their texts to the grid.
    void load(int orderKind, QList<OrderLine> lines);
    /// Replaces the placeholder (or the rows there are) by `count` empty line rows.
    void openEmptyRows(int count);
    /// A new order's grid after layOut(): `rows` rows in all (title and summary included, at
    /// least those two), the last the summary row with its cells 1 to 3 merged.
    void openNewOrderRows(int rows);

    RowKind kind(int row) const;
    bool isLine(int row) const { return kind(row) == RowKind::Line; }
    bool hasPlaceholder() const { return kind(1) == RowKind::Placeholder; }
    /// The summary row, or -1 when the grid has none.
    int summaryRow() const;
    /// True when row 1 is a line row or the summary (not the placeholder, not missing).
    bool hasLineRows() const;

    LineState state(int row) const;
    /// Sets a row's state and repaints it (an edited row is pink whatever its paint).
    void setState(int row, LineState state);
    std::optional<qint64> storedNo(int row) const;
    void setStoredNo(int row, std::optional<qint64> lineNo);
    /// A run's outcome for a row: its state, and the stored line it now stands for (`lineNo` > 0
    /// ties a row typed on the page to the line stored or found for it).
    void settle(int row, LineOutcome outcome, qint64 lineNo);
    /// A run begins: the edit marks go (the run stores or reports every row).
    void clearEditMarks();
    bool hasEditedRows() const;

    RowPaint paint(int row) const;
    /// Paints rows first..last (columns 1 to last, the columns there are now) as `paint` says.
    void setPaint(int first, int last, RowPaint paint);
    void setPaint(int row, RowPaint paint) { setPaint(row, row, paint); }
    /// The background of a row as a Windows colour number: pink while it is edited, else its
    /// paint (an outcome paint takes the colour of the row's state).
    int rowColor(int row) const;
    /// The row painted as the row under the cursor, or -1.
    int cursorRow() const;

    OrderLineItem line(int row) const;
    /// Every line row, top down (not the title, the summary or the placeholder).
    QList<OrderLineItem> lines() const;

    /// Recomputes the derived cells of a line row from its values, with the formulas of the
    /// hardware or the profile kind (the kind chosen on the page, which may differ from the
    /// layout's while a new order is typed).
    void recomputeRow(int row, bool hardware);
    /// Recomputes the totals of the summary row, when there is one.
    void recomputeSummary(bool hardware);

    /// In modify mode: whether a cell refuses typing (derived columns, the last row, 已到数量 below
    /// level 4).
    bool isLockedInModifyMode(int row, int column, int level) const;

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
        RowPaint paint = RowPaint::Plain;
    };
    /// What the history keeps of a row.
    struct SavedRow
    {
        RowKind kind = RowKind::Line;
        LineState state = LineState::New;
        qint64 storedNo = 0;
    };
    static SavedRow saved(const RowInfo &info) { return {info.kind, info.state, info.storedNo}; }
    void resetRows();
    void applyColor(int first, int last);
    /// Tells the history that a row's kind, state or stored line changed from `before`.
    void noteRowChanged(int row, const RowInfo &before);

    CellGridModel &m_cells;
    QList<RowInfo> m_rows;
    int m_orderKind = 0;
    bool m_filling = false;
};

/// The background of a row that a run reported on, as a Windows colour number.
int OutcomeColor(LineOutcome outcome);
/// The background of a row painted with its outcome, by its state.
int StateColor(LineState state);
/// The status-column text of a run's outcome ("<成功>", …); empty for None.
QString OutcomeText(LineOutcome outcome);
