#pragma once

#include <QWidget>

#include "search/searchstore.h"
#include "ui/resultpage.h"

struct AppContext;
class SearchRunner;

/// The base of the three search pages: the page's ResultPage and the one SearchRunner its
/// searches run on (gone, with a running search waited for, before the page's widgets).
class SearchPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchPage)

public:
    ~SearchPage() override;

    bool isSearching() const;

signals:
    /// A search ended (rows shown, nothing found or failed) and its closing steps are done.
    void searchEnded();

protected:
    SearchPage(AppContext &context, const ResultPage::Closing &closing, QWidget *parent);

    AppContext &m_context;
    SearchRunner *m_runner = nullptr;
    ResultPage *m_results = nullptr;
};
