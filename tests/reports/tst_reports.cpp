// The reports page against a small shop whose answers are known by hand: what is still to
// arrive (grouped by supplier, an over-arrived line apart, deleted, 已作废 and 已终止 orders left
// out), who changed and deleted what, and the three charts; CSV and PDF read back.
#include <algorithm>

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "db/dbsession.h"
#include "db/sql.h"
#include "deletion/deletionstore.h"
#include "orders/edithistory.h"
#include "orders/orderlinerun.h"
#include "orders/orderpage.h"
#include "orders/orderstore.h"
#include "reports/historypage.h"
#include "reports/openlinespage.h"
#include "reports/overviewpage.h"
#include "reports/reportspage.h"
#include "reports/reportstore.h"
#include "app/skins.h"
#include "support/messagerecorder.h"
#include "support/seed.h"
#include "support/testdatabase.h"
#include "support/windows.h"
#include "ui/filedialog.h"
#include "ui/reportlist.h"

using namespace Qt::StringLiterals;

namespace {

/// The day the fixture is looked at (the clerk's clock): 2026-05-06.
const QDate Today(2026, 5, 6);

/// The shop:
///   SD-A 坚美 阳光花园 铝合金 2026-04-01 未完成: 窗框 10+2, 4 arrived (8 open, 8×6×1.5 = 72 kg);
///        扇料 5, 5 arrived (nothing open); 压线 3, 7 arrived (4 over)
///   SD-B 凤铝 滨江一号 五金 "2026-5-3 8:5:2" 未完成: 执手 20, 5 arrived (15 open, a price, no weight)
///   SD-C 坚美 作废 (已作废) with 50 open; SD-D 坚美 deleted with 30 open; SD-F 凤铝 已终止 with 9 open
///   SD-E 坚美 阳光花园 塑钢 2025-06-15 加急: 中梃 7+1, none arrived (8 open, 8×5.5×2 = 88 kg)
void seedShop(TestDatabase &db)
{
    auto order = [&](const QString &number, const QString &supplier, const QString &project, int kind,
                     const QString &date, int status, int review = 0, int deleted = 0) {
        Seed::Order o;
        o.number = number;
        o.manufactor = supplier;
        o.project = project;
        o.kind = kind;
        o.dateReg = date;
        o.status = status;
        o.review = review;
        o.deleted = deleted;
        QVERIFY(Seed::AddOrder(db, o) > 0);
    };
    auto line = [&](const QString &number, const QString &name, const QString &code, double size, qint64 num,
                    qint64 attach, double weight, qint64 to) {
        QVERIFY(Seed::AddLine(db, {.number = number, .name = name, .code = code, .size = size, .itemNum = num,
                                   .attachNum = attach, .weight = weight, .toNum = to})
                > 0);
    };
    order(u"SD-A"_s, u"坚美"_s, u"阳光花园"_s, 0, u"2026-04-01"_s, 0);
    line(u"SD-A"_s, u"窗框"_s, u"JM-01"_s, 6, 10, 2, 1.5, 4);
    line(u"SD-A"_s, u"扇料"_s, u"JM-02"_s, 6, 5, 0, 1.0, 5);
    line(u"SD-A"_s, u"压线"_s, u"JM-03"_s, 6, 3, 0, 0.5, 7);
    order(u"SD-B"_s, u"凤铝"_s, u"滨江一号"_s, 1, u"2026-5-3 8:5:2"_s, 0);
    line(u"SD-B"_s, u"执手"_s, u"FL-01"_s, 0, 20, 0, 12.5, 5);
    order(u"SD-C"_s, u"坚美"_s, u"滨江一号"_s, 0, u"2026-05-05"_s, 3);
    line(u"SD-C"_s, u"作废料"_s, u"JM-09"_s, 6, 50, 0, 1, 0);
    order(u"SD-D"_s, u"坚美"_s, u"阳光花园"_s, 0, u"2026-05-02"_s, 0, 0, 1);
    line(u"SD-D"_s, u"删除料"_s, u"JM-08"_s, 6, 30, 0, 1, 0);
    order(u"SD-E"_s, u"坚美"_s, u"阳光花园"_s, 2, u"2025-06-15"_s, 0, 2);
    line(u"SD-E"_s, u"中梃"_s, u"SG-01"_s, 5.5, 7, 1, 2, 0);
    order(u"SD-F"_s, u"凤铝"_s, u"滨江一号"_s, 0, u"2026-03-10"_s, 2);
    line(u"SD-F"_s, u"终止料"_s, u"FL-09"_s, 0, 9, 0, 1, 0);
}

void addEditHistory(TestDatabase &db, const QString &number, const QString &at, const QString &by,
                    const QString &text)
{
    QVERIFY(db.exec(Sql(db.session(),
                        u"INSERT INTO House_TblEditOrderHistory (cOrderId,cDateEdit,cEditRole,cEditText) "
                        u"VALUES (%1,%2,%3,%4);"_s,
                        {number, at, by, text})));
}

/// SD-A's 窗框 got 4 arrived and 压线 was added; SD-B's text is not in the stored form; an older
/// SD-A change changed nothing.
const QString ChangedText = MakeEditHistoryText(u"窗框 | JM-01 | 6 | 10 | 2 | 0 | \r\n"_s,
                                                u"窗框 | JM-01 | 6 | 10 | 2 | 4 | \r\n压线 | JM-03 | 6 | 3 | 0 | 7 | \r\n"_s);
const QString UnparseableText = u"手工补录：执手数量改为20\r\n(旧系统导入)"_s;

void seedHistory(TestDatabase &db)
{
    addEditHistory(db, u"SD-A"_s, u"2026-05-02 10:00:00:000"_s, u"王芳"_s, ChangedText);
    addEditHistory(db, u"SD-B"_s, u"2026-05-04 09:00:00:000"_s, u"李工"_s, UnparseableText);
    addEditHistory(db, u"SD-A"_s, u"2026-04-20 16:30:00:000"_s, u"王芳"_s,
                   MakeEditHistoryText(u"窗框 | JM-01 | 6 | 10 | 2 | 0 | \r\n"_s, u"窗框 | JM-01 | 6 | 10 | 2 | 0 | \r\n"_s));
    QVERIFY(db.exec(Sql(db.session(),
                        u"INSERT INTO House_TblDeleteHistory (cOrderId,cProjectName,cProductName,cManufactor,"
                        u"cMakePeople,cDateMake,cOrderStatus,cClass,cOrderText,cDeleteDate,cDelRole,cDelText) "
                        u"VALUES ('SD-X','翠湖山庄','别墅外窗','兴发','李工','2026-04-11','3','0','',"
                        u"'2026-05-03 11:00:00:000','王经理',%1);"_s,
                        {u"客户取消，重下单"_s})));
}

QStringList column(const ReportList *list, int c)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->text(r, c);
    return out;
}

