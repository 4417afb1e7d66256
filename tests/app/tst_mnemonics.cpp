// Every window and page of the program walked as a user meets it: an Alt letter reaches one
// control only among those on screen together (the menu bar, the page shown, the tab of a tab
// control), each menu gives its entries letters of their own, and every visible button can be
// reached from the keyboard (its letter, or Tab). A failure lists every clash found.
#include <algorithm>
#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "accounts/accountswindow.h"
#include "accounts/loginwindow.h"
#include "accounts/registerwindow.h"
#include "accounts/unlockwindow.h"
#include "app/mainwindow.h"
#include "app/settingswindow.h"
#include "app/shellfixture.h"
#include "background/aboutwindow.h"
#include "background/todopopup.h"
#include "deletion/deletereasondialog.h"
#include "deletion/restoreorderswindow.h"
#include "orders/calendarpopup.h"
#include "orders/neworderwindow.h"
#include "orders/orderkinddialog.h"
#include "orders/orderlinegrid.h"
#include "orders/rowcountdialog.h"
#include "orders/textinputdialog.h"
#include "printing/celldialogs.h"
#include "printing/printdesigner.h"
#include "printing/sheetgrid.h"
#include "printing/sheetpreview.h"
#include "support/messagerecorder.h"
#include "support/windows.h"
#include "ui/appcontext.h"
#include "ui/modal.h"

using namespace Qt::StringLiterals;

namespace {

QString describe(const QWidget *w)
{
    QString text;
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (const auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (const auto *g = qobject_cast<const QGroupBox *>(w))
        text = g->title();
    return u"%1 \"%2\""_s.arg(QString::fromLatin1(w->metaObject()->className()), text);
}

/// Whether w is on screen in its window: shown, and every parent up to the window shown.
bool onScreen(const QWidget *w, const QWidget *window)
{
    return w->window() == window && w->isVisible();
}

/// The controls each Alt key reaches in the window as it is now: the menu bar's menus, the
/// visible buttons (a disabled one too: it is enabled later in the same place), labels with a
/// buddy, group boxes that can be checked, the tabs of visible tab bars.
QMap<QString, QStringList> altOwners(QWidget *window)
{
    QMap<QString, QStringList> owners;
    const auto add = [&](const QString &text, const QString &who) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty())
            owners[key.toString(QKeySequence::PortableText)] << who;
    };
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        for (QAction *menu : main->menuBar()->actions())
            if (menu->isVisible() && !menu->isSeparator())
                add(menu->text(), u"菜单 \"%1\""_s.arg(menu->text()));
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (onScreen(b, window))
            add(b->text(), describe(b));
    for (QLabel *l : window->findChildren<QLabel *>())
        if (onScreen(l, window) && l->buddy())
            add(l->text(), describe(l));
    for (QGroupBox *g : window->findChildren<QGroupBox *>())
        if (onScreen(g, window) && g->isCheckable())
            add(g->title(), describe(g));
    for (QTabBar *bar : window->findChildren<QTabBar *>())
        if (onScreen(bar, window))
            for (int i = 0; i < bar->count(); ++i)
                add(bar->tabText(i), u"标签页 \"%1\""_s.arg(bar->tabText(i)));
    return owners;
}

/// What is wrong in the window as it is now, each as one line under `where`.
QStringList problemsNow(QWidget *window, const QString &where)
{
    QStringList problems;
    const QMap<QString, QStringList> owners = altOwners(window);
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        if (it.value().size() > 1)
            problems << u"%1: %2 — %3"_s.arg(where, it.key(), it.value().join(u", "_s));
    // Reachable from the keyboard: by its letter, or by Tab.
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!onScreen(b, window) || b->text().isEmpty())
            continue;
        if (QKeySequence::mnemonic(b->text()).isEmpty() && !(b->focusPolicy() & Qt::TabFocus))
            problems << u"%1: %2 cannot be reached from the keyboard"_s.arg(where, describe(b));
    }
    return problems;
}

