#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "base/workerthread.h"

class ProgressBoxScope;
class QWidget;

/// What the work of a line run hands back while it goes. Callable on the worker thread; every
/// call reaches the runner's signals on the user-interface thread, queued, in the order made.
class LineRunReport
{
public:
    explicit LineRunReport(class LineRunner *runner)
        : m_runner(runner)
    {
    }
    /// The checks before the lines passed: the lines are handled next.
    void linesStarted() const;
    /// The status-bar and ProgressBox text of the line about to be handled.
    void progress(const QString &text) const;
    /// A status-bar text alone (a line's end, a run's closing words).
    void status(const QString &text) const;
    /// A ProgressBox label alone.
    void label(const QString &text) const;
    /// A line's outcome (the caller's own outcome numbers); `lineNo` the stored line it now
    /// stands for, 0 for none.
    void rowDone(int row, int outcome, qint64 lineNo = 0) const;
    /// A row has left the document (deleted).
    void rowRemoved(int row) const;

private:
    class LineRunner *m_runner;
};

/// The one way the program runs the lines of a document (an order, a requisition) against the
/// database: the ProgressBox opens (its short pause swallows input), the work runs on a
/// WorkerThread that holds only what the caller gave it (the session, the account, the clock),
/// each line's outcome comes back by queued signal, and `finish` runs on the user-interface
/// thread once the work has returned, after every outcome was delivered and with the box closed.
/// One run at a time; a second start() while one runs is refused.
class LineRunner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LineRunner)

public:
    using Work = std::function<void(const LineRunReport &report)>;

    explicit LineRunner(QObject *parent = nullptr);
    /// Waits for running work; its `finish` is dropped.
    ~LineRunner() override;

    /// From start() until the work has returned; false again while `finish` runs.
    bool isRunning() const { return m_thread.isRunning(); }
    /// Opens the ProgressBox over `mainWindow` (null in tests: no owner, nothing disabled) and
    /// starts `work`. False while another run goes.
    bool start(QWidget *mainWindow, Work work, std::function<void()> finish);
    /// Closes the ProgressBox before the run ends (a message box in the middle of a run).
    void hideProgress();

signals:
    void linesStarted();
    void progress(const QString &text);
    void statusText(const QString &text);
    void labelText(const QString &text);
    void rowDone(int row, int outcome, qint64 lineNo);
    void rowRemoved(int row);
    /// The run's `finish` has run.
    void runEnded();

private:
    std::unique_ptr<ProgressBoxScope> m_box;
    WorkerThread m_thread{QStringLiteral("lines")};
};
