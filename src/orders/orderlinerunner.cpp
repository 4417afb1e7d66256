#include "orderlinerunner.h"

#include "ui/appcontext.h"
#include "ui/progressbox.h"
#include "ui/query.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinemodel.h"
#include "orders/orderlinesworker.h"
#include "orders/ordermodify.h"
#include "orders/ordersubmit.h"
#include "orders/orderstore.h"
#include "ui/cellgrid.h"
#include "ui/cellgridhistory.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

OrderLineRunner::OrderLineRunner(AppContext &context, OrderLinePageAccess page, QWidget *owner)
    : QObject(owner)
    , m_context(context)
    , m_page(std::move(page))
    , m_owner(owner)
{
    connect(&m_lineRun, &LineRunner::statusText, this, [this](const QString &text) { m_context.statusText(0, text); });
    connect(&m_lineRun, &LineRunner::labelText, this, [](const QString &text) { SetProgressBoxText(text); });
    connect(&m_lineRun, &LineRunner::linesStarted, this, &OrderLineRunner::onLinesStarted);
    connect(&m_lineRun, &LineRunner::rowDone, this, &OrderLineRunner::onRowDone);
}

OrderLineRunner::~OrderLineRunner() = default;

QList<OrderRunLine> OrderLineRunner::runLines() const
{
    QList<OrderRunLine> lines;
    if (!m_page.lines)
        return lines;
    const QList<OrderLineItem> items = m_page.lines->lines();
    lines.reserve(items.size());
    for (const OrderLineItem &item : items)
        lines << item.runLine();
    return lines;
}

void OrderLineRunner::submit()
{
    if (isRunning())
        return;
    // The placeholder of an order without lines is no line to store.
    if (m_page.grid->rowCount() <= 1 || !m_page.lines->hasLineRows()) {
        ShowMessageBox(m_owner, u"没有要录入的数据。"_s, MsgStyle::ExclamationOk);
        return;
    }
    if (ShowMessageBox(m_owner, u"是否确定录入信息？"_s, MsgStyle::ExclamationYesNo) != MsgAnswer::Yes)
        return;
    // Held before anything can process events again: a second press cannot start a second run.
    setRunning(true);
    start(OrderLinesWorker::Mode::Submit, m_page.numberText());
}

void OrderLineRunner::detailButtonClicked()
{
    if (isRunning())
        return;
    CellGrid *grid = m_page.grid;
    CellGridModel &cells = grid->cells();
    if (!m_page.isModifyMode() && !mayEnterModifyMode())
        return;
    if (cells.rows() < 2 || cells.columns() < 2 || !m_page.lines->hasLineRows()) {
        // An order without lines: start from ten empty rows under the title row.
        m_page.lines->openEmptyRows(10);
        grid->setEditable(true);
        m_page.setModifyMode(true);
        return;
    }
    if (!m_page.isModifyMode()) {
        grid->setEditable(true);
        m_page.setModifyMode(true);
        return;
    }
    if (ShowMessageBox(m_owner, u"确认修改表单吗？"_s, MsgStyle::ExclamationOkCancel) != MsgAnswer::Ok)
        return;
    setRunning(true);
    if (m_context.user.Level < 4)
        ShowMessageBox(m_owner, ArrivedColumnNoticeText(m_context.user.Level), MsgStyle::InformationOk);
    start(OrderLinesWorker::Mode::Modify, m_page.numberText());
}

bool OrderLineRunner::mayEnterModifyMode()
{
    // A completed order refuses every later change: its lines are not opened for editing.
    // Other states are checked again when the changes are stored.
    const QString number = RemoveDeletedMark(m_page.numberText());
    if (!m_context.db || number.isEmpty())
        return true;
    const OrderStore::HeaderReading order = OrderStore::ReadHeader(*m_context.db, number);
    if (order.found() && order.header.New == ReviewState::Completed) {
        ShowMessageBox(m_owner, ModifyCheckTexts.completed, MsgStyle::ExclamationOk);
        return false;
    }
    return true;
}

void OrderLineRunner::start(OrderLinesWorker::Mode mode, const QString &number)
{
    m_mode = mode;
    // The work gets the session, the account, the clock and the typed lines: nothing of the
    // page. Its outcomes arrive here queued; how it ended is read once it has returned.
    auto worker = std::make_shared<OrderLinesWorker>(mode, *m_context.db, m_context.user, m_context.clock, number,
                                                     runLines());
    auto end = std::make_shared<OrderLinesEnd>();
    m_lineRun.start(
        m_context.mainWindow, [worker, end](const LineRunReport &report) { *end = worker->run(report); },
        [this, mode, number, end] {
            if (end->stop)
                onStopped(*end->stop);
            else if (mode == OrderLinesWorker::Mode::Submit)
                onSubmitFinished(end->summary);
            else
                onModifyFinished(number, end->summary, end->failureText);
        });
}