QStringList rowTexts(const ReportList *list, int r)
{
    QStringList out;
    for (int c = 0; c < list->listModel()->columnCount(); ++c)
        out << list->text(r, c);
    return out;
}

template <typename Page> bool waitShown(Page &page)
{
    QDeadlineTimer deadline(30000);
    while (page.isRunning() && !deadline.hasExpired())
        QTest::qWait(5);
    return !page.isRunning();
}

void doubleClickRow(ReportList *list, int row)
{
    const QModelIndex index = list->listModel()->index(row, 1);
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    // A double click is a press, a release, a second press reported as a double click, a release.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList openNumbers(const OpenLinesReport &report)
{
    QStringList out;
    for (const SupplierGroup &g : report.groups)
        for (const OpenLine *l : g.lines)
            out << report.text(l->orderNumber) + u"/"_s + report.text(l->itemName);
    return out;
}

/// The per-order sums the server keeps, beside the same sums counted from the lines now: every
/// order with lines as "number open/open lines/over lines"; empty when they agree.
QStringList sumsDisagreeing(TestDatabase &db)
{
    auto read = [&](const QString &sql) {
        QMap<QString, QString> rows;
        ResultSet r;
        if (!db.session().Query(sql, &r))
            return QMap<QString, QString>{{u"error"_s, db.session().LastDbError()}};
        for (quint64 i = 0; i < r.RowCount(); ++i, r.NextRow())
            rows.insert(r.textAt(0), r.textAt(1));
        return rows;
    };
    // Orders without lines left keep a row of zeros, as if they had none.
    const auto kept = read(u"SELECT cOrderId, CONCAT(cOpenNum,'/',cOpenLines,'/',cOverLines) FROM House_TblOrderOpen "
                           u"WHERE cOpenNum<>0 OR cOpenLines<>0 OR cOverLines<>0;"_s);
    const auto counted = read(u"SELECT cOrderId, CONCAT(SUM(GREATEST(cItemNum+cAttachNum-cToNum,0)),'/',"
                              u"SUM(cItemNum+cAttachNum>cToNum),'/',SUM(cToNum>cItemNum+cAttachNum)) "
                              u"FROM House_TblOrderInfo GROUP BY cOrderId "
                              u"HAVING SUM(cItemNum+cAttachNum<>cToNum)>0;"_s);
    QStringList out;
    for (auto it = counted.cbegin(); it != counted.cend(); ++it)
        if (kept.value(it.key()) != it.value())
            out << it.key() + u" kept "_s + kept.value(it.key(), u"-"_s) + u", counted "_s + it.value();
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        if (!counted.contains(it.key()))
            out << it.key() + u" kept "_s + it.value() + u", counted nothing"_s;
    return out;
}

qint64 toArriveOf(const GlanceReport &r, const QString &number)
{
    for (const GlanceOrder &o : r.orders)
        if (o.orderNumber == number)
            return o.toArrive;
    return -1; // not counted (deleted or missing)
}

/// The contrast of a drawn cell: between its ground (its commonest colour) and its text (the
/// colour farthest from that ground).
double drawnContrast(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, SkinContrast(QColor(it.key()), QColor(ground)));
    return best;
}

/// The texts a chart shows (title, axis labels, legend), as drawn: a label left out for want of
/// room is not among them, a shortened one ends in "…".
QStringList shownTexts(QChartView *view)
{
    QStringList texts;
    for (QGraphicsItem *item : view->scene()->items())
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
            texts << text->toPlainText();
    return texts;
}

} // namespace

class TestReports final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void readsOrderDates_data();
    void readsOrderDates();
    void historyTextsReadBack_data();
    void historyTextsReadBack();

    void openLinesByHand();
    void openLinesOfOrdersFarApart();
    void openLineFilters_data();
    void openLineFilters();
    void openLinesPageGroupsExportsAndOpens();
    void historyPageShowsChangesSideBySide();
    void glanceCountsByHand();
    void sumsFollowEveryChangeOfLines();
    void overviewChartsAndBars();
    void emptyDatabaseSaysSoOnThePage();
    void subtotalRowsReadInEverySkin();
    void smallShopChartsNameEveryBarAndCountWhole();
};

void TestReports::cleanup()
{
    SetSaveFileResponder({});
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

void TestReports::readsOrderDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("padded") << u"2026-05-01"_s << QDate(2026, 5, 1);
    QTest::newRow("as the calendar writes it") << u"2026-5-3 8:5:2"_s << QDate(2026, 5, 3);
    QTest::newRow("slashes") << u"2026/12/31"_s << QDate(2026, 12, 31);
    QTest::newRow("Chinese") << u"2026年5月1日"_s << QDate(2026, 5, 1);
    QTest::newRow("no such day") << u"2026-02-30"_s << QDate();
    QTest::newRow("words") << u"下周一"_s << QDate();
    QTest::newRow("empty") << QString() << QDate();
    QTest::newRow("year only") << u"2026"_s << QDate();
}

void TestReports::readsOrderDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(ReadOrderDate(text), date);
}

