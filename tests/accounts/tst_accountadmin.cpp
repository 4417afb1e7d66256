// The account window of an administrator: each change as the window makes it and what the server
// holds afterwards, the last enabled administrator kept whatever two administrators do at once,
// the refusal of an account below level 9, and a disabled account stopped at its next change.

#include <thread>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "accounts/accountadmin.h"
#include "accounts/accountcheck.h"
#include "accounts/accountswindow.h"
#include "accounts/login.h"
#include "app/shellfixture.h"
#include "orders/orderpagefixture.h"
#include "support/messagerecorder.h"
#include "support/windows.h"
#include "ui/reportlist.h"

using namespace Qt::StringLiterals;
using namespace AccountAdmin;

Q_DECLARE_METATYPE(ChangeOutcome)

namespace {

const QString AdminPassword = u"secret9"_s;
const QString ClerkPassword = u"secret1"_s;
// Fixed clock for every context that loggedInAs builds. Its milliseconds reappear in the
// edit-history timestamp that changes() compares, written after a colon.
const QDateTime Now(QDate(2026, 6, 1), QTime(9, 30, 0, 5));

/// Accounts from "id:level:state" entries separated by commas; every one has ClerkPassword but
/// admin01, which has AdminPassword and is named 管理员.
void addAccounts(ShellFixture &fx, const QString &spec)
{
    // Each entry needs three colon-separated parts: id, level and state. Names other than
    // admin01's end in the id's last character, so clerk01 is named 同事1 and admin02 同事2. These are
    // the names the expected history texts carry.
    for (const QString &entry : spec.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u':');
        const QString id = parts.at(0);
        const bool admin = id == u"admin01"_s;
        fx.addAccount(id, admin ? AdminPassword : ClerkPassword, admin ? u"管理员"_s : u"同事"_s + id.right(1),
                      parts.at(1).toInt(), parts.at(2).toInt());
    }
}

/// The context of an account that logged in through the login's own check.
AppContext loggedInAs(ShellFixture &fx, const QString &id, const QString &password)
{
    AppContext ctx;
    ctx.programDir = fx.programDir();
    ctx.db = &fx.db.session();
    ctx.clock = [] { return Now; };
    // The login check supplies the stored hash, name and level. So ctx.user holds the level
    // remembered at login, which refusedBelowLevelNine later makes differ from the server's.
    const LoginCheck login = CheckLogin(*ctx.db, id, password);
    ctx.user = {login.accountId, password, login.passwordHash, login.name, login.level};
    return ctx;
}

QString field(TestDatabase &db, const QString &id, const QString &column)
{
    // The column name is joined into the statement text, and every caller passes a fixed column
    // name; the id goes through Sql's %1 placeholder.
    return db.scalar(Sql(db.session(), u"SELECT "_s + column + u" FROM House_TblAccount WHERE cAccId=%1"_s, {id}));
}

QString enabledAdministrators(TestDatabase &db)
{
    // Level 9 or above with a positive state: the accounts the store must never let drop to zero.
    return db.scalar(u"SELECT COUNT(*) FROM House_TblAccount WHERE cLev>=9 AND cStatus>0"_s);
}

/// An extra connection to the test database, as another workstation holds one.
std::unique_ptr<DbSession> connectAnother(TestDatabase &db, bool asAdministrator = false)
{
    const TestServer &s = db.server();
    auto session = std::make_unique<DbSession>();
    const bool connected =
        asAdministrator ? session->Connect(s.host, s.adminUser, s.adminPassword, db.name(), s.port)
                        : session->Connect(s.host, s.user, s.password, db.name(), s.port);
    // A failed connection is only warned about and the session is returned anyway; callers check
    // isOpen() themselves.
    if (!connected)
        qWarning("cannot connect: %s", qPrintable(session->LastDbError()));
    return session;
}

} // namespace

class TestAccountAdmin : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void windowLists();
    void changes_data();
    void changes();
    void twoAdministratorsAtOnce_data();
    void twoAdministratorsAtOnce();
    void refusedBelowLevelNine();
    void disabledAccountStopsAtItsNextChange();
    void levelLines_data();
    void levelLines();
};

