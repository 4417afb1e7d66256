// The login window in the running shell: outcomes, level gating, remembered logins, auto-login,
// switching account and the software lock.

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "support/windows.h"
#include "accounts/loginwindow.h"
#include "accounts/unlockwindow.h"
#include "ui/appcontext.h"
#include "base/inifile.h"
#include "app/mainwindow.h"
#include "app/shellfixture.h"
#include "orders/orderpage.h"
#include "ui/cellgrid.h"
#include "support/messagerecorder.h"

namespace {

// Captions of the order page's buttons that are enabled only from level 2 up; gatedButtons() finds
// them by caption, so a button whose caption changes drops out of every gating check here.
const QStringList GatedButtons = {u"提交录入(&T)"_s, u"打印(&P)"_s, u"录入订单主体信息(&L)"_s, u"修改表单(&E)"_s,
                                  u"修改订单主体信息(&M)"_s};

/// Types an id and a password into the login window and presses "登录(&E)".
void typeAndLogIn(QDialog &dialog, const QString &id, const QString &password, bool savePassword = true,
                  bool autoLogin = false)
{
    child<QComboBox>(&dialog, u"accountBox"_s)->setEditText(id);
    child<QLineEdit>(&dialog, u"passwordBox"_s)->setText(password);
    child<QCheckBox>(&dialog, u"savePasswordCheck"_s)->setChecked(savePassword);
    child<QCheckBox>(&dialog, u"autoLoginCheck"_s)->setChecked(autoLogin);
    child<QPushButton>(&dialog, u"loginButton"_s)->click();
}

// Wraps typeAndLogIn as a ModalDriver step; the dialog's result after the click is what the step
// hands back.
ModalDriver::Step logInAs(const QString &id, const QString &password, bool savePassword = true,
                          bool autoLogin = false)
{
    return [=](QDialog &d) {
        typeAndLogIn(d, id, password, savePassword, autoLogin);
        return d.result();
    };
}

// Searches only the order page's children and matches on the visible caption, ampersand included,
// so each caption in GatedButtons should match one button there.
QList<QAbstractButton *> gatedButtons(MainWindow &w)
{
    QList<QAbstractButton *> found;
    for (QAbstractButton *b : w.orderPage()->findChildren<QAbstractButton *>())
        if (GatedButtons.contains(b->text()))
            found << b;
    return found;
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data();
    void outcomes();
    void emptyFieldsAndRetry();
    void missingTableIsNamed();
    void enterKey();
    void rememberedLogins();
    void rememberedLoginUsesTheStoredId();
    void autoLoginAndSwitching();
    void switchFindingNoOrderResetsTheGrid();
    void unlock_data();
    void unlock();
    void closingTheLock();
    void cleanup()
    {
        VERIFY_NO_WINDOW_LEFT_OPEN();
    }
};

void TestLogin::outcomes_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("loggedIn");

    // Level -1 means no account is added at all; "wrong password" differs from the stored
    // "secret1" only in letter case, so the comparison is case-sensitive.
    QTest::newRow("no such id") << -1 << 1 << u"secret1"_s << u"账号不存在或密码错误！"_s << 48 << false;
    QTest::newRow("wrong password") << 2 << 1 << u"Secret1"_s << u"账号不存在或密码错误！"_s << 48 << false;
    QTest::newRow("disabled") << 5 << 0 << u"secret1"_s << u"帐号处于停用状态！"_s << 16 << false;
    QTest::newRow("level 0") << 0 << 1 << u"secret1"_s
                             << u"帐号尚未设置权限，需要等待系统管理员设置权限后才能登录。\r\n点击确定结束程序！"_s << 16 << false;
    QTest::newRow("level 1") << 1 << 1 << u"secret1"_s << QString() << 0 << true;
    QTest::newRow("level 2") << 2 << 1 << u"secret1"_s << QString() << 0 << true;
    QTest::newRow("level 3") << 3 << 1 << u"secret1"_s << QString() << 0 << true;
    // Levels 1 to 9 all log in; only the gating check at the end tells level 1 apart from 2, 3 and
    // 9.
    QTest::newRow("level 9") << 9 << 1 << u"secret1"_s << QString() << 0 << true;
}

