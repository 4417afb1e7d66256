#include "requisitionpage.h"

#include <limits>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include "accounts/accountcheck.h"
#include "accounts/levelrules.h"
#include "orders/calendarpopup.h"
#include "orders/ordergridrules.h"
#include "orders/rowcountdialog.h"
#include "orders/textinputdialog.h"
#include "requisitions/requisitiongridrules.h"
#include "requisitions/requisitionlines.h"
#include "ui/appcontext.h"
#include "ui/cellgrid.h"
#include "ui/headerfield.h"
#include "ui/messagebox.h"
#include "ui/query.h"
#include "ui/progressbox.h"
#include "db/dbsession.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Blue = RgbNumber(0, 0, 255);
constexpr int Red = RgbNumber(255, 0, 0);
constexpr int StatusColumnWidth = 80;
constexpr int NoLinesRowHeight = 390;
constexpr int SummaryRowHeight = 36;
const QString StatusColumnTitle = u"状态"_s;

bool IsEnterKey(const QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

/// Keys with which a combo box would step to another entry of its list without opening it.
bool IsStepKey(const QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->modifiers() & Qt::AltModifier)
        return false;
    return key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp
           || key->key() == Qt::Key_PageDown;
}

void AddDistinct(QComboBox *combo, const QString &value)
{
    if (combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        combo->addItem(value);
}

} // namespace

RequisitionPage::RequisitionPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(u"requisitionPage"_s);
    setWindowTitle(u"新建领料单"_s);

    auto *headerGroup = new QGroupBox(u"领料单录入"_s, this);
    headerGroup->setObjectName(u"分组框_领料单录入"_s);
    buildHeaderGroup(headerGroup);
    // After the header's fields: Tab goes from the header down to the grid, as before.
    m_lines = new RequisitionLineGrid(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(headerGroup, 0);
    layout->addWidget(m_lines, 1);
    connect(m_lines, &RequisitionLineGrid::storeClicked, this, &RequisitionPage::storeLines);
    connect(m_lines, &RequisitionLineGrid::modifyClicked, this, &RequisitionPage::modifyLines);
    connect(m_lines, &RequisitionLineGrid::printClicked, this, &RequisitionPage::printRequested);
    connect(m_lines, &RequisitionLineGrid::deleteRowsWanted, this, &RequisitionPage::deleteRows);
    connect(m_lines, &RequisitionLineGrid::refreshWanted, this, &RequisitionPage::loadSelected);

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

void RequisitionPage::buildHeaderGroup(QGroupBox *group)
{
    struct FieldSpec
    {
        Field which;
        const char16_t *objectName;
        const char16_t *label;
        int row;
        int pair;
        int span;
    };
    static const FieldSpec specs[] = {
        {Field::ProjectName, u"组合框_领料单_工程名", u"工程名称：", 0, 0, 1},
        {Field::ClassName, u"组合框_领料单_班组名", u"班组：", 0, 1, 1},
        {Field::OrderId, u"组合框_领料单_单据编号", u"领料单编号：", 0, 2, 1},
        {Field::MakeRole, u"组合框_领料单_制单人", u"制单人：", 1, 0, 1},
        {Field::PersonRole, u"组合框_领料单_班组负责人", u"班组负责人：", 1, 1, 1},
        {Field::MakeDate, u"组合框_领料单_制单日期", u"制单日期：", 1, 2, 1},
        {Field::Text, u"组合框_领料单_备注", u"备注：", 2, 0, 2},
    };
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    for (const FieldSpec &spec : specs) {
        const QString label = QString::fromUtf16(spec.label);
        QComboBox *combo = MakeHeaderField(QString::fromUtf16(spec.objectName), label, 8, group);
        m_watchers[size_t(spec.which)] = new HeaderFieldWatcher(combo);
        m_fields[size_t(spec.which)] = combo;

        auto *caption = new QLabel(label, group);
        caption->setBuddy(combo);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, spec.row, spec.pair * 2);
        grid->addWidget(combo, spec.row, spec.pair * 2 + 1, 1, spec.span * 2 - 1);
    }
    // The gestures of this header (see eventFilter), watched once every field exists.
    for (QComboBox *combo : m_fields) {
        combo->installEventFilter(this);
        combo->lineEdit()->installEventFilter(this);
    }
    for (int pair = 0; pair < 3; ++pair) {
        grid->setColumnStretch(pair * 2, 0);
        grid->setColumnStretch(pair * 2 + 1, 1);
    }

    m_createButton = new QPushButton(u"录入新领料单(&S)"_s, group);
    m_createButton->setObjectName(u"createRequisitionButton"_s);
    m_modifyHeaderButton = new QPushButton(u"修改(&E)"_s, group);
    m_modifyHeaderButton->setObjectName(u"modifyRequisitionButton"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_createButton);
    buttons->addWidget(m_modifyHeaderButton);
    grid->addLayout(buttons, 2, 4, 1, 2);

    connect(m_createButton, &QPushButton::clicked, this, &RequisitionPage::createRequisition);
    connect(m_modifyHeaderButton, &QPushButton::clicked, this, &RequisitionPage::modifyHeader);
    // A choice from a list, never text typed to match an entry.
    const auto onChoice = [this](Field which, auto action) {
        QComboBox *combo = field(which);
        connect(m_watchers[size_t(which)], &HeaderFieldWatcher::chosen, this,
                [combo, action](int index) { action(combo->itemText(index)); });
    };
    onChoice(Field::ProjectName, [this](const QString &text) { listBy(RequisitionListColumn::ProjectName, text); });
    onChoice(Field::ClassName, [this](const QString &text) { listBy(RequisitionListColumn::ClassName, text); });
    onChoice(Field::PersonRole, [this](const QString &text) { listBy(RequisitionListColumn::PersonRole, text); });
    onChoice(Field::OrderId, [this](const QString &) { loadSelected(); });
    // A number typed to match an entry and confirmed with Enter selects that entry: it is shown at
    // once, so that the operations never act on another requisition than the one on screen.
    connect(field(Field::OrderId), &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && !m_watchers[size_t(Field::OrderId)]->isListOpen())
            loadSelected();
    });
}

