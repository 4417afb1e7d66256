// A new colleague joins: registers at the login window and is told to wait; the administrator
// logs in, opens "&A.帐号管理" from the system menu and gives the new account a level; the
// colleague then logs in, and finds no account window in the menu.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "accounts/accountadmin.h"
#include "app/mainwindow.h"
#include "app/shellfixture.h"
#include "support/messagerecorder.h"
#include "support/windows.h"
#include "ui/reportlist.h"

using namespace Qt::StringLiterals;

namespace {

ModalDriver::Step logInAs(const QString &id, const QString &password)
{
    return [=](QDialog &d) {
        child<QComboBox>(&d, u"accountBox"_s)->setEditText(id);
        child<QLineEdit>(&d, u"passwordBox"_s)->setText(password);
        child<QPushButton>(&d, u"loginButton"_s)->click();
        return d.result();
    };
}

/// The row of the account list that shows `id`, or -1.
int rowOf(ReportList *list, const QString &id)
{
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->text(row, 0) == id)
            return row;
    return -1;
}

} // namespace

class TestNewColleague : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void registeredThenGivenALevel();
};

void TestNewColleague::registeredThenGivenALevel()
{
    ShellFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.addAccount(u"admin01"_s, u"secret9"_s, u"管理员"_s, 9);
    MessageRecorder boxes;
    ModalDriver driver;

    {   // The colleague registers from the login window and tries the new account at once.
        MainWindow w(fx.programDir());
        bool ended = false;
        w.setProgramEnder([&] { ended = true; });
        driver.then([&](QDialog &login) {
            emit child<QLabel>(&login, u"registerLink"_s)->linkActivated(u"#"_s);
            child<QPushButton>(&login, u"loginButton"_s)->click(); // the fields hold what was registered
            return login.result();
        });
        driver.then([](QDialog &registration) {
            child<QLineEdit>(&registration, u"accountEdit"_s)->setText(u"newhand"_s);
            child<QLineEdit>(&registration, u"passwordEdit"_s)->setText(u"start123"_s);
            child<QLineEdit>(&registration, u"repeatedPasswordEdit"_s)->setText(u"start123"_s);
            child<QLineEdit>(&registration, u"nameEdit"_s)->setText(u"孙新手"_s);
            child<QLineEdit>(&registration, u"codeEdit"_s)->setText(u"123456"_s);
            child<QLineEdit>(&registration, u"repeatedCodeEdit"_s)->setText(u"123456"_s);
            child<QPushButton>(&registration, u"registerButton"_s)->click();
            return registration.result();
        });
        QVERIFY(!w.startUp());
        QVERIFY(ended);
        QCOMPARE(driver.opened, (QStringList{u"LoginWindow"_s, u"RegisterWindow"_s}));
        QCOMPARE(boxes.texts(), (QStringList{u"注册成功！帐号需要系统管理员设置权限后才能登录。\r\n请牢记注册信息。"_s,
                                             u"帐号尚未设置权限，需要等待系统管理员设置权限后才能登录。\r\n点击确定结束程序！"_s}));
        QCOMPARE(boxes.boxes().last().style, 16);
    }

    {   // The administrator gives the new account level 2 in the account window.
        MainWindow w(fx.programDir());
        w.setProgramEnder([] {});
        driver.then(logInAs(u"admin01"_s, u"secret9"_s));
        QVERIFY(w.startUp());
        QAction *accounts = w.action(u"actionAccounts"_s);
        QVERIFY(child<QMenu>(&w, u"menuSystem"_s)->actions().contains(accounts));
        QVERIFY(accounts->isVisible());
        QVERIFY(accounts->isEnabled());
        boxes.clear();
        QString listedLevel;
        driver.then([&](QDialog &d) {
            auto *list = child<ReportList>(&d, u"accountList"_s);
            const int row = rowOf(list, u"newhand"_s);
            [&] { QVERIFY(row >= 0); }();
            listedLevel = list->text(row, 2) + u" "_s + list->text(row, 1);
            list->setCurrentIndex(list->listModel()->index(row, 0));
            child<QRadioButton>(&d, u"levelButton2"_s)->click();
            child<QPushButton>(&d, u"setLevelButton"_s)->click();
            listedLevel += u" → "_s + list->text(rowOf(list, u"newhand"_s), 2);
            child<QPushButton>(&d, u"closeButton"_s)->click();
            return d.result();
        });
        accounts->trigger();
        QCOMPARE(driver.opened.last(), u"AccountsWindow"_s);
        QCOMPARE(listedLevel, u"0级（待设置） 孙新手 → 2级"_s);
        QCOMPARE(boxes.texts(), QStringList{u"帐号[newhand]的权限等级已设置为2级。"_s});
        QCOMPARE(fx.db.scalar(u"SELECT cLev FROM House_TblAccount WHERE cAccId='newhand'"_s), u"2"_s);
        QCOMPARE(fx.db.scalar(u"SELECT cEditRole FROM House_TblEditOrderHistory WHERE cOrderId='帐号:newhand'"_s),
                 u"管理员"_s);
    }

    {   // The colleague logs in; the account window is not offered, and not opened when asked for.
        MainWindow w(fx.programDir());
        w.setProgramEnder([] {});
        driver.then(logInAs(u"newhand"_s, u"start123"_s));
        QVERIFY(w.startUp());
        QVERIFY(w.windowTitle().endsWith(u" 当前登录:newhand[孙新手] Lev:2"_s));
        QAction *accounts = w.action(u"actionAccounts"_s);
        QVERIFY(!accounts->isVisible());
        QVERIFY(!accounts->isEnabled());
        boxes.clear();
        const qsizetype opened = driver.opened.size();
        accounts->setEnabled(true); // as if the menu let it through: the command checks by itself
        accounts->trigger();
        QCOMPARE(boxes.texts(), QStringList{u"帐号权限不足，无法管理帐号！"_s});
        QCOMPARE(driver.opened.size(), opened);
    }
}

QTEST_MAIN(TestNewColleague)
#include "tst_newcolleague.moc"
