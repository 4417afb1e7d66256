// The main window: start-up and its connection failure, the menus, page switching, the exit
// question, skins, ProgressBox, and the accessible names of the shell's windows.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "support/windows.h"
#include "accounts/loginwindow.h"
#include "accounts/registerwindow.h"
#include "accounts/unlockwindow.h"
#include "ui/appcontext.h"
#include "base/inifile.h"
#include "app/mainwindow.h"
#include "orders/orderlinerunner.h"
#include "orders/orderoperations.h"
#include "orders/ordergridrules.h"
#include "orders/orderpage.h"
#include "ui/cellgrid.h"
#include "ui/progressbox.h"
#include "app/shellfixture.h"
#include "background/aboutwindow.h"
#include "background/todopopup.h"
#include "deletion/deletereasondialog.h"
#include "deletion/restoreorderswindow.h"
#include "orders/neworderwindow.h"
#include "orders/orderkinddialog.h"
#include "orders/rowcountdialog.h"
#include "orders/textinputdialog.h"
#include "printing/printdesigner.h"
#include "background/backgroundduties.h"
#include "app/skins.h"
#include "app/settingswindow.h"
#include "support/messagerecorder.h"

namespace {

/// The menu as text: items, "-" for separators.
QStringList menuLines(QMenu *menu)
{
    QStringList lines;
    for (QAction *a : menu->actions())
        lines << (a->isSeparator() ? u"-"_s : a->text());
    return lines;
}

/// The contrast between a drawn control's ground (its commonest colour) and its text (the colour
/// farthest from that ground), the frame's 3 pixels left out.
double drawnTextContrast(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, SkinContrast(QColor(it.key()), QColor(ground)));
    return best;
}

/// Pixels that are white or nearly so.
int whitePixels(const QImage &image)
{
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() >= 235 && c.green() >= 235 && c.blue() >= 235)
                ++white;
        }
    return white;
}

ModalDriver::Step logInAs(const QString &id, const QString &password)
{
    return [=](QDialog &d) {
        child<QComboBox>(&d, u"accountBox"_s)->setEditText(id);
        child<QLineEdit>(&d, u"passwordBox"_s)->setText(password);
        child<QAbstractButton>(&d, u"loginButton"_s)->click();
        return d.result();
    };
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void connectionFailure_data();
    void connectionFailure();
    void startUpAndExit();
    void deletionCommandsFollowTheLevel_data();
    void deletionCommandsFollowTheLevel();
    void noExitWhileLinesAreStored();
    void menus();
    void pageSwitching();
    void skins();
    void windowIcons();
    void progressBox();
    void accessibleNames();
};

