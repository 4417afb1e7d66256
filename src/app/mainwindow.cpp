/*
 * Builds the main window and drives the run. The constructor fills the shared AppContext with the
 * session and the callbacks pages use to reach the window, then creates the tab pages, menus,
 * status bar and command connections. startUp applies the saved skin, loads the configuration,
 * connects to the database (offering settings until it connects or the user gives up) and opens
 * the login. Each login gates menus and buttons by level; switching account logs in again. Ending
 * goes through endProgram, which runs once: it waits for workers, closes the session and quits the
 * event loop.
 */
#include "mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "accounts/accountswindow.h"
#include "accounts/levelrules.h"
#include "accounts/loginwindow.h"
#include "accounts/unlockwindow.h"
#include "base/appconfig.h"
#include "base/inifile.h"
#include "base/workerthread.h"
#include "ui/modal.h"
#include "ui/progressbox.h"
#include "ui/resources.h"
#include "app/skins.h"
#include "background/backgroundduties.h"
#include "background/messageboardpage.h"
#include "deletion/orderdeletion.h"
#include "app/settingswindow.h"
#include "app/programtables.h"
#include "app/startupconnection.h"
#include "orders/orderlinerunner.h"
#include "orders/orderoperations.h"
#include "orders/orderpage.h"
#include "printing/printdesigner.h"
#include "requisitions/requisitionpage.h"
#include "search/deletedsearchpage.h"
#include "search/ordersearchpage.h"
#include "reports/reportspage.h"
#include "cutting/cuttingpage.h"
#include "search/stockpage.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

namespace {


// Tab indexes in the order buildPages adds the tabs; showPage callers and the currentChanged
// handler depend on the two orders matching.
enum Page { OrderEntryPage, OrderSearchTab, DeletedSearchTab, StockTab, MessageBoardTab, RequisitionTab, ReportsTab, CuttingTab };

} // namespace

MainWindow::MainWindow(const QString &programDir, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(u"MainWindow"_s);
    InitFenestrixResources();
    // Every window of the run (dialogs and message boxes too) shows the program's icon.
    QApplication::setWindowIcon(FenestrixIcon());
    m_context.programDir = programDir;
    m_context.settingsDir = SettingsDirFor(programDir);
    m_context.db = &m_db;
    m_context.programTables = ProgramTableNames();
    m_context.mainWindow = this;
    // The login window reaches the settings dialog through this callback, modal over whichever
    // window it passes.
    m_context.openSettingsFromLogin = [this](QWidget *owner) {
        SettingsWindow window(m_context, SettingsWindow::Opening::FromLogin, owner);
        RunModalDialog(window);
    };
    // Parts are the three status bar labels from buildStatusBar; a part outside the array is
    // ignored.
    m_context.statusText = [this](int part, const QString &text) {
        if (part >= 0 && part < int(m_statusParts.size()))
            m_statusParts[size_t(part)]->setText(text);
    };
    // The session connects again by itself after its server came back; the status bar says so.
    // The hook runs on the thread of the statement that connected: it only posts.
    m_db.setReconnectedHook([this] {
        QMetaObject::invokeMethod(
            this, [this] { m_context.statusText(0, u"[提示]与数据库服务器的连接已恢复。"_s); }, Qt::QueuedConnection);
    });
    m_context.endProgram = [this] { endProgram(); };
    // endProgram calls m_ender last; by default it ends the event loop with code 0.
    m_ender = [] { QCoreApplication::exit(0); };
    m_context.showPage = [this](int page) { showPage(page); };
    // Gives -1 before the tabs exist and after the destructor clears m_tabs.
    m_context.currentPage = [this] { return m_tabs ? m_tabs->currentIndex() : -1; };
    m_context.openOrder = [this](const QString &number) { openOrder(number); };
    m_context.openCutList = [this](const QString &number) {
        m_cuttingPage->setOrderNumber(number);
        showPage(CuttingTab);
    };

    setWindowTitle(BaseCaption);
    resize(971, 640);
    // Order matters: pages must exist before the connections to them, and menus before
    // connectCommands looks actions up by object name.
    buildPages();
    buildMenus();
    buildStatusBar();
    connectCommands();
}

