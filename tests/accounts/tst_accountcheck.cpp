// Guarded operations re-read the logged-in account: each refusal in its order, with its text.

#include <QTest>

#include "support/windows.h"
#include "accounts/accountcheck.h"
#include "accounts/login.h"
#include "ui/appcontext.h"
#include "app/shellfixture.h"
#include "support/messagerecorder.h"

// Declared so that QFETCH can carry these enums through the data rows.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(AccountCheckOutcome)

class TestAccountCheck : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void freshChecks_data();
    void freshChecks();
    void refusalIsShownToItsOwner();
    void loginGating_data();
    void loginGating();
};

void TestAccountCheck::freshChecks_data()
{
    QTest::addColumn<Operation>("op");
    QTest::addColumn<int>("loginLevel");
    QTest::addColumn<QString>("change"); // what happens on the server after the login
    QTest::addColumn<AccountCheckOutcome>("outcome");
    QTest::addColumn<QString>("message");
    // The expected box style, compared only when a message is expected: 48 on most rows, 16 on one
    // and 0 on the failed statement.
    QTest::addColumn<int>("style");

    using O = Operation;
    using R = AccountCheckOutcome;
    QTest::newRow("review, unchanged") << O::ReviewOrder << 2 << QString() << R::Passed << QString() << 48;
    // A new hash of the same password still passes, so the check compares the remembered password,
    // not the stored hash.
    QTest::newRow("review, same password hashed again") << O::ReviewOrder << 2 << u"rehash"_s << R::Passed << QString() << 48;
    // Refused on the level that ctx.user remembers, while the server is unchanged.
    QTest::newRow("review, cached level 1") << O::ReviewOrder << 1 << QString() << R::CachedLevelTooLow
                                            << u"帐号权限不足，无法审核新订单！"_s << 48;
    QTest::newRow("review, password changed") << O::ReviewOrder << 2 << u"password"_s << R::NoAccount
                                              << u"用户名不存在或密码错误！"_s << 48;
    QTest::newRow("review, disabled") << O::ReviewOrder << 2 << u"status 0"_s << R::Disabled
                                      << u"帐号已被禁用，无法操作！"_s << 48;
    // Both lowered and disabled: review reports the level first, while header modification below
    // reports the state first.
    QTest::newRow("review, level 1 and disabled: level first")
        << O::ReviewOrder << 2 << u"level 1, status 0"_s << R::LevelTooLow << u"帐号权限不足，无法审核新订单！"_s << 48;
    // Dropping the table makes the reading fail. The message starts with the operation's failure
    // text and the server's error follows, so only the prefix is fixed.
    QTest::newRow("review, statement fails") << O::ReviewOrder << 2 << u"drop"_s << R::QueryFailed
                                             << u"审核新订单失败！\r\n"_s << 0;
    QTest::newRow("permanent deletion, lowered to 2")
        << O::PermanentDeleteOrder << 9 << u"level 2"_s << R::LevelTooLow << u"权限不足，无法永久性删除订单！"_s << 48;
    QTest::newRow("permanent deletion, password changed")
        << O::PermanentDeleteOrder << 9 << u"password"_s << R::NoAccount << u"验证登录用户名和密码不匹配！"_s << 48;
    // For header modification a missing row reads as disabled, while line modification below
    // reports it as no account.
    QTest::newRow("header modification, row gone reads as disabled")
        << O::ModifyOrderHeader << 5 << u"delete"_s << R::Disabled << u"帐号已被禁用，无法修改主体信息。"_s << 48;
    QTest::newRow("header modification, disabled and level 1: state first")
        << O::ModifyOrderHeader << 5 << u"level 1, status 0"_s << R::Disabled << u"帐号已被禁用，无法修改主体信息。"_s << 48;
    QTest::newRow("header modification, level 1")
        << O::ModifyOrderHeader << 5 << u"level 1"_s << R::LevelTooLow << u"帐号权限不足，无法修改主体信息。"_s << 48;
    // A disabled account changes no order, whatever its level.
    QTest::newRow("line modification, disabled")
        << O::ModifyOrderLines << 3 << u"status 0"_s << R::Disabled << u"帐号已被禁用，无法操作！"_s << 48;
    QTest::newRow("line modification, level 1")
        << O::ModifyOrderLines << 3 << u"level 1"_s << R::LevelTooLow
        << u"修改失败，帐号权限等级不足，请联系系统管理员。"_s << 48;
    QTest::newRow("line modification, row gone")
        << O::ModifyOrderLines << 3 << u"delete"_s << R::NoAccount << u"修改失败！\r\n登录用户名和密码不匹配！"_s << 48;
    QTest::newRow("initial number, password changed")
        << O::ResetInitialOrderNumber << 9 << u"password"_s << R::NoAccount
        << u"修改失败，找不到对应帐号，或密码错误！"_s << 48;
    QTest::newRow("initial number, disabled") << O::ResetInitialOrderNumber << 9 << u"status 0"_s << R::Disabled
                                              << u"修改失败，帐号已被禁用！"_s << 48;
    QTest::newRow("initial number, level 8") << O::ResetInitialOrderNumber << 9 << u"level 8"_s << R::LevelTooLow
                                             << u"修改失败，权限不足！"_s << 48;
    QTest::newRow("requisition deletion, cached level 8")
        << O::DeleteRequisition << 8 << QString() << R::CachedLevelTooLow << u"权限不足！"_s << 16;
    QTest::newRow("soft deletion, cached level 2")
        << O::SoftDeleteOrder << 2 << QString() << R::CachedLevelTooLow << u"帐号权限不足！"_s << 48;
    QTest::newRow("soft deletion, lowered to 2 on the server")
        << O::SoftDeleteOrder << 3 << u"level 2"_s << R::LevelTooLow << u"帐号权限不足！"_s << 48;
    QTest::newRow("storing a header, lowered to 1 on the server")
        << O::StoreOrderHeader << 2 << u"level 1"_s << R::LevelTooLow << u"帐号权限不足！"_s << 48;
    // Passes. The row name is compared only when the operation's rule re-reads the account.
    QTest::newRow("restoring, level 3") << O::RestoreOrder << 3 << QString() << R::Passed << QString() << 48;
}

