/*
 * Ties the header fields to the line grid. Picking, listing, creating, modifying and deleting
 * requisitions go through a RequisitionStore on the UI thread. Storing, modifying and deleting
 * lines run on a LineRunner worker, whose progress, row outcomes and removed rows come back as
 * signals to the grid. m_shownNumber and m_shownHeader record what the grid shows, so a declined
 * "drop edits" question can put the header back. m_running, set through startRun and setRunning,
 * makes the other actions return at once while a run is under way. A run works on a copy of the
 * lines taken from the model before it starts.
 */
#include "requisitionpage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "accounts/accountcheck.h"
#include "accounts/levelrules.h"
#include "db/dbsession.h"
#include "requisitions/requisitionlines.h"
#include "ui/appcontext.h"
#include "ui/cellgrid.h"
#include "ui/cellgridhistory.h"
#include "ui/messagebox.h"
#include "ui/progressbox.h"
#include "ui/query.h"

using namespace Qt::StringLiterals;

namespace {

// These are the questions mayDropEdits asks, only when the grid holds unsaved edits.
const QString RefreshOverEditsQuestion = u"表格中有尚未提交的修改，刷新将放弃这些修改，是否继续？"_s;
const QString OpenOverEditsQuestion = u"表格中有尚未提交的修改，打开其他领料单将放弃这些修改，是否继续？"_s;
const QString NewOverEditsQuestion = u"表格中有尚未提交的修改，新建领料单将放弃这些修改，是否继续？"_s;

} // namespace

RequisitionPage::RequisitionPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(u"requisitionPage"_s);
    setWindowTitle(u"新建领料单"_s);

    m_header = new RequisitionHeaderFields(m_context.clock, this);
    // After the header's fields: Tab goes from the header down to the grid, as before.
    m_lines = new RequisitionLineGrid(this);
    // The grid reads its import column settings from the application's configuration directory.
    m_lines->setImportSettingsFile(context.configDir() + u"/ImportColumns.json"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_header, 0);
    layout->addWidget(m_lines, 1);
    connect(m_header, &RequisitionHeaderFields::listWanted, this,
            [this](RequisitionListColumn column, const QString &value) {
                // If the user keeps the edits, the header fields return to the requisition still
                // in the grid.
                if (mayDropEdits(OpenOverEditsQuestion))
                    listBy(column, value);
                else
                    m_header->showHeader(m_shownHeader); // the choice goes: the fields name what is shown
            });
    connect(m_header, &RequisitionHeaderFields::numberChosen, this, &RequisitionPage::openChosenNumber);
    connect(m_header, &RequisitionHeaderFields::numberEntered, this, &RequisitionPage::openEnteredNumber);
    connect(m_header, &RequisitionHeaderFields::newClicked, this, &RequisitionPage::startNewRequisition);
    connect(m_header, &RequisitionHeaderFields::createClicked, this, &RequisitionPage::createRequisition);
    connect(m_header, &RequisitionHeaderFields::modifyClicked, this, &RequisitionPage::modifyHeader);
    connect(m_lines, &RequisitionLineGrid::storeClicked, this, &RequisitionPage::storeLines);
    connect(m_lines, &RequisitionLineGrid::modifyClicked, this, &RequisitionPage::modifyLines);
    connect(m_lines, &RequisitionLineGrid::printClicked, this, &RequisitionPage::printRequested);
    connect(m_lines, &RequisitionLineGrid::deleteRowsWanted, this, &RequisitionPage::deleteRows);
    connect(m_lines, &RequisitionLineGrid::refreshWanted, this, &RequisitionPage::refresh);

    // The worker's signals reach the UI thread here: linesStarted clears old marks, rowDone marks
    // a row, rowRemoved takes a row out, and progress updates both the status bar and the
    // ProgressBox.
    m_runner = new LineRunner(this);
    connect(m_runner, &LineRunner::linesStarted, m_lines, &RequisitionLineGrid::beginRunMarks);
    connect(m_runner, &LineRunner::progress, this, [this](const QString &text) {
        m_context.statusText(0, text);
        SetProgressBoxText(text);
    });
    connect(m_runner, &LineRunner::rowDone, m_lines, &RequisitionLineGrid::markRow);
    connect(m_runner, &LineRunner::rowRemoved, m_lines, &RequisitionLineGrid::removeRow);
}

RequisitionPage::~RequisitionPage() = default;

