/*
 * Declares RestoreOrdersWindow, a dialog that keeps the application context by reference and
 * creates all its child widgets in its constructor. The public accessors hand those widgets out so
 * that other code can read or drive them. search and restoreSelected are the handlers behind the
 * search and restore buttons and can also be called directly.
 */
#pragma once

#include <QDialog>

struct AppContext;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportList;
class ResultPage;

/// "恢复被删除订单": lists orders that carry the deletion mark and lifts it from the one chosen.
class RestoreOrdersWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestoreOrdersWindow)

public:
    explicit RestoreOrdersWindow(AppContext &context, QWidget *owner = nullptr);
    ~RestoreOrdersWindow() override;

    /// The result columns, one "header width" entry a line.
    static const QString ColumnLayout;

    /// "搜索一下(&S)".
    void search();
    /// "恢复订单".
    void restoreSelected();

    // Each accessor returns a pointer set once in the constructor; the dialog never replaces these
    // widgets.
    QComboBox *fieldChoice() const { return m_field; }
    QLineEdit *keywordBox() const { return m_keyword; }
    QRadioButton *exactRadio() const { return m_exact; }
    QRadioButton *fuzzyRadio() const { return m_fuzzy; }
    QPushButton *searchButton() const { return m_searchButton; }
    QPushButton *restoreButton() const { return m_restoreButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    ReportList *resultList() const { return m_list; }

private:
    void showSearching();

    // Held by reference, so the context must outlive the dialog.
    AppContext &m_context;
    ResultPage *m_results = nullptr;
    QComboBox *m_field = nullptr;
    QLineEdit *m_keyword = nullptr;
    QRadioButton *m_exact = nullptr;
    QRadioButton *m_fuzzy = nullptr;
    QPushButton *m_searchButton = nullptr;
    ReportList *m_list = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