void TestMainWindow::cleanup()
{
    qApp->setStyleSheet(QString());
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

void TestMainWindow::connectionFailure_data()
{
    QTest::addColumn<QString>("steps"); // the answers to the question and what the settings window does
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("No ends the program") << u"no"_s << false;
    QTest::newRow("settings closed unsaved ask again, No ends") << u"yes close no"_s << false;
    QTest::newRow("wrong settings saved ask again") << u"yes save-wrong no"_s << false;
    QTest::newRow("right settings saved connect at once") << u"yes save-right"_s << true;
}

void TestMainWindow::connectionFailure()
{
    QFETCH(QString, steps);
    QFETCH(bool, loggedIn);
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"admin01"_s, u"secret9"_s, u"管理员"_s, 9);
    fx.writeServerSettings(fx.db.server().password + u"-wrong"_s);
    IniFile(ConfigFiles::sysConfigPath(fx.programDir())).setValue(u"Config"_s, u"MySQLUser"_s, u"nobody_here"_s);
    MessageRecorder boxes;
    ModalDriver driver;
    QStringList settingsPages;
    // The first answer now; each later one once the settings window before it has done its part.
    const QStringList plan = steps.split(u' ');
    const auto answerOf = [](const QString &step) { return step == u"yes"_s ? int(MsgAnswer::Yes) : int(MsgAnswer::No); };
    const int questions = int(plan.count(u"yes"_s) + plan.count(u"no"_s));
    boxes.answer({answerOf(plan.first())});
    for (int i = 1; i < plan.size(); ++i) {
        const QString step = plan[i];
        if (step == u"yes"_s || step == u"no"_s)
            continue;
        const QString next = plan.value(i + 1);
        driver.then([&, step, next](QDialog &d) {
            auto *tabs = child<QTabWidget>(&d, u"settingsTabs"_s);
            settingsPages << tabs->tabText(tabs->currentIndex())
                                 + (child<QWidget>(&d, u"addressEdit"_s)->isEnabled() ? QString() : u" (locked)"_s);
            if (step != u"close"_s) {
                const bool right = step == u"save-right"_s;
                child<QLineEdit>(&d, u"userEdit"_s)->setText(right ? fx.db.server().user : u"nobody_here"_s);
                child<QLineEdit>(&d, u"passwordEdit"_s)->setText(fx.db.server().password);
                child<QAbstractButton>(&d, u"saveButton"_s)->click();
            }
            if (!next.isEmpty())
                boxes.answer({answerOf(next)});
            return int(QDialog::Rejected);
        });
    }
    if (loggedIn)
        driver.then(logInAs(u"admin01"_s, u"secret9"_s));
    bool ended = false;
    MainWindow w(fx.programDir());
    w.setProgramEnder([&] { ended = true; });
    QCOMPARE(w.startUp(), loggedIn);
    QCOMPARE(ended, !loggedIn);
    // The reason follows: the refused account in Chinese, the library's text on the line below;
    // the question says what No does and when saved settings are used.
    const QStringList lines = boxes.texts().first().split(u"\r\n"_s);
    QCOMPARE(lines.mid(0, 4),
             (QStringList{u"无法连接数据库服务器,是否对参数进行设置？"_s,
                          u"*提示：保存设置并关闭设置窗口后将立即重新连接；选择“否”将退出程序。"_s, QString(),
                          u"数据库服务器拒绝登录：帐号或密码错误，或此帐号不允许从本机连接。"_s}));
    QVERIFY2(lines.value(4).startsWith(u"Access denied"_s), qPrintable(boxes.texts().first()));
    QCOMPARE(boxes.boxes().first().style, 20);
    QCOMPARE(boxes.boxes().first().owner, &w);
    int asked = 0;
    for (const QString &text : boxes.texts())
        asked += text.startsWith(u"无法连接数据库服务器"_s) ? 1 : 0;
    QCOMPARE(asked, questions);
    QVERIFY(w.isEnabled());
    QVERIFY(!CurrentProgressBox());
    // Every settings window opened from the question shows where the connection is set, open
    // for changes each time.
    QCOMPARE(settingsPages, QStringList(steps.count(u"save"_s) + steps.count(u"close"_s), u"参数配置"_s));
    if (loggedIn) {
        QVERIFY(w.windowTitle().contains(u"当前登录:admin01"_s));
        // What was saved is what the program now runs with.
        QCOMPARE(w.context().config.MySQLUser, fx.db.server().user);
    }
    w.hide();
}

