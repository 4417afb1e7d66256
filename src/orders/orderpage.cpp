#include "orderpage.h"

#include <limits>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include "accounts/accountcheck.h"
#include "ui/appcontext.h"
#include "ui/progressbox.h"
#include "db/dbsession.h"
#include "ui/query.h"
#include "orders/calendarpopup.h"
#include "orders/ordergridrules.h"
#include "orders/ordernumbering.h"
#include "orders/orderlinerun.h"
#include "orders/orderstore.h"
#include "orders/stamps.h"
#include "orders/textinputdialog.h"
#include "ui/cellgrid.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

namespace {

const QString ModifyLinesCaption = u"修改表单(&E)"_s;
const QString ConfirmModifyCaption = u"确定修改(&O)"_s;

constexpr int StampWidth = 150;
constexpr int StampHeight = 40;

/// "Empty" for a required field: nothing left once every blank is removed.
bool IsBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != u' ')
            return false;
    }
    return true;
}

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

bool IsEnterKey(const QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

OrderPage::OrderPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(u"orderPage"_s);
    setWindowTitle(u"加工订单录入/修改"_s);

    auto *headerGroup = new QGroupBox(u"录入"_s, this);
    headerGroup->setObjectName(u"分组框_录入"_s);
    auto *detailGroup = new QGroupBox(u"订单详细"_s, this);
    detailGroup->setObjectName(u"分组框_订单详细"_s);
    buildHeaderGroup(headerGroup);
    buildDetailGroup(detailGroup);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(headerGroup, 0);
    layout->addWidget(detailGroup, 1);

    buildEmptyGrid(OrderKind::Aluminium);
}

OrderPage::~OrderPage() = default;

QComboBox *OrderPage::makeField(Field which, const QString &objectName, const QString &label)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(objectName);
    combo->setAccessibleName(QString(label).remove(u':'));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(6);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (auto *list = qobject_cast<QListView *>(combo->view()))
        list->setUniformItemSizes(true);
    m_fields[size_t(which)] = combo;
    return combo;
}

