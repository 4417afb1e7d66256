// The message-board web page as a browser shows it: fenestrix-board over a test database, read
// by headless Chromium. Stored text never becomes markup, except the line break "<br />".

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/windows.h"
#include "boardserverfixture.h"
#include "db/sql.h"

using namespace Qt::StringLiterals;

namespace {

/// The page's DOM after Chromium ran it (scripts included, had there been any).
QString dumpDom(const QString &url)
{
    // Looked up on PATH; an empty result becomes an empty DOM, which the tests reject.
    const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
    if (chromium.isEmpty())
        return {};
    // A fresh profile for every call, so no cache or state from an earlier page leaks in; it is
    // removed once the browser has ended.
    QTemporaryDir profile;
    QProcess browser;
    // --dump-dom prints the DOM as the browser parsed and serialized it, which is why "<br />"
    // comes back as "<br>".
    browser.start(chromium, {u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s,
                             u"--disable-background-networking"_s, u"--disable-component-update"_s,
                             u"--disable-sync"_s, u"--no-first-run"_s, u"--user-data-dir="_s + profile.path(),
                             u"--dump-dom"_s, url});
    // Two minutes at most; a hung browser is killed and yields an empty page.
    if (!browser.waitForFinished(120000)) {
        browser.kill();
        browser.waitForFinished();
        return {};
    }
    return QString::fromUtf8(browser.readAllStandardOutput());
}

/// The message cells of the page, in page order, as their inner HTML.
QStringList messageCells(const QString &dom)
{
    QStringList cells;
    // The lazy match stops at the first "</td>", so a nested cell would cut the text short;
    // DotMatchesEverything lets a message span several lines.
    const QRegularExpression cell(u"<td class=\"text\">(.*?)</td>"_s, QRegularExpression::DotMatchesEverythingOption);
    for (auto it = cell.globalMatch(dom); it.hasNext();)
        cells << it.next().captured(1);
    return cells;
}

} // namespace

class BoardPageTest final : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function.
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void initTestCase();
    void storedMarkupShowsAsText();
    void longListsArePaged();
};

void BoardPageTest::initTestCase()
{
    // Fails once up front, instead of every test failing on an empty page.
    if (QStandardPaths::findExecutable(u"chromium"_s).isEmpty())
        QFAIL("chromium is not installed (scripts/deps.sh installs it)");
}

void BoardPageTest::storedMarkupShowsAsText()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    // The values go in as parameters of Sql, not pasted into the statement text.
    auto add = [&](const QString &name, const QString &time, const QString &text) {
        db.exec(Sql(db.session(),
                    u"INSERT INTO House_TblMessageBoard (cName,cDateReg,cMessageText) VALUES (%1,%2,%3);"_s,
                    {name, time, text}));
    };
    add(u"李文员"_s, u"2026-05-01 08:00:00:000"_s, u"三号门窗已到货"_s);
    // Inserted out of date order (05-01, 05-03, 05-02), so the page order must come from cDateReg
    // rather than from insertion.
    add(u"<b>王经理</b>"_s, u"2026-05-03 09:15:00:000"_s,
        u"<script>document.title='hacked';document.body.innerHTML='gone'</script>\"双引号\" & 'single'<br />"
        u"第二行<img src=x onerror=\"document.title='img'\"><br/>第三行"_s);
    // An empty name must show as "(未署名)".
    add(QString(), u"2026-05-02 10:00:00:000"_s, u"周五盘点"_s);

    BoardServer server;
    REQUIRE_BOARD_SERVER(server, db);
    const QString dom = dumpDom(server.baseUrl);
    QVERIFY2(!dom.isEmpty(), "Chromium gave no page");

    // Nothing stored ran or became an element: the title and the page are ours.
    QVERIFY(dom.contains(u"<title>Fenestrix 留言板</title>"_s));
    QVERIFY(!dom.contains(u"<script"_s, Qt::CaseInsensitive));
    QVERIFY(!dom.contains(u"<img"_s, Qt::CaseInsensitive));
    QVERIFY(!dom.contains(u"<b>王经理"_s));
    // The name is escaped like the message text.
    QVERIFY(dom.contains(u"&lt;b&gt;王经理&lt;/b&gt;"_s));

    // Newest first; the stored line breaks are the only markup kept.
    const QStringList cells = messageCells(dom);
    QCOMPARE(cells.size(), 3);
    // Both "<br />" and "<br/>" survive as line breaks. Quotes stay bare because serialized text
    // escapes only &, < and >, which turns "&" into "&amp;".
    QCOMPARE(cells[0],
             u"&lt;script&gt;document.title='hacked';document.body.innerHTML='gone'&lt;/script&gt;\"双引号\" &amp; "
             u"'single'<br>第二行&lt;img src=x onerror=\"document.title='img'\"&gt;<br>第三行"_s);
    // Newest first: 05-03, then 05-02, then 05-01.
    QCOMPARE(cells[1], u"周五盘点"_s);
    QCOMPARE(cells[2], u"三号门窗已到货"_s);
    QVERIFY(dom.contains(u"2026-05-03 09:15:00:000"_s));
    QVERIFY(dom.contains(u"(未署名)"_s));
    // Three rows fit on one page at the default size of twenty.
    QVERIFY(dom.contains(u"第 1 / 1 页，共 3 条留言"_s));
}