void TestMainWindow::startUpAndExit()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"admin01"_s, u"secret9"_s, u"管理员"_s, 9);
    MessageRecorder boxes;
    ModalDriver driver;
    bool progressWasUp = false;
    bool disabledDuringLogin = true;
    MainWindow w(fx.programDir());
    driver.then([&](QDialog &d) {
        progressWasUp = CurrentProgressBox() != nullptr;
        disabledDuringLogin = !w.isEnabled();
        return logInAs(u"admin01"_s, u"secret9"_s)(d);
    });
    int ended = 0;
    w.setProgramEnder([&] { ++ended; });
    QVERIFY(w.startUp());
    QVERIFY(!progressWasUp);
    QVERIFY(!disabledDuringLogin);
    QVERIFY(w.isVisible());

    const QRect screen = w.screen()->geometry();
    QCOMPARE(w.pos(), screen.topLeft());
    // (The small offscreen screen can be narrower than the pages need.)
    QCOMPARE(w.size(), QSize(screen.width(), screen.height() - 50).expandedTo(w.minimumSizeHint()));
    QVERIFY(child<QLabel>(&w, u"statusPart1"_s)->text().startsWith(u"数据库服务器版本:"_s));
    QVERIFY(child<QLabel>(&w, u"statusPart1"_s)->text().contains(u"  客户端版本:"_s));
    QVERIFY(w.windowTitle().contains(u"   已连接到数据库服务器:"_s + fx.db.server().host + u"  设置编码成功"_s));
    w.context().statusText(2, u"30"_s);
    QCOMPARE(child<QLabel>(&w, u"statusPart2"_s)->text(), u"30"_s);
    // A fresh SysConfig.ini names no update server: the login is not followed by a check (nor
    // by "检查更新失败！" after every login).
    QVERIFY(!w.findChild<BackgroundDuties *>()->updateCheck().isRunning());
    QVERIFY(!boxes.texts().contains(u"检查更新失败！"_s));

    // The exit question: No keeps everything; Yes closes the session and ends the program.
    boxes.clear();
    boxes.answer({MsgAnswer::No});
    w.action(u"actionExit"_s)->trigger();
    QCOMPARE(boxes.texts(), QStringList{u"是否要退出系统？"_s});
    QCOMPARE(boxes.lastStyle(), 52);
    QVERIFY(w.isVisible());
    QVERIFY(w.db().isOpen());
    QCOMPARE(ended, 0);

    boxes.answer({MsgAnswer::Yes});
    w.close(); // the close box
    QCOMPARE(boxes.texts().size(), 2);
    QVERIFY(!w.isVisible());
    QVERIFY(!w.db().isOpen());
    QCOMPARE(ended, 1);
}

void TestMainWindow::deletionCommandsFollowTheLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("soft");
    QTest::addColumn<bool>("permanent");
    QTest::newRow("clerk, level 2") << 2 << false << false;
    QTest::newRow("level 3") << 3 << true << false;
    QTest::newRow("level 9") << 9 << true << true;
}

void TestMainWindow::deletionCommandsFollowTheLevel()
{
    QFETCH(int, level);
    QFETCH(bool, soft);
    QFETCH(bool, permanent);
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"user01"_s, u"secret9"_s, u"用户"_s, level);
    fx.addOrder({.number = u"SD-1"_s, .project = u"阳光花园"_s, .dateStrat = u"1"_s});
    // A line to edit: the placeholder of an order without lines takes no edits.
    fx.addLine({.number = u"SD-1"_s, .name = u"窗框"_s, .code = u"GR-60"_s, .size = 6, .itemNum = 10});
    fx.addOrder({.number = u"SD-2"_s, .project = u"滨江壹号"_s, .dateStrat = u"2"_s});
    MessageRecorder boxes;
    ModalDriver driver;
    MainWindow w(fx.programDir());
    driver.then(logInAs(u"user01"_s, u"secret9"_s));
    w.setProgramEnder([] {});
    QVERIFY(w.startUp());
    QCOMPARE(w.action(u"actionSoftDelete"_s)->isEnabled(), soft);
    QCOMPARE(w.action(u"actionRestore"_s)->isEnabled(), soft);
    QCOMPARE(w.action(u"actionPermanentDelete"_s)->isEnabled(), permanent);
    // "&A.帐号管理" is there for an administrator only.
    QCOMPARE(w.action(u"actionAccounts"_s)->isVisible(), permanent);
    QCOMPARE(w.action(u"actionAccounts"_s)->isEnabled(), permanent);

    // A result list opens an order through the shell: its number, page 0, loaded.
    w.showPage(3);
    w.context().openOrder(u"SD-1"_s);
    QCOMPARE(w.tabs()->currentIndex(), 0);
    QCOMPARE(w.orderPage()->field(OrderPage::Field::ProjectName)->currentText(), u"阳光花园"_s);

    // Lines edited and not stored are not dropped unasked: No keeps them, Yes opens the order.
    w.orderPage()->lines().markEdited(1);
    w.showPage(3);
    boxes.answer({MsgAnswer::No});
    w.context().openOrder(u"SD-2"_s);
    QCOMPARE(boxes.lastText(), u"当前表单数据已经修改，是否不保存继续打开订单？"_s);
    QCOMPARE(w.tabs()->currentIndex(), 3);
    QCOMPARE(w.orderPage()->header().orderNumber(), u"SD-1"_s);
    QVERIFY(w.orderPage()->lines().isRowChanged(1));
    boxes.answer({MsgAnswer::Yes});
    w.context().openOrder(u"SD-2"_s);
    QCOMPARE(w.tabs()->currentIndex(), 0);
    QCOMPARE(w.orderPage()->field(OrderPage::Field::ProjectName)->currentText(), u"滨江壹号"_s);
    QVERIFY(!w.orderPage()->lines().isRowChanged(1));
    w.showPage(1);
    QCOMPARE(w.context().currentPage(), 1);
    boxes.answer({MsgAnswer::Yes});
    w.close();
}