// --- header -----------------------------------------------------------------------------------

void RequisitionPage::openFromMenu()
{
    if (m_opening)
        return;
    // Showing the page may come back here (the tab's own signal): the listing runs once.
    const QScopedValueRollback opening(m_opening, true);
    // When a number is already chosen, the page is only shown and nothing is listed or reloaded.
    if (field(Field::OrderId)->count() > 0 && field(Field::OrderId)->currentIndex() >= 0) {
        emit pageWanted();
        return;
    }
    // listInto hides this ProgressBox on each of its paths.
    OpenProgressBoxAtStart(m_context.mainWindow, DefaultProgressText);
    emit pageWanted();
    layOutColumns();
    // An empty value lists every requisition by project name, and it shows no "not found" message
    // when there are none.
    listBy(RequisitionListColumn::ProjectName, QString());
}

void RequisitionPage::openForSearch()
{
    openFromMenu();
    QComboBox *project = field(Field::ProjectName);
    project->setFocus(Qt::ShortcutFocusReason);
    // Selecting the text lets the user type over the current project name at once.
    project->lineEdit()->selectAll();
}

bool RequisitionPage::listBy(RequisitionListColumn column, const QString &value, bool exact)
{
    // A listing chosen from the header drops the number list open, with the general "not found"
    // text.
    return listInto(column, value, exact, u"找不到对应记录！"_s, true);
}

bool RequisitionPage::openEnteredNumber(const QString &text)
{
    const QString number = text.trimmed();
    // A second Enter while the first still loads (its ProgressBox pause lets keys through)
    // starts nothing.
    if (m_running || m_openingEntered || number.isEmpty())
        return false;
    // The flag is reset when the function returns, on every path.
    const QScopedValueRollback opening(m_openingEntered, true);
    QComboBox *numbers = field(Field::OrderId);
    // The requisition on screen (a number of the list is chosen, and shown, as soon as Enter
    // confirms it): loading it again would drop the lines typed into it.
    if (selectedNumber().compare(number, Qt::CaseInsensitive) == 0) {
        numbers->lineEdit()->selectAll();
        return false;
    }
    if (!mayDropEdits(OpenOverEditsQuestion))
        return false;
    OpenProgressBoxAtStart(m_context.mainWindow, DefaultProgressText);
    // An entered number is an exact match; the list stays closed and a different "not found" text
    // is used.
    const bool loaded =
        listInto(RequisitionListColumn::OrderId, number, true, u"找不到相关订单数据！"_s, false);
    // The next scan replaces the number instead of being appended to it.
    numbers->lineEdit()->selectAll();
    return loaded;
}

bool RequisitionPage::listInto(RequisitionListColumn column, const QString &value, bool exact,
                               const QString &notFound, bool dropDown)
{
    // Every early return hides the ProgressBox its callers opened.
    if (!m_context.db || !m_context.db->isOpen()) {
        HideProgressBox(m_context.mainWindow);
        return false;
    }
    RequisitionStore store(*m_context.db);
    const RequisitionListing listing = store.list(column, value, exact);
    if (!listing.ok) {
        HideProgressBox(m_context.mainWindow);
        // Also for the listing of every requisition: a failure is never shown as an empty list.
        ReportDbError(this, u"查询失败！\r\n"_s, listing.error);
        return false;
    }
    if (listing.headers.isEmpty()) {
        HideProgressBox(m_context.mainWindow);
        if (!value.isEmpty())
            ShowMessageBox(this, notFound, MsgStyle::ExclamationOk);
        return false;
    }
    // The listing fills the number list, and loadSelected then loads whichever number it leaves
    // chosen.
    m_header->showListing(listing.headers);
    HideProgressBox(m_context.mainWindow);
    const bool loaded = loadSelected();
    if (dropDown)
        m_header->showNumberList();
    return loaded;
}

bool RequisitionPage::startNewRequisition()
{
    if (m_running || !mayDropEdits(NewOverEditsQuestion))
        return false;
    // A new requisition starts with today's date in yyyy-MM-dd form from the context's clock.
    m_header->clearForNew(m_context.clock().date().toString(u"yyyy-MM-dd"_s));
    layOutColumns();
    m_shownNumber.clear();
    // With the shown state cleared, a later declined question restores empty header fields.
    m_shownHeader = RequisitionHeader();
    QComboBox *project = field(Field::ProjectName);
    project->setFocus(Qt::OtherFocusReason);
    return true;
}

