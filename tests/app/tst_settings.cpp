// The settings window: what each opening may change, the reminder switch and sound, the initial
// order number, the connection test and saving.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "support/windows.h"
#include "accounts/login.h"
#include "ui/appcontext.h"
#include "base/inifile.h"
#include "app/shellfixture.h"
#include "app/settingswindow.h"
#include "support/messagerecorder.h"
#include "ui/sound.h"

namespace {

// Server connection fields and addresses. The restrictions test expects each one to be enabled
// exactly when its row's serverOpen is true.
const QStringList ServerFields = {u"addressEdit"_s,      u"portEdit"_s,          u"userEdit"_s,
                                  u"passwordEdit"_s,     u"testConnectionButton"_s, u"boardAddressEdit"_s,
                                  u"updateAddressEdit"_s, u"helpAddressEdit"_s};
// Enabled exactly when numberOpen is true; in the table that happens only at level 9.
const QStringList NumberFields = {u"initialNumberEdit"_s, u"resetNumberButton"_s};
// Enabled in every row, whatever the level and the opening.
const QStringList AlwaysOpen = {u"hideRemindersCheck"_s, u"soundList"_s, u"databaseEdit"_s, u"connectTimesEdit"_s,
                                u"saveButton"_s, u"closeButton"_s};

bool enabled(QWidget *w, const QString &name)
{
    return child<QWidget>(w, name)->isEnabled();
}

// Creates the file with a few bytes; the sound list and the test button react to the file's name
// and presence. A QVERIFY here only leaves this helper.
void writeFile(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
}

/// A context logged in as a level-9 account of the fixture.
void logInAdmin(ShellFixture &fx, AppContext &ctx)
{
    fx.addAccount(u"admin01"_s, u"secret9"_s, u"管理员"_s, 9);
    ctx.programDir = fx.programDir();
    ctx.db = &fx.db.session();
    // Logs in through CheckLogin rather than setting the level by hand, so ctx.user holds the
    // hash, name and level the server returns for the account just added.
    const LoginCheck login = CheckLogin(*ctx.db, u"admin01"_s, u"secret9"_s);
    ctx.user = {u"admin01"_s, u"secret9"_s, login.passwordHash, login.name, login.level};
}

// Reads the AUTO_INCREMENT clause from the table's CREATE statement, or returns "none" when the
// clause is absent.
QString autoIncrement(ShellFixture &fx)
{
    ResultSet r;
    fx.db.session().Query(u"SHOW CREATE TABLE House_TblOrderId;"_s, &r);
    const QString create = r.text(u"Create Table"_s);
    const int at = create.indexOf(u"AUTO_INCREMENT="_s);
    // 15 is the length of "AUTO_INCREMENT=", and section keeps the text up to the next space. For
    // example, "…AUTO_INCREMENT=100 DEFAULT…" gives "100".
    return at < 0 ? u"none"_s : create.mid(at + 15).section(u' ', 0, 0);
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void restrictions_data();
    void restrictions();
    void remindersAndSound();
    void initialOrderNumber();
    void connectionTestAndSave();
    void addresses_data();
    void addresses();
};

void TestSettings::restrictions_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("openings"); // in order; the last one is checked
    QTest::addColumn<bool>("serverOpen");
    QTest::addColumn<bool>("numberOpen");
    QTest::addColumn<QString>("page"); // the page shown first

    const QString server = u"参数配置"_s, reminders = u"消息提醒"_s;
    // A first login-window opening unlocks the server fields, but a second one does not. A login
    // window after the prompt stays locked too, while every prompt opening unlocks them.
    QTest::newRow("login window, first start") << 0 << u"login"_s << true << false << server;
    QTest::newRow("login window, second time") << 0 << u"login login"_s << false << false << server;
    QTest::newRow("start-up prompt") << 0 << u"prompt"_s << true << false << server;
    QTest::newRow("start-up prompt again") << 0 << u"prompt prompt"_s << true << false << server;
    QTest::newRow("login window after the prompt") << 0 << u"prompt login"_s << false << false << server;
    // From the menu, only level 9 unlocks both groups. Menu openings start on the reminders page,
    // the others on the server page.
    QTest::newRow("menu, level 5") << 5 << u"menu"_s << false << false << reminders;
    QTest::newRow("menu, level 9") << 9 << u"menu"_s << true << true << reminders;
    // Level 9 unlocks both groups even when the last opening is the login window after earlier
    // restricted openings.
    QTest::newRow("level 9 after restricted openings") << 9 << u"login menu login"_s << true << true << server;
}

