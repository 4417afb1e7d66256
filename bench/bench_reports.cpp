// Reports benchmark: the lines still to arrive (and the over-arrived ones) over 1 000 000 order
// lines, the edit history list over 50 000 records, and the three charts' counts, each beside the
// bare C-API fetch of the same statements in the same run. The per-order sums the charts and the
// lists start from are brought up to date on data seeded before they existed.
//
// Connection: FENESTRIX_BENCH_DB_HOST/_PORT/_USER/_PASSWORD, else the FENESTRIX_TEST_DB_* of the
// development server. The data lives in the database fx_bench_reports, made and seeded (with
// MariaDB's sequence tables) on the first run and reused afterwards; --reseed makes it anew.
// Options: --runs=N (timed runs per figure, default 3), --only=open|history|glance.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDate>

#include "benchsupport.h"
#include "db/dbsession.h"
#include "reports/openlinesrows.h"
#include "reports/reportstore.h"

using namespace Qt::StringLiterals;

namespace {

const QString BenchDatabase = u"fx_bench_reports"_s;

/// 100 000 orders over two years (one in a hundred deleted, the four states in turn) with ten
/// lines each; a line has arrived in full, in part, not at all or (one in fifty) more than ordered.
/// 50 000 edit history records in the stored form.
bool seed(DbSession &db)
{
    if (!LoadSchema(db))
        return false;
    std::fprintf(stderr, "seeding 100 000 orders...\n");
    if (!RunStatement(db, u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cManufactor,cDateReg,cStatus,"
                           "cOrderStatus,cClass,cMakePeople,cNew,cDateStrat,cDeleteStatus,cContacts,cAddress,cColor,cHandle,cText) "
                           "SELECT CONCAT('SD-', seq), "
                           "ELT(1 + seq % 5, '阳光花园', '金色小区', '翠湖大厦', '东方广场', '滨江公寓'), '门窗', "
                           "CONCAT(ELT(1 + seq % 6, '坚美', '凤铝', '伟昌', '兴发', '亚铝', '国强'), IF(seq % 3 = 0, '铝材', '')), "
                           "DATE_FORMAT(DATE_ADD('2025-01-01', INTERVAL seq DIV 137 DAY), '%Y-%c-%e'), '', seq % 4, seq % 4, "
                           "'李工', seq % 6, '2025-01-01 09:00:00:000', IF(seq % 100 = 0, 1, 0), '', '', '', '', '' FROM seq_1_to_100000;"_s))
        return false;
    std::fprintf(stderr, "seeding 1 000 000 lines...\n");
    for (int part = 0; part < 10; ++part) {
        if (!RunStatement(db, u"INSERT INTO House_TblOrderInfo (cOrderId,cItemId,cItemName,cThickness,cSize,cItemNum,"
                               "cAttachNum,cWeight,cToNum,cText) SELECT CONCAT('SD-', 1 + seq DIV 10), "
                               "CONCAT('KC-', seq % 500), ELT(1 + seq % 5, '平开窗框', '中梃', '压线', '推拉扇料', '执手'), "
                               "1.4, 6, 10 + seq % 50, seq % 3, 1.2, CASE seq % 4 WHEN 0 THEN 10 + seq % 50 + seq % 3 "
                               "WHEN 1 THEN (10 + seq % 50) DIV 2 WHEN 2 THEN IF(seq % 50 = 2, 200, 0) ELSE 0 END, '' "
                               "FROM seq_0_to_999999 WHERE seq % 10 = "_s
                                   + QString::number(part) + u";"_s))
            return false;
    }
    std::fprintf(stderr, "seeding 50 000 edit history records...\n");
    const QString title = u"型材名称  |  型材编号  |  型材规格  |  订货数量  |  加订数量  |  已到数量\\r\\n"_s;
    return RunStatement(db, u"INSERT INTO House_TblEditOrderHistory (cOrderId,cDateEdit,cEditRole,cEditText) "
                             "SELECT CONCAT('SD-', seq * 2), CONCAT(DATE_FORMAT(DATE_ADD('2025-01-01', INTERVAL seq DIV 70 DAY), "
                             "'%Y-%m-%d'), ' 10:00:00:', LPAD(seq % 1000, 3, '0')), ELT(1 + seq % 3, '王芳', '李工', '张伟'), "
                             "CONCAT('"_s + title + u"', '平开窗框 | KC-1 | 6 | 10 | 0 | 0 | \\r\\n中梃 | KC-2 | 6 | 20 | 1 | 5 | \\r\\n', "
                             "'修改为：\\r\\n', '"_s + title + u"', '平开窗框 | KC-1 | 6 | 10 | 0 | 10 | \\r\\n中梃 | KC-2 | 6 | 24 | 1 | 5 | \\r\\n') "
                             "FROM seq_1_to_50000;"_s);
}

bool ensureData(DbSession &admin, const BenchServer &server, DbSession &db, bool reseed)
{
    if (!OpenBenchDatabase(admin, server, BenchDatabase, reseed, db))
        return false;
    ResultSet count;
    if (db.Query(u"SELECT COUNT(*) FROM House_TblEditOrderHistory;"_s, &count) && count.integerAt(0) == 50000) {
        // Data seeded by an older schema: what the schema added since (tables, triggers, the
        // sums of the lines already stored) is added to it.
        ResultSet sums;
        if (db.Query(u"SHOW TABLES LIKE 'House_TblOrderOpen';"_s, &sums) && sums.RowCount() == 1)
            return true;
        std::fprintf(stderr, "bringing the schema up to date...\n");
        return LoadSchema(db);
    }
    RunStatement(db, u"DROP TABLE IF EXISTS House_TblAccount, House_TblOrderId, House_TblOrderInfo, "
                     "House_TblOrderInfoSearch, House_TblOrderOpen, House_TblEditOrderHistory, House_TblDeleteHistory, "
                     "House_TblGetItemOrderId, House_TblGetItemOrderInfo, House_TblMessageBoard;"_s);
    return seed(db);
}

/// The bare fetch of the statements the lines still to arrive are read by: the last order's
/// row number, the open lines piece by piece, the over-arrived lines.
void fetchOpenLines(BareClient &bare, DbSession &db, const OpenLinesFilter &filter)
{
    qint64 lastRow = 0;
    if (mysql_real_query(bare.handle(), "SELECT MAX(cNo) FROM House_TblOrderId;", 38) == 0) {
        if (MYSQL_RES *result = mysql_store_result(bare.handle())) {
            if (MYSQL_ROW row = mysql_fetch_row(result); row && row[0])
                lastRow = std::atoll(row[0]);
            mysql_free_result(result);
        }
    }
    for (const QString &piece : ReportSql::OpenLinePieces(db, filter, lastRow))
        bare.fetch(piece);
    bare.fetch(ReportSql::OrderLines(db, filter, false));
}

/// A figure run by run (the program's times first, the bare fetch of its statements second) and
/// the median of the runs' ratios.
void report(const char *what, const std::vector<std::vector<double>> &times)
{
    ReportRuns(what, times[0], times[1], "bare fetch of its statements");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    int runs = 3;
    QString only;
    for (const QString &argument : arguments) {
        if (argument.startsWith(u"--runs="_s))
            runs = std::max(1, argument.mid(7).toInt());
        else if (argument.startsWith(u"--only="_s))
            only = argument.mid(7);
    }
    const auto part = [&only](const QString &name) { return only.isEmpty() || only == name; };
    const BenchServer server = BenchServer::FromEnvironment();
    if (!server.isSet()) {
        std::fprintf(stderr, "set FENESTRIX_BENCH_DB_* or FENESTRIX_TEST_DB_*\n");
        return 2;
    }
    DbSession admin;
    DbSession db;
    if (!ensureData(admin, server, db, arguments.contains(u"--reseed"_s)))
        return 1;
    BareClient bare;
    if (!bare.connect(server, BenchDatabase))
        return 1;
    const QDate today(2026, 12, 14);
    std::printf("%d runs, the program and the bare fetch taking turns; ratios are the median of the runs' ratios\n", runs);

    if (part(u"open"_s)) {
        const OpenLinesFilter all;
        OpenLinesReport shown;
        const auto m = TimesInTurns(runs, {[&] { shown = RunOpenLinesReport(db, all, today); },
                                             [&] { fetchOpenLines(bare, db, all); },
                                             [&] {
                                                 bare.fetch(ReportSql::OrderLines(db, all, true));
                                                 bare.fetch(ReportSql::OrderLines(db, all, false));
                                             }});
        std::printf("%lld lines still to arrive from %zu suppliers, %zu over-arrived\n",
                    shown.grandTotal.lines, shown.groups.size(), shown.overArrived.size());
        report("lines still to arrive, grouped and summed", m);
        std::printf("%-44s %9.1f ms   (the open lines in one statement, bare)\n", "", MedianOf(m[2]));
        // What the page's worker does: the report, then the rows of both lists.
        OpenLinesRows rows;
        const auto w = TimesInTurns(runs, {[&] {
                                                 shown = RunOpenLinesReport(db, all, today);
                                                 rows = MakeOpenLinesRows(shown);
                                             },
                                             [&] { fetchOpenLines(bare, db, all); }});
        std::printf("%zu rows shown\n", rows.open.size());
        report("  and the rows the two lists show", w);
        OpenLinesFilter old;
        old.supplier = u"坚美"_s;
        old.olderThanDays = 365;
        const auto f = TimesInTurns(runs, {[&] { shown = RunOpenLinesReport(db, old, today); },
                                             [&] { fetchOpenLines(bare, db, old); }});
        std::printf("%lld lines of 坚美 older than a year\n", shown.grandTotal.lines);
        report("the same, one supplier, older than a year", f);
    }
    if (part(u"history"_s)) {
        const HistoryFilter all;
        EditHistoryReport shown;
        const auto m = TimesInTurns(runs, {[&] { shown = RunEditHistoryReport(db, all); },
                                             [&] { bare.fetch(ReportSql::EditHistory(db, all)); }});
        std::printf("%zu edit history records\n", shown.rows.size());
        report("edit history, newest first (its statement and records; the rows the page makes from them not timed)", m);
        // The page shows the list once it is read; its change column compares a record's lines
        // before and after only for the rows on screen (about 40), selected or exported.
        const double compared = MedianMs(runs, [&] {
            for (size_t row = 0; row < shown.rows.size() && row < 40; ++row)
                CompareEditHistory(shown.rows[row].text()).summary();
        });
        std::printf("%-44s %9.3f ms more (a screen of 40 rows, on the window's thread as they paint)\n",
                    "  its change column", compared);
        HistoryFilter month;
        month.from = QDate(2026, 3, 1);
        month.to = QDate(2026, 3, 31);
        const auto d = TimesInTurns(runs, {[&] { shown = RunEditHistoryReport(db, month); },
                                             [&] { bare.fetch(ReportSql::EditHistory(db, month)); }});
        std::printf("%zu records in March 2026\n", shown.rows.size());
        report("edit history of one month", d);
    }
    if (part(u"glance"_s)) {
        GlanceReport shown;
        const auto m = TimesInTurns(runs, {[&] { shown = RunGlanceReport(db, today); },
                                             [&] {
                                                 bare.fetch(ReportSql::OrdersAtAGlance());
                                             }});
        std::printf("%zu orders counted; top supplier %s with %lld still to arrive\n", shown.orders.size(),
                    shown.topSuppliers.empty() ? "-" : shown.topSuppliers[0].first.toUtf8().constData(),
                    shown.topSuppliers.empty() ? 0LL : shown.topSuppliers[0].second);
        report("the three charts' counts", m);
    }
    return 0;
}