void RequisitionPage::createRequisition()
{
    if (m_running)
        return;
    const RequisitionHeader typed = m_header->headerFromFields();
    // Missing fields are reported before the account is checked or the database is touched.
    const QString missing = MissingHeaderFieldMessage(typed);
    if (!missing.isEmpty()) {
        ShowMessageBox(this, missing, MsgStyle::ExclamationOk);
        return;
    }
    const AccountCheck allowed = CheckCurrentAccount(m_context, Operation::CreateRequisition);
    if (!allowed.passed()) {
        ShowMessageBox(this, allowed.message, allowed.style);
        return;
    }
    if (!m_context.db)
        return;
    if (ShowMessageBox(this, RequisitionCreationQuestion(typed, m_context.config.OrderPID), MsgStyle::QuestionYesNo)
        != MsgAnswer::Yes)
        return;
    RequisitionStore store(*m_context.db);
    // The store reports duplicates and each failing step separately; only Created goes on.
    const RequisitionCreation created = store.create(typed, m_context.config.OrderPID, m_context.timestamp());
    using Outcome = RequisitionCreation::Outcome;
    switch (created.outcome) {
    case Outcome::Duplicate:
        ShowMessageBox(this, u"该领料单已存在，请重新选择时间。"_s, MsgStyle::ExclamationOk);
        return;
    case Outcome::DuplicateCheckFailed:
        ReportDbError(this, u"新增领料单查询记录失败！\r\n"_s, created.error);
        return;
    case Outcome::NumberReadFailed:
        ReportDbError(this, u"新增领料单查询标识失败！\r\n"_s, created.error);
        return;
    case Outcome::InsertFailed:
        ReportDbError(this, u"新增领料单失败！\r\n"_s, created.error);
        return;
    case Outcome::Created:
        break;
    }
    ShowMessageBox(this, u"新增领料单成功。"_s, MsgStyle::InformationOk);
    // The new requisition becomes the chosen one, so that lines stored next go into it and not
    // into the one shown before.
    listBy(RequisitionListColumn::OrderId, created.orderId, true);
}

void RequisitionPage::modifyHeader()
{
    if (m_running)
        return;
    // The header is changed as the fields now read, for the number chosen in the list.
    const QString number = selectedNumber();
    if (number.isEmpty())
        return;
    if (ShowMessageBox(this, u"是否修改【"_s + number + u"】的主体信息？"_s, MsgStyle::ExclamationYesNo)
        != MsgAnswer::Yes)
        return;
    // The account is verified only after the user has confirmed.
    if (!m_context.db || !VerifyCurrentAccount(m_context, this, Operation::ModifyRequisitionHeader))
        return;
    RequisitionStore store(*m_context.db);
    const RequisitionChange change = store.modifyHeader(number, m_header->headerFromFields());
    using Outcome = RequisitionChange::Outcome;
    switch (change.outcome) {
    case Outcome::Done:
        ShowMessageBox(this, u"修改领料单主体信息成功！"_s, MsgStyle::InformationOk);
        return;
    case Outcome::NotFound:
        ShowMessageBox(this, u"找不到领料单【"_s + number + u"】！"_s, MsgStyle::ExclamationOk);
        return;
    case Outcome::QueryFailed:
        ReportDbError(this, u"查询失败！\r\n"_s, change.error);
        return;
    case Outcome::HeaderFailed:
    case Outcome::LinesFailed:
        ReportDbError(this, u"修改领料单主体信息失败！\r\n"_s, change.error);
        return;
    }
}

