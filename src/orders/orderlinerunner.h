#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "orders/orderlinerun.h"
#include "orders/orderlinesworker.h"
#include "ui/linerunner.h"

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
    /// The buttons a run disables while it goes ("提交录入(&T)", "打印(&P)", and for a
    /// modification also "录入订单主体信息(&L)" and the detail button); the grid is handled here.
    std::function<void(bool enabled)> setRunControlsEnabled;
    /// Modify mode: the detail button below the grid reads "确定修改(&E)" instead of "修改表单(&E)".
    std::function<bool()> isModifyMode;
    std::function<void(bool on)> setModifyMode;
};

/// Runs the submission ("提交录入(&T)") and the modification (the detail button) of an order's
/// lines: asks, then hands the model's typed lines to an OrderLinesWorker on the shared
/// LineRunner (ProgressBox open, the work on a worker thread) and, on the user-interface
/// thread, settles each row's outcome in the model, writes the status bar and the ProgressBox
/// label, then closes the run with its summary.
class OrderLineRunner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderLineRunner)

public:
    OrderLineRunner(AppContext &context, OrderLinePageAccess page, QWidget *owner);
    ~OrderLineRunner() override;

    /// From the moment a run is confirmed until its closing steps are done.
    bool isRunning() const { return m_running; }

    /// "提交录入(&T)" clicked.
    void submit();
    /// The detail button clicked: enters modify mode, or stores the changes.
    void detailButtonClicked();

    /// The order's lines as a run takes them.
    QList<OrderRunLine> runLines() const;

signals:
    /// A run ended (refused, failed or finished) and its closing steps are done.
    void runEnded();

private:
    void start(OrderLinesWorker::Mode mode, const QString &number);
    void onLinesStarted();
    void onRowDone(int row, int outcome, qint64 lineNo);
    void onStopped(const RunStop &stop);
    void onSubmitFinished(const LineRunSummary &summary);
    void onModifyFinished(const QString &orderNumber, const LineRunSummary &summary, const QString &failureText);
    void removeStatusColumn();
    /// After a run: when it stored every line, the grid's edits count as saved.
    void markStoredIf(bool stored);
    void setRunning(bool running);
    void leaveModifyMode();
    bool mayEnterModifyMode();

    AppContext &m_context;
    OrderLinePageAccess m_page;
    QWidget *m_owner;
    int m_statusColumn = -1;
    OrderLinesWorker::Mode m_mode = OrderLinesWorker::Mode::Submit;
    bool m_running = false;
    /// Declared last: its destructor waits for the work while this object is whole.
    LineRunner m_lineRun;
};