void OrderPage::buildHeaderGroup(QGroupBox *group)
{
    struct FieldSpec
    {
        Field which;
        const char16_t *objectName;
        const char16_t *label;
    };
    static const FieldSpec specs[] = {
        {Field::ProjectName, u"组合框_工程名称", u"工程名称:"},
        {Field::ProductName, u"组合框_项目名称", u"项目名称:"},
        {Field::OrderId, u"组合框_订单编号", u"订单编号:"},
        {Field::MakePeople, u"组合框_制单人", u"制单人:"},
        {Field::Manufactor, u"组合框_型材厂家", u"型材厂家:"},
        {Field::DateReg, u"组合框_订货日期", u"订货日期:"},
        {Field::OrderStatus, u"组合框_订单状态", u"订单状态:"},
        {Field::Status, u"组合框_订货状态", u"订货状态:"},
        {Field::Contacts, u"组合框_到货联系", u"到货联系:"},
        {Field::Handle, u"组合框_型材表面处理工艺", u"型材表面处理:"},
        {Field::Color, u"组合框_订单颜色编号", u"颜色编号:"},
        {Field::Class, u"组合框_订单类型", u"订单类型:"},
        {Field::Address, u"组合框_联系地址", u"联系地址:"},
        {Field::Text, u"组合框_订单备注", u"订单备注:"},
        {Field::Review, u"组合框_订单类型1", u"审核为:"},
    };
    std::array<QLabel *, size_t(Field::Count)> labels{};
    for (const FieldSpec &spec : specs) {
        const QString label = QString::fromUtf16(spec.label);
        QComboBox *combo = makeField(spec.which, QString::fromUtf16(spec.objectName), label);
        auto *caption = new QLabel(label, group);
        caption->setBuddy(combo);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labels[size_t(spec.which)] = caption;
        combo->setParent(group);

        if (spec.which == Field::OrderStatus || spec.which == Field::Class || spec.which == Field::Review) {
            // The fixed lists are used by their index: typing free text into them makes no sense.
            combo->addItems(spec.which == Field::OrderStatus ? OrderStatusNames
                            : spec.which == Field::Class     ? OrderKindNames
                                                             : ReviewStateNames);
            combo->installEventFilter(this);
            continue;
        }
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Texts are stored and shown back whole, however long.
        combo->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
        auto *model = new QStringListModel(combo);
        combo->setModel(model);
        // What is typed stays as typed: no inline completion from the list, which would turn
        // a partial number searched with Enter, or a new number, into a listed one.
        combo->setCompleter(nullptr);
        m_listModels[size_t(spec.which)] = model;
        combo->installEventFilter(this);
        combo->lineEdit()->installEventFilter(this);
    }
    field(Field::Review)->setCurrentIndex(-1);

    m_stampLabel = new QLabel(group);
    m_stampLabel->setObjectName(u"图片框_审核状态"_s);
    m_stampLabel->setAccessibleName(u"审核状态"_s);
    m_stampLabel->setFixedSize(StampWidth, StampHeight);
    m_stampLabel->setAlignment(Qt::AlignCenter);

    m_storeHeaderButton = new QPushButton(u"录入订单主体信息(&S)"_s, group);
    m_storeHeaderButton->setObjectName(u"storeHeaderButton"_s);
    m_modifyHeaderButton = new QPushButton(u"修改订单主体信息(&O)"_s, group);
    m_modifyHeaderButton->setObjectName(u"modifyHeaderButton"_s);

    // Four label/field pairs per row; the fields share the width evenly.
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    auto place = [&](Field which, int row, int pair, int pairSpan = 1) {
        grid->addWidget(labels[size_t(which)], row, pair * 2);
        grid->addWidget(field(which), row, pair * 2 + 1, 1, pairSpan * 2 - 1);
    };
    place(Field::ProjectName, 0, 0);
    place(Field::ProductName, 0, 1);
    place(Field::OrderId, 0, 2);
    place(Field::MakePeople, 1, 0);
    place(Field::Manufactor, 1, 1);
    place(Field::DateReg, 1, 2);
    place(Field::OrderStatus, 2, 0);
    place(Field::Status, 2, 1);
    place(Field::Contacts, 2, 2);
    place(Field::Review, 2, 3);
    place(Field::Handle, 3, 0);
    place(Field::Color, 3, 1);
    place(Field::Class, 3, 2);
    place(Field::Address, 4, 0, 2);
    place(Field::Text, 4, 2, 2);
    grid->addWidget(m_stampLabel, 0, 6, 2, 2, Qt::AlignRight | Qt::AlignVCenter);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_storeHeaderButton);
    buttons->addWidget(m_modifyHeaderButton);
    grid->addLayout(buttons, 3, 6, 1, 2);
    for (int pair = 0; pair < 4; ++pair) {
        grid->setColumnStretch(pair * 2, 0);
        grid->setColumnStretch(pair * 2 + 1, 1);
    }

    // Entry points of the header.
    connect(m_storeHeaderButton, &QPushButton::clicked, this, &OrderPage::storeNewHeader);
    // Only a choice from the number list loads an order: the combo box also reports text
    // typed to match an entry (when the field is left or Enter is pressed) as activated.
    field(Field::OrderId)->view()->window()->installEventFilter(this);
    connect(field(Field::OrderId), &QComboBox::activated, this, [this] {
        if (m_numberListOpen)
            loadOrder();
    });
}