void RequisitionPage::deleteRequisition()
{
    if (m_running)
        return;
    const QString number = selectedNumber();
    if (number.isEmpty())
        return;
    // The page is brought forward first, so the question appears over it.
    emit pageWanted();
    if (ShowMessageBox(this,
                       u"是否永久性删除领料单【"_s + number + u"】？\r\n*提示：次操作不可逆，删除后不可恢复。"_s,
                       MsgStyle::ExclamationYesNo)
        != MsgAnswer::Yes)
        return;
    if (!VerifyCurrentAccount(m_context, this, Operation::DeleteRequisition) || !m_context.db)
        return;
    RequisitionStore store(*m_context.db);
    const RequisitionChange change = store.remove(number);
    using Outcome = RequisitionChange::Outcome;
    switch (change.outcome) {
    case Outcome::QueryFailed:
        ReportDbError(this, u"删除领料单前查询失败！\r\n"_s, change.error);
        return;
    case Outcome::NotFound:
        ShowMessageBox(this, u"单据号不存在！"_s, MsgStyle::ExclamationOk);
        return;
    case Outcome::HeaderFailed:
        ReportDbError(this, u"删除领料单主体信息失败！\r\n"_s, change.error);
        return;
    case Outcome::LinesFailed:
        ReportDbError(this, u"删除领料单明细失败！\r\n"_s, change.error);
        return;
    case Outcome::Done:
        break;
    }
    ShowMessageBox(this, u"删除领料单成功！"_s, MsgStyle::InformationOk);
    // After the number leaves the list, the next chosen one is loaded, or else the grid is reset
    // to its bare columns.
    m_header->removeSelectedNumber();
    // With nothing left to show, the deleted requisition's lines leave the screen all the same.
    if (!selectedNumber().isEmpty())
        loadSelected();
    else
        layOutColumns();
}

bool RequisitionPage::mayDropEdits(const QString &question)
{
    return !m_lines->hasUnsavedEdits()
           || ShowMessageBox(this, question, MsgStyle::ExclamationYesNo) == MsgAnswer::Yes;
}

bool RequisitionPage::refresh()
{
    if (m_running || !mayDropEdits(RefreshOverEditsQuestion))
        return false;
    return loadSelected();
}

void RequisitionPage::openChosenNumber()
{
    if (m_running)
        return;
    if (!mayDropEdits(OpenOverEditsQuestion)) {
        // The list chose another number already: the requisition on screen stays the chosen one,
        // so that what is stored next goes to it.
        QComboBox *numbers = field(Field::OrderId);
        // Blocking signals keeps setCurrentIndex from emitting numberChosen back into this slot.
        // If the shown number is not in the list, findText gives -1 and the selection is cleared.
        const QSignalBlocker blocker(numbers);
        numbers->setCurrentIndex(numbers->findText(m_shownNumber));
        return;
    }
    loadSelected();
}

bool RequisitionPage::loadSelected()
{
    const QString number = selectedNumber();
    if (number.isEmpty() || !m_context.db || !m_context.db->isOpen())
        return false;
    // The box is hidden explicitly on every path before a message appears or the grid is filled.
    ProgressBoxScope progressBox(m_context.mainWindow, true);
    RequisitionStore store(*m_context.db);
    const RequisitionLoad load = store.load(number);
    using Outcome = RequisitionLoad::Outcome;
    switch (load.outcome) {
    case Outcome::HeaderQueryFailed:
        progressBox.hide();
        ReportDbError(this, u"查询领料单主体信息失败！\r\n"_s, load.error);
        return false;
    case Outcome::NotFound:
        progressBox.hide();
        ShowMessageBox(this, u"找不到相应单据号！"_s, MsgStyle::ExclamationOk);
        return false;
    case Outcome::NotUnique:
        progressBox.hide();
        ShowMessageBox(this, u"有2个或更多个相同单据号存在！"_s, MsgStyle::ExclamationOk);
        return false;
    case Outcome::NumberMismatch:
        progressBox.hide();
        ShowMessageBox(this, u"订单编号不存在！"_s, MsgStyle::ExclamationOk);
        return false;
    case Outcome::LinesQueryFailed:
    case Outcome::Loaded:
        break;
    }
    // The header is shown even when the lines query failed; in that case the grid and
    // m_shownNumber keep their earlier state.
    m_header->showHeader(load.header);
    if (load.outcome == Outcome::LinesQueryFailed) {
        progressBox.hide();
        ReportDbError(this, u"查询领料单主体信息失败！\r\n"_s, load.error);
        return false;
    }
    progressBox.hide();
    // A requisition without lines gets the read-only placeholder row instead of an empty grid.
    if (load.lines.isEmpty())
        m_lines->showNoLines();
    else
        m_lines->fillGrid(load.lines);
    // The shown number and header change only after a complete load.
    m_shownNumber = number;
    m_shownHeader = load.header;
    emit requisitionLoaded(number);
    return true;
}

void RequisitionPage::setRunning(bool running)
{
    m_running = running;
    if (!running)
        m_context.statusText(0, QString());
    m_lines->setRunning(running);
    // Besides the grid, the create and modify-header buttons are disabled for the length of the
    // run.
    for (QPushButton *button : {createButton(), modifyHeaderButton()})
        button->setEnabled(!running);
}

