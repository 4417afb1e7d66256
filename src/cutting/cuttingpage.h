#pragma once

#include <atomic>
#include <memory>

#include <QWidget>

#include "cutting/cutlistplan.h"

struct AppContext;
class CutBarsView;
class OrderPage;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class QTreeView;
class WorkerThread;

/// The main window's "下料优化" page: the cut list (typed, pasted from a spreadsheet or read from a
/// .csv file), the stock and the saw (remembered in the user's settings), the run on a worker with
/// its progress and "停止", and the plan per profile with its bound and a picture of the bars.
class CuttingPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CuttingPage)

public:
    enum Column { CodeColumn, NameColumn, LengthColumn, CountColumn, RemarkColumn, FaultColumn, ColumnCount };
    enum StockColumn { StockCodeColumn, StockBarsColumn, StockOffcutsColumn, StockColumnCount };
    enum ResultColumn {
        ResultCodeColumn,
        ResultNameColumn,
        ResultBarsColumn,
        ResultBoundColumn,
        ResultGapColumn,
        ResultStateColumn,
        ResultUseColumn,
        ResultWeightColumn,
        ResultColumnCount
    };

    explicit CuttingPage(AppContext &context, QWidget *parent = nullptr);
    ~CuttingPage() override;

    QStandardItemModel *rowsModel() const { return m_rows; }
    QStandardItemModel *stockModel() const { return m_stock; }
    QStandardItemModel *resultModel() const { return m_result; }
    QTableView *rowsView() const { return m_rowsView; }
    CutBarsView *barsView() const { return m_bars; }
    QPushButton *runButton() const { return m_runButton; }
    QPushButton *stopButton() const { return m_stopButton; }
    QLabel *progressLabel() const { return m_progressLabel; }

    /// Rows from a tab-separated block (a spreadsheet's cells), added after the rows there are.
    void pasteText(const QString &text);
    /// Rows read from a .csv file; false (with its box) when it cannot be read.
    bool readCsv(const QString &path);
    /// The order the cut list belongs to (shown above the list); set when opened from an order.
    void setOrderNumber(const QString &number);
    QString orderNumber() const { return m_orderNumber; }

    /// The order page "生成订单明细" writes into (set by the shell).
    void setOrderPage(OrderPage *page) { m_orderPage = page; }
    QPushButton *orderLinesButton() const { return m_orderLinesButton; }
    /// Writes the plan's order lines into the order page's grid, as "生成订单明细" does: nothing is
    /// stored before the clerk submits them there.
    bool generateOrderLines();

    /// The settings as the fields hold them.
    CuttingSettings settings() const;
    bool isRunning() const;
    /// The plan of the last run (empty before one).
    const CutListPlan &plan() const { return m_plan; }
    /// Starts a run, as "开始优化(&R)" does; false when none started.
    bool startRun();

signals:
    /// A run ended and its plan is on the page.
    void runEnded();

private:
    void buildLayout();
    void applySettings(const CuttingSettings &settings);
    void refreshStockRows();
    /// Reads every row: marks the faults on their rows and returns the rows that can be planned.
    QList<CutListEntry> readRows();
    void setRowFault(int row, const QString &fault);
    void showPlan();
    void showProfile(int index);
    void runEnd(CutListPlan plan);
    void setRunning(bool running);

    AppContext &m_context;
    QString m_orderNumber;
    QLabel *m_orderLabel = nullptr;
    QStandardItemModel *m_rows = nullptr;
    QStandardItemModel *m_stock = nullptr;
    QStandardItemModel *m_result = nullptr;
    QTableView *m_rowsView = nullptr;
    QTableView *m_stockView = nullptr;
    QTreeView *m_resultView = nullptr;
    CutBarsView *m_bars = nullptr;
    QLineEdit *m_barLengths = nullptr;
    QLineEdit *m_kerf = nullptr;
    QLineEdit *m_endTrim = nullptr;
    QLineEdit *m_keepLength = nullptr;
    QSpinBox *m_timeLimit = nullptr;
    QPushButton *m_runButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_orderLinesButton = nullptr;
    OrderPage *m_orderPage = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressLabel = nullptr;
    QLabel *m_summary = nullptr;
    CutListPlan m_plan;
    std::shared_ptr<std::atomic<bool>> m_stop;
    // Last, so that it goes first: its destructor waits for a running job, which uses the members above.
    std::unique_ptr<WorkerThread> m_worker;
};