void TestSettings::restrictions()
{
    QFETCH(int, level);
    QFETCH(QString, openings);
    QFETCH(bool, serverOpen);
    QFETCH(bool, numberOpen);
    QFETCH(QString, page);
    QTemporaryDir dir;
    AppContext ctx;
    ctx.programDir = dir.path();
    ctx.user.Level = level;
    const QStringList steps = openings.split(u' ');
    for (int i = 0; i < steps.size(); ++i) {
        // "menu" and "login" pick their openings; any other word means the start-up prompt.
        const auto opening = steps[i] == u"menu"_s    ? SettingsWindow::Opening::FromMenu
                             : steps[i] == u"login"_s ? SettingsWindow::Opening::FromLogin
                                                      : SettingsWindow::Opening::FromStartPrompt;
        // Each window is destroyed at the end of its pass. Earlier ones are built only for their
        // effect on later openings, as the "second time" rows show.
        SettingsWindow w(ctx, opening, nullptr);
        if (i + 1 < steps.size())
            continue;
        for (const QString &name : ServerFields)
            QVERIFY2(enabled(&w, name) == serverOpen, qPrintable(name));
        for (const QString &name : NumberFields)
            QVERIFY2(enabled(&w, name) == numberOpen, qPrintable(name));
        for (const QString &name : AlwaysOpen)
            QVERIFY2(enabled(&w, name), qPrintable(name));
        auto *tabs = child<QTabWidget>(&w, u"settingsTabs"_s);
        // Compared by tab text, so the check does not depend on tab positions.
        QCOMPARE(tabs->tabText(tabs->currentIndex()), page);
        // Each page says when its settings take effect; the server page, what saving does here.
        for (const QString &note : {u"reminderEffectNote"_s, u"safetyEffectNote"_s, u"serverEffectNote"_s})
            QVERIFY2(child<QLabel>(&w, note)->text().contains(u"生效"_s), qPrintable(note));
        // The server note says how saving takes effect, depending on whether the last opening is
        // the start-up prompt.
        QCOMPARE(child<QLabel>(&w, u"serverEffectNote"_s)->text().contains(u"关闭本窗口后立即生效：程序用新参数重新连接"_s),
                 steps.last() == u"prompt"_s);
        QCOMPARE(child<QLabel>(&w, u"serverEffectNote"_s)->text().contains(u"下次启动软件时生效"_s),
                 steps.last() != u"prompt"_s);
        // Defaults of a missing SysConfig.ini: the program's own account, the board with its
        // scheme and port.
        QCOMPARE(child<QLineEdit>(&w, u"addressEdit"_s)->text(), u"127.0.0.1"_s);
        QCOMPARE(child<QLineEdit>(&w, u"portEdit"_s)->text(), u"3306"_s);
        QCOMPARE(child<QLineEdit>(&w, u"userEdit"_s)->text(), u"fenestrix"_s);
        QCOMPARE(child<QLineEdit>(&w, u"connectTimesEdit"_s)->text(), u"30"_s);
        QCOMPARE(child<QLineEdit>(&w, u"boardAddressEdit"_s)->text(), u"http://127.0.0.1:8080/"_s);
        QCOMPARE(child<QLineEdit>(&w, u"updateAddressEdit"_s)->text(), QString());
        QCOMPARE(child<QLineEdit>(&w, u"helpAddressEdit"_s)->text(), QString());
        QVERIFY(child<QLineEdit>(&w, u"initialNumberEdit"_s)->text().isEmpty());
    }
}