namespace {

/// The callbacks of a run on the worker: outcomes go to the page through the report, the
/// session and the clock are the only other things the run touches.
LineRunCallbacks WorkerCallbacks(const LineRunReport &report, DbSession &db, const Clock &clock)
{
    // The report is captured by reference, so these callbacks may only be called inside the work
    // function, while the report is alive. The mark travels as an int, and the run stops between
    // rows once the session is closed. The clock is copied, so stamps come from the worker's own
    // copy.
    LineRunCallbacks cb;
    cb.progress = [&report](const QString &text) { report.progress(text); };
    cb.rowDone = [&report](int row, RowMark mark, qint64 lineNo) { report.rowDone(row, int(mark), lineNo); };
    cb.keepGoing = [&db] { return db.isOpen(); };
    cb.timestamp = [clock] { return MakeTimestampText(clock); };
    return cb;
}

} // namespace

bool RequisitionPage::startRun(LineRunner::Work work, std::function<void()> finish)
{
    // What a run stores or deletes on the server cannot be undone on the page.
    m_lines->endHistory();
    setRunning(true);
    // The running state is cleared before finish runs, so whatever finish loads or shows happens
    // on an idle page.
    return m_runner->start(m_context.mainWindow, std::move(work), [this, finish = std::move(finish)] {
        setRunning(false);
        finish();
    });
}

void RequisitionPage::storeLines()
{
    if (m_running)
        return;
    const QString number = selectedNumber();
    if (number.isEmpty()) {
        ShowMessageBox(this, u"请选择目标单据编号！"_s, MsgStyle::ExclamationOk);
        return;
    }
    if (ShowMessageBox(this, u"是否要录入领料单信息到订单号【"_s + number + u"】？"_s, MsgStyle::ExclamationYesNo)
        != MsgAnswer::Yes)
        return;
    if (!m_context.db || !VerifyCurrentAccount(m_context, this, Operation::StoreRequisitionLines))
        return;
    // Shared between the worker, which writes it, and the finish callback, which reads it after
    // the run.
    struct Outcome
    {
        LineLookup header;
        StoreRunResult result;
    };
    auto outcome = std::make_shared<Outcome>();
    DbSession &db = *m_context.db;
    const Clock clock = m_context.clock;
    // Header values and lines are copied on the UI thread before the run, so the worker never
    // reads widgets.
    const RequisitionHeader typed = m_header->headerFromFields();
    const QString projectName = typed.ProjectName;
    const QString className = typed.ClassName;
    const QList<RequisitionLineItem> lines = m_lines->model().lines();
    startRun(
        [outcome, session = &db, clock, number, projectName, className, lines](const LineRunReport &report) {
            DbSession &db = *session;
            RequisitionStore store(db);
            // If the requisition lookup by project and team fails, no line is touched and
            // linesStarted is not emitted, so no row gets a mark.
            outcome->header = store.findByProjectAndTeam(projectName, className);
            if (!outcome->header.ok)
                return;
            report.linesStarted();
            outcome->result = StoreRequisitionLines(store, number, lines, WorkerCallbacks(report, db, clock));
        },
        [this, outcome] {
            if (!outcome->header.ok) {
                ReportDbError(this, u"录入领料单明细记录失败！\r\n"_s, outcome->header.error);
                return;
            }
            const StoreRunResult &result = outcome->result;
            // A stopped run keeps its marks on screen, so the rows marked <未提交> show what storing
            // again will store.
            if (result.stoppedAtRow > 0) {
                ShowMessageBox(this,
                               u"录入领料单明细查询失败，错误位于："_s + QString::number(result.stoppedAtRow)
                                   + u"行。\r\n"_s + u"成功："_s + QString::number(result.inserted) + u"  存在："_s
                                   + QString::number(result.existing) + u"  未提交："_s
                                   + QString::number(result.notSubmitted)
                                   + u"（标为<未提交>的行没有保存，可再次录入）\r\n"_s + result.error,
                               MsgStyle::StopOk);
                return;
            }
            ShowMessageBox(this, StoreSummaryText(result), MsgStyle::InformationOk);
            m_lines->endRunMarks();
            // The grid's lines count as stored only when no line failed.
            if (result.failed == 0)
                m_lines->markStored();
        });
}