void TestAccountCheck::freshChecks()
{
    QFETCH(Operation, op);
    QFETCH(int, loginLevel);
    QFETCH(QString, change);
    QFETCH(AccountCheckOutcome, outcome);
    QFETCH(QString, message);
    QFETCH(int, style);

    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"worker01"_s, u"secret1"_s, u"赵审核"_s, loginLevel);
    AppContext ctx;
    ctx.db = &fx.db.session();
    const LoginCheck login = CheckLogin(*ctx.db, u"worker01"_s, u"secret1"_s);
    QCOMPARE(login.outcome, LoginOutcome::Success);
    ctx.user = {u"worker01"_s, u"secret1"_s, login.passwordHash, login.name, login.level};

    // Each change applies to every account row, and worker01 is the only one. Parts are applied in
    // order, so "level 1, status 0" does both.
    for (const QString &part : change.split(u", "_s, Qt::SkipEmptyParts)) {
        DbSession &db = fx.db.session();
        if (part.startsWith(u"level "_s))
            QVERIFY(fx.db.exec(u"UPDATE House_TblAccount SET cLev="_s + part.mid(6) + u";"_s));
        else if (part == u"status 0"_s)
            QVERIFY(fx.db.exec(u"UPDATE House_TblAccount SET cStatus=0;"_s));
        else if (part == u"password"_s || part == u"rehash"_s)
            QVERIFY(fx.db.exec(Sql(db, u"UPDATE House_TblAccount SET cPwd=%1;"_s,
                                   {HashPassword(part == u"rehash"_s ? u"secret1"_s : u"changed1"_s)})));
        else if (part == u"delete"_s)
            QVERIFY(fx.db.exec(u"DELETE FROM House_TblAccount;"_s));
        else if (part == u"drop"_s)
            QVERIFY(fx.db.adminExec(u"DROP TABLE House_TblAccount;"_s));
    }

    const AccountCheck check = CheckCurrentAccount(ctx, op);
    QCOMPARE(check.outcome, outcome);
    if (outcome == AccountCheckOutcome::QueryFailed) {
        QVERIFY(check.message.startsWith(message));
        QVERIFY(check.message.size() > message.size()); // the server's text follows
    } else {
        QCOMPARE(check.message, message);
    }
    if (!message.isEmpty())
        QCOMPARE(check.style, style);
    // An operation whose rule does not re-read the account passes without a row, so there is no
    // name to compare.
    if (outcome == AccountCheckOutcome::Passed && !RuleFor(op).verifyAccount)
        return;
    if (outcome == AccountCheckOutcome::Passed)
        QCOMPARE(check.row.name, u"赵审核"_s);
    // No text, refusal or not, may carry the password.
    QVERIFY(!check.message.contains(u"secret1"_s));
}

void TestAccountCheck::refusalIsShownToItsOwner()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"worker01"_s, u"secret1"_s, u"赵"_s, 9);
    AppContext ctx;
    ctx.db = &fx.db.session();
    // The remembered password is wrong, so the re-read account does not match.
    ctx.user = {u"worker01"_s, u"wrong"_s, QString(), u"赵"_s, 9};
    QWidget owner;
    MessageRecorder boxes;
    // One refusal box, owned by the widget that was passed in.
    QVERIFY(!VerifyCurrentAccount(ctx, &owner, Operation::PermanentDeleteOrder));
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().owner, &owner);
    QCOMPARE(boxes.lastText(), u"验证登录用户名和密码不匹配！"_s);

    ctx.user.Password = u"secret1"_s;
    QVERIFY(VerifyCurrentAccount(ctx, &owner, Operation::PermanentDeleteOrder));
    // The overload that takes a plain level also passes for a level-9 account. Neither pass adds a
    // box.
    QVERIFY(VerifyCurrentAccount(ctx, &owner, 9));
    QCOMPARE(boxes.boxes().size(), 1);
}

void TestAccountCheck::loginGating_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("orderButtons");
    QTest::addColumn<bool>("softDelete");
    QTest::addColumn<bool>("permanentDelete");
    QTest::newRow("1") << 1 << false << false << false;
    QTest::newRow("2") << 2 << true << false << false;
    QTest::newRow("3") << 3 << true << true << false;
    QTest::newRow("8") << 8 << true << true << false;
    QTest::newRow("9") << 9 << true << true << true;
    // Levels above 9 keep every right of level 9.
    QTest::newRow("12") << 12 << true << true << true;
}

void TestAccountCheck::loginGating()
{
    QFETCH(int, level);
    QFETCH(bool, orderButtons);
    QFETCH(bool, softDelete);
    QFETCH(bool, permanentDelete);
    const LoginGating g = GatingForLevel(level);
    QCOMPARE(g.orderButtons, orderButtons);
    QCOMPARE(g.softDeleteMenus, softDelete);
    QCOMPARE(g.permanentDelete, permanentDelete);
    // Levels 4 and 2 are the lowest for these two operations.
    QCOMPARE(LevelAllows(level, Operation::EditArrivedQuantity), level >= 4);
    QCOMPARE(LevelAllows(level, Operation::ReminderAfterLogin), level >= 2);
}

QTEST_MAIN(TestAccountCheck)
#include "tst_accountcheck.moc"