void TestAccountAdmin::windowLists()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    addAccounts(fx, u"admin01:9:1,clerk01:2:0"_s);
    QVERIFY(Seed::AddAccount(fx.db, {.id = u"new01"_s, .name = u"张'三\\丰"_s, .dateReg = u"2026-05-30 17:45:12:345"_s}));
    AppContext ctx = loggedInAs(fx, u"admin01"_s, AdminPassword);
    MessageRecorder boxes;
    AccountsWindow w(ctx);
    QVERIFY(w.refresh());
    ReportList *list = w.accountList();
    // Three rows: the two from addAccounts and new01, seeded with a name holding a quote and a
    // backslash. That name must reach the list unchanged, as checked at row 2.
    QCOMPARE(list->rowCount(), 3);
    QStringList headers;
    for (int c = 0; c < list->listModel()->columnCount(); ++c)
        headers << list->listModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(headers, (QStringList{u"帐号"_s, u"姓名"_s, u"权限等级"_s, u"状态"_s, u"注册日期"_s}));
    const QStringList clerk = {list->text(1, 0), list->text(1, 1), list->text(1, 2), list->text(1, 3), list->text(1, 4)};
    // State 0 shows as the disabled text, and the registration date is shown to the second.
    QCOMPARE(clerk, (QStringList{u"clerk01"_s, u"同事1"_s, u"2级"_s, u"禁用"_s, u"2026-01-01 08:00:00"_s}));
    QCOMPARE(list->text(2, 1), u"张'三\\丰"_s);
    // Level 0 shows with a marker that it still waits to be set, not as a bare level.
    QCOMPARE(list->text(2, 2), u"0级（待设置）"_s);
    QCOMPARE(list->text(2, 3), u"启用"_s);

    // Nothing selected: nothing to change.
    QVERIFY(!w.setLevelButton()->isEnabled());
    QVERIFY(!w.resetPasswordButton()->isEnabled());
    // Called directly, past the disabled button, setLevel still guards itself and asks for a
    // selection first.
    w.setLevel();
    QCOMPARE(boxes.lastText(), u"请先在帐号列表中选择一个帐号！"_s);

    // A selection shows the account's level and offers the state it does not have.
    QVERIFY(w.selectAccount(u"clerk01"_s));
    QCOMPARE(w.chosenLevel(), 2);
    QVERIFY(w.enableButton()->isEnabled());
    QVERIFY(!w.disableButton()->isEnabled());
    QVERIFY(w.selectAccount(u"new01"_s));
    // new01 at level 0 leaves no level button chosen, so setting a level asks for one.
    QCOMPARE(w.chosenLevel(), 0);
    w.setLevel();
    QCOMPARE(boxes.lastText(), u"请选择要设置的权限等级！"_s);

    // A header click sorts; the selection still names the same account.
    list->sortByHeader(2);
    QCOMPARE(w.selectedAccount(), u"new01"_s);
    w.levelButton(3)->click();
    // Cleared so that texts() holds only the message of this one change.
    boxes.clear();
    w.setLevelButton()->click();
    QCOMPARE(boxes.texts(), QStringList{u"帐号[new01]的权限等级已设置为3级。"_s});
    QCOMPARE(field(fx.db, u"new01"_s, u"cLev"_s), u"3"_s);
    QCOMPARE(w.selectedAccount(), u"new01"_s);

    // Every control can be found by its name, every input by an accessible name.
    for (QWidget *control : w.findChildren<QWidget *>()) {
        if (qobject_cast<QPushButton *>(control) || qobject_cast<QLineEdit *>(control)
            || qobject_cast<QRadioButton *>(control) || qobject_cast<ReportList *>(control)) {
            QVERIFY2(!control->objectName().isEmpty(), control->metaObject()->className());
            if (!qobject_cast<QAbstractButton *>(control))
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        }
    }
    QCOMPARE(w.newPasswordBox()->accessibleName(), u"新密码"_s);
    QCOMPARE(w.levelButton(9)->accessibleDescription(), LevelDescription(9));
}