// The reminder check box and the sound list are read from and written to SysConfig.ini in a
// temporary program folder.
void TestSettings::remindersAndSound()
{
    QTemporaryDir dir;
    // Two .wav files and one text file; the list must show only the .wav names.
    QVERIFY(QDir(dir.path()).mkdir(u"Sound"_s));
    for (const char *name : {"a.wav", "b.wav", "notes.txt"})
        writeFile(dir.path() + u"/Sound/"_s + QLatin1String(name));
    // Writes SysConfig.ini in the temporary program folder before any window reads it.
    const IniFile ini(ConfigFiles::sysConfigPath(dir.path()));
    ini.setValue(u"Config"_s, u"TrayTips"_s, u"true"_s);
    // A path written on another machine still names the file.
    ini.setValue(u"Config"_s, u"Sound"_s, u"C:\\Fenestrix\\Sound\\b.wav"_s);
    AppContext ctx;
    ctx.programDir = dir.path();
    QStringList played;
    // Records the path a test sound would play instead of playing it; cleared at the end.
    SetSoundResponder([&](const QString &path) { played << path; });

    {
        SettingsWindow w(ctx, SettingsWindow::Opening::FromLogin, nullptr);
        auto *hide = child<QCheckBox>(&w, u"hideRemindersCheck"_s);
        auto *sounds = child<QComboBox>(&w, u"soundList"_s);
        auto *test = child<QPushButton>(&w, u"testSoundButton"_s);
        QVERIFY(hide->isChecked());
        QStringList names;
        for (int i = 0; i < sounds->count(); ++i)
            names << sounds->itemText(i);
        // Sorted because the list's order is not what is checked.
        names.sort();
        QCOMPARE(names, (QStringList{u"a.wav"_s, u"b.wav"_s}));
        // Only the file name of the stored Windows-style path is used to pick b.wav.
        QCOMPARE(sounds->currentText(), u"b.wav"_s);
        QVERIFY(test->isEnabled());
        test->click();
        // The played path is rebuilt under this program folder's Sound directory.
        QCOMPARE(played, QStringList{dir.path() + u"/Sound/b.wav"_s});

        // Each change is written at once.
        hide->setChecked(false);
        // Written at once, spelled "False", with no save click.
        QCOMPARE(ini.value(u"Config"_s, u"TrayTips"_s), u"False"_s);
        sounds->setCurrentIndex(sounds->findText(u"a.wav"_s));
        QCOMPARE(ini.value(u"Config"_s, u"Sound"_s), dir.path() + u"/Sound/a.wav"_s);
        // b.wav is removed after the list was filled, so choosing it now finds no file.
        QVERIFY(QFile::remove(dir.path() + u"/Sound/b.wav"_s));
        sounds->setCurrentIndex(sounds->findText(u"b.wav"_s));
        QVERIFY(!test->isEnabled());
        // The stored sound stays a.wav: a missing file is not written.
        QCOMPARE(ini.value(u"Config"_s, u"Sound"_s), dir.path() + u"/Sound/a.wav"_s);
    }
    // A stored sound that is no longer in the folder: nothing chosen, nothing to test.
    ini.setValue(u"Config"_s, u"Sound"_s, dir.path() + u"/Sound/gone.wav"_s);
    // A new window reads the file again. Reminders were switched off above, and gone.wav matches
    // no list entry.
    SettingsWindow w(ctx, SettingsWindow::Opening::FromLogin, nullptr);
    QVERIFY(!child<QCheckBox>(&w, u"hideRemindersCheck"_s)->isChecked());
    QCOMPARE(child<QComboBox>(&w, u"soundList"_s)->currentIndex(), -1);
    QVERIFY(!enabled(&w, u"testSoundButton"_s));
    SetSoundResponder({});
}

// Needs the database, since the number is the order table's AUTO_INCREMENT.
void TestSettings::initialOrderNumber()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    AppContext ctx;
    logInAdmin(fx, ctx);
    MessageRecorder boxes;
    SettingsWindow w(ctx, SettingsWindow::Opening::FromMenu, nullptr);
    auto *number = child<QLineEdit>(&w, u"initialNumberEdit"_s);
    auto *apply = child<QPushButton>(&w, u"resetNumberButton"_s);

    // A negative number is refused with a prompt before any question is asked.
    number->setText(u"-5"_s);
    apply->click();
    QCOMPARE(boxes.texts(), QStringList{u"请输入自动递增初始值！"_s});

    boxes.clear();
    number->setText(u"100"_s);
    // Answering No to the warning leaves the counter as it was.
    boxes.answer({MsgAnswer::No});
    apply->click();
    QCOMPARE(boxes.texts(), QStringList{u"是否要修改自动递增初始值，如无必要，请勿修改！"_s});
    QCOMPARE(boxes.lastStyle(), 52);
    QCOMPARE(autoIncrement(fx), u"none"_s);

    boxes.clear();
    boxes.answer({MsgAnswer::Yes});
    apply->click();
    QCOMPARE(boxes.lastText(), u"修改成功！"_s);
    QCOMPARE(boxes.lastStyle(), 64);
    // Yes applies the value, which then shows as AUTO_INCREMENT=100.
    QCOMPARE(autoIncrement(fx), u"100"_s);

    // An empty field sends 0, which puts the counter back right after the newest row.
    boxes.clear();
    number->clear();
    boxes.answer({MsgAnswer::Yes});
    apply->click();
    QCOMPARE(boxes.lastText(), u"修改成功！"_s);
    // The check sees "none" again, as before the first change.
    QCOMPARE(autoIncrement(fx), u"none"_s);

    // The account is read again first: lowered on the server, it is refused and nothing changes.
    QVERIFY(fx.db.exec(u"UPDATE House_TblAccount SET cLev=8;"_s));
    boxes.clear();
    // ctx.user still holds level 9; only the row on the server is lowered, to 8.
    number->setText(u"500"_s);
    boxes.answer({MsgAnswer::Yes});
    apply->click();
    QCOMPARE(boxes.lastText(), u"修改失败，权限不足！"_s);
    QCOMPARE(autoIncrement(fx), u"none"_s);
}

