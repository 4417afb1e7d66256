// The message-board page: posting with its rules and messages, the stored text, and the board
// page shown in the view after posting, through the menu and when it cannot be reached.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include "support/windows.h"
#include "app/mainwindow.h"
#include "background/messageboardpage.h"
#include "boardserverfixture.h"
#include "db/sql.h"
#include "support/messagerecorder.h"
#include "support/seed.h"
#include "ui/appcontext.h"
#include "ui/desktop.h"
#include "ui/modal.h"

using namespace Qt::StringLiterals;

namespace {

// A message-board page for a logged-in clerk with a fixed clock; its board address points at a
// port that nothing on the loopback accepts, so the reload after a post fails quickly unless a
// test sets another address.
struct BoardFixture
{
    TestDatabase db;
    AppContext ctx;
    std::unique_ptr<MessageBoardPage> page;

    BoardFixture()
    {
        // Without a database the page stays null, so a test must check the database before using
        // it.
        if (!db.isReady())
            return;
        // A post re-reads the account, so the clerk has a row on the server.
        ctx = Seed::LoggedIn(db, 2, {.id = u"clerk"_s, .name = u"李文员"_s});
        // 14:03:09 and 45 ms; it is stored as "2026-05-08 14:03:09:045", with a colon before the
        // milliseconds.
        ctx.clock = [] { return QDateTime(QDate(2026, 5, 8), QTime(14, 3, 9, 45)); };
        ctx.config.MessageBoardAddr = u"127.0.0.1:1"_s;
        // The tests change ctx after this line (user name, board address) and expect the page to
        // act on the new values.
        page = std::make_unique<MessageBoardPage>(ctx);
    }

    // Each row is "name|date|text" in cNo order; a failed query gives one marker row so that
    // comparisons fail visibly.
    QStringList storedRows()
    {
        QStringList rows;
        ResultSet result;
        if (!db.session().Query(u"SELECT cName,cDateReg,cMessageText FROM House_TblMessageBoard ORDER BY cNo;"_s, &result))
            return {u"(query failed)"_s};
        for (quint64 i = 0; i < result.RowCount(); ++i, result.NextRow())
            rows << result.text(u"cName"_s) + u"|"_s + result.text(u"cDateReg"_s) + u"|"_s + result.text(u"cMessageText"_s);
        return rows;
    }
};

} // namespace

class MessageBoardTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void posting_data();
    void posting();
    void failedInsertKeepsTheText();
    void postingReloadsTheBoard();
    void unreachableBoardSaysSo();
    void menuShowsTheBoard();
};

void MessageBoardTest::cleanup()
{
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

void MessageBoardTest::posting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // null: nothing stored
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("style");

    const QString ok = u"留言成功!"_s;
    const int info = MsgStyle::InformationOk;
    const int warn = MsgStyle::ExclamationOk;
    // A typed newline is stored as "<br />".
    QTest::newRow("two lines") << u"李文员"_s << u"第一行\n第二行"_s << u"第一行<br />第二行"_s << ok << info;
    // Only the emptiness check ignores blanks; the stored text keeps them.
    QTest::newRow("blanks at the ends are kept") << u"李文员"_s << u"  周五盘点  "_s << u"  周五盘点  "_s << ok << info;
    QTest::newRow("quotes and backslashes as typed")
        << u"李文员"_s << u"O'Neil \"窗\" C:\\temp\\ 😀"_s << u"O'Neil \"窗\" C:\\temp\\ 😀"_s << ok << info;
    QTest::newRow("capital Select passes") << u"李文员"_s << u"Select 型材已到"_s << u"Select 型材已到"_s << ok << info;
    // A null name stores an empty cName, so the expected row starts with "|".
    QTest::newRow("account without a name") << QString() << u"无名留言"_s << u"无名留言"_s << ok << info;
    // Compared with the row above: lowercase "select" is refused and "Select" is not, so the check
    // depends on case.
    QTest::newRow("small select refused") << u"李文员"_s << u"select 型材已到"_s << QString() << u"请不要输入敏感字符！"_s << warn;
    QTest::newRow("comment marks refused") << u"李文员"_s << u"备注 /* 无 */"_s << QString() << u"请不要输入敏感字符！"_s << warn;
    QTest::newRow("empty") << u"李文员"_s << QString() << QString() << u"请输入留言内容！"_s << warn;
    QTest::newRow("blanks only") << u"李文员"_s << u"   \n  "_s << QString() << u"请输入留言内容！"_s << warn;
}