void TestMainWindow::noExitWhileLinesAreStored()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"admin01"_s, u"secret9"_s, u"管理员"_s, 9);
    QVERIFY(fx.addOrder({.number = u"SD-RUN-1"_s, .project = u"花园"_s}));
    MessageRecorder boxes;
    ModalDriver driver;
    MainWindow w(fx.programDir());
    int ended = 0;
    w.setProgramEnder([&] { ++ended; });
    driver.then(logInAs(u"admin01"_s, u"secret9"_s));
    QVERIFY(w.startUp());

    OrderPage *page = w.orderPage();
    page->lines().buildEmptyGrid(0);
    CellGridModel &cells = page->grid()->cells();
    constexpr int Lines = 300;
    cells.setRowCount(Lines + 1);
    for (int row = 1; row <= Lines; ++row)
        cells.setRowTexts(row, {u"料"_s + QString::number(row), u"C-"_s + QString::number(row), u""_s, u"6"_s, u"1"_s}, 1);
    page->header().setOrderNumberText(u"SD-RUN-1"_s);

    // The user closes the window while the lines are being stored.
    bool closeTried = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &w, [&] {
        if (!closeTried && w.orderPage()->lineRunner().isRunning() && !w.isEnabled()) {
            closeTried = true;
            w.close();
        }
    });
    poll.start();
    QSignalSpy ended1(&w.orderPage()->lineRunner(), &OrderLineRunner::runEnded);
    boxes.answer({MsgAnswer::Yes});
    page->lines().submitButton()->click();
    QVERIFY(ended1.count() > 0 || ended1.wait(60000));
    poll.stop();
    QVERIFY(closeTried);
    QVERIFY(!boxes.texts().contains(u"是否要退出系统？"_s));
    QVERIFY(boxes.texts().contains(u"正在处理数据，请等待处理完成后再退出系统。"_s));
    QVERIFY(boxes.lastText().startsWith(u"录入结束！"_s));
    QVERIFY(w.isVisible());
    QVERIFY(w.db().isOpen());
    QCOMPARE(ended, 0);
    QCOMPARE(fx.db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo"_s), QString::number(Lines));

    // Afterwards the window closes as always.
    boxes.answer({MsgAnswer::Yes});
    w.close();
    QCOMPARE(ended, 1);
}

