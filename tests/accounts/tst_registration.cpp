// Registration: the field rules in their order, the availability check, and what is stored.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/windows.h"
#include "accounts/accountstore.h"
#include "accounts/loginwindow.h"
#include "accounts/registerwindow.h"
#include "accounts/registration.h"
#include "ui/appcontext.h"
#include "app/shellfixture.h"
#include "support/messagerecorder.h"

namespace {

// Fills the six fields in the order of RegistrationInput's members, the order valid() also uses
// for its positional initializer.
void fill(QDialog &w, const RegistrationInput &in)
{
    child<QLineEdit>(&w, u"accountEdit"_s)->setText(in.account);
    child<QLineEdit>(&w, u"passwordEdit"_s)->setText(in.password);
    child<QLineEdit>(&w, u"repeatedPasswordEdit"_s)->setText(in.repeatedPassword);
    child<QLineEdit>(&w, u"nameEdit"_s)->setText(in.name);
    child<QLineEdit>(&w, u"codeEdit"_s)->setText(in.securityCode);
    child<QLineEdit>(&w, u"repeatedCodeEdit"_s)->setText(in.repeatedCode);
}

RegistrationInput valid()
{
    // Passes every rule; each test row changes one field of it so that only one rule can fail.
    return {u"newuser"_s, u"pw123"_s, u"pw123"_s, u"张三丰"_s, u"a1b2c3"_s, u"a1b2c3"_s};
}

} // namespace

class TestRegistration : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void rules_data();
    void rules();
    void availability();
    void registerStoresHashes();
    void successFillsTheLoginWindow();
    void sameIdStoredMeanwhile();
};

void TestRegistration::rules_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    QTest::newRow("valid") << QString() << QString() << QString();
    // Worked examples: ids count in bytes with a Chinese character as two and spaces left out, so
    // "ab cde" counts 5 and passes, 4 or 21 fail, and ten Chinese characters make 20 and pass.
    QTest::newRow("id of 4") << u"account"_s << u"abcd"_s << u"用户名长度错误！"_s;
    QTest::newRow("id with a space counts 5") << u"account"_s << u"ab cde"_s << QString();
    QTest::newRow("id of 21") << u"account"_s << QString(21, u'a') << u"用户名长度错误！"_s;
    QTest::newRow("id of 10 Chinese = 20 bytes") << u"account"_s << QString(10, u'门') << QString();
    QTest::newRow("password of 4") << u"password"_s << u"pw12"_s << u"密码长度错误！"_s;
    // The repeated password must match exactly; one extra space is enough to be refused.
    QTest::newRow("repeat differs by a space") << u"repeatedPassword"_s << u"pw123 "_s << u"重复输入密码不一致！"_s;
    // The name fails at 2 bytes (one Chinese character) and at 13 bytes.
    QTest::newRow("name of 1 Chinese") << u"name"_s << u"张"_s << u"姓名长度输入错误！"_s;
    QTest::newRow("name of 13 bytes") << u"name"_s << QString(13, u'x') << u"姓名长度输入错误！"_s;
    // The code "12 456" counts 5 without its space and is too short, while "安全码" counts 6 and
    // passes the length rule, only to fail the repeat rule.
    QTest::newRow("code with a space counts 5") << u"code"_s << u"12 456"_s << u"安全码长度错误！"_s;
    QTest::newRow("code of 3 Chinese = 6 bytes") << u"code"_s << u"安全码"_s << u"重复输入安全码不一致！"_s;
    QTest::newRow("repeated code differs") << u"repeatedCode"_s << u"a1b2c4"_s << u"重复输入安全码不一致！"_s;
}

void TestRegistration::rules()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    RegistrationInput in = valid();
    if (field == u"account"_s) in.account = value;
    // Both password fields are set so that only the length rule can refuse them.
    if (field == u"password"_s) in.password = in.repeatedPassword = value;
    if (field == u"repeatedPassword"_s) in.repeatedPassword = value;
    if (field == u"name"_s) in.name = value;
    if (field == u"code"_s) in.securityCode = value;
    if (field == u"repeatedCode"_s) in.repeatedCode = value;
    // RegistrationRefusal returns the message of the first rule that fails, or an empty string
    // when every rule passes.
    QCOMPARE(RegistrationRefusal(in), message);
}

