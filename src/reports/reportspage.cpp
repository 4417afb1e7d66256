/*
 * Builds the reports page as one tab widget filling a margin-free layout, holding the three report
 * pages built on the same context; the page counts as running while any of them is.
 */
#include "reportspage.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "reports/historypage.h"
#include "reports/openlinespage.h"
#include "reports/overviewpage.h"

using namespace Qt::StringLiterals;

ReportsPage::ReportsPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"reportsPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"报表种类"_s);
    m_openLines = new OpenLinesPage(context, m_tabs);
    m_history = new HistoryPage(context, m_tabs);
    m_overview = new OverviewPage(context, m_tabs);
    // Added in the order OpenLinesTab, HistoryTab and OverviewTab number them, so those values
    // serve as tab indexes.
    m_tabs->addTab(m_openLines, u"未到货明细"_s);
    m_tabs->addTab(m_history, u"修改记录"_s);
    m_tabs->addTab(m_overview, u"概览"_s);
    layout->addWidget(m_tabs);
}

ReportsPage::~ReportsPage() = default;

bool ReportsPage::isRunning() const
{
    return m_openLines->isRunning() || m_history->isRunning() || m_overview->isRunning();
}
