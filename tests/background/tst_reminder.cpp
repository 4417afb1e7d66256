// The keep-alive countdown and its check, and the new-order reminder: TodoPopup listing the
// orders waiting for review, its notice, its sound, opening an order, a review emptying it.

#include <thread>
#include <future>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "support/windows.h"
#include "app/mainwindow.h"
#include "app/shellfixture.h"
#include "background/backgroundduties.h"
#include "base/appconfig.h"
#include "base/inifile.h"
#include "orders/orderpagefixture.h"
#include "support/messagerecorder.h"
#include "ui/sound.h"

namespace {

/// The order fixture with a program directory, the status bar's part 2 recorded and the
/// background duties of a logged-in shell.
struct ReminderFixture : OrderPageFixture
{
    QTemporaryDir dir;
    // Every text sent to status-bar part 2, in order. Cases compare either the whole list or its
    // last few entries.
    QStringList keepAliveTexts;
    // Held by pointer so that cases which raise a popup can destroy the duties with
    // f.duties.reset() before cleanup checks that no window is left open.
    std::unique_ptr<BackgroundDuties> duties;
    // Counts the runs of the callback passed to page->openOrder. It stays 0 when the user keeps an
    // edited order and the chosen one is not opened.
    int orderPageShown = 0;

    // The seconds per countdown round. Cases that drive checks by hand pass 1 or 3, so one or
    // three ticks reach a check instead of thirty.
    explicit ReminderFixture(int connectTimes = 30)
        : OrderPageFixture(2, PageParts::WithOperations)
    {
        // Without a ready database, duties stays null. Each case runs REQUIRE_TEST_DB on the
        // fixture before touching it.
        if (!db.isReady())
            return;
        // The temporary directory serves as the program directory, so the system config file and
        // the reminder sound are written under it and nowhere else.
        ctx.programDir = dir.path();
        ctx.config.ConnectTimes = connectTimes;
        // With this on, both the keep-alive's check and runReminder may raise the popup. Cases
        // switch it off to see that the switch is read at each check.
        ctx.config.ShowReminders = true;
        // With no update address, the tests expect updateCheck() never to be running after login.
        ctx.config.UpdateAddr.clear();
        // Only part 2, the keep-alive's part, is kept; texts for other parts are dropped.
        ctx.statusText = [this](int part, const QString &text) {
            if (part == 2)
                keepAliveTexts << text;
        };
        // The shell's hook: the order page opens the order after showing itself.
        ctx.openOrder = [this](const QString &number) { page->openOrder(number, [this] { ++orderPageShown; }); };
        // Built last, after every ctx field and hook above is set.
        duties = std::make_unique<BackgroundDuties>(ctx, *ops);
    }

    // The zero defaults make a waiting order: not reviewed and not deleted. Only such orders are
    // expected in the popup's list.
    void addWaitingOrder(const QString &number, const QString &project, const QString &date, int review = 0,
                         int deleted = 0)
    {
        addOrder({.number = number, .review = review, .deleted = deleted, .project = project, .dateReg = date});
    }

    // The registration dates put the three waiting orders, newest first, as LH-2 (05-03), XS-3
    // (05-02), YG-1 (05-01). The reviewed one and the deleted one are never listed, even though
    // their dates are newer.
    void addThreeWaitingOrders()
    {
        addWaitingOrder(u"SD-YG-1"_s, u"阳光花园"_s, u"2026-05-01"_s);
        addWaitingOrder(u"SD-LH-2"_s, u"绿湖小区"_s, u"2026-05-03"_s);
        addWaitingOrder(u"SD-XS-3"_s, u"新世纪广场"_s, u"2026-05-02"_s);
        addWaitingOrder(u"SD-OLD-4"_s, u"已审核工程"_s, u"2026-05-04"_s, 1);
        addWaitingOrder(u"SD-DEL-5"_s, u"已删除工程"_s, u"2026-05-05"_s, 0, 1);
    }

    // Null until a reminder finds orders, and null again once a sunk popup is destroyed or its
    // orders were acknowledged.
    TodoPopup *popup() const { return duties->todoPopup(); }
};

// The status text expected with 'seconds' left; for example, one tick of a 30-second round gives
// countdown(29).
QString countdown(int seconds)
{
    return u"下一次保持连接将在 "_s + QString::number(seconds) + u" 秒之后..."_s;
}

} // namespace

class ReminderTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void countdown_data();
    void countdown();
    void failedCheckAsks_data();
    void failedCheckAsks();
    void busyConnectionPostponesTheCheck();
    void closedSessionKeepsCounting();
    void unansweredCheckLeavesTheWindowLive();
    void popupListsWaitingOrdersNewestFirst();
    void keepAliveRaisesTheReminderOnlyWhenOrdersWait();
    void reminderAfterLoginFollowsLevelAndSwitch_data();
    void reminderAfterLoginFollowsLevelAndSwitch();
    void noMoreTipsNoticeShownOnce();
    void riseAndSink();
    void reminderRisesOncePerNewOrder();
    void doubleClickOpensTheOrder();
    void editedLinesAreNotDroppedUnasked_data();
    void editedLinesAreNotDroppedUnasked();
    void reviewEmptiesThePopup();
    void loginInTheShellStartsTheDuties();

private:
    // Paths of every sound the code asked to play, in order. The responder installed in init fills
    // it.
    QStringList m_sounds;
};

void ReminderTest::init()
{
    m_sounds.clear();
    // Routes each sound request into m_sounds, so cases can count plays and see which file was
    // asked for.
    SetSoundResponder([this](const QString &path) { m_sounds << path; });
}

void ReminderTest::cleanup()
{
    // The responder captures this object, so it is removed before the next case's init installs a
    // new one.
    SetSoundResponder({});
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

void ReminderTest::countdown_data()
{
    QTest::addColumn<int>("connectTimes");
    QTest::newRow("30 seconds") << 30;
    QTest::newRow("1 second") << 1;
}

// With connectTimes N, one round yields N countdown texts from N-1 down to 0, then the checking
// text, then the success text. For N=1 that is countdown(0), checking, success.
void ReminderTest::countdown()
{
    QFETCH(int, connectTimes);
    ReminderFixture f(connectTimes);
    REQUIRE_TEST_DB(f.db);
    MessageRecorder rec;
    KeepAlive &keepAlive = f.duties->keepAlive();
    keepAlive.start();
    QVERIFY(keepAlive.isRunning());

    // Two full rounds, driven tick by tick.
    QStringList expected;
    for (int round = 0; round < 2; ++round) {
        for (int left = connectTimes - 1; left >= 0; --left)
            expected << ::countdown(left);
        expected << u"正在保持连接..."_s << u"[提示]保持连接成功！"_s;
    }
    QSignalSpy checked(&keepAlive, &KeepAlive::checked);
    // N ticks bring the count to the check. While the check is in flight the countdown is not
    // running, and QTRY waits for checked to reach this round's number.
    for (int round = 1; round <= 2; ++round) {
        for (int i = 0; i < connectTimes; ++i)
            keepAlive.tick();
        QVERIFY(!keepAlive.isRunning());
        QTRY_COMPARE(checked.size(), round);
    }
    QCOMPARE(f.keepAliveTexts, expected);
    // After the second check has ended, the countdown is running again from zero elapsed seconds.
    QVERIFY(keepAlive.isRunning());
    QCOMPARE(keepAlive.elapsed(), 0);
    // The count starts again.
    const qsizetype before = f.keepAliveTexts.size();
    // The first text after the two rounds shows that a fresh round starts from N-1, not from where
    // the check left off.
    keepAlive.tick();
    QTRY_VERIFY(!keepAlive.isChecking());
    QCOMPARE(f.keepAliveTexts.value(before), ::countdown(connectTimes - 1));
    // No orders wait: no popup, no box.
    QVERIFY(!f.popup());
    QVERIFY(rec.boxes().isEmpty());
}

void ReminderTest::failedCheckAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("keepsPolling");
    QTest::newRow("Yes keeps polling") << int(MsgAnswer::Yes) << true;
    QTest::newRow("No stops for good") << int(MsgAnswer::No) << false;
}

