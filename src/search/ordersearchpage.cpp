/*
 * Builds the order search page and runs its two kinds of search. The constructor builds the
 * keyword row and the filter rows, then collapses the panel; while collapsed, launch runs
 * RunQuickOrderSearch on the keyword alone, while expanded it runs RunFilteredOrderSearch with the
 * chosen field, match mode, status, sort order, deleted filter and one page of m_pageSize rows.
 * Every search goes through m_runner and comes back to showOutcome, which, once m_results has
 * settled it, fills the list and the result line and, for a fresh filtered search, rebuilds the
 * page choice. Presses on list cells either open an order through m_context.openOrder or copy the
 * cell into the keyword box and, with quick click on, search again.
 */
#include "ordersearchpage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "orders/orderkinddialog.h"
#include "search/searchrunner.h"
#include "ui/appcontext.h"
#include "ui/messagebox.h"
#include "ui/reportlist.h"
#include "ui/resultpage.h"

using namespace Qt::StringLiterals;

namespace {

// The list's column positions, in the order resultColumns gives them; for ProjectColumn to
// DateColumn, the position minus one is the matching entry of the field choice, which
// onCellPressed relies on.
enum Column { StateColumn, NumberColumn, ProjectColumn, ProductColumn, MakerColumn, ManufactorColumn, KindColumn,
              DateColumn, StatusColumn, DeletedColumn, NoteColumn };
// Position of "订单种类" both in the field choice and in prompts(); for this field the keyword is
// picked from a dialog, not typed.
constexpr int KindField = 5;


QList<ReportColumn> resultColumns()
{
    // Eleven columns; the "状态" column alone has SortKind::None.
    QList<ReportColumn> c = {
        {u"状态"_s, 60, SortKind::None, true},      {u"订单号"_s, 140, SortKind::Text},
        {u"工程名称"_s, 180, SortKind::Text},       {u"项目名称"_s, 200, SortKind::Text},
        {u"制单人"_s, 80, SortKind::Text},          {u"发货厂家"_s, 100, SortKind::Text},
        {u"订单种类"_s, 100, SortKind::Text},       {u"制单日期"_s, 130, SortKind::DateTime},
        {u"订单状态"_s, 70, SortKind::Text},        {u"删除状态"_s, 70, SortKind::Text},
        {u"订单备注"_s, 260, SortKind::Text}};
    return c;
}

/// The six 50×20 pictures of the "状态" column, one per review state.
QList<QPixmap> reviewStatePictures()
{
    // Six labels with their fill colours; this order is the order of the pictures handed to the
    // list.
    static const struct { const char16_t *text; QColor color; } states[] = {
        {u"新订单", QColor(52, 120, 246)}, {u"已审核", QColor(40, 160, 80)},  {u"加急", QColor(245, 150, 20)},
        {u"已失效", QColor(130, 130, 130)}, {u"加特急", QColor(220, 40, 40)}, {u"已完成", QColor(110, 70, 170)}};
    QList<QPixmap> pictures;
    for (const auto &state : states) {
        QPixmap picture(50, 20);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(state.color);
        // A 48×16 rounded rectangle inset by one pixel at the sides and two at the top and bottom
        // leaves a transparent margin; the text is centred on the whole 50×20 picture.
        painter.drawRoundedRect(QRectF(1, 2, 48, 16), 4, 4);
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 50, 20), Qt::AlignCenter, QString::fromUtf16(state.text));
        // Painting is finished before the pixmap is copied into the list.
        painter.end();
        pictures << picture;
    }
    return pictures;
}

// Also gives the buddy an accessible name: the label text without its colon, so "订单状态:" names the
// box "订单状态".
QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    // QString::remove changes the string in place, so it works on a copy of the label text.
    QString name = text;
    buddy->setAccessibleName(name.remove(u':'));
    return label;
}

} // namespace

