#include "orderpage.h"

#include <QApplication>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/accountcheck.h"
#include "db/dbsession.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinerunner.h"
#include "orders/ordernumbering.h"
#include "orders/orderqueries.h"
#include "orders/orderstore.h"
#include "ui/appcontext.h"
#include "ui/cellgrid.h"
#include "ui/cellgridhistory.h"
#include "ui/linerunner.h"
#include "ui/messagebox.h"
#include "ui/progressbox.h"
#include "ui/query.h"

using namespace Qt::StringLiterals;

namespace {

/// "Empty" for a required field: nothing left once every blank is removed.
bool IsBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != u' ')
            return false;
    }
    return true;
}

const QString OpenOverEditsQuestion = u"当前表单数据已经修改，是否不保存继续打开订单？"_s;

/// Sets a flag for the life of a scope.
struct BusyScope
{
    explicit BusyScope(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~BusyScope() { m_flag = false; }
    bool &m_flag;
};

} // namespace

OrderPage::OrderPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(u"orderPage"_s);
    setWindowTitle(u"加工订单录入/修改"_s);

    m_header = new OrderHeaderFields(context.clock, this);
    m_lines = new OrderLineGrid([header = m_header] { return header->orderKind(); }, context.user, this);
    m_lines->setImportSettingsFile(context.configDir() + u"/ImportColumns.json"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_header, 0);
    layout->addWidget(m_lines, 1);

    OrderLinePageAccess access;
    access.grid = m_lines->grid();
    access.lines = &m_lines->model();
    access.numberText = [header = m_header] { return header->numberText(); };
    access.setRunControlsEnabled = [this](bool enabled) { holdRunControls(enabled); };
    access.isModifyMode = [lines = m_lines] { return lines->isModifyMode(); };
    access.setModifyMode = [lines = m_lines](bool on) { lines->setModifyMode(on); };
    m_runner = new OrderLineRunner(context, std::move(access), this);

    connect(m_header, &OrderHeaderFields::storeHeaderClicked, this, &OrderPage::storeNewHeader);
    connect(m_header, &OrderHeaderFields::numberChosen, this, &OrderPage::openChosenNumber);
    connect(m_header, &OrderHeaderFields::numberEntered, this, &OrderPage::openEnteredNumber);
    connect(m_header, &OrderHeaderFields::projectLeft, this, &OrderPage::suggestOrderNumber);
    connect(m_lines, &OrderLineGrid::submitClicked, m_runner, &OrderLineRunner::submit);
    connect(m_lines, &OrderLineGrid::detailClicked, m_runner, &OrderLineRunner::detailButtonClicked);
    connect(m_lines, &OrderLineGrid::printClicked, this, &OrderPage::printWanted);
    connect(m_lines, &OrderLineGrid::deleteLinesWanted, this, &OrderPage::deleteSelectedLines);
    m_lineDeletion = new LineRunner(this);
    connect(m_lineDeletion, &LineRunner::rowRemoved, this,
            [grid = m_lines->grid()](int row) { grid->cells().removeRows(row, 1); });
    connect(m_lines, &OrderLineGrid::refreshWanted, this, &OrderPage::refresh);
    connect(m_lines, &OrderLineGrid::cutListWanted, this, [this] {
        if (m_context.openCutList)
            m_context.openCutList(m_header->orderNumber());
    });
}

OrderPage::~OrderPage()
{
    // The worker reads through the session, which outlives the page: it is let finish.
    m_loginLists.wait();
}

void OrderPage::holdRunControls(bool enabled)
{
    // A run holds the buttons that could start another change; at its end exactly those it
    // disabled are enabled again, so that buttons barred by the account level stay barred.
    if (enabled) {
        for (const QPointer<QPushButton> &button : std::as_const(m_heldButtons)) {
            if (button)
                button->setEnabled(true);
        }
        m_heldButtons.clear();
        return;
    }
    m_heldButtons.clear();
    QList<QPushButton *> buttons = {m_lines->submitButton(), m_lines->printButton()};
    if (m_lines->isModifyMode())
        buttons << m_header->storeHeaderButton() << m_lines->modifyLinesButton();
    for (QPushButton *button : buttons) {
        if (button->isEnabled()) {
            button->setEnabled(false);
            m_heldButtons << button;
        }
    }
}

void OrderPage::setChangeButtonsEnabled(bool enabled, bool withHeaderModification)
{
    QList<QPushButton *> buttons = {m_lines->submitButton(), m_lines->printButton(), m_header->storeHeaderButton(),
                                    m_lines->modifyLinesButton()};
    if (withHeaderModification)
        buttons << m_header->modifyHeaderButton();
    for (QPushButton *button : buttons)
        button->setEnabled(enabled);
}