void TestReports::historyTextsReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("summary");
    QTest::newRow("one value changed, one line added") << ChangedText << true << 1 << 2 << u"改动 1 处，新增 1 行"_s;
    QTest::newRow("nothing changed") << MakeEditHistoryText(u"a | b | 1 | 2 | 3 | 4 | \r\n"_s, u"a | b | 1 | 2 | 3 | 4 | \r\n"_s)
                                     << true << 1 << 1 << u"没有改动"_s;
    QTest::newRow("order without lines before") << MakeEditHistoryText(QString(), u"a | b | 1 | 2 | 3 | 4 | \r\n"_s)
                                                << true << 0 << 1 << u"新增 1 行"_s;
    QTest::newRow("free text") << UnparseableText << false << 0 << 0 << u"无法解析，按原文显示"_s;
    QTest::newRow("cut short") << ChangedText.left(ChangedText.size() - 3) << false << 0 << 0 << u"无法解析，按原文显示"_s;
    QTest::newRow("a name holding the separator")
        << MakeEditHistoryText(u"a | x | b | 1 | 2 | 3 | 4 | \r\n"_s, u"a | b | 1 | 2 | 3 | 4 | \r\n"_s) << false << 0 << 0
        << u"无法解析，按原文显示"_s;
    QTest::newRow("empty") << QString() << false << 0 << 0 << u"无法解析，按原文显示"_s;
}

void TestReports::historyTextsReadBack()
{
    QFETCH(QString, text);
    QFETCH(bool, parsed);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, summary);
    const EditHistoryComparison c = CompareEditHistory(text);
    QCOMPARE(c.parsed, parsed);
    QCOMPARE(c.before.size(), before);
    QCOMPARE(c.after.size(), after);
    QCOMPARE(c.summary(), summary);
    if (parsed && after > 0)
        QCOMPARE(c.after[0].size(), 6);
}

void TestReports::openLinesByHand()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    seedShop(db);
    const OpenLinesReport r = RunOpenLinesReport(db.session(), {}, Today);
    QVERIFY2(r.status.ok, qPrintable(r.status.error));
    QVERIFY(!r.status.databaseEmpty);
    // 凤铝 (feng) before 坚美 (jian), the oldest order first within a supplier; SD-C (已作废),
    // SD-D (deleted), SD-F (已终止) and the lines with nothing open are left out.
    QCOMPARE(r.groups.size(), size_t(2));
    QCOMPARE(openNumbers(r), (QStringList{u"SD-B/执手"_s, u"SD-E/中梃"_s, u"SD-A/窗框"_s}));
    const SupplierGroup &jm = r.groups[1];
    QCOMPARE(r.text(jm.supplier), u"坚美"_s);
    QCOMPARE(jm.totals.lines, 2);
    QCOMPARE(jm.totals.ordered, 17);
    QCOMPARE(jm.totals.extra, 3);
    QCOMPARE(jm.totals.arrived, 4);
    QCOMPARE(jm.totals.toArrive, 16);
    QCOMPARE(jm.totals.weight, 160.0);
    QCOMPARE(jm.lines[0]->days, 325);
    QCOMPARE(jm.lines[1]->days, 35);
    QCOMPARE(r.groups[0].lines[0]->days, 3);
    QVERIFY(!r.groups[0].lines[0]->hasWeight()); // hardware: its 12.5 is a unit price
    QCOMPARE(r.grandTotal.toArrive, 31);
    QCOMPARE(r.grandTotal.lines, 3);
    QCOMPARE(r.grandTotal.weight, 160.0);
    QCOMPARE(r.overArrived.size(), size_t(1));
    QCOMPARE(r.text(r.overArrived[0].orderNumber), u"SD-A"_s);
    QCOMPARE(r.text(r.overArrived[0].itemName), u"压线"_s);
    QCOMPARE(r.overArrived[0].toArrive(), -4);
}

void TestReports::openLinesOfOrdersFarApart()
{
    // Orders far down the table are read in later pieces; each supplier's lines still come
    // together, the oldest order first, and the over-arrived list is the same.
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    seedShop(db);
    QVERIFY(db.exec(u"UPDATE House_TblOrderId SET cNo=25000 WHERE cOrderId='SD-E';"_s));
    QVERIFY(db.exec(u"UPDATE House_TblOrderId SET cNo=47000 WHERE cOrderId='SD-B';"_s));
    ResultSet last;
    QVERIFY(db.session().Query(ReportSql::LastOrderRow(), &last));
    QCOMPARE(ReportSql::OpenLinePieces(db.session(), {}, last.integerAt(0)).size(), 4);
    const OpenLinesReport r = RunOpenLinesReport(db.session(), {}, Today);
    QVERIFY2(r.status.ok, qPrintable(r.status.error));
    QCOMPARE(openNumbers(r), (QStringList{u"SD-B/执手"_s, u"SD-E/中梃"_s, u"SD-A/窗框"_s}));
    QCOMPARE(r.groups.size(), size_t(2));
    QCOMPARE(r.groups[1].totals.toArrive, 16);
    QCOMPARE(r.grandTotal.lines, 3);
    QCOMPARE(r.overArrived.size(), size_t(1));
    QCOMPARE(r.text(r.overArrived[0].itemName), u"压线"_s);
}