bool RequisitionPage::eventFilter(QObject *watched, QEvent *event)
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        QComboBox *combo = m_fields[i];
        if (watched != combo && watched != combo->lineEdit())
            continue;
        const Field which = Field(i);
        switch (event->type()) {
        case QEvent::KeyPress:
            if (watched == combo && IsStepKey(event))
                return true;
            break;
        case QEvent::KeyRelease:
            if (watched == combo && which == Field::ClassName && IsEnterKey(event)
                && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
                listBy(RequisitionListColumn::ClassName, combo->currentText().trimmed());
                return true;
            }
            if (watched == combo && which == Field::OrderId && IsEnterKey(event)
                && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
                openEnteredNumber(combo->currentText());
                return true;
            }
            break;
        case QEvent::MouseButtonDblClick:
            if (watched != combo->lineEdit())
                break;
            if (which == Field::ProjectName || which == Field::Text) {
                TextInputDialog::editField(combo);
                return true;
            }
            if (which == Field::MakeDate) {
                CalendarPopup::popUpFor(combo, m_context.clock);
                return true;
            }
            break;
        default:
            break;
        }
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- header -----------------------------------------------------------------------------------

QString RequisitionPage::selectedNumber() const
{
    QComboBox *numbers = field(Field::OrderId);
    return numbers->currentIndex() >= 0 ? numbers->itemText(numbers->currentIndex()) : QString();
}

RequisitionHeader RequisitionPage::headerFromFields() const
{
    RequisitionHeader h;
    h.ProjectName = field(Field::ProjectName)->currentText();
    h.ClassName = field(Field::ClassName)->currentText();
    h.OrderId = selectedNumber();
    h.MakeRole = field(Field::MakeRole)->currentText();
    h.PersonRole = field(Field::PersonRole)->currentText();
    h.DateReg = field(Field::MakeDate)->currentText();
    h.Text = field(Field::Text)->currentText();
    return h;
}

void RequisitionPage::openFromMenu()
{
    if (m_opening)
        return;
    // Showing the page may come back here (the tab's own signal): the listing runs once.
    const QScopedValueRollback opening(m_opening, true);
    if (field(Field::OrderId)->count() > 0 && field(Field::OrderId)->currentIndex() >= 0) {
        emit pageWanted();
        return;
    }
    OpenProgressBoxAtStart(m_context.mainWindow, DefaultProgressText);
    emit pageWanted();
    layOutColumns();
    listBy(RequisitionListColumn::ProjectName, QString());
}

void RequisitionPage::openForSearch()
{
    openFromMenu();
    QComboBox *project = field(Field::ProjectName);
    project->setFocus(Qt::ShortcutFocusReason);
    project->lineEdit()->selectAll();
}

bool RequisitionPage::listBy(RequisitionListColumn column, const QString &value, bool exact)
{
    return listInto(column, value, exact, u"找不到对应记录！"_s, true);
}

