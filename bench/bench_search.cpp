// Search benchmark: the order search's quick search listing 100 000 matching orders, a filtered
// page change, and the stock query over 1 000 000 order lines, each timed in turns beside the
// bare C-API fetch of the same statements the page sends, with the stock query's rows checked
// equal to the full concatenated search.
//
// Connection: FENESTRIX_BENCH_DB_HOST/_PORT/_USER/_PASSWORD, else the FENESTRIX_TEST_DB_* of the
// development server. The data lives in the database fx_bench_search, made and seeded (with
// MariaDB's sequence tables) on the first run and reused afterwards; --reseed makes it anew.
// Options: --runs=N (timed runs per figure, default 3), --only=quick|page|stock.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QPixmap>

#include "benchsupport.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "search/searchstore.h"
#include "ui/reportlist.h"

using namespace Qt::StringLiterals;

namespace {

const QString BenchDatabase = u"fx_bench_search"_s;

/// 100 000 orders (one in a hundred marked deleted) and ten lines each: 1 000 000 lines. The
/// lines go in after the schema, so the server's triggers fill the search table as they would
/// for lines stored by the program.
bool seed(DbSession &db)
{
    if (!LoadSchema(db))
        return false;
    std::fprintf(stderr, "seeding 100 000 orders...\n");
    if (!RunStatement(db, u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cManufactor,cDateReg,cStatus,"
                 "cOrderStatus,cClass,cContacts,cAddress,cColor,cHandle,cMakePeople,cNew,cDateStrat,cText,"
                 "cDeleteStatus) SELECT CONCAT('SD-', ELT(1 + seq % 5, 'YGHY', 'JSXQ', 'CHDS', 'DFGC', 'BJGY'), '-', seq), "
                 "CONCAT(ELT(1 + seq % 5, '阳光花园', '金色小区', '翠湖大厦', '东方广场', '滨江公寓'), IF(seq % 7 = 0, "
                 "'二期', '')), ELT(1 + seq % 4, '门窗', '幕墙', '推拉门', '平开窗'), ELT(1 + seq % 4, '坚美', '凤铝', "
                 "'伟昌', '兴发'), DATE_FORMAT(DATE_ADD('2024-01-01', INTERVAL seq DIV 137 DAY), '%Y-%m-%d'), '已下单', "
                 "seq % 4, seq % 4, '李工 13800000000', '某市某区', 'RAL9016', '氟碳喷涂', ELT(1 + seq % 4, '李工', "
                 "'王芳', '张伟', '刘洋'), seq % 6, CONCAT(DATE_FORMAT(DATE_ADD('2024-01-01', INTERVAL seq DIV 137 DAY), "
                 "'%Y-%m-%d'), ' 09:', LPAD(seq % 60, 2, '0'), ':00:', LPAD(seq % 1000, 3, '0')), IF(seq % 5 = 0, "
                 "'先送框料<br/>五金随后', ''), IF(seq % 100 = 0, 1, 0) FROM seq_1_to_100000;"_s))
        return false;
    std::fprintf(stderr, "seeding 1 000 000 lines...\n");
    for (int part = 0; part < 10; ++part) {
        if (!RunStatement(db, u"INSERT INTO House_TblOrderInfo (cOrderId,cItemId,cItemName,cThickness,cSize,cItemNum,"
                     "cAttachNum,cWeight,cToNum,cText) SELECT CONCAT('SD-', ELT(1 + (seq DIV 10) % 5, 'YGHY', 'JSXQ', "
                     "'CHDS', 'DFGC', 'BJGY'), '-', seq DIV 10), CONCAT(ELT(1 + seq % 7, 'KC', 'ZT', 'YX', 'TL', 'ZJ', "
                     "'ZS', 'HY'), '-', seq % 500), ELT(1 + seq % 7, '平开窗框', '中梃', '压线', '推拉扇料', '转角料', "
                     "'执手', '合页'), 1.2 + (seq % 5) / 10, 5.8 + (seq % 3) / 10, seq % 200, seq % 3, 0.8, 0, "
                     "IF(seq % 9 = 0, '加急，先送框料', '') FROM seq_1_to_1000000 WHERE seq % 10 = "_s
                         + QString::number(part) + u";"_s))
            return false;
    }
    return true;
}

/// Opens the benchmark's database, seeding it unless it already holds the lines.
bool ensureData(DbSession &admin, const BenchServer &server, DbSession &db, bool reseed)
{
    if (!OpenBenchDatabase(admin, server, BenchDatabase, reseed, db))
        return false;
    ResultSet count;
    if (db.Query(u"SELECT COUNT(*) FROM House_TblOrderInfoSearch;"_s, &count) && count.integerAt(0) == 1000000)
        return true;
    RunStatement(db, u"DROP TABLE IF EXISTS House_TblAccount, House_TblOrderId, House_TblOrderInfo, "
                     "House_TblOrderInfoSearch, House_TblEditOrderHistory, House_TblDeleteHistory, "
                     "House_TblGetItemOrderId, House_TblGetItemOrderInfo, House_TblMessageBoard;"_s);
    return seed(db);
}

/// The stock query's own statement against what the program reads: every cNo of the search
/// table's matches, and the rows of the first, a middle and the last page.
bool stockRowsEqual(DbSession &db, const QString &keyword, qint64 *total)
{
    ResultSet all;
    if (!db.Query(SearchSql::StockSearch(db, keyword), &all))
        return false;
    QStringList numbers, rows;
    const int no = all.columnIndexOf(u"cNo"_s), id = all.columnIndexOf(u"cItemId"_s),
              num = all.columnIndexOf(u"cItemNum"_s), order = all.columnIndexOf(u"cOrderId"_s);
    for (quint64 i = 0; i < all.RowCount(); ++i, all.NextRow()) {
        numbers << all.textAt(no);
        rows << all.textAt(order) + u'/' + all.textAt(id) + u'/' + all.textAt(num);
    }
    *total = qint64(rows.size());
    ResultSet fast;
    if (!db.Query(Sql(db, u"SELECT cNo FROM House_TblOrderInfoSearch WHERE cSearchText LIKE %1 ORDER BY cNo DESC;"_s,
                      {u"%"_s + keyword + u"%"_s}),
                  &fast))
        return false;
    QStringList got;
    for (quint64 i = 0; i < fast.RowCount(); ++i, fast.NextRow())
        got << fast.textAt(0);
    if (got != numbers)
        return false;
    for (int page : {0, StockPageCount(*total) / 2, StockPageCount(*total) - 1}) {
        const SearchOutcome out = RunStockSearch(db, keyword, page);
        if (!out.ok || out.total != *total)
            return false;
        QStringList shown;
        for (const ReportRow &row : out.rows)
            shown << row.texts[0] + u'/' + row.texts[2] + u'/' + row.texts[5];
        if (shown != rows.mid(qsizetype(page) * StockPageSize, StockPageSize))
            return false;
    }
    return true;
}

/// The order search's result columns.
QList<ReportColumn> orderSearchColumns()
{
    return {{u"状态"_s, 60, SortKind::None, true},      {u"订单号"_s, 140, SortKind::Text},
            {u"工程名称"_s, 180, SortKind::Text},       {u"项目名称"_s, 200, SortKind::Text},
            {u"制单人"_s, 80, SortKind::Text},          {u"发货厂家"_s, 100, SortKind::Text},
            {u"订单种类"_s, 100, SortKind::Text},       {u"制单日期"_s, 130, SortKind::DateTime},
            {u"订单状态"_s, 70, SortKind::Text},        {u"删除状态"_s, 70, SortKind::Text},
            {u"订单备注"_s, 260, SortKind::Text}};
}

/// Six 50×20 pictures, as the review-state column has.
QList<QPixmap> reviewPictures()
{
    QList<QPixmap> pictures;
    for (int i = 0; i < 6; ++i) {
        QPixmap picture(50, 20);
        picture.fill(QColor::fromHsv(i * 60, 160, 220));
        pictures << picture;
    }
    return pictures;
}

/// A "Vm…:" figure of /proc/self/status in kB (VmRSS now, VmHWM the peak so far); 0 when unknown.
qint64 memoryKb(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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

    std::printf("median of %d runs\n", runs);

    // Quick search for "SD-": every one of the 100 000 orders, converted and shown in a list with
    // the order search's eleven columns and pictures, beside the bare fetch of the one statement it
    // sends; then the memory the process held at its peak.
    if (part(u"quick"_s)) {
        ReportList list;
        list.setColumns(orderSearchColumns());
        list.listModel()->setImages(reviewPictures());
        list.resize(1400, 800);
        list.show();
        QCoreApplication::processEvents();
        const qint64 before = memoryKb("VmRSS:");
        qint64 listed = 0;
        qint64 firstPeak = 0;
        const QString statement = SearchSql::QuickOrderSearch(db, u"SD-"_s);
        const auto times = TimesInTurns(runs, {
            [&] {
                // As the page does: the new rows replace the list's rows once they are all read.
                SearchOutcome out = RunQuickOrderSearch(db, u"SD-"_s);
                listed = out.total;
                list.setRows(std::move(out.rows));
                list.viewport()->repaint(); // the visible rows painted
                if (firstPeak == 0)
                    firstPeak = memoryKb("VmHWM:");
            },
            [&] { bare.fetch(statement); },
        });
        std::printf("quick search lists %lld orders\n", listed);
        ReportRuns("quick search, rows into the list and painted", times[0], times[1],
                   "bare fetch of its statement");
        std::printf("  memory: %.1f MB before the first search, %.1f MB at its peak; %.1f MB at the peak of all "
                    "(a search replacing another), %.1f MB after them\n",
                    double(before) / 1024, double(firstPeak) / 1024, double(memoryKb("VmHWM:")) / 1024,
                    double(memoryKb("VmRSS:")) / 1024);
    }

    // Filtered search, page 1000 of 50 among the 99 000 orders not deleted, sorted by project:
    // the page sends a COUNT and the page's rows; so does its baseline.
    if (part(u"page"_s)) {
        const OrderSearchFilter filter{0, false, true, 0, 2};
        const QString count = SearchSql::FilteredOrderCount(db, filter, u"SD-"_s);
        const QString rows = SearchSql::FilteredOrderPage(db, filter, u"SD-"_s, 1000, 50);
        const auto times = TimesInTurns(runs, {
            [&] { RunFilteredOrderSearch(db, filter, u"SD-"_s, 1000, 50); },
            [&] {
                bare.fetch(count);
                bare.fetch(rows);
            },
        });
        ReportRuns("filtered search, change to page 1001", times[0], times[1], "bare COUNT + page");
    }

    // Stock query: a common keyword and a rare one, page 1, beside the bare fetch of the two
    // statements it sends (COUNT + page); the rows are checked equal to the full concatenated
    // search, whose bare time is shown for comparison.
    for (const QString &keyword : {u"框料"_s, u"73519"_s, u"KC-17"_s}) {
        if (!part(u"stock"_s))
            break;
        qint64 total = 0;
        const bool equal = stockRowsEqual(db, keyword, &total);
        const QString count = SearchSql::StockCount(db, keyword);
        const QString rows = SearchSql::StockPage(db, keyword, 0);
        const QString full = SearchSql::StockSearch(db, keyword);
        const auto times = TimesInTurns(runs, {
            [&] { RunStockSearch(db, keyword, 0); },
            [&] {
                bare.fetch(count);
                bare.fetch(rows);
            },
            [&] { bare.fetch(full); },
        });
        const QByteArray label = (u"stock query \""_s + keyword + u"\", first page"_s).toUtf8();
        ReportRuns(label.constData(), times[0], times[1], "bare COUNT + page");
        std::printf("  the full concatenated statement, bare: %.1f ms (median)\n", MedianOf(times[2]));
        std::printf("  %lld rows; the program's rows equal the statement's: %s\n", total, equal ? "yes" : "NO");
    }
    return 0;
}