void ReminderTest::failedCheckAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, keepsPolling);
    // A period of 1, so a single tick reaches the check.
    ReminderFixture f(1);
    REQUIRE_TEST_DB(f.db);
    // The server refuses the query (its table is gone); the connection itself stays.
    f.db.adminExec(u"DROP TABLE House_TblOrderId;"_s);
    MessageRecorder rec;
    rec.answer({answer});
    KeepAlive &keepAlive = f.duties->keepAlive();
    QSignalSpy checked(&keepAlive, &KeepAlive::checked);
    keepAlive.start();
    keepAlive.tick();
    QTRY_COMPARE(checked.size(), 1);

    QCOMPARE(f.keepAliveTexts, QStringList({::countdown(0), u"正在保持连接..."_s, u"[警告]保持连接失败！"_s}));
    QCOMPARE(rec.texts(), QStringList({u"与数据库复验连接失败，是否继续保持连接？"_s}));
    QCOMPARE(rec.lastStyle(), int(MsgStyle::ExclamationYesNo));
    // Yes keeps the countdown running; No leaves it stopped and marks it stopped for good.
    QCOMPARE(keepAlive.isRunning(), keepsPolling);
    QCOMPARE(keepAlive.isStoppedForGood(), !keepsPolling);
    // A later login does not bring back a countdown the user stopped.
    keepAlive.start();
    QCOMPARE(keepAlive.isRunning(), keepsPolling);
}

void ReminderTest::busyConnectionPostponesTheCheck()
{
    // A period of 3: two ticks count down and the third reaches the check.
    ReminderFixture f(3);
    REQUIRE_TEST_DB(f.db);
    f.addThreeWaitingOrders();
    MessageRecorder rec;
    KeepAlive &keepAlive = f.duties->keepAlive();
    keepAlive.start();
    keepAlive.tick();
    keepAlive.tick();

    // A worker holds the connection: the check neither waits for it nor runs.
    std::promise<void> held, release;
    // The worker takes the session's lock and holds it until release is set. The check must then
    // skip its query rather than block the window's thread.
    std::thread worker([&] {
        auto lock = f.db.session().lock();
        held.set_value();
        release.get_future().wait();
    });
    // Ticking only after the lock is taken removes the race between the worker and the check.
    held.get_future().wait();
    QSignalSpy checked(&keepAlive, &KeepAlive::checked);
    keepAlive.tick();
    // The check ends (checked fires) without an outcome text. The status stays on the checking
    // text and no reminder comes up.
    QTRY_COMPARE(checked.size(), 1);
    QCOMPARE(f.keepAliveTexts.last(), u"正在保持连接..."_s);
    QVERIFY(keepAlive.isRunning());
    QVERIFY(!f.popup());
    // Release must come before join, or join would wait forever on the worker.
    release.set_value();
    worker.join();

    // The next second runs the postponed check.
    keepAlive.tick();
    QTRY_COMPARE(checked.size(), 2);
    QCOMPARE(f.keepAliveTexts.mid(f.keepAliveTexts.size() - 3),
             QStringList({::countdown(0), u"正在保持连接..."_s, u"[提示]保持连接成功！"_s}));
    // A successful check also runs the reminder query, which here finds the three waiting orders.
    QVERIFY(f.popup());
    QCOMPARE(f.popup()->listedOrders().size(), 3);
    QVERIFY(rec.boxes().isEmpty());
}

void ReminderTest::closedSessionKeepsCounting()
{
    ReminderFixture f(1);
    REQUIRE_TEST_DB(f.db);
    MessageRecorder rec;
    KeepAlive &keepAlive = f.duties->keepAlive();
    QSignalSpy checked(&keepAlive, &KeepAlive::checked);
    keepAlive.start();
    // Closing the session leaves the check nothing to query. The expected result is the
    // invalid-handle text, no box, and a countdown still running.
    f.db.session().Close();
    keepAlive.tick();
    QTRY_COMPARE(checked.size(), 1);
    QCOMPARE(f.keepAliveTexts, QStringList({::countdown(0), u"正在保持连接..."_s, u"数据库句柄无效..."_s}));
    QVERIFY(keepAlive.isRunning());
    QVERIFY(rec.boxes().isEmpty());
}

void ReminderTest::unansweredCheckLeavesTheWindowLive()
{
    ReminderFixture f(1);
    REQUIRE_TEST_DB(f.db);
    // Another workstation holds the table: the server does not answer the poll for now.
    DbSession other;
    const TestServer &s = f.db.server();
    QVERIFY(other.Connect(s.host, s.adminUser, s.adminPassword, f.db.name(), s.port));
    QVERIFY(other.Execute(u"LOCK TABLES House_TblOrderId WRITE;"_s));
    MessageRecorder rec;
    KeepAlive &keepAlive = f.duties->keepAlive();
    QSignalSpy checked(&keepAlive, &KeepAlive::checked);
    keepAlive.start();
    keepAlive.tick();
    QVERIFY(keepAlive.isChecking());

    // The window's events run meanwhile, and further seconds start no second check.
    bool fired = false;
    // The timer fires only if the event loop turns while the check waits, which shows the check
    // does not block the window.
    QTimer::singleShot(50, this, [&] { fired = true; });
    QTRY_VERIFY(fired);
    // A tick during a pending check starts no second check; the status stays on the checking text.
    keepAlive.tick();
    QVERIFY(keepAlive.isChecking());
    QCOMPARE(f.keepAliveTexts.last(), u"正在保持连接..."_s);

    // Unlocking lets the pending read finish, and the check reports success.
    QVERIFY(other.Execute(u"UNLOCK TABLES;"_s));
    QTRY_COMPARE(checked.size(), 1);
    QCOMPARE(f.keepAliveTexts.last(), u"[提示]保持连接成功！"_s);
    QVERIFY(keepAlive.isRunning());
    QVERIFY(rec.boxes().isEmpty());
}