void MessageBoardTest::posting()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QFETCH(int, style);
    BoardFixture f;
    REQUIRE_TEST_DB(f.db);
    // Set after the fixture was built; the stored row must carry this name, not the seeded one.
    f.ctx.user.Name = name;
    f.page->messageEdit()->setPlainText(typed);
    MessageRecorder rec;
    QSignalSpy shown(f.page.get(), &MessageBoardPage::pageShown);

    f.page->postButton()->click();
    QCOMPARE(rec.texts(), QStringList({message}));
    QCOMPARE(rec.lastStyle(), style);
    // A refused post stores nothing, keeps the typed text and does not reload the board.
    if (stored.isNull()) {
        QCOMPARE(f.storedRows(), QStringList());
        QCOMPARE(f.page->messageEdit()->toPlainText(), typed);
        QCOMPARE(shown.size(), 0);
    } else {
        QCOMPARE(f.storedRows(), QStringList({name + u"|2026-05-08 14:03:09:045|"_s + stored}));
        QCOMPARE(f.page->messageEdit()->toPlainText(), QString());
        // The board is loaded again (here it cannot be reached).
        QTRY_COMPARE(shown.size(), 1);
    }
}

void MessageBoardTest::failedInsertKeepsTheText()
{
    BoardFixture f;
    REQUIRE_TEST_DB(f.db);
    // Dropping the table makes the insert fail, so the box shows the server's error after
    // "留言失败！\r\n"; the test expects that error to start with "Table" and name the table as this
    // database calls it.
    f.db.adminExec(u"DROP TABLE House_TblMessageBoard;"_s);
    f.page->messageEdit()->setPlainText(u"明天停电"_s);
    MessageRecorder rec;
    f.page->postButton()->click();
    QCOMPARE(rec.boxes().size(), 1);
    QVERIFY2(rec.lastText().startsWith(u"留言失败！\r\nTable"_s), qPrintable(rec.lastText()));
    QVERIFY2(rec.lastText().contains(f.db.tableName(u"House_TblMessageBoard"_s)), qPrintable(rec.lastText()));
    QCOMPARE(rec.lastStyle(), int(MsgStyle::ExclamationOk));
    // The text survives a failed insert so it can be posted again.
    QCOMPARE(f.page->messageEdit()->toPlainText(), u"明天停电"_s);
}

void MessageBoardTest::postingReloadsTheBoard()
{
    BoardFixture f;
    REQUIRE_TEST_DB(f.db);
    BoardServer server;
    REQUIRE_BOARD_SERVER(server, f.db);
    f.ctx.config.MessageBoardAddr = server.baseUrl;
    QSignalSpy shown(f.page.get(), &MessageBoardPage::pageShown);
    f.page->showBoard();
    QTRY_COMPARE(shown.size(), 1);
    // The signal's second argument tells whether the board loaded; its first is the address (see
    // menuShowsTheBoard).
    QCOMPARE(shown.last().at(1).toBool(), true);
    QVERIFY(f.page->view()->toPlainText().contains(u"还没有留言"_s));

    // The markup must come back as literal text in the view, and the stored "<br />" must show as
    // a line break.
    f.page->messageEdit()->setPlainText(u"<script>alert(1)</script>\n五金到货"_s);
    MessageRecorder rec;
    f.page->postButton()->click();
    QCOMPARE(rec.texts(), QStringList({u"留言成功!"_s}));
    QTRY_COMPARE(shown.size(), 2);
    const QString text = f.page->view()->toPlainText();
    QVERIFY2(text.contains(u"<script>alert(1)</script>\n五金到货"_s), qPrintable(text));
    QVERIFY(text.contains(u"李文员"_s));
    // The date is the fixture's fixed clock, as formatted at insert time.
    QVERIFY(text.contains(u"2026-05-08 14:03:09:045"_s));
}

void MessageBoardTest::unreachableBoardSaysSo()
{
    BoardFixture f;
    REQUIRE_TEST_DB(f.db);
    QSignalSpy shown(f.page.get(), &MessageBoardPage::pageShown);
    // A closed port and a scheme that is not HTTP must both report failure and say so in the view.
    for (const QString &address : {u"127.0.0.1:1"_s, u"ftp://127.0.0.1/board"_s}) {
        f.ctx.config.MessageBoardAddr = address;
        // Cleared so the text check sees only this round's output.
        f.page->view()->clear();
        f.page->showBoard();
        QTRY_VERIFY(!shown.isEmpty());
        // takeLast empties the spy, so the next round's QTRY_VERIFY waits for a new signal.
        QCOMPARE(shown.takeLast().at(1).toBool(), false);
        QVERIFY2(f.page->view()->toPlainText().contains(u"无法打开留言板页面"_s), qPrintable(address));
    }
}