void RequisitionPage::modifyLines()
{
    if (m_running)
        return;
    const QString number = selectedNumber();
    if (number.isEmpty()) {
        ShowMessageBox(this, u"请选择订单编号！"_s, MsgStyle::ExclamationOk);
        return;
    }
    if (ShowMessageBox(this,
                       u"确定要修改【"_s + number
                           + u"】领料单明细吗？\r\n*提示：修改将会连同应领取数量和已领取数量一起修改。"_s,
                       MsgStyle::ExclamationYesNo)
        != MsgAnswer::Yes)
        return;
    if (!m_context.db || !VerifyCurrentAccount(m_context, this, Operation::ModifyRequisitionLines))
        return;
    auto result = std::make_shared<ModifyRunResult>();
    DbSession &db = *m_context.db;
    const Clock clock = m_context.clock;
    const QList<RequisitionLineItem> lines = m_lines->model().lines();
    // The modify run emits no linesStarted, so the status column is shown here before it starts.
    m_lines->showStatusColumn();
    startRun(
        [result, session = &db, clock, number, lines](const LineRunReport &report) {
            DbSession &db = *session;
            RequisitionStore store(db);
            *result = ModifyRequisitionLines(store, number, lines, WorkerCallbacks(report, db, clock));
        },
        [this, result] {
            // The user's answer in the summary box decides whether the lines are reloaded from the
            // server.
            const int answer = ShowMessageBox(this, ModifySummaryText(*result), MsgStyle::InformationOk | 4);
            m_lines->endRunMarks();
            if (result->updateFailed == 0 && result->insertFailed == 0)
                m_lines->markStored();
            if (answer == MsgAnswer::Yes)
                loadSelected();
        });
}

void RequisitionPage::deleteRows()
{
    if (m_running || !m_lines->hasLineRows())
        return;
    const CellRange selection = grid()->selectedRange();
    if (!selection.isValid())
        return;
    // The summary row is no line: it stays.
    QList<RequisitionLineItem> lines = m_lines->model().lines(selection.top, selection.bottom);
    if (lines.isEmpty())
        return;
    const int first = lines.first().row;
    const int count = int(lines.size());
    const RequisitionLine &top = lines.first().values;
    const QString item = u"是否删除条目【"_s + top.ItemName + u"("_s + top.ItemId + u")】"_s;
    // For example, three selected lines ask "…等3条记录？" and name only the top line's item.
    const QString question =
        (count == 1 ? QString(item + u"记录？"_s) : QString(item + u"等"_s + QString::number(count) + u"条记录？"_s))
        + u"\r\n*点击[是]将同步删除服务器数据，点击[否]只删除表单数据，点击[取消]不做任何操作。"_s;
    const int answer = ShowMessageBox(this, question, MsgStyle::ExclamationYesNoCancel);
    if (answer == MsgAnswer::No) {
        // Only the page's rows go: the user can undo it.
        const CellGridStep step(grid());
        m_lines->removeRows(first, count);
        m_lines->recompute();
        return;
    }
    // Cancel, or a closed box, does nothing; Yes still needs a database and a verified account.
    if (answer != MsgAnswer::Yes || !m_context.db || !VerifyCurrentAccount(m_context, this, Operation::DeleteRequisitionLines))
        return;

    // Bottom first: a row that leaves the grid never moves the rows still to come.
    std::reverse(lines.begin(), lines.end());
    auto result = std::make_shared<DeleteRunResult>();
    DbSession &db = *m_context.db;
    const Clock clock = m_context.clock;
    const QString number = selectedNumber();
    startRun(
        [result, session = &db, clock, number, lines](const LineRunReport &report) {
            DbSession &db = *session;
            RequisitionStore store(db);
            *result = DeleteRequisitionRows(
                store, number, lines, WorkerCallbacks(report, db, clock), [&report](int row) { report.rowRemoved(row); },
                {});
        },
        [this, result] {
            // The totals are recomputed once, after all removed rows have left the grid.
            m_lines->recompute();
            // Each refused deletion in turn, then how the run ended.
            for (const QString &text : result->failureTexts)
                ShowMessageBox(this, text, MsgStyle::ExclamationOk);
            if (!result->stopText.isEmpty()) {
                ShowMessageBox(this, result->stopText, MsgStyle::ExclamationOk);
                return;
            }
            ShowMessageBox(this, DeleteSummaryText(*result), MsgStyle::InformationOk);
        });
}
