#pragma once

#include <QObject>
#include <QTimer>

#include "background/waitingorders.h"
#include "base/workerthread.h"

struct AppContext;

/// The keep-alive of the main window: a one-second timer counting down
/// `AppConfig.ConnectTimes` seconds in the status bar (part 2), then the waiting-orders query,
/// so that the server never drops an idle connection. While reminders are shown, every query
/// that ran hands its rows (none, too) to waitingOrdersFound(), so that the reminder can follow.
///
/// A failed check asks once whether to go on ("与数据库复验连接失败，是否继续保持连接？"); while the
/// server stays away the next checks only say so in the status bar, and the first check that
/// succeeds again (the session connects again by itself) says the connection is back.
///
/// The query runs on a worker thread while the countdown is stopped, so that a server that
/// does not answer never freezes the window; its outcome is shown on the user-interface thread.
class KeepAlive final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeepAlive)

public:
    explicit KeepAlive(AppContext &context, QObject *parent = nullptr);
    ~KeepAlive() override;

    /// Starts the countdown after a login when ConnectTimes is above 0. A countdown already
    /// running goes on; once the user chose to stop polling it stays stopped for the run.
    void start();
    bool isRunning() const { return m_timer.isActive(); }
    bool isStoppedForGood() const { return m_stoppedForGood; }
    /// Seconds counted since the last check.
    int elapsed() const { return m_elapsed; }

    /// One second of the countdown (the timer's tick).
    void tick();
    bool isChecking() const { return m_check.isRunning(); }

signals:
    void waitingOrdersFound(const QList<WaitingOrder> &orders);
    /// A check has ended and its outcome is shown (the countdown runs again unless stopped).
    void checked();

private:
    void check();
    void showOutcome(const WaitingOrdersPoll &poll);

    AppContext &m_context;
    QTimer m_timer;
    int m_elapsed = 0;
    bool m_stoppedForGood = false;
    /// A check failed and the user was asked; no other question until a check succeeds again.
    bool m_inOutage = false;
    WorkerThread m_check{QStringLiteral("keepAlive")};
};