void TestReports::openLineFilters_data()
{
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("older");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("described");
    QTest::newRow("supplier") << u"坚美"_s << QString() << -1 << QDate() << QDate() << 0
                              << QStringList{u"SD-E/中梃"_s, u"SD-A/窗框"_s} << u"型材厂家含“坚美”"_s;
    QTest::newRow("part of a project") << QString() << u"滨江"_s << -1 << QDate() << QDate() << 0
                                       << QStringList{u"SD-B/执手"_s} << u"工程名称含“滨江”"_s;
    QTest::newRow("kind") << QString() << QString() << 2 << QDate() << QDate() << 0 << QStringList{u"SD-E/中梃"_s}
                          << u"订单种类：塑钢型材订单"_s;
    QTest::newRow("date range, the calendar's text included")
        << QString() << QString() << -1 << QDate(2026, 4, 1) << QDate(2026, 5, 3) << 0
        << QStringList{u"SD-B/执手"_s, u"SD-A/窗框"_s} << u"订货日期：2026-04-01 至 2026-05-03"_s;
    QTest::newRow("older than 30 days") << QString() << QString() << -1 << QDate() << QDate() << 30
                                        << QStringList{u"SD-E/中梃"_s, u"SD-A/窗框"_s} << u"订货已满 30 天"_s;
    QTest::newRow("a quote cannot widen the filter")
        << u"坚美' OR '1'='1"_s << QString() << -1 << QDate() << QDate() << 0 << QStringList()
        << u"型材厂家含“坚美' OR '1'='1”"_s;
    QTest::newRow("percent stays a wildcard") << u"%"_s << u"阳光"_s << -1 << QDate() << QDate() << 0
                                              << QStringList{u"SD-E/中梃"_s, u"SD-A/窗框"_s}
                                              << u"型材厂家含“%”；工程名称含“阳光”"_s;
}

void TestReports::openLineFilters()
{
    QFETCH(QString, supplier);
    QFETCH(QString, project);
    QFETCH(int, kind);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, older);
    QFETCH(QStringList, lines);
    QFETCH(QString, described);
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    seedShop(db);
    const OpenLinesFilter filter{supplier, project, kind, from, to, older};
    const OpenLinesReport r = RunOpenLinesReport(db.session(), filter, Today);
    QVERIFY2(r.status.ok, qPrintable(r.status.error));
    QCOMPARE(openNumbers(r), lines);
    QCOMPARE(filter.describe(), described);
}

void TestReports::openLinesPageGroupsExportsAndOpens()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    seedShop(db);
    AppContext ctx = Seed::LoggedIn(db, 1);
    ctx.config.LtdName = u"鑫盛门窗厂"_s;
    OrderPage orderPage(ctx);
    QStringList opened;
    ctx.openOrder = [&](const QString &number) {
        opened << number;
        orderPage.openOrder(number);
    };
    OpenLinesPage page(ctx);
    page.resize(1300, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    MessageRecorder recorder;
    // The first look counts by itself (a viewer of level 1 may look).
    QTRY_VERIFY_WITH_TIMEOUT(page.openList()->rowCount() > 0, 30000);
    QVERIFY(waitShown(page));

    ReportList *list = page.openList();
    QCOMPARE(list->rowCount(), 6);
    QCOMPARE(rowTexts(list, 0), (QStringList{u"凤铝"_s, u"SD-B"_s, u"滨江一号"_s, u"执手"_s, u"FL-01"_s, u"20"_s,
                                            u"0"_s, u"5"_s, u"15"_s, QString(), u"2026-5-3 8:5:2"_s, u"3"_s}));
    QCOMPARE(rowTexts(list, 1), (QStringList{u"凤铝"_s, u"小计"_s, QString(), u"共 1 行"_s, QString(), u"20"_s, u"0"_s,
                                            u"5"_s, u"15"_s, u"0"_s, QString(), QString()}));
    QCOMPARE(column(list, 1), (QStringList{u"SD-B"_s, u"小计"_s, u"SD-E"_s, u"SD-A"_s, u"小计"_s, QString()}));
    QCOMPARE(list->text(2, 11), u"325"_s);
    QCOMPARE(list->text(3, 9), u"72"_s);
    QCOMPARE(rowTexts(list, 5), (QStringList{u"合计"_s, QString(), QString(), u"共 3 行"_s, QString(), u"37"_s, u"3"_s,
                                            u"9"_s, u"31"_s, u"160"_s, QString(), QString()}));
    QCOMPARE(page.totalRows(), (QSet<int>{1, 4, 5}));
    QCOMPARE(column(page.overList(), 1), QStringList{u"SD-A"_s});
    QCOMPARE(page.overList()->text(0, 8), u"4"_s);
    QVERIFY(page.stateLine()->text().startsWith(u"2 家厂家，3 行未到货，未到数量合计 31"_s));

    // A double click on a line opens its order on the order page; on a subtotal it does nothing.
    doubleClickRow(list, 4);
    QVERIFY(opened.isEmpty());
    doubleClickRow(list, 2);
    QCOMPARE(opened, QStringList{u"SD-E"_s});
    QCOMPARE(orderPage.header().orderNumber(), u"SD-E"_s);
    QCOMPARE(orderPage.field(OrderPage::Field::Manufactor)->currentText(), u"坚美"_s);
    doubleClickRow(page.overList(), 0);
    QCOMPARE(opened.last(), u"SD-A"_s);
    QCOMPARE(orderPage.header().orderNumber(), u"SD-A"_s);

    // Filters from the page's controls; the wheel over a picker changes nothing.
    QWheelEvent wheel(QPointF(5, 5), page.kindPicker()->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page.kindPicker(), &wheel);
    QCOMPARE(page.kindPicker()->currentIndex(), 0);
    page.supplierField()->setText(u"坚美"_s);
    page.olderThanCheck()->setChecked(true);
    page.olderThanDays()->setValue(100);
    QTest::keyClick(page.supplierField(), Qt::Key_Return);
    QVERIFY(waitShown(page));
    QCOMPARE(column(list, 1), (QStringList{u"SD-E"_s, u"小计"_s, QString()}));
    QCOMPARE(column(page.overList(), 1), QStringList());

    // CSV: the list as shown, subtotals included (the result lists' own export).
    QTemporaryDir dir;
    const QString csv = dir.filePath(u"open.csv"_s);
    SetSaveFileResponder([&](const QString &, const QString &) { return csv; });
    recorder.answer({MsgAnswer::Ok});
    QTest::mouseClick(page.findChild<QPushButton *>(u"按钮_未到货_导出CSV"_s), Qt::LeftButton);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList csvLines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split(u"\r\n"_s);
    QCOMPARE(csvLines.value(0), u"型材厂家,订单号,工程名称,型材名称,型材编号,订货数量,加订数量,已到数量,未到数量,未到重量,订货日期,已过天数"_s);
    QCOMPARE(csvLines.value(1), u"坚美,SD-E,阳光花园,中梃,SG-01,7,1,0,8,88,2025-06-15,325"_s);
    QCOMPARE(csvLines.value(2), u"坚美,小计,,共 1 行,,7,1,0,8,88,,"_s);

    // PDF: the company name and the filters in the title, the rows readable as text.
    const QString pdf = dir.filePath(u"open.pdf"_s);
    SetSaveFileResponder([&](const QString &, const QString &) { return pdf; });
    recorder.answer({MsgAnswer::Ok});
    QTest::mouseClick(page.findChild<QPushButton *>(u"按钮_未到货_导出PDF"_s), Qt::LeftButton);
    QCOMPARE(recorder.lastText(), u"导出成功！共 3 条记录。"_s);
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(u"鑫盛门窗厂"_s) && text.contains(u"未到货明细"_s), qPrintable(text));
    QVERIFY2(text.contains(u"型材厂家含“坚美”；订货已满 100 天"_s), qPrintable(text));
    QVERIFY2(text.contains(u"SD-E"_s) && text.contains(u"SG-01"_s) && text.contains(u"中梃"_s), qPrintable(text));

    // A file that cannot be written is said so.
    SetSaveFileResponder([&](const QString &, const QString &) { return dir.filePath(u"no/such/dir/x.pdf"_s); });
    recorder.answer({MsgAnswer::Ok});
    QTest::mouseClick(page.findChild<QPushButton *>(u"按钮_未到货_导出PDF"_s), Qt::LeftButton);
    QVERIFY(recorder.lastText().startsWith(u"导出失败"_s));
}