// --- entry points ---------------------------------------------------------------------------

void OrderPage::showAfterLogin()
{
    if (m_busy || m_runner->isRunning() || !m_context.db)
        return;
    // The newest order is what FindOrders("") would show; it is read alone and painted first.
    const NewestListedOrder newest = ReadNewestListedOrder(*m_context.db);
    if (!newest.ok || !newest.entry) {
        findOrders(QString()); // says what went wrong, or that there is no order, as ever
        return;
    }
    {
        const BusyScope busy(m_busy);
        m_header->setOrderNumberText(*newest.entry);
        // One order is loaded in moments: no ProgressBox (and no pause) before it.
        if (!loadOrderNow(ProgressBoxUse::Skip))
            return;
    }
    listAllOrdersAfterLogin(*newest.entry);
}

void OrderPage::listAllOrdersAfterLogin(const QString &firstEntry)
{
    if (m_listingAllOrders)
        return; // an earlier login's lists are on their way; they serve this one as well
    m_listingAllOrders = true;
    const int fill = m_listFills;
    auto shown = [this, fill, firstEntry](OrderStore::Finding found) {
        m_listingAllOrders = false;
        if (fill != m_listFills)
            return; // the user searched meanwhile: that search's lists stand
        if (!found.ok) {
            ShowMessageBox(this, u"查询失败！"_s, MsgStyle::ExclamationOk);
            return;
        }
        // The lists put the newest number into the field; a number typed meanwhile stays.
        const QString typed = m_header->numberText();
        m_header->showLists(found.lists);
        if (typed != firstEntry) {
            const QSignalBlocker blocker(field(Field::OrderId));
            m_header->setOrderNumberText(typed);
        }
        emit listsShown();
    };
    // The worker starts once the page has painted the order: it does not compete with the paint.
    DbSession *db = m_context.db;
    QTimer::singleShot(0, this, [this, db, shown = std::move(shown)] {
        if (!m_loginLists.run<OrderStore::Finding>([db] { return OrderStore::FindOrders(*db, QString()); }, shown))
            m_listingAllOrders = false;
    });
}

void OrderPage::suggestOrderNumber()
{
    if (!m_context.db)
        return;
    const std::optional<QString> number =
        SuggestOrderNumber(*m_context.db, m_context.config.OrderPID, field(Field::ProjectName)->currentText(),
                           m_header->numberText(), m_header->orderNumberEntries());
    if (number)
        m_header->setOrderNumberText(*number);
}

void OrderPage::storeNewHeader()
{
    const OrderHeader header = m_header->headerFromFields();
    const auto refuse = [this](const QString &text) { ShowMessageBox(this, text, MsgStyle::ExclamationOk); };
    if (IsBlank(header.ProjectName))
        return refuse(u"工程名不能为空！"_s);
    if (IsBlank(header.ProductName))
        return refuse(u"项目名不能为空！"_s);
    if (IsBlank(header.OrderId))
        return refuse(u"订单编号不能为空！"_s);
    if (ShowsDeletedOrder(header.OrderId))
        return refuse(u"此订单号已被删除！"_s);
    if (IsBlank(header.MakePeople))
        return refuse(u"制单人不能为空！"_s);
    if (IsBlank(header.Manufactor))
        return refuse(u"供货厂家不能为空！"_s);
    if (IsBlank(header.DateReg))
        return refuse(u"订货日期不能为空！"_s);

    if (ShowMessageBox(this, u"是否录入订单信息？"_s, MsgStyle::ExclamationYesNo) != MsgAnswer::Yes)
        return;
    // Storing a header is reserved to level 2 and up: checked when it runs, not only by the
    // button's state.
    if (!VerifyCurrentAccount(m_context, this, Operation::StoreOrderHeader))
        return;

    const OrderStore::HeaderStoring stored =
        OrderStore::StoreNewHeader(*m_context.db, header, m_context.timestamp());
    switch (stored.outcome) {
    case OrderStore::HeaderStoring::Stored:
        break;
    case OrderStore::HeaderStoring::AlreadyExists:
        return refuse(u"此订单编号已存在，请重试！"_s);
    case OrderStore::HeaderStoring::CheckFailed:
        return ReportDbError(this, u"录入失败！\r\n请检查是否连接超时！CODE:1\r\n"_s, stored.error);
    case OrderStore::HeaderStoring::InsertFailed:
        return ReportDbError(this, u"录入失败！\r\n请检查是否连接超时！CODE:2\r\n"_s, stored.error);
    }
    m_header->setStamp(ReviewState::New);
    ShowMessageBox(this, u"保存订单主体信息成功！"_s, MsgStyle::InformationOk);
}

