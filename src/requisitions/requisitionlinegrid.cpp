#include "requisitionlinegrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "orders/ordergridrules.h"
#include "orders/rowcountdialog.h"
#include "requisitions/requisitiongridrules.h"
#include "ui/cellgrid.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int White = RgbNumber(255, 255, 255);
constexpr int Blue = RgbNumber(0, 0, 255);
constexpr int Red = RgbNumber(255, 0, 0);
constexpr int StatusColumnWidth = 80;
constexpr int NoLinesRowHeight = 390;
constexpr int SummaryRowHeight = 36;
const QString StatusColumnTitle = u"状态"_s;

/// The summary row's heading, merged name cells and look (large bold blue on the highlight, read-only).
void LayOutSummaryRow(CellGridModel &cells, int summary)
{
    cells.setText(summary, RequisitionColumn::Heading, RequisitionSummaryHeading);
    cells.mergeCells(CellRange(summary, 1, summary, 4));
    const CellRange summaryCells(summary, 1, summary, RequisitionColumn::Text);
    cells.setBackColor(summaryCells, cells.highlightColor());
    cells.setFontSize(summaryCells, 20);
    cells.setFontStyle(summaryCells, CellFontStyle::Bold);
    cells.setTextColor(summaryCells, Blue);
    cells.setReadOnly(summaryCells, true);
    cells.setRowHeight(summary, SummaryRowHeight);
}

} // namespace

RequisitionLineGrid::RequisitionLineGrid(QWidget *parent)
    : QGroupBox(u"单据明细"_s, parent)
{
    setObjectName(u"分组框_单据明细"_s);
    QGroupBox *group = this;
    m_grid = new CellGrid(group);
    m_grid->setObjectName(u"高级表格2"_s);
    m_grid->setAccessibleName(u"单据明细"_s);
    m_grid->setEditable(false);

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
    connect(m_grid, &CellGrid::editEnded, this, [this] { recompute(); });
    connect(m_grid, &CellGrid::currentCellMoved, this, [this](int row, int, int, int) { onCurrentCellMoved(row); });
    connect(m_grid, &CellGrid::rightClicked, this,
            [this](int, int, const QPoint &globalPos) { onGridRightClick(globalPos); });
}


void RequisitionLineGrid::layOutColumns()
{
    CellGridModel &cells = m_grid->cells();
    cells.beginBulkUpdate();
    cells.reset(1, 1);
    cells.setText(0, 0, RequisitionHeadingTitle);
    for (const GridColumnSpec &column : ParseColumnLayout(RequisitionLayoutText)) {
        const int index = cells.columns();
        cells.setColumnCount(index + 1);
        cells.setText(0, index, column.title);
        cells.setColumnWidth(index, column.width);
    }
    cells.endBulkUpdate();
    m_grid->setColumnChoices(RequisitionColumn::WorkAddr, {});
    m_grid->setEditable(false);
    m_statusColumn = -1;
    m_highlightedRow = 0;
}

void RequisitionLineGrid::fillGrid(const QList<RequisitionLine> &lines)
{
    using namespace RequisitionColumn;
    CellGridModel &cells = m_grid->cells();
    cells.beginBulkUpdate();
    layOutColumns();
    const int count = int(lines.size());
    const int summary = count + 1;
    cells.setRowCount(count + 2);
    RequisitionTotals totals;
    for (int i = 0; i < count; ++i) {
        cells.setRowTexts(i + 1, RequisitionLineTexts(lines[i]));
        totals.add(lines[i]);
    }
    cells.setReadOnly(CellRange(1, Drawn, count, Drawn), true);
    LayOutSummaryRow(cells, summary);
    cells.setRowTexts(summary, totals.texts(), ItemNum);
    cells.endBulkUpdate();
    m_grid->setColumnChoices(WorkAddr, WorkAddrNames);
    m_grid->setEditable(true);
}

void RequisitionLineGrid::showNoLines()
{
    CellGridModel &cells = m_grid->cells();
    cells.beginBulkUpdate();
    layOutColumns();
    cells.setRowCount(2);
    const int last = cells.columns() - 1;
    cells.mergeCells(CellRange(1, 1, 1, last));
    cells.setRowHeight(1, NoLinesRowHeight);
    cells.setText(1, 1, RequisitionNoLinesText);
    cells.setTextColor(CellRange(1, 1), Red);
    cells.setFontSize(CellRange(1, 1), 36);
    cells.setAlignment(CellRange(1, 1), CellAlign::Center);
    cells.setReadOnly(CellRange(1, 1, 1, last), true);
    cells.endBulkUpdate();
    m_grid->setEditable(false);
}

bool RequisitionLineGrid::isSummaryRow(int row) const
{
    return row >= 1 && row < m_grid->rowCount() && m_grid->text(row, RequisitionColumn::Heading) == RequisitionSummaryHeading;
}

bool RequisitionLineGrid::hasLineRows() const
{
    return m_grid->rowCount() > 1 && m_grid->columnCount() > 1 && m_grid->text(1, 1) != RequisitionNoLinesText;
}