void TestRegistration::availability()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"taken1"_s, u"secret1"_s, u"某某"_s, 2);
    AppContext ctx;
    ctx.db = &fx.db.session();
    MessageRecorder boxes;
    RegisterWindow w(ctx, nullptr);
    auto *id = child<QLineEdit>(&w, u"accountEdit"_s);
    auto *check = child<QPushButton>(&w, u"checkButton"_s);
    // The check button stays disabled while the id is empty or blank.
    QVERIFY(!check->isEnabled());
    id->setText(u"   "_s);
    QVERIFY(!check->isEnabled());

    // Tab runs down the form, the check button right after the id.
    QStringList tabOrder;
    // Walks the focus chain from the id field back to itself and keeps only widgets that take Tab
    // focus.
    for (QWidget *f = id->nextInFocusChain(); f != id; f = f->nextInFocusChain())
        if (f->focusPolicy() & Qt::TabFocus)
            tabOrder << f->objectName();
    QCOMPARE(tabOrder, (QStringList{u"checkButton"_s, u"passwordEdit"_s, u"repeatedPasswordEdit"_s, u"nameEdit"_s,
                                    u"codeEdit"_s, u"repeatedCodeEdit"_s, u"registerButton"_s}));

    // Each id gets its own message: 4 characters is too short, "myselect" holds a refused word,
    // "tak en1" matches the taken id once its space is left out, and only "fresh 01" is free
    // (style 64).
    const struct { QString id; QString message; int style; } cases[] = {
        {u"abcd"_s, u"帐号长度不符合！"_s, 48},
        {u"myselect"_s, u"帐号有特殊字符，请修改后再试！"_s, 48},
        {u"tak en1"_s, u"此帐号已被占用，请重新选择一个新帐号。"_s, 48},
        {u"fresh 01"_s, u"恭喜！此帐号可用！"_s, 64},
    };
    for (const auto &c : cases) {
        id->setText(c.id);
        QVERIFY(check->isEnabled());
        check->click();
        QCOMPARE(boxes.lastText(), c.message);
        QCOMPARE(boxes.lastStyle(), c.style);
        QCOMPARE(boxes.boxes().last().owner, &w);
    }
    // The free id is now fixed for this registration.
    QVERIFY(!id->isEnabled());
    QVERIFY(!check->isEnabled());
}

void TestRegistration::registerStoresHashes()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"taken1"_s, u"secret1"_s, u"某某"_s, 2);
    AppContext ctx;
    ctx.db = &fx.db.session();
    // A fixed clock makes the stored registration date predictable down to the milliseconds.
    ctx.clock = [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3, 45)); };
    MessageRecorder boxes;

    {   // Refusals leave the fields for correction; the existence test is repeated by "立即注册".
        RegisterWindow w(ctx, nullptr);
        RegistrationInput in = valid();
        in.account = u"tak en1"_s;
        fill(w, in);
        // Registering checks for the id again, with a message of its own that differs from the
        // check button's.
        child<QPushButton>(&w, u"registerButton"_s)->click();
        QCOMPARE(boxes.lastText(), u"此帐号已存在，请重试！"_s);
        QCOMPARE(child<QLineEdit>(&w, u"accountEdit"_s)->text(), u"tak en1"_s);
        in.account = u"abcd"_s;
        fill(w, in);
        child<QPushButton>(&w, u"registerButton"_s)->click();
        QCOMPARE(boxes.lastText(), u"用户名长度错误！"_s);
        // Neither refusal stored a row; only the fixture's account is there.
        QCOMPARE(fx.db.scalar(u"SELECT COUNT(*) FROM House_TblAccount;"_s), u"1"_s);
    }

    // An id holding a word the availability check refuses is still accepted here; quotes are kept.
    RegisterWindow w(ctx, nullptr);
    RegistrationInput in = valid();
    // The stored id loses its space but keeps its quote ("select'1"); the password keeps its
    // quote, backslash and space as typed.
    in.account = u"sel ect'1"_s;
    in.password = in.repeatedPassword = u"p'w\\1 x"_s;
    fill(w, in);
    child<QPushButton>(&w, u"registerButton"_s)->click();
    QCOMPARE(boxes.lastText(), u"注册成功！帐号需要系统管理员设置权限后才能登录。\r\n请牢记注册信息。"_s);
    QCOMPARE(boxes.lastStyle(), 64);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(w.registeredAccount(), u"select'1"_s);
    QCOMPARE(w.registeredPassword(), u"p'w\\1 x"_s);

    ResultSet row;
    // The quote is doubled in the query so that the literal matches "select'1".
    QVERIFY(fx.db.session().Query(u"SELECT * FROM House_TblAccount WHERE cAccId='select''1';"_s, &row));
    QCOMPARE(row.RowCount(), 1u);
    QCOMPARE(row.text(u"cName"_s), u"张三丰"_s);
    QCOMPARE(row.text(u"cDateReg"_s), u"2026-03-07 09:05:03:045"_s);
    QCOMPARE(row.integer(u"cLev"_s), 0); // waits for an administrator
    // Neither secret is stored as typed.
    QVERIFY(row.text(u"cPwd"_s).startsWith(u"$argon2id$"_s));
    QVERIFY(VerifyPassword(row.text(u"cPwd"_s), u"p'w\\1 x"_s));
    QVERIFY(row.text(u"c2ndPwd"_s).startsWith(u"$argon2id$"_s));
    QVERIFY(VerifyPassword(row.text(u"c2ndPwd"_s), u"a1b2c3"_s));
}

