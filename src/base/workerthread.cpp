/*
 * Runs one job at a time on a named QThread and calls its `done` callback on this object's thread
 * once the job returns, then emits finished. A shared set of holders with a running job lets
 * runningCount and waitForAll see them. Calling wait blocks until the job ends and drops `done`
 * uncalled.
 */
#include "workerthread.h"

#include <QSet>
#include <QThread>

namespace {
/// The holders with a running job; touched on the user-interface thread only.
QSet<WorkerThread *> RunningHolders;
}

WorkerThread::WorkerThread(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

WorkerThread::~WorkerThread()
{
    wait();
}

bool WorkerThread::start(std::function<void()> job, std::function<void()> done)
{
    // A second start while a job runs returns false.
    if (m_thread)
        return false;
    m_done = std::move(done);
    m_thread.reset(QThread::create(std::move(job)));
    m_thread->setObjectName(m_name);
    // Queued: `done` runs on this object's thread, after the job has returned.
    connect(m_thread.get(), &QThread::finished, this, &WorkerThread::onThreadFinished, Qt::QueuedConnection);
    RunningHolders.insert(this);
    m_thread->start();
    return true;
}

void WorkerThread::wait()
{
    if (!m_thread)
        return;
    disconnect(m_thread.get(), nullptr, this, nullptr);
    m_thread->wait();
    m_done = nullptr;
    release();
}

void WorkerThread::release()
{
    m_thread.reset();
    RunningHolders.remove(this);
}

void WorkerThread::onThreadFinished()
{
    // Does nothing once wait has already released the job.
    if (!m_thread)
        return;
    // QThread emits finished before it fully stops, so this wait comes before the thread is
    // deleted.
    m_thread->wait();
    release();
    // Releasing the job before calling `done` lets `done` start a new job.
    const std::function<void()> done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done();
    emit finished();
}

int WorkerThread::runningCount()
{
    return int(RunningHolders.size());
}

void WorkerThread::waitForAll()
{
    // Copied because each wait removes its holder from the set.
    const QSet<WorkerThread *> running = RunningHolders;
    for (WorkerThread *holder : running)
        holder->wait();
}