void ReminderTest::popupListsWaitingOrdersNewestFirst()
{
    ReminderFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addThreeWaitingOrders();
    // The sound file is copied into the program directory and named as the reminder sound, so the
    // first reminder plays it.
    QDir(f.dir.path()).mkpath(u"Sound"_s);
    const QString sound = f.dir.path() + u"/Sound/Ding.wav"_s;
    QFile::copy(SourcePath(u"resources/programdir/Sound/Ding.wav"_s), sound);
    WriteReminderSound(f.dir.path(), sound);

    // The reminder is run directly, without the keep-alive.
    f.duties->runReminder();
    TodoPopup *popup = f.popup();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->windowTitle(), u"待办事项"_s);
    QCOMPARE(popup->labelText(), u"本次新增 3 张订单，可以在下方双击对订单进行审核操作！"_s);
    QCOMPARE(popup->listedOrders(), QStringList({u"SD-LH-2"_s, u"SD-XS-3"_s, u"SD-YG-1"_s}));
    auto *list = popup->findChild<QTreeWidget *>(u"todoList"_s);
    // Column 1 of the list holds the project name of the entry.
    QCOMPARE(list->topLevelItem(0)->text(1), u"绿湖小区"_s);
    QCOMPARE(m_sounds, QStringList({sound}));

    // A new reminder while open refills the list; a missing sound file is skipped.
    f.addWaitingOrder(u"SD-NEW-6"_s, u"滨江一号"_s, u"2026-05-09"_s);
    // The configured sound now names a file that does not exist, so the next reminder plays
    // nothing and m_sounds stays at one.
    WriteReminderSound(f.dir.path(), f.dir.path() + u"/Sound/Gone.wav"_s);
    f.duties->runReminder();
    QCOMPARE(f.popup(), popup);
    // The same popup is refilled in place. Its label counts all four orders as new this time, and
    // it keeps rising.
    QCOMPARE(popup->listedOrders(), QStringList({u"SD-NEW-6"_s, u"SD-LH-2"_s, u"SD-XS-3"_s, u"SD-YG-1"_s}));
    QCOMPARE(popup->labelText(), u"本次新增 4 张订单，可以在下方双击对订单进行审核操作！"_s);
    QCOMPARE(m_sounds.size(), 1);
    QVERIFY(popup->isRising());
    f.duties.reset();
}

void ReminderTest::keepAliveRaisesTheReminderOnlyWhenOrdersWait()
{
    ReminderFixture f(1);
    REQUIRE_TEST_DB(f.db);
    KeepAlive &keepAlive = f.duties->keepAlive();
    QSignalSpy checked(&keepAlive, &KeepAlive::checked);
    keepAlive.start();
    keepAlive.tick();
    QTRY_COMPARE(checked.size(), 1);
    QVERIFY(!f.popup());

    f.addThreeWaitingOrders();
    // The switch is read at each check: with it off, waiting orders raise nothing.
    f.ctx.config.ShowReminders = false;
    keepAlive.tick();
    QTRY_COMPARE(checked.size(), 2);
    QVERIFY(!f.popup());

    f.ctx.config.ShowReminders = true;
    keepAlive.tick();
    QTRY_COMPARE(checked.size(), 3);
    QVERIFY(f.popup());
    QCOMPARE(f.popup()->listedOrders().size(), 3);
    f.duties.reset();
}

void ReminderTest::reminderAfterLoginFollowsLevelAndSwitch_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("showReminders");
    QTest::addColumn<bool>("popsUp");
    // Level 2 with reminders on pops up. Level 1, or reminders off, does not.
    QTest::newRow("clerk, reminders on") << 2 << true << true;
    QTest::newRow("viewer, level 1") << 1 << true << false;
    QTest::newRow("clerk, reminders off") << 2 << false << false;
}