// --- loading and finding ----------------------------------------------------------------------

bool OrderPage::loadOrder(ProgressBoxUse progress)
{
    if (m_busy || m_runner->isRunning() || !m_context.db)
        return false;
    const BusyScope busy(m_busy);
    return loadOrderNow(progress);
}

bool OrderPage::loadOrderNow(ProgressBoxUse progress)
{
    // The number is read before the box opens: the box takes the focus, and leaving "工程名称:"
    // may propose a new number in the field meanwhile.
    const QString number = m_header->orderNumber();
    ProgressBoxScope progressBox(m_context.mainWindow, progress == ProgressBoxUse::Show);

    OrderStore::Loading loaded = OrderStore::LoadOrder(*m_context.db, number);
    switch (loaded.outcome) {
    case OrderStore::Loading::HeaderFailed:
        progressBox.hide();
        ReportDbError(this, u"查询订单主体信息失败！\r\n"_s, loaded.error);
        return false;
    case OrderStore::Loading::NotFound:
        progressBox.hide();
        ShowMessageBox(this, u"找不到相关订单信息！"_s, MsgStyle::ExclamationOk);
        return false;
    case OrderStore::Loading::LinesFailed:
    case OrderStore::Loading::Loaded:
        break;
    }
    const OrderHeader &header = loaded.order.header;
    m_header->showHeader(header);
    m_header->setReviewState(header.New);
    m_header->setStamp(header.New);
    if (loaded.outcome == OrderStore::Loading::LinesFailed) {
        progressBox.hide();
        ReportDbError(this, u"查询订单详细信息失败！\r\n"_s, loaded.error);
        return false;
    }
    m_lines->showLines(header.Class, std::move(loaded.order.lines));
    rememberShownNumber();
    progressBox.hide();
    emit orderLoaded(number);
    return true;
}

bool OrderPage::findOrders(const QString &text, ProgressBoxUse progress)
{
    // A load or search already under way (its ProgressBox pause lets events run) is not
    // started a second time by a second Enter or click.
    if (m_busy || m_runner->isRunning() || !m_context.db)
        return false;
    const BusyScope busy(m_busy);
    ProgressBoxScope progressBox(m_context.mainWindow, progress == ProgressBoxUse::Show);
    const OrderStore::Finding found = OrderStore::FindOrders(*m_context.db, RemoveDeletedMark(text));
    if (!found.ok) {
        progressBox.hide();
        ShowMessageBox(this, u"查询失败！"_s, MsgStyle::ExclamationOk);
        return false;
    }
    ++m_listFills;
    m_header->showLists(found.lists);
    emit listsShown();
    progressBox.hide();
    if (found.lists.numbers.isEmpty()) {
        ShowMessageBox(this, u"找不到相关订单数据！"_s, MsgStyle::ExclamationOk);
        return false;
    }
    return loadOrderNow(progress);
}

