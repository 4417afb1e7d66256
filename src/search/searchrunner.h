#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include "base/workerthread.h"
#include "search/searchstore.h"

/// Runs one search at a time on a worker thread and hands its outcome to the user-interface
/// thread. The worker only calls a store function (which takes the session's lock for its
/// statements); widgets are touched only in `done`, on the thread that owns the runner. A search
/// asked for while one runs waits and replaces any search waiting before it (whose `done` then
/// gets an outcome marked superseded), so the list always ends up showing the last request.
class SearchRunner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchRunner)

public:
    using Job = std::function<SearchOutcome()>;
    using Done = std::function<void(SearchOutcome &&outcome)>;

    explicit SearchRunner(QObject *parent = nullptr);
    /// Waits for a running worker; its outcome is dropped.
    ~SearchRunner() override;

    bool isRunning() const { return m_thread.isRunning(); }
    void run(Job job, Done done);

signals:
    /// A search's `done` ran and no other search waits.
    void idle();

private:
    void start(Job job, Done done);
    void onWorkerFinished(Done done, SearchOutcome &&outcome);

    struct Waiting
    {
        Job job;
        Done done;
    };
    std::optional<Waiting> m_waiting;
    WorkerThread m_thread{QStringLiteral("search")};
};
