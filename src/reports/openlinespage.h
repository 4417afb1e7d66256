#pragma once

#include <QSet>
#include <QWidget>

#include "reports/reportstore.h"

struct AppContext;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class ReportList;
struct OpenLinesRows;
class ReportRunner;

/// "未到货明细": the lines still to arrive, grouped by supplier with a subtotal each and a grand
/// total, and below them the over-arrived lines. A double click (or Enter) on a line opens its
/// order on the order page.
class OpenLinesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OpenLinesPage)

public:
    explicit OpenLinesPage(AppContext &context, QWidget *parent = nullptr);
    ~OpenLinesPage() override;

    /// "统计": reads the lines with the filters shown (nothing while a run is under way).
    void startReport();
    bool isRunning() const;
    OpenLinesFilter filter() const;

    ReportList *openList() const { return m_open; }
    ReportList *overList() const { return m_over; }
    QLabel *stateLine() const { return m_state; }
    /// Rows of the open list that are subtotals or the grand total.
    const QSet<int> &totalRows() const { return m_totalRows; }
    bool savePdf(const QString &path) const;

    QLineEdit *supplierField() const { return m_supplier; }
    QLineEdit *projectField() const { return m_project; }
    QComboBox *kindPicker() const { return m_kind; }
    QCheckBox *olderThanCheck() const { return m_olderCheck; }
    QSpinBox *olderThanDays() const { return m_olderDays; }
    QCheckBox *dateRangeCheck() const { return m_dateCheck; }
    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    QPushButton *runButton() const { return m_run; }

signals:
    void reportShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showReport(const ReportStatus &status, OpenLinesRows &&rows);
    void openLineOrder(const ReportList *list, int row);

    AppContext &m_context;
    ReportRunner *m_runner = nullptr;
    QLineEdit *m_supplier = nullptr;
    QLineEdit *m_project = nullptr;
    QComboBox *m_kind = nullptr;
    QCheckBox *m_dateCheck = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QCheckBox *m_olderCheck = nullptr;
    QSpinBox *m_olderDays = nullptr;
    QPushButton *m_run = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_overTitle = nullptr;
    ReportList *m_open = nullptr;
    ReportList *m_over = nullptr;
    QSet<int> m_totalRows;
    QString m_shownFilters;
    bool m_shownOnce = false;
};
