// The pictures of the README and docs/: each scene built as the behaviour tests build it and
// saved into the folder FENESTRIX_SCREENSHOT_DIR names. Without that variable every case is
// skipped; nothing is ever written into the program directory or docs/.
//
//   FENESTRIX_SCREENSHOT_DIR=/tmp/shots ctest -R tst_screenshots

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "accounts/accountswindow.h"
#include "app/skins.h"
#include "app/settingswindow.h"
#include "background/todopopup.h"
#include "base/inifile.h"
#include "orders/calendarpopup.h"
#include "orders/orderoperations.h"
#include "orders/ordertemplates.h"
#include "ui/appcontext.h"
#include "printing/printdesigner.h"
#include "printing/printtemplate.h"
#include "reports/historypage.h"
#include "reports/openlinespage.h"
#include "reports/overviewpage.h"
#include "reports/reportspage.h"
#include "ui/modal.h"
#include "orders/neworderwindow.h"
#include "orders/orderpagefixture.h"
#include "requisitions/requisitionfixture.h"
#include "search/deletedsearchpage.h"
#include "search/ordersearchpage.h"
#include "search/searchfixture.h"
#include "search/stockpage.h"
#include "support/messagerecorder.h"
#include "support/samplegrid.h"
#include "support/screenshots.h"
#include "support/windows.h"
#include "ui/cellgrid.h"
#include "ui/cellgridrenderer.h"
#include "ui/messagebox.h"
#include "ui/reportlist.h"

using namespace Qt::StringLiterals;

namespace {

/// Saves a picture under its name in the screenshot folder; false when it could not be written.
bool save(const QImage &image, const QString &name)
{
    return !image.isNull() && image.save(QDir(ScreenshotDir()).filePath(name));
}

template <typename Page> bool waitIdle(Page &page)
{
    QDeadlineTimer deadline(20000);
    while (page.isSearching() && !deadline.hasExpired())
        QTest::qWait(5);
    return !page.isSearching();
}

} // namespace

class TestScreenshots final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cellGrid();
    void calendarPopup();
    void newOrderWindow();
    void orderPage();
    void orderSubmitSummary();
    void requisitionPage();
    void searchPages();
    void reportsPages();
    void reportsSmallShopAndDarkSkin();
    void printDesigner();
    void settingsParameters();
    void settingsFirstStart();
    void orderAfterSubmit();
    void newRequisition();
    void todoPopup();
    void firstOrderOnEmptyDatabase();
    void accountsWindow();
};

void TestScreenshots::initTestCase()
{
    // Without a folder for the pictures the whole program is skipped (ctest reports it so).
    if (ScreenshotDir().isEmpty())
        QSKIP("FENESTRIX_SCREENSHOT_DIR not set");
}

void TestScreenshots::init()
{
    // The face the program sets at start.
    QFont font = QApplication::font();
    font.setFamilies({u"Noto Sans CJK SC"_s, u"Noto Sans"_s, font.family()});
    QApplication::setFont(font);
}

