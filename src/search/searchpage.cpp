/*
 * Builds the base shared by the search pages: the runner and the result page are both children of
 * the page, and the result page asks the runner whether a search is running.
 */
#include "searchpage.h"

#include "search/searchrunner.h"

SearchPage::SearchPage(AppContext &context, const ResultPage::Closing &closing, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_runner(new SearchRunner(this))
    , m_results(new ResultPage(this, closing))
{
    m_results->setRunning([this] { return m_runner->isRunning(); });
    // The runner emits idle only once no search waits, so a burst of requests ends in one
    // searchEnded.
    connect(m_runner, &SearchRunner::idle, this, &SearchPage::searchEnded);
}

SearchPage::~SearchPage()
{
    delete m_runner; // waits for a running worker before the widgets go
}

bool SearchPage::isSearching() const
{
    return m_runner->isRunning();
}
