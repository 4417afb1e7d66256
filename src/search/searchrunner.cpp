#include "searchrunner.h"

#include <QThread>

SearchRunner::SearchRunner(QObject *parent)
    : QObject(parent)
{
}

SearchRunner::~SearchRunner()
{
    if (m_thread) {
        disconnect(m_thread.get(), nullptr, this, nullptr);
        m_thread->wait();
    }
}

void SearchRunner::run(Job job, Done done)
{
    if (m_thread) {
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
    m_done = std::move(done);
    m_outcome = std::make_shared<SearchOutcome>();
    auto outcome = m_outcome;
    m_thread.reset(QThread::create([job = std::move(job), outcome] { *outcome = job(); }));
    m_thread->setObjectName(QStringLiteral("search"));
    connect(m_thread.get(), &QThread::finished, this, &SearchRunner::onWorkerFinished, Qt::QueuedConnection);
    m_thread->start();
}

void SearchRunner::onWorkerFinished()
{
    if (!m_thread)
        return;
    m_thread->wait();
    m_thread.reset();
    Done done = std::move(m_done);
    std::shared_ptr<SearchOutcome> outcome = std::move(m_outcome);
    if (done)
        done(std::move(*outcome));
    if (m_thread)
        return; // `done` started another search
    if (m_waiting) {
        Waiting next = std::move(*m_waiting);
        m_waiting.reset();
        start(std::move(next.job), std::move(next.done));
        return;
    }
    emit idle();
}