void TestAccountAdmin::changes_data()
{
    QTest::addColumn<QString>("accounts");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("action"); // "level N", "enable", "disable", "disable, cancel", "password A B"
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("levelAfter");
    QTest::addColumn<int>("stateAfter");
    QTest::addColumn<QString>("history"); // the edit-history text; empty: none written

    // Refusal shown whenever a change would leave no enabled level-9 account. It names admin01,
    // the target of every row that expects it.
    const QString last = u"帐号[admin01]是唯一启用的9级帐号，不能降低它的权限或禁用它，否则将没有人能管理帐号。"_s;
    QTest::newRow("a new account gets level 2")
        << u"admin01:9:1,new01:0:1"_s << u"new01"_s << u"level 2"_s << u"帐号[new01]的权限等级已设置为2级。"_s << 2
        << 1 << u"帐号 new01[同事1] 的权限等级由0级改为2级。"_s;
    QTest::newRow("the same level again")
        << u"admin01:9:1,clerk01:2:1"_s << u"clerk01"_s << u"level 2"_s << u"帐号[clerk01]已经是2级。"_s << 2 << 1
        << QString();
    QTest::newRow("a second administrator")
        << u"admin01:9:1,clerk01:2:1"_s << u"clerk01"_s << u"level 9"_s << u"帐号[clerk01]的权限等级已设置为9级。"_s
        << 9 << 1 << u"帐号 clerk01[同事1] 的权限等级由2级改为9级。"_s;
    // In changes() the actor is always admin01, so here it acts on itself.
    QTest::newRow("the only administrator lowers itself")
        << u"admin01:9:1,clerk01:2:1"_s << u"admin01"_s << u"level 8"_s << last << 9 << 1 << QString();
    // admin02 is level 9 but state 0, so admin01 is still the only enabled administrator and
    // lowering it is refused.
    QTest::newRow("a disabled administrator does not count")
        << u"admin01:9:1,admin02:9:0"_s << u"admin01"_s << u"level 3"_s << last << 9 << 1 << QString();
    QTest::newRow("lowering itself beside another administrator")
        << u"admin01:9:1,admin02:9:1"_s << u"admin01"_s << u"level 3"_s << u"帐号[admin01]的权限等级已设置为3级。"_s
        << 3 << 1 << u"帐号 admin01[管理员] 的权限等级由9级改为3级。"_s;
    // Allowed because the enabled count stays at one; the target keeps its state 0.
    QTest::newRow("lowering a disabled administrator")
        << u"admin01:9:1,admin02:9:0"_s << u"admin02"_s << u"level 1"_s << u"帐号[admin02]的权限等级已设置为1级。"_s
        << 1 << 0 << u"帐号 admin02[同事2] 的权限等级由9级改为1级。"_s;
    QTest::newRow("disabling the only administrator")
        << u"admin01:9:1,admin02:9:0"_s << u"admin01"_s << u"disable"_s << last << 9 << 1 << QString();
    QTest::newRow("disabling another administrator")
        << u"admin01:9:1,admin02:9:1"_s << u"admin02"_s << u"disable"_s << u"帐号[admin02]已禁用。"_s << 9 << 0
        << u"帐号 admin02[同事2] 由启用改为禁用。"_s;
    // Cancel on the confirmation leaves the account as it was. The last text is the question
    // itself, with its CR LF break.
    QTest::newRow("disabling a clerk, answered Cancel")
        << u"admin01:9:1,clerk01:2:1"_s << u"clerk01"_s << u"disable, cancel"_s
        << u"确定要禁用帐号[clerk01]吗？\r\n禁用后该帐号不能再登录，已经登录的也不能再修改数据。"_s << 2 << 1 << QString();
    QTest::newRow("enabling a clerk")
        << u"admin01:9:1,clerk01:2:0"_s << u"clerk01"_s << u"enable"_s << u"帐号[clerk01]已启用。"_s << 2 << 1
        << u"帐号 clerk01[同事1] 由禁用改为启用。"_s;
    // The password holds a space and a quote. The action splits into four words, which changes()
    // joins back in pairs.
    QTest::newRow("a new password")
        << u"admin01:9:1,clerk01:2:1"_s << u"clerk01"_s << u"password new pw'1 new pw'1"_s
        << u"帐号[clerk01]的密码已重新设置。"_s << 2 << 1 << u"帐号 clerk01[同事1] 的密码由系统管理员重新设置。"_s;
    QTest::newRow("a new password of its own")
        << u"admin01:9:1"_s << u"admin01"_s << u"password 9secret 9secret"_s << u"帐号[admin01]的密码已重新设置。"_s
        << 9 << 1 << u"帐号 admin01[管理员] 的密码由系统管理员重新设置。"_s;
    // Refused as too short, so neither the hash nor the history changes.
    QTest::newRow("a password too short")
        << u"admin01:9:1,clerk01:2:1"_s << u"clerk01"_s << u"password pw1 pw1"_s << u"密码长度错误！"_s << 2 << 1
        << QString();
    QTest::newRow("a password typed differently")
        << u"admin01:9:1,clerk01:2:1"_s << u"clerk01"_s << u"password newpw1 newpw2"_s << u"重复输入密码不一致！"_s << 2
        << 1 << QString();
}

