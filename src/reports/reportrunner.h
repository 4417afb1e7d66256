#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "base/workerthread.h"

/// Runs one report at a time on a worker thread that only talks to the database, and runs its
/// closing step on the thread that owns the runner. Progress texts the worker reports arrive
/// there as the `progress` signal. The destructor waits for a running worker and drops its
/// closing step.
class ReportRunner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportRunner)

public:
    explicit ReportRunner(QObject *parent = nullptr);
    ~ReportRunner() override;

    bool isRunning() const { return m_thread.isRunning(); }
    /// Starts `work` on a worker; false (nothing started) while another report runs. `work`
    /// gets a function that reports progress from the worker.
    bool run(std::function<void(const std::function<void(const QString &)> &progress)> work,
             std::function<void()> done);

signals:
    void progress(const QString &text);
    /// A report's closing step ran.
    void finished();

private:
    WorkerThread m_thread{QStringLiteral("report")};
};
