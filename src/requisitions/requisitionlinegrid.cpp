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

using namespace Qt::StringLiterals;

RequisitionLineGrid::RequisitionLineGrid(QWidget *parent)
    : QGroupBox(u"单据明细"_s, parent)
{
    setObjectName(u"分组框_单据明细"_s);
    QGroupBox *group = this;
    m_grid = new CellGrid(group);
    m_grid->setObjectName(u"高级表格2"_s);
    m_grid->setAccessibleName(u"单据明细"_s);
    m_grid->setEditable(false);
    m_model = new RequisitionLineModel(m_grid->cells(), this);
    // Typing, pasting and rows inserted or deleted on the page can be undone until the lines
    // are stored or loaded again.
    CellGridHistory *history = m_grid->enableHistory(m_model);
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

    connect(m_storeLinesButton, &QPushButton::clicked, this, &RequisitionLineGrid::storeClicked);
    connect(m_modifyLinesButton, &QPushButton::clicked, this, &RequisitionLineGrid::modifyClicked);
    connect(m_printButton, &QPushButton::clicked, this, &RequisitionLineGrid::printClicked);
    connect(m_insertRowsAction, &QAction::triggered, this, &RequisitionLineGrid::insertRows);
    connect(m_deleteRowsAction, &QAction::triggered, this, &RequisitionLineGrid::deleteRowsWanted);
    connect(m_refreshAction, &QAction::triggered, this, &RequisitionLineGrid::refreshWanted);
    connect(m_grid, &CellGrid::editEnded, m_model, &RequisitionLineModel::noteEdited);
    connect(m_grid, &CellGrid::cellsPasted, this,
            [this](const CellRange &range) { m_model->notePasted(range.top, range.bottom); });
    connect(m_grid, &CellGrid::currentCellMoved, this, [this](int row, int, int, int) {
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
    m_grid->setColumnChoices(RequisitionColumn::WorkAddr, m_model->hasLineRows() ? WorkAddrNames : QStringList());
}

void RequisitionLineGrid::onGridRightClick(const QPoint &globalPos)
{
    if (m_running)
        return;
    m_deleteRowsAction->setEnabled(hasLineRows());
    m_gridMenu->popup(globalPos);
}

void RequisitionLineGrid::insertRows()
{
    if (m_running)
        return;
    const int count = RowCountDialog::ask(this, 0);
    if (count <= 0)
        return;
    const CellGridStep step(m_grid);
    m_model->insertLines(count);
    offerWorkAddrChoices();
}

void RequisitionLineGrid::setRunning(bool running)
{
    m_running = running;
    m_grid->setEnabled(!running);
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
    m_grid->cells().removeRows(firstRow, count);
}
