/*
 * Builds the order page's detail group around a CellGrid whose rows are described by an
 * OrderLineModel sharing the grid's cells, and turns grid events into model updates. An edit marks
 * its row edited as it begins and, when the text really changed, recomputes that row and the
 * summary; pastes and generated lines do the same for every line row they touch. Cursor moves
 * repaint the row under the cursor and, in modify mode, switch the grid's editable flag cell by
 * cell. Buttons and most menu entries only emit signals, but import and export run here. The grid
 * is laid out for the aluminium kind when it is built and again on reset.
 */
#include "orderlinegrid.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/currentuser.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinerun.h"
#include "orders/orderqueries.h"
#include "ui/cellgrid.h"
#include "ui/cellgridhistory.h"
#include "ui/gridexport.h"
#include "ui/importdialog.h"

using namespace Qt::StringLiterals;

namespace {

// The detail button switches between this caption and the next one whenever setModifyMode runs.
const QString ModifyLinesCaption = u"修改表单(&E)"_s;
const QString ConfirmModifyCaption = u"确定修改(&E)"_s;

} // namespace

OrderLineGrid::OrderLineGrid(std::function<int()> orderKind, const CurrentUser &user, QWidget *parent)
    : QGroupBox(u"订单详细"_s, parent)
    , m_orderKind(std::move(orderKind))
    , m_user(user)
{
    setObjectName(u"分组框_订单详细"_s);
    m_grid = new CellGrid(this);
    m_grid->setObjectName(u"高级表格1"_s);
    m_grid->setAccessibleName(u"订单详细"_s);
    // The model works on the grid's own cell model, so rows that the grid inserts or removes are
    // followed by the model's row list.
    m_model = new OrderLineModel(m_grid->cells(), this);
    // Typing, pasting and rows inserted or deleted on the page can be undone until the lines
    // are stored or loaded again.
    CellGridHistory *history = m_grid->enableHistory(m_model);

    m_submitButton = new QPushButton(u"提交录入(&T)"_s, this);
    m_submitButton->setObjectName(u"submitLinesButton"_s);
    m_modifyLinesButton = new QPushButton(ModifyLinesCaption, this);
    m_modifyLinesButton->setObjectName(u"modifyLinesButton"_s);
    m_printButton = new QPushButton(u"打印(&P)"_s, this);
    m_printButton->setObjectName(u"printButton"_s);
    // Printing starts disabled, and nothing in this group enables it.
    m_printButton->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_submitButton);
    buttons->addWidget(m_modifyLinesButton);
    buttons->addWidget(m_printButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons, 0);

    m_gridMenu = new QMenu(u"&E.编辑"_s, this);
    m_gridMenu->setObjectName(u"orderGridMenu"_s);
    m_gridMenu->addAction(history->undoAction());
    m_gridMenu->addAction(history->redoAction());
    m_gridMenu->addSeparator();
    m_arrivedTotalsAction = m_gridMenu->addAction(u"&S.查看已到总数"_s);
    m_arrivedTotalsAction->setObjectName(u"arrivedTotalsAction"_s);
    m_gridMenu->addSeparator();
    m_deleteLinesAction = m_gridMenu->addAction(u"&D.删除选中"_s);
    m_deleteLinesAction->setObjectName(u"deleteLinesAction"_s);
    m_gridMenu->addSeparator();
    m_refreshAction = m_gridMenu->addAction(u"&V.刷新"_s);
    m_refreshAction->setObjectName(u"refreshAction"_s);
    m_gridMenu->addSeparator();
    m_importAction = m_gridMenu->addAction(u"&I.导入..."_s);
    m_importAction->setObjectName(u"importLinesAction"_s);
    m_exportAction = m_gridMenu->addAction(u"&X.导出为Excel文件..."_s);
    m_exportAction->setObjectName(u"exportLinesAction"_s);
    connect(m_importAction, &QAction::triggered, this, &OrderLineGrid::importLines);
    connect(m_exportAction, &QAction::triggered, this, &OrderLineGrid::exportLines);
    m_cutListAction = m_gridMenu->addAction(u"&Q.下料优化"_s);
    m_cutListAction->setObjectName(u"cutListAction"_s);
    connect(m_cutListAction, &QAction::triggered, this, &OrderLineGrid::cutListWanted);

    connect(m_submitButton, &QPushButton::clicked, this, &OrderLineGrid::submitClicked);
    connect(m_modifyLinesButton, &QPushButton::clicked, this, &OrderLineGrid::detailClicked);
    connect(m_printButton, &QPushButton::clicked, this, &OrderLineGrid::printClicked);
    connect(m_deleteLinesAction, &QAction::triggered, this, &OrderLineGrid::deleteLinesWanted);
    connect(m_refreshAction, &QAction::triggered, this, &OrderLineGrid::refreshWanted);
    connect(m_arrivedTotalsAction, &QAction::triggered, this, [this] {
        // Only line rows emit: row 0 is the title and the last row is taken as the summary. In a
        // grid of 5 rows, only rows 1 to 3 emit.
        const int row = m_grid->currentRow();
        if (row > 0 && row < m_grid->rowCount() - 1)
            emit arrivedTotalsWanted(row);
    });

    connect(m_grid, &CellGrid::editBegun, this, &OrderLineGrid::onEditBegun);
    connect(m_grid, &CellGrid::editEnded, this, &OrderLineGrid::onEditEnded);
    connect(m_grid, &CellGrid::currentCellMoved, this,
            [this](int row, int column, int, int) { onCurrentCellMoved(row, column); });
    connect(m_grid, &CellGrid::keyPressed, this, &OrderLineGrid::onGridKey);
    connect(m_grid, &CellGrid::focusReceived, this, &OrderLineGrid::onGridFocus);
    connect(m_grid, &CellGrid::cellsPasted, this, &OrderLineGrid::onCellsPasted);
    // The grid asks for room before it writes a paste, so the rows the pasted block needs exist
    // before any cell is written.
    m_grid->setPasteRoom([this](int row, int lines) { makeRoomForLines(row, lines); });
    connect(m_grid, &CellGrid::rightClicked, this,
            [this](int, int, const QPoint &globalPos) { onGridRightClick(globalPos); });

    buildEmptyGrid(OrderKind::Aluminium);
}