void TestLogin::outcomes()
{
    QFETCH(int, level);
    QFETCH(int, status);
    QFETCH(QString, typedPassword);
    QFETCH(QString, message);
    QFETCH(int, style);
    QFETCH(bool, loggedIn);

    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    if (level >= 0)
        fx.addAccount(u"worker01"_s, u"secret1"_s, u"王工"_s, level, status);

    MessageRecorder boxes;
    ModalDriver driver;
    bool ended = false;
    MainWindow w(fx.programDir());
    w.setProgramEnder([&] { ended = true; });
    QSignalSpy loggedInSpy(&w, &MainWindow::loggedIn);
    QVERIFY(loggedInSpy.isValid());
    // QVERIFY and QCOMPARE leave the enclosing function with a plain return on failure, which
    // would not compile inside this int-returning step; each is wrapped in an immediately called
    // void lambda, and a failure then only leaves that small lambda.
    driver.then([&](QDialog &d) {
        typeAndLogIn(d, u"worker01"_s, typedPassword);
        if (!message.isEmpty()) {
            // Looks the expected text up among every box shown so far, not only the last one; the
            // join in the failure text lists all of them for diagnosis.
            const int box = boxes.texts().indexOf(message);
            [&] { QVERIFY2(box >= 0, qPrintable(boxes.texts().join(u" | "_s))); }();
            if (box >= 0) {
                // A refused login ends the program from the main window; a wrong one keeps the dialog.
                [&] { QCOMPARE(boxes.boxes().at(box).style, style); }();
                [&] { QCOMPARE(boxes.boxes().at(box).owner, style == 16 ? static_cast<QWidget *>(&w) : &d); }();
            }
        }
        // A refused or wrong login can leave the dialog open or not accepted; rejecting it
        // finishes the dialog so startUp can return.
        if (d.isVisible() || d.result() != QDialog::Accepted)
            d.reject(); // the close box
        return d.result();
    });

    QCOMPARE(w.startUp(), loggedIn);
    // The program ender runs exactly when no login gets through, including when the dialog was
    // only closed after a wrong password.
    QCOMPARE(ended, !loggedIn);
    QCOMPARE(loggedInSpy.size(), loggedIn ? 1 : 0);
    QCOMPARE(driver.opened, QStringList{u"LoginWindow"_s});

    if (!loggedIn) {
        // Nothing is remembered of a login that did not get through.
        QVERIFY(ListRememberedLogins(fx.programDir()).isEmpty());
        return;
    }
    // A successful login fills the context with the account's stored id and level, and the caption
    // ends with the id, the display name in brackets and the level.
    QCOMPARE(w.context().user.AccountId, u"worker01"_s);
    QCOMPARE(w.context().user.Level, level);
    QVERIFY(w.windowTitle().endsWith(u" 当前登录:worker01[王工] Lev:"_s + QString::number(level)));
    QVERIFY(w.windowTitle().startsWith(BaseCaption + u"   已连接到数据库服务器:"_s));
    QCOMPARE(w.tabs()->currentIndex(), 0);

    const QList<QAbstractButton *> buttons = gatedButtons(w);
    QCOMPARE(buttons.size(), GatedButtons.size());
    // Worked example: level 1 leaves all five buttons disabled, while levels 2, 3 and 9 enable all
    // five.
    for (QAbstractButton *b : buttons)
        QVERIFY2(b->isEnabled() == (level >= 2), qPrintable(b->text()));
}