void TestReports::historyPageShowsChangesSideBySide()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    seedShop(db);
    seedHistory(db);
    AppContext ctx = Seed::LoggedIn(db, 1);
    ctx.config.LtdName = u"鑫盛门窗厂"_s;
    QStringList opened;
    ctx.openOrder = [&](const QString &number) { opened << number; };
    HistoryPage page(ctx);
    page.resize(1200, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    MessageRecorder recorder;
    QTRY_VERIFY_WITH_TIMEOUT(page.editList()->rowCount() > 0, 30000);
    QVERIFY(waitShown(page));

    // Newest first; the text that cannot be read is listed, not dropped.
    ReportList *edits = page.editList();
    QCOMPARE(column(edits, 0), (QStringList{u"SD-B"_s, u"SD-A"_s, u"SD-A"_s}));
    QCOMPARE(column(edits, 3), (QStringList{u"无法解析，按原文显示"_s, u"改动 1 处，新增 1 行"_s, u"没有改动"_s}));
    QCOMPARE(column(page.deleteList(), 0), QStringList{u"SD-X"_s});
    QCOMPARE(page.deleteList()->text(0, 7), u"已作废"_s);
    QCOMPARE(page.deleteList()->text(0, 10), u"客户取消，重下单"_s);

    // The change of SD-A side by side: 已到数量 0 → 4 marked, 压线 new.
    edits->setCurrentIndex(edits->listModel()->index(1, 0));
    QTableWidget *before = page.beforeTable(), *after = page.afterTable();
    QCOMPARE(before->rowCount(), 1);
    QCOMPARE(after->rowCount(), 2);
    QCOMPARE(before->item(0, 5)->text(), u"0"_s);
    QCOMPARE(after->item(0, 5)->text(), u"4"_s);
    const QColor changed(255, 166, 166);
    QCOMPARE(after->item(0, 5)->background().color(), changed);
    QCOMPARE(before->item(0, 5)->background().color(), changed);
    QVERIFY(after->item(0, 4)->background().style() == Qt::NoBrush);
    QCOMPARE(after->item(1, 0)->text(), u"压线"_s);
    QCOMPARE(after->item(1, 0)->background().color(), QColor(128, 224, 0));
    QVERIFY(page.afterTable()->isVisibleTo(&page));

    // The unreadable text is shown exactly as stored.
    edits->setCurrentIndex(edits->listModel()->index(0, 0));
    QVERIFY(page.storedText()->isVisibleTo(&page));
    QCOMPARE(page.storedText()->toPlainText().remove(u'\r'), QString(UnparseableText).remove(u'\r'));
    QVERIFY(page.changeLine()->text().contains(u"按原文显示"_s));

    // Filters: account, date range (the end day included), order number; a double click opens.
    page.accountField()->setText(u"王芳"_s);
    page.startReport();
    QVERIFY(waitShown(page));
    QCOMPARE(column(edits, 1), (QStringList{u"2026-05-02 10:00:00:000"_s, u"2026-04-20 16:30:00:000"_s}));
    page.accountField()->clear();
    page.dateRangeCheck()->setChecked(true);
    page.fromDate()->setDate(QDate(2026, 5, 1));
    page.toDate()->setDate(QDate(2026, 5, 3));
    page.startReport();
    QVERIFY(waitShown(page));
    QCOMPARE(column(edits, 1), QStringList{u"2026-05-02 10:00:00:000"_s});
    QCOMPARE(column(page.deleteList(), 0), QStringList{u"SD-X"_s});
    page.dateRangeCheck()->setChecked(false);
    page.orderField()->setText(u"SD-B"_s);
    page.startReport();
    QVERIFY(waitShown(page));
    QCOMPARE(column(edits, 0), QStringList{u"SD-B"_s});
    QCOMPARE(page.deleteList()->rowCount(), 0);
    doubleClickRow(edits, 0);
    QCOMPARE(opened, QStringList{u"SD-B"_s});

    // An administrator's change of an account is listed with its sentence, and opens no order.
    addEditHistory(db, u"帐号:clerk01"_s, u"2026-05-06 08:00:00:000"_s, u"管理员"_s,
                   u"帐号 clerk01[李文员] 的权限等级由0级改为2级。"_s);
    page.orderField()->clear();
    page.startReport();
    QVERIFY(waitShown(page));
    QCOMPARE(edits->text(0, 0), u"帐号:clerk01"_s);
    QCOMPARE(edits->text(0, 3), u"帐号 clerk01[李文员] 的权限等级由0级改为2级。"_s);
    edits->setCurrentIndex(edits->listModel()->index(0, 0));
    QCOMPARE(page.changeLine()->text(),
             u"帐号记录，于 2026-05-06 08:00:00:000 由 管理员 修改：帐号 clerk01[李文员] 的权限等级由0级改为2级。"_s);
    doubleClickRow(edits, 0);
    QCOMPARE(opened, QStringList{u"SD-B"_s});

    // The deleted orders' tab exports its own list as PDF.
    page.orderField()->clear();
    page.startReport();
    QVERIFY(waitShown(page));
    page.lists()->setCurrentIndex(1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"deleted.pdf"_s);
    QVERIFY(page.savePdf(pdf));
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(u"鑫盛门窗厂"_s) && text.contains(u"删除记录"_s), qPrintable(text));
    QVERIFY2(text.contains(u"SD-X"_s) && text.contains(u"客户取消，重下单"_s), qPrintable(text));
}