bool RequisitionPage::openEnteredNumber(const QString &text)
{
    const QString number = text.trimmed();
    // A second Enter while the first still loads (its ProgressBox pause lets keys through)
    // starts nothing.
    if (m_running || m_openingEntered || number.isEmpty())
        return false;
    const QScopedValueRollback opening(m_openingEntered, true);
    QComboBox *numbers = field(Field::OrderId);
    // The requisition on screen (a number of the list is chosen, and shown, as soon as Enter
    // confirms it): loading it again would drop the lines typed into it.
    if (selectedNumber().compare(number, Qt::CaseInsensitive) == 0) {
        numbers->lineEdit()->selectAll();
        return false;
    }
    OpenProgressBoxAtStart(m_context.mainWindow, DefaultProgressText);
    const bool loaded =
        listInto(RequisitionListColumn::OrderId, number, true, u"找不到相关订单数据！"_s, false);
    // The next scan replaces the number instead of being appended to it.
    numbers->lineEdit()->selectAll();
    return loaded;
}

bool RequisitionPage::listInto(RequisitionListColumn column, const QString &value, bool exact,
                               const QString &notFound, bool dropDown)
{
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
    // Each choice lists the distinct values of its column, in the order of the listing.
    const auto valueOf = [](Field which, const RequisitionHeader &h) -> const QString & {
        switch (which) {
        case Field::ProjectName: return h.ProjectName;
        case Field::ClassName: return h.ClassName;
        case Field::OrderId: return h.OrderId;
        case Field::MakeRole: return h.MakeRole;
        case Field::PersonRole: return h.PersonRole;
        case Field::MakeDate: return h.DateReg;
        case Field::Text:
        case Field::Count: break;
        }
        return h.Text;
    };
    for (size_t i = 0; i < m_fields.size(); ++i) {
        QComboBox *combo = m_fields[i];
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (const RequisitionHeader &h : listing.headers)
            AddDistinct(combo, valueOf(Field(i), h));
        combo->setCurrentIndex(0);
    }
    HideProgressBox(m_context.mainWindow);
    const bool loaded = loadSelected();
    if (dropDown && isVisible() && field(Field::OrderId)->isVisible())
        field(Field::OrderId)->showPopup();
    return loaded;
}

void RequisitionPage::createRequisition()
{
    if (m_running)
        return;
    const RequisitionHeader typed = headerFromFields();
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
    RequisitionStore store(*m_context.db);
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
    const QString number = selectedNumber();
    if (number.isEmpty())
        return;
    if (ShowMessageBox(this, u"是否修改【"_s + number + u"】的主体信息？"_s, MsgStyle::ExclamationYesNo)
        != MsgAnswer::Yes)
        return;
    if (!m_context.db || !VerifyCurrentAccount(m_context, this))
        return;
    RequisitionStore store(*m_context.db);
    const RequisitionChange change = store.modifyHeader(number, headerFromFields());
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
    QComboBox *numbers = field(Field::OrderId);
    {
        const QSignalBlocker blocker(numbers);
        numbers->removeItem(numbers->currentIndex());
        if (numbers->count() > 0)
            numbers->setCurrentIndex(0);
    }
    if (numbers->count() > 0) {
        loadSelected();
    } else {
        // Nothing left to show: the deleted requisition's lines are no longer on screen.
        const QSignalBlocker blocker(numbers);
        numbers->setEditText(QString());
        layOutColumns();
    }
}

bool RequisitionPage::loadSelected()
{
    const QString number = selectedNumber();
    if (number.isEmpty() || !m_context.db || !m_context.db->isOpen())
        return false;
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
    const RequisitionHeader &h = load.header;
    field(Field::ProjectName)->setEditText(h.ProjectName);
    field(Field::ClassName)->setEditText(h.ClassName);
    field(Field::PersonRole)->setEditText(h.PersonRole);
    field(Field::MakeRole)->setEditText(h.MakeRole);
    field(Field::MakeDate)->setEditText(h.MakeDate);
    field(Field::Text)->setEditText(h.Text);
    if (load.outcome == Outcome::LinesQueryFailed) {
        progressBox.hide();
        ReportDbError(this, u"查询领料单主体信息失败！\r\n"_s, load.error);
        return false;
    }
    progressBox.hide();
    if (load.lines.isEmpty())
        m_lines->showNoLines();
    else
        m_lines->fillGrid(load.lines);
    emit requisitionLoaded(number);
    return true;
}

void RequisitionPage::setRunning(bool running)
{
    m_running = running;
    if (!running)
        m_context.statusText(0, QString());
    m_lines->setRunning(running);
    for (QPushButton *button : {m_createButton, m_modifyHeaderButton})
        button->setEnabled(!running);
}