void TestAccountAdmin::changes()
{
    QFETCH(QString, accounts);
    QFETCH(QString, target);
    QFETCH(QString, action);
    QFETCH(QString, message);
    QFETCH(int, levelAfter);
    QFETCH(int, stateAfter);
    QFETCH(QString, history);

    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    addAccounts(fx, accounts);
    const QString oldHash = field(fx.db, target, u"cPwd"_s);
    AppContext ctx = loggedInAs(fx, u"admin01"_s, AdminPassword);
    QCOMPARE(ctx.user.Level, 9);
    MessageRecorder boxes;
    AccountsWindow w(ctx);
    QVERIFY(w.refresh());
    QVERIFY(w.selectAccount(target));

    QString newPassword;
    if (action.startsWith(u"level "_s)) {
        w.levelButton(action.mid(6).toInt())->click();
        w.setLevelButton()->click();
    } else if (action == u"enable"_s) {
        w.enableButton()->click();
    } else if (action.startsWith(u"disable"_s)) {
        // The answer is queued before the click, because disabling asks for confirmation in a box
        // that the recorder answers.
        boxes.answer({action.endsWith(u"cancel"_s) ? MsgAnswer::Cancel : MsgAnswer::Ok});
        w.disableButton()->click();
    } else {
        // mid(9) drops the "password " prefix. Two words are the new and the repeated password.
        // Four words are two passwords of two words each: "new pw'1 new pw'1" gives "new pw'1"
        // typed twice.
        const QStringList typed = action.mid(9).split(u' ');
        newPassword = typed.size() == 4 ? typed[0] + u' ' + typed[1] : typed[0];
        w.newPasswordBox()->setText(newPassword);
        w.repeatedPasswordBox()->setText(typed.size() == 4 ? typed[2] + u' ' + typed[3] : typed[1]);
        // Return in the repeat box submits the reset, so password rows click no button.
        QTest::keyClick(w.repeatedPasswordBox(), Qt::Key_Return);
    }
    QCOMPARE(boxes.lastText(), message);
    QCOMPARE(field(fx.db, target, u"cLev"_s), QString::number(levelAfter));
    QCOMPARE(field(fx.db, target, u"cStatus"_s), QString::number(stateAfter));
    // Whatever the row, at least one enabled administrator remains afterwards.
    QCOMPARE(enabledAdministrators(fx.db) != u"0"_s, true);

    // The list shows what the server holds.
    QCOMPARE(w.selectedAccount(), target);
    // Finds the target's row by its id, since the list shows the server's state after the change.
    const int row = [&] {
        for (int r = 0; r < w.accountList()->rowCount(); ++r)
            if (w.accountList()->text(r, 0) == target)
                return r;
        return -1;
    }();
    // The level text is cut at its first 级 to leave the number; for level 0 this also drops the
    // marker that follows.
    QCOMPARE(w.accountList()->text(row, 2).section(u'级', 0, 0), QString::number(levelAfter));
    QCOMPARE(w.accountList()->text(row, 3), stateAfter ? u"启用"_s : u"禁用"_s);

    // A change is recorded with who made it and when; a refused one leaves no trace.
    ResultSet rows;
    QVERIFY(fx.db.session().Query(u"SELECT * FROM House_TblEditOrderHistory"_s, &rows));
    // Exactly one history row for an accepted change. None for a refusal, a cancel or the same
    // level again.
    QCOMPARE(int(rows.RowCount()), history.isEmpty() ? 0 : 1);
    if (!history.isEmpty()) {
        // Account changes go to the order edit-history table, with the order id column holding the
        // account id behind a prefix.
        QCOMPARE(rows.text(u"cOrderId"_s), u"帐号:"_s + target);
        QCOMPARE(rows.text(u"cEditRole"_s), u"管理员"_s);
        QCOMPARE(rows.text(u"cDateEdit"_s), u"2026-06-01 09:30:00:005"_s);
        QCOMPARE(rows.text(u"cEditText"_s), history);
    }

    if (!action.startsWith(u"password"_s))
        return;
    const bool changed = !history.isEmpty();
    const QString hash = field(fx.db, target, u"cPwd"_s);
    // The hash changes only when the reset was accepted; a too-short or mistyped password leaves
    // the old one.
    QCOMPARE(hash != oldHash, changed);
    if (!changed)
        return;
    // The new password is stored as a hash and logs in; the old one no longer does.
    QVERIFY(hash.startsWith(u"$argon2id$"_s));
    QVERIFY(!hash.contains(newPassword));
    // The new-password box is emptied after a successful reset.
    QVERIFY(w.newPasswordBox()->text().isEmpty());
    const QString oldPassword = target == u"admin01"_s ? AdminPassword : ClerkPassword;
    QCOMPARE(CheckLogin(fx.db.session(), target, newPassword).outcome, LoginOutcome::Success);
    QCOMPARE(CheckLogin(fx.db.session(), target, oldPassword).outcome, LoginOutcome::NoMatch);
    // An administrator who changed its own password goes on working with it.
    if (target == u"admin01"_s)
        QVERIFY(CheckCurrentAccount(ctx, Operation::SetAccountLevel).passed());
}