void MessageBoardTest::menuShowsTheBoard()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    BoardServer server;
    REQUIRE_BOARD_SERVER(server, db);
    QTemporaryDir dir;
    MainWindow w(dir.path());
    w.setProgramEnder([] {});
    w.context().config.MessageBoardAddr = server.baseUrl;
    QSignalSpy shown(w.messageBoardPage(), &MessageBoardPage::pageShown);

    w.action(u"actionMessageBoard"_s)->trigger();
    // Index 4 is the message-board tab.
    QCOMPARE(w.tabs()->currentIndex(), 4);
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.first().at(0).toUrl(), QUrl(server.baseUrl));
    // The menu on the page already shown loads it again, once.
    w.action(u"actionMessageBoard"_s)->trigger();
    QTRY_COMPARE(shown.size(), 2);

    // Chosen by its tab, as a click on it does, the page loads the board too.
    w.tabs()->setCurrentIndex(0);
    // Goes through the tab bar, as a click does, after switching away so the index really changes.
    w.tabs()->tabBar()->setCurrentIndex(4);
    QCOMPARE(w.tabs()->currentIndex(), 4);
    QTRY_COMPARE(shown.size(), 3);
    QVERIFY(shown.last().at(1).toBool());
    // The wait shows that choosing the tab loads the board once, not once per notification.
    QTest::qWait(50);
    QCOMPARE(shown.size(), 3);

    // The help menu's commands are live: help opens the shop's help page, or says why it cannot;
    // about and sponsor open.
    const struct { QString address; QString opened; QString box; } helpCases[] = {
        {u"http://10.0.0.5/帮助.html"_s, u"http://10.0.0.5/帮助.html"_s, QString()},
        {QString(), QString(), u"未设置帮助页面地址，请在“系统设置”的“参数配置”中填写。"_s},
        {u"  "_s, QString(), u"未设置帮助页面地址，请在“系统设置”的“参数配置”中填写。"_s},
        {u"ftp://10.0.0.5/help"_s, QString(), u"无法打开帮助页面：ftp://10.0.0.5/help"_s},
        {u"/usr/share/doc/fenestrix/help.html"_s, u"file:///usr/share/doc/fenestrix/help.html"_s, QString()},
    };
    for (const auto &c : helpCases) {
        w.context().config.HelpAddr = c.address;
        QList<QUrl> opened;
        // Opened addresses are recorded instead of reaching a browser; the responder is cleared
        // right after the trigger.
        SetUrlResponder([&](const QUrl &url) { opened << url; });
        MessageRecorder rec;
        w.action(u"actionHelp"_s)->trigger();
        SetUrlResponder({});
        // Blank or empty addresses and unusable schemes give a box, while a local path opens as a
        // file URL.
        QVERIFY2(rec.texts() == (c.box.isEmpty() ? QStringList() : QStringList{c.box}),
                 qPrintable(c.address + u" -> "_s + rec.texts().join(u'|')));
        QCOMPARE(opened, c.opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(c.opened)});
    }

    QStringList dialogs;
    // Each modal dialog is accepted at once and recorded as "objectName:title", so about and
    // sponsor return without anyone clicking.
    SetModalDialogResponder([&](QDialog &d) {
        dialogs << d.objectName() + u":"_s + d.windowTitle();
        return int(QDialog::Accepted);
    });
    w.action(u"actionAbout"_s)->trigger();
    w.action(u"actionSponsor"_s)->trigger();
    SetModalDialogResponder({});
    QCOMPARE(dialogs, QStringList({u"AboutWindow:关于信息"_s, u"SponsorWindow:赞助作者"_s}));
    for (const QString &name : {u"actionSponsor"_s, u"actionCheckUpdate"_s, u"actionHelp"_s, u"actionAbout"_s})
        QVERIFY2(w.action(name)->isEnabled(), qPrintable(name));
}

QTEST_MAIN(MessageBoardTest)
#include "tst_messageboard.moc"