OrderLineGrid::~OrderLineGrid() = default;

bool OrderLineGrid::isHardwareOrder() const
{
    // Without a kind callback the aluminium kind is assumed.
    return IsHardwareKind(m_orderKind ? m_orderKind() : OrderKind::Aluminium);
}

void OrderLineGrid::buildEmptyGrid(int orderKind)
{
    m_model->layOut(orderKind);
    // The paste targets depend on whether the model's kind is hardware, so they are renewed after
    // every layout.
    applyPasteTargets();
}

void OrderLineGrid::resetGrid()
{
    buildEmptyGrid(OrderKind::Aluminium);
    setModifyMode(false);
}

void OrderLineGrid::showLines(int orderKind, QList<OrderLine> lines)
{
    // Checked before the list is moved into the model.
    const bool none = lines.isEmpty();
    m_model->load(orderKind, std::move(lines));
    applyPasteTargets();
    // The placeholder is no input: the detail button turns it into empty rows. Loaded lines
    // are read until the detail button opens them.
    m_grid->setEditable(false);
    // With no lines the placeholder is shown and modify mode is left as it was.
    if (!none)
        setModifyMode(false);
}

void OrderLineGrid::recomputeSummary()
{
    m_model->recomputeSummary(isHardwareOrder());
}

void OrderLineGrid::setModifyMode(bool on)
{
    m_modifyMode = on;
    m_modifyLinesButton->setText(on ? ConfirmModifyCaption : ModifyLinesCaption);
}

QAction *OrderLineGrid::undoAction() const
{
    return m_grid->history()->undoAction();
}

QAction *OrderLineGrid::redoAction() const
{
    return m_grid->history()->redoAction();
}

bool OrderLineGrid::hasUnsavedEdits() const
{
    return hasChangedRows() || m_grid->history()->hasUnsavedEdits();
}

void OrderLineGrid::markEdited(int row)
{
    m_model->setState(row, LineState::Edited);
}

void OrderLineGrid::onEditBegun(int row, int column)
{
    // The text and the state before the edit are kept so that onEditEnded can restore the state
    // when the text comes back unchanged. The row turns pink as soon as typing begins.
    m_editText = m_grid->text(row, column);
    m_editState = m_model->state(row);
    markEdited(row);
}

void OrderLineGrid::onEditEnded(int row, int column, const QString &, const QString &newText)
{
    Q_UNUSED(column);
    if (newText == m_editText) {
        // Nothing changed: the row is what it was, and so is its colour.
        m_model->setState(row, m_editState);
        return;
    }
    // Row 0 is the title and is never recomputed.
    if (row < 1 || row >= m_grid->rowCount())
        return;
    // The row is recomputed first, so the summary totals read its new computed cells.
    m_model->recomputeRow(row, isHardwareOrder());
    m_model->recomputeSummary(isHardwareOrder());
}