void TestAccountAdmin::twoAdministratorsAtOnce_data()
{
    QTest::addColumn<bool>("disable");
    QTest::newRow("lowering each other") << false;
    QTest::newRow("disabling each other") << true;
}

void TestAccountAdmin::twoAdministratorsAtOnce()
{
    // Two administrators at two workstations each take the other's rights at the same moment.
    // A third connection holds the administrators' rows while both changes start, so that both
    // wait inside their transactions (the server lists both readings as running); then it lets
    // them go. Whichever runs first, one enabled
    // administrator remains.
    QFETCH(bool, disable);
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"adminA"_s, AdminPassword, u"甲"_s, 9);
    fx.addAccount(u"adminB"_s, AdminPassword, u"乙"_s, 9);
    auto stationA = connectAnother(fx.db);
    auto stationB = connectAnother(fx.db);
    auto holder = connectAnother(fx.db);
    auto watcher = connectAnother(fx.db, true);
    QVERIFY(stationA->isOpen() && stationB->isOpen() && holder->isOpen() && watcher->isOpen());
    // Connection ids let the watcher pick the two station sessions out of the process list.
    const auto connectionId = [](DbSession &db) {
        ResultSet id;
        return db.Query(u"SELECT CONNECTION_ID()"_s, &id) ? id.integerAt(0) : -1;
    };
    const qint64 idA = connectionId(*stationA), idB = connectionId(*stationB);

    // Three rounds, each starting again from both accounts at level 9, enabled, and with an empty
    // history, so the race runs more than once.
    for (int round = 0; round < 3; ++round) {
        QVERIFY(fx.db.exec(u"UPDATE House_TblAccount SET cLev=9, cStatus=1"_s));
        QVERIFY(fx.db.exec(u"DELETE FROM House_TblEditOrderHistory"_s));
        QVERIFY(holder->Query(u"START TRANSACTION"_s));
        // Inside the open transaction this locks the level-9 rows, so each station's own locking
        // read of them blocks until COMMIT.
        QVERIFY(holder->Query(u"SELECT cAccId FROM House_TblAccount WHERE cLev>=9 FOR UPDATE"_s));

        Change byA, byB;
        // Each station acts as itself against the other account: lowering it to 2, or disabling
        // it.
        const auto change = [disable](DbSession &db, const QString &actor, const QString &other) {
            const ChangeRequest request{actor, other, u"2026-06-01 09:30:00:000"_s};
            return disable ? SetEnabled(db, request, false) : SetLevel(db, request, 2);
        };
        std::thread a([&] { byA = change(*stationA, u"adminA"_s, u"adminB"_s); });
        std::thread b([&] { byB = change(*stationB, u"adminB"_s, u"adminA"_s); });
        // Both have started their transaction and sent the reading that locks the administrators' rows.
        const QString waitingSql = u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID IN (%1,%2) "
                                   u"AND COMMAND='Query' AND INFO LIKE '%FROM House_TblAccount WHERE cLev>=9%FOR UPDATE%'"_s
                                       .arg(idA)
                                       .arg(idB);
        // Waits up to 20000 ms for both locking reads to show as running queries. The result is
        // checked only after COMMIT and the joins, so a failed wait never leaves the threads
        // blocked on the held lock.
        const bool bothWaiting = QTest::qWaitFor(
            [&] {
                ResultSet waiting;
                return watcher->Query(waitingSql, &waiting) && waiting.integerAt(0) == 2;
            },
            20000);
        QVERIFY(holder->Query(u"COMMIT"_s));
        a.join();
        b.join();
        QVERIFY(bothWaiting);

        const QList<ChangeOutcome> outcomes = {byA.outcome, byB.outcome};
        // Exactly one change goes through. The other runs after it commits and finds its own actor
        // no longer an enabled level-9 account.
        QCOMPARE(outcomes.count(ChangeOutcome::Changed), 1);
        const ChangeOutcome refused = byA.outcome == ChangeOutcome::Changed ? byB.outcome : byA.outcome;
        // The second finds its own rights gone: it is no administrator any more.
        QCOMPARE(refused, ChangeOutcome::ActorRefused);
        QCOMPARE(enabledAdministrators(fx.db), u"1"_s);
        // Only the accepted change writes history.
        QCOMPARE(fx.db.scalar(u"SELECT COUNT(*) FROM House_TblEditOrderHistory"_s), u"1"_s);
    }
}