/// Letters shared by the entries of one menu (a menu of the menu bar, a context menu).
QStringList menuProblems(QWidget *window, const QString &where)
{
    QStringList problems;
    for (QMenu *menu : window->findChildren<QMenu *>()) {
        QMap<QString, QStringList> owners;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QKeySequence key = QKeySequence::mnemonic(a->text());
            if (!key.isEmpty())
                owners[key.toString(QKeySequence::PortableText)] << a->text();
        }
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            if (it.value().size() > 1)
                problems << u"%1, menu \"%2\": %3 — %4"_s.arg(where, menu->title().isEmpty() ? menu->objectName()
                                                                                            : menu->title(),
                                                         it.key(), it.value().join(u", "_s));
    }
    return problems;
}

/// Walks the window: as it opens, then each page of each of its tab controls (the tab
/// controls above it showing the page that holds it).
QStringList walk(QWidget *window, const QString &name)
{
    QStringList problems = problemsNow(window, name) + menuProblems(window, name);
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (tabs->window() != window)
            continue;
        // Show the pages that hold this tab control.
        for (QWidget *w = tabs; w && w != window; w = w->parentWidget()) {
            QWidget *parent = w->parentWidget();
            QTabWidget *outer = nullptr;
            for (QWidget *p = parent; p && p != window; p = p->parentWidget())
                if ((outer = qobject_cast<QTabWidget *>(p)))
                    break;
            if (outer) {
                for (int i = 0; i < outer->count(); ++i)
                    if (outer->widget(i) == w || outer->widget(i)->isAncestorOf(w))
                        outer->setCurrentIndex(i);
            }
        }
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            const QString where = name + u" / "_s + tabs->tabText(i);
            // A fault met before, on another page, is listed once.
            for (const QString &problem : problemsNow(window, where)) {
                const QString what = problem.mid(where.size());
                if (std::none_of(problems.cbegin(), problems.cend(), [&](const QString &p) { return p.endsWith(what); }))
                    problems << problem;
            }
        }
    }
    return problems;
}

} // namespace

class TestMnemonics final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void walkListsWhatItMeets();
    void mainWindowPages();
    void dialogs();
    void altReachesTheOneControl_data();
    void altReachesTheOneControl();
    void designerToolBarByKeyboard();
};

void TestMnemonics::cleanup()
{
    SetModalDialogResponder({});
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

void TestMnemonics::walkListsWhatItMeets()
{
    // The walk itself, on a window with one of each fault: a letter shared on one tab page (not
    // across pages), a letter shared in a menu, a button neither Tab nor a letter reaches.
    QDialog window;
    auto *tabs = new QTabWidget(&window);
    auto *first = new QWidget;
    auto *second = new QWidget;
    new QPushButton(u"确定(&O)"_s, first);
    auto *other = new QPushButton(u"其他(&O)"_s, first);
    other->move(0, 40);
    new QPushButton(u"保存(&S)"_s, second);
    auto *stray = new QPushButton(u"无处可达"_s, second);
    stray->setFocusPolicy(Qt::NoFocus);
    stray->move(0, 40);
    tabs->addTab(first, u"第一页"_s);
    tabs->addTab(second, u"第二页"_s);
    auto *menu = new QMenu(u"菜单"_s, &window);
    menu->addAction(u"&D.删除订单查询"_s);
    menu->addAction(u"&D.删除订单"_s);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(walk(&window, u"窗口"_s),
             (QStringList{u"窗口: Alt+O — QPushButton \"确定(&O)\", QPushButton \"其他(&O)\""_s,
                          u"窗口, menu \"菜单\": Alt+D — &D.删除订单查询, &D.删除订单"_s,
                          u"窗口 / 第二页: QPushButton \"无处可达\" cannot be reached from the keyboard"_s}));
}

void TestMnemonics::mainWindowPages()
{
    // The main window of an administrator (every menu entry there), on each page, the order
    // page also while its lines are modified.
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"admin01"_s, u"secret9"_s, u"管理员"_s, 9);
    fx.addOrder({.number = u"SD-KEY-1"_s});
    MessageRecorder boxes;
    ModalDriver driver;
    MainWindow w(fx.programDir());
    driver.then([](QDialog &d) {
        child<QComboBox>(&d, u"accountBox"_s)->setEditText(u"admin01"_s);
        child<QLineEdit>(&d, u"passwordBox"_s)->setText(u"secret9"_s);
        child<QAbstractButton>(&d, u"loginButton"_s)->click();
        return d.result();
    });
    w.setProgramEnder([] {});
    QVERIFY(w.startUp());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.action(u"actionAccounts"_s)->isVisible());

    QStringList problems = walk(&w, u"主窗口"_s);
    w.showPage(0);
    auto *grid = w.findChild<OrderLineGrid *>();
    QVERIFY(grid);
    grid->setModifyMode(true);
    problems << problemsNow(&w, u"主窗口 / 修改表单"_s);
    grid->setModifyMode(false);
    QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_s + problems.join(u'\n')));
    w.hide();
}

