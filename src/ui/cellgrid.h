#pragma once

#include <functional>

#include <QHash>
#include <QPoint>
#include <QStringList>
#include <QTableView>

#include "base/columnmatch.h"
#include "base/textblock.h"
#include "ui/cellgridmodel.h"

class CellGridDelegate;
class CellGridHistory;
class CellGridRowKeeper;
class QMimeData;

/// Cells to write into a grid from a row down: the i-th text of each row goes to grid column
/// columns[i] (-1, or no entry: nowhere).
struct GridBlock
{
    QList<int> columns;
    TextBlock rows;
};

/// A key press offered to the grid's owner before the grid handles it. Set suppressDefault to
/// keep the grid from doing its own work for the key (moving, starting an edit, pasting).
struct CellGridKeyPress
{
    int key = 0;                                   ///< Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool suppressDefault = false;
};

/// The spreadsheet-like grid used for order lines, requisition lines and print sheets.
///
/// The cells live in a CellGridModel owned by the grid (cells()). Rows and columns count from 0
/// with row 0 the title row and column 0 the heading column. With fixedRows() == 1 row 0 is shown
/// as the column header that stays in place while scrolling; with fixedColumns() == 1 column 0 is
/// shown as the row header. With 0 they scroll with the other cells and no header is shown.
///
/// Editing: a cell accepts typing while the grid is editable (setEditable) and the cell is not
/// read-only. editBegun/editEnded bracket every edit made by the user; changes made through
/// cells() raise no edit signals.
///
/// Undo: a grid given a history (enableHistory) undoes the user's edits with Ctrl+Z and redoes
/// them with Ctrl+Y or Ctrl+Shift+Z; see CellGridHistory for what a step is.
class CellGrid final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CellGrid)

public:
    explicit CellGrid(QWidget *parent = nullptr);
    ~CellGrid() override;

    /// (QAbstractItemView) A model reset drops an editor without ending its edit: the edit's
    /// step ends here.
    void reset() override;

    CellGridModel &cells() { return *m_model; }
    const CellGridModel &cells() const { return *m_model; }

    // Shorthands for the most used model calls.
    int rowCount() const { return m_model->rows(); }
    int columnCount() const { return m_model->columns(); }
    QString text(int row, int column) const { return m_model->text(row, column); }
    void setText(int row, int column, const QString &text) { m_model->setText(row, column, text); }

    // --- grid-wide flags ------------------------------------------------------------------
    bool isEditable() const { return m_model->isEditable(); }
    void setEditable(bool editable);
    /// 0 or 1: whether row 0 / column 0 are shown as fixed headers.
    int fixedRows() const { return m_fixedRows; }
    int fixedColumns() const { return m_fixedColumns; }
    void setFixedRows(int count);
    void setFixedColumns(int count);

    // --- current cell and selection -------------------------------------------------------
    /// -1 when there is no current cell.
    int currentRow() const;
    int currentColumn() const;
    /// Makes the cell current and selects it alone; scrolls it into view.
    void setCurrentCell(int row, int column);
    /// The bounding range of the selection; the current cell when nothing is selected; an
    /// invalid range when there is neither.
    CellRange selectedRange() const;
    /// Selects the range (clipped) and makes its top-left cell current.
    void setSelectedRange(const CellRange &range);

    // --- editors ----------------------------------------------------------------------------
    /// Cells of the column are edited with a drop-down list of these choices (empty: plain text).
    void setColumnChoices(int column, const QStringList &choices);
    QStringList columnChoices(int column) const { return m_columnChoices.value(column); }

    // --- clipboard --------------------------------------------------------------------------
    /// Splits clipboard text into rows at line breaks (CR LF or LF; a trailing empty line is
    /// dropped) and each row into cells at tabs.
    static QList<QStringList> splitPastedText(const QString &text);
    /// Writes tab-separated text into the grid from the current cell on, one grid row per line;
    /// cells beyond the grid and read-only cells are left alone. Does nothing while the grid is
    /// not editable. Returns the range written (invalid when nothing was written) and emits
    /// cellsPasted for it.
    CellRange pasteText(const QString &text);
    /// Pastes the system clipboard (the grid's own Ctrl+V): see pasteMimeData.
    CellRange paste();
    /// Pastes a copied block from the current cell on: the HTML table office suites put on the
    /// clipboard when there is one, otherwise the text split at tabs and line breaks (a quoted
    /// cell may hold both). When the grid has paste targets and the block's first row names
    /// some of them, the cells below it go to the columns their heading names, whatever the
    /// current column; otherwise they go in grid order from the current column. One undo step.
    CellRange pasteMimeData(const QMimeData *data);
    /// The cells a clipboard's contents hold, as pasteMimeData reads them.
    static TextBlock clipboardCells(const QMimeData *data);
    /// Where a block of copied cells goes when pasted at `column`: by its heading row (then left
    /// out of the rows) or in grid order.
    GridBlock pasteBlockFor(TextBlock cells, int column) const;
    /// The columns a pasted heading row may name (none: every paste goes in grid order).
    void setPasteTargets(const QList<TargetColumn> &targets) { m_pasteTargets = targets; }
    const QList<TargetColumn> &pasteTargets() const { return m_pasteTargets; }
    /// The owner's rule for the rows a paste or an import needs: called with the first row and
    /// the number of lines before anything is written, inside the same undo step, it inserts
    /// or adds the rows its grid's rules call for. Without one, rows beyond the grid are not
    /// written.
    using PasteRoom = std::function<void(int row, int lines)>;
    void setPasteRoom(PasteRoom room) { m_pasteRoom = std::move(room); }
    /// Writes a block from `firstRow` down as one undo step: the owner makes room first, then
    /// every cell that exists and is not read-only takes its text. Does nothing while the grid
    /// is not editable. Returns the range written and emits cellsPasted for it.
    CellRange writeBlock(int firstRow, const GridBlock &block);
    /// The selected cells as tab-separated text, rows joined by CR LF (the grid's own Ctrl+C).
    QString selectedText() const;
    void copy() const;

    // --- undo ---------------------------------------------------------------------------------
    /// Gives the grid a history of the user's edits (once; later calls return the same one).
    /// `keeper` keeps the owner's data of each row, or is null.
    CellGridHistory *enableHistory(CellGridRowKeeper *keeper = nullptr);
    /// The grid's history, or null when it has none.
    CellGridHistory *history() const { return m_history; }
    /// Ends an edit under way (keeping what was typed), then undoes / redoes the last step.
    void undo();
    void redo();

    // --- look ---------------------------------------------------------------------------------
    /// Re-reads sizes, merges and header geometry from the model (after bulk updates this
    /// happens by itself).
    void syncFromModel();