void TestMainWindow::menus()
{
    MainWindow w(QDir::tempPath());
    QStringList bar;
    for (QAction *a : w.menuBar()->actions())
        bar << a->text();
    QCOMPARE(bar, (QStringList{u"&S.系统管理"_s, u"&O.订单操作"_s, u"&G.领料单操作"_s, u"&I.库存查询"_s,
                               u"&F.附加功能"_s, u"&W.窗口主题"_s, u"&H.帮助"_s}));
    auto menu = [&](const QString &name) { return menuLines(child<QMenu>(&w, name)); };
    QCOMPARE(menu(u"menuSystem"_s),
             (QStringList{u"&R.切换帐号"_s, u"&L.锁定软件"_s, u"-"_s, u"&S.系统设置"_s, u"&A.帐号管理"_s, u"-"_s,
                          u"&E.退出"_s}));
    // Before a login nobody sees the account window's command.
    QVERIFY(!w.action(u"actionAccounts"_s)->isVisible());
    QVERIFY(!w.action(u"actionAccounts"_s)->isEnabled());
    QCOMPARE(menu(u"menuOrders"_s),
             (QStringList{u"&N.新订单..."_s, u"-"_s, u"&O.订单录入和修改"_s, u"&S.订单查询"_s, u"&C.删除订单查询"_s,
                          u"&Q.下料优化"_s, u"-"_s, u"&D.删除订单"_s, u"&F.恢复被删除的订单"_s, u"-"_s, u"&G.永久性删除订单"_s}));
    QCOMPARE(menu(u"menuRequisitions"_s),
             (QStringList{u"&N.领料单录入和修改"_s, u"&S.领料单查询"_s, u"-"_s, u"&D.删除领料单"_s}));
    QCOMPARE(menu(u"menuStock"_s), QStringList{u"&S.查询库存物料"_s});
    QCOMPARE(menu(u"menuExtras"_s), (QStringList{u"&M.留言板"_s, u"&T.统计报表"_s}));
    QCOMPARE(menu(u"menuHelp"_s),
             (QStringList{u"&C.赞助作者"_s, u"-"_s, u"&U.检查更新"_s, u"-"_s, u"&H.帮助"_s, u"&A.关于..."_s}));
    const QStringList skins = menu(u"menuSkins"_s);
    QCOMPARE(skins.size(), 2 + 33);
    QCOMPARE(skins.mid(0, 3), (QStringList{u"关闭皮肤"_s, u"-"_s, u"win8白色"_s}));
    QCOMPARE(skins.mid(24, 3), (QStringList{u"科技风1"_s, u"科技风2"_s, u"科技风3"_s}));
    QCOMPARE(skins.last(), u"Office07"_s);
    // The grids' context menus belong to their pages, not to the menu bar.
    QVERIFY(!bar.contains(u"&E.编辑"_s));
    // Every command can be found by its name.
    for (QAction *m : w.menuBar()->actions())
        for (QAction *a : m->menu()->actions())
            if (!a->isSeparator())
                QVERIFY2(a->objectName().startsWith(u"action"_s), qPrintable(a->text()));
}

void TestMainWindow::pageSwitching()
{
    MainWindow w(QDir::tempPath());
    QTabWidget *tabs = w.tabs();
    QStringList headers;
    for (int i = 0; i < tabs->count(); ++i)
        headers << tabs->tabText(i);
    QCOMPARE(headers, (QStringList{u"加工订单录入/修改"_s, u"订单查询"_s, u"查询被删除的订单"_s, u"库存查询"_s,
                                   u"留言板"_s, u"新建领料单"_s, u"统计报表"_s, u"下料优化"_s}));
    const struct { const char16_t *action; int page; } commands[] = {
        {u"actionOrderSearch", 1},  {u"actionDeletedSearch", 2}, {u"actionStockQuery", 3},
        {u"actionMessageBoard", 4}, {u"actionRequisitionEntry", 5}, {u"actionRequisitionSearch", 5},
        {u"actionReports", 6},      {u"actionCutList", 7},        {u"actionOrderEntry", 0},
    };
    for (const auto &c : commands) {
        w.action(QString::fromUtf16(c.action))->trigger();
        QCOMPARE(tabs->currentIndex(), c.page);
    }
}

