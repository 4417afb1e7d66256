#include "orderlinerunner.h"

#include "ui/appcontext.h"
#include "ui/progressbox.h"
#include "ui/query.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinesworker.h"
#include "orders/ordermodify.h"
#include "orders/ordersubmit.h"
#include "orders/orderstore.h"
#include "ui/cellgrid.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

OrderLineRunner::OrderLineRunner(AppContext &context, OrderLinePageAccess page, QWidget *owner)
    : QObject(owner)
    , m_context(context)
    , m_page(std::move(page))
    , m_owner(owner)
{
    qRegisterMetaType<LineRunSummary>();
}

OrderLineRunner::~OrderLineRunner() = default;

QList<OrderRowData> OrderLineRunner::gridRows() const
{
    const CellGridModel &cells = m_page.grid->cells();
    QList<OrderRowData> rows;
    rows.reserve(cells.rows());
    for (int r = 1; r < cells.rows(); ++r) {
        OrderRowData row;
        row.row = r;
        for (int c = 0; c < cells.columns(); ++c)
            row.cells << cells.text(r, c);
        if (m_page.storedNo)
            row.storedNo = m_page.storedNo(r);
        rows << row;
    }
    return rows;
}

void OrderLineRunner::submit()
{
    if (isRunning())
        return;
    // The placeholder of an order without lines is no line to store.
    if (m_page.grid->rowCount() <= 1 || m_page.grid->text(1, 1) == NoLinesPlaceholder) {
        ShowMessageBox(m_owner, u"没有要录入的数据。"_s, MsgStyle::ExclamationOk);
        return;
    }
    if (ShowMessageBox(m_owner, u"是否确定录入信息？"_s, MsgStyle::ExclamationYesNo) != MsgAnswer::Yes)
        return;
    // Held before anything can process events again: a second press cannot start a second run.
    setRunning(true);
    ShowProgressBox(m_context.mainWindow);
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
    if (cells.rows() < 2 || cells.columns() < 2 || cells.text(1, 1) == NoLinesPlaceholder) {
        // An order without lines: start from ten empty rows under the title row.
        for (int r = cells.rows() - 1; r >= 1; --r)
            cells.splitCells(r, 1);
        cells.setRowCount(1);
        cells.setRowCount(11);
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
    ShowProgressBox(m_context.mainWindow);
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
    // The worker gets the session, the account and the clock: nothing of the shell.
    auto worker = std::make_unique<OrderLinesWorker>(mode, *m_context.db, m_context.user, m_context.clock, number,
                                                     gridRows());
    OrderLinesWorker *w = worker.get();
    const QString statusTitle =
        mode == OrderLinesWorker::Mode::Submit ? SubmitStatusColumnTitle : ModifyStatusColumnTitle;
    connect(w, &OrderLinesWorker::statusText, this, [this](const QString &text) { m_context.statusText(0, text); });
    connect(w, &OrderLinesWorker::progressText, this, [](const QString &text) { SetProgressBoxText(text); });
    connect(w, &OrderLinesWorker::stopped, this, &OrderLineRunner::onStopped);
    connect(w, &OrderLinesWorker::linesStarted, this, [this, statusTitle] { onLinesStarted(statusTitle); });
    connect(w, &OrderLinesWorker::rowDone, this, &OrderLineRunner::onRowDone);
    connect(w, &OrderLinesWorker::finished, this,
            [this, mode, number](const LineRunSummary &summary, const QString &failureText) {
                if (mode == OrderLinesWorker::Mode::Submit)
                    onSubmitFinished(summary);
                else
                    onModifyFinished(number, summary, failureText);
            });

    m_thread.reset(new QThread);
    m_thread->setObjectName(u"orderLines"_s);
    w->moveToThread(m_thread.get());
    m_worker = std::move(worker);
    m_thread->start();
    QMetaObject::invokeMethod(w, &OrderLinesWorker::run, Qt::QueuedConnection);
}

void OrderLineRunner::endThread()
{
    m_thread.reset();
    m_worker.reset();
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

void OrderLineRunner::paintRows(int firstRow, int lastRow, int color)
{
    CellGridModel &cells = m_page.grid->cells();
    if (firstRow > lastRow || cells.columns() < 2)
        return;
    cells.setBackColor(CellRange(firstRow, 1, lastRow, cells.columns() - 1), color);
}

void OrderLineRunner::onLinesStarted(const QString &statusTitle)
{
    CellGridModel &cells = m_page.grid->cells();
    paintRows(1, cells.rows() - 1, OrderRowColor::Plain);
    m_statusColumn = cells.columns();
    cells.setColumnCount(m_statusColumn + 1);
    cells.setText(0, m_statusColumn, statusTitle);
    cells.setColumnWidth(m_statusColumn, 80);
}

void OrderLineRunner::onRowDone(int row, int outcome, qint64 lineNo)
{
    QString text;
    int color = OrderRowColor::Plain;
    switch (LineOutcome(outcome)) {
    case LineOutcome::Stored: text = u"<成功>"_s; color = OrderRowColor::Stored; break;
    case LineOutcome::Failed: text = u"<失败>"_s; color = OrderRowColor::Failed; break;
    case LineOutcome::AlreadyStored: text = u"<已存在>"_s; color = OrderRowColor::AlreadyStored; break;
    case LineOutcome::NotSubmitted: text = u"<未提交>"_s; color = OrderRowColor::Failed; break;
    case LineOutcome::Unknown: text = u"<未知>"_s; color = OrderRowColor::AlreadyStored; break;
    case LineOutcome::None: return;
    }
    paintRows(row, row, color);
    if (m_statusColumn >= 0)
        m_page.grid->cells().setText(row, m_statusColumn, text);
    if (lineNo > 0 && m_page.rememberStoredNo && m_page.storedNo && !m_page.storedNo(row))
        m_page.rememberStoredNo(row, lineNo);
}

void OrderLineRunner::onStopped(const QString &text, int style)
{
    endThread();
    setRunning(false);
    HideProgressBox(m_context.mainWindow);
    ShowMessageBox(m_owner, text, style);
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

void OrderLineRunner::onSubmitFinished(const LineRunSummary &summary)
{
    endThread();
    setRunning(false);
    HideProgressBox(m_context.mainWindow);
    ShowMessageBox(m_owner, SubmitSummaryText(summary), MsgStyle::InformationOk);
    removeStatusColumn();
    paintRows(1, m_page.grid->rowCount() - 2, OrderRowColor::Plain);
    emit runEnded();
}

void OrderLineRunner::leaveModifyMode()
{
    removeStatusColumn();
    m_page.setModifyMode(false);
    paintRows(1, m_page.grid->rowCount() - 1, OrderRowColor::Plain);
    m_page.grid->setEditable(false);
}

void OrderLineRunner::onModifyFinished(const QString &orderNumber, const LineRunSummary &summary,
                                       const QString &failureText)
{
    endThread();
    setRunning(false);
    HideProgressBox(m_context.mainWindow);
    if (!failureText.isEmpty())
        ShowMessageBox(m_owner, failureText, MsgStyle::ExclamationOk);
    else
        ShowMessageBox(m_owner, ModifySummaryText(orderNumber, summary), MsgStyle::InformationOk);
    // The lines are stored either way: the run ends modify mode even when the lines could not be
    // read back for the history.
    leaveModifyMode();
    emit runEnded();
}