void TestScreenshots::cleanup()
{
    SetMessageBoxResponder({});
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

/// cellgrid.png: a filled grid with coloured rows, a merged summary and a current cell;
/// cellgrid-print.png: the same cells as the print renderer draws them at twice the size.
void TestScreenshots::cellGrid()
{
    CellGrid grid;
    grid.setAccessibleName(u"订单详细"_s);
    auto &m = grid.cells();
    FillSampleGrid(m);
    grid.resize(640, 220);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentCell(3, 2);
    QVERIFY(save(grid.grab().toImage(), u"cellgrid.png"_s));
    grid.hide();

    m.setFontFace(CellRange(0, 1, 0, 5), u"AR PL UKai CN"_s);
    m.setFontSize(CellRange(0, 1, 0, 5), 12);
    m.setAlignment(CellRange(0, 0, 0, 5), CellAlign::Center);
    m.setWordWrap(CellRange(2, 5), true);
    m.setRowHeight(2, 40);
    m.setLineColor(RgbNumber(0, 0, 0));
    const QSizeF size = CellRangeSize(m, CellRange(0, 0, 5, 5));
    QImage sheet((size * 2).toSize() + QSize(2, 2), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        PaintCells(painter, m, CellRange(0, 0, 5, 5), QPointF(1, 1), 2.0);
    }
    QVERIFY(save(sheet, u"cellgrid-print.png"_s));
}

/// calendarpopup.png: the date picker on 2016-01-31.
void TestScreenshots::calendarPopup()
{
    CalendarPopup popup(nullptr, [] { return QDateTime(QDate(2016, 1, 31), QTime(8, 5, 2)); });
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QVERIFY(save(popup.grab().toImage(), u"calendarpopup.png"_s));
    popup.hide();
}

/// new-order-window.png: the template list of the shipped program directory.
void TestScreenshots::newOrderWindow()
{
    NewOrderWindow window(SourcePath(u"resources/programdir"_s));
    window.templateList()->setCurrentRow(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(save(window.grab().toImage(), u"new-order-window.png"_s));
    window.hide();
}

/// order-page-profile.png and order-page-hardware.png: a profile order with eleven lines and
/// a hardware order, as the number search loads them.
void TestScreenshots::orderPage()
{
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleOrders();
    f.db.exec(u"UPDATE House_TblOrderId SET cStatus='已下单', cContacts='王师傅 138-0000-1234', cHandle='氟碳喷涂',"
              " cColor='RAL9016', cAddress='广州市天河区<br/>体育西路 88 号', cText='先送窗框<br/>五金随后', cNew=2;"_s);
    for (int i = 0; i < 8; ++i)
        f.addLine({.number = u"SD-YGHY-1"_s, .name = u"推拉扇料 "_s + QString::number(i + 1),
                   .code = u"TL-9"_s + QString::number(i), .size = 6, .itemNum = 20 + i, .attachNum = i % 3,
                   .weight = 0.95 + i * 0.1, .toNum = i * 3});
    MessageRecorder rec;
    f.page->show();
    QVERIFY(f.page->findOrders(u"SD-YGHY-1"_s));
    f.grid()->setCurrentCell(3, 2);
    QTest::qWait(50);
    QVERIFY(save(f.page->grab().toImage(), u"order-page-profile.png"_s));
    QVERIFY(f.page->findOrders(u"SD-WJ-2"_s));
    f.grid()->setCurrentCell(1, 1);
    QTest::qWait(50);
    QVERIFY(save(f.page->grab().toImage(), u"order-page-hardware.png"_s));
    f.page->hide();
    QVERIFY(rec.boxes().isEmpty());
}

/// order-submit-summary.png: the page after a submit run with its status column (a line whose
/// counts are no numbers refused on its row), the closing summary drawn over it where the box
/// stands.
void TestScreenshots::orderSubmitSummary()
{
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.addOrder({.number = u"SD-YG-1"_s});
    OrderHeader header;
    header.ProjectName = u"阳光花园"_s;
    header.ProductName = u"门窗型材"_s;
    header.MakePeople = u"王芳"_s;
    header.Manufactor = u"华南铝业"_s;
    header.DateReg = u"2026-03-04"_s;
    header.Handle = u"阳极氧化"_s;
    f.page->header().showHeader(header);
    f.newGrid(u"SD-YG-1"_s, {
        {u"窗框"_s, u"GR-60"_s, u"1.4"_s, u"6"_s, u"10"_s, u"2"_s, u""_s, u"1.5"_s, u""_s, u"它's \"引号\""_s},
        {u"中梃"_s, u"GR-61"_s, u""_s, u""_s, u"4"_s, u""_s, u""_s, u"0.9"_s, u""_s, u""_s},
        {u""_s, u"无名行"_s, u""_s, u"5"_s, u"1"_s},
        {u"角码"_s, u"JM-1"_s, u"abc"_s, u"5.8kg"_s, u"3件"_s, u"x"_s, u""_s, u"2"_s, u""_s, u"O'Brien"_s},
    });

    QStringList boxes;
    QImage shot;
    SetMessageBoxResponder([&](const MessageBoxRequest &box) {
        boxes << box.text;
        if (box.text.startsWith(u"录入结束"_s) && shot.isNull()) {
            const CellGrid &grid = *f.page->grid();
            f.page->grid()->scrollTo(grid.cells().index(1, grid.columnCount() - 1));
            shot = f.page->grab().toImage();
            QMessageBox summary(QMessageBox::Information, u"信息："_s,
                                QString(box.text).replace(u"\r\n"_s, u"\n"_s), QMessageBox::Ok);
            summary.adjustSize();
            const QImage boxImage = summary.grab().toImage();
            QPainter painter(&shot);
            const QPoint at((shot.width() - boxImage.width()) / 2, (shot.height() - boxImage.height()) / 2);
            painter.fillRect(QRect(at, boxImage.size()).adjusted(-1, -1, 1, 1), Qt::darkGray);
            painter.drawImage(at, boxImage);
        }
        return box.style == MsgStyle::ExclamationYesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    });
    QVERIFY(f.submit());
    QCOMPARE(boxes, QStringList({u"是否确定录入信息？"_s, u"录入结束！\r\n成功：2\r\n失败：1\r\n已存在：0"_s}));
    QVERIFY(save(shot, u"order-submit-summary.png"_s));
}

/// requisition-page.png: the requisitions of 阳光花园 listed, the newest shown with nine lines.
void TestScreenshots::requisitionPage()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    for (int i = 0; i < 6; ++i)
        f.addLine(u"SD-CKLLD-1"_s, u"推拉窗滑轮 "_s + QString::number(i + 1), u"HL-2"_s + QString::number(i), 60 + i * 10,
                  {20, 10 + i, i}, u"2026-11-21 10:0"_s + QString::number(i), i % 2 ? u"破损补领"_s : QString(), 2, i % 3);
    MessageRecorder rec;
    f.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
    QVERIFY(f.page->listBy(RequisitionListColumn::ProjectName, u"阳光"_s));
    f.field(RequisitionPage::Field::OrderId)->hidePopup();
    f.grid()->setCurrentCell(2, 6);
    QTest::qWait(50);
    QVERIFY(save(f.page->grab().toImage(), u"requisition-page.png"_s));
    f.page->hide();
    QVERIFY(rec.boxes().isEmpty());
}

/// order-search-page.png, deleted-search-page.png and stock-page.png over the demo data.
void TestScreenshots::searchPages()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    QVERIFY(f.db.execFile(SourcePath(u"sql/demo-data.sql"_s)));
    MessageRecorder recorder;

    OrderSearchPage orders(f.ctx);
    orders.resize(1280, 560);
    orders.show();
    orders.toggleFilterPanel();
    orders.hideDeletedBox()->setChecked(false);
    orders.keywordBox()->setText(u"SD"_s);
    orders.pageSize()->setCurrentIndex(1); // "10": searches
    QVERIFY(waitIdle(orders));
    orders.resultList()->selectionModel()->select(orders.resultList()->listModel()->index(2, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::qWait(50);
    QVERIFY(save(orders.grab().toImage(), u"order-search-page.png"_s));
    orders.hide();

    DeletedSearchPage deleted(f.ctx);
    deleted.resize(1280, 420);
    deleted.show();
    deleted.keywordBox()->setText(u"SD"_s);
    deleted.startSearch();
    QVERIFY(waitIdle(deleted));
    QTest::qWait(50);
    QVERIFY(save(deleted.grab().toImage(), u"deleted-search-page.png"_s));
    deleted.hide();

    StockPage stock(f.ctx);
    stock.resize(1100, 560);
    stock.show();
    stock.keywordBox()->setText(u"GR50"_s);
    stock.startSearch();
    QVERIFY(waitIdle(stock));
    QTest::qWait(50);
    QVERIFY(save(stock.grab().toImage(), u"stock-page.png"_s));
    stock.hide();
    QVERIFY(recorder.boxes().isEmpty());
}

/// settings-parameters.png: the page "参数配置" with the addresses of the board, the update check
/// and the help page.
void TestScreenshots::settingsParameters()
{
    QTemporaryDir dir;
    const IniFile ini(ConfigFiles::sysConfigPath(dir.path()));
    ini.setValue(u"Config"_s, u"MySQLAddr"_s, u"db.workshop.lan"_s);
    ini.setValue(u"Config"_s, u"MySQLUser"_s, u"fenestrix"_s);
    ini.setValue(u"Config"_s, u"MySQLDBName"_s, u"fenestrix"_s);
    ini.setValue(u"Config"_s, u"MessageBoardAddr"_s, u"http://board.workshop.lan:8080/"_s);
    ini.setValue(u"Config"_s, u"UpdateAddr"_s, u"http://board.workshop.lan:8080/static/Version.txt"_s);
    AppContext ctx;
    ctx.programDir = dir.path();
    ctx.user.Level = 9;
    SettingsWindow window(ctx, SettingsWindow::Opening::FromMenu, nullptr);
    window.findChild<QTabWidget *>(u"settingsTabs"_s)->setCurrentIndex(2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(save(window.grab().toImage(), u"settings-parameters.png"_s));
    window.hide();
}

/// settings-first-start.png: a workstation without SysConfig.ini that cannot reach the server:
/// the window opens on "参数配置" with the defaults, and says what saving does there.
void TestScreenshots::settingsFirstStart()
{
    QTemporaryDir dir;
    AppContext ctx;
    ctx.programDir = dir.path();
    SettingsWindow window(ctx, SettingsWindow::Opening::FromStartPrompt, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(save(window.grab().toImage(), u"settings-first-start.png"_s));
    window.hide();
}

/// order-after-submit.png: a new order's lines just submitted: each shows its stored number under
/// "标识", the summary row its totals.
void TestScreenshots::orderAfterSubmit()
{
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.ctx.programDir = SourcePath(u"resources/programdir"_s);
    f.ctx.clock = [] { return QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7, 120)); };
    f.addOrder({.number = u"SD-1"_s, .project = u"海悦城"_s});
    MessageRecorder rec;
    const QList<OrderTemplateEntry> templates = ListOrderTemplates(f.ctx.programDir);
    QVERIFY(!templates.isEmpty());
    f.ops->startNewOrder(templates.first().name);
    f.page->header().setOrderNumberText(u"SD-1"_s);
    f.field(OrderPage::Field::ProjectName)->setEditText(u"海悦城"_s);
    const QList<QStringList> typed = {
        {u"窗框"_s, u"GR-60"_s, u"1.4"_s, u"6"_s, u"10"_s, u"2"_s, u""_s, u"1.5"_s},
        {u"中梃"_s, u"GR-61"_s, u"1.4"_s, u"6"_s, u"4"_s, u"0"_s, u""_s, u"0.9"_s},
        {u"压线"_s, u"GR-62"_s, u"1.2"_s, u"6"_s, u"12"_s, u"1"_s, u""_s, u"0.4"_s},
    };
    for (int i = 0; i < typed.size(); ++i) {
        f.grid()->cells().setRowTexts(i + 1, typed[i], 1);
        f.page->lines().model().recomputeRow(i + 1, false);
    }
    rec.answer({MsgAnswer::Yes});
    QVERIFY(f.submit());
    // Tall enough for the lines and the summary row below them.
    f.page->resize(1400, 420 + 24 * f.grid()->rowCount());
    f.page->show();
    QTest::qWait(50);
    QVERIFY(save(f.page->grab().toImage(), u"order-after-submit.png"_s));
    f.page->hide();
}

/// requisition-new.png: "新领料单(&N)" over a listed requisition: the header empty with today's
/// date proposed, the grid without lines.
void TestScreenshots::newRequisition()
{
    RequisitionFixture f;
    REQUIRE_TEST_DB(f.db);
    f.addSampleRequisitions();
    MessageRecorder rec;
    f.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
    QVERIFY(f.page->listBy(RequisitionListColumn::ProjectName, QString()));
    f.field(RequisitionPage::Field::OrderId)->hidePopup();
    f.page->newButton()->click();
    QTest::qWait(50);
    QVERIFY(save(f.page->grab().toImage(), u"requisition-new.png"_s));
    f.page->hide();
    QVERIFY(rec.boxes().isEmpty());
}

/// todo-popup.png: the reminder after one new order came to three acknowledged ones.
void TestScreenshots::todoPopup()
{
    QTemporaryDir dir;
    TodoPopup popup(dir.path());
    const QList<WaitingOrder> orders = {{u"SD-HYC-12"_s, u"海悦城"_s},
                                        {u"SD-YGHY-9"_s, u"阳光花园"_s},
                                        {u"SD-BJYH-8"_s, u"滨江壹号"_s},
                                        {u"SD-CHSZ-7"_s, u"翠湖山庄"_s}};
    popup.showOrders(orders, 1);
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QVERIFY(save(popup.grab().toImage(), u"todo-popup.png"_s));
    popup.hide();
}

/// first-order-empty-database.png: a new order started from the shipped template on a database
/// without orders: its number continues at 1, and nothing warns.
void TestScreenshots::firstOrderOnEmptyDatabase()
{
    OrderPageFixture f(2, PageParts::WithOperations);
    REQUIRE_TEST_DB(f.db);
    f.ctx.programDir = SourcePath(u"resources/programdir"_s);
    MessageRecorder rec;
    const QList<OrderTemplateEntry> templates = ListOrderTemplates(f.ctx.programDir);
    QVERIFY(!templates.isEmpty());
    f.ops->startNewOrder(templates.first().name);
    QVERIFY(f.page->header().orderNumber().endsWith(u"1"_s));
    f.page->show();
    QTest::qWait(50);
    QVERIFY(save(f.page->grab().toImage(), u"first-order-empty-database.png"_s));
    f.page->hide();
    QVERIFY(rec.boxes().isEmpty());
}

/// accounts-window.png: the demo's accounts and one just registered, which waits for a level; the
/// administrator has chosen 2级 for it.
void TestScreenshots::accountsWindow()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    QVERIFY(f.db.execFile(SourcePath(u"sql/demo-data.sql"_s)));
    QVERIFY(Seed::AddAccount(f.db, {.id = u"sunxs"_s, .name = u"孙新手"_s, .dateReg = u"2026-12-14 09:12:40:000"_s}));
    f.ctx.user = {u"admin"_s, u"admin888"_s, QString(), u"王经理"_s, 9};
    AccountsWindow window(f.ctx);
    QVERIFY(window.refresh());
    QVERIFY(window.selectAccount(u"sunxs"_s));
    window.levelButton(2)->setChecked(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QVERIFY(save(window.grab().toImage(), u"accounts-window.png"_s));
    window.hide();
}

/// reports-open-lines.png, reports-history.png and reports-overview.png over the demo data, with
/// a year of earlier orders for the charts.
void TestScreenshots::reportsPages()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    QVERIFY(f.db.execFile(SourcePath(u"sql/demo-data.sql"_s)));
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 0));
    f.ctx.clock = [now] { return now; };
    f.ctx.config.LtdName = u"鑫盛门窗厂"_s;
    const QStringList suppliers = {u"坚美铝材"_s, u"凤铝"_s, u"兴发铝业"_s, u"国强五金"_s, u"海螺型材"_s};
    for (int i = 0; i < 40; ++i) {
        Seed::Order o;
        o.number = u"SD-LS-%1"_s.arg(i + 1);
        o.kind = (i * 7) % 4;
        o.manufactor = suppliers[i % suppliers.size()];
        o.dateReg = QDate(2026, 1 + (i * 5) % 11, 1 + i % 27).toString(u"yyyy-MM-dd"_s);
        o.review = i % 3;
        o.status = i % 5 == 0 ? 1 : 0;
        QVERIFY(f.addOrder(o) > 0);
        QVERIFY(f.addLine({.number = o.number, .name = u"料%1"_s.arg(i), .code = u"LS-%1"_s.arg(i), .size = 6,
                           .itemNum = 20 + i, .weight = 1.2, .toNum = i % 4 == 0 ? 20 + i : i}) > 0);
    }
    MessageRecorder recorder;

    ReportsPage page(f.ctx);
    page.resize(1280, 760);
    page.show();
    auto wait = [](auto *p) {
        QDeadlineTimer deadline(20000);
        QTest::qWait(20);
        while (p->isRunning() && !deadline.hasExpired())
            QTest::qWait(5);
        return !p->isRunning();
    };
    QVERIFY(wait(page.openLinesPage()));
    QTest::qWait(50);
    QVERIFY(save(page.grab().toImage(), u"reports-open-lines.png"_s));

    page.tabs()->setCurrentIndex(ReportsPage::HistoryTab);
    QVERIFY(wait(page.historyPage()));
    ReportList *edits = page.historyPage()->editList();
    edits->setCurrentIndex(edits->listModel()->index(0, 0));
    QTest::qWait(50);
    QVERIFY(save(page.grab().toImage(), u"reports-history.png"_s));

    page.tabs()->setCurrentIndex(ReportsPage::OverviewTab);
    QVERIFY(wait(page.overviewPage()));
    page.overviewPage()->listBar(OverviewPage::SupplierChart, 0, 0);
    QTest::qWait(50);
    QVERIFY(save(page.grab().toImage(), u"reports-overview.png"_s));
    page.hide();
    QVERIFY(recorder.boxes().isEmpty());
}

