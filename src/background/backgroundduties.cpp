#include "backgroundduties.h"

#include <QUrl>

#include "background/aboutwindow.h"
#include "background/waitingorders.h"
#include "base/appconfig.h"
#include "orders/orderoperations.h"
#include "ui/appcontext.h"
#include "ui/desktop.h"
#include "ui/messagebox.h"
#include "ui/modal.h"
#include "ui/sound.h"

using namespace Qt::StringLiterals;

BackgroundDuties::BackgroundDuties(AppContext &context, OrderOperations &orderOperations, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_keepAlive(context)
    , m_updateCheck(context)
{
    // The keep-alive has just read the waiting orders on its worker: the reminder shows those
    // rows rather than asking the server again from the user-interface thread.
    connect(&m_keepAlive, &KeepAlive::waitingOrdersFound, this, &BackgroundDuties::showWaitingOrders);
    connect(&orderOperations, &OrderOperations::orderReviewed, this, [this](const QString &number) {
        if (!m_popup)
            return;
        m_popup->removeOrder(number);
        m_popup->setNewCount(m_memory.newCount(m_popup->listedOrders()));
    });
}

BackgroundDuties::~BackgroundDuties()
{
    // The reminder's query uses the session, which outlives this object: its holder waits for it
    // and drops its outcome.
    delete m_popup.data();
}

void BackgroundDuties::afterLogin()
{
    // The account logged in now has been told nothing yet.
    m_memory.clear();
    if (m_context.user.Level >= 2 && m_context.config.ShowReminders && m_context.db
        && !m_loginReminder.isRunning()) {
        DbSession *db = m_context.db;
        m_loginReminder.run<WaitingOrdersPoll>([db] { return PollWaitingOrders(db); },
                                               [this](WaitingOrdersPoll poll) {
                                                   if (poll.outcome == WaitingOrdersPoll::Outcome::Done)
                                                       showWaitingOrders(poll.orders);
                                               });
    }
    m_keepAlive.start();
    // An empty "UpdateAddr" names no update server: there is nothing to look for.
    if (!m_context.config.UpdateAddr.trimmed().isEmpty())
        m_updateCheck.start(UpdateCheck::Mode::Automatic);
}

void BackgroundDuties::runReminder()
{
    const WaitingOrdersPoll poll = PollWaitingOrders(m_context.db);
    if (poll.outcome == WaitingOrdersPoll::Outcome::Done)
        showWaitingOrders(poll.orders);
}

void BackgroundDuties::showWaitingOrders(const QList<WaitingOrder> &orders)
{
    m_memory.keepOnly(orders);
    const QStringList listed = m_popup && !m_popup->isSinking() ? m_popup->listedOrders() : QStringList();
    QStringList waiting;
    for (const WaitingOrder &order : orders)
        waiting << order.orderId;
    const int newCount = m_memory.newCount(waiting);
    if (!m_memory.hasUnseen(orders, listed)) {
        // Nothing the user has not been shown: the open list follows the server quietly.
        if (m_popup && !m_popup->isSinking())
            m_popup->refreshOrders(orders, newCount);
        return;
    }
    if (!m_popup) {
        m_popup = new TodoPopup(m_context.configDir());
        connect(m_popup, &TodoPopup::orderChosen, this, &BackgroundDuties::openOrder);
        connect(m_popup, &TodoPopup::acknowledged, this,
                [this](const QStringList &seen) { m_memory.acknowledge(seen); });
        m_popup->show();
    }
    PlaySoundFile(ReadReminderSound(m_context.configDir()));
    m_popup->showOrders(orders, newCount);
}

void BackgroundDuties::openOrder(const QString &orderNumber)
{
    if (m_context.openOrder)
        m_context.openOrder(orderNumber);
}

void BackgroundDuties::checkForUpdates()
{
    m_updateCheck.start(UpdateCheck::Mode::Manual);
}

void BackgroundDuties::openHelp()
{
    const QString address = m_context.config.HelpAddr.trimmed();
    if (address.isEmpty()) {
        ShowMessageBox(m_context.mainWindow, u"未设置帮助页面地址，请在“系统设置”的“参数配置”中填写。"_s,
                       MsgStyle::InformationOk);
        return;
    }
    // A web page or a local file; any other scheme would hand the address to some other program.
    const QUrl url = QUrl::fromUserInput(address);
    const bool page = url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s || url.isLocalFile());
    if (!page || !OpenUrlInBrowser(url))
        ShowMessageBox(m_context.mainWindow, u"无法打开帮助页面："_s + address, MsgStyle::ExclamationOk);
}

void BackgroundDuties::openAbout()
{
    AboutWindow window(OwnVersionRecord(), m_context.mainWindow);
    RunModalDialog(window);
}

void BackgroundDuties::openSponsor()
{
    SponsorWindow window(m_context.mainWindow);
    RunModalDialog(window);
}