void TestMainWindow::windowIcons()
{
    // The shell gives the program's icon to every window of the run, dialogs and popups included.
    MainWindow w(QDir::tempPath());
    AppContext &ctx = w.context();
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(new LoginWindow(ctx, &w));
    windows.emplace_back(new RegisterWindow(ctx, &w));
    windows.emplace_back(new UnlockWindow(ctx, &w));
    windows.emplace_back(new SettingsWindow(ctx, SettingsWindow::Opening::FromLogin, &w));
    windows.emplace_back(new NewOrderWindow(QDir::tempPath(), &w));
    windows.emplace_back(new RestoreOrdersWindow(ctx, &w));
    windows.emplace_back(new DeleteReasonDialog(&w));
    windows.emplace_back(new AboutWindow({}, &w));
    windows.emplace_back(new SponsorWindow(&w));
    windows.emplace_back(new TextInputDialog(QString(), &w));
    windows.emplace_back(new RowCountDialog(0, &w));
    windows.emplace_back(new OrderKindDialog(&w));
    windows.emplace_back(new TodoPopup(QDir::tempPath()));
    windows.emplace_back(new PrintDesignerWindow(ctx, SheetKind::Order, &w));
    QVERIFY(w.windowIcon().availableSizes().contains(QSize(16, 16)));
    QVERIFY(w.windowIcon().availableSizes().contains(QSize(256, 256)));
    for (const auto &window : windows) {
        QVERIFY2(window->isWindow(), window->metaObject()->className());
        QCOMPARE(window->windowIcon().availableSizes(), w.windowIcon().availableSizes());
        // The picture itself, not an empty icon of the right sizes.
        QVERIFY2(!window->windowIcon().pixmap(32).toImage().isNull(), window->metaObject()->className());
    }
}