void ReminderTest::reminderAfterLoginFollowsLevelAndSwitch()
{
    QFETCH(int, level);
    QFETCH(bool, showReminders);
    QFETCH(bool, popsUp);
    ReminderFixture f(30);
    REQUIRE_TEST_DB(f.db);
    f.addThreeWaitingOrders();
    f.ctx.user.Level = level;
    f.ctx.config.ShowReminders = showReminders;
    MessageRecorder rec;
    // afterLogin starts the countdown and the reminder query. The query runs in the background, so
    // the case waits for its flag to clear.
    f.duties->afterLogin();
    // The query runs beside the page's first paint.
    QTRY_VERIFY(!f.duties->isReminderQueryRunning());
    QCOMPARE(bool(f.popup()), popsUp);
    QVERIFY(f.duties->keepAlive().isRunning());
    QVERIFY(!f.duties->updateCheck().isRunning());
    QVERIFY(rec.boxes().isEmpty());
    f.duties.reset();
}

void ReminderTest::noMoreTipsNoticeShownOnce()
{
    ReminderFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addThreeWaitingOrders();
    f.duties->runReminder();
    QVERIFY(f.popup());
    auto *noMore = f.popup()->findChild<QCheckBox *>(u"noMoreTipsBox"_s);
    QCOMPARE(noMore->text(), u"不再提示(&N)"_s);
    const IniFile ini(ConfigFiles::sysConfigPath(f.dir.path()));
    MessageRecorder rec;

    // Each click writes TrayTips into the system config, True when checked and False when
    // unchecked. Of the three clicks, only the first check shows the information box.
    noMore->click();
    QCOMPARE(ini.value(u"Config"_s, u"TrayTips"_s), u"True"_s);
    noMore->click();
    QCOMPARE(ini.value(u"Config"_s, u"TrayTips"_s), u"False"_s);
    noMore->click();
    QCOMPARE(ini.value(u"Config"_s, u"TrayTips"_s), u"True"_s);
    QCOMPARE(rec.texts(), QStringList({u"后续如果想展示托盘提示可在系统设置中恢复！"_s}));
    QCOMPARE(rec.boxes().first().style, int(MsgStyle::InformationOk));
    // The box is owned by the popup.
    QCOMPARE(rec.boxes().first().owner, f.popup());
    // The reminders of this run go on.
    QVERIFY(f.ctx.config.ShowReminders);
    f.duties->runReminder();
    QVERIFY(f.popup()->isVisible());
    f.duties.reset();
}

void ReminderTest::riseAndSink()
{
    ReminderFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addThreeWaitingOrders();
    f.duties->runReminder();
    TodoPopup *popup = f.popup();
    QVERIFY(popup);
    const QRect screen = popup->screen()->geometry();
    // The popup starts 10 pixels in from the right edge with its top at the screen's bottom. For
    // example, a screen 1920 wide and a frame 300 wide give x = 1610.
    QCOMPARE(popup->x(), screen.width() - popup->frameGeometry().width() - 10);
    QCOMPARE(popup->y(), screen.height());

    // It comes to rest a little more than 40 pixels above the bottom of the screen.
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isRising(), 10000);
    // At rest, the popup's bottom sits more than 40 and at most 45 pixels above the screen's
    // bottom. For a screen 1080 high and a frame 200 high, y lies in [835, 840).
    QVERIFY(popup->y() < screen.height() - popup->frameGeometry().height() - 40);
    QVERIFY(popup->y() >= screen.height() - popup->frameGeometry().height() - 45);

    // The QPointer turns null once the sunk popup is deleted.
    QPointer<TodoPopup> watched(popup);
    popup->findChild<QPushButton *>(u"knownButton"_s)->click();
    QVERIFY(popup->isSinking());
    QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 10000);
    QVERIFY(!f.popup());

    // The same orders again: they were acknowledged, nothing opens. A new one opens a new popup.
    f.duties->runReminder();
    QVERIFY(!f.popup());
    f.addWaitingOrder(u"SD-NEW-6"_s, u"滨江一号"_s, u"2026-05-09"_s);
    f.duties->runReminder();
    QVERIFY(f.popup());
    f.duties.reset();
}