/// reports-overview-small-shop.png and …-scrolled.png: the overview of a shop of six orders at
/// the size the main window gives it, its charts scrolled down; reports-open-lines-dark.png: the lines still to arrive in a dark skin, its
/// 小计 and 合计 rows on their band.
void TestScreenshots::reportsSmallShopAndDarkSkin()
{
    SearchFixture f;
    REQUIRE_TEST_DB(f.db);
    const QDateTime now(QDate(2026, 5, 20), QTime(16, 30));
    f.ctx.clock = [now] { return now; };
    const QStringList suppliers = {u"坚美铝业"_s, u"凤铝铝业有限公司"_s, u"兴发铝业"_s,
                                   u"国强五金"_s, u"海螺型材"_s,         u"实德型材"_s};
    for (int i = 0; i < suppliers.size(); ++i) {
        Seed::Order o;
        o.number = u"SD-XS-%1"_s.arg(i + 1);
        o.manufactor = suppliers[i];
        o.project = i % 2 ? u"阳光花园"_s : u"滨江一号"_s;
        o.kind = i % 2;
        o.dateReg = i < 3 ? u"2026-04-1%1"_s.arg(i) : u"2026-05-0%1"_s.arg(i - 2);
        o.review = i / 2;
        QVERIFY(f.addOrder(o) > 0);
        for (int l = 0; l < 2; ++l)
            QVERIFY(f.addLine({.number = o.number, .name = l ? u"扇料"_s : u"窗框"_s, .code = u"XS-%1%2"_s.arg(i).arg(l),
                               .size = 6, .itemNum = 3 + i, .weight = 1.2, .toNum = l})
                    > 0);
    }
    MessageRecorder recorder;
    auto wait = [](auto *p) {
        QDeadlineTimer deadline(20000);
        QTest::qWait(20);
        while (p->isRunning() && !deadline.hasExpired())
            QTest::qWait(5);
        return !p->isRunning();
    };
    ReportsPage page(f.ctx);
    page.resize(960, 560);
    page.show();
    QVERIFY(wait(page.openLinesPage()));
    page.tabs()->setCurrentIndex(ReportsPage::OverviewTab);
    QVERIFY(wait(page.overviewPage()));
    QTest::qWait(50);
    QVERIFY(save(page.grab().toImage(), u"reports-overview-small-shop.png"_s));
    // The charts scroll at this size: the lower ones, scrolled into view.
    auto *charts = page.overviewPage()->findChild<QScrollArea *>(u"概览图表"_s);
    QVERIFY(charts);
    charts->verticalScrollBar()->setValue(charts->verticalScrollBar()->maximum());
    QTest::qWait(50);
    QVERIFY(save(page.grab().toImage(), u"reports-overview-small-shop-scrolled.png"_s));

    const auto guard = qScopeGuard([] { SkinH_Detach(); });
    ApplySkin(26); // 酷炫黑
    page.tabs()->setCurrentIndex(ReportsPage::OpenLinesTab);
    page.resize(1280, 560);
    QTest::qWait(50);
    QVERIFY(save(page.grab().toImage(), u"reports-open-lines-dark.png"_s));
    page.hide();
    QVERIFY(recorder.boxes().isEmpty());
}