void TestLogin::emptyFieldsAndRetry()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    // The stored password has a space inside it, which the attempts below use to show how spaces
    // are treated.
    fx.addAccount(u"clerk01"_s, u"pass word"_s, QString(), 2);

    MessageRecorder boxes;
    ModalDriver driver;
    MainWindow w(fx.programDir());
    w.setProgramEnder([] {});
    driver.then([&](QDialog &d) {
        // Three attempts in one dialog: an id of three blanks counts as empty, a password of two
        // blanks counts as empty, and "pass" is simply wrong; the three boxes follow in that
        // order.
        typeAndLogIn(d, u"   "_s, u"x"_s);
        typeAndLogIn(d, u"clerk01"_s, u"  "_s);
        typeAndLogIn(d, u"clerk01"_s, u"pass"_s);
        // A trailing space makes the password wrong, so the password itself is compared as typed,
        // while the emptiness check ignores blanks.
        typeAndLogIn(d, u"clerk01"_s, u"pass word "_s);
        // A statement that fails shows nothing and leaves the window as it was.
        const qsizetype shown = boxes.boxes().size();
        // Renaming the id column makes the login query fail; the rename is undone before the step
        // returns so the final login can succeed.
        fx.db.adminExec(u"ALTER TABLE House_TblAccount CHANGE cAccId cAccIdAway VARCHAR(64) NOT NULL;"_s);
        typeAndLogIn(d, u"clerk01"_s, u"pass word"_s);
        fx.db.adminExec(u"ALTER TABLE House_TblAccount CHANGE cAccIdAway cAccId VARCHAR(64) NOT NULL;"_s);
        // Compared with the count taken before the failing statement: the failed query added no
        // box.
        [&] { QCOMPARE(boxes.boxes().size(), shown); }();
        [&] { QCOMPARE(static_cast<LoginWindow &>(d).ending(), LoginWindow::Ending::Closed); }();
        [&] { QCOMPARE(child<QLineEdit>(&d, u"passwordBox"_s)->text(), u"pass word"_s); }();
        // Enter in the password box does what the button does; spaces inside the password count.
        child<QLineEdit>(&d, u"passwordBox"_s)->setText(u"pass word"_s);
        // The key click runs the login synchronously, so the dialog is accepted by the time its
        // result is read.
        QTest::keyClick(child<QLineEdit>(&d, u"passwordBox"_s), Qt::Key_Return);
        return d.result();
    });
    QVERIFY(w.startUp());
    // (The order page may speak after the login; only the login window's boxes matter here.)
    QCOMPARE(boxes.texts().mid(0, 4), (QStringList{u"请输入登录名。"_s, u"请输入登录口令。"_s, u"账号不存在或密码错误！"_s,
                                         u"账号不存在或密码错误！"_s}));
    // No display name: no brackets in the caption.
    QVERIFY(w.windowTitle().endsWith(u" 当前登录:clerk01 Lev:2"_s));
    // The context keeps the password exactly as typed, inner space included; the unlock window
    // compares against this value.
    QCOMPARE(w.context().user.Password, u"pass word"_s);
}

void TestLogin::missingTableIsNamed()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"clerk01"_s, u"secret1"_s, QString(), 2);
    // A database of a version before the per-order sums.
    QVERIFY(fx.db.adminExec(u"DROP TABLE House_TblOrderOpen;"_s));

    MessageRecorder boxes;
    ModalDriver driver;
    MainWindow w(fx.programDir());
    w.setProgramEnder([] {});
    driver.then([&](QDialog &d) {
        typeAndLogIn(d, u"clerk01"_s, u"secret1"_s);
        [&] {
            // The missing table is named on its own line between the two fixed sentences.
            QCOMPARE(boxes.texts(), QStringList{u"数据库中缺少本程序使用的数据表：\r\nHouse_TblOrderOpen\r\n"
                                                u"请联系管理员用本程序的 schema.sql 建立或更新数据库后再登录。"_s});
            QCOMPARE(boxes.boxes().first().style, 16);
            QCOMPARE(boxes.boxes().first().owner, static_cast<QWidget *>(&d));
        }();
        // Nobody logged in; the window stays for another try.
        [&] { QCOMPARE(static_cast<LoginWindow &>(d).ending(), LoginWindow::Ending::Closed); }();
        [&] { QCOMPARE(d.result(), int(QDialog::Rejected)); }();
        // The administrator brings the database up to date; the same login now gets through.
        [&] { QVERIFY(fx.db.adminExecFile(SourcePath(u"sql/schema.sql"_s))); }();
        typeAndLogIn(d, u"clerk01"_s, u"secret1"_s);
        return d.result();
    });
    QVERIFY(w.startUp());
    QCOMPARE(w.context().user.AccountId, u"clerk01"_s);
}

