#pragma once

#include "search/searchpage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportList;

/// Page 1 of the main window, "订单查询": finds orders and lists them, either by a quick search
/// over six header columns (the filter panel collapsed, as at start) or by a filtered, paged
/// search over one chosen column (the panel expanded with "高级筛选"). Searches run on a worker
/// thread; a press on a listed order number opens it on the order page, a press on another
/// cell searches by it.
class OrderSearchPage final : public SearchPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderSearchPage)

public:
    explicit OrderSearchPage(AppContext &context, QWidget *parent = nullptr);

    /// The prompt texts the keyword box holds while it holds no keyword, by field position.
    static const QStringList &prompts();

    /// "搜索一下", Enter in the keyword box and every option change.
    void startSearch();
    /// "高级筛选" / "收起筛选".
    void toggleFilterPanel();
    bool isFilterPanelExpanded() const { return m_expanded; }
    /// A press on a cell of the result list, as the list reports it.
    void onCellPressed(int row, int column);
    /// The keyword box double-clicked: with "订单种类" chosen, picks a kind with OrderKindDialog.
    void chooseOrderKind();

    QComboBox *fieldChoice() const { return m_field; }
    QLineEdit *keywordBox() const { return m_keyword; }
    QPushButton *searchButton() const { return m_searchButton; }
    QLabel *panelLink() const { return m_panelLink; }
    QRadioButton *exactRadio() const { return m_exact; }
    QRadioButton *fuzzyRadio() const { return m_fuzzy; }
    QComboBox *statusFilter() const { return m_status; }
    QComboBox *sortOrder() const { return m_sortOrder; }
    QComboBox *pageSize() const { return m_pageSize; }
    QCheckBox *hideDeletedBox() const { return m_hideDeleted; }
    QCheckBox *quickClickBox() const { return m_quickClick; }
    QLabel *resultLine() const { return m_resultLine; }
    ReportList *resultList() const { return m_list; }
    QComboBox *pageChoice() const { return m_pages; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel(QGroupBox *panel);
    void setPrompt();
    void onPageChosen();
    void launch(bool fromPageChoice);
    void showOutcome(SearchOutcome &&outcome, bool filtered, bool fromPageChoice, int page, bool progressShown);

    QGroupBox *m_panel = nullptr;
    QComboBox *m_field = nullptr;
    QLineEdit *m_keyword = nullptr;
    QPushButton *m_searchButton = nullptr;
    QLabel *m_panelLink = nullptr;
    QRadioButton *m_exact = nullptr;
    QRadioButton *m_fuzzy = nullptr;
    QLabel *m_exactLabel = nullptr;
    QLabel *m_fuzzyLabel = nullptr;
    QComboBox *m_status = nullptr;
    QComboBox *m_sortOrder = nullptr;
    QComboBox *m_pageSize = nullptr;
    QCheckBox *m_hideDeleted = nullptr;
    QCheckBox *m_quickClick = nullptr;
    QLabel *m_resultLine = nullptr;
    QWidget *m_filterRows = nullptr; ///< the rows below the keyword row, hidden while collapsed
    ReportList *m_list = nullptr;
    QComboBox *m_pages = nullptr;
    bool m_expanded = false;
    /// Set by the page choice: the search keeps the page choice's entries.
    bool m_pageChange = false;
};