MainWindow::~MainWindow()
{
    // Cleared first, so a reconnection during teardown no longer calls into this window.
    m_db.setReconnectedHook({});
    HideProgressBox(nullptr);
    // A page may still have a search running on the session: the pages go, waiting for it,
    // before the session does.
    // The keep-alive and update workers go first, then the pages (they hold the order page),
    // all while the session they use is still open.
    delete m_background;
    m_background = nullptr;
    // takeCentralWidget hands back ownership, so deleting it destroys the tab pages now, while the
    // m_db member is still alive.
    delete takeCentralWidget();
    m_tabs = nullptr;
}

void MainWindow::buildPages()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(3, 3, 3, 0);
    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(u"pages"_s);
    layout->addWidget(m_tabs, 1);
    setCentralWidget(central);

    // OrderOperations and OrderDeletion take the order page by reference, so it must exist first.
    m_orderPage = new OrderPage(m_context, m_tabs);
    m_orderOperations = new OrderOperations(m_context, *m_orderPage);
    m_orderDeletion = new OrderDeletion(m_context, *m_orderPage, this);
    m_orderSearchPage = new OrderSearchPage(m_context, m_tabs);
    m_deletedSearchPage = new DeletedSearchPage(m_context, m_tabs);
    m_stockPage = new StockPage(m_context, m_tabs);
    m_messageBoardPage = new MessageBoardPage(m_context, m_tabs);
    m_requisitionPage = new RequisitionPage(m_context, m_tabs);
    m_reportsPage = new ReportsPage(m_context, m_tabs);
    m_cuttingPage = new CuttingPage(m_context, m_tabs);
    m_cuttingPage->setOrderPage(m_orderPage);
    // Background duties start their post-login work on loggedIn, which afterLogin emits for every
    // login, account switches included.
    m_background = new BackgroundDuties(m_context, *m_orderOperations, this);
    connect(this, &MainWindow::loggedIn, m_background, &BackgroundDuties::afterLogin);
    m_tabs->addTab(m_orderPage, u"加工订单录入/修改"_s);
    m_tabs->addTab(m_orderSearchPage, u"订单查询"_s);
    m_tabs->addTab(m_deletedSearchPage, u"查询被删除的订单"_s);
    m_tabs->addTab(m_stockPage, u"库存查询"_s);
    m_tabs->addTab(m_messageBoardPage, u"留言板"_s);
    m_tabs->addTab(m_requisitionPage, u"新建领料单"_s);
    m_tabs->addTab(m_reportsPage, u"统计报表"_s);
    m_tabs->addTab(m_cuttingPage, u"下料优化"_s);
}

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    // Each action gets an object name, since connectCommands, applyGating and switchAccount find
    // them only by that name; a misspelt name finds nothing.
    auto add = [this](QMenu *menu, const QString &text, const QString &name) {
        QAction *action = menu->addAction(text);
        action->setObjectName(name);
        return action;
    };
    auto addMenu = [&](const QString &text, const QString &name) {
        QMenu *menu = bar->addMenu(text);
        menu->setObjectName(name);
        return menu;
    };

    QMenu *system = addMenu(u"&S.系统管理"_s, u"menuSystem"_s);
    add(system, u"&R.切换帐号"_s, u"actionSwitchAccount"_s);
    add(system, u"&L.锁定软件"_s, u"actionLock"_s);
    system->addSeparator();
    add(system, u"&S.系统设置"_s, u"actionSettings"_s);
    // Only an administrator sees it, once logged in.
    QAction *accounts = add(system, u"&A.帐号管理"_s, u"actionAccounts"_s);
    accounts->setVisible(false);
    accounts->setEnabled(false);
    system->addSeparator();
    add(system, u"&E.退出"_s, u"actionExit"_s);

    QMenu *orders = addMenu(u"&O.订单操作"_s, u"menuOrders"_s);
    add(orders, u"&N.新订单..."_s, u"actionNewOrder"_s);
    orders->addSeparator();
    add(orders, u"&O.订单录入和修改"_s, u"actionOrderEntry"_s);
    add(orders, u"&S.订单查询"_s, u"actionOrderSearch"_s);
    add(orders, u"&C.删除订单查询"_s, u"actionDeletedSearch"_s);
    add(orders, u"&Q.下料优化"_s, u"actionCutList"_s);
    orders->addSeparator();
    add(orders, u"&D.删除订单"_s, u"actionSoftDelete"_s);
    add(orders, u"&F.恢复被删除的订单"_s, u"actionRestore"_s);
    orders->addSeparator();
    add(orders, u"&G.永久性删除订单"_s, u"actionPermanentDelete"_s);

    QMenu *requisitions = addMenu(u"&G.领料单操作"_s, u"menuRequisitions"_s);
    add(requisitions, u"&N.领料单录入和修改"_s, u"actionRequisitionEntry"_s);
    add(requisitions, u"&S.领料单查询"_s, u"actionRequisitionSearch"_s);
    requisitions->addSeparator();
    add(requisitions, u"&D.删除领料单"_s, u"actionDeleteRequisition"_s);

    QMenu *stock = addMenu(u"&I.库存查询"_s, u"menuStock"_s);
    add(stock, u"&S.查询库存物料"_s, u"actionStockQuery"_s);

    QMenu *extras = addMenu(u"&F.附加功能"_s, u"menuExtras"_s);
    add(extras, u"&M.留言板"_s, u"actionMessageBoard"_s);
    add(extras, u"&T.统计报表"_s, u"actionReports"_s);

    QMenu *skins = addMenu(u"&W.窗口主题"_s, u"menuSkins"_s);
    add(skins, u"关闭皮肤"_s, u"actionSkinOff"_s);
    skins->addSeparator();
    // Only skins with a real id join this exclusive group, so at most one is checked at a time.
    m_skinGroup = new QActionGroup(this);
    for (const SkinMenuItem &item : SkinMenuItems()) {
        if (item.skinId == 0) {
            // "科技风2" has never had a look of its own: it does nothing.
            add(skins, item.text, u"actionSkinTech2"_s);
            continue;
        }
        // The id goes into both the object name (skin 3 gives "actionSkin3") and the action's
        // data, which chooseSkin receives.
        QAction *action = add(skins, item.text, u"actionSkin"_s + QString::number(item.skinId));
        action->setCheckable(true);
        action->setData(item.skinId);
        m_skinGroup->addAction(action);
    }

    QMenu *help = addMenu(u"&H.帮助"_s, u"menuHelp"_s);
    add(help, u"&C.赞助作者"_s, u"actionSponsor"_s);
    help->addSeparator();
    add(help, u"&U.检查更新"_s, u"actionCheckUpdate"_s);
    help->addSeparator();
    add(help, u"&H.帮助"_s, u"actionHelp"_s);
    add(help, u"&A.关于..."_s, u"actionAbout"_s);
}