void TestLogin::enterKey()
{
    // Enter runs the login once from either box, from the focused button and from a check box.
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"clerk01"_s, u"secret1"_s, QString(), 2);
    MessageRecorder boxes;
    ModalDriver driver;
    MainWindow w(fx.programDir());
    w.setProgramEnder([] {});
    driver.then([&](QDialog &d) {
        // Shown so the key clicks go to widgets of a visible window.
        d.show();
        auto *account = child<QComboBox>(&d, u"accountBox"_s);
        auto *password = child<QLineEdit>(&d, u"passwordBox"_s);
        auto *save = child<QCheckBox>(&d, u"savePasswordCheck"_s);
        auto *button = child<QPushButton>(&d, u"loginButton"_s);
        const bool saveTicked = save->isChecked();
        // Four Enters with empty fields, from the account box, the password box, the focused check
        // box and the focused button, must give one "请输入登录名。" box each, so four in all.
        QTest::keyClick(account, Qt::Key_Return);
        QTest::keyClick(password, Qt::Key_Return);
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Return);
        // Enter on the check box runs the login but leaves its tick unchanged.
        [&] { QCOMPARE(save->isChecked(), saveTicked); }();
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        [&] { QCOMPARE(boxes.texts(), QStringList(4, u"请输入登录名。"_s)); }();
        // Only after the fields are filled does an Enter on the focused button get through.
        account->setEditText(u"clerk01"_s);
        password->setText(u"secret1"_s);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        return d.result();
    });
    QVERIFY(w.startUp());
    QCOMPARE(w.context().user.AccountId, u"clerk01"_s);
    w.hide();
}

void TestLogin::rememberedLogins()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"clerk01"_s, u"secret1"_s, u"李"_s, 2);
    // A bare context, without a main window, lets each LoginWindow be built and driven directly;
    // ending() tells the outcome without any modal loop.
    AppContext ctx;
    ctx.programDir = fx.programDir();
    ctx.db = &fx.db.session();
    MessageRecorder boxes;

    {   // First start on this workstation.
        LoginWindow login(ctx, nullptr);
        // A workstation with no remembered logins starts with an empty account list, the save box
        // ticked and auto-login unticked.
        QCOMPARE(child<QComboBox>(&login, u"accountBox"_s)->count(), 0);
        QVERIFY(child<QCheckBox>(&login, u"savePasswordCheck"_s)->isChecked());
        QVERIFY(!child<QCheckBox>(&login, u"autoLoginCheck"_s)->isChecked());
        typeAndLogIn(login, u"clerk01"_s, u"secret1"_s, /*savePassword*/ false);
        QCOMPARE(login.ending(), LoginWindow::Ending::LoggedIn);
    }
    // Each account is remembered in its own section, named "Login-" followed by the id.
    const IniFile file(ConfigFiles::loginPath(fx.programDir()));
    QCOMPARE(file.value(u"Login-clerk01"_s, u"Account"_s), u"clerk01"_s);
    // The default "?" tells a missing key from an empty one: with saving off, the Password key is
    // still written, but empty.
    QCOMPARE(file.value(u"Login-clerk01"_s, u"Password"_s, u"?"_s), QString());
    QCOMPARE(file.value(u"Login-clerk01"_s, u"Remember"_s), u"FLASE"_s);
    QCOMPARE(file.value(u"Login-clerk01"_s, u"AutoLogin"_s), u"FLASE"_s);
    // The file of remembered logins must not be readable by other users.
    QVERIFY(!QFile::permissions(file.path()).testFlag(QFileDevice::ReadOther));

    {   // The next start offers the account without a password.
        LoginWindow login(ctx, nullptr);
        QCOMPARE(child<QComboBox>(&login, u"accountBox"_s)->currentText(), u"clerk01"_s);
        QCOMPARE(child<QLineEdit>(&login, u"passwordBox"_s)->text(), QString());
        // The save box shows the Remember value stored for the account, here the unticked one from
        // the first login.
        QVERIFY(!child<QCheckBox>(&login, u"savePasswordCheck"_s)->isChecked());
        typeAndLogIn(login, u"clerk01"_s, u"secret1"_s, true);
    }
    QVERIFY(!file.value(u"Login-clerk01"_s, u"Password"_s).isEmpty());
    QVERIFY(file.value(u"Login-clerk01"_s, u"Password"_s) != u"secret1"_s); // scrambled
    QCOMPARE(file.value(u"Login-clerk01"_s, u"Remember"_s), u"TRUE"_s);

    // A section without "Remember" shows the box ticked; choosing an account loads its section.
    file.setValue(u"Login-other"_s, u"Account"_s, u"other"_s);
    LoginWindow login(ctx, nullptr);
    auto *accounts = child<QComboBox>(&login, u"accountBox"_s);
    QCOMPARE(accounts->count(), 2);
    // The first entry, clerk01, loads its section at once, and the stored scrambled password comes
    // back in plain form in the password box.
    QCOMPARE(child<QLineEdit>(&login, u"passwordBox"_s)->text(), u"secret1"_s);
    // Choosing the second entry reloads the fields from that account's section: no password, no
    // Remember key (which shows as ticked) and no auto-login.
    accounts->setCurrentIndex(1);
    QCOMPARE(child<QLineEdit>(&login, u"passwordBox"_s)->text(), QString());
    QVERIFY(child<QCheckBox>(&login, u"savePasswordCheck"_s)->isChecked());
    QVERIFY(!child<QCheckBox>(&login, u"autoLoginCheck"_s)->isChecked());
    QVERIFY(boxes.boxes().isEmpty());
}

