#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

#include "background/keepalive.h"
#include "background/todopopup.h"
#include "background/updatecheck.h"

struct AppContext;
class OrderOperations;

/// What runs beside the pages after a login: the new-order reminder (TodoPopup), the
/// keep-alive and the automatic update check; and the help menu's commands. The main window
/// owns one and calls afterLogin() on each successful login.
class BackgroundDuties final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackgroundDuties)

public:
    BackgroundDuties(AppContext &context, OrderOperations &orderOperations, QObject *parent = nullptr);
    ~BackgroundDuties() override;

    /// After a login: the reminder (level 2 and up, reminders on), the keep-alive, the
    /// automatic update check. The reminder's query runs on a worker, so that the page found
    /// at login is painted without waiting for it; its orders are shown when it ends.
    void afterLogin();
    /// True while the reminder's query after a login runs.
    bool isReminderQueryRunning() const { return m_loginReminder.isRunning(); }
    /// The reminder: runs the query and shows its orders (showWaitingOrders); silent when the
    /// query fails.
    void runReminder();
    /// The orders waiting for review, as a poll found them. When one of them is new to the user
    /// (neither listed in the open TodoPopup nor acknowledged there before), TodoPopup opens
    /// or rises again with the reminder's sound and counts the orders new since the user last
    /// acknowledged the list. Otherwise an open TodoPopup only lists them where it is, and
    /// nothing rises or sounds.
    void showWaitingOrders(const QList<WaitingOrder> &orders);
    /// Shows an order on the order page (a double click in the reminder), through the shell's
    /// AppContext::openOrder.
    void openOrder(const QString &orderNumber);

    /// "&U.检查更新", "&H.帮助", "&A.关于...", "&C.赞助作者".
    void checkForUpdates();
    void openHelp();
    void openAbout();
    void openSponsor();

    KeepAlive &keepAlive() { return m_keepAlive; }
    UpdateCheck &updateCheck() { return m_updateCheck; }
    /// The open reminder, or null.
    TodoPopup *todoPopup() const { return m_popup; }

private:
    AppContext &m_context;
    KeepAlive m_keepAlive;
    UpdateCheck m_updateCheck;
    QPointer<TodoPopup> m_popup;
    ReminderMemory m_memory;
    WorkerThread m_loginReminder{QStringLiteral("reminder")};
};