void ReminderTest::reminderRisesOncePerNewOrder()
{
    ReminderFixture f(1);
    REQUIRE_TEST_DB(f.db);
    f.addThreeWaitingOrders();
    QDir(f.dir.path()).mkpath(u"Sound"_s);
    const QString sound = f.dir.path() + u"/Sound/Ding.wav"_s;
    QFile::copy(SourcePath(u"resources/programdir/Sound/Ding.wav"_s), sound);
    WriteReminderSound(f.dir.path(), sound);
    MessageRecorder rec;
    KeepAlive &keepAlive = f.duties->keepAlive();
    QSignalSpy checked(&keepAlive, &KeepAlive::checked);
    keepAlive.start();
    // One check driven by hand. The countdown's own timer runs too: a check it started ends
    // before ours, and ours has ended when this returns.
    auto poll = [&] {
        QTRY_VERIFY(!keepAlive.isChecking());
        const qsizetype before = checked.size();
        keepAlive.tick();
        QVERIFY(keepAlive.isChecking());
        QTRY_VERIFY(checked.size() > before && !keepAlive.isChecking());
    };
    const QString three = u"本次新增 3 张订单，可以在下方双击对订单进行审核操作！"_s;

    poll();
    QPointer<TodoPopup> popup = f.popup();
    QVERIFY(popup);
    QCOMPARE(popup->labelText(), three);
    QCOMPARE(m_sounds.size(), 1);
    // Raised as it rises, never kept above the window the user works in.
    QVERIFY(!(popup->windowFlags() & Qt::WindowStaysOnTopHint));
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isRising(), 10000);
    const QPoint resting = popup->pos();

    // Later keep-alives while it rests with the same orders: no sound, no new rise, and the
    // entry the user selected stays selected.
    auto *list = popup->findChild<QTreeWidget *>(u"todoList"_s);
    // An entry is selected before the later polls, so the test can see that a quiet refresh keeps
    // the selection.
    list->setCurrentItem(list->topLevelItem(1));
    poll();
    poll();
    QCOMPARE(m_sounds.size(), 1);
    QVERIFY(!popup->isRising());
    QCOMPARE(popup->pos(), resting);
    QCOMPARE(popup->labelText(), three);
    QCOMPARE(list->currentItem(), list->topLevelItem(1));

    // Acknowledged: it sinks and stays away while only those orders wait.
    popup->findChild<QPushButton *>(u"knownButton"_s)->click();
    QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 10000);
    poll();
    poll();
    QVERIFY(!f.popup());
    QCOMPARE(m_sounds.size(), 1);

    // A new order: it rises once, counts that one and lists all that wait.
    f.addWaitingOrder(u"SD-NEW-6"_s, u"滨江一号"_s, u"2026-05-09"_s);
    poll();
    popup = f.popup();
    QVERIFY(popup);
    QCOMPARE(m_sounds.size(), 2);
    QVERIFY(popup->isRising());
    QCOMPARE(popup->listedOrders(), QStringList({u"SD-NEW-6"_s, u"SD-LH-2"_s, u"SD-XS-3"_s, u"SD-YG-1"_s}));
    // Once orders were acknowledged, the label counts only the one new order and then adds the
    // total waiting.
    QCOMPARE(popup->labelText(), u"本次新增 1 张订单，共 4 张待审核，可以在下方双击对订单进行审核操作！"_s);
    poll();
    QCOMPARE(m_sounds.size(), 2);

    // Reviews on this workstation shorten the list and the label follows; the new one reviewed
    // leaves no new one.
    QVERIFY(f.db.adminExec(u"UPDATE House_TblOrderId SET cNew=1 WHERE cOrderId IN ('SD-LH-2','SD-NEW-6');"_s));
    emit f.ops->orderReviewed(u"sd-lh-2"_s);
    QCOMPARE(popup->labelText(), u"本次新增 1 张订单，共 3 张待审核，可以在下方双击对订单进行审核操作！"_s);
    emit f.ops->orderReviewed(u"SD-NEW-6"_s);
    QCOMPARE(popup->listedOrders(), QStringList({u"SD-XS-3"_s, u"SD-YG-1"_s}));
    // With the new order reviewed, nothing counts as new, and the label takes the form that gives
    // only the total.
    QCOMPARE(popup->labelText(), u"共 2 张订单待审核，可以在下方双击对订单进行审核操作！"_s);

    // Another workstation reviews one: the next keep-alive lists what still waits, quietly.
    QVERIFY(f.db.adminExec(u"UPDATE House_TblOrderId SET cNew=1 WHERE cOrderId='SD-XS-3';"_s));
    poll();
    QCOMPARE(popup->listedOrders(), QStringList({u"SD-YG-1"_s}));
    QCOMPARE(popup->labelText(), u"共 1 张订单待审核，可以在下方双击对订单进行审核操作！"_s);
    QVERIFY(!popup->isSinking());
    // And the last: the popup goes by itself.
    QVERIFY(f.db.adminExec(u"UPDATE House_TblOrderId SET cNew=1 WHERE cOrderId='SD-YG-1';"_s));
    // The poll finds nothing waiting, and the popup sinks without being acknowledged.
    poll();
    QVERIFY(popup->isSinking());
    QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 10000);
    QCOMPARE(m_sounds.size(), 2);

    // An order that waits again after its review is news again; Esc acknowledges as the button does.
    QVERIFY(f.db.adminExec(u"UPDATE House_TblOrderId SET cNew=0 WHERE cOrderId='SD-YG-1';"_s));
    poll();
    popup = f.popup();
    QVERIFY(popup);
    QCOMPARE(popup->labelText(), u"本次新增 1 张订单，可以在下方双击对订单进行审核操作！"_s);
    // Esc on the list acknowledges, so the next poll with the same order raises nothing.
    QTest::keyClick(popup->findChild<QTreeWidget *>(u"todoList"_s), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 10000);
    poll();
    QVERIFY(!f.popup());
    QCOMPARE(m_sounds.size(), 3);
    QVERIFY(rec.boxes().isEmpty());
    f.duties.reset();
}