void TestLogin::rememberedLoginUsesTheStoredId()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"clerk01"_s, u"secret1"_s, u"李"_s, 2);
    fx.addAccount(u"emoji01"_s, u"pw😀1"_s, u"王"_s, 2);
    AppContext ctx;
    ctx.programDir = fx.programDir();
    ctx.db = &fx.db.session();
    MessageRecorder boxes;

    // Typed with a trailing blank (the server's collation still finds the account), twice.
    for (int start = 0; start < 2; ++start) {
        LoginWindow login(ctx, nullptr);
        typeAndLogIn(login, u"clerk01 "_s, u"secret1"_s, true);
        QCOMPARE(login.ending(), LoginWindow::Ending::LoggedIn);
        // The context takes the id as the database stores it, without the blank, and that id names
        // the section.
        QCOMPARE(ctx.user.AccountId, u"clerk01"_s);
    }
    const IniFile file(ConfigFiles::loginPath(fx.programDir()));
    QCOMPARE(file.sectionNames(), QStringList{u"Login-clerk01"_s});
    QFile raw(file.path());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Counts section headers in the raw file, so a second clerk01 section that IniFile might merge
    // when reading would still be caught.
    QCOMPARE(raw.readAll().count("[Login-"), 1);
    {   // The next start logs in with what was remembered.
        LoginWindow login(ctx, nullptr);
        QCOMPARE(child<QComboBox>(&login, u"accountBox"_s)->currentText(), u"clerk01"_s);
        QCOMPARE(child<QLineEdit>(&login, u"passwordBox"_s)->text(), u"secret1"_s);
        // Clicking without typing logs in with the remembered id and password alone.
        child<QPushButton>(&login, u"loginButton"_s)->click();
        QCOMPARE(login.ending(), LoginWindow::Ending::LoggedIn);
    }
    QVERIFY(boxes.boxes().isEmpty());

    // A password the GBK file cannot hold is not remembered as another one.
    {
        LoginWindow login(ctx, nullptr);
        // The login itself still succeeds; only the remembering is dropped, with one box saying
        // so.
        typeAndLogIn(login, u"emoji01"_s, u"pw😀1"_s, true);
        QCOMPARE(login.ending(), LoginWindow::Ending::LoggedIn);
    }
    QCOMPARE(boxes.texts(), QStringList{u"帐号或密码含有无法保存的字符，本次登录信息不会被记住。"_s});
    // No section is written for emoji01, and clerk01's section is left as it was.
    QCOMPARE(file.sectionNames(), QStringList{u"Login-clerk01"_s});
}

