/*
 * Runs queued searches on one worker thread. run either starts a job at once or parks it as the
 * single waiting job. When a job finishes, onWorkerFinished calls that job's done and then starts
 * the parked job. If nothing is parked, it emits idle instead. At most one job runs and at most
 * one waits, and a newer request displaces the parked one.
 */
#include "searchrunner.h"

SearchRunner::SearchRunner(QObject *parent)
    : QObject(parent)
{
}

SearchRunner::~SearchRunner() = default;

void SearchRunner::run(Job job, Done done)
{
    if (m_thread.isRunning()) {
        // A waiting entry with an empty done is replaced silently. Any other entry's done gets an
        // outcome where only superseded is set.
        if (m_waiting && m_waiting->done) {
            // The waiting search is dropped; its owner still runs its closing steps.
            Done dropped = std::move(m_waiting->done);
            m_waiting.reset();
            SearchOutcome superseded;
            superseded.superseded = true;
            dropped(std::move(superseded));
        }
        m_waiting = Waiting{std::move(job), std::move(done)};
        return;
    }
    start(std::move(job), std::move(done));
}

void SearchRunner::start(Job job, Done done)
{
    m_thread.run<SearchOutcome>(std::move(job), [this, done = std::move(done)](SearchOutcome &&outcome) mutable {
        onWorkerFinished(std::move(done), std::move(outcome));
    });
}

void SearchRunner::onWorkerFinished(Done done, SearchOutcome &&outcome)
{
    if (done)
        done(std::move(outcome));
    // A done that called run on an idle thread has already started its own search, so neither the
    // parked job nor idle follows.
    if (m_thread.isRunning())
        return; // `done` started another search
    if (m_waiting) {
        // The slot is emptied before start, so a run made while the next job works parks a fresh
        // entry.
        Waiting next = std::move(*m_waiting);
        m_waiting.reset();
        start(std::move(next.job), std::move(next.done));
        return;
    }
    emit idle();
}
