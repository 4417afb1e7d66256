#pragma once

#include "search/searchpage.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportList;

/// Page 2 of the main window, "查询被删除的订单": searches the history of orders deleted for
/// good. Read-only. "精确匹配" looks for the order number itself; "模糊匹配" (the default) for the
/// keyword within the history row's texts, the reason included.
class DeletedSearchPage final : public SearchPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeletedSearchPage)

public:
    explicit DeletedSearchPage(AppContext &context, QWidget *parent = nullptr);

    /// The texts that stand in the keyword box while it holds no keyword.
    static const QStringList &prompts();

    /// "搜索一下" or Enter in the keyword box.
    void startSearch();

    QLineEdit *keywordBox() const { return m_keyword; }
    QPushButton *searchButton() const { return m_searchButton; }
    QRadioButton *exactRadio() const { return m_exact; }
    QRadioButton *fuzzyRadio() const { return m_fuzzy; }
    ReportList *resultList() const { return m_list; }

private:
    void showOutcome(SearchOutcome &&outcome);

    QLineEdit *m_keyword = nullptr;
    QPushButton *m_searchButton = nullptr;
    QRadioButton *m_exact = nullptr;
    QRadioButton *m_fuzzy = nullptr;
    ReportList *m_list = nullptr;
};