void ReminderTest::doubleClickOpensTheOrder()
{
    ReminderFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addThreeWaitingOrders();
    f.duties->runReminder();
    auto *list = f.popup()->findChild<QTreeWidget *>(u"todoList"_s);
    QSignalSpy loaded(f.page.get(), &OrderPage::orderLoaded);
    QVERIFY(loaded.isValid());

    // A double click on an entry.
    QTreeWidgetItem *item = list->topLevelItem(1);
    const QPoint at = list->visualItemRect(item).center();
    // A single click precedes the double click, as with a real user, at the centre of the second
    // entry (XS-3).
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // The hook ran once: the order page was shown, loaded XS-3 once and filled its project name.
    QCOMPARE(f.orderPageShown, 1);
    QCOMPARE(f.page->header().orderNumber(), u"SD-XS-3"_s);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(f.page->field(OrderPage::Field::ProjectName)->currentText(), u"新世纪广场"_s);

    // Enter on another entry opens it and leaves the window where it is; Esc sends it away.
    list->setCurrentItem(list->topLevelItem(0));
    // Return opens the current entry, just as a double click does, and the popup stays where it
    // is.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(f.orderPageShown, 2);
    QCOMPARE(f.page->header().orderNumber(), u"SD-LH-2"_s);
    QVERIFY(!f.popup()->isSinking());
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(f.popup()->isSinking());
    f.duties.reset();
}

void ReminderTest::editedLinesAreNotDroppedUnasked_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No keeps the edited order") << int(MsgAnswer::No);
    QTest::newRow("Yes opens the chosen one") << int(MsgAnswer::Yes);
}

void ReminderTest::editedLinesAreNotDroppedUnasked()
{
    QFETCH(int, answer);
    ReminderFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addThreeWaitingOrders();
    f.addLine({.number = u"SD-YG-1"_s, .name = u"50系列平开窗框"_s, .code = u"GR50-01"_s, .size = 6, .itemNum = 24});
    QVERIFY(f.load(u"SD-YG-1"_s));
    f.page->lines().markEdited(1);
    f.duties->runReminder();
    MessageRecorder rec;
    rec.answer({answer});

    f.duties->openOrder(u"SD-LH-2"_s);
    QCOMPARE(rec.texts(), QStringList({u"当前表单数据已经修改，是否不保存继续打开订单？"_s}));
    QCOMPARE(rec.lastStyle(), int(MsgStyle::ExclamationYesNo));
    // With No, the page keeps SD-YG-1 with its row still changed and the hook does not run. With
    // Yes, SD-LH-2 is loaded and the hook runs once.
    const bool opened = answer == MsgAnswer::Yes;
    QCOMPARE(f.page->header().orderNumber(), opened ? u"SD-LH-2"_s : u"SD-YG-1"_s);
    QCOMPARE(f.page->lines().isRowChanged(1), !opened);
    QCOMPARE(f.orderPageShown, opened ? 1 : 0);
}

