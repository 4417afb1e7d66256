#include "backgroundduties.h"

#include <QCoreApplication>
#include <QUrl>

#include "background/aboutwindow.h"
#include "background/waitingorders.h"
#include "base/appconfig.h"
#include "orders/orderoperations.h"
#include "orders/orderpage.h"
#include "ui/appcontext.h"
#include "ui/cellgrid.h"
#include "ui/desktop.h"
#include "ui/messagebox.h"
#include "ui/modal.h"
#include "ui/sound.h"

using namespace Qt::StringLiterals;

BackgroundDuties::BackgroundDuties(AppContext &context, OrderPage &orderPage, OrderOperations &orderOperations,
                                   QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_orderPage(orderPage)
    , m_keepAlive(context)
    , m_updateCheck(context)
{
    // The keep-alive has just read the waiting orders on its worker: the reminder shows those
    // rows rather than asking the server again from the user-interface thread.
    connect(&m_keepAlive, &KeepAlive::waitingOrdersFound, this, &BackgroundDuties::showWaitingOrders);
    connect(&orderOperations, &OrderOperations::orderReviewed, this, [this](const QString &number) {
        if (m_popup)
            m_popup->removeOrder(number);
    });
}

BackgroundDuties::~BackgroundDuties()
{
    delete m_popup.data();
}

void BackgroundDuties::afterLogin()
{
    if (m_context.user.Level >= 2 && m_context.config.ShowReminders)
        runReminder();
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
    if (orders.isEmpty())
        return;
    if (!m_popup) {
        m_popup = new TodoPopup(m_context.configDir());
        connect(m_popup, &TodoPopup::orderChosen, this, &BackgroundDuties::openOrder);
        m_popup->show();
        QCoreApplication::processEvents();
    }
    PlaySoundFile(ReadReminderSound(m_context.configDir()));
    m_popup->showOrders(orders);
}

void BackgroundDuties::openOrder(const QString &orderNumber)
{
    // Lines edited on the order page and not yet stored would be replaced by the order chosen
    // here: the user says first whether to drop them.
    for (int row = 1; row < m_orderPage.grid()->rowCount(); ++row) {
        if (m_orderPage.isRowChanged(row)) {
            if (ShowMessageBox(m_context.mainWindow, u"当前表单数据已经修改，是否不保存继续打开订单？"_s,
                               MsgStyle::ExclamationYesNo)
                != MsgAnswer::Yes)
                return;
            break;
        }
    }
    if (m_showOrderPage)
        m_showOrderPage();
    m_orderPage.setOrderNumberText(orderNumber);
    QCoreApplication::processEvents();
    m_orderPage.loadOrder();
}

void BackgroundDuties::checkForUpdates()
{
    m_updateCheck.start(UpdateCheck::Mode::Manual);
}

void BackgroundDuties::openHelp()
{
    OpenUrlInBrowser(QUrl(HelpPageAddr));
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