void OrderPage::buildDetailGroup(QGroupBox *group)
{
    m_grid = new CellGrid(group);
    m_grid->setObjectName(u"高级表格1"_s);
    m_grid->setAccessibleName(u"订单详细"_s);

    m_submitButton = new QPushButton(u"提交录入(&S)"_s, group);
    m_submitButton->setObjectName(u"submitLinesButton"_s);
    m_modifyLinesButton = new QPushButton(ModifyLinesCaption, group);
    m_modifyLinesButton->setObjectName(u"modifyLinesButton"_s);
    m_printButton = new QPushButton(u"打印(&P)"_s, group);
    m_printButton->setObjectName(u"printButton"_s);
    m_printButton->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_submitButton);
    buttons->addWidget(m_modifyLinesButton);
    buttons->addWidget(m_printButton);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons, 0);

    m_gridMenu = new QMenu(u"&E.编辑"_s, this);
    m_gridMenu->setObjectName(u"orderGridMenu"_s);
    m_arrivedTotalsAction = m_gridMenu->addAction(u"&S.查看已到总数"_s);
    m_arrivedTotalsAction->setObjectName(u"arrivedTotalsAction"_s);
    m_gridMenu->addSeparator();
    m_deleteLinesAction = m_gridMenu->addAction(u"&D.删除选中"_s);
    m_deleteLinesAction->setObjectName(u"deleteLinesAction"_s);
    m_gridMenu->addSeparator();
    m_refreshAction = m_gridMenu->addAction(u"&V.刷新"_s);
    m_refreshAction->setObjectName(u"refreshAction"_s);
    connect(m_deleteLinesAction, &QAction::triggered, this, &OrderPage::deleteSelectedLines);
    connect(m_refreshAction, &QAction::triggered, this, &OrderPage::refresh);

    connect(m_grid, &CellGrid::editBegun, this, &OrderPage::onEditBegun);
    connect(m_grid, &CellGrid::editEnded, this, &OrderPage::onEditEnded);
    connect(m_grid, &CellGrid::currentCellMoved, this,
            [this](int row, int column, int, int) { onCurrentCellMoved(row, column); });
    connect(m_grid, &CellGrid::keyPressed, this, &OrderPage::onGridKey);
    connect(m_grid, &CellGrid::focusReceived, this, &OrderPage::onGridFocus);
    connect(m_grid, &CellGrid::rightClicked, this,
            [this](int, int, const QPoint &globalPos) { onGridRightClick(globalPos); });

    // Which rows hold stored lines follows the grid's row insertions and removals, whoever
    // makes them.
    CellGridModel *model = &m_grid->cells();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        m_storedLines.insert(first, last - first + 1, 0);
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        m_storedLines.remove(first, std::min<qsizetype>(last - first + 1, m_storedLines.size() - first));
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (!m_filling)
            m_storedLines.resize(m_grid->rowCount(), 0);
    });
}

// --- entry points ---------------------------------------------------------------------------

void OrderPage::showAfterLogin()
{
    findOrders(QString());
}

