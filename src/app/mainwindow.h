#pragma once

#include <array>
#include <functional>

#include <QMainWindow>

#include "ui/appcontext.h"
#include "db/dbsession.h"

class BackgroundDuties;
class CuttingPage;
class DeletedSearchPage;
class MessageBoardPage;
class OrderDeletion;
class OrderOperations;
class OrderPage;
class OrderSearchPage;
class QAction;
class QActionGroup;
class QLabel;
class QTabWidget;
class ReportsPage;
class RequisitionPage;
class StockPage;

inline const QString BaseCaption = QStringLiteral("Fenestrix Powered By Corvana");

/// The program's one main window: six pages, the menu bar, the three-part status bar. It owns
/// the run's AppContext (configuration, the database session, the account logged in) and runs
/// the start-up: skin, configuration, connection, login.
///
/// Menu commands, by objectName (QAction):
///   "&S.系统管理": actionSwitchAccount, actionLock, actionSettings, actionAccounts (level 9 only),
///                  actionExit
///   "&O.订单操作": actionNewOrder, actionOrderEntry, actionOrderSearch, actionDeletedSearch,
///                  actionSoftDelete, actionRestore, actionPermanentDelete
///   "&G.领料单操作": actionRequisitionEntry, actionRequisitionSearch, actionDeleteRequisition
///   "&I.库存查询": actionStockQuery
///   "&F.附加功能": actionMessageBoard
///   "&W.窗口主题": actionSkinOff, actionSkin1 … actionSkin32, actionSkinTech2
///   "&H.帮助": actionSponsor, actionCheckUpdate, actionHelp, actionAbout
class MainWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    explicit MainWindow(const QString &programDir, QWidget *parent = nullptr);
    ~MainWindow() override;

    AppContext &context() { return m_context; }
    DbSession &db() { return m_db; }

    /// The start-up: skin, configuration, caption, size, ProgressBox, connection, then the
    /// login. False when the program ends instead (connection refused, login closed or refused).
    bool startUp();
    /// Opens LoginWindow modally; after a successful login gates the commands by level, sets the
    /// caption, shows the order page and emits loggedIn(). A closed or refused login ends the
    /// program.
    bool openLogin();

    /// "&R.切换帐号", "&L.锁定软件", "&S.系统设置", "&E.退出".
    void switchAccount();
    void lockSoftware();
    void openSettings();
    void requestExit() { close(); }

    /// The requisition page's "打印(&P)": the print designer with the requisition sheet, owned by
    /// this window.
    void printRequisition();

    void showPage(int index);
    /// Opens an order from a result list: its number into the order page, page 0, LoadOrder.
    void openOrder(const QString &number);
    QTabWidget *tabs() const { return m_tabs; }
    OrderPage *orderPage() const { return m_orderPage; }
    OrderOperations *orderOperations() const { return m_orderOperations; }
    OrderSearchPage *orderSearchPage() const { return m_orderSearchPage; }
    DeletedSearchPage *deletedSearchPage() const { return m_deletedSearchPage; }
    StockPage *stockPage() const { return m_stockPage; }
    MessageBoardPage *messageBoardPage() const { return m_messageBoardPage; }
    RequisitionPage *requisitionPage() const { return m_requisitionPage; }
    ReportsPage *reportsPage() const { return m_reportsPage; }
    CuttingPage *cuttingPage() const { return m_cuttingPage; }
    BackgroundDuties *backgroundDuties() const { return m_background; }
    QAction *action(const QString &objectName) const;

    /// True once the program was told to end (the exit question answered Yes, a refused or
    /// closed login, the locked program closed, the start-up connection failing).
    bool hasEnded() const { return m_ended; }
    /// What ending the program does after the session is closed; by default it leaves the
    /// event loop. Tests replace it.
    void setProgramEnder(std::function<void()> ender) { m_ender = std::move(ender); }

signals:
    /// After a successful login and its level gating: the order page is loaded; the reminder,
    /// the keep-alive timer and the update check start from here.
    void loggedIn();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPages();
    void buildMenus();
    void buildStatusBar();
    void connectCommands();
    bool connectDatabase();
    void afterLogin();
    void applyGating(int level);
    /// The order page's buttons the login gating acts on; the account switch leaves the header
    /// modification alone.
    enum class OrderButtons { LinesAndNewHeader, WithHeaderModification };
    void setOrderButtonsEnabled(OrderButtons which, bool enabled);
    void setCommandEnabled(QAction *action, bool enabled);
    void chooseSkin(int skinId);
    void endProgram();

    AppContext m_context;
    DbSession m_db;
    QTabWidget *m_tabs = nullptr;
    OrderPage *m_orderPage = nullptr;
    OrderOperations *m_orderOperations = nullptr; ///< submission, modification, review, templates
    OrderDeletion *m_orderDeletion = nullptr;     ///< marking, restoring, deleting for good
    OrderSearchPage *m_orderSearchPage = nullptr;
    DeletedSearchPage *m_deletedSearchPage = nullptr;
    StockPage *m_stockPage = nullptr;
    MessageBoardPage *m_messageBoardPage = nullptr;
    RequisitionPage *m_requisitionPage = nullptr;
    ReportsPage *m_reportsPage = nullptr;
    CuttingPage *m_cuttingPage = nullptr;
    BackgroundDuties *m_background = nullptr; ///< reminder, keep-alive, update check, help menu
    std::array<QLabel *, 3> m_statusParts{};
    QActionGroup *m_skinGroup = nullptr;
    bool m_ended = false;
    std::function<void()> m_ender;
};