void TestRegistration::sameIdStoredMeanwhile()
{
    // Two workstations pass the existence test for the same id; the second insert is refused by
    // the id's unique key and reads as "already exists", not as a failure with the server's text.
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    DbSession &db = fx.db.session();
    // Inserts the same id with the same values each time it is called, as two workstations would.
    const auto insert = [&] {
        return AccountStore::InsertAccount(db, u"twice01"_s, u"$argon2id$a"_s, u"甲"_s, u"$argon2id$b"_s,
                                           u"2026-03-07 09:05:03:045"_s);
    };
    QCOMPARE(insert().outcome, AccountStore::Registering::Stored);
    const AccountStore::Registering second = insert();
    QCOMPARE(second.outcome, AccountStore::Registering::AlreadyExists);
    QCOMPARE(fx.db.scalar(u"SELECT COUNT(*) FROM House_TblAccount;"_s), u"1"_s);
    // A failure of another kind stays a failure.
    QVERIFY(fx.db.adminExec(u"ALTER TABLE House_TblAccount MODIFY cName VARCHAR(2);"_s));
    const AccountStore::Registering tooLong = AccountStore::InsertAccount(
        db, u"other01"_s, u"$argon2id$a"_s, u"名字太长了"_s, u"$argon2id$b"_s, u"2026-03-07 09:05:03:045"_s);
    QCOMPARE(tooLong.outcome, AccountStore::Registering::Failed);
    QVERIFY(!tooLong.error.isEmpty());
}

void TestRegistration::successFillsTheLoginWindow()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    AppContext ctx;
    ctx.programDir = fx.programDir();
    ctx.db = &fx.db.session();
    MessageRecorder boxes;
    ModalDriver driver;
    // The step fills the register window with an id that has a space in it and registers.
    driver.then([](QDialog &d) {
        RegistrationInput in = valid();
        in.account = u"new user"_s;
        fill(d, in);
        child<QPushButton>(&d, u"registerButton"_s)->click();
        return d.result();
    });
    LoginWindow login(ctx, nullptr);
    // Emitting linkActivated opens the register window, which the driver then fills in.
    emit child<QLabel>(&login, u"registerLink"_s)->linkActivated(u"#"_s);
    QCOMPARE(driver.opened, QStringList{u"RegisterWindow"_s});
    // After registering, the login window holds the id as stored, without the space, together with
    // the new password.
    QCOMPARE(child<QComboBox>(&login, u"accountBox"_s)->currentText(), u"newuser"_s);
    QCOMPARE(child<QLineEdit>(&login, u"passwordBox"_s)->text(), u"pw123"_s);

    // The new account logs in only once an administrator gave it a level; the refusal says so.
    child<QPushButton>(&login, u"loginButton"_s)->click();
    QCOMPARE(boxes.lastText(), u"帐号尚未设置权限，需要等待系统管理员设置权限后才能登录。\r\n点击确定结束程序！"_s);
    QCOMPARE(login.ending(), LoginWindow::Ending::Refused);
}

QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