void TestMainWindow::skins()
{
    // 33 distinct looks; other numbers have none.
    QSet<QByteArray> looks;
    for (int id = 1; id <= SkinCount; ++id)
        looks.insert(SkinData(id));
    QCOMPARE(looks.size(), SkinCount);
    QVERIFY(SkinData(0).isEmpty() && SkinData(34).isEmpty());

    // Every look keeps its texts readable: links on windows and pages, the current tab, the
    // menu bar, buttons; a disabled button reads as greyed out, yet can still be read.
    for (int id = 1; id <= SkinCount; ++id) {
        const QString sheet = QString::fromUtf8(SkinData(id));
        auto colours = [&](const QString &pattern) {
            const QRegularExpressionMatch m = QRegularExpression(pattern).match(sheet);
            // QVERIFY2 returns from the function it sits in. Wrapping it in a void lambda lets the
            // outer lambda still return a pair; a failed match marks the test failed and yields
            // colours from empty captures.
            [&] { QVERIFY2(m.hasMatch(), qPrintable(pattern)); }();
            return std::pair{QColor::fromString(m.captured(1)), QColor::fromString(m.captured(2))};
        };
        // The ^ anchor works without the multiline option, so each sheet must begin with its link
        // comment.
        const QColor link = colours(uR"(^/\* link (#\w+) \*/)"_s).first;
        const QColor window = colours(uR"(QMainWindow, QDialog \{ background: (#\w+);)"_s).first;
        const QColor page = colours(uR"(QStackedWidget > QWidget \{ background: (#\w+);)"_s).first;
        const auto [tab, tabText] = colours(uR"(QTabBar::tab:selected \{ background: (#\w+); color: (#\w+);)"_s);
        const auto [bar, barText] = colours(uR"(QMenuBar \{ background: (#\w+); color: (#\w+);)"_s);
        const auto [button, buttonText] = colours(uR"(QPushButton \{ background: (#\w+); color: (#\w+);)"_s);
        const QColor disabled = colours(uR"(QPushButton:disabled \{ color: (#\w+);)"_s).first;
        const QString skin = u"skin "_s + QString::number(id);
        // Example of the button rules: if the enabled text reaches 9.0 against the face, the
        // disabled text must fall between 1.5 and 4.5.
        QVERIFY2(SkinContrast(link, window) >= 4.5 && SkinContrast(link, page) >= 4.5, qPrintable(skin));
        QVERIFY2(SkinContrast(tabText, tab) >= 4.5, qPrintable(skin));
        QVERIFY2(SkinContrast(barText, bar) >= 4.5, qPrintable(skin));
        QVERIFY2(SkinContrast(buttonText, button) >= 4.5, qPrintable(skin));
        QVERIFY2(SkinContrast(disabled, button) >= 1.5, qPrintable(skin));
        QVERIFY2(SkinContrast(disabled, button) <= SkinContrast(buttonText, button) / 2, qPrintable(skin));
    }

    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    // A level-1 account with an empty name is enough to reach the main window.
    fx.addAccount(u"viewer01"_s, u"secret1"_s, QString(), 1);
    const QString skinFile = ConfigFiles::skinPath(fx.programDir());
    MessageRecorder boxes;
    // A single driver serves all three starts below, and each then() queues one login.
    ModalDriver driver;
    {
        MainWindow w(fx.programDir());
        w.setProgramEnder([] {});
        driver.then(logInAs(u"viewer01"_s, u"secret1"_s));
        QVERIFY(w.startUp());
        // First start without Skin.cfg: skin 5, and the file is not written.
        QCOMPARE(qApp->styleSheet().toUtf8(), SkinData(5));
        QVERIFY(!QFile::exists(skinFile));
        QVERIFY(w.action(u"actionSkin5"_s)->isChecked());

        // As drawn in the default skin: a disabled button's text stands out from its face at most
        // half as much as the same button's enabled text, yet can still be read.
        QPushButton *store = child<QPushButton>(&w, u"storeHeaderButton"_s);
        QVERIFY(!store->isEnabled()); // a viewer's
        // grab renders the button as it is drawn now. The enabled measurement uses the same
        // button, which is then set back to disabled.
        const double disabledContrast = drawnTextContrast(store->grab().toImage());
        store->setEnabled(true);
        const double enabledContrast = drawnTextContrast(store->grab().toImage());
        store->setEnabled(false);
        qInfo("button text contrast in skin 5: enabled %.2f, disabled %.2f", enabledContrast, disabledContrast);
        QVERIFY2(disabledContrast * 2 <= enabledContrast && disabledContrast >= 1.5,
                 qPrintable(u"disabled %1, enabled %2"_s.arg(disabledContrast).arg(enabledContrast)));
        // No header of the order, search and stock pages shows a white block (its ground beyond
        // the last section or row included).
        for (int page = 0; page <= 3; ++page) {
            w.showPage(page);
            // Pending events are processed first, so the headers are laid out before they are
            // grabbed. Hidden headers are skipped.
            QApplication::processEvents();
            for (QHeaderView *header : w.tabs()->currentWidget()->findChildren<QHeaderView *>()) {
                if (!header->isVisible())
                    continue;
                QVERIFY2(whitePixels(header->grab().toImage()) == 0,
                         qPrintable(u"page %1, %2"_s.arg(page).arg(header->parentWidget()->objectName())));
            }
        }
        w.showPage(0);

        w.action(u"actionSkinTech2"_s)->trigger(); // "科技风2" does nothing
        QVERIFY(!QFile::exists(skinFile));
        QCOMPARE(qApp->styleSheet().toUtf8(), SkinData(5));

        // The item is found by its text. If several match, the last one wins.
        QAction *xunlei = nullptr;
        for (QAction *a : child<QMenu>(&w, u"menuSkins"_s)->actions())
            if (a->text() == u"迅雷V1"_s)
                xunlei = a;
        QVERIFY(xunlei);
        xunlei->trigger();
        QCOMPARE(IniFile(skinFile).value(u"Skin"_s, u"SkinID"_s), u"11"_s);
        QCOMPARE(qApp->styleSheet().toUtf8(), SkinData(11));
        w.hide();
    }
    {   // The next start applies it; "关闭皮肤" removes it and writes 0.
        // The sheet is cleared first, so the next start has to apply the saved skin itself.
        qApp->setStyleSheet(QString());
        MainWindow w(fx.programDir());
        w.setProgramEnder([] {});
        driver.then(logInAs(u"viewer01"_s, u"secret1"_s));
        QVERIFY(w.startUp());
        QCOMPARE(qApp->styleSheet().toUtf8(), SkinData(11));
        QVERIFY(w.action(u"actionSkin11"_s)->isChecked());
        w.action(u"actionSkinOff"_s)->trigger();
        QVERIFY(qApp->styleSheet().isEmpty());
        // The "off" item writes 0, which, as the skinId rows show, reads back as no skin.
        QCOMPARE(IniFile(skinFile).value(u"Skin"_s, u"SkinID"_s), u"0"_s);
        w.hide();
    }
    {   // Restarted without a skin; 33 has a look but no menu item; above 33 nothing.
        MainWindow w(fx.programDir());
        w.setProgramEnder([] {});
        driver.then(logInAs(u"viewer01"_s, u"secret1"_s));
        QVERIFY(w.startUp());
        QVERIFY(qApp->styleSheet().isEmpty());
        w.hide();
    }
    // Skin 33 has no menu item, so it is set through the file and ApplySkinAtStart.
    WriteSkinId(fx.programDir(), 33);
    ApplySkinAtStart(ReadSkinId(fx.programDir()));
    QCOMPARE(qApp->styleSheet().toUtf8(), SkinData(33));
    qApp->setStyleSheet(QString());
    // 34 has no look: the empty sheet stays empty.
    ApplySkinAtStart(34);
    QVERIFY(qApp->styleSheet().isEmpty());
}