void RequisitionLineGrid::recompute()
{
    const CellGridModel &cells = m_grid->cells();
    const RecomputedCells computed = RecomputeRequisitionGrid(
        m_grid->rowCount(), [&cells](int row, int column) { return cells.text(row, column); });
    if (m_grid->columnCount() <= RequisitionColumn::Drawn)
        return;
    CellGridModel &model = m_grid->cells();
    for (const auto &[row, text] : computed.drawnByRow) {
        model.setText(row, RequisitionColumn::Drawn, text);
        // Computed: typing into it would be overwritten by the next edit.
        model.setReadOnly(CellRange(row, RequisitionColumn::Drawn), true);
    }
    if (computed.summaryRow > 0)
        m_grid->cells().setRowTexts(computed.summaryRow, computed.summaryTexts, RequisitionColumn::ItemNum);
}

void RequisitionLineGrid::paintRows(int firstRow, int lastRow, int color)
{
    const int last = m_grid->columnCount() - 1;
    if (firstRow < 1 || firstRow > lastRow || last < 1)
        return;
    m_grid->cells().setBackColor(CellRange(firstRow, 1, lastRow, last), color);
}

void RequisitionLineGrid::onCurrentCellMoved(int row)
{
    if (m_running)
        return;
    const int last = m_grid->rowCount() - 1;
    if (m_highlightedRow > 0 && m_highlightedRow < m_grid->rowCount() && !isSummaryRow(m_highlightedRow))
        paintRows(m_highlightedRow, m_highlightedRow, White);
    if (row >= 1 && row < last) {
        m_highlightedRow = row;
        paintRows(row, row, m_grid->cells().highlightColor());
    }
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
    using namespace RequisitionColumn;
    if (m_running)
        return;
    const int count = RowCountDialog::ask(this, 0);
    if (count <= 0)
        return;
    CellGridModel &cells = m_grid->cells();
    if (m_grid->isEditable() && hasLineRows() && isSummaryRow(m_grid->rowCount() - 1)) {
        cells.insertRows(m_grid->rowCount() - 1, count);
        recompute();
        return;
    }
    // The "no lines" message (or an empty grid): replaced by blank rows and a summary row.
    cells.beginBulkUpdate();
    if (cells.columns() != Count)
        layOutColumns();
    for (int r = cells.rows() - 1; r >= 1; --r)
        cells.splitCells(r, 1);
    cells.setRowCount(1);
    cells.setRowCount(count + 2);
    const int summary = count + 1;
    LayOutSummaryRow(cells, summary);
    cells.endBulkUpdate();
    m_grid->setColumnChoices(WorkAddr, WorkAddrNames);
    m_grid->setEditable(true);
    m_highlightedRow = 0;
    recompute();
}

void RequisitionLineGrid::appendStatusColumn()
{
    removeStatusColumn();
    CellGridModel &cells = m_grid->cells();
    m_statusColumn = cells.columns();
    cells.setColumnCount(m_statusColumn + 1);
    cells.setText(0, m_statusColumn, StatusColumnTitle);
    cells.setColumnWidth(m_statusColumn, StatusColumnWidth);
}

void RequisitionLineGrid::removeStatusColumn()
{
    if (m_statusColumn < 0)
        return;
    if (m_statusColumn < m_grid->columnCount())
        m_grid->cells().removeColumns(m_statusColumn);
    m_statusColumn = -1;
}

void RequisitionLineGrid::markRow(int row, int mark, qint64 lineNo)
{
    const RowMark rowMark = RowMark(mark);
    paintRows(row, row, RowMarkColor(rowMark));
    if (m_statusColumn >= 0)
        m_grid->setText(row, m_statusColumn, RowMarkText(rowMark));
    // From now on the row stands for the line stored for it.
    if (lineNo > 0 && m_grid->text(row, RequisitionColumn::Heading).isEmpty())
        m_grid->setText(row, RequisitionColumn::Heading, QString::number(lineNo));
}

void RequisitionLineGrid::setRunning(bool running)
{
    m_running = running;
    m_grid->setEnabled(!running);
    for (QPushButton *button : {m_storeLinesButton, m_modifyLinesButton, m_printButton})
        button->setEnabled(!running);
}

void RequisitionLineGrid::beginRunMarks()
{
    appendStatusColumn();
    paintRows(1, m_grid->rowCount() - 2, White);
}

void RequisitionLineGrid::endRunMarks()
{
    removeStatusColumn();
    paintRows(1, m_grid->rowCount() - 2, White);
    m_highlightedRow = 0;
}

void RequisitionLineGrid::removeRows(int firstRow, int count)
{
    m_grid->cells().removeRows(firstRow, count);
    m_highlightedRow = 0;
}

QList<RequisitionRowData> RequisitionLineGrid::rows(int firstRow, int lastRow) const
{
    QList<RequisitionRowData> rows;
    for (int r = firstRow; r <= lastRow; ++r) {
        RequisitionRowData row;
        row.row = r;
        for (int c = 0; c < RequisitionColumn::Count; ++c)
            row.cells << m_grid->text(r, c);
        rows << row;
    }
    return rows;
}