const QStringList &OrderSearchPage::prompts()
{
    // The entries follow the field choice's items, so prompts().value(field) is the chosen field's
    // prompt; the entry at KindField is the kind prompt.
    static const QStringList texts = {u"请输入订单号"_s,   u"请输入工程名称"_s, u"请输入项目名称"_s,
                                 u"请输入下单人员"_s, u"请输入发货厂家"_s, u"请双击选择订单种类"_s,
                                 u"请输入订单日期"_s};
    return texts;
}

OrderSearchPage::OrderSearchPage(AppContext &context, QWidget *parent)
    : SearchPage(context, {context.mainWindow, context.mainWindow, true, u"查询失败！\r\n"_s,
                                 NothingFoundText, MsgStyle::ExclamationOk}, parent)
{
    setObjectName(u"orderSearchPage"_s);
    auto *layout = new QVBoxLayout(this);
    m_panel = new QGroupBox(u"检索条件"_s, this);
    m_panel->setObjectName(u"检索条件"_s);
    buildPanel(m_panel);
    layout->addWidget(m_panel);

    m_list = ResultPage::makeList(this, u"超级列表框1"_s, u"订单查询结果"_s, resultColumns(), &m_context.listSort);
    m_list->listModel()->setImages(reviewStatePictures());
    layout->addWidget(m_list, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    // The page choice belongs to the filtered search; toggleFilterPanel shows it only while the
    // panel is expanded.
    m_pages = m_results->makePageChoice(this, u"组合框_显示页数"_s);
    bottom->addWidget(m_pages);
    layout->addLayout(bottom);

    connect(m_list, &ReportList::cellPressed, this, &OrderSearchPage::onCellPressed);
    connect(m_pages, &QComboBox::currentIndexChanged, this, &OrderSearchPage::onPageChosen);

    // At start the panel is collapsed to its keyword row.
    m_expanded = true;
    // The toggle turns the flag back to false and is what hides the filter rows and the page
    // choice, disables the field choice and sets the link to "高级筛选".
    toggleFilterPanel();
}

void OrderSearchPage::buildPanel(QGroupBox *panel)
{
    auto *grid = new QVBoxLayout(panel);

    // The keyword row: field choice, keyword, search button, panel link; 30 pixels tall.
    auto *row = new QHBoxLayout;
    m_field = new QComboBox(panel);
    m_field->setObjectName(u"组合框15"_s);
    m_field->setAccessibleName(u"检索字段"_s);
    m_field->addItems({u"订单号"_s, u"工程名称"_s, u"项目名称"_s, u"下单人员"_s, u"发货厂家"_s, u"订单种类"_s,
                       u"订单日期"_s});
    m_field->setFixedHeight(30);
    // Field 0 is chosen at start, so the box opens with its prompt.
    m_keyword = new QLineEdit(prompts()[0], panel);
    m_keyword->setObjectName(u"编辑框1"_s);
    m_keyword->setFixedHeight(30);
    // The callback restores the current field's prompt instead of a fixed one.
    m_results->watchKeyword(m_keyword, prompts(), prompts()[KindField], [this] { setPrompt(); });
    // Lets eventFilter catch double clicks in the box.
    m_keyword->installEventFilter(this);
    m_searchButton = new QPushButton(u"搜索一下"_s, panel);
    m_searchButton->setObjectName(u"搜索一下"_s);
    m_searchButton->setFixedHeight(30);
    m_searchButton->setAutoDefault(false);
    m_panelLink = new QLabel(panel);
    m_panelLink->setObjectName(u"高级筛选"_s);
    // Rich text makes the anchor that toggleFilterPanel writes a link emitting linkActivated.
    m_panelLink->setTextFormat(Qt::RichText);
    m_panelLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    row->addWidget(m_field);
    row->addWidget(buddyLabel(u"关键词:"_s, m_keyword, panel));
    row->addWidget(m_keyword, 1);
    row->addWidget(m_searchButton);
    row->addWidget(m_panelLink);
    grid->addLayout(row);

    // The rows the link hides and shows.
    m_filterRows = new QWidget(panel);
    auto *filters = new QGridLayout(m_filterRows);
    filters->setContentsMargins(0, 0, 0, 0);
    m_exact = new QRadioButton(m_filterRows);
    m_exact->setObjectName(u"精确匹配"_s);
    m_exact->setAccessibleName(u"精确匹配"_s);
    m_fuzzy = new QRadioButton(m_filterRows);
    m_fuzzy->setObjectName(u"模糊匹配"_s);
    m_fuzzy->setAccessibleName(u"模糊匹配"_s);
    m_fuzzy->setChecked(true);
    auto *matchGroup = new QButtonGroup(this);
    matchGroup->addButton(m_exact);
    matchGroup->addButton(m_fuzzy);
    // The radios have no text of their own; presses on these labels are caught in eventFilter,
    // which checks the radio and searches.
    m_exactLabel = new QLabel(u"精确匹配"_s, m_filterRows);
    m_fuzzyLabel = new QLabel(u"模糊匹配"_s, m_filterRows);
    m_exactLabel->installEventFilter(this);
    m_fuzzyLabel->installEventFilter(this);
    m_status = new QComboBox(m_filterRows);
    m_status->setObjectName(u"组合框_订单状态1"_s);
    m_status->addItems({u"所有"_s, u"未完成"_s, u"已完成"_s, u"已终止"_s, u"已作废"_s});
    m_sortOrder = new QComboBox(m_filterRows);
    m_sortOrder->setObjectName(u"组合框_搜索排序"_s);
    m_sortOrder->addItems({u"不排序"_s, u"降序排列"_s, u"升序排列"_s});
    m_pageSize = new QComboBox(m_filterRows);
    m_pageSize->setObjectName(u"组合框_搜索数量"_s);
    m_pageSize->addItems({u"5"_s, u"10"_s, u"20"_s, u"50"_s, u"100"_s, u"500"_s, u"1000"_s});
    // Index 3 is "50" rows per page.
    m_pageSize->setCurrentIndex(3);
    m_hideDeleted = new QCheckBox(u"不显示已删除订单"_s, m_filterRows);
    m_hideDeleted->setObjectName(u"不显示已删除订单"_s);
    m_hideDeleted->setChecked(true);
    m_quickClick = new QCheckBox(u"开启快速点击查询"_s, m_filterRows);
    m_quickClick->setObjectName(u"开启快速点击查询"_s);
    m_quickClick->setChecked(true);
    m_resultLine = new QLabel(m_filterRows);
    m_resultLine->setObjectName(u"透明标签34"_s);

    auto *match = new QHBoxLayout;
    match->addWidget(new QLabel(u"匹配条件:"_s, m_filterRows));
    match->addWidget(m_exact);
    match->addWidget(m_exactLabel);
    match->addSpacing(8);
    match->addWidget(m_fuzzy);
    match->addWidget(m_fuzzyLabel);
    match->addSpacing(16);
    match->addWidget(buddyLabel(u"订单状态:"_s, m_status, m_filterRows));
    match->addWidget(m_status);
    match->addSpacing(16);
    match->addWidget(buddyLabel(u"排序条件:"_s, m_sortOrder, m_filterRows));
    match->addWidget(m_sortOrder);
    match->addSpacing(16);
    match->addWidget(buddyLabel(u"显示数量:"_s, m_pageSize, m_filterRows));
    match->addWidget(m_pageSize);
    match->addStretch(1);
    filters->addLayout(match, 0, 0);
    auto *checks = new QHBoxLayout;
    checks->addWidget(m_hideDeleted);
    checks->addWidget(m_quickClick);
    checks->addSpacing(16);
    checks->addWidget(m_resultLine, 1);
    filters->addLayout(checks, 1, 0);
    grid->addWidget(m_filterRows);

    connect(m_searchButton, &QPushButton::clicked, this, &OrderSearchPage::startSearch);
    connect(m_keyword, &QLineEdit::returnPressed, this, &OrderSearchPage::startSearch);
    connect(m_panelLink, &QLabel::linkActivated, this, &OrderSearchPage::toggleFilterPanel);
    connect(m_field, &QComboBox::currentIndexChanged, this, &OrderSearchPage::setPrompt);
    // The radios and the check box react to clicked, which user clicks emit and setChecked does
    // not; the combo boxes search on any index change.
    connect(m_exact, &QRadioButton::clicked, this, &OrderSearchPage::startSearch);
    connect(m_fuzzy, &QRadioButton::clicked, this, &OrderSearchPage::startSearch);
    connect(m_status, &QComboBox::currentIndexChanged, this, &OrderSearchPage::startSearch);
    connect(m_sortOrder, &QComboBox::currentIndexChanged, this, &OrderSearchPage::startSearch);
    connect(m_pageSize, &QComboBox::currentIndexChanged, this, &OrderSearchPage::startSearch);
    connect(m_hideDeleted, &QCheckBox::clicked, this, &OrderSearchPage::startSearch);
}

void OrderSearchPage::toggleFilterPanel()
{
    // The field choice is enabled only while expanded, since the quick search does not use it.
    m_expanded = !m_expanded;
    m_filterRows->setVisible(m_expanded);
    m_pages->setVisible(m_expanded);
    m_field->setEnabled(m_expanded);
    const QString text = m_expanded ? u"收起筛选"_s : u"高级筛选"_s;
    m_panelLink->setText(u"<a href=\"#\">"_s + text + u"</a>"_s);
    m_panelLink->setAccessibleName(text);
}

void OrderSearchPage::setPrompt()
{
    const int field = m_field->currentIndex();
    // With the kind field chosen the box is read-only, and its keyword comes from OrderKindDialog
    // on a double click.
    m_keyword->setReadOnly(field == KindField);
    // value() returns an empty string when no field is chosen (index -1).
    m_keyword->setText(prompts().value(field));
}

bool OrderSearchPage::eventFilter(QObject *watched, QEvent *event)
{
    // The keyword box's prompts are the ResultPage's; a double click picks a kind.
    if (watched == m_keyword && event->type() == QEvent::MouseButtonDblClick) {
        // For other fields the double click falls through to the default handling.
        if (m_field->currentIndex() == KindField) {
            chooseOrderKind();
            return true;
        }
    } else if ((watched == m_exactLabel || watched == m_fuzzyLabel) && event->type() == QEvent::MouseButtonPress) {
        (watched == m_exactLabel ? m_exact : m_fuzzy)->setChecked(true);
        startSearch();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OrderSearchPage::chooseOrderKind()
{
    // No value means the dialog was left without a choice.
    const std::optional<int> kind = OrderKindDialog::ask(window());
    if (!kind)
        return;
    // The dialog writes into the keyword box of the page the main window shows.
    const int current = m_context.currentPage();
    // A negative page means none is known, and the kind is written anyway; otherwise only when the
    // page shown targets the order search.
    if (current >= 0 && OrderKindTargetForPage(current) != OrderKindTarget::OrderSearch)
        return;
    m_keyword->setText(OrderKindKeyword(*kind));
}

void OrderSearchPage::startSearch()
{
    // The keyword itself is read again in launch from the box's text.
    if (!m_results->keywordToSearch())
        return;
    m_pageChange = false;
    launch(false);
}

void OrderSearchPage::onPageChosen()
{
    if (m_pages->currentIndex() < 0)
        return;
    m_pageChange = true;
    launch(true);
}

void OrderSearchPage::launch(bool fromPageChoice)
{
    // Which search runs is decided by the panel state now; showOutcome gets the same flag even if
    // the panel is toggled before the result arrives.
    const bool filtered = m_expanded;
    const QString keyword = m_keyword->text();
    OrderSearchFilter filter;
    filter.field = m_field->currentIndex();
    filter.exact = !m_fuzzy->isChecked();
    filter.hideDeleted = m_hideDeleted->isChecked();
    filter.status = m_status->currentIndex();
    filter.sortOrder = m_sortOrder->currentIndex();
    // The page size is the choice's text as a number, e.g. "50" gives 50.
    const int pageSize = m_pageSize->currentText().toInt();
    // A fresh search always asks for page 0; a page choice asks for its index, never below 0.
    const int page = fromPageChoice ? qMax(0, m_pages->currentIndex()) : 0;
    // Only fresh searches show progress, and the same flag is passed to settle and closeSearch so
    // they match.
    const bool progress = !fromPageChoice;
    if (progress)
        m_results->showProgress();
    DbSession *db = m_context.db;
    m_runner->run(
        [=] {
            return filtered ? RunFilteredOrderSearch(*db, filter, keyword, page, pageSize)
                            : RunQuickOrderSearch(*db, keyword);
        },
        [=, this](SearchOutcome &&outcome) {
            showOutcome(std::move(outcome), filtered, fromPageChoice, page, progress);
        });
}

void OrderSearchPage::showOutcome(SearchOutcome &&outcome, bool filtered, bool fromPageChoice, int page,
                                  bool progressShown)
{
    // When settle returns false, nothing of this outcome is shown.
    if (!m_results->settle(outcome.superseded, outcome.ok, outcome.error, outcome.total, progressShown))
        return;
    m_resultLine->setText(u"搜索中..."_s);
    if (!filtered) {
        m_list->setRows(std::move(outcome.rows));
        m_resultLine->setText(QuickSearchResultLine(outcome.total));
    } else {
        const int pageSize = m_pageSize->currentText().toInt();
        // A fresh filtered search rebuilds the page entries from the total and the page size; a
        // page choice keeps them and keeps its own page number.
        if (!fromPageChoice) {
            m_results->setPageEntries(PageEntries(OrderSearchPageCount(outcome.total, pageSize)));
            page = 0;
        }
        m_pageChange = false;
        // With no entry current, the first is selected with signals blocked so onPageChosen does
        // not start another search.
        if (m_pages->currentIndex() < 0) {
            const QSignalBlocker blocker(m_pages);
            m_pages->setCurrentIndex(0);
        }
        const int shown = int(outcome.rows.size());
        m_list->setRows(std::move(outcome.rows));
        // Built from the total, the page number and the count of rows actually shown.
        m_resultLine->setText(FilteredSearchResultLine(outcome.total, page, shown));
    }
    m_results->closeSearch(progressShown);
}

void OrderSearchPage::onCellPressed(int row, int column)
{
    Q_UNUSED(row);
    switch (column) {
    case NumberColumn: {
        // An order number opens from the selected row rather than the pressed one, and not at all
        // when no row is selected.
        const int selected = m_list->selectedRow();
        if (selected < 0)
            return;
        const QString number = m_list->text(selected, NumberColumn);
        // Without an openOrder callback the press does nothing.
        if (m_context.openOrder)
            m_context.openOrder(number);
        return;
    }
    case ProjectColumn:
    case ProductColumn:
    case MakerColumn:
    case ManufactorColumn:
    case KindColumn:
    case DateColumn: {
        const QString text = m_list->text(row, column);
        {
            // Blocked so the connected setPrompt does not run from the signal; it is called once,
            // right below.
            const QSignalBlocker blocker(m_field);
            // Column minus one is the field: DateColumn 7 selects field 6, "订单日期".
            m_field->setCurrentIndex(column - 1);
        }
        setPrompt();
        // For the kind column the box keeps the read-only kind prompt; a kind is chosen by double
        // click, not copied from the cell.
        if (column == KindColumn)
            return;
        m_keyword->setText(text);
        if (m_quickClick->isChecked())
            startSearch();
        return;
    }
    case StateColumn:
        // The state column clears the keyword, and with quick click on, the search is started from
        // an empty box.
        m_keyword->setText(QString());
        if (m_quickClick->isChecked())
            startSearch();
        return;
    default:
        return;
    }
}