void MainWindow::buildStatusBar()
{
    // Three parts stretched 3:4:3; part 0 takes notices such as the reconnection, part 1 the
    // server and client versions.
    static const int stretch[3] = {3, 4, 3};
    for (int part = 0; part < 3; ++part) {
        auto *label = new QLabel(this);
        label->setObjectName(u"statusPart"_s + QString::number(part));
        statusBar()->addWidget(label, stretch[part]);
        m_statusParts[size_t(part)] = label;
    }
}

QAction *MainWindow::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void MainWindow::connectCommands()
{
    // Each slot is tied to this window, so its connection ends with the window.
    auto on = [this](const QString &name, auto slot) { connect(action(name), &QAction::triggered, this, slot); };
    on(u"actionSwitchAccount"_s, [this] { switchAccount(); });
    on(u"actionLock"_s, [this] { lockSoftware(); });
    on(u"actionSettings"_s, [this] { openSettings(); });
    on(u"actionAccounts"_s, [this] { OpenAccountsWindow(m_context, this); });
    on(u"actionExit"_s, [this] { requestExit(); });
    on(u"actionNewOrder"_s, [this] { m_orderOperations->openNewOrderWindow(); });
    on(u"actionOrderEntry"_s, [this] { showPage(OrderEntryPage); });
    on(u"actionOrderSearch"_s, [this] { showPage(OrderSearchTab); });
    on(u"actionDeletedSearch"_s, [this] { showPage(DeletedSearchTab); });
    on(u"actionSoftDelete"_s, [this] { m_orderDeletion->softDelete(); });
    on(u"actionRestore"_s, [this] { m_orderDeletion->openRestoreWindow(); });
    on(u"actionPermanentDelete"_s, [this] { m_orderDeletion->permanentDelete(); });
    on(u"actionRequisitionEntry"_s, [this] { m_requisitionPage->openFromMenu(); });
    on(u"actionRequisitionSearch"_s, [this] { m_requisitionPage->openForSearch(); });
    on(u"actionDeleteRequisition"_s, [this] { m_requisitionPage->deleteRequisition(); });
    connect(m_requisitionPage, &RequisitionPage::pageWanted, this, [this] { showPage(RequisitionTab); });
    connect(m_requisitionPage, &RequisitionPage::printRequested, this, &MainWindow::printRequisition);
    // Reaching the requisition tab in any way calls openFromMenu, as its menu entry does.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == RequisitionTab)
            m_requisitionPage->openFromMenu();
        // The board is loaded whenever its page is chosen (tab, menu or keyboard), once the page
        // has been painted.
        if (index == MessageBoardTab)
            QMetaObject::invokeMethod(m_messageBoardPage, &MessageBoardPage::showBoard, Qt::QueuedConnection);
    });
    on(u"actionStockQuery"_s, [this] { showPage(StockTab); });
    connect(m_orderPage, &OrderPage::printWanted, this, [this] { OpenOrderPrintDesigner(m_context, *m_orderPage, this); });
    on(u"actionMessageBoard"_s, [this] {
        // Choosing the page loads the board (above); on the page already shown the menu loads
        // it again.
        if (m_tabs->currentIndex() == MessageBoardTab)
            QMetaObject::invokeMethod(m_messageBoardPage, &MessageBoardPage::showBoard, Qt::QueuedConnection);
        else
            showPage(MessageBoardTab);
    });
    on(u"actionReports"_s, [this] { showPage(ReportsTab); });
    on(u"actionCutList"_s, [this] { showPage(CuttingTab); });
    // Saving 0 also leaves every skin unchecked at the next start, since no skin action carries
    // data 0.
    on(u"actionSkinOff"_s, [this] {
        SkinH_Detach();
        if (QAction *checked = m_skinGroup->checkedAction())
            checked->setChecked(false);
        WriteSkinId(m_context.configDir(), 0);
    });
    for (QAction *skin : m_skinGroup->actions())
        connect(skin, &QAction::triggered, this, [this, skin] { chooseSkin(skin->data().toInt()); });
    on(u"actionSponsor"_s, [this] { m_background->openSponsor(); });
    on(u"actionCheckUpdate"_s, [this] { m_background->checkForUpdates(); });
    on(u"actionHelp"_s, [this] { m_background->openHelp(); });
    on(u"actionAbout"_s, [this] { m_background->openAbout(); });
}

