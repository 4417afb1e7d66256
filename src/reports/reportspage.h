#pragma once

#include <QWidget>

struct AppContext;
class HistoryPage;
class OpenLinesPage;
class OverviewPage;
class QTabWidget;

/// The main window's "统计报表" page: "未到货明细", "修改记录" and "概览" on tabs of their own.
/// Reading only: any account logged in may look. Each tab counts the first time it is shown.
class ReportsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsPage)

public:
    enum Tab { OpenLinesTab, HistoryTab, OverviewTab };

    explicit ReportsPage(AppContext &context, QWidget *parent = nullptr);
    ~ReportsPage() override;

    QTabWidget *tabs() const { return m_tabs; }
    OpenLinesPage *openLinesPage() const { return m_openLines; }
    HistoryPage *historyPage() const { return m_history; }
    OverviewPage *overviewPage() const { return m_overview; }
    /// A report is being read.
    bool isRunning() const;

private:
    QTabWidget *m_tabs = nullptr;
    OpenLinesPage *m_openLines = nullptr;
    HistoryPage *m_history = nullptr;
    OverviewPage *m_overview = nullptr;
};