bool OrderPage::eventFilter(QObject *watched, QEvent *event)
{
    // Focus and keys reach the combo box itself (its line edit gets them forwarded), mouse
    // clicks reach the line edit.
    const auto isField = [&](Field which) { return watched == field(which); };
    if (watched == field(Field::OrderId)->view()->window()) {
        if (event->type() == QEvent::Show) {
            m_numberListOpen = true;
        } else if (event->type() == QEvent::Hide) {
            // The choice is reported right after the list closes, in the same call.
            QTimer::singleShot(0, this, [this] { m_numberListOpen = false; });
        }
        return QWidget::eventFilter(watched, event);
    }
    const auto isEditOf = [&](Field which) {
        QComboBox *combo = field(which);
        return combo->isEditable() && watched == combo->lineEdit();
    };
    switch (event->type()) {
    case QEvent::Wheel:
        // Scrolling the page over a picker must not choose an entry (and run its operation):
        // only a choice from the list or the keyboard does.
        if (std::find(m_fields.begin(), m_fields.end(), watched) != m_fields.end()) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::FocusOut:
        if (isField(Field::ProjectName) && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            suggestOrderNumber();
        break;
    case QEvent::KeyRelease:
        if (isField(Field::OrderId) && IsEnterKey(event)
            && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
            findOrders(field(Field::OrderId)->currentText());
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (isEditOf(Field::Address)) {
            openTextInput(Field::Address);
            return true;
        }
        if (isEditOf(Field::Text)) {
            openTextInput(Field::Text);
            return true;
        }
        if (isEditOf(Field::DateReg)) {
            openCalendar(Field::DateReg);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void OrderPage::openTextInput(Field which)
{
    TextInputDialog::editField(field(which));
}

void OrderPage::openCalendar(Field which)
{
    CalendarPopup::popUpFor(field(which), m_context.clock);
}

// --- header ---------------------------------------------------------------------------------

OrderHeader OrderPage::headerFromFields() const
{
    OrderHeader h;
    h.OrderId = field(Field::OrderId)->currentText();
    h.ProjectName = field(Field::ProjectName)->currentText();
    h.ProductName = field(Field::ProductName)->currentText();
    h.Manufactor = field(Field::Manufactor)->currentText();
    h.DateReg = field(Field::DateReg)->currentText();
    h.Status = field(Field::Status)->currentText();
    h.OrderStatus = field(Field::OrderStatus)->currentIndex();
    h.Class = field(Field::Class)->currentIndex();
    h.Contacts = field(Field::Contacts)->currentText();
    h.Address = field(Field::Address)->currentText();
    h.Color = field(Field::Color)->currentText();
    h.Handle = field(Field::Handle)->currentText();
    h.MakePeople = field(Field::MakePeople)->currentText();
    h.New = field(Field::Review)->currentIndex();
    h.Text = field(Field::Text)->currentText();
    return h;
}

void OrderPage::showHeader(const OrderHeader &h)
{
    field(Field::ProjectName)->setEditText(h.ProjectName);
    field(Field::ProductName)->setEditText(h.ProductName);
    field(Field::MakePeople)->setEditText(h.MakePeople);
    field(Field::Manufactor)->setEditText(h.Manufactor);
    field(Field::DateReg)->setEditText(h.DateReg);
    field(Field::OrderStatus)->setCurrentIndex(h.OrderStatus >= 0 && h.OrderStatus < OrderStatusNames.size()
                                                   ? h.OrderStatus
                                                   : -1);
    field(Field::Status)->setEditText(h.Status);
    field(Field::Contacts)->setEditText(h.Contacts);
    field(Field::Handle)->setEditText(h.Handle);
    field(Field::Color)->setEditText(h.Color);
    field(Field::Class)->setCurrentIndex(h.Class >= 0 && h.Class < OrderKindNames.size() ? h.Class : -1);
    field(Field::Address)->setEditText(h.Address);
    field(Field::Text)->setEditText(h.Text);
}

QString OrderPage::orderNumber() const
{
    return RemoveDeletedMark(field(Field::OrderId)->currentText());
}

void OrderPage::setOrderNumberText(const QString &text)
{
    field(Field::OrderId)->setEditText(text);
}

QStringList OrderPage::orderNumberEntries() const
{
    return m_listModels[size_t(Field::OrderId)]->stringList();
}

void OrderPage::setReviewState(int state)
{
    field(Field::Review)->setCurrentIndex(state >= 0 && state < ReviewStateNames.size() ? state : -1);
}

void OrderPage::setStamp(int reviewState)
{
    QPixmap picture = StampPicture(reviewState);
    m_stampState = picture.isNull() ? -1 : reviewState;
    if (picture.isNull()) {
        m_stampLabel->clear();
        m_stampLabel->setToolTip(QString());
        return;
    }
    // The 300 x 80 picture fills the 150 x 40 box sharply on every screen.
    picture.setDevicePixelRatio(qreal(picture.width()) / StampWidth);
    m_stampLabel->setPixmap(picture);
    m_stampLabel->setToolTip(ReviewStateNames[reviewState]);
}

void OrderPage::fillList(Field which, const QStringList &entries)
{
    QComboBox *combo = field(which);
    const QString typed = combo->currentText();
    const QSignalBlocker blocker(combo);
    m_listModels[size_t(which)]->setStringList(entries);
    combo->setEditText(typed);
}

void OrderPage::suggestOrderNumber()
{
    if (!m_context.db)
        return;
    const std::optional<QString> number =
        SuggestOrderNumber(*m_context.db, m_context.config.OrderPID, field(Field::ProjectName)->currentText(),
                           field(Field::OrderId)->currentText(), orderNumberEntries());
    if (number)
        setOrderNumberText(*number);
}

void OrderPage::storeNewHeader()
{
    const OrderHeader header = headerFromFields();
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
    setStamp(ReviewState::New);
    ShowMessageBox(this, u"保存订单主体信息成功！"_s, MsgStyle::InformationOk);
}

// --- loading and finding ----------------------------------------------------------------------

bool OrderPage::loadOrder(ProgressBoxUse progress)
{
    if (m_busy || !m_context.db)
        return false;
    const BusyScope busy(m_busy);
    return loadOrderNow(progress);
}

bool OrderPage::loadOrderNow(ProgressBoxUse progress)
{
    ProgressBoxScope progressBox(m_context.mainWindow, progress == ProgressBoxUse::Show);
    const QString number = orderNumber();

    const OrderStore::Loading loaded = OrderStore::LoadOrder(*m_context.db, number);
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
    showHeader(header);
    setReviewState(header.New);
    setStamp(header.New);
    if (loaded.outcome == OrderStore::Loading::LinesFailed) {
        progressBox.hide();
        ReportDbError(this, u"查询订单详细信息失败！\r\n"_s, loaded.error);
        return false;
    }
    fillGrid(header, loaded.order.lines);
    progressBox.hide();
    emit orderLoaded(number);
    return true;
}

void OrderPage::fillGrid(const OrderHeader &header, const QList<OrderLine> &lines)
{
    CellGridModel &cells = m_grid->cells();
    const bool hardware = IsHardwareKind(header.Class);
    m_filling = true;
    cells.beginBulkUpdate();
    buildEmptyGrid(header.Class);
    const int last = cells.columns() - 1;

    if (lines.isEmpty()) {
        cells.setRowCount(11);
        cells.mergeCells(CellRange(1, 1, 10, last));
        cells.setText(1, 1, NoLinesPlaceholder);
        cells.setTextColor(CellRange(1, 1), OrderRowColor::RedText);
        cells.setAlignment(CellRange(1, 1), CellAlign::Center);
        cells.setReadOnly(CellRange(1, 1), true);
        m_storedLines = QList<qint64>(cells.rows(), 0);
        // The placeholder is no input: the detail button turns it into empty rows.
        m_grid->setEditable(false);
    } else {
        const int count = int(lines.size());
        const int summary = count + 1;
        cells.setRowCount(count + 2);
        m_storedLines = QList<qint64>(cells.rows(), 0);
        LineTotals totals;
        for (int i = 0; i < count; ++i) {
            const OrderLine &line = lines[i];
            cells.setRowTexts(i + 1, LoadedLineTexts(line, hardware, totals));
            m_storedLines[i + 1] = line.No;
        }
        cells.setTextColor(CellRange(1, OrderColumn::ToNum, count, OrderColumn::ToNum), OrderRowColor::BlueText);
        cells.setFontStyle(CellRange(1, OrderColumn::ToNum, count, OrderColumn::ToNum), CellFontStyle::Bold);
        cells.setTextColor(CellRange(1, OrderColumn::OpenNum, count, OrderColumn::OpenNum), OrderRowColor::RedText);
        cells.setFontStyle(CellRange(1, OrderColumn::OpenNum, count, OrderColumn::OpenNum), CellFontStyle::Bold);

        cells.setText(summary, OrderColumn::Heading, SummaryHeading);
        cells.mergeCells(CellRange(summary, 1, summary, 4));
        for (const SummaryCell &cell : totals.cells(hardware))
            cells.setText(summary, cell.column, cell.text);
        const CellRange summaryCells(summary, 1, summary, last);
        cells.setBackColor(summaryCells, OrderRowColor::Summary);
        cells.setFontStyle(summaryCells, CellFontStyle::Bold);
        cells.setTextColor(summaryCells, OrderRowColor::BlueText);
        m_grid->setEditable(false);
        setModifyMode(false);
    }
    cells.endBulkUpdate();
    m_filling = false;
}

bool OrderPage::findOrders(const QString &text, ProgressBoxUse progress)
{
    // A load or search already under way (its ProgressBox pause lets events run) is not
    // started a second time by a second Enter or click.
    if (m_busy || !m_context.db)
        return false;
    const BusyScope busy(m_busy);
    ProgressBoxScope progressBox(m_context.mainWindow, progress == ProgressBoxUse::Show);
    const OrderStore::Finding found = OrderStore::FindOrders(*m_context.db, RemoveDeletedMark(text));
    if (!found.ok) {
        progressBox.hide();
        ShowMessageBox(this, u"查询失败！"_s, MsgStyle::ExclamationOk);
        return false;
    }
    const OrderLists &lists = found.lists;

    static constexpr Field listed[ListedField::Count] = {
        Field::ProjectName, Field::ProductName, Field::MakePeople, Field::Manufactor,
        Field::DateReg,     Field::Status,      Field::Contacts,   Field::Handle,
        Field::Color,       Field::Address,     Field::Text,
    };
    fillList(Field::OrderId, lists.numbers);
    for (int i = 0; i < ListedField::Count; ++i)
        fillList(listed[i], lists.values[size_t(i)]);
    if (lists.numbers.isEmpty()) {
        progressBox.hide();
        ShowMessageBox(this, u"找不到相关订单数据！"_s, MsgStyle::ExclamationOk);
        return false;
    }
    progressBox.hide();
    QComboBox *numbers = field(Field::OrderId);
    {
        const QSignalBlocker blocker(numbers);
        numbers->setCurrentIndex(0);
        numbers->setEditText(lists.numbers.first());
    }
    return loadOrderNow(progress);
}

void OrderPage::refresh()
{
    for (int row = 1; row < m_grid->rowCount(); ++row) {
        if (isRowChanged(row)) {
            if (ShowMessageBox(this, u"当前表单数据已经修改，是否不保存继续刷新？"_s, MsgStyle::ExclamationYesNo)
                != MsgAnswer::Yes)
                return;
            break;
        }
    }
    findOrders(field(Field::OrderId)->currentText());
}

// --- grid -----------------------------------------------------------------------------------

bool OrderPage::isHardwareOrder() const
{
    return IsHardwareKind(field(Field::Class)->currentIndex());
}

void OrderPage::buildEmptyGrid(int orderKind)
{
    CellGridModel &cells = m_grid->cells();
    cells.beginBulkUpdate();
    cells.reset(1, 1);
    m_storedLines = QList<qint64>(1, 0);
    cells.setText(0, 0, HeadingTitle);
    for (const GridColumnSpec &column : ParseColumnLayout(LayoutTextForKind(orderKind))) {
        const int index = cells.columns();
        cells.setColumnCount(index + 1);
        cells.setText(0, index, column.title);
        cells.setColumnWidth(index, column.width);
    }
    cells.endBulkUpdate();
}

void OrderPage::resetGrid()
{
    buildEmptyGrid(OrderKind::Aluminium);
    setModifyMode(false);
}

bool OrderPage::hasLineRows() const
{
    return m_grid->rowCount() > 1 && m_grid->text(1, 1) != NoLinesPlaceholder;
}

std::optional<qint64> OrderPage::storedLineNo(int row) const
{
    if (row < 0 || row >= m_storedLines.size() || m_storedLines[row] <= 0)
        return std::nullopt;
    return m_storedLines[row];
}

void OrderPage::setStoredLineNo(int row, std::optional<qint64> lineNo)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    m_storedLines.resize(m_grid->rowCount(), 0);
    m_storedLines[row] = lineNo.value_or(0);
}

void OrderPage::paintRow(int row, int color)
{
    const int last = m_grid->columnCount() - 1;
    if (row < 0 || row >= m_grid->rowCount() || last < 1)
        return;
    m_grid->cells().setBackColor(CellRange(row, 1, row, last), color);
}

void OrderPage::paintAllRowsPlain()
{
    const int last = m_grid->columnCount() - 1;
    if (m_grid->rowCount() > 1 && last >= 1)
        m_grid->cells().setBackColor(CellRange(1, 1, m_grid->rowCount() - 1, last), OrderRowColor::Plain);
}

bool OrderPage::isRowChanged(int row) const
{
    return row > 0 && row < m_grid->rowCount() && m_grid->columnCount() > 1
           && m_grid->cells().backColor(row, 1) == OrderRowColor::Changed;
}

void OrderPage::recomputeSummary()
{
    const int last = m_grid->rowCount() - 1;
    if (last < 1 || m_grid->text(last, OrderColumn::Heading) != SummaryHeading)
        return;
    const CellGridModel &cells = m_grid->cells();
    const QList<SummaryCell> totals = ComputeSummary(
        m_grid->rowCount(), [&cells](int row, int column) { return cells.text(row, column); }, isHardwareOrder());
    for (const SummaryCell &cell : totals) {
        if (cell.column < m_grid->columnCount())
            m_grid->setText(last, cell.column, cell.text);
    }
}

bool OrderPage::isModifyMode() const
{
    return m_modifyMode;
}

void OrderPage::setModifyMode(bool on)
{
    m_modifyMode = on;
    m_modifyLinesButton->setText(on ? ConfirmModifyCaption : ModifyLinesCaption);
}

void OrderPage::onEditBegun(int row, int column)
{
    m_editText = m_grid->text(row, column);
    m_editBackColor = m_grid->cells().backColor(row, column);
    paintRow(row, OrderRowColor::Changed);
}

void OrderPage::onEditEnded(int row, int column, const QString &, const QString &newText)
{
    Q_UNUSED(column);
    if (newText == m_editText) {
        paintRow(row, m_editBackColor);
        return;
    }
    if (row < 1 || row >= m_grid->rowCount())
        return;
    const CellGridModel &cells = m_grid->cells();
    const bool hardware = isHardwareOrder();
    const ComputedCells computed =
        ComputeRowCells([&cells, row](int c) { return cells.text(row, c); }, hardware);
    m_grid->setText(row, OrderColumn::TotalNum, computed.totalNum);
    m_grid->setText(row, OrderColumn::TotalWeight, computed.totalWeight);
    m_grid->setText(row, OrderColumn::OpenNum, computed.openNum);
    if (!hardware && m_grid->columnCount() > OrderColumn::OpenWeight)
        m_grid->setText(row, OrderColumn::OpenWeight, computed.openWeight);
    recomputeSummary();
}

void OrderPage::onCurrentCellMoved(int row, int column)
{
    if (row >= 1 && row < m_grid->rowCount()) {
        const int last = m_grid->rowCount() - 1;
        const bool summaryAtEnd = m_grid->text(last, OrderColumn::Heading) == SummaryHeading;
        const auto unhighlight = [&](int previous) {
            if (previous < 1 || previous >= m_grid->rowCount() || previous == row || isRowChanged(previous))
                return;
            // The summary row keeps its own colour.
            paintRow(previous, previous == last && summaryAtEnd ? OrderRowColor::Summary : OrderRowColor::Plain);
        };
        if (isRowChanged(row)) {
            unhighlight(m_highlightedRow);
        } else {
            unhighlight(m_highlightedRow);
            m_highlightedRow = row;
            paintRow(row, OrderRowColor::Cursor);
            if (summaryAtEnd)
                paintRow(last, OrderRowColor::Summary);
        }
    }
    applyModifyLock(row, column);
}

void OrderPage::applyModifyLock(int row, int column)
{
    if (!isModifyMode() || row < 0 || column < 0)
        return;
    const bool locked = column == OrderColumn::TotalNum || column == OrderColumn::TotalWeight
                        || column == OrderColumn::OpenNum || column == OrderColumn::OpenWeight
                        || row == m_grid->rowCount() - 1
                        || (column == OrderColumn::ToNum && m_context.user.Level < 4);
    m_grid->setEditable(!locked);
}

void OrderPage::onGridKey(CellGridKeyPress *press)
{
    const int rows = m_grid->rowCount();
    if (press->key == Qt::Key_Down && !(press->modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        if (m_grid->isEditable() && rows >= 2 && m_grid->currentRow() == rows - 2) {
            m_grid->cells().insertRows(rows - 1, 1, QString::number(rows - 1));
            const int last = m_grid->rowCount() - 1;
            if (m_grid->text(last, OrderColumn::Heading) == SummaryHeading && m_grid->columnCount() > 1)
                m_grid->cells().setReadOnly(CellRange(last, 1, last, m_grid->columnCount() - 1), true);
        }
        return;
    }
    if (press->key == Qt::Key_V && (press->modifiers & Qt::ControlModifier)) {
        const int row = m_grid->currentRow();
        const int column = m_grid->currentColumn();
        if (!hasLineRows() || column != OrderColumn::ItemName || row < 1 || !m_grid->isEditable())
            return;
        const auto pieces = CellGrid::splitPastedText(QApplication::clipboard()->text());
        if (pieces.isEmpty())
            return;
        // Room for the pasted lines at the current row, so the paste that follows fills new
        // rows instead of writing over lines already typed.
        m_grid->cells().insertRows(row, int(pieces.size()));
        m_grid->setCurrentCell(row, column);
    }
}

void OrderPage::onGridFocus()
{
    if (m_grid->rowCount() == 1 && m_grid->isEditable()) {
        m_grid->cells().insertRows(1, 1, u"1"_s);
        m_grid->setCurrentCell(1, 1);
    }
}

void OrderPage::onGridRightClick(const QPoint &globalPos)
{
    if (m_grid->currentRow() < 1 || !hasLineRows())
        return;
    m_deleteLinesAction->setEnabled(m_grid->isEditable());
    m_gridMenu->popup(globalPos);
}

void OrderPage::deleteSelectedLines()
{
    const CellRange selection = m_grid->selectedRange();
    if (!selection.isValid() || !hasLineRows() || m_grid->columnCount() <= OrderColumn::ItemId)
        return;
    const int first = std::max(selection.top, 1);
    int lastRow = selection.bottom;
    // The summary row is no line: it stays.
    if (lastRow == m_grid->rowCount() - 1 && m_grid->text(lastRow, OrderColumn::Heading) == SummaryHeading)
        --lastRow;
    if (lastRow < first)
        return;
    const int count = lastRow - first + 1;
    const QString name = m_grid->text(first, OrderColumn::ItemName);
    const QString code = m_grid->text(first, OrderColumn::ItemId);
    const QString item = u"是否删除条目【"_s + name + u"("_s + code + u")】"_s;
    const QString question =
        (count == 1 ? QString(item + u"记录？"_s) : QString(item + u"等"_s + QString::number(count) + u"条记录？"_s))
        + u"\r\n*点击[是]将同步删除服务器数据，点击[否]只删除表单数据，点击[取消]不做任何操作。"_s;
    const int answer = ShowMessageBox(this, question, MsgStyle::ExclamationYesNoCancel);
    if (answer == MsgAnswer::No) {
        m_grid->cells().removeRows(first, count);
        return;
    }
    if (answer != MsgAnswer::Yes || !m_context.db)
        return;

    DbSession &db = *m_context.db;
    const QString number = field(Field::OrderId)->currentText().trimmed();
    bool anyStored = false;
    for (int row = first; row <= lastRow && !anyStored; ++row)
        anyStored = storedLineNo(row).has_value();
    if (anyStored && !mayDeleteStoredLines(number))
        return;
    int succeeded = 0;
    int failed = 0;
    for (int row = lastRow; row >= first; --row) {
        const std::optional<qint64> lineNo = storedLineNo(row);
        if (!lineNo) {
            // A row added on the page has nothing on the server.
            m_grid->cells().removeRows(row, 1);
            ++succeeded;
            continue;
        }
        const QString rowName = m_grid->text(row, OrderColumn::ItemName);
        const QString rowCode = m_grid->text(row, OrderColumn::ItemId);
        const OrderStore::LineDeleting deleted = OrderStore::DeleteLine(db, number, rowCode, rowName, *lineNo);
        switch (deleted.outcome) {
        case OrderStore::LineDeleting::FindFailed:
            ReportDbError(this, u"同步删除前查找记录失败！\r\n"_s, deleted.error);
            return;
        case OrderStore::LineDeleting::NotFound:
            ShowMessageBox(this, u"同步删除时找不到对应记录！"_s, MsgStyle::ExclamationOk);
            return;
        case OrderStore::LineDeleting::DeleteFailed:
            ReportDbError(this, u"同步删除失败！\r\n"_s, deleted.error);
            ++failed;
            break;
        case OrderStore::LineDeleting::Deleted:
            m_grid->cells().removeRows(row, 1);
            ++succeeded;
            break;
        }
    }
    ShowMessageBox(this,
                   u"同步删除过程结束！\r\n成功："_s + QString::number(succeeded) + u"\r\n失败："_s
                       + QString::number(failed),
                   MsgStyle::InformationOk);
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
