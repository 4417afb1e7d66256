#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "orders/orderlinerun.h"
#include "base/workerthread.h"
#include "orders/orderlinesworker.h"

struct AppContext;
class CellGrid;
class OrderLineModel;
class QWidget;

/// What a run of order lines needs of the order page.
struct OrderLinePageAccess
{
    CellGrid *grid = nullptr;
    /// The order's lines: a run reads its typed lines and settles each row's state there.
    OrderLineModel *lines = nullptr;
    /// The number field's text as shown (it may carry the deleted mark).
    std::function<QString()> numberText;
    /// The buttons a run disables while it goes ("提交录入(&S)", "打印(&P)", and for a
    /// modification also "录入订单主体信息(&S)" and the detail button); the grid is handled here.
    std::function<void(bool enabled)> setRunControlsEnabled;
    /// Modify mode: the detail button below the grid reads "确定修改(&O)" instead of "修改表单(&E)".
    std::function<bool()> isModifyMode;
    std::function<void(bool on)> setModifyMode;
};

/// Runs the submission ("提交录入(&S)") and the modification (the detail button) of an order's
/// grid lines: asks, shows ProgressBox, starts the worker on its own thread and, on the
/// user-interface thread, paints each row's outcome into the grid, the status bar and the
/// ProgressBox label, then closes the run with its summary.
class OrderLineRunner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderLineRunner)

public:
    OrderLineRunner(AppContext &context, OrderLinePageAccess page, QWidget *owner);
    ~OrderLineRunner() override;

    /// From the moment a run is confirmed until its closing steps are done.
    bool isRunning() const { return m_running; }

    /// "提交录入(&S)" clicked.
    void submit();
    /// The detail button clicked: enters modify mode, or stores the changes.
    void detailButtonClicked();

    /// The order's line rows as plain data for a worker.
    QList<OrderRowData> gridRows() const;

signals:
    /// A run ended (refused, failed or finished) and its closing steps are done.
    void runEnded();

private:
    void start(OrderLinesWorker::Mode mode, const QString &number);
    void onLinesStarted(const QString &statusTitle);
    void onRowDone(int row, int outcome, qint64 lineNo);
    void onStopped(const QString &text, int style);
    void onSubmitFinished(const LineRunSummary &summary);
    void onModifyFinished(const QString &orderNumber, const LineRunSummary &summary, const QString &failureText);
    void endThread();
    void removeStatusColumn();
    void paintRows(int firstRow, int lastRow, int color);
    void setRunning(bool running);
    void leaveModifyMode();
    bool mayEnterModifyMode();

    AppContext &m_context;
    OrderLinePageAccess m_page;
    QWidget *m_owner;
    int m_statusColumn = -1;
    bool m_running = false;
    std::unique_ptr<OrderLinesWorker> m_worker;
    WorkerThread m_thread{QStringLiteral("orderLines")}; ///< declared after m_worker: waited for before the worker goes
};
