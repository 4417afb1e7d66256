/*
 * Builds the "单据明细" group: a CellGrid whose row meaning lives in a RequisitionLineModel, three
 * buttons that only re-emit signals, and the pop-up menu with undo, redo, row insertion and
 * deletion, refresh, import and export. Grid events (finished edits, pastes, cursor moves) are
 * forwarded to the model. After every change to the set of rows, offerWorkAddrChoices runs again
 * so the "加工地点" drop-down exists only while lines are shown. m_running, set by setRunning, blocks
 * the menu, row insertion, import and the row highlight while a run holds the grid.
 */
#include "requisitionlinegrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "orders/rowcountdialog.h"
#include "requisitions/requisitiongridrules.h"
#include "ui/cellgrid.h"
#include "ui/cellgridhistory.h"
#include "ui/gridexport.h"
#include "ui/importdialog.h"

using namespace Qt::StringLiterals;

RequisitionLineGrid::RequisitionLineGrid(QWidget *parent)
    : QGroupBox(u"单据明细"_s, parent)
{
    setObjectName(u"分组框_单据明细"_s);
    QGroupBox *group = this;
    m_grid = new CellGrid(group);
    m_grid->setObjectName(u"高级表格2"_s);
    m_grid->setAccessibleName(u"单据明细"_s);
    // The grid starts without typing; the model switches its cells to editable once line rows
    // exist.
    m_grid->setEditable(false);
    m_model = new RequisitionLineModel(m_grid->cells(), this);
    // Typing, pasting and rows inserted or deleted on the page can be undone until the lines
    // are stored or loaded again.
    CellGridHistory *history = m_grid->enableHistory(m_model);
    // Undo or redo can add or remove every line row (undoing the first insertion brings the
    // placeholder back), so the drop-down is re-offered after each replay.
    connect(history, &CellGridHistory::replayed, this, &RequisitionLineGrid::offerWorkAddrChoices);

    m_storeLinesButton = new QPushButton(u"录入明细(&T)"_s, group);
    m_storeLinesButton->setObjectName(u"storeRequisitionLinesButton"_s);
    m_modifyLinesButton = new QPushButton(u"修改明细(&R)"_s, group);
    m_modifyLinesButton->setObjectName(u"modifyRequisitionLinesButton"_s);
    m_printButton = new QPushButton(u"打印(&P)"_s, group);
    m_printButton->setObjectName(u"printRequisitionButton"_s);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_storeLinesButton);
    buttons->addWidget(m_modifyLinesButton);
    buttons->addWidget(m_printButton);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons, 0);

    m_gridMenu = new QMenu(u"领料单菜单"_s, this);
    m_gridMenu->setObjectName(u"requisitionGridMenu"_s);
    m_gridMenu->addAction(history->undoAction());
    m_gridMenu->addAction(history->redoAction());
    m_gridMenu->addSeparator();
    m_insertRowsAction = m_gridMenu->addAction(u"&I.插入行..."_s);
    m_insertRowsAction->setObjectName(u"insertRowsAction"_s);
    m_deleteRowsAction = m_gridMenu->addAction(u"&D.删除行"_s);
    m_deleteRowsAction->setObjectName(u"deleteRowsAction"_s);
    m_gridMenu->addSeparator();
    m_refreshAction = m_gridMenu->addAction(u"&V.刷新"_s);
    m_refreshAction->setObjectName(u"refreshRequisitionAction"_s);
    m_gridMenu->addSeparator();
    m_importAction = m_gridMenu->addAction(u"&M.导入..."_s);
    m_importAction->setObjectName(u"importRequisitionLinesAction"_s);
    m_exportAction = m_gridMenu->addAction(u"&X.导出为Excel文件..."_s);
    m_exportAction->setObjectName(u"exportRequisitionLinesAction"_s);
    connect(m_importAction, &QAction::triggered, this, &RequisitionLineGrid::importLines);
    connect(m_exportAction, &QAction::triggered, this, &RequisitionLineGrid::exportLines);

    connect(m_storeLinesButton, &QPushButton::clicked, this, &RequisitionLineGrid::storeClicked);
    connect(m_modifyLinesButton, &QPushButton::clicked, this, &RequisitionLineGrid::modifyClicked);
    connect(m_printButton, &QPushButton::clicked, this, &RequisitionLineGrid::printClicked);
    connect(m_insertRowsAction, &QAction::triggered, this, &RequisitionLineGrid::insertRows);
    connect(m_deleteRowsAction, &QAction::triggered, this, &RequisitionLineGrid::deleteRowsWanted);
    connect(m_refreshAction, &QAction::triggered, this, &RequisitionLineGrid::refreshWanted);
    // The model marks a line row whose text really changed as Edited, then recomputes 实际领用 and the
    // totals.
    connect(m_grid, &CellGrid::editEnded, m_model, &RequisitionLineModel::noteEdited);
    connect(m_grid, &CellGrid::cellsPasted, this,
            [this](const CellRange &range) { m_model->notePasted(range.top, range.bottom); });
    m_grid->setPasteTargets(RequisitionPasteTargets());
    // Before a paste the grid asks for room, so a block longer than the remaining line rows grows
    // the lines instead of running over the summary row.
    m_grid->setPasteRoom([this](int row, int lines) { makeRoomForLines(row, lines); });
    connect(m_grid, &CellGrid::currentCellMoved, this, [this](int row, int, int, int) {
        // During a run the highlight stays put: it would cover the outcome colours that settle
        // paints.
        if (!m_running)
            m_model->highlightRow(row);
    });
    connect(m_grid, &CellGrid::rightClicked, this,
            [this](int, int, const QPoint &globalPos) { onGridRightClick(globalPos); });
}