bool OrderPage::openEnteredNumber(const QString &text)
{
    // A second Enter while the first still searches (the ProgressBox pause lets keys through)
    // starts nothing.
    if (m_busy || m_runner->isRunning() || !m_context.db)
        return false;
    const BusyScope busy(m_busy);
    const QString wanted = RemoveDeletedMark(text).trimmed();
    QComboBox *numbers = field(Field::OrderId);
    if (m_enteredOpened.isValid() && m_enteredOpened.elapsed() < QApplication::doubleClickInterval()
        && wanted.compare(m_enteredNumber, Qt::CaseInsensitive) == 0) {
        numbers->lineEdit()->selectAll();
        return false;
    }
    OrderStore::Finding found;
    {
        ProgressBoxScope progressBox(m_context.mainWindow, true);
        found = OrderStore::FindOrders(*m_context.db, wanted);
    }

    if (!found.ok) {
        ShowMessageBox(this, u"查询失败！"_s, MsgStyle::ExclamationOk);
        return false;
    }
    // An unknown number leaves the lists, the fields and the grid as they were.
    if (found.lists.numbers.isEmpty()) {
        ShowMessageBox(this, u"找不到相关订单数据！"_s, MsgStyle::ExclamationOk);
        return false;
    }
    if (m_lines->hasUnsavedEdits()
        && ShowMessageBox(this, OpenOverEditsQuestion, MsgStyle::ExclamationYesNo) != MsgAnswer::Yes)
        return false;
    ++m_listFills;
    m_header->showLists(found.lists);
    emit listsShown();
    // A scanned "SD-1" is that order, not the newest of SD-1, SD-10, SD-11...
    for (int i = 0; i < numbers->count(); ++i) {
        if (RemoveDeletedMark(numbers->itemText(i)).compare(wanted, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker blocker(numbers);
            numbers->setCurrentIndex(i);
            numbers->setEditText(numbers->itemText(i));
            break;
        }
    }
    const bool loaded = loadOrderNow(ProgressBoxUse::Show);
    if (loaded) {
        m_enteredNumber = wanted;
        m_enteredOpened.start();
    }
    // The next scan replaces the number instead of being appended to it.
    numbers->lineEdit()->selectAll();
    return loaded;
}

void OrderPage::rememberShownNumber()
{
    m_shownNumber = m_header->numberText();
}

void OrderPage::openChosenNumber()
{
    if (m_busy || m_runner->isRunning() || !m_context.db)
        return;
    // The number list put the chosen number into the field already: keeping the edits puts the
    // number of the order on screen back, so that what is stored next goes to that order.
    if (m_lines->hasUnsavedEdits()
        && ShowMessageBox(this, OpenOverEditsQuestion, MsgStyle::ExclamationYesNo) != MsgAnswer::Yes) {
        QComboBox *numbers = field(Field::OrderId);
        const QSignalBlocker blocker(numbers);
        const int shown = numbers->findText(m_shownNumber);
        if (shown >= 0)
            numbers->setCurrentIndex(shown);
        numbers->setEditText(m_shownNumber);
        return;
    }
    loadOrder();
}

void OrderPage::refresh()
{
    if (m_lines->hasUnsavedEdits()
        && ShowMessageBox(this, u"当前表单数据已经修改，是否不保存继续刷新？"_s, MsgStyle::ExclamationYesNo)
               != MsgAnswer::Yes)
        return;
    findOrders(m_header->numberText());
}

bool OrderPage::openOrder(const QString &number, const std::function<void()> &beforeLoad)
{
    if (m_busy || m_runner->isRunning() || !m_context.db)
        return false;
    // Lines edited on the page and not yet stored would be replaced by the order chosen: the
    // user says first whether to drop them.
    if (m_lines->hasUnsavedEdits()
        && ShowMessageBox(m_context.mainWindow ? m_context.mainWindow : this, OpenOverEditsQuestion,
                          MsgStyle::ExclamationYesNo)
               != MsgAnswer::Yes)
        return false;
    // Held from here: the page shown by `beforeLoad` may let events run, and a second choice
    // meanwhile starts nothing.
    const BusyScope busy(m_busy);
    if (beforeLoad)
        beforeLoad();
    // A run started meanwhile (its button was free during the pause) keeps its grid and the
    // number it stores under.
    if (m_runner->isRunning())
        return false;
    m_header->setOrderNumberText(number);
    return loadOrderNow(ProgressBoxUse::Show);
}

bool OrderPage::isDeletingLines() const
{
    return m_lineDeletion->isRunning();
}

void OrderPage::deleteSelectedLines()
{
    if (m_busy || m_runner->isRunning())
        return;
    CellGrid *grid = m_lines->grid();
    const CellRange selection = grid->selectedRange();
    if (!selection.isValid() || !m_lines->hasLineRows() || grid->columnCount() <= OrderColumn::ItemId)
        return;
    const int first = std::max(selection.top, 1);
    int lastRow = selection.bottom;
    // The summary row is no line: it stays.
    if (lastRow == grid->rowCount() - 1 && m_lines->model().summaryRow() == lastRow)
        --lastRow;
    if (lastRow < first)
        return;
    const int count = lastRow - first + 1;
    const QString name = grid->text(first, OrderColumn::ItemName);
    const QString code = grid->text(first, OrderColumn::ItemId);
    const QString item = u"是否删除条目【"_s + name + u"("_s + code + u")】"_s;
    const QString question =
        (count == 1 ? QString(item + u"记录？"_s) : QString(item + u"等"_s + QString::number(count) + u"条记录？"_s))
        + u"\r\n*点击[是]将同步删除服务器数据，点击[否]只删除表单数据，点击[取消]不做任何操作。"_s;
    const int answer = ShowMessageBox(this, question, MsgStyle::ExclamationYesNoCancel);
    if (answer == MsgAnswer::No) {
        // Only the page's rows go: the user can undo it.
        const CellGridStep step(grid);
        grid->cells().removeRows(first, count);
        return;
    }
    if (answer != MsgAnswer::Yes || !m_context.db)
        return;

    DbSession &db = *m_context.db;
    const QString number = m_header->numberText().trimmed();
    bool anyStored = false;
    for (int row = first; row <= lastRow && !anyStored; ++row)
        anyStored = m_lines->storedLineNo(row).has_value();
    if (anyStored && !mayDeleteStoredLines(number))
        return;
    // Bottom first: a row that leaves the grid never moves the rows still to come.
    struct Row
    {
        int row;
        std::optional<qint64> lineNo;
        QString name;
        QString code;
    };
    QList<Row> rows;
    for (int row = lastRow; row >= first; --row)
        rows.append({row, m_lines->storedLineNo(row), grid->text(row, OrderColumn::ItemName),
                     grid->text(row, OrderColumn::ItemId)});
    struct Outcome
    {
        int succeeded = 0;
        int failed = 0;
        QStringList deleteErrors;                ///< each refused DELETE, in order
        std::optional<OrderStore::LineDeleting> stop; ///< a lookup that ended the run
    };
    auto outcome = std::make_shared<Outcome>();
    // Lines deleted on the server cannot be brought back by undoing: the history of the rows
    // ends here (what was typed and not stored still counts as unsaved).
    grid->history()->forget();
    // Held as a load is: no other order, search or run replaces the grid meanwhile.
    m_busy = true;
    holdRunControls(false);
    grid->setEnabled(false);
    m_lineDeletion->start(
        m_context.mainWindow,
        [rows, session = &db, number, outcome](const LineRunReport &report) {
            for (const Row &row : rows) {
                if (!row.lineNo) {
                    // A row added on the page has nothing on the server.
                    report.rowRemoved(row.row);
                    ++outcome->succeeded;
                    continue;
                }
                const OrderStore::LineDeleting deleted =
                    OrderStore::DeleteLine(*session, number, row.code, row.name, *row.lineNo);
                switch (deleted.outcome) {
                case OrderStore::LineDeleting::FindFailed:
                case OrderStore::LineDeleting::NotFound:
                    outcome->stop = deleted;
                    return;
                case OrderStore::LineDeleting::DeleteFailed:
                    outcome->deleteErrors << deleted.error;
                    ++outcome->failed;
                    break;
                case OrderStore::LineDeleting::Deleted:
                    report.rowRemoved(row.row);
                    ++outcome->succeeded;
                    break;
                }
            }
        },
        [this, grid, outcome] {
            m_busy = false;
            grid->setEnabled(true);
            holdRunControls(true);
            for (const QString &error : std::as_const(outcome->deleteErrors))
                ReportDbError(this, u"同步删除失败！\r\n"_s, error);
            if (outcome->stop) {
                if (outcome->stop->outcome == OrderStore::LineDeleting::FindFailed)
                    ReportDbError(this, u"同步删除前查找记录失败！\r\n"_s, outcome->stop->error);
                else
                    ShowMessageBox(this, u"同步删除时找不到对应记录！"_s, MsgStyle::ExclamationOk);
                return;
            }
            ShowMessageBox(this,
                           u"同步删除过程结束！\r\n成功："_s + QString::number(outcome->succeeded)
                               + u"\r\n失败："_s + QString::number(outcome->failed),
                           MsgStyle::InformationOk);
        });
}

bool OrderPage::mayDeleteStoredLines(const QString &number)
{
    // Deleting stored lines changes the order: the account and the order's state are checked as
    // for a modification of its lines, and a refusal deletes nothing.
    if (!VerifyCurrentAccount(m_context, this, Operation::ModifyOrderLines))
        return false;
    if (ShowsDeletedOrder(number)) {
        ShowMessageBox(this, ModifyCheckTexts.deleted, MsgStyle::ExclamationOk);
        return false;
    }
    const OrderStore::HeaderReading order = OrderStore::ReadHeader(*m_context.db, number);
    if (!order.queryOk) {
        ReportDbError(this, ModifyCheckTexts.queryFailed, order.error);
        return false;
    }
    if (order.found() && order.header.DeleteStatus >= 1) {
        ShowMessageBox(this, ModifyCheckTexts.deleted, MsgStyle::ExclamationOk);
        return false;
    }
    if (order.found() && order.header.New == ReviewState::Completed) {
        ShowMessageBox(this, ModifyCheckTexts.completed, MsgStyle::ExclamationOk);
        return false;
    }
    return true;
}