void TestReports::glanceCountsByHand()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    seedShop(db);
    const GlanceReport r = RunGlanceReport(db.session(), Today);
    QVERIFY2(r.status.ok, qPrintable(r.status.error));
    QCOMPARE(r.months.front(), QDate(2025, 6, 1));
    QCOMPARE(r.months.back(), QDate(2026, 5, 1));
    // Every order not deleted counts in its month: SD-E 2025-06 (塑钢), SD-F 2026-03, SD-A 2026-04,
    // SD-B (五金) and SD-C 2026-05.
    std::array<std::array<int, 4>, GlanceMonths> months{};
    months[0][2] = 1;
    months[9][0] = 1;
    months[10][0] = 1;
    months[11][0] = 1;
    months[11][1] = 1;
    QCOMPARE(r.ordersPerMonth, months);
    QCOMPARE(r.openByReview, (std::array<int, 6>{2, 0, 1, 0, 0, 0}));
    QCOMPARE(r.topSuppliers.size(), size_t(2));
    QCOMPARE(r.topSuppliers[0], (std::pair<QString, qint64>(u"坚美"_s, 16)));
    QCOMPARE(r.topSuppliers[1], (std::pair<QString, qint64>(u"凤铝"_s, 15)));
    QCOMPARE(r.orders.size(), size_t(5));
}

void TestReports::sumsFollowEveryChangeOfLines()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    seedShop(db);
    DbSession &mine = db.session();
    QCOMPARE(sumsDisagreeing(db), QStringList());

    // Another workstation: a connection of its own, plain statements.
    DbSession other;
    const TestServer &server = db.server();
    QVERIFY2(other.Connect(server.host, server.user, server.password, db.name(), server.port),
             qPrintable(other.LastDbError()));
    const auto both = [&](const char *step) {
        const QStringList disagreeing = sumsDisagreeing(db);
        QVERIFY2(disagreeing.isEmpty(), qPrintable(QString::fromLatin1(step) + u": "_s + disagreeing.join(u"; "_s)));
    };

    // This workstation's stores: a line submitted to SD-B, then changed (more ordered, some
    // arrived) as a modification stores it.
    LineValues v;
    v.name = u"合页"_s;
    v.code = u"FL-02"_s;
    v.quantity = 6;
    v.additional = 1;
    v.weight = 3.5;
    qint64 no = 0;
    QVERIFY(InsertLine(mine, u"SD-B"_s, v, no));
    QVERIFY(no > 0);
    both("submitted");
    QCOMPARE(toArriveOf(RunGlanceReport(mine, Today), u"SD-B"_s), 15 + 7);
    v.quantity = 10;
    v.arrived = 12; // 1 over
    QVERIFY(mine.Query(LineUpdateSql(mine, u"SD-B"_s, no, v, true)));
    both("modified");
    QCOMPARE(toArriveOf(RunGlanceReport(mine, Today), u"SD-B"_s), 15);
    QCOMPARE(RunOpenLinesReport(mine, {}, Today).overArrived.size(), size_t(2));

    // The other workstation books arrivals, moves a line to another order and adds one to an
    // order without lines; several rows in one statement.
    QVERIFY(other.Query(u"UPDATE House_TblOrderInfo SET cToNum=cToNum+1 WHERE cOrderId IN ('SD-A','SD-E');"_s));
    both("arrivals booked");
    QVERIFY(other.Query(u"UPDATE House_TblOrderInfo SET cOrderId='SD-E' WHERE cOrderId='SD-B' AND cItemName='执手';"_s));
    both("line moved");
    QVERIFY(other.Query(u"INSERT INTO House_TblOrderId (cOrderId,cManufactor,cDateReg,cProjectName,cProductName,cStatus,"
                        u"cContacts,cAddress,cColor,cHandle,cMakePeople,cText) "
                        u"VALUES ('SD-G','兴发','2026-05-01','','','','','','','','','');"_s));
    QVERIFY(other.Query(u"INSERT INTO House_TblOrderInfo (cOrderId,cItemName,cItemNum,cItemId,cText) "
                        u"VALUES ('SD-G','窗纱',4,'',''),('SD-G','角码',2,'','');"_s));
    both("lines added elsewhere");
    QCOMPARE(toArriveOf(RunGlanceReport(mine, Today), u"SD-G"_s), 6);
    QVERIFY(other.Query(u"DELETE FROM House_TblOrderInfo WHERE cOrderId='SD-G' AND cItemName='角码';"_s));
    both("line deleted elsewhere");

    // Marking an order deleted leaves its sums alone but takes it out of the reports;
    // restoring it brings it back with what it still waits for.
    const qint64 waitingE = toArriveOf(RunGlanceReport(mine, Today), u"SD-E"_s);
    QVERIFY(waitingE > 0);
    QCOMPARE(SoftDeleteOrder(mine, u"SD-E"_s, u"clerk"_s, QDateTime(Today, QTime(9, 0))).status,
             SoftDeleteStatus::Marked);
    QCOMPARE(toArriveOf(RunGlanceReport(mine, Today), u"SD-E"_s), -1);
    QVERIFY(!openNumbers(RunOpenLinesReport(mine, {}, Today)).join(u","_s).contains(u"SD-E"_s));
    QString error;
    QVERIFY2(RestoreOrder(mine, u"SD-E"_s, &error), qPrintable(error));
    QCOMPARE(toArriveOf(RunGlanceReport(mine, Today), u"SD-E"_s), waitingE);
    both("marked and restored");

    // Deleting for good removes the lines in the deletion's transaction; the sums follow.
    const OrderStore::HeaderReading order = OrderStore::ReadHeader(mine, u"SD-A"_s);
    QVERIFY(order.found());
    QCOMPARE(DeleteOrderForGood(mine, u"SD-A"_s,
                                HistoryRowFor(order.header, u"2026-05-06 09:00:00:000"_s, u"clerk"_s, u"重复录入"_s))
                 .status,
             PermanentDeleteStatus::Deleted);
    both("deleted for good");
    QCOMPARE(db.scalar(u"SELECT cOpenNum FROM House_TblOrderOpen WHERE cOrderId='SD-A';"_s), u"0"_s);

    // A transaction rolled back leaves the sums as they were.
    QVERIFY(other.Query(u"START TRANSACTION;"_s));
    QVERIFY(other.Query(u"DELETE FROM House_TblOrderInfo WHERE cOrderId='SD-E';"_s));
    QVERIFY(other.Query(u"ROLLBACK;"_s));
    both("rolled back");
    QCOMPARE(toArriveOf(RunGlanceReport(mine, Today), u"SD-E"_s), waitingE);

    // The list built from the sums: SD-B's 执手 now belongs to SD-E (stored before 中梃), SD-B's
    // 合页 arrived in full and more, SD-A is gone.
    const OpenLinesReport r = RunOpenLinesReport(mine, {}, Today);
    QVERIFY2(r.status.ok, qPrintable(r.status.error));
    QCOMPARE(openNumbers(r), (QStringList{u"SD-E/执手"_s, u"SD-E/中梃"_s, u"SD-G/窗纱"_s}));
}

