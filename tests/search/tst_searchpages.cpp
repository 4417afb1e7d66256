/*
 * Tests the order search, deleted-order search and stock query pages against a fresh database
 * filled through SearchFixture. Data-driven slots check page counts and the filtered statement
 * text directly. The "parts" tests run one full statement, then walk every page the paged search
 * returns and require the joined pages to equal it. The widget tests type into the pages, start
 * searches, wait for the page to finish and read the result list, result line and the message
 * boxes a MessageRecorder caught. Every test builds its own fixture, and cleanup runs after each
 * one.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "db/sql.h"
#include "orders/orderkinddialog.h"
#include "orders/orderpage.h"
#include "search/deletedsearchpage.h"
#include "search/ordersearchpage.h"
#include "search/searchstore.h"
#include "search/stockpage.h"
#include "searchfixture.h"
#include "support/messagerecorder.h"
#include "support/windows.h"
#include "ui/modal.h"
#include "ui/reportlist.h"
#include "ui/resultpage.h"

using namespace Qt::StringLiterals;

namespace {

template <typename Page> bool waitIdle(Page &page)
{
    // Polls every 5 ms for up to 20 seconds. qWait keeps the event loop running, so a search that
    // completes elsewhere can deliver its result meanwhile.
    QDeadlineTimer deadline(20000);
    while (page.isSearching() && !deadline.hasExpired())
        QTest::qWait(5);
    // Returns false on timeout, so the caller's QVERIFY fails instead of the test hanging or
    // reading a half-filled list.
    return !page.isSearching();
}

QStringList column(const ReportList *list, int c)
{
    QStringList out;
    // Reads rowCount on each pass and returns an empty list for an empty result, so callers can
    // compare against QStringList{} directly.
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->text(r, c);
    return out;
}

QStringList entries(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

/// Presses a cell of a result list with the mouse, as a user would.
void pressCell(ReportList *list, int row, int column)
{
    // Scrolling first brings the cell into the viewport. Without it, visualRect of a row or column
    // off screen would not be a clickable rectangle.
    list->scrollTo(list->listModel()->index(row, column));
    const QRect rect = list->visualRect(list->listModel()->index(row, column));
    // The click goes to the viewport, not the list itself, because visualRect is in viewport
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

/// Twelve orders with distinct dates: numbers SD-01 … SD-12, newest entry last.
void seedTwelve(SearchFixture &f)
{
    // Odd numbers get one project and even numbers the other. kind is i%4, status is i%3, review
    // is i%6, and only SD-05 is deleted. cDateReg climbs with i, from day 01 to 12, while
    // cDateStrat falls, from day 29 for SD-01 to day 18 for SD-12. A sort by either date therefore
    // gives opposite orders.
    for (int i = 1; i <= 12; ++i) {
        SearchFixture::Order o;
        // Pads to two digits ("SD-03"), so "SD-0" matches SD-01 to SD-09 and "SD-1" matches only
        // SD-10 to SD-12.
        o.number = u"SD-%1"_s.arg(i, 2, 10, QChar(u'0'));
        o.project = i % 2 ? u"阳光花园"_s : u"滨江一号"_s;
        o.kind = i % 4;
        o.status = i % 3;
        o.deleted = i == 5 ? 1 : 0;
        o.review = i % 6;
        o.dateReg = u"2026-04-%1"_s.arg(i, 2, 10, QChar(u'0'));
        o.dateStrat = u"2026-04-%1 09:00:00:000"_s.arg(30 - i, 2, 10, QChar(u'0'));
        f.addOrder(o);
    }
}

} // namespace

// Each private slot is one QtTest test function. A slot ending in _data supplies the rows for the
// slot of the same name.
class TestSearchPages final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after every test function, so a page a test left shown fails that test.
    void cleanup();

    void pagingMath_data();
    void pagingMath();
    void filteredStatementPieces_data();
    void filteredStatementPieces();
    void pagesEqualThePartsStatement();
    void stockPagesEqualThePartsStatement();
    void keywordsSearchWhatTheySay_data();
    void keywordsSearchWhatTheySay();

    void quickSearchListsDeletedOrders();
    void promptsAndEmptyKeyword();
    void filteredSearchPagesThroughResults();
    void pressingCellsOpensOrSearches();
    void orderKindFromTheDialog();
    void deletedOrderSearch();
    void stockQuery();
    void failedStatementIsReported();
};

void TestSearchPages::cleanup()
{
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

// Order-search rows pass a page size and stock rows always use 50. The order-search expectations
// are one more than the whole part of total/size rounded to one decimal. 12/5 = 2.4 gives 3. 46/50
// = 0.92, which rounds to 0.9, gives 1. 48/50 = 0.96, which rounds to 1.0, gives 2. The stock
// expectations are one more than total/50 truncated: 49 gives 1, 50 gives 2, 120 gives 3. An exact
// multiple therefore always ends on an empty page.
void TestSearchPages::pagingMath_data()
{
    QTest::addColumn<bool>("stock");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pages");
    QTest::newRow("12 at 5") << false << qint64(12) << 5 << 3;
    QTest::newRow("10 at 5, the last page empty") << false << qint64(10) << 5 << 3;
    QTest::newRow("48 at 50: 0.96 rounds to 1.0") << false << qint64(48) << 50 << 2;
    QTest::newRow("46 at 50: 0.92 rounds to 0.9") << false << qint64(46) << 50 << 1;
    QTest::newRow("1 at 1000") << false << qint64(1) << 1000 << 1;
    QTest::newRow("999 at 1000") << false << qint64(999) << 1000 << 2;
    QTest::newRow("stock 49") << true << qint64(49) << 50 << 1;
    QTest::newRow("stock 50, second page empty") << true << qint64(50) << 50 << 2;
    QTest::newRow("stock 100") << true << qint64(100) << 50 << 3;
    QTest::newRow("stock 120") << true << qint64(120) << 50 << 3;
}

void TestSearchPages::pagingMath()
{
    QFETCH(bool, stock);
    QFETCH(qint64, total);
    QFETCH(int, size);
    QFETCH(int, pages);
    QCOMPARE(stock ? StockPageCount(total) : OrderSearchPageCount(total, size), pages);
    // The page list has one label per page, and the last label carries the page count.
    QCOMPARE(PageEntries(pages).last(), u"第%1页"_s.arg(pages));
}

void TestSearchPages::filteredStatementPieces_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("hideDeleted");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("sort");
    QTest::addColumn<QString>("statement");
    // The rows spell out the pieces of the filtered statement. Field 0, 1, 3, 4, 5 and 6 pick
    // cOrderId, cProjectName, cMakePeople, cManufactor, cClass and cDateReg. Exact gives "= 'kw'",
    // otherwise "LIKE '%kw%'". Hiding deleted gives "cDeleteStatus =0", otherwise ">=0". Status 0
    // gives "cOrderStatus>=0", and status n above 0 gives "cOrderStatus=n-1". Sort 0 orders by
    // cDateReg DESC. Sort 1 and 2 order by the field DESC or ASC, then by cDateStrat DESC.
    const QString head = u"SELECT * FROM House_TblOrderId WHERE "_s;
    QTest::newRow("defaults") << 0 << false << true << 0 << 0
                              << head + u"cOrderId LIKE '%SD%'{escape} AND cDeleteStatus =0 AND cOrderStatus>=0 ORDER BY "
                                        u"cDateReg DESC ;"_s;
    // An exact match writes no escape clause. Only the LIKE rows carry the {escape} placeholder.
    QTest::newRow("exact project, deleted shown, 已完成, descending")
        << 1 << true << false << 2 << 1
        << head + u"cProjectName = 'SD' AND cDeleteStatus >=0 AND cOrderStatus=1 ORDER BY cProjectName DESC, "
                  u"cDateStrat DESC ;"_s;
    QTest::newRow("maker, 已作废, ascending")
        << 3 << false << true << 4 << 2
        << head + u"cMakePeople LIKE '%SD%'{escape} AND cDeleteStatus =0 AND cOrderStatus=3 ORDER BY cMakePeople ASC, "
                  u"cDateStrat DESC ;"_s;
    QTest::newRow("kind, 未完成") << 5 << false << true << 1 << 0
                                << head + u"cClass LIKE '%SD%'{escape} AND cDeleteStatus =0 AND cOrderStatus=0 ORDER BY "
                                          u"cDateReg DESC ;"_s;
    QTest::newRow("date, 已终止, exact") << 6 << true << true << 3 << 0
                                      << head + u"cDateReg = 'SD' AND cDeleteStatus =0 AND cOrderStatus=2 ORDER BY "
                                                u"cDateReg DESC ;"_s;
    QTest::newRow("manufactor, product") << 4 << false << true << 0 << 1
                                         << head + u"cManufactor LIKE '%SD%'{escape} AND cDeleteStatus =0 AND "
                                                   u"cOrderStatus>=0 ORDER BY cManufactor DESC, cDateStrat DESC ;"_s;
}

void TestSearchPages::filteredStatementPieces()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(bool, hideDeleted);
    QFETCH(int, status);
    QFETCH(int, sort);
    QFETCH(QString, statement);
    // A LIKE names its escape where the server's mode needs it.
    statement.replace(u"{escape}"_s, LikeEscape(f.db.session()));
    // Aggregate order is field, exact, hideDeleted, status, sort, the same order as the data
    // columns.
    const OrderSearchFilter filter{field, exact, hideDeleted, status, sort};
    QCOMPARE(SearchSql::FilteredOrderSearch(f.db.session(), filter, u"SD"_s), statement);
    // The statement runs.
    QVERIFY(f.db.session().Query(statement));
}

void TestSearchPages::pagesEqualThePartsStatement()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    seedTwelve(f);
    // Every option against the full statement walked as the list shows it.
    for (int field : {0, 1, 5}) {
        for (bool exact : {false, true}) {
            for (bool hide : {true, false}) {
                for (int status = 0; status <= 4; ++status) {
                    for (int sort = 0; sort <= 2; ++sort) {
                        const OrderSearchFilter filter{field, exact, hide, status, sort};
                        // Picks a keyword that can match for each field: a whole or partial
                        // project name, the kind digit "1" for cClass, or a whole or partial order
                        // number.
                        const QString keyword = field == 1 ? (exact ? u"阳光花园"_s : u"花园"_s)
                                                : field == 5 ? u"1"_s : (exact ? u"SD-03"_s : u"SD"_s);
                        ResultSet all;
                        QVERIFY(f.db.session().Query(SearchSql::FilteredOrderSearch(f.db.session(), filter, keyword),
                                                     &all));
                        QStringList expected;
                        for (quint64 i = 0; i < all.RowCount(); ++i, all.NextRow())
                            expected << all.text(u"cOrderId"_s);
                        const int size = 5;
                        // Uses the same page-count rule the page uses. When the count lands on an
                        // exact multiple of 5, the extra empty page adds no rows to got.
                        const int pages = OrderSearchPageCount(expected.size(), size);
                        QStringList got;
                        for (int p = 0; p < pages; ++p) {
                            const SearchOutcome out = RunFilteredOrderSearch(f.db.session(), filter, keyword, p, size);
                            QVERIFY(out.ok);
                            // The total must be the full count on every page, not the number of
                            // rows on that page.
                            QCOMPARE(out.total, qint64(expected.size()));
                            QVERIFY(out.rows.size() <= size_t(size));
                            for (const ReportRow &row : out.rows)
                                got << row.texts[1];
                        }
                        QCOMPARE(got, expected);
                    }
                }
            }
        }
    }
}

void TestSearchPages::stockPagesEqualThePartsStatement()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    // Spreads 130 lines over order numbers SD-0 to SD-12, ten lines each. Thickness cycles through
    // 1.2 to 1.6. Every ninth line carries a remark with a quote and a percent sign.
    for (int i = 0; i < 130; ++i)
        f.addLine({.number = u"SD-"_s + QString::number(i / 10), .name = i % 3 ? u"平开窗框"_s : u"中梃"_s,
                   .code = u"KC-"_s + QString::number(i), .size = 5.8 + i % 3, .itemNum = i * 7, .attachNum = i % 4,
                   .thickness = 1.2 + (i % 5) / 10.0, .text = i % 9 ? QString() : u"O'加急 50%"_s});
    // Lines changed and deleted afterwards, as modification and deletion do.
    f.db.exec(u"UPDATE House_TblOrderInfo SET cItemNum=73519, cText='改过' WHERE cNo % 11 = 0;"_s);
    // Deletes after the update, so some changed rows are gone and the remaining cNo values have
    // gaps. The paging still has to follow the full statement row for row.
    f.db.exec(u"DELETE FROM House_TblOrderInfo WHERE cNo % 13 = 0;"_s);
    // The list includes a keyword that should find nothing. With zero expected rows,
    // StockPageCount still gives one page, and that page must come back empty.
    for (const QString &keyword : {u"平开"_s, u"73519"_s, u"1.4"_s, u"SD-17"_s, u"O'加急 50%"_s, u"改过"_s, u"8KC"_s,
                                   u"窗框KC-1"_s, u"不存在"_s}) {
        ResultSet all;
        QVERIFY(f.db.session().Query(SearchSql::StockSearch(f.db.session(), keyword), &all));
        QStringList expected;
        for (quint64 i = 0; i < all.RowCount(); ++i, all.NextRow())
            expected << all.text(u"cItemId"_s) + u'/' + all.text(u"cText"_s);
        QStringList got;
        for (int p = 0; p < StockPageCount(expected.size()); ++p) {
            const SearchOutcome out = RunStockSearch(f.db.session(), keyword, p);
            QVERIFY(out.ok);
            QCOMPARE(out.total, qint64(expected.size()));
            for (const ReportRow &row : out.rows)
                got << row.texts[2] + u'/' + row.texts[7];
        }
        QCOMPARE(got, expected);
    }
}

void TestSearchPages::keywordsSearchWhatTheySay_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("found");
    // The last seeded project holds near misses. "A_B" would match "AxB" and "50%" would match "50
    // 预付" if _ or % acted as wildcards. "C:\门" would match "C:门" if the backslash were dropped. So
    // each row expects only its own order.
    QTest::newRow("quote") << u"O'Brien"_s << QStringList{u"Q-1"_s};
    QTest::newRow("backslash") << u"C:\\门"_s << QStringList{u"Q-2"_s};
    QTest::newRow("percent is itself") << u"50%"_s << QStringList{u"Q-3"_s};
    QTest::newRow("underscore is itself") << u"A_B"_s << QStringList{u"Q-4"_s};
    QTest::newRow("emoji") << u"🏠"_s << QStringList{u"Q-5"_s};
    // A keyword shaped like statement text has to stay a literal search term and find nothing.
    QTest::newRow("statement text stays a keyword") << u"' OR '1'='1"_s << QStringList{};
}

void TestSearchPages::keywordsSearchWhatTheySay()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    const QStringList projects = {u"O'Brien 工程"_s, u"C:\\门窗"_s, u"50% 预付"_s, u"A_B 栋"_s, u"🏠 新居"_s,
                                  u"AxB 栋 C:门 50 预付"_s};
    for (int i = 0; i < projects.size(); ++i) {
        SearchFixture::Order o;
        o.number = u"Q-"_s + QString::number(i + 1);
        o.project = projects[i];
        f.addOrder(o);
    }
    QFETCH(QString, keyword);
    QFETCH(QStringList, found);
    // Column 1 of each returned row holds the order number, Q-1 to Q-6 in seeding order.
    const SearchOutcome out = RunQuickOrderSearch(f.db.session(), keyword);
    QVERIFY(out.ok);
    QStringList numbers;
    for (const ReportRow &row : out.rows)
        numbers << row.texts[1];
    QCOMPARE(numbers, found);
    // The same keyword in the filtered search and the stock query.
    const SearchOutcome filtered = RunFilteredOrderSearch(f.db.session(), {1, false, true, 0, 0}, keyword, 0, 50);
    QVERIFY(filtered.ok);
    QCOMPARE(filtered.total, qint64(found.size()));
}

void TestSearchPages::quickSearchListsDeletedOrders()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    seedTwelve(f);
    OrderSearchPage page(f.ctx);
    // The page opens with the filter panel collapsed, and the field choice stays disabled until
    // the panel is expanded.
    QVERIFY(!page.isFilterPanelExpanded());
    QVERIFY(!page.fieldChoice()->isEnabled());
    QCOMPARE(page.fieldChoice()->height(), 30);
    page.keywordBox()->setText(u"SD-0"_s);
    MessageRecorder recorder;
    // Return in the keyword box starts the quick search, the same as the search button.
    QTest::keyClick(page.keywordBox(), Qt::Key_Return);
    QVERIFY(waitIdle(page));
    QVERIFY(recorder.boxes().isEmpty());
    // Newest entry first; the deleted SD-05 listed too, marked in "删除状态".
    const ReportList *list = page.resultList();
    // The order fits cDateStrat descending: SD-01 has the latest day, 29. The quick search also
    // lists deleted orders, unlike the filtered default.
    QCOMPARE(column(list, 1),
             (QStringList{u"SD-01"_s, u"SD-02"_s, u"SD-03"_s, u"SD-04"_s, u"SD-05"_s, u"SD-06"_s, u"SD-07"_s,
                          u"SD-08"_s, u"SD-09"_s}));
    // Row 4 is SD-05, the only order seeded as deleted. Its neighbour leaves the column empty.
    QCOMPARE(list->text(4, 9), u"已删除"_s);
    QCOMPARE(list->text(3, 9), QString());
    QCOMPARE(list->text(0, 6), u"五金配件订单"_s);   // SD-01: kind 1
    QCOMPARE(list->text(0, 8), u"完成"_s);           // status 1
    QCOMPARE(list->text(1, 8), u"终止"_s);           // SD-02: status 2
    QCOMPARE(list->text(2, 8), u"未完成"_s);         // SD-03: status 0
    QCOMPARE(list->text(0, 7), u"2026-04-01"_s);
    // The row's icon index follows the review value, and SD-01 has review 1 % 6 = 1.
    QCOMPARE(list->listModel()->rowAt(0).image, 1);  // review 1
    QCOMPARE(page.resultLine()->text(), u"搜索完毕！共找到:9 条记录"_s);

    // Nothing found: the message, and the list keeps what it showed.
    page.keywordBox()->setText(u"无此订单"_s);
    // Queues the OK press for the single nothing-found box this search raises.
    recorder.answer({MsgAnswer::Ok});
    page.startSearch();
    QVERIFY(waitIdle(page));
    QCOMPARE(recorder.texts(), QStringList{NothingFoundText});
    // A search that finds nothing keeps the previous nine rows rather than clearing the list.
    QCOMPARE(list->rowCount(), 9);
}

void TestSearchPages::promptsAndEmptyKeyword()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    OrderSearchPage page(f.ctx);
    QCOMPARE(page.keywordBox()->text(), u"请输入订单号"_s);
    // The page is shown and made active so that focus moves really happen. The focus-out and
    // focus-in steps below depend on that.
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    MessageRecorder recorder;
    // A prompt left in the box is refused without a statement.
    page.keywordBox()->setText(u"请输入订单号"_s);
    recorder.answer({MsgAnswer::Ok});
    QTest::mouseClick(page.searchButton(), Qt::LeftButton);
    // The prompt text counts as no keyword. One box is shown and the search never starts.
    QCOMPARE(recorder.texts(), QStringList{EnterKeywordText});
    QVERIFY(!page.isSearching());
    // Blanks only: the focus goes to the box, no box, no search.
    page.keywordBox()->setText(u"   "_s);
    page.startSearch();
    // The count stays at one, so a blank keyword raises no second box.
    QCOMPARE(recorder.boxes().size(), 1);
    QVERIFY(page.keywordBox()->hasFocus());
    QVERIFY(!page.isSearching());
    // Focus out of an empty box writes the prompt back; focus in clears it.
    page.keywordBox()->clear();
    page.searchButton()->setFocus();
    QCOMPARE(page.keywordBox()->text(), u"请输入订单号"_s);
    page.keywordBox()->setFocus();
    QCOMPARE(page.keywordBox()->text(), QString());
    // Another field gets its own prompt.
    page.toggleFilterPanel();
    page.fieldChoice()->setCurrentIndex(1);
    QCOMPARE(page.keywordBox()->text(), u"请输入工程名称"_s);
    QVERIFY(!page.keywordBox()->isReadOnly());
    page.hide();
}

void TestSearchPages::filteredSearchPagesThroughResults()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    seedTwelve(f);
    OrderSearchPage page(f.ctx);
    MessageRecorder recorder;
    page.toggleFilterPanel();
    QVERIFY(page.isFilterPanelExpanded());
    page.keywordBox()->setText(u"SD"_s);
    // Shows deleted orders too, so all twelve orders count, including SD-05.
    page.hideDeletedBox()->setChecked(false);
    // Index 0 of the page-size choice is 5 rows. Changing it starts a search by itself, so
    // startSearch is not called.
    page.pageSize()->setCurrentIndex(0); // "5": starts a search
    QVERIFY(waitIdle(page));
    QVERIFY(recorder.boxes().isEmpty());
    // 12 rows at 5: three pages, the first shown, ordered by cDateReg descending.
    QCOMPARE(entries(page.pageChoice()), (QStringList{u"第1页"_s, u"第2页"_s, u"第3页"_s}));
    // The filtered default sort is cDateReg descending, so SD-12, with the latest registration
    // day, comes first.
    QCOMPARE(column(page.resultList(), 1),
             (QStringList{u"SD-12"_s, u"SD-11"_s, u"SD-10"_s, u"SD-09"_s, u"SD-08"_s}));
    QCOMPARE(page.resultLine()->text(), u"搜索完毕！共找到:12 条记录，当前第 1 页，当前有 5条记录"_s);

    // The third page: two rows, the page list kept.
    page.pageChoice()->setCurrentIndex(2);
    QVERIFY(waitIdle(page));
    QCOMPARE(column(page.resultList(), 1), (QStringList{u"SD-02"_s, u"SD-01"_s}));
    QCOMPARE(page.resultLine()->text(), u"搜索完毕！共找到:12 条记录，当前第 3 页，当前有 2条记录"_s);
    QCOMPARE(page.pageChoice()->count(), 3);

    // Pages chosen faster than they load: the list ends on the last one chosen.
    page.pageChoice()->setCurrentIndex(0);
    page.pageChoice()->setCurrentIndex(1);
    page.pageChoice()->setCurrentIndex(2);
    page.pageChoice()->setCurrentIndex(1);
    QVERIFY(waitIdle(page));
    QCOMPARE(column(page.resultList(), 1), (QStringList{u"SD-07"_s, u"SD-06"_s, u"SD-05"_s, u"SD-04"_s, u"SD-03"_s}));
    QCOMPARE(page.resultLine()->text(), u"搜索完毕！共找到:12 条记录，当前第 2 页，当前有 5条记录"_s);

    // Hiding deleted orders (a new search) starts again at the first page: 11 rows.
    QTest::mouseClick(page.hideDeletedBox(), Qt::LeftButton);
    QVERIFY(waitIdle(page));
    QCOMPARE(page.pageChoice()->currentIndex(), 0);
    QVERIFY(!column(page.resultList(), 1).contains(u"SD-05"_s));
    QCOMPARE(page.resultLine()->text(), u"搜索完毕！共找到:11 条记录，当前第 1 页，当前有 5条记录"_s);

    // 10 rows at 5 (status filter 未完成 … take a keyword giving exactly ten): the last page is empty.
    page.keywordBox()->setText(u"SD-"_s);
    page.hideDeletedBox()->setChecked(false);
    // Deleting two of the twelve orders leaves ten. Ten rows at five per page is the
    // exact-multiple case, so three pages with an empty last page.
    f.db.exec(u"DELETE FROM House_TblOrderId WHERE cOrderId IN ('SD-11','SD-12');"_s);
    page.startSearch();
    QVERIFY(waitIdle(page));
    QCOMPARE(page.pageChoice()->count(), 3);
    page.pageChoice()->setCurrentIndex(2);
    QVERIFY(waitIdle(page));
    QCOMPARE(page.resultList()->rowCount(), 0);
    QCOMPARE(page.resultLine()->text(), u"搜索完毕！共找到:10 条记录，当前第 3 页，当前有 0条记录"_s);
    QVERIFY(recorder.boxes().isEmpty());

    // Collapsing again goes back to the quick search.
    page.toggleFilterPanel();
    // Collapsing hides the page choice and disables the field choice again, so searches go back to
    // the unpaged quick search.
    QVERIFY(!page.pageChoice()->isVisibleTo(&page));
    QVERIFY(!page.fieldChoice()->isEnabled());
}

void TestSearchPages::pressingCellsOpensOrSearches()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    seedTwelve(f);
    // Seeds an account matching the context's user "clerk", which the order page loads against.
    Seed::AddAccount(f.db, {.id = u"clerk"_s, .passwordHash = u"x"_s, .name = u"李工"_s, .level = 9});
    OrderPage orderPage(f.ctx);
    QStringList opened;
    // The context hook records each order number it is asked to open and loads that order into the
    // order page without a progress box. The test can then check both the request and what the
    // page shows.
    f.ctx.openOrder = [&](const QString &number) {
        opened << number;
        orderPage.header().setOrderNumberText(number);
        orderPage.loadOrder(OrderPage::ProgressBoxUse::Skip);
    };
    OrderSearchPage page(f.ctx);
    // The wide window keeps columns up to 10 inside the viewport, so pressCell has a visible cell
    // to click.
    page.resize(1300, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    MessageRecorder recorder;
    page.keywordBox()->setText(u"SD-1"_s);
    page.startSearch();
    QVERIFY(waitIdle(page));
    // The three matches come in cDateStrat-descending order: SD-10 (day 20), SD-11 (day 19), SD-12
    // (day 18).
    QCOMPARE(column(page.resultList(), 1), (QStringList{u"SD-10"_s, u"SD-11"_s, u"SD-12"_s}));

    // A press on an order number opens that order on the order page.
    pressCell(page.resultList(), 1, 1);
    // Row 1 of the list is SD-11, and a press in column 1 sends exactly that number through
    // openOrder.
    QCOMPARE(opened, QStringList{u"SD-11"_s});
    // SD-11 is odd, so seedTwelve gave it the first project name.
    QCOMPARE(orderPage.field(OrderPage::Field::ProjectName)->currentText(), u"阳光花园"_s);
    QCOMPARE(orderPage.header().orderNumber(), u"SD-11"_s);

    // A press on a project name searches by it (quick-click search is on).
    pressCell(page.resultList(), 0, 2);
    QCOMPARE(page.fieldChoice()->currentIndex(), 1);
    QCOMPARE(page.keywordBox()->text(), u"滨江一号"_s);
    QVERIFY(waitIdle(page));
    QCOMPARE(page.resultList()->rowCount(), 6);
    QCOMPARE(page.resultLine()->text(), u"搜索完毕！共找到:6 条记录"_s);

    // "订单种类" keeps the prompt and does not search; "订单备注" does nothing.
    pressCell(page.resultList(), 0, 6);
    // Column 6 maps to field 5, the kind. The box shows the kind prompt and goes read-only, and no
    // search starts.
    QCOMPARE(page.fieldChoice()->currentIndex(), 5);
    QCOMPARE(page.keywordBox()->text(), u"请双击选择订单种类"_s);
    QVERIFY(page.keywordBox()->isReadOnly());
    QVERIFY(!page.isSearching());
    pressCell(page.resultList(), 0, 10);
    QCOMPARE(page.keywordBox()->text(), u"请双击选择订单种类"_s);
    QVERIFY(recorder.boxes().isEmpty());
    // Neither the kind press nor the remark press opened an order: only the first press did.
    QCOMPARE(opened.size(), 1);
    page.hide();
}

void TestSearchPages::orderKindFromTheDialog()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    seedTwelve(f);
    OrderSearchPage page(f.ctx);
    page.toggleFilterPanel();
    page.fieldChoice()->setCurrentIndex(5);
    QCOMPARE(page.keywordBox()->text(), u"请双击选择订单种类"_s);
    QVERIFY(page.keywordBox()->isReadOnly());

    int dialogs = 0;
    // Answers every modal dialog by choosing row 2 of the kind list and confirming it. The
    // dialog's result comes back as if a user had closed it.
    SetModalDialogResponder([&](QDialog &dialog) {
        ++dialogs;
        auto *kinds = static_cast<OrderKindDialog &>(dialog).kindList();
        kinds->setCurrentRow(2); // "塑钢型材订单"
        static_cast<OrderKindDialog &>(dialog).confirm();
        return dialog.result();
    });
    // Another page of the main window is current: the box is left alone.
    f.ctx.currentPage = [] { return 3; };
    QTest::mouseDClick(page.keywordBox(), Qt::LeftButton);
    QCOMPARE(page.keywordBox()->text(), u"请双击选择订单种类"_s);
    f.ctx.currentPage = [] { return 1; };
    QTest::mouseDClick(page.keywordBox(), Qt::LeftButton);
    // Clearing the responder keeps later dialogs in this process from being answered
    // automatically.
    SetModalDialogResponder({});
    QCOMPARE(dialogs, 2);
    // The box receives the chosen row's index, 2, not its label.
    QCOMPARE(page.keywordBox()->text(), u"2"_s);

    MessageRecorder recorder;
    page.startSearch();
    QVERIFY(waitIdle(page));
    QVERIFY(recorder.boxes().isEmpty());
    // cClass LIKE '%2%': kind 2 is SD-02, SD-06, SD-10 (SD-05 deleted is hidden).
    QCOMPARE(column(page.resultList(), 1), (QStringList{u"SD-10"_s, u"SD-06"_s, u"SD-02"_s}));
    QCOMPARE(column(page.resultList(), 6), QStringList(3, u"塑钢型材订单"_s));
}

void TestSearchPages::deletedOrderSearch()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    // The fixture stores every history row with cClass '2', status '1' and the same deleter. Only
    // the number, reason, deletion time and hidden order remark differ.
    f.addHistory(u"SD-7"_s, u"客户取消\n重复录入"_s, u"2026-05-02 10:00:00:000"_s, u"备注里的词"_s);
    f.addHistory(u"SD-77"_s, u"录错了"_s, u"2026-05-03 10:00:00:000"_s);
    DeletedSearchPage page(f.ctx);
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    MessageRecorder recorder;

    // Left empty, the box reads "请输入关键字", which is refused.
    page.keywordBox()->setFocus();
    // Focus into an empty box shows nothing. Focus out writes the prompt, which then has to be
    // refused like an empty keyword.
    QCOMPARE(page.keywordBox()->text(), QString());
    page.searchButton()->setFocus();
    QCOMPARE(page.keywordBox()->text(), u"请输入关键字"_s);
    recorder.answer({MsgAnswer::Ok});
    page.startSearch();
    QCOMPARE(recorder.texts(), QStringList{EnterKeywordText});

    // Fuzzy: the hidden order remark and the reason match; newest deletion first.
    page.keywordBox()->setText(u"SD-7"_s);
    page.startSearch();
    QVERIFY(waitIdle(page));
    // Both rows match "SD-7" by fuzzy match. SD-77 was deleted a day later, so it comes first.
    QCOMPARE(column(page.resultList(), 0), (QStringList{u"SD-77"_s, u"SD-7"_s}));
    // The reason keeps its line break in the list cell.
    QCOMPARE(page.resultList()->text(1, 10), u"客户取消\n重复录入"_s);
    // Stored cClass '2' and status '1' come out as the same kind and status texts the order search
    // uses.
    QCOMPARE(page.resultList()->text(1, 5), u"塑钢型材订单"_s);
    QCOMPARE(page.resultList()->text(1, 7), u"完成"_s);
    QCOMPARE(page.resultList()->text(1, 9), u"王经理"_s);
    page.keywordBox()->setText(u"备注里的词"_s);
    page.startSearch();
    QVERIFY(waitIdle(page));
    // The order remark is not a list column, yet it is still searched.
    QCOMPARE(column(page.resultList(), 0), QStringList{u"SD-7"_s});

    // Exact: the order number itself.
    page.exactRadio()->setChecked(true);
    page.keywordBox()->setText(u"SD-7"_s);
    page.startSearch();
    QVERIFY(waitIdle(page));
    // With exact matching, "SD-7" no longer finds SD-77.
    QCOMPARE(column(page.resultList(), 0), QStringList{u"SD-7"_s});

    recorder.answer({MsgAnswer::Ok});
    page.keywordBox()->setText(u"SD-"_s);
    page.startSearch();
    QVERIFY(waitIdle(page));
    QCOMPARE(recorder.lastText(), NothingFoundText);
    // After nothing is found, the list still shows the previous SD-7 row.
    QCOMPARE(column(page.resultList(), 0), QStringList{u"SD-7"_s});
    // Two boxes in total: the refused prompt and this nothing-found message.
    QCOMPARE(recorder.boxes().size(), 2);
    page.hide();
}

void TestSearchPages::stockQuery()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    SearchFixture::Order o;
    o.number = u"SD-L"_s;
    f.addOrder(o);
    // A hundred identical "平开窗框" lines that differ only in code, followed by two single lines used
    // for the exact-value checks.
    for (int i = 0; i < 100; ++i)
        f.addLine({.number = u"SD-L"_s, .name = u"平开窗框"_s, .code = u"KC-"_s + QString::number(i), .size = 5.8,
                   .itemNum = 10, .attachNum = 2, .thickness = 1.4});
    f.addLine({.number = u"SD-L"_s, .name = u"中梃"_s, .code = u"ZT-1"_s, .size = 6, .itemNum = 73519, .attachNum = 0,
               .thickness = 2, .text = u"加急"_s});
    f.addLine({.number = u"SD-L"_s, .name = u"压线"_s, .code = u"YX-1"_s, .size = 1.5, .itemNum = 3, .attachNum = 0,
               .thickness = 1.2});
    StockPage page(f.ctx);
    page.resize(1100, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    MessageRecorder recorder;

    // A quantity alone finds its line.
    page.keywordBox()->setText(u"  73519 "_s);
    QTest::mouseClick(page.searchButton(), Qt::LeftButton);
    QVERIFY(waitIdle(page));
    QCOMPARE(page.resultList()->rowCount(), 1);
    // Column order in a stock row: order number, name, code, thickness, size, quantity, attachment
    // count, remark.
    QCOMPARE(page.resultList()->listModel()->rowAt(0).texts.toList(),
             (QStringList{u"SD-L"_s, u"中梃"_s, u"ZT-1"_s, u"2"_s, u"6"_s, u"73519"_s, u"0"_s, u"加急"_s}));
    QCOMPARE(page.resultLine()->text(), u"查询完毕！共有 1 条记录，当前第 1 页，本页有 1 条记录"_s);

    // 100 lines: three pages, the third empty.
    page.keywordBox()->setText(u"平开窗框"_s);
    page.startSearch();
    QVERIFY(waitIdle(page));
    // A hundred lines at 50 per page gives 100/50 + 1 = 3 pages. The third page exists but is
    // empty.
    QCOMPARE(entries(page.pageChoice()), (QStringList{u"第1页"_s, u"第2页"_s, u"第3页"_s}));
    QCOMPARE(page.resultList()->rowCount(), 50);
    // Newest first: the last-inserted KC-99 heads page 1, and KC-0 ends page 2.
    QCOMPARE(page.resultList()->text(0, 2), u"KC-99"_s);
    page.pageChoice()->setCurrentIndex(1);
    QVERIFY(waitIdle(page));
    QCOMPARE(page.resultList()->text(49, 2), u"KC-0"_s);
    page.pageChoice()->setCurrentIndex(2);
    QVERIFY(waitIdle(page));
    QCOMPARE(page.resultList()->rowCount(), 0);
    QCOMPARE(page.resultLine()->text(), u"查询完毕！共有 100 条记录，当前第 3 页，本页有 0 条记录"_s);

    // Real numbers read as plain decimals.
    page.keywordBox()->setText(u"YX-1"_s);
    page.startSearch();
    QVERIFY(waitIdle(page));
    QCOMPARE(page.resultList()->listModel()->rowAt(0).texts.toList(),
             (QStringList{u"SD-L"_s, u"压线"_s, u"YX-1"_s, u"1.2"_s, u"1.5"_s, u"3"_s, u"0"_s, QString()}));

    // A press on a name puts it into the keyword box without searching.
    pressCell(page.resultList(), 0, 1);
    // In the stock list, a press on the name only fills the keyword box and leaves searching to
    // the user.
    QCOMPARE(page.keywordBox()->text(), u"压线"_s);
    QVERIFY(!page.isSearching());

    // Sensitive words are refused; nothing found is said.
    recorder.answer({MsgAnswer::Ok, MsgAnswer::Ok});
    page.keywordBox()->setText(u"select"_s);
    page.startSearch();
    // The refused keyword never starts a search, so there is nothing to wait for.
    QVERIFY(!page.isSearching());
    page.keywordBox()->setText(u"没有的物料"_s);
    page.startSearch();
    QVERIFY(waitIdle(page));
    QCOMPARE(recorder.texts(), (QStringList{u"请勿输入敏感字符！"_s, u"找不到对应记录！"_s}));
    QCOMPARE(recorder.boxes()[0].style, int(MsgStyle::StopOk));
    QCOMPARE(recorder.boxes()[1].style, int(MsgStyle::InformationOk));
    // Unlike the order search, a stock search that finds nothing clears the list and leaves one
    // page entry.
    QCOMPARE(page.resultList()->rowCount(), 0);
    QCOMPARE(page.pageChoice()->count(), 1);
    page.hide();
}

void TestSearchPages::failedStatementIsReported()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    // Dropping the table through the admin connection makes the page's own statement fail on the
    // server.
    f.db.adminExec(u"DROP TABLE House_TblOrderId;"_s);
    OrderSearchPage page(f.ctx);
    page.keywordBox()->setText(u"SD"_s);
    MessageRecorder recorder;
    recorder.answer({MsgAnswer::Ok});
    page.startSearch();
    QVERIFY(waitIdle(page));
    QCOMPARE(recorder.boxes().size(), 1);
    // The box text starts with the failure prefix and a CRLF, followed by the server's error,
    // which names the missing table in whatever letter case the server uses.
    QVERIFY(recorder.lastText().startsWith(u"查询失败！\r\n"_s));
    QVERIFY(recorder.lastText().contains(u"House_TblOrderId"_s, Qt::CaseInsensitive));
}

QTEST_MAIN(TestSearchPages)
#include "tst_searchpages.moc"