void TestAccountAdmin::refusedBelowLevelNine()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    addAccounts(fx, u"admin01:9:1,clerk01:3:1,new01:0:1"_s);
    MessageRecorder boxes;
    // driver.opened lists the windows opened as modal dialogs, and then() gives the code run
    // inside them.
    ModalDriver driver;

    // Remembered at login: the window does not open.
    AppContext clerk = loggedInAs(fx, u"clerk01"_s, ClerkPassword);
    // clerk01 remembered level 3 at login, so the window is refused before it is built.
    OpenAccountsWindow(clerk, nullptr);
    QCOMPARE(boxes.texts(), QStringList{u"帐号权限不足，无法管理帐号！"_s});
    QVERIFY(driver.opened.isEmpty());

    // An administrator lowered on the server since its login: the window does not open either.
    AppContext admin = loggedInAs(fx, u"admin01"_s, AdminPassword);
    // The remembered level is still 9 but the server now holds 8; opening re-reads the account and
    // refuses.
    QVERIFY(fx.db.exec(u"UPDATE House_TblAccount SET cLev=8 WHERE cAccId='admin01'"_s));
    boxes.clear();
    OpenAccountsWindow(admin, nullptr);
    QCOMPARE(boxes.texts(), QStringList{u"帐号权限不足，无法管理帐号！"_s});
    QVERIFY(driver.opened.isEmpty());

    // Lowered while its window is open: every change reads the account again and stops.
    QVERIFY(fx.db.exec(u"UPDATE House_TblAccount SET cLev=9 WHERE cAccId='admin01'"_s));
    driver.then([&](QDialog &d) {
        auto &w = static_cast<AccountsWindow &>(d);
        // The QVERIFYs sit in lambdas because on failure QVERIFY returns from the function it is
        // in, and this handler must return an int.
        [&] { QVERIFY(w.selectAccount(u"new01"_s)); }();
        [&] { QVERIFY(fx.db.exec(u"UPDATE House_TblAccount SET cLev=2 WHERE cAccId='admin01'"_s)); }();
        // After the drop to level 2, both the level change and the password reset re-read the
        // account and give the level refusal.
        w.levelButton(9)->click();
        w.setLevelButton()->click();
        w.newPasswordBox()->setText(u"takeover1"_s);
        w.repeatedPasswordBox()->setText(u"takeover1"_s);
        w.resetPasswordButton()->click();
        // Back at 9 but disabled: the third attempt now gets the disabled refusal instead, which
        // is the third expected text.
        [&] { QVERIFY(fx.db.exec(u"UPDATE House_TblAccount SET cLev=9, cStatus=0 WHERE cAccId='admin01'"_s)); }();
        w.levelButton(9)->click();
        w.setLevelButton()->click();
        return int(QDialog::Rejected);
    });
    boxes.clear();
    OpenAccountsWindow(admin, nullptr);
    QCOMPARE(driver.opened, QStringList{u"AccountsWindow"_s});
    QCOMPARE(boxes.texts(), (QStringList{u"帐号权限不足，无法管理帐号！"_s, u"帐号权限不足，无法管理帐号！"_s,
                                         u"帐号已被禁用，无法操作！"_s}));
    // new01 keeps level 0 and its original password, so none of the three attempts reached the
    // store.
    QCOMPARE(field(fx.db, u"new01"_s, u"cLev"_s), u"0"_s);
    QVERIFY(VerifyPassword(field(fx.db, u"new01"_s, u"cPwd"_s), ClerkPassword));

    // The store checks the acting account on its own, inside the change.
    DbSession &db = fx.db.session();
    const ChangeRequest byClerk{u"clerk01"_s, u"clerk01"_s, u"2026-06-01 09:30:00:000"_s};
    // clerk01 at level 3 is refused even when it acts on its own account.
    QCOMPARE(SetLevel(db, byClerk, 9).outcome, ChangeOutcome::ActorRefused);
    QCOMPARE(SetPassword(db, {u"clerk01"_s, u"admin01"_s, byClerk.timestamp}, HashPassword(u"mine1"_s)).outcome,
             ChangeOutcome::ActorRefused);
    QCOMPARE(SetEnabled(db, {u"admin01"_s, u"new01"_s, byClerk.timestamp}, false).outcome,
             ChangeOutcome::ActorRefused); // admin01 is disabled now
    QCOMPARE(field(fx.db, u"clerk01"_s, u"cLev"_s), u"3"_s);
    QCOMPARE(fx.db.scalar(u"SELECT COUNT(*) FROM House_TblEditOrderHistory"_s), u"0"_s);
    // An account that is not there.
    QVERIFY(fx.db.exec(u"UPDATE House_TblAccount SET cStatus=1 WHERE cAccId='admin01'"_s));
    // With admin01 enabled again, a target that is not in the table gives NotFound, not a refusal.
    QCOMPARE(SetLevel(db, {u"admin01"_s, u"nobody"_s, byClerk.timestamp}, 2).outcome, ChangeOutcome::NotFound);
}