void TestMainWindow::progressBox()
{
    QWidget owner;
    owner.show();
    // While the box is up, its owner is disabled and the box shows the default text.
    ShowProgressBox(&owner);
    QWidget *box = CurrentProgressBox();
    QVERIFY(box && box->isVisible());
    QVERIFY(!owner.isEnabled());
    QVERIFY(box->isEnabled()); // the box itself is not greyed with its owner
    QCOMPARE(child<QLabel>(box, u"progressText"_s)->text(), u"正在处理中..."_s);
    SetProgressBoxText(u"正在提交第 3 行..."_s);
    QCOMPARE(child<QLabel>(box, u"progressText"_s)->text(), u"正在提交第 3 行..."_s);
    // Hiding the box re-enables the owner and clears CurrentProgressBox.
    HideProgressBox(&owner);
    QVERIFY(owner.isEnabled());
    QVERIFY(!CurrentProgressBox());
    HideProgressBox(&owner); // closing twice is harmless

    // A null owner is accepted both for showing and for hiding.
    ShowProgressBox(nullptr, u"x"_s);
    QVERIFY(CurrentProgressBox());
    HideProgressBox(nullptr);
    QVERIFY(!CurrentProgressBox());
    // Setting text while no box is up must do nothing and must not crash.
    SetProgressBoxText(u"nobody listens"_s);
    owner.hide();
}

void TestMainWindow::accessibleNames()
{
    QTemporaryDir dir;
    // A context with only programDir set is enough to build these windows without the shell.
    AppContext ctx;
    ctx.programDir = dir.path();
    LoginWindow login(ctx, nullptr);
    RegisterWindow registration(ctx, nullptr);
    UnlockWindow unlock(ctx, nullptr);
    SettingsWindow settings(ctx, SettingsWindow::Opening::FromLogin, nullptr);
    QVERIFY(!child<QLabel>(&login, u"banner"_s)->pixmap().isNull());
    for (QWidget *window : std::initializer_list<QWidget *>{&login, &registration, &unlock, &settings}) {
        for (QWidget *input : window->findChildren<QWidget *>()) {
            const bool isInput = qobject_cast<QLineEdit *>(input) || qobject_cast<QComboBox *>(input);
            // A combo box's own line edit is skipped, because the combo box carries the name.
            if (!isInput || qobject_cast<QComboBox *>(input->parentWidget()))
                continue;
            QVERIFY2(!input->accessibleName().isEmpty(),
                     qPrintable(window->objectName() + u"/"_s + input->objectName()));
            // Names end in neither an ASCII colon nor a full-width one.
            QVERIFY(!input->accessibleName().endsWith(u':') && !input->accessibleName().endsWith(u'：'));
        }
    }
}

// QTEST_MAIN creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
