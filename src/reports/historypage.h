#pragma once

#include <QWidget>

#include "reports/reportstore.h"
#include "ui/reportdata.h"

struct AppContext;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class ReportList;
class ReportRunner;

/// "修改记录": who changed which order's lines when, newest first, with the lines before and after
/// a chosen change side by side (changed values marked); and on a second tab who deleted which
/// order when and why. Both lists are searched by order number, account and date range.
class HistoryPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryPage)

public:
    explicit HistoryPage(AppContext &context, QWidget *parent = nullptr);
    ~HistoryPage() override;

    /// "查询": reads both lists with the filters shown.
    void startReport();
    bool isRunning() const;
    HistoryFilter filter() const;
    /// Shows the lines of a row of the edit list below it.
    void showChange(int row);
    /// The change column's text of one record.
    static QString changeSummary(const EditRecordRow &record);

    QLineEdit *orderField() const { return m_order; }
    QLineEdit *accountField() const { return m_account; }
    QCheckBox *dateRangeCheck() const { return m_dateCheck; }
    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    QTabWidget *lists() const { return m_tabs; }
    ReportList *editList() const { return m_edits; }
    ReportList *deleteList() const { return m_deletes; }
    QTableWidget *beforeTable() const { return m_before; }
    QTableWidget *afterTable() const { return m_after; }
    QPlainTextEdit *storedText() const { return m_raw; }
    QLabel *stateLine() const { return m_state; }
    QLabel *changeLine() const { return m_changeLine; }
    bool savePdf(const QString &path) const;

signals:
    void reportShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showReport(EditHistoryReport &&edits, DeleteHistoryReport &&deletes, std::vector<ReportRow> &&editRows,
                    const HistoryFilter &filter);
    ReportList *currentList() const;
    QString currentTitle() const;

    AppContext &m_context;
    ReportRunner *m_runner = nullptr;
    QLineEdit *m_order = nullptr;
    QLineEdit *m_account = nullptr;
    QCheckBox *m_dateCheck = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QPushButton *m_run = nullptr;
    QLabel *m_state = nullptr;
    QTabWidget *m_tabs = nullptr;
    ReportList *m_edits = nullptr;
    ReportList *m_deletes = nullptr;
    QLabel *m_changeLine = nullptr;
    QStackedWidget *m_detail = nullptr;
    QTableWidget *m_before = nullptr;
    QTableWidget *m_after = nullptr;
    QPlainTextEdit *m_raw = nullptr;
    std::vector<EditRecordRow> m_rows;
    QString m_shownFilters;
    bool m_shownOnce = false;
};
