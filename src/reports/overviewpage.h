#pragma once

#include <array>

#include <QWidget>

#include "reports/reportstore.h"

struct AppContext;
class QBarSet;
class QChart;
class QChartView;
class QLabel;
class QPushButton;
class ReportList;
class ReportRunner;

/// "概览": three charts of the shop at a glance (orders per month for twelve months stacked by
/// order kind, open orders by review state, the ten suppliers with the most still to arrive).
/// A click on a bar lists its orders below; a double click there opens an order. Each chart
/// is saved as a PNG picture.
class OverviewPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverviewPage)

public:
    enum Chart { MonthChart, StateChart, SupplierChart, ChartCount };

    explicit OverviewPage(AppContext &context, QWidget *parent = nullptr);
    ~OverviewPage() override;

    /// "刷新": counts again.
    void startReport();
    bool isRunning() const;

    const GlanceReport &report() const { return m_report; }
    QChartView *chartView(Chart chart) const { return m_views[chart]; }
    /// The bar set of a chart: for MonthChart one per order kind, else the only one.
    QBarSet *barSet(Chart chart, int set = 0) const;
    /// The orders behind a bar, as a click on it lists them.
    void listBar(Chart chart, int set, int index);
    bool savePng(Chart chart, const QString &path) const;

    ReportList *orderList() const { return m_orders; }
    QLabel *listTitle() const { return m_listTitle; }
    QLabel *stateLine() const { return m_state; }

signals:
    void reportShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showReport(GlanceReport &&report);
    void buildCharts();
    void exportPng(Chart chart);

    AppContext &m_context;
    ReportRunner *m_runner = nullptr;
    QLabel *m_state = nullptr;
    QPushButton *m_run = nullptr;
    std::array<QChartView *, ChartCount> m_views{};
    QLabel *m_listTitle = nullptr;
    ReportList *m_orders = nullptr;
    GlanceReport m_report;
    bool m_shownOnce = false;
};
