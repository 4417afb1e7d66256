/*
 * Runs a keep-alive countdown on a one-second QTimer, and when it reaches AppConfig.ConnectTimes,
 * stops the timer and runs the waiting-orders poll on the m_check worker. The poll's result comes
 * back to showOutcome(), which writes status-bar part 2 and restarts the timer unless the user
 * declines after a first failure; checked() follows. m_elapsed, m_inOutage and m_stoppedForGood
 * carry the state between ticks and checks.
 */
#include "keepalive.h"

#include "background/waitingorders.h"
#include "ui/appcontext.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int StatusPart = 2;
}

KeepAlive::KeepAlive(AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &KeepAlive::tick);
}

// The check uses the session: the holder waits for it, before the session can go.
KeepAlive::~KeepAlive() = default;

void KeepAlive::start()
{
    // A ConnectTimes of zero or less turns polling off, and a running countdown is not restarted,
    // so its count is kept.
    if (m_context.config.ConnectTimes <= 0 || m_stoppedForGood || m_timer.isActive())
        return;
    m_timer.start(1000);
}

void KeepAlive::tick()
{
    // A tick that comes while a check runs counts nothing and cannot start a second check.
    if (m_check.isRunning())
        return;
    const int period = m_context.config.ConnectTimes;
    ++m_elapsed;
    // Example: with ConnectTimes 30, the first tick shows 29 seconds left and the thirtieth tick
    // starts the check.
    m_context.statusText(StatusPart, u"下一次保持连接将在 "_s + QString::number(period - m_elapsed) + u" 秒之后..."_s);
    if (m_elapsed < period)
        return;
    m_timer.stop();
    m_elapsed = 0;
    m_context.statusText(StatusPart, u"正在保持连接..."_s);
    check();
}

void KeepAlive::check()
{
    DbSession *db = m_context.db;
    // Only the session pointer goes to the worker; the second callable receives the poll and shows
    // it.
    m_check.run<WaitingOrdersPoll>([db] { return PollWaitingOrders(db); },
                                   [this](WaitingOrdersPoll poll) {
                                       showOutcome(poll);
                                       emit checked();
                                   });
}

void KeepAlive::showOutcome(const WaitingOrdersPoll &poll)
{
    switch (poll.outcome) {
    case WaitingOrdersPoll::Outcome::NoConnection:
        m_context.statusText(StatusPart, u"数据库句柄无效..."_s);
        m_timer.start(1000);
        return;
    case WaitingOrdersPoll::Outcome::Busy:
        // A worker holds the connection, which keeps it alive anyway: try again next second
        // instead of waiting behind it.
        m_elapsed = m_context.config.ConnectTimes - 1;
        m_timer.start(1000);
        return;
    case WaitingOrdersPoll::Outcome::Done:
        m_context.statusText(StatusPart, m_inOutage ? u"[提示]与数据库的连接已恢复，保持连接成功！"_s
                                                    : u"[提示]保持连接成功！"_s);
        m_inOutage = false;
        m_timer.start(1000);
        if (m_context.config.ShowReminders)
            emit waitingOrdersFound(poll.orders);
        return;
    case WaitingOrdersPoll::Outcome::Failed:
        m_context.statusText(StatusPart, u"[警告]保持连接失败！"_s);
        if (m_inOutage) {
            // Asked already during this outage: the countdown goes on and the next check tries
            // to connect again.
            m_timer.start(1000);
            return;
        }
        // This is set before the question, so later failures in the same outage only update the
        // status bar.
        m_inOutage = true;
        if (ShowMessageBox(m_context.mainWindow, u"与数据库复验连接失败，是否继续保持连接？"_s,
                           MsgStyle::ExclamationYesNo)
            == MsgAnswer::Yes) {
            m_timer.start(1000);
        } else {
            // The timer stays stopped and start() refuses from now on.
            m_stoppedForGood = true;
        }
        return;
    }
}