void TestAccountAdmin::disabledAccountStopsAtItsNextChange()
{
    // A clerk at work on the order page; the administrator disables the clerk's account at
    // another workstation. The clerk's next change is refused, and the next login too.
    OrderPageFixture f(2);
    REQUIRE_TEST_DB(f.db);
    QVERIFY(Seed::AddAccount(f.db, {.id = u"admin01"_s, .passwordHash = ShellFixture::hashOf(AdminPassword),
                                    .name = u"管理员"_s, .level = 9}));
    AppContext admin;
    admin.db = &f.db.session();
    admin.user = {u"admin01"_s, AdminPassword, QString(), u"管理员"_s, 9};
    MessageRecorder boxes;

    // Fills every header field and queues Yes for the save confirmation. The same steps run before
    // and after the disabling, so only the account differs.
    auto storeHeader = [&](const QString &number) {
        f.field(OrderPage::Field::ProjectName)->setEditText(u"海悦城"_s);
        f.field(OrderPage::Field::ProductName)->setEditText(u"门窗"_s);
        f.field(OrderPage::Field::OrderId)->setEditText(number);
        f.field(OrderPage::Field::MakePeople)->setEditText(u"李工"_s);
        f.field(OrderPage::Field::Manufactor)->setEditText(u"坚美"_s);
        f.field(OrderPage::Field::DateReg)->setEditText(u"2026-05-06"_s);
        boxes.answer({MsgAnswer::Yes});
        f.page->storeNewHeader();
    };
    storeHeader(u"SD-1"_s);
    QCOMPARE(boxes.lastText(), u"保存订单主体信息成功！"_s);

    {
        AccountsWindow w(admin);
        QVERIFY(w.refresh());
        // The clerk account the order page is logged in as; the messages below show that its id is
        // clerk.
        QVERIFY(w.selectAccount(f.ctx.user.AccountId));
        boxes.answer({MsgAnswer::Ok});
        w.disableButton()->click();
        QCOMPARE(boxes.lastText(), u"帐号[clerk]已禁用。"_s);
    }

    // The page still holds its login context. Storing re-reads the account and refuses it as
    // disabled.
    storeHeader(u"SD-2"_s);
    QCOMPARE(boxes.lastText(), u"帐号已被禁用，无法操作！"_s);
    // Only the order stored before the disabling is on the server.
    QCOMPARE(f.db.scalar(u"SELECT GROUP_CONCAT(cOrderId) FROM House_TblOrderId"_s), u"SD-1"_s);
    // A known password is stored so that the login check gets past the password match and reports
    // Disabled.
    QVERIFY(f.db.exec(Sql(f.db.session(), u"UPDATE House_TblAccount SET cPwd=%1 WHERE cAccId='clerk'"_s,
                          {ShellFixture::hashOf(u"pw"_s)})));
    QCOMPARE(CheckLogin(f.db.session(), u"clerk"_s, u"pw"_s).outcome, LoginOutcome::Disabled);
}