void TestMnemonics::dialogs()
{
    MainWindow w(QDir::tempPath());
    AppContext &ctx = w.context();
    SheetGrid sheet;
    sheet.setRowCount(3);
    sheet.setColumnCount(3);
    QPrinter printer;
    std::vector<std::pair<QString, std::unique_ptr<QWidget>>> windows;
    const auto add = [&](const QString &name, QWidget *window) { windows.emplace_back(name, window); };
    add(u"登录"_s, new LoginWindow(ctx, &w));
    add(u"注册"_s, new RegisterWindow(ctx, &w));
    add(u"解锁"_s, new UnlockWindow(ctx, &w));
    add(u"系统设置"_s, new SettingsWindow(ctx, SettingsWindow::Opening::FromMenu, &w));
    add(u"帐号管理"_s, new AccountsWindow(ctx, &w));
    add(u"新建订单"_s, new NewOrderWindow(QStringLiteral(FENESTRIX_SOURCE_DIR "/resources/programdir"), &w));
    add(u"恢复被删除的订单"_s, new RestoreOrdersWindow(ctx, &w));
    add(u"删除原因"_s, new DeleteReasonDialog(&w));
    add(u"关于"_s, new AboutWindow({}, &w));
    add(u"赞助作者"_s, new SponsorWindow(&w));
    add(u"输入"_s, new TextInputDialog(QString(), &w));
    add(u"行数"_s, new RowCountDialog(0, &w));
    add(u"订单种类"_s, new OrderKindDialog(&w));
    add(u"日历"_s, new CalendarPopup(&w));
    add(u"新订单提醒"_s, new TodoPopup(QDir::tempPath()));
    add(u"打印设计"_s, new PrintDesignerWindow(ctx, SheetKind::Order, &w));
    add(u"打印预览"_s, new SheetPreviewWindow(sheet, printer, [] {}, &w));
    add(u"页边距"_s, new SheetMarginsDialog(sheet.pageSettings(), &w));
    add(u"字体"_s, new CellFontDialog(sheet, 0, 0, CellRange(0, 0), &w));
    add(u"单元格样式"_s, new CellStyleDialog(sheet, 0, 0, CellRange(0, 0), &w));
    QStringList problems;
    for (const auto &[name, window] : windows) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            problems << name + u": not shown"_s;
        problems << walk(window.get(), name);
        window->hide();
    }
    QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_s + problems.join(u'\n')));
}

void TestMnemonics::altReachesTheOneControl_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus");    // objectName of the widget holding the focus
    QTest::addColumn<int>("key");          // pressed with Alt
    QTest::addColumn<QString>("expected"); // a button's objectName, or "menu:" and the menu's
    QTest::addColumn<int>("answer");       // to the question the button asks, 0 for none

    // Wherever the focus is, a letter reaches its one control.
    QTest::newRow("order header, Alt+L") << 0 << u"组合框_工程名称"_s << int(Qt::Key_L) << u"storeHeaderButton"_s << 0;
    QTest::newRow("order grid, Alt+T") << 0 << u"高级表格1"_s << int(Qt::Key_T) << u"submitLinesButton"_s
                                       << int(MsgAnswer::No);
    QTest::newRow("order grid, Alt+M") << 0 << u"高级表格1"_s << int(Qt::Key_M) << u"modifyHeaderButton"_s << 0;
    QTest::newRow("order header, Alt+E") << 0 << u"组合框_工程名称"_s << int(Qt::Key_E) << u"modifyLinesButton"_s << 0;
    QTest::newRow("order header, Alt+S") << 0 << u"组合框_工程名称"_s << int(Qt::Key_S) << u"menu:menuSystem"_s << 0;
    QTest::newRow("order grid, Alt+O") << 0 << u"高级表格1"_s << int(Qt::Key_O) << u"menu:menuOrders"_s << 0;
    QTest::newRow("order header, Alt+G") << 0 << u"组合框_工程名称"_s << int(Qt::Key_G) << u"menu:menuRequisitions"_s << 0;
    QTest::newRow("requisition header, Alt+N")
        << 5 << u"组合框_领料单_工程名"_s << int(Qt::Key_N) << u"newRequisitionButton"_s << 0;
    QTest::newRow("requisition header, Alt+L")
        << 5 << u"组合框_领料单_工程名"_s << int(Qt::Key_L) << u"createRequisitionButton"_s << 0;
    QTest::newRow("requisition header, Alt+S")
        << 5 << u"组合框_领料单_工程名"_s << int(Qt::Key_S) << u"menu:menuSystem"_s << 0;
    QTest::newRow("tab bar, Alt+O") << 0 << u"tabBar"_s << int(Qt::Key_O) << u"menu:menuOrders"_s << 0;
}