void OrderLineRunner::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    if (m_page.setRunControlsEnabled)
        m_page.setRunControlsEnabled(!running);
    m_page.grid->setEnabled(!running);
}

void OrderLineRunner::onLinesStarted()
{
    const QString statusTitle =
        m_mode == OrderLinesWorker::Mode::Submit ? SubmitStatusColumnTitle : ModifyStatusColumnTitle;
    CellGridModel &cells = m_page.grid->cells();
    // What the run stores cannot be undone on the page: the history ends (the edits still count
    // as unsaved until the run has stored every line).
    if (CellGridHistory *history = m_page.grid->history())
        history->forget();
    // Every row is stored or reported by the run: the edit marks go.
    m_page.lines->clearEditMarks();
    m_page.lines->setPaint(1, cells.rows() - 1, OrderLineModel::RowPaint::Plain);
    m_statusColumn = cells.columns();
    cells.setColumnCount(m_statusColumn + 1);
    cells.setText(0, m_statusColumn, statusTitle);
    cells.setColumnWidth(m_statusColumn, 80);
}

void OrderLineRunner::onRowDone(int row, int outcome, qint64 lineNo)
{
    const auto done = LineOutcome(outcome);
    if (done == LineOutcome::None)
        return;
    // The row's state, and with it its colour, follows the outcome.
    m_page.lines->settle(row, done, lineNo);
    CellGridModel &cells = m_page.grid->cells();
    if (m_statusColumn >= 0)
        cells.setText(row, m_statusColumn, OutcomeText(done));
    // A row that now stands for a stored line shows it as a load would: the line's number under
    // "标识", and for a line just submitted nothing arrived yet.
    if (const std::optional<qint64> stored = m_page.lines->storedNo(row)) {
        if (*stored > 0 && m_page.lines->isLine(row)) {
            cells.setText(row, OrderColumn::Heading, QString::number(*stored));
            if (m_mode == OrderLinesWorker::Mode::Submit && cells.text(row, OrderColumn::ToNum).trimmed().isEmpty())
                cells.setText(row, OrderColumn::ToNum, u"0"_s);
        }
    }
}

void OrderLineRunner::onStopped(const RunStop &stop)
{
    setRunning(false);
    m_page.lines->recomputeSummary(m_page.lines->isHardware());
    ShowMessageBox(m_owner, stop.text, stop.style);
    // A run stopped after some lines (the order changed on another workstation) keeps their
    // colours; the column of outcomes goes as at the end of every run.
    removeStatusColumn();
    emit runEnded();
}

void OrderLineRunner::removeStatusColumn()
{
    if (m_statusColumn < 0)
        return;
    m_page.grid->cells().removeColumns(m_statusColumn);
    m_statusColumn = -1;
}

namespace {

/// Every line of the run was stored (or found stored): nothing typed is left unsaved.
bool StoredEveryLine(const LineRunSummary &summary)
{
    return summary.failed == 0 && summary.notSubmitted == 0 && summary.unknown == 0;
}

} // namespace

void OrderLineRunner::markStoredIf(bool stored)
{
    CellGridHistory *history = m_page.grid->history();
    if (stored && history)
        history->clear();
}

void OrderLineRunner::onSubmitFinished(const LineRunSummary &summary)
{
    setRunning(false);
    // The totals over the lines as the run left them, before the summary box is read.
    m_page.lines->recomputeSummary(m_page.lines->isHardware());
    ShowMessageBox(m_owner, SubmitSummaryText(summary), MsgStyle::InformationOk);
    removeStatusColumn();
    m_page.lines->setPaint(1, m_page.grid->rowCount() - 2, OrderLineModel::RowPaint::Plain);
    markStoredIf(StoredEveryLine(summary));
    emit runEnded();
}

void OrderLineRunner::leaveModifyMode()
{
    removeStatusColumn();
    m_page.setModifyMode(false);
    m_page.lines->setPaint(1, m_page.grid->rowCount() - 1, OrderLineModel::RowPaint::Plain);
    m_page.grid->setEditable(false);
}

void OrderLineRunner::onModifyFinished(const QString &orderNumber, const LineRunSummary &summary,
                                       const QString &failureText)
{
    setRunning(false);
    if (!failureText.isEmpty())
        ShowMessageBox(m_owner, failureText, MsgStyle::ExclamationOk);
    else
        ShowMessageBox(m_owner, ModifySummaryText(orderNumber, summary), MsgStyle::InformationOk);
    // The lines are stored either way: the run ends modify mode even when the lines could not be
    // read back for the history.
    leaveModifyMode();
    markStoredIf(failureText.isEmpty() && StoredEveryLine(summary));
    emit runEnded();
}
