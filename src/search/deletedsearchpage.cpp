/*
 * Builds the page that searches deleted orders: a keyword box with its search button, an exact or
 * fuzzy choice and the result list. The button or Enter asks the shared ResultPage helper
 * m_results for the keyword, shows progress and hands RunDeletedOrderSearch to m_runner. Its
 * outcome comes back to showOutcome, which lets m_results settle superseded runs, failures and
 * totals before any row reaches the list.
 */
#include "deletedsearchpage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "search/searchrunner.h"
#include "ui/appcontext.h"
#include "ui/messagebox.h"
#include "ui/reportlist.h"
#include "ui/resultpage.h"

using namespace Qt::StringLiterals;

namespace {

// Handed to watchKeyword as the kind prompt, and also the last entry of prompts().
const QString KindPrompt = u"请双击选择订单种类"_s;
// The first entry of prompts(), and the text the watchKeyword callback puts back into the box.
const QString EmptyPrompt = u"请输入关键字"_s;

// Eleven columns with their widths in pixels; only the two date columns sort as date-times, the
// others as text.
QList<ReportColumn> resultColumns()
{
    return {{u"订单号"_s, 140, SortKind::Text},     {u"工程名称"_s, 180, SortKind::Text},
            {u"项目名称"_s, 200, SortKind::Text},   {u"制单人"_s, 80, SortKind::Text},
            {u"发货厂家"_s, 100, SortKind::Text},   {u"订单种类"_s, 100, SortKind::Text},
            {u"制单日期"_s, 130, SortKind::DateTime}, {u"订单状态"_s, 70, SortKind::Text},
            {u"删除日期"_s, 130, SortKind::DateTime}, {u"删除者"_s, 70, SortKind::Text},
            {u"删除备注"_s, 220, SortKind::Text}};
}

} // namespace

const QStringList &DeletedSearchPage::prompts()
{
    // The box opens holding the second entry, "请输入订单号", so a new page shows a prompt rather than a
    // keyword.
    static const QStringList texts = {EmptyPrompt,         u"请输入订单号"_s,   u"请输入工程名称"_s,
                                 u"请输入项目名称"_s, u"请输入下单人员"_s, u"请输入发货厂家"_s,
                                 u"请输入订单日期"_s, KindPrompt};
    return texts;
}

DeletedSearchPage::DeletedSearchPage(AppContext &context, QWidget *parent)
    : SearchPage(context, {context.mainWindow, context.mainWindow, true, u"查询失败！\r\n"_s,
                                 NothingFoundText, MsgStyle::ExclamationOk}, parent)
{
    setObjectName(u"deletedSearchPage"_s);
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QGroupBox(u"检索条件"_s, this);
    panel->setObjectName(u"检索条件"_s);
    auto *rows = new QVBoxLayout(panel);

    auto *row = new QHBoxLayout;
    m_keyword = new QLineEdit(u"请输入订单号"_s, panel);
    m_keyword->setObjectName(u"编辑框2"_s);
    m_keyword->setAccessibleName(u"关键词"_s);
    m_keyword->setFixedHeight(30);
    // Every prompt is passed so that m_results knows which texts of the box are prompts; the
    // callback resets the box to EmptyPrompt.
    m_results->watchKeyword(m_keyword, prompts(), KindPrompt, [this] { m_keyword->setText(EmptyPrompt); });
    auto *label = new QLabel(u"关键词:"_s, panel);
    label->setBuddy(m_keyword);
    m_searchButton = new QPushButton(u"搜索一下"_s, panel);
    m_searchButton->setObjectName(u"搜索一下"_s);
    m_searchButton->setFixedHeight(30);
    // Enter in the box already starts a search through returnPressed below.
    m_searchButton->setAutoDefault(false);
    row->addWidget(label);
    row->addWidget(m_keyword, 1);
    row->addWidget(m_searchButton);
    rows->addLayout(row);

    auto *match = new QHBoxLayout;
    m_exact = new QRadioButton(u"精确匹配"_s, panel);
    m_exact->setObjectName(u"精确匹配"_s);
    m_fuzzy = new QRadioButton(u"模糊匹配"_s, panel);
    m_fuzzy->setObjectName(u"模糊匹配"_s);
    m_fuzzy->setChecked(true);
    auto *hint = new QLabel(u"提示：被永久性删除订单无法恢复，仅供查询！"_s, panel);
    hint->setObjectName(u"提示"_s);
    match->addWidget(new QLabel(u"匹配条件:"_s, panel));
    match->addWidget(m_exact);
    match->addWidget(m_fuzzy);
    match->addSpacing(24);
    match->addWidget(hint);
    match->addStretch(1);
    rows->addLayout(match);
    layout->addWidget(panel);

    m_list = ResultPage::makeList(this, u"超级列表框2"_s, u"被删除订单查询结果"_s, resultColumns(), &m_context.listSort);
    layout->addWidget(m_list, 1);

    connect(m_searchButton, &QPushButton::clicked, this, &DeletedSearchPage::startSearch);
    connect(m_keyword, &QLineEdit::returnPressed, this, &DeletedSearchPage::startSearch);
}

void DeletedSearchPage::startSearch()
{
    // An empty optional means the box holds nothing to search for, and no search is started.
    const std::optional<QString> keyword = m_results->keywordToSearch();
    if (!keyword)
        return;
    // The match mode is read here on the page, so the search lambda only carries plain copies.
    const bool exact = m_exact->isChecked();
    m_results->showProgress();
    DbSession *db = m_context.db;
    // The session pointer, keyword and flag are captured by value because the lambda runs after
    // this method returns.
    m_runner->run([=, keyword = *keyword] { return RunDeletedOrderSearch(*db, keyword, exact); },
                  [this](SearchOutcome &&outcome) { showOutcome(std::move(outcome)); });
}

void DeletedSearchPage::showOutcome(SearchOutcome &&outcome)
{
    // When settle returns false the list keeps its rows and closeSearch is not called.
    if (!m_results->settle(outcome.superseded, outcome.ok, outcome.error, outcome.total))
        return;
    m_list->setRows(std::move(outcome.rows));
    m_results->closeSearch();
}
