#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

class QThread;

/// The one way the program holds a worker thread. A job runs on a thread of its own; when it has
/// returned, `done` runs on the thread that owns the holder (the user-interface thread), followed
/// by finished(). One job at a time per holder. Everything a job touches must outlive the holder:
/// the holder's destructor waits for a running job and drops its `done`.
///
/// Every holder with a running job is counted (runningCount()), so that the main window can refuse
/// to end the program, and close the session, under a worker.
class WorkerThread final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerThread)

public:
    /// `name` names the thread in a debugger.
    explicit WorkerThread(QString name, QObject *parent = nullptr);
    ~WorkerThread() override;

    /// From start() until the job has returned. The holder is released before `done` runs, so
    /// `done` may start the next job (and sees isRunning() false).
    bool isRunning() const { return bool(m_thread); }
    /// Starts `job` on a new thread; false (and nothing started) while a job runs.
    bool start(std::function<void()> job, std::function<void()> done = {});
    /// Runs `job` on a new thread and hands its result to `done` on the owning thread.
    template <class Result>
    bool run(std::function<Result()> job, std::function<void(Result)> done)
    {
        auto result = std::make_shared<Result>();
        return start([job = std::move(job), result] { *result = job(); },
                     [done = std::move(done), result] {
                         if (done)
                             done(std::move(*result));
                     });
    }
    /// Blocks until a running job has returned; its `done` is dropped and finished() not sent.
    /// For owners that take the job's outcome by its own queued signals.
    void wait();

    /// Holders with a running job, over the whole program (read on the user-interface thread).
    static int runningCount();
    /// Waits for every running job of the program and drops their `done` (before the session
    /// they use is closed at the end).
    static void waitForAll();

signals:
    /// A job ended and its `done` has run.
    void finished();

private:
    void onThreadFinished();
    void release();

    QString m_name;
    std::function<void()> m_done;
    std::unique_ptr<QThread> m_thread;
};