void TestMnemonics::altReachesTheOneControl()
{
    QFETCH(int, page);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, expected);
    QFETCH(int, answer);

    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"admin01"_s, u"secret9"_s, u"管理员"_s, 9);
    MessageRecorder boxes;
    ModalDriver driver;
    MainWindow w(fx.programDir());
    driver.then([](QDialog &d) {
        child<QComboBox>(&d, u"accountBox"_s)->setEditText(u"admin01"_s);
        child<QLineEdit>(&d, u"passwordBox"_s)->setText(u"secret9"_s);
        child<QAbstractButton>(&d, u"loginButton"_s)->click();
        return d.result();
    });
    w.setProgramEnder([] {});
    QVERIFY(w.startUp());
    w.showPage(page);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget *target = focus == u"tabBar"_s ? static_cast<QWidget *>(w.tabs()->tabBar()) : child<QWidget>(&w, focus);
    target->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));

    // Every button of every page, watched; only the expected one may act.
    QHash<QString, std::shared_ptr<QSignalSpy>> clicks;
    for (QAbstractButton *button : w.tabs()->findChildren<QAbstractButton *>())
        if (!button->objectName().isEmpty())
            clicks.insert(button->objectName(), std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked));
    boxes.clear();
    if (answer)
        boxes.answer({answer});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    if (expected.startsWith(u"menu:"_s)) {
        QMenu *menu = child<QMenu>(&w, expected.mid(5));
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
    } else {
        QVERIFY2(clicks.contains(expected), qPrintable(expected));
        QTRY_COMPARE(clicks[expected]->size(), 1);
        for (QMenu *menu : w.menuBar()->findChildren<QMenu *>())
            QVERIFY2(!menu->isVisible(), qPrintable(menu->objectName()));
    }
    for (auto it = clicks.cbegin(); it != clicks.cend(); ++it)
        if (it.key() != expected)
            QVERIFY2(it.value()->isEmpty(), qPrintable(it.key()));
    QVERIFY(boxes.pendingAnswers() == 0);
    w.hide();
}

void TestMnemonics::designerToolBarByKeyboard()
{
    // The designer's tool bar answers its letters: Alt+V opens the preview.
    MainWindow w(QDir::tempPath());
    AppContext &ctx = w.context();
    MessageRecorder boxes;
    PrintDesignerWindow designer(ctx, SheetKind::Order, &w);
    designer.show();
    QVERIFY(QTest::qWaitForWindowActive(&designer));
    QStringList opened;
    SetModalDialogResponder([&](QDialog &dialog) {
        opened << dialog.objectName();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    QTRY_COMPARE(opened, QStringList{u"SheetPreviewWindow"_s});
    // Every button of the tool bar has a letter of its own.
    QSet<QString> keys;
    for (QToolButton *b : designer.toolBar()->findChildren<QToolButton *>()) {
        if (!b->defaultAction())
            continue;
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        QVERIFY2(!key.isEmpty(), qPrintable(b->text()));
        QVERIFY2(!keys.contains(key.toString()), qPrintable(b->text()));
        keys.insert(key.toString());
    }
    QCOMPARE(keys.size(), 7);
    designer.hide();
}

QTEST_MAIN(TestMnemonics)
#include "tst_mnemonics.moc"
