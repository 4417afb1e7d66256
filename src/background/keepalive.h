#pragma once

#include <QObject>
#include <QTimer>

struct AppContext;

/// The keep-alive of the main window: a one-second timer counting down
/// `AppConfig.ConnectTimes` seconds in the status bar (part 2), then the waiting-orders query,
/// so that the server never drops an idle connection. Rows found while reminders are shown
/// raise waitingOrdersFound().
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

signals:
    void waitingOrdersFound();

private:
    void check();

    AppContext &m_context;
    QTimer m_timer;
    int m_elapsed = 0;
    bool m_stoppedForGood = false;
};