void TestReports::overviewChartsAndBars()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    seedShop(db);
    AppContext ctx = Seed::LoggedIn(db, 1);
    QStringList opened;
    ctx.openOrder = [&](const QString &number) { opened << number; };
    OverviewPage page(ctx);
    page.resize(1200, 900);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    MessageRecorder recorder;
    QTRY_VERIFY_WITH_TIMEOUT(page.barSet(OverviewPage::MonthChart) != nullptr, 30000);
    QVERIFY(waitShown(page));

    // The bars hold the counts of the fixture.
    QBarSet *aluminium = page.barSet(OverviewPage::MonthChart, 0);
    QCOMPARE(aluminium->label(), u"铝合金型材订单"_s);
    QCOMPARE(aluminium->count(), GlanceMonths);
    QCOMPARE(aluminium->at(9), 1.0);
    QCOMPARE(aluminium->at(11), 1.0);
    QCOMPARE(page.barSet(OverviewPage::MonthChart, 1)->at(11), 1.0);
    QCOMPARE(page.barSet(OverviewPage::MonthChart, 2)->at(0), 1.0);
    QBarSet *states = page.barSet(OverviewPage::StateChart);
    QCOMPARE(states->at(0), 2.0);
    QCOMPARE(states->at(2), 1.0);
    QBarSet *suppliers = page.barSet(OverviewPage::SupplierChart);
    QCOMPARE(suppliers->count(), 2);
    QCOMPARE(suppliers->at(1), 16.0); // the most stands on top, the last of the set

    // A click on a bar lists its orders; a double click there opens one.
    QChartView *view = page.chartView(OverviewPage::MonthChart);
    QChart *chart = view->chart();
    auto *series = chart->series().first();
    const QPointF onBar = chart->mapToPosition(QPointF(11, 0.5), series);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(chart->mapToScene(onBar)));
    QCOMPARE(column(page.orderList(), 0), QStringList{u"SD-C"_s});
    QVERIFY(page.listTitle()->text().startsWith(u"2026-05 铝合金型材订单：1 张订单"_s));
    page.listBar(OverviewPage::SupplierChart, 0, 0);
    QCOMPARE(column(page.orderList(), 0), (QStringList{u"SD-A"_s, u"SD-E"_s}));
    QCOMPARE(column(page.orderList(), 7), (QStringList{u"8"_s, u"8"_s}));
    page.listBar(OverviewPage::StateChart, 0, 0);
    QCOMPARE(column(page.orderList(), 0), (QStringList{u"SD-A"_s, u"SD-B"_s}));
    doubleClickRow(page.orderList(), 1);
    QCOMPARE(opened, QStringList{u"SD-B"_s});

    // Each chart is saved as a picture.
    QTemporaryDir dir;
    const QString png = dir.filePath(u"chart.png"_s);
    QVERIFY(page.savePng(OverviewPage::SupplierChart, png));
    const QImage image(png);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100 && image.height() > 100);
}

void TestReports::emptyDatabaseSaysSoOnThePage()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    AppContext ctx = Seed::LoggedIn(db, 1);
    ReportsPage page(ctx);
    page.resize(1200, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    MessageRecorder recorder; // no box may open
    QTRY_VERIFY_WITH_TIMEOUT(!page.openLinesPage()->stateLine()->text().isEmpty(), 30000);
    QVERIFY(waitShown(*page.openLinesPage()));
    QCOMPARE(page.openLinesPage()->stateLine()->text(), u"数据库中还没有任何订单明细，暂时没有可统计的内容。"_s);
    QCOMPARE(page.openLinesPage()->openList()->rowCount(), 0);

    page.tabs()->setCurrentIndex(ReportsPage::HistoryTab);
    QTRY_VERIFY_WITH_TIMEOUT(!page.historyPage()->stateLine()->text().isEmpty(), 30000);
    QVERIFY(waitShown(*page.historyPage()));
    QVERIFY(page.historyPage()->stateLine()->text().startsWith(u"还没有任何修改记录，还没有任何删除记录。"_s));

    page.tabs()->setCurrentIndex(ReportsPage::OverviewTab);
    QTRY_VERIFY_WITH_TIMEOUT(!page.overviewPage()->stateLine()->text().isEmpty(), 30000);
    QVERIFY(waitShown(*page.overviewPage()));
    QCOMPARE(page.overviewPage()->stateLine()->text(), u"数据库中还没有任何订单，暂时没有可统计的内容。"_s);
    QCOMPARE(page.overviewPage()->barSet(OverviewPage::MonthChart)->sum(), 0.0);
    QVERIFY(recorder.boxes().isEmpty());
}