signals:
    /// The user started editing a cell (its text and colours are still the old ones).
    void editBegun(int row, int column);
    /// The user's edit of a cell ended, committed or cancelled; texts equal when nothing changed.
    void editEnded(int row, int column, const QString &oldText, const QString &newText);
    /// The current cell moved; previous is -1, -1 when there was none.
    void currentCellMoved(int row, int column, int previousRow, int previousColumn);
    /// A key reached the grid (not its editor). Handlers run before the grid's own handling
    /// and may set press->suppressDefault. Connect directly (the default for same-thread).
    void keyPressed(CellGridKeyPress *press);
    /// The right mouse button was released over the grid; row/column -1 outside the cells.
    void rightClicked(int row, int column, const QPoint &globalPos);
    /// The grid received the keyboard focus from outside (not back from its own editor).
    void focusReceived();
    /// pasteText wrote these cells.
    void cellsPasted(const CellRange &range);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    using QTableView::edit;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void syncHeaderGround();
    void applyFixedHeaders();
    void applyLook();
    void syncRowHeights();
    void syncColumnWidths();
    void applyRowHeight(int row);
    void applyColumnWidth(int column);
    void applyMerges();
    void onSectionResized(Qt::Orientation orientation, int section, int newSize);
    /// Commits and closes the editor of an edit under way, if any.
    void finishEditing();

    CellGridModel *m_model = nullptr;
    CellGridDelegate *m_delegate = nullptr;
    int m_fixedRows = 1;
    int m_fixedColumns = 1;
    QHash<int, QStringList> m_columnChoices;
    QPersistentModelIndex m_editIndex;
    QString m_editOldText;
    bool m_syncingSizes = false;
    bool m_editorClosing = false;
    CellGridHistory *m_history = nullptr;
    bool m_editStep = false; ///< the edit under way opened a step of the history
    QList<TargetColumn> m_pasteTargets;
    PasteRoom m_pasteRoom;
};