namespace {

/// The callbacks of a run on the worker: outcomes go to the page through the report, the
/// session and the clock are the only other things the run touches.
LineRunCallbacks WorkerCallbacks(const LineRunReport &report, DbSession &db, const Clock &clock)
{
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
    setRunning(true);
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
    if (!m_context.db || !VerifyCurrentAccount(m_context, this))
        return;
    struct Outcome
    {
        LineLookup header;
        StoreRunResult result;
    };
    auto outcome = std::make_shared<Outcome>();
    DbSession &db = *m_context.db;
    const Clock clock = m_context.clock;
    const QString projectName = field(Field::ProjectName)->currentText();
    const QString className = field(Field::ClassName)->currentText();
    // The last row is the summary row (or the "no lines" message): never a line.
    const QList<RequisitionRowData> rows = m_lines->rows(1, grid()->rowCount() - 2);
    startRun(
        [outcome, session = &db, clock, number, projectName, className, rows](const LineRunReport &report) {
            DbSession &db = *session;
            RequisitionStore store(db);
            outcome->header = store.findByProjectAndTeam(projectName, className);
            if (!outcome->header.ok)
                return;
            report.linesStarted();
            outcome->result = StoreRequisitionLines(store, number, rows, WorkerCallbacks(report, db, clock));
        },
        [this, outcome] {
            if (!outcome->header.ok) {
                ReportDbError(this, u"录入领料单明细记录失败！\r\n"_s, outcome->header.error);
                return;
            }
            const StoreRunResult &result = outcome->result;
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
    if (!m_context.db || !VerifyCurrentAccount(m_context, this))
        return;
    auto result = std::make_shared<ModifyRunResult>();
    DbSession &db = *m_context.db;
    const Clock clock = m_context.clock;
    const QList<RequisitionRowData> rows = m_lines->rows(1, grid()->rowCount() - 1);
    m_lines->showStatusColumn();
    startRun(
        [result, session = &db, clock, number, rows](const LineRunReport &report) {
            DbSession &db = *session;
            RequisitionStore store(db);
            *result = ModifyRequisitionLines(store, number, rows, WorkerCallbacks(report, db, clock));
        },
        [this, result] {
            const int answer = ShowMessageBox(this, ModifySummaryText(*result), MsgStyle::InformationOk | 4);
            m_lines->endRunMarks();
            if (answer == MsgAnswer::Yes)
                loadSelected();
        });
}

void RequisitionPage::deleteRows()
{
    using namespace RequisitionColumn;
    if (m_running || !m_lines->hasLineRows())
        return;
    const CellGrid *g = grid();
    const CellRange selection = g->selectedRange();
    if (!selection.isValid())
        return;
    const int first = std::max(selection.top, 1);
    int last = std::min(selection.bottom, g->rowCount() - 1);
    // The summary row is no line: it stays.
    if (m_lines->isSummaryRow(last))
        --last;
    if (last < first || g->columnCount() <= ItemId)
        return;
    const int count = last - first + 1;
    const QString item = u"是否删除条目【"_s + g->text(first, ItemName) + u"("_s + g->text(first, ItemId)
                         + u")】"_s;
    const QString question =
        (count == 1 ? QString(item + u"记录？"_s) : QString(item + u"等"_s + QString::number(count) + u"条记录？"_s))
        + u"\r\n*点击[是]将同步删除服务器数据，点击[否]只删除表单数据，点击[取消]不做任何操作。"_s;
    const int answer = ShowMessageBox(this, question, MsgStyle::ExclamationYesNoCancel);
    if (answer == MsgAnswer::No) {
        m_lines->removeRows(first, count);
        m_lines->recompute();
        return;
    }
    if (answer != MsgAnswer::Yes || !m_context.db || !VerifyCurrentAccount(m_context, this))
        return;

    QList<RequisitionRowData> rows = m_lines->rows(first, last);
    // Bottom first: a row that leaves the grid never moves the rows still to come.
    std::reverse(rows.begin(), rows.end());
    auto result = std::make_shared<DeleteRunResult>();
    DbSession &db = *m_context.db;
    const Clock clock = m_context.clock;
    const QString number = selectedNumber();
    startRun(
        [result, session = &db, clock, number, rows](const LineRunReport &report) {
            DbSession &db = *session;
            RequisitionStore store(db);
            *result = DeleteRequisitionRows(
                store, number, rows, WorkerCallbacks(report, db, clock), [&report](int row) { report.rowRemoved(row); },
                {});
        },
        [this, result] {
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

RequisitionSheetData RequisitionPage::currentRequisition() const
{
    RequisitionSheetData sheet;
    sheet.orderId = selectedNumber();
    sheet.projectName = field(Field::ProjectName)->currentText();
    sheet.className = field(Field::ClassName)->currentText();
    sheet.personRole = field(Field::PersonRole)->currentText();
    sheet.makeRole = field(Field::MakeRole)->currentText();
    sheet.makeDate = field(Field::MakeDate)->currentText();
    sheet.text = field(Field::Text)->currentText();
    for (int c = 0; c < RequisitionColumn::Count; ++c)
        sheet.columnTitles << grid()->text(0, c);
    for (int r = 1; r < grid()->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < RequisitionColumn::Count; ++c)
            row << grid()->text(r, c);
        sheet.rows << row;
    }
    return sheet;
}