void TestAccountAdmin::levelLines_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("line");
    QTest::newRow("0") << 0 << u"等待系统管理员设置权限，不能登录"_s;
    QTest::newRow("1") << 1 << u"可以登录和查询，另可修改领料单、编辑领料单明细、在留言板留言"_s;
    QTest::newRow("2") << 2
                       << u"1级的全部权限，另可录入订单、打印订单、修改订单、审核订单、录入新领料单、接收新订单提醒、修改订单状态"_s;
    QTest::newRow("3") << 3 << u"2级的全部权限，另可删除订单、恢复被删除的订单"_s;
    QTest::newRow("4") << 4 << u"3级的全部权限，另可修改已到数量"_s;
    // Levels 5 to 8 add no operation here, so their line refers to level 4.
    QTest::newRow("5") << 5 << u"与4级相同"_s;
    QTest::newRow("8") << 8 << u"与4级相同"_s;
    QTest::newRow("9") << 9 << u"4级的全部权限，另可永久性删除订单、删除领料单、修改初始订单号、修改服务器参数、管理帐号"_s;
}

void TestAccountAdmin::levelLines()
{
    // Each line follows the rules: every operation is named on the line of its lowest level,
    // and an account of that level is let through while one a level lower is refused.
    QFETCH(int, level);
    QFETCH(QString, line);
    QCOMPARE(LevelDescription(level), line);
    // One task for each of levels 1 to 4 and two for level 9, written as they appear after 另可 on a
    // line.
    const struct { Operation op; const char16_t *task; } named[] = {
        {Operation::PostMessage, u"在留言板留言"},        {Operation::StoreOrderHeader, u"录入订单"},
        {Operation::SoftDeleteOrder, u"删除订单"},        {Operation::EditArrivedQuantity, u"修改已到数量"},
        {Operation::PermanentDeleteOrder, u"永久性删除订单"}, {Operation::SetAccountLevel, u"管理帐号"},
    };
    for (const auto &n : named) {
        const bool onThisLine = RequiredLevel(n.op) == level;
        // The text after 另可 is split on 、, and the task must be a whole item. For level 3 the
        // items are 删除订单 and 恢复被删除的订单, so SoftDeleteOrder matches and 永久性删除订单 does not. A line
        // without 另可 names no task.
        QCOMPARE(line.contains(u"另可"_s) && line.section(u"另可"_s, 1).split(u'、').contains(QString::fromUtf16(n.task)),
                 onThisLine);
        if (onThisLine)
            QVERIFY(LevelAllows(level, n.op) && !LevelAllows(level - 1, n.op));
    }
    QCOMPARE(GatingForLevel(level).accountAdmin, level >= 9);
}

QTEST_MAIN(TestAccountAdmin)
#include "tst_accountadmin.moc"