void TestSettings::connectionTestAndSave()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    AppContext ctx;
    logInAdmin(fx, ctx);
    MessageRecorder boxes;
    SettingsWindow w(ctx, SettingsWindow::Opening::FromMenu, nullptr);
    QCOMPARE(child<QLineEdit>(&w, u"passwordEdit"_s)->text(), fx.db.server().password); // unscrambled
    // ... and masked: whoever opens the window cannot read the server's password off the screen.
    QCOMPARE(child<QLineEdit>(&w, u"passwordEdit"_s)->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(&w, u"databaseEdit"_s)->text(), fx.db.name());
    auto *test = child<QPushButton>(&w, u"testConnectionButton"_s);

    child<QLineEdit>(&w, u"passwordEdit"_s)->setText(fx.db.server().password + u"-wrong"_s);
    // A user name the server does not know fails even where root needs no password.
    child<QLineEdit>(&w, u"userEdit"_s)->setText(u"nobody_here"_s);
    test->click();
    // The probe runs on a worker: the button stays off until its answer is shown.
    QVERIFY(!test->isEnabled());
    QTRY_VERIFY(test->isEnabled());
    QCOMPARE(boxes.lastText(), u"连接失败！"_s);
    QCOMPARE(boxes.lastStyle(), 48);
    QVERIFY(fx.db.session().Query(u"SELECT 1;"_s)); // the program's own connection is untouched

    // With the fixture's own credentials the probe must now succeed.
    child<QLineEdit>(&w, u"userEdit"_s)->setText(fx.db.server().user);
    child<QLineEdit>(&w, u"passwordEdit"_s)->setText(fx.db.server().password);
    test->click();
    QTRY_VERIFY(test->isEnabled());
    QCOMPARE(boxes.lastText(), u"连接成功！"_s);

    // Saved as typed, without checks; the password scrambled.
    child<QLineEdit>(&w, u"portEdit"_s)->setText(u"abc"_s);
    child<QLineEdit>(&w, u"connectTimesEdit"_s)->setText(u"x"_s);
    child<QLineEdit>(&w, u"passwordEdit"_s)->setText(u"新密码 1"_s);
    child<QPushButton>(&w, u"saveButton"_s)->click();
    QCOMPARE(boxes.lastText(), u"保存成功！"_s);
    const IniFile ini(ConfigFiles::sysConfigPath(fx.programDir()));
    // The port is stored exactly as typed.
    QCOMPARE(ini.value(u"Config"_s, u"MySQLPort"_s), u"abc"_s);
    QVERIFY(ini.value(u"Config"_s, u"MySQLPwd"_s) != u"新密码 1"_s);
    const AppConfig read = LoadAppConfig(fx.programDir());
    // Reading back turns the unparsable port and connection count into 0, while the password is
    // unscrambled to what was typed.
    QCOMPARE(read.MySQLPort, 0);
    QCOMPARE(read.ConnectTimes, 0);
    QCOMPARE(read.MySQLPwd, u"新密码 1"_s);
    // No message box ever showed the new password.
    for (const MessageBoxRequest &b : boxes.boxes())
        QVERIFY(!b.text.contains(u"新密码"_s));

    // A character the GBK file cannot hold is refused, and nothing is saved: the next start
    // would otherwise connect with another password (or server) than the one typed.
    const QByteArray before = [&] {
        // Raw bytes of the file before the refused saves, or empty if the file cannot be opened.
        QFile file(ConfigFiles::sysConfigPath(fx.programDir()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Characters outside GBK in the password get a message of their own.
    child<QLineEdit>(&w, u"passwordEdit"_s)->setText(u"señor1😀"_s);
    child<QPushButton>(&w, u"saveButton"_s)->click();
    QCOMPARE(boxes.lastText(), u"数据库密码含有无法保存的字符，请修改后重试！"_s);
    child<QLineEdit>(&w, u"passwordEdit"_s)->setText(u"pw"_s);
    // In the user name, such characters get the general message.
    child<QLineEdit>(&w, u"userEdit"_s)->setText(u"用户😀"_s);
    child<QPushButton>(&w, u"saveButton"_s)->click();
    QCOMPARE(boxes.lastText(), u"设置中含有无法保存的字符，请修改后重试！"_s);
    QFile after(ConfigFiles::sysConfigPath(fx.programDir()));
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The file is byte-for-byte unchanged after both refusals.
    QCOMPARE(after.readAll(), before);
    // The password read back is still the one saved before.
    QCOMPARE(LoadAppConfig(fx.programDir()).MySQLPwd, u"新密码 1"_s);
}

void TestSettings::addresses_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: saved

    // Addresses that GBK can hold are saved, including a Chinese path and an emptied field; an
    // emoji or "ñ" is refused with the general message.
    QTest::newRow("board") << u"boardAddressEdit"_s << u"MessageBoardAddr"_s << u"http://10.0.0.5:8080/"_s
                           << QString();
    QTest::newRow("update, Chinese path") << u"updateAddressEdit"_s << u"UpdateAddr"_s
                                          << u"http://10.0.0.5/下载/Version.txt"_s << QString();
    QTest::newRow("update emptied") << u"updateAddressEdit"_s << u"UpdateAddr"_s << QString() << QString();
    QTest::newRow("help") << u"helpAddressEdit"_s << u"HelpAddr"_s << u"http://10.0.0.5/帮助.html"_s << QString();
    QTest::newRow("board, not GBK") << u"boardAddressEdit"_s << u"MessageBoardAddr"_s << u"http://留言😀/"_s
                                    << u"设置中含有无法保存的字符，请修改后重试！"_s;
    QTest::newRow("help, not GBK") << u"helpAddressEdit"_s << u"HelpAddr"_s << u"http://señor.example/"_s
                                   << u"设置中含有无法保存的字符，请修改后重试！"_s;
}

void TestSettings::addresses()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    // Old addresses are written before the window opens, so it shows them and "before" has a value
    // to compare against.
    const IniFile ini(ConfigFiles::sysConfigPath(dir.path()));
    ini.setValue(u"Config"_s, u"MessageBoardAddr"_s, u"http://old-board/"_s);
    ini.setValue(u"Config"_s, u"UpdateAddr"_s, u"http://old-update/Version.txt"_s);
    ini.setValue(u"Config"_s, u"HelpAddr"_s, u"http://old-help/"_s);
    AppContext ctx;
    ctx.programDir = dir.path();
    ctx.user.Level = 9;
    ctx.config = LoadAppConfig(dir.path());
    // A copy of the running configuration, used to show that saving leaves ctx.config alone.
    const AppConfig running = ctx.config;

    MessageRecorder boxes;
    SettingsWindow w(ctx, SettingsWindow::Opening::FromMenu, nullptr);
    QCOMPARE(child<QLineEdit>(&w, u"boardAddressEdit"_s)->text(), u"http://old-board/"_s);
    QCOMPARE(child<QLineEdit>(&w, u"updateAddressEdit"_s)->text(), u"http://old-update/Version.txt"_s);
    QCOMPARE(child<QLineEdit>(&w, u"helpAddressEdit"_s)->text(), u"http://old-help/"_s);
    // Expected to stay in the file when the save is refused.
    const QString before = ini.value(u"Config"_s, key);
    child<QLineEdit>(&w, field)->setText(typed);
    child<QPushButton>(&w, u"saveButton"_s)->click();
    // Exactly one message box appears: success or the refusal.
    QCOMPARE(boxes.texts(), QStringList{refusal.isEmpty() ? u"保存成功！"_s : refusal});
    QCOMPARE(ini.value(u"Config"_s, key), refusal.isEmpty() ? typed : before);
    // The running program keeps its addresses until the next start reads the file.
    QCOMPARE(ctx.config.MessageBoardAddr, running.MessageBoardAddr);
    QCOMPARE(ctx.config.UpdateAddr, running.UpdateAddr);
    QCOMPARE(ctx.config.HelpAddr, running.HelpAddr);
    // Only a saved value is read back, the way the next start would read it.
    if (refusal.isEmpty()) {
        const AppConfig next = LoadAppConfig(dir.path());
        QCOMPARE(key == u"MessageBoardAddr"_s ? next.MessageBoardAddr
                 : key == u"UpdateAddr"_s     ? next.UpdateAddr
                                              : next.HelpAddr,
                 typed);
    }
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