void TestLogin::autoLoginAndSwitching()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"admin01"_s, u"secret9"_s, u"管理员"_s, 9);
    fx.addAccount(u"viewer01"_s, u"secret1"_s, u"只读"_s, 1);
    MessageRecorder boxes;
    ModalDriver driver;

    {   // A login with "自动登录" ticked.
        MainWindow w(fx.programDir());
        w.setProgramEnder([] {});
        // The login that ticks auto-login is made in its own main window, which is gone before the
        // next start.
        driver.then(logInAs(u"admin01"_s, u"secret9"_s, true, true));
        QVERIFY(w.startUp());
    }

    // The next start logs in by itself.
    MainWindow w(fx.programDir());
    w.setProgramEnder([] {});
    // This step types nothing; it only waits for the dialog to hide itself, so startUp succeeds
    // only if the remembered auto-login runs by itself.
    driver.then([](QDialog &d) {
        d.show();
        (void)QTest::qWaitFor([&] { return !d.isVisible(); });
        return d.result();
    });
    QVERIFY(w.startUp());
    QCOMPARE(w.context().user.AccountId, u"admin01"_s);

    // Switching: the question answered No changes nothing.
    boxes.answer({MsgAnswer::No});
    w.switchAccount();
    QCOMPARE(boxes.lastText(), u"是否要切换帐号登录！"_s);
    QCOMPARE(boxes.lastStyle(), 36);
    // Answering No opens no login window: the two opened so far are the two starts.
    QVERIFY(driver.opened.size() == 2);

    // Yes: the new login window does not log in by itself; a login as another account gates anew.
    QString captionDuringSwitch;
    bool stayedOpen = false;
    // Runs when the switch's login window opens and records the caption and any gated button,
    // other than "修改订单主体信息(&M)", still enabled at that point; the check below wants the bare
    // BaseCaption with nothing added.
    driver.then([&](QDialog &d) {
        captionDuringSwitch = w.windowTitle();
        for (QAbstractButton *b : gatedButtons(w))
            if (b->text() != u"修改订单主体信息(&M)"_s && b->isEnabled())
                captionDuringSwitch += u" (still enabled: "_s + b->text() + u")"_s;
        d.show();
        // Lets pending events run, so a login window that logged in by itself would already be
        // hidden or have a LoggedIn ending.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        stayedOpen = d.isVisible() && static_cast<LoginWindow &>(d).ending() == LoginWindow::Ending::Closed;
        typeAndLogIn(d, u"viewer01"_s, u"secret1"_s);
        return d.result();
    });
    boxes.answer({MsgAnswer::Yes});
    w.switchAccount();
    QVERIFY(stayedOpen);
    QCOMPARE(captionDuringSwitch, BaseCaption);
    QVERIFY(w.windowTitle().endsWith(u" 当前登录:viewer01[只读] Lev:1"_s));
    // The new account has level 1, so every gated button ends up disabled after the switch.
    for (QAbstractButton *b : gatedButtons(w))
        QVERIFY(!b->isEnabled());
    QVERIFY(!w.hasEnded());

    // Closing the login window of a switch ends the program.
    driver.then([](QDialog &d) {
        // Rejecting stands for closing the switch's login window; unlike answering No, this ends
        // the program.
        d.reject();
        return d.result();
    });
    boxes.answer({MsgAnswer::Yes});
    w.switchAccount();
    QVERIFY(w.hasEnded());
}

void TestLogin::switchFindingNoOrderResetsTheGrid()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"admin01"_s, u"secret9"_s, u"管理员"_s, 9);
    // One hardware order with one line, so the page opens on it after the login.
    QVERIFY(fx.addOrder({.number = u"SD-HW-1"_s, .kind = 1, .project = u"花园"_s, .product = u"五金"_s}));
    QVERIFY(fx.addLine({.number = u"SD-HW-1"_s, .name = u"角码"_s, .code = u"JM-1"_s, .itemNum = 4}));
    MessageRecorder boxes;
    ModalDriver driver;
    MainWindow w(fx.programDir());
    w.setProgramEnder([] {});
    driver.then(logInAs(u"admin01"_s, u"secret9"_s));
    QVERIFY(w.startUp());
    CellGrid *grid = w.orderPage()->grid();
    QCOMPARE(grid->columnCount(), 13); // the hardware order is shown
    QCOMPARE(grid->text(1, 1), u"角码"_s);

    // Meanwhile every order went from the server; the switch finds none.
    QVERIFY(fx.db.exec(u"DELETE FROM House_TblOrderInfo"_s));
    QVERIFY(fx.db.exec(u"DELETE FROM House_TblOrderId"_s));
    boxes.answer({MsgAnswer::Yes});
    driver.then(logInAs(u"admin01"_s, u"secret9"_s));
    w.switchAccount();
    QCOMPARE(boxes.lastText(), u"找不到相关订单数据！"_s);
    // With no order found, the grid goes back to its empty layout: 14 columns and a single header
    // row.
    QCOMPARE(grid->columnCount(), 14);
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->text(0, 1), u"型材名称"_s);
    QVERIFY(!w.orderPage()->lines().isModifyMode());
}