QTEST_MAIN(TestScreenshots)
/// print-designer.png: the print designer over a loaded profile order, restyled by the
/// shipped default template.
void TestScreenshots::printDesigner()
{
    QTemporaryDir programDir;
    QDir(programDir.path()).mkpath(u"PrintTemplate"_s);
    QVERIFY(QFile::copy(QStringLiteral(FENESTRIX_SOURCE_DIR "/resources/programdir/PrintTemplate/Default.prnttp"),
                        DefaultTemplatePath(programDir.path())));
    OrderPageFixture f;
    REQUIRE_TEST_DB(f.db);
    f.ctx.programDir = programDir.path();
    f.ctx.config.LtdName = u"华南门窗有限公司"_s;
    f.addSampleOrders();
    QVERIFY(f.load(u"SD-YGHY-1"_s));
    bool saved = false;
    SetModalDialogResponder([&](QDialog &dialog) {
        auto *designer = qobject_cast<PrintDesignerWindow *>(&dialog);
        if (designer) {
            designer->resize(1280, 720);
            saved = save(designer->grab().toImage(), u"print-designer.png"_s);
        }
        return int(QDialog::Rejected);
    });
    const auto responderReset = qScopeGuard([] { SetModalDialogResponder({}); });
    OpenOrderPrintDesigner(f.ctx, *f.page, f.page.get());
    QVERIFY(saved);
}

#include "tst_screenshots.moc"