void ReminderTest::reviewEmptiesThePopup()
{
    ReminderFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addWaitingOrder(u"SD-YG-1"_s, u"阳光花园"_s, u"2026-05-01"_s);
    // Stored in lower case, to show that a review signal in another case still reaches it.
    f.addWaitingOrder(u"sd-lh-2"_s, u"绿湖小区"_s, u"2026-05-03"_s);
    f.duties->runReminder();
    TodoPopup *popup = f.popup();
    QVERIFY(popup);
    QPointer<TodoPopup> watched(popup);
    MessageRecorder rec;

    // Reviewed on the order page: the popup drops it (its number in any letter case).
    auto review = [&](const QString &number, int state) {
        QVERIFY(f.load(number));
        QComboBox *list = f.page->field(OrderPage::Field::Review);
        list->setCurrentIndex(state);
        rec.answer({MsgAnswer::Yes});
        emit list->activated(state);
    };
    review(u"SD-YG-1"_s, 1);
    QCOMPARE(rec.lastText(), u"审核订单成功！"_s);
    QCOMPARE(popup->listedOrders(), QStringList({u"sd-lh-2"_s}));
    QCOMPARE(popup->labelText(), u"本次新增 1 张订单，可以在下方双击对订单进行审核操作！"_s);
    QVERIFY(!popup->isSinking());
    // A number in different case, with a trailing note in parentheses, still matches the listed
    // order.
    emit f.ops->orderReviewed(u"SD-LH-2 (已删除)"_s);
    QVERIFY(popup->listedOrders().isEmpty());
    // The list is empty, so the popup sinks by itself.
    QVERIFY(popup->isSinking());
    QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 10000);
}

void ReminderTest::loginInTheShellStartsTheDuties()
{
    ShellFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addAccount(u"clerk"_s, u"clerk888"_s, u"李文员"_s, 2);
    f.addOrder({.number = u"SD-YG-1"_s, .project = u"阳光花园"_s, .dateReg = u"2026-05-01"_s});
    // A 30-second period in the config file, so the first tick shows countdown(29).
    IniFile(ConfigFiles::sysConfigPath(f.programDir())).setValue(u"Config"_s, u"ConnectTimes"_s, u"30"_s);
    ModalDriver driver;
    // The driver fills the login dialog when it opens (account, then password) and clicks the
    // login button.
    driver.then([](QDialog &d) {
        child<QComboBox>(&d, u"accountBox"_s)->setEditText(u"clerk"_s);
        child<QLineEdit>(&d, u"passwordBox"_s)->setText(u"clerk888"_s);
        child<QAbstractButton>(&d, u"loginButton"_s)->click();
        return d.result();
    });
    MessageRecorder rec;
    MainWindow w(f.programDir());
    w.setProgramEnder([] {});
    QVERIFY(w.startUp());

    // The reminder comes up once its query ends, the countdown runs, no update server is asked.
    BackgroundDuties *duties = w.backgroundDuties();
    // The popup appears only once the background reminder query after login has ended.
    QTRY_VERIFY(duties->todoPopup());
    QCOMPARE(duties->todoPopup()->listedOrders(), QStringList({u"SD-YG-1"_s}));
    QVERIFY(duties->keepAlive().isRunning());
    QVERIFY(!duties->updateCheck().isRunning());
    duties->keepAlive().tick();
    QCOMPARE(w.findChild<QLabel *>(u"statusPart2"_s)->text(), ::countdown(29));

    // A double click in the reminder brings the order page forward with that order.
    w.showPage(4);
    duties->openOrder(u"SD-YG-1"_s);
    QCOMPARE(w.tabs()->currentIndex(), 0);
    QCOMPARE(w.orderPage()->header().orderNumber(), u"SD-YG-1"_s);

    // Reviewing it on the order page empties the reminder.
    QComboBox *review = w.orderPage()->field(OrderPage::Field::Review);
    review->setCurrentIndex(1);
    rec.answer({MsgAnswer::Yes});
    emit review->activated(1);
    QCOMPARE(rec.lastText(), u"审核订单成功！"_s);
    QVERIFY(duties->todoPopup()->listedOrders().isEmpty());
    QVERIFY(duties->todoPopup()->isSinking());
    // Two boxes: the review confirmation answered Yes, and the success message.
    QCOMPARE(rec.boxes().size(), 2);
    // Hidden before cleanup checks that no window is left open.
    w.hide();
}

QTEST_MAIN(ReminderTest)
#include "tst_reminder.moc"