void BoardPageTest::longListsArePaged()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    // Dates 05-01 to 05-05 carry 留言1 to 留言5, so 留言5 is the newest.
    for (int i = 1; i <= 5; ++i)
        db.exec(Sql(db.session(),
                    u"INSERT INTO House_TblMessageBoard (cName,cDateReg,cMessageText) VALUES ('李文员',%1,%2);"_s,
                    {u"2026-05-0%1 08:00:00:000"_s.arg(i), u"留言%1"_s.arg(i)}));
    BoardServer server;
    // A page size of two makes three pages: 2 + 2 + 1.
    if (!server.start(db, 2))
        QFAIL(qPrintable(server.failure));

    struct Case { QString query; QStringList cells; QString footer; };
    // Page 99 falls back to the last page, while a page number that is not a number, such as "1'
    // OR 1=1" or "abc", falls back to page 1 with the count unchanged.
    const QList<Case> cases = {
        {QString(), {u"留言5"_s, u"留言4"_s}, u"第 1 / 3 页，共 5 条留言"_s},
        {u"?page=2"_s, {u"留言3"_s, u"留言2"_s}, u"第 2 / 3 页，共 5 条留言"_s},
        {u"?page=3"_s, {u"留言1"_s}, u"第 3 / 3 页，共 5 条留言"_s},
        {u"?page=99"_s, {u"留言1"_s}, u"第 3 / 3 页，共 5 条留言"_s},
        {u"?page=1%27%20OR%201=1"_s, {u"留言5"_s, u"留言4"_s}, u"第 1 / 3 页，共 5 条留言"_s},
        {u"?page=abc"_s, {u"留言5"_s, u"留言4"_s}, u"第 1 / 3 页，共 5 条留言"_s},
    };
    for (const Case &c : cases) {
        const QString dom = dumpDom(server.baseUrl + c.query);
        QVERIFY2(!dom.isEmpty(), qPrintable(c.query));
        // The whole list is compared, so an extra row on a page also fails.
        QCOMPARE(messageCells(dom), c.cells);
        QVERIFY2(dom.contains(c.footer), qPrintable(c.query));
    }
    // A middle page links to both its neighbours, relative to the root.
    const QString middle = dumpDom(server.baseUrl + u"?page=2"_s);
    QVERIFY(middle.contains(u"<a href=\"/?page=1\">上一页</a>"_s));
    QVERIFY(middle.contains(u"<a href=\"/?page=3\">下一页</a>"_s));
}

QTEST_MAIN(BoardPageTest)
#include "tst_boardpage.moc"