void OrderLineGrid::onCurrentCellMoved(int row, int column)
{
    if (row >= 1 && row < m_grid->rowCount()) {
        using Paint = OrderLineModel::RowPaint;
        // For example, in a grid of 7 rows with the summary at row 6, moving from row 2 to row 4
        // paints row 2 plain and row 4 as the cursor row, unless row 4 is edited. Row 6 is then
        // repainted with the summary colour.
        const int last = m_grid->rowCount() - 1;
        const bool summaryAtEnd = m_model->summaryRow() == last;
        // The row under the cursor before goes back to white (the summary row to its own
        // colour; an edited row stays pink); an edited row is not taken as the row under the
        // cursor.
        const int previous = m_model->cursorRow();
        if (previous >= 1 && previous != row)
            m_model->setPaint(previous, previous == last && summaryAtEnd ? Paint::Summary : Paint::Plain);
        if (!isRowChanged(row)) {
            m_model->setPaint(row, Paint::Cursor);
            if (summaryAtEnd)
                m_model->setPaint(last, Paint::Summary);
        }
    }
    // The lock is applied on every move, including a move to the title row; applyModifyLock itself
    // skips negative positions.
    applyModifyLock(row, column);
}

bool OrderLineGrid::addGeneratedLines(const QList<QStringList> &lines, const QStringList &weights)
{
    // Hardware orders are refused before anything changes, which is why the row computations below
    // pass false for hardware.
    if (lines.isEmpty() || !m_grid->isEditable() || isHardwareOrder())
        return false;
    // The step stays alive until the method returns, so all the changes below are made while it
    // exists.
    const CellGridStep step(m_grid);
    // A placeholder grid is first rebuilt empty, so the new rows go below the title and not into
    // the merged placeholder cells.
    if (m_model->hasPlaceholder())
        buildEmptyGrid(m_model->orderKind());
    int row = m_model->summaryRow();
    // Without a summary row the lines are appended at the end of the grid.
    if (row < 1)
        row = m_grid->rowCount();
    m_grid->cells().insertRows(row, int(lines.size()));
    // The rows are made above: written from the weight column, the block fills them and the
    // grid's room-making for pastes adds none.
    m_grid->setCurrentCell(row, OrderColumn::Weight);
    GridBlock block;
    qsizetype width = 0;
    for (const QStringList &line : lines) {
        block.rows << line;
        // The block is as wide as the longest line. For example, lines of 3 and 5 cells write to
        // columns ItemName through ItemName + 4.
        width = std::max(width, line.size());
    }
    for (int j = 0; j < int(width); ++j)
        block.columns << OrderColumn::ItemName + j;
    m_grid->writeBlock(row, block);
    // The weights go in as a second block, one per row, written down the Weight column from the
    // first new row.
    GridBlock weightBlock;
    weightBlock.columns = {OrderColumn::Weight};
    for (const QString &weight : weights)
        weightBlock.rows << QStringList{weight};
    m_grid->writeBlock(row, weightBlock);
    for (int r = row; r < row + int(lines.size()); ++r) {
        markEdited(r);
        m_model->recomputeRow(r, false);
    }
    m_model->recomputeSummary(false);
    m_grid->setCurrentCell(row, OrderColumn::ItemName);
    return true;
}

void OrderLineGrid::applyModifyLock(int row, int column)
{
    // Outside modify mode the editable flag is left as it is.
    if (!isModifyMode() || row < 0 || column < 0)
        return;
    // The lock uses the user's level: for example, the ToNum column takes typing only at level 4
    // or above.
    m_grid->setEditable(!m_model->isLockedInModifyMode(row, column, m_user.Level));
}

