#pragma once

#include "search/searchpage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportList;

/// Page 3 of the main window, "库存查询": finds order lines whose texts and numbers contain a
/// keyword, 50 to a page. A press on a listed order number opens that order; a press on another
/// cell puts its text into the keyword box.
class StockPage final : public SearchPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockPage)

public:
    explicit StockPage(AppContext &context, QWidget *parent = nullptr);

    /// "搜索一下" or Enter in the keyword box: a new search from the first page.
    void startSearch();
    void onCellPressed(int row, int column);

    QLineEdit *keywordBox() const { return m_keyword; }
    QPushButton *searchButton() const { return m_searchButton; }
    QLabel *resultLine() const { return m_resultLine; }
    ReportList *resultList() const { return m_list; }
    QComboBox *pageChoice() const { return m_pages; }

private:
    void showPage(int page, bool newSearch);
    void showOutcome(SearchOutcome &&outcome, int page, bool newSearch);

    QLineEdit *m_keyword = nullptr;
    QPushButton *m_searchButton = nullptr;
    QLabel *m_resultLine = nullptr;
    ReportList *m_list = nullptr;
    QComboBox *m_pages = nullptr;
};