void RequisitionLineGrid::layOutColumns()
{
    m_model->layOut();
    offerWorkAddrChoices();
}

void RequisitionLineGrid::fillGrid(const QList<RequisitionLine> &lines)
{
    m_model->load(lines);
    offerWorkAddrChoices();
}

void RequisitionLineGrid::showNoLines()
{
    m_model->load({});
    offerWorkAddrChoices();
}

void RequisitionLineGrid::offerWorkAddrChoices()
{
    // With only the title row or the no-lines placeholder there is nothing to choose for, so the
    // choices are cleared.
    m_grid->setColumnChoices(RequisitionColumn::WorkAddr, m_model->hasLineRows() ? WorkAddrNames : QStringList());
}

void RequisitionLineGrid::onGridRightClick(const QPoint &globalPos)
{
    if (m_running)
        return;
    // These conditions repeat the guards in the menu's slots, so a disabled entry matches one that
    // would do nothing.
    m_deleteRowsAction->setEnabled(hasLineRows());
    m_importAction->setEnabled(hasLineRows() && m_grid->isEditable());
    m_gridMenu->popup(globalPos);
}

void RequisitionLineGrid::insertRows()
{
    if (m_running)
        return;
    const int count = RowCountDialog::ask(this, 0);
    // A count of zero or less inserts nothing.
    if (count <= 0)
        return;
    const CellGridStep step(m_grid);
    m_model->insertLines(count);
    offerWorkAddrChoices();
}

void RequisitionLineGrid::makeRoomForLines(int row, int lines)
{
    // Lines beyond the last line row are added above the summary row.
    const int summary = m_model->summaryRow();
    // Nothing is added over the placeholder or a bare title row, nor for a paste that starts on
    // the title row.
    if (!hasLineRows() || summary < 0 || row < 1)
        return;
    // Example: lines in rows 1–4 and the summary in row 5; a paste of 6 lines at row 2 needs rows
    // 2–7, so missing = 2 + 6 − 5 = 3 rows go in above the summary, which moves to row 8.
    const int missing = row + lines - summary;
    if (missing > 0) {
        m_model->insertLines(missing);
        offerWorkAddrChoices();
    }
}

void RequisitionLineGrid::setRunning(bool running)
{
    m_running = running;
    m_grid->setEnabled(!running);
    // The menu is not disabled here; its slots check m_running themselves.
    for (QPushButton *button : {m_storeLinesButton, m_modifyLinesButton, m_printButton})
        button->setEnabled(!running);
}

QAction *RequisitionLineGrid::undoAction() const
{
    return m_grid->history()->undoAction();
}

QAction *RequisitionLineGrid::redoAction() const
{
    return m_grid->history()->redoAction();
}

bool RequisitionLineGrid::hasUnsavedEdits() const
{
    return m_grid->history()->hasUnsavedEdits();
}

void RequisitionLineGrid::markStored()
{
    m_grid->history()->clear();
}

void RequisitionLineGrid::endHistory()
{
    m_grid->history()->forget();
}

void RequisitionLineGrid::removeRows(int firstRow, int count)
{
    // Removal goes straight to the cells; the model's rowsRemoved handler drops the matching row
    // information.
    m_grid->cells().removeRows(firstRow, count);
}

void RequisitionLineGrid::importLines()
{
    if (m_running || !m_grid->isEditable() || !hasLineRows())
        return;
    const QList<TargetColumn> targets = RequisitionPasteTargets();
    const auto block = RunImport(window(), {u"导入领料明细"_s, targets, m_importSettingsFile, u"requisition"_s});
    if (!block || block->rows.isEmpty())
        return;
    const int summary = m_model->summaryRow();
    // The block may fill rows only up to the last line row: the one above the summary, or the
    // grid's last row when no summary is marked.
    const int last = summary >= 0 ? summary - 1 : m_grid->rowCount() - 1;
    m_grid->writeBlock(FirstFreeRow(*m_grid, targets, last), *block);
}

void RequisitionLineGrid::exportLines()
{
    using namespace RequisitionColumn;
    // Every column defaults to numbers; the heading column is left to detect its type, since it
    // holds line numbers and the summary heading.
    QList<ExportKind> kinds(m_grid->columnCount(), ExportKind::Number);
    kinds[Heading] = ExportKind::Auto;
    // The index check keeps a grid with fewer columns from being written past its end.
    for (const int text : {ItemName, ItemId, Size, WorkAddr, Text})
        if (text < kinds.size())
            kinds[text] = ExportKind::Text;
    ExportTableAsXlsx(window(), GridExportTable(*m_grid, u"领料明细"_s, kinds), u"领料明细"_s);
}