void TestLogin::unlock_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("unlocked");
    QTest::newRow("right") << u"Pa ss1"_s << QString() << 0 << true;
    // The lock compares the password exactly: a trailing space or a change of case is wrong (style
    // 16), while a password of blanks counts as empty (style 48).
    QTest::newRow("trailing space") << u"Pa ss1 "_s << u"密码错误！"_s << 16 << false;
    QTest::newRow("other case") << u"pa ss1"_s << u"密码错误！"_s << 16 << false;
    QTest::newRow("spaces only") << u"   "_s << u"请输入密码解锁！"_s << 48 << false;
    QTest::newRow("empty") << QString() << u"请输入密码解锁！"_s << 48 << false;
}

void TestLogin::unlock()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, style);
    QFETCH(bool, unlocked);
    AppContext ctx;
    // The lock only needs the context's stored password; no database is involved.
    ctx.user.AccountId = u"clerk01"_s;
    ctx.user.Password = u"Pa ss1"_s;
    MessageRecorder boxes;
    UnlockWindow window(ctx, nullptr);
    window.show();
    auto *field = child<QLineEdit>(&window, u"passwordEdit"_s);
    field->setText(typed);
    // The key click runs the check synchronously, so the box and the window state can be read at
    // once.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(boxes.lastText(), message);
    if (!message.isEmpty())
        QCOMPARE(boxes.lastStyle(), style);
    QCOMPARE(window.isVisible(), !unlocked);
    QCOMPARE(window.result() == QDialog::Accepted, unlocked);
    // The typed text stays in the field whether the unlock succeeds or fails.
    QCOMPARE(field->text(), typed); // a wrong password stays for correction
    if (unlocked)
        return;
    // One box per Enter; Enter on the focused "解锁(&U)" button does what the button does.
    QCOMPARE(boxes.boxes().size(), 1);
    auto *button = child<QPushButton>(&window, u"unlockButton"_s);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(boxes.boxes().size(), 2);
    QCOMPARE(boxes.lastText(), message);
}

void TestLogin::closingTheLock()
{
    AppContext ctx;
    ctx.user.Password = u"secret"_s;
    MessageRecorder boxes;
    {
        UnlockWindow window(ctx, nullptr);
        window.show();
        // The answer is queued before close() so the question gets "No" and the window stays open.
        boxes.answer({MsgAnswer::No});
        window.close();
        QCOMPARE(boxes.lastText(), u"是否要关闭并退出软件？"_s);
        QCOMPARE(boxes.lastStyle(), 52);
        QVERIFY(window.isVisible());
        QVERIFY(!window.exitRequested());
        boxes.answer({MsgAnswer::No});
        // Escape asks the same question, and with "No" the window stays open.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        boxes.answer({MsgAnswer::Yes});
        window.close();
        QVERIFY(!window.isVisible());
        QVERIFY(window.exitRequested());
    }

    // From the main window: closing the lock with Yes ends the program.
    ModalDriver driver;
    // A main window over the temporary directory is enough here, since locking needs no login or
    // database.
    MainWindow w(QDir::tempPath());
    bool ended = false;
    w.setProgramEnder([&] { ended = true; });
    // The step closes the lock window as the user would; the queued "Yes" then makes the main
    // window call the program ender.
    driver.then([](QDialog &d) {
        d.show();
        d.close();
        return d.result();
    });
    boxes.answer({MsgAnswer::Yes});
    w.lockSoftware();
    QVERIFY(ended);
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