void OrderLineGrid::onGridKey(CellGridKeyPress *press)
{
    const int rows = m_grid->rowCount();
    // Down without Ctrl or Alt on the second-to-last row adds a row above the last one. In a grid
    // of 6 rows with the cursor on row 4, a row is inserted at index 5 with the text "5", and the
    // former last row moves to 6.
    if (press->key == Qt::Key_Down && !(press->modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        if (m_grid->isEditable() && rows >= 2 && m_grid->currentRow() == rows - 2) {
            m_grid->cells().insertRows(rows - 1, 1, QString::number(rows - 1));
            const int last = m_grid->rowCount() - 1;
            // The moved summary row has its cells from column 1 on locked again; column 0 is left
            // as it is.
            if (m_model->summaryRow() == last && m_grid->columnCount() > 1)
                m_grid->cells().setReadOnly(CellRange(last, 1, last, m_grid->columnCount() - 1), true);
        }
        return;
    }
}

void OrderLineGrid::makeRoomForLines(int row, int lines)
{
    // There is nothing to make room in when the grid has no line rows or holds the placeholder,
    // and the title row never takes pasted lines.
    if (!hasLineRows() || row < 1 || lines <= 0)
        return;
    const int summary = m_model->summaryRow();
    // The in-place insertion happens only when the paste lands on the name cell of the current row
    // and that row is not the summary row.
    if (m_grid->currentColumn() == OrderColumn::ItemName && row == m_grid->currentRow() && row != summary) {
        // Pasted at the name of a line: the lines go in there, and those below move down
        // instead of being written over.
        m_grid->cells().insertRows(row, lines);
        return;
    }
    // Anywhere else the lines fill the rows from there down; rows are added above the summary
    // row for those that do not fit.
    const int end = summary >= 0 ? summary : m_grid->rowCount();
    // For example, with the summary at row 8, a paste of 5 lines at row 6 gives end 8 and missing
    // 3. Three rows are then inserted at 8, and the summary moves to row 11.
    const int missing = row + lines - end;
    if (missing > 0) {
        m_grid->cells().insertRows(end, missing);
        const int last = m_grid->rowCount() - 1;
        if (m_model->summaryRow() == last && m_grid->columnCount() > 1)
            m_grid->cells().setReadOnly(CellRange(last, 1, last, m_grid->columnCount() - 1), true);
    }
}

void OrderLineGrid::onCellsPasted(const CellRange &range)
{
    // Pasted lines count as typed ones: marked edited, their computed cells worked out; a
    // quantity that cannot be read is reported on its row when the lines are stored.
    const bool hardware = isHardwareOrder();
    // The loop starts at row 1 to skip the title and stops at the grid's end; rows that are not
    // lines, such as the summary, are skipped.
    for (int row = std::max(range.top, 1); row <= range.bottom && row < m_grid->rowCount(); ++row) {
        if (!m_model->isLine(row))
            continue;
        markEdited(row);
        m_model->recomputeRow(row, hardware);
    }
    // The summary is recomputed once, after every pasted row.
    m_model->recomputeSummary(hardware);
}

void OrderLineGrid::applyPasteTargets()
{
    m_grid->setPasteTargets(OrderPasteTargets(m_model->isHardware()));
}

void OrderLineGrid::onGridFocus()
{
    // A grid holding only its title row gets a first row, with the text "1", when it takes focus
    // while editable. The cursor is then placed in column 1 of that row.
    if (m_grid->rowCount() == 1 && m_grid->isEditable()) {
        m_grid->cells().insertRows(1, 1, u"1"_s);
        m_grid->setCurrentCell(1, 1);
    }
}

void OrderLineGrid::onGridRightClick(const QPoint &globalPos)
{
    // No menu opens on the title row, or on a grid without line rows, such as one showing the
    // placeholder.
    if (m_grid->currentRow() < 1 || !hasLineRows())
        return;
    // Deleting and importing are offered only while the grid takes typing; the other entries stay
    // as they are.
    m_deleteLinesAction->setEnabled(m_grid->isEditable());
    m_importAction->setEnabled(m_grid->isEditable());
    m_gridMenu->popup(globalPos);
}

void OrderLineGrid::importLines()
{
    if (!m_grid->isEditable() || !hasLineRows())
        return;
    const QList<TargetColumn> targets = OrderPasteTargets(isHardwareOrder());
    const auto block = RunImport(window(), {u"导入订单明细"_s, targets, m_importSettingsFile, u"order"_s});
    if (!block || block->rows.isEmpty())
        return;
    const int summary = m_model->summaryRow();
    // The import may fill rows down to the one above the summary, or down to the last row when
    // there is no summary.
    const int last = summary >= 0 ? summary - 1 : m_grid->rowCount() - 1;
    const int first = FirstFreeRow(*m_grid, targets, last);
    // With the cursor in the ItemId column and not in the name column, the paste room-making fills
    // rows from the first free row down instead of inserting rows there.
    m_grid->setCurrentCell(first, OrderColumn::ItemId);
    m_grid->writeBlock(first, *block);
}

void OrderLineGrid::exportLines()
{
    using namespace OrderColumn;
    // Every column is exported as a number unless it is listed below. The heading column is
    // exported as Auto, and the name, ID and note columns as text.
    QList<ExportKind> kinds(m_grid->columnCount(), ExportKind::Number);
    kinds[Heading] = ExportKind::Auto;
    for (const int text : {ItemName, ItemId, Note})
        if (text < kinds.size())
            kinds[text] = ExportKind::Text;
    ExportTableAsXlsx(window(), GridExportTable(*m_grid, u"订单明细"_s, kinds), u"订单明细"_s);
}