// Applied now and saved, so startUp applies the same skin on the next run.
void MainWindow::chooseSkin(int skinId)
{
    ApplySkin(skinId);
    WriteSkinId(m_context.configDir(), skinId);
}

void MainWindow::printRequisition()
{
    OpenRequisitionPrintDesigner(m_context, *m_requisitionPage, this);
}

void MainWindow::showPage(int index)
{
    // An index outside the tabs is ignored, so a bad page number does nothing.
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

void MainWindow::openOrder(const QString &number)
{
    m_orderPage->openOrder(number, [this] {
        showPage(OrderEntryPage);
        // The order page is painted before it loads, without taking input in between.
        m_orderPage->repaint();
    });
}

bool MainWindow::startUp()
{
    // The skin is applied before anything is shown, and the menu's check follows the saved id; an
    // id no action carries leaves every skin unchecked.
    const int skinId = ReadSkinId(m_context.configDir());
    ApplySkinAtStart(skinId);
    for (QAction *skin : m_skinGroup->actions())
        skin->setChecked(skin->data().toInt() == skinId);
    // Loaded after the skin but before connectDatabase, which reads it.
    m_context.config = LoadAppConfig(m_context.configDir());
    setWindowTitle(BaseCaption);

    // The screen's top-left corner, its full width, its height less 50 pixels.
    if (QScreen *s = screen()) {
        const QRect area = s->geometry();
        move(area.topLeft());
        resize(area.width(), area.height() - 50);
    }
    // Shown before connecting, so the settings refusal and the progress box appear over the main
    // window.
    show();
    // A settings file that is no regular file (or far too large) was not read: say so before
    // connecting with the defaults.
    const QString refusal = IniFile(ConfigFiles::sysConfigPath(m_context.configDir())).refusalText();
    if (!refusal.isEmpty())
        ShowMessageBox(this, refusal, MsgStyle::ExclamationOk);

    OpenProgressBoxAtStart(this, u"正在连接服务器..."_s);
    bool connected = connectDatabase();
    HideProgressBox(this);
    activateWindow();
    // Loops until connected: each Yes opens settings, only a saved settings window reloads the
    // configuration and retries, and No ends the program.
    while (!connected) {
        // The reason (server away, account refused, …) in the program's words, the library's below.
        const int answer = ShowMessageBox(
            this,
            u"无法连接数据库服务器,是否对参数进行设置？\r\n*提示：保存设置并关闭设置窗口后将立即重新连接；选择“否”将退出程序。"_s
                + (m_db.LastDbError().isEmpty() ? QString() : u"\r\n\r\n"_s + m_db.LastDbError()),
            MsgStyle::StopYesNo);
        if (answer != MsgAnswer::Yes) {
            // This runs before the event loop starts, and QCoreApplication::exit does nothing
            // without a running loop; the false return is what keeps RunFenestrix from entering
            // one.
            endProgram();
            return false;
        }
        SettingsWindow settings(m_context, SettingsWindow::Opening::FromStartPrompt, this);
        RunModalDialog(settings);
        // Closed without saving: nothing changed, the question comes again.
        if (!settings.hasSaved())
            continue;
        m_context.config = LoadAppConfig(m_context.configDir());
        OpenProgressBoxAtStart(this, u"正在连接服务器..."_s);
        connected = connectDatabase();
        HideProgressBox(this);
        activateWindow();
    }
    // Start-up succeeds only when the login does.
    return openLogin();
}

bool MainWindow::connectDatabase()
{
    const AppConfig &c = m_context.config;
    // On failure the session's LastDbError holds the reason the loop above shows. namesSet tells
    // whether setting the connection's encoding worked, and the title shows either outcome.
    const StartupConnection connection = ConnectAtStart(m_db, c);
    if (!connection.connected)
        return false;
    m_context.statusText(1, u"数据库服务器版本:"_s + connection.serverVersion + u"  客户端版本:"_s
                                + connection.clientVersion);
    m_context.serverStatusText = u"   已连接到数据库服务器:"_s + c.MySQLAddr
                                 + (connection.namesSet ? u"  设置编码成功"_s : u"  设置编码失败"_s);
    setWindowTitle(BaseCaption + m_context.serverStatusText);
    return true;
}

bool MainWindow::openLogin()
{
    // The dialog is local: RunModalDialog returns once it closes, and ending() is read before it
    // is destroyed.
    LoginWindow login(m_context, this);
    RunModalDialog(login);
    // Closed and Refused both end the program, even when the user was only switching account.
    if (login.ending() != LoginWindow::Ending::LoggedIn) {
        endProgram();
        return false;
    }
    afterLogin();
    return true;
}

void MainWindow::afterLogin()
{
    const CurrentUser &user = m_context.user;
    applyGating(user.Level);
    // Without a name the title shows only the id; otherwise the name follows in brackets, then "
    // Lev:" and the level.
    const QString who = user.Name.isEmpty() ? user.AccountId : user.AccountId + u"["_s + user.Name + u"]"_s;
    setWindowTitle(BaseCaption + m_context.serverStatusText + u" 当前登录:"_s + who + u" Lev:"_s
                   + QString::number(user.Level));
    // The grid starts from the first order kind's layout, so that an account switch that finds
    // no order does not go on showing the previous account's one.
    m_orderPage->resetGrid();
    // The entry page is brought forward and painted before showAfterLogin runs.
    showPage(OrderEntryPage);
    m_orderPage->repaint();
    m_orderPage->showAfterLogin();
    // Emitted last, so background work starts only after gating and title are set.
    emit loggedIn();
}

void MainWindow::setOrderButtonsEnabled(OrderButtons which, bool enabled)
{
    // The enabled flag covers both kinds; only WithHeaderModification passes true as the second
    // flag.
    m_orderPage->setChangeButtonsEnabled(enabled, which == OrderButtons::WithHeaderModification);
}

void MainWindow::setCommandEnabled(QAction *command, bool enabled)
{
    command->setEnabled(enabled);
}

void MainWindow::applyGating(int level)
{
    // The account-admin menu is both shown and enabled only for levels the gating allows.
    const LoginGating gating = GatingForLevel(level);
    setOrderButtonsEnabled(OrderButtons::WithHeaderModification, gating.orderButtons);
    setCommandEnabled(action(u"actionSoftDelete"_s), gating.softDeleteMenus);
    setCommandEnabled(action(u"actionRestore"_s), gating.softDeleteMenus);
    setCommandEnabled(action(u"actionPermanentDelete"_s), gating.permanentDelete);
    QAction *accounts = action(u"actionAccounts"_s);
    accounts->setVisible(gating.accountAdmin);
    setCommandEnabled(accounts, gating.accountAdmin);
}

void MainWindow::switchAccount()
{
    if (ShowMessageBox(this, u"是否要切换帐号登录！"_s, MsgStyle::QuestionYesNo) != MsgAnswer::Yes)
        return;
    // Everything the previous account's level unlocked is shut while the login window is up.
    setOrderButtonsEnabled(OrderButtons::LinesAndNewHeader, false);
    for (const QString &name : {u"actionSoftDelete"_s, u"actionRestore"_s, u"actionPermanentDelete"_s, u"actionAccounts"_s})
        action(name)->setEnabled(false);
    action(u"actionAccounts"_s)->setVisible(false);
    // Makes the login window skip logging in by itself.
    m_context.switchingAccount = true;
    setWindowTitle(BaseCaption);
    // Its result is ignored: a failed login has already ended the program.
    openLogin();
}

void MainWindow::lockSoftware()
{
    UnlockWindow unlock(m_context, this);
    RunModalDialog(unlock);
    // Only a user who closed the dialog and answered Yes ends the program; an unlock just returns.
    if (unlock.exitRequested())
        endProgram();
}

void MainWindow::openSettings()
{
    SettingsWindow settings(m_context, SettingsWindow::Opening::FromMenu, this);
    RunModalDialog(settings);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Once the program has ended, closing is accepted without checks or questions.
    if (m_ended) {
        event->accept();
        return;
    }
    activateWindow();
    // A worker holds the session until its run ends: the program cannot end under it.
    // Runs of lines and reports are work the user started and watches: closing waits for them.
    // The other workers (searches, the keep-alive, the reminder, the update check) are waited
    // for when the program ends.
    if ((m_orderPage && (m_orderPage->lineRunner().isRunning() || m_orderPage->isDeletingLines()))
        || (m_requisitionPage && m_requisitionPage->isRunning()) || (m_reportsPage && m_reportsPage->isRunning())
        || (m_cuttingPage && m_cuttingPage->isRunning())) {
        ShowMessageBox(this, u"正在处理数据，请等待处理完成后再退出系统。"_s, MsgStyle::ExclamationOk);
        event->ignore();
        return;
    }
    if (ShowMessageBox(this, u"是否要退出系统？"_s, MsgStyle::ExclamationYesNo) != MsgAnswer::Yes) {
        event->ignore();
        return;
    }
    event->accept();
    // The event is accepted first; endProgram then waits for workers, closes the session and
    // quits.
    endProgram();
}

void MainWindow::endProgram()
{
    // The flag turns every later call into a no-op, so workers are waited for and the session
    // closed once.
    if (m_ended)
        return;
    m_ended = true;
    // No worker may use the session while it closes.
    WorkerThread::waitForAll();
    m_db.Close();
    // An empty m_ender would leave the event loop running after the session closes.
    if (m_ender)
        m_ender();
}
