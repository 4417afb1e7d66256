/*
 * Builds the stock-query page: a keyword row, a result line, the result list and a page choice. A
 * search from the button or from Enter, and a change of page, both go through showPage. showPage
 * runs RunStockSearch on the runner with copied inputs, and showOutcome then fills the list and
 * the result line on the thread that owns the page. Only a new search starts at page 0 and
 * rebuilds the page choice. Picking a page reads the keyword box again, so it pages through
 * whatever keyword the box holds at that moment.
 */
#include "stockpage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/texthelpers.h"
#include "search/searchrunner.h"
#include "ui/appcontext.h"
#include "ui/messagebox.h"
#include "ui/reportlist.h"
#include "ui/resultpage.h"

using namespace Qt::StringLiterals;

namespace {

// Only the order-number column needs a name: onCellPressed treats it differently from the other
// columns.
enum Column { NumberColumn };

QList<ReportColumn> resultColumns()
{
    return {{u"订单号"_s, 122, SortKind::Text},     {u"名称"_s, 140, SortKind::Text},
            {u"编号"_s, 180, SortKind::Text},       {u"壁厚"_s, 80, SortKind::Integer},
            {u"规格"_s, 100, SortKind::Integer},    {u"订货数量"_s, 80, SortKind::Integer},
            {u"加订数量"_s, 80, SortKind::Integer}, {u"备注"_s, 220, SortKind::Text}};
}

} // namespace

StockPage::StockPage(AppContext &context, QWidget *parent)
    : SearchPage(context, {context.mainWindow, context.mainWindow, false, u"查询失败！\r\n"_s,
                                 u"找不到对应记录！"_s, MsgStyle::InformationOk}, parent)
{
    setObjectName(u"stockPage"_s);
    auto *layout = new QVBoxLayout(this);

    auto *row = new QHBoxLayout;
    m_keyword = new QLineEdit(this);
    m_keyword->setObjectName(u"编辑框4"_s);
    m_keyword->setFixedHeight(30);
    auto *label = new QLabel(u"关键词:"_s, this);
    label->setBuddy(m_keyword);
    m_keyword->setAccessibleName(u"关键词"_s);
    m_searchButton = new QPushButton(u"搜索一下"_s, this);
    m_searchButton->setObjectName(u"搜索一下"_s);
    m_searchButton->setFixedHeight(30);
    m_searchButton->setAutoDefault(false);
    row->addWidget(label);
    row->addWidget(m_keyword, 1);
    row->addWidget(m_searchButton);
    layout->addLayout(row);

    auto *resultRow = new QHBoxLayout;
    resultRow->addStretch(1);
    m_resultLine = new QLabel(this);
    m_resultLine->setObjectName(u"透明标签33"_s);
    resultRow->addWidget(m_resultLine);
    layout->addLayout(resultRow);

    m_list = ResultPage::makeList(this, u"超级列表框3"_s, u"库存查询结果"_s, resultColumns(), &m_context.listSort);
    layout->addWidget(m_list, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_pages = m_results->makePageChoice(this, u"组合框_显示页数1"_s);
    bottom->addWidget(m_pages);
    layout->addLayout(bottom);

    connect(m_searchButton, &QPushButton::clicked, this, &StockPage::startSearch);
    connect(m_keyword, &QLineEdit::returnPressed, this, &StockPage::startSearch);
    // A combo box reports -1 when its entries are cleared, so only real page picks start a search.
    connect(m_pages, &QComboBox::currentIndexChanged, this, [this](int page) {
        if (page >= 0)
            showPage(page, false);
    });
    connect(m_list, &ReportList::cellPressed, this, &StockPage::onCellPressed);
}

void StockPage::startSearch()
{
    const QString keyword = m_keyword->text().trimmed();
    // A blank keyword after trimming starts nothing and shows nothing.
    if (keyword.isEmpty())
        return;
    if (ContainsSensitiveWords(keyword)) {
        ShowMessageBox(m_context.mainWindow, u"请勿输入敏感字符！"_s, MsgStyle::StopOk);
        return;
    }
    // A search asked for while one runs is ignored here rather than queued on the runner.
    if (m_results->isRunning())
        return;
    showPage(0, true);
}

void StockPage::showPage(int page, bool newSearch)
{
    const QString keyword = m_keyword->text().trimmed();
    m_results->showProgress();
    DbSession *db = m_context.db;
    // The worker gets only the session pointer, the keyword copy and the page, so it never touches
    // a widget. The outcome is handed to showOutcome through the done callback.
    m_runner->run([=] { return RunStockSearch(*db, keyword, page); },
                  [=, this](SearchOutcome &&outcome) { showOutcome(std::move(outcome), page, newSearch); });
}

void StockPage::showOutcome(SearchOutcome &&outcome, int page, bool newSearch)
{
    // The list keeps its old rows for a superseded or failed outcome, and is cleared only before
    // new rows arrive.
    if (outcome.ok && !outcome.superseded)
        m_list->clearRows();
    // When settle returns false, the list, the page choice and the result line are left unchanged.
    if (!m_results->settle(outcome.superseded, outcome.ok, outcome.error, outcome.total))
        return;
    // A page change keeps the page choice as it is; otherwise rebuilding it would change the
    // current index and ask for another page.
    if (newSearch)
        m_results->setPageEntries(PageEntries(StockPageCount(outcome.total)));
    const int shown = int(outcome.rows.size());
    m_list->setRows(std::move(outcome.rows));
    m_resultLine->setText(StockResultLine(outcome.total, page, shown));
    m_results->closeSearch();
}

void StockPage::onCellPressed(int row, int column)
{
    if (column == NumberColumn) {
        const int selected = m_list->selectedRow();
        // The order opened is the one in the selected row, and nothing happens when the shell set
        // no openOrder.
        if (selected >= 0 && m_context.openOrder)
            m_context.openOrder(m_list->text(selected, NumberColumn));
        return;
    }
    // Copying a cell's text into the keyword box does not start a search on its own.
    m_keyword->setText(m_list->text(row, column));
}