void TestReports::subtotalRowsReadInEverySkin()
{
    // The 小计 and 合计 rows stand out from the others and stay readable (4.5 : 1) in the plain
    // look and in each of the skins, light and dark.
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    seedShop(db);
    AppContext ctx = Seed::LoggedIn(db, 1);
    OpenLinesPage page(ctx);
    page.resize(1300, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    MessageRecorder recorder;
    QTRY_VERIFY_WITH_TIMEOUT(page.openList()->rowCount() > 0, 30000);
    QVERIFY(waitShown(page));
    ReportList *list = page.openList();
    QCOMPARE(list->text(1, 1), u"小计"_s);
    QCOMPARE(list->text(5, 0), u"合计"_s);
    list->clearSelection();
    list->setCurrentIndex(QModelIndex());
    const auto guard = qScopeGuard([] { SkinH_Detach(); });
    QStringList faint;
    for (int skin = 0; skin <= SkinCount; ++skin) {
        if (skin == 0)
            SkinH_Detach();
        else
            ApplySkin(skin);
        QTest::qWait(10);
        for (const auto &[row, column] : {std::pair{1, 1}, std::pair{1, 3}, std::pair{5, 0}}) {
            const QRect cell = list->visualRect(list->listModel()->index(row, column));
            const double ratio = drawnContrast(list->viewport()->grab(cell).toImage());
            if (ratio < 4.5)
                faint << u"skin %1, row %2, column %3: %4"_s.arg(skin).arg(row).arg(column).arg(ratio, 0, 'f', 2);
        }
    }
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(u'\n')));
}

void TestReports::smallShopChartsNameEveryBarAndCountWhole()
{
    // A shop of six orders, one to each of six suppliers, on the page at the size the main
    // window gives it: every bar is named, the axes count in whole numbers, each once, up to the
    // highest bar.
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const QStringList suppliers = {u"坚美铝业"_s, u"凤铝铝业有限公司"_s, u"兴发铝业"_s,
                                   u"国强五金"_s, u"海螺型材"_s,         u"实德型材"_s};
    for (int i = 0; i < suppliers.size(); ++i) {
        Seed::Order o;
        o.number = u"SD-XS-%1"_s.arg(i + 1);
        o.manufactor = suppliers[i];
        o.kind = i % 2;
        o.dateReg = i < 3 ? u"2026-04-1%1"_s.arg(i) : u"2026-05-0%1"_s.arg(i - 2);
        o.review = i / 2; // two new, two reviewed, two 加急
        QVERIFY(Seed::AddOrder(db, o) > 0);
        QVERIFY(Seed::AddLine(db, {.number = o.number, .name = u"料"_s, .code = u"XS-%1"_s.arg(i), .size = 6,
                                   .itemNum = 3 + i, .weight = 1, .toNum = 1})
                > 0);
    }
    AppContext ctx = Seed::LoggedIn(db, 1);
    // The face the program sets at start, whose Han characters are wider than the default's.
    const QFont plain = QApplication::font();
    const auto fontBack = qScopeGuard([plain] { QApplication::setFont(plain); });
    QFont font = plain;
    font.setFamilies({u"Noto Sans CJK SC"_s, u"Noto Sans"_s, font.family()});
    QApplication::setFont(font);
    ReportsPage reports(ctx);
    reports.resize(960, 560);
    reports.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reports));
    MessageRecorder recorder;
    QTRY_VERIFY_WITH_TIMEOUT(!reports.openLinesPage()->stateLine()->text().isEmpty(), 30000);
    QVERIFY(waitShown(*reports.openLinesPage()));
    reports.tabs()->setCurrentIndex(ReportsPage::OverviewTab);
    OverviewPage &page = *reports.overviewPage();
    QTRY_VERIFY_WITH_TIMEOUT(page.barSet(OverviewPage::MonthChart) != nullptr, 30000);
    QVERIFY(waitShown(page));
    QTest::qWait(50);

    const QStringList supplierTexts = shownTexts(page.chartView(OverviewPage::SupplierChart));
    for (const QString &name : suppliers)
        QVERIFY2(supplierTexts.contains(name), qPrintable(name + u" not in: "_s + supplierTexts.join(u", "_s)));
    // Counts: month bars of 3, review states of 2, open quantities up to 7.
    const std::pair<OverviewPage::Chart, int> charts[] = {
        {OverviewPage::MonthChart, 3}, {OverviewPage::StateChart, 2}, {OverviewPage::SupplierChart, 7}};
    for (const auto &[chart, most] : charts) {
        const QStringList texts = shownTexts(page.chartView(chart));
        QList<int> numbers;
        for (const QString &text : texts) {
            QVERIFY2(!text.contains(u'…'), qPrintable(texts.join(u", "_s)));
            bool isNumber = false;
            const int n = text.toInt(&isNumber);
            if (isNumber)
                numbers << n;
        }
        std::sort(numbers.begin(), numbers.end());
        QVERIFY2(numbers.size() >= 2, qPrintable(texts.join(u", "_s)));
        QVERIFY2(std::adjacent_find(numbers.cbegin(), numbers.cend()) == numbers.cend(),
                 qPrintable(texts.join(u", "_s)));
        QCOMPARE(numbers.first(), 0);
        QVERIFY2(numbers.last() >= most, qPrintable(texts.join(u", "_s)));
    }
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
