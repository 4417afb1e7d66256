// What the per-order sums the server keeps (House_TblOrderOpen and the triggers on
// House_TblOrderInfo that fill it) cost the statements that write order lines: 1 000 lines
// submitted (the duplicate check and the insert of each, as the order page sends them), the same
// lines changed (arrived quantities booked, one update each) and deleted (the order's lines in one
// statement), on a database with the sums and on one without them, both seeded with 5 000 orders
// and 50 000 lines, in alternating turns on bare C-API connections. Medians and their ratio.
//
// Run: bench_linewrites [--runs=N]   with FENESTRIX_BENCH_DB_* or FENESTRIX_TEST_DB_* set; it
//      makes and drops two databases of its own.

#include <algorithm>
#include <cstdio>
#include <vector>

#include <mysql.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "benchsupport.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/orderlinerun.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Lines = 1000;
const QString Order = u"BENCH-LINES-1"_s;

/// 5 000 orders with ten lines each, in multi-row inserts.
bool seed(DbSession &db)
{
    for (int batch = 0; batch < 50; ++batch) {
        QString orders = u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cMakePeople,cManufactor,cStatus,"
                         u"cContacts,cAddress,cColor,cHandle,cText) VALUES "_s;
        QString lines = u"INSERT INTO House_TblOrderInfo (cOrderId,cItemId,cItemName,cSize,cItemNum,cWeight,cToNum,cText) "
                        u"VALUES "_s;
        for (int i = 0; i < 100; ++i) {
            const int n = batch * 100 + i;
            const QString id = u"SD-SEED-%1"_s.arg(n);
            orders += Sql(db, u"(%1,%2,'门窗','王芳','','','','','','',''),"_s, {id, u"工程%1"_s.arg(n % 300)});
            for (int l = 0; l < 10; ++l)
                lines += Sql(db, u"(%1,%2,%3,%4,%5,%6,%7,''),"_s,
                             {id, u"GR-%1"_s.arg(l * 7), u"窗框型材%1"_s.arg(l), 6.0, qint64(10 + l), 1.25, qint64(l % 3 * 5)});
        }
        orders.chop(1);
        lines.chop(1);
        if (!RunStatement(db, orders) || !RunStatement(db, lines))
            return false;
    }
    return RunStatement(db, Sql(db, u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cMakePeople,"
                                    u"cManufactor,cStatus,cContacts,cAddress,cColor,cHandle,cText) "
                                    u"VALUES (%1,'基准','门窗','','','','','','','','');"_s,
                                {Order}));
}

LineValues line(int i)
{
    LineValues v;
    v.name = u"窗框型材%1"_s.arg(i % 40);
    v.code = u"GR-%1"_s.arg(i);
    v.thickness = 1.4;
    v.size = 5.8;
    v.quantity = 10 + i % 7;
    v.additional = 2;
    v.weight = 1.25;
    v.note = u"备注 %1 'x'"_s.arg(i);
    v.arrived = 5 + i % 9;
    return v;
}

bool run(MYSQL *mysql, const QByteArray &sql, bool storeResult = false)
{
    if (mysql_real_query(mysql, sql.constData(), sql.size()) != 0) {
        std::fprintf(stderr, "statement failed: %s\n", mysql_error(mysql));
        return false;
    }
    if (storeResult)
        mysql_free_result(mysql_store_result(mysql));
    return true;
}

/// One database's connection and the statements of a round.
struct Side
{
    const char *name;
    QString database;
    DbSession db;
    BareClient bare;
    std::vector<QByteArray> checks, inserts;
    QByteArray clear;

    /// Submits, changes and deletes the 1 000 lines; the three times in nanoseconds, or empty
    /// when a statement failed.
    std::vector<qint64> round()
    {
        MYSQL *mysql = bare.handle();
        QElapsedTimer timer;
        timer.start();
        for (size_t i = 0; i < inserts.size(); ++i)
            if (!run(mysql, checks[i], true) || !run(mysql, inserts[i]))
                return {};
        const qint64 submitted = timer.nsecsElapsed();

        // The stored numbers, read untimed, then one update per line as a modification sends it.
        ResultSet numbers;
        if (!db.Query(Sql(db, u"SELECT cNo FROM House_TblOrderInfo WHERE cOrderId=%1 ORDER BY cNo;"_s, {Order}), &numbers)
            || numbers.RowCount() != quint64(Lines))
            return {};
        std::vector<QByteArray> updates;
        for (int i = 1; i <= Lines; ++i, numbers.NextRow())
            updates.push_back(LineUpdateSql(db, Order, numbers.integerAt(0), line(i), true).toUtf8());
        timer.restart();
        for (const QByteArray &u : updates)
            if (!run(mysql, u))
                return {};
        const qint64 changed = timer.nsecsElapsed();

        timer.restart();
        if (!run(mysql, clear))
            return {};
        const qint64 deleted = timer.nsecsElapsed();
        return {submitted, changed, deleted};
    }
};

bool prepare(DbSession &admin, const BenchServer &server, Side &side, bool withSums)
{
    if (!OpenBenchDatabase(admin, server, side.database, true, side.db) || !LoadSchema(side.db))
        return false;
    if (!withSums) {
        for (const char *trigger : {"trg_line_open_insert", "trg_line_open_update", "trg_line_open_delete"})
            if (!RunStatement(side.db, u"DROP TRIGGER "_s + QLatin1StringView(trigger)))
                return false;
        if (!RunStatement(side.db, u"DROP TABLE House_TblOrderOpen"_s))
            return false;
    }
    if (!seed(side.db) || !side.bare.connect(server, side.database))
        return false;
    for (int i = 1; i <= Lines; ++i) {
        side.checks.push_back(LineDuplicateSql(side.db, Order, line(i)).toUtf8());
        side.inserts.push_back(LineInsertSql(side.db, Order, line(i)).toUtf8());
    }
    side.clear = Sql(side.db, u"DELETE FROM House_TblOrderInfo WHERE cOrderId=%1;"_s, {Order}).toUtf8();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 7;
    for (const QString &argument : app.arguments())
        if (argument.startsWith(u"--runs="_s))
            runs = std::max(1, argument.mid(7).toInt());
    const BenchServer server = BenchServer::FromEnvironment();
    if (!server.isSet()) {
        std::fprintf(stderr, "set FENESTRIX_BENCH_DB_* or FENESTRIX_TEST_DB_*\n");
        return 2;
    }
    DbSession admin;
    Side summed{"with the per-order sums", u"fx_bench_lines_summed"_s, {}, {}, {}, {}, {}};
    Side plain{"without them", u"fx_bench_lines_plain"_s, {}, {}, {}, {}, {}};
    int status = 0;
    if (!prepare(admin, server, summed, true) || !prepare(admin, server, plain, false)) {
        status = 1;
    } else {
        // times[side][kind][run]; one warm-up round each, then the sides take turns, the first
        // side changing every round.
        std::vector<std::vector<double>> times[2] = {std::vector<std::vector<double>>(3), std::vector<std::vector<double>>(3)};
        Side *sides[2] = {&summed, &plain};
        for (Side *s : sides)
            if (s->round().empty())
                status = 1;
        for (int r = 0; r < runs && status == 0; ++r) {
            for (int k = 0; k < 2 && status == 0; ++k) {
                const int which = (r + k) % 2;
                const std::vector<qint64> t = sides[which]->round();
                if (t.empty()) {
                    status = 1;
                    break;
                }
                for (size_t kind = 0; kind < 3; ++kind)
                    times[which][kind].push_back(double(t[kind]) / 1e6);
            }
        }
        if (status == 0) {
            std::printf("%d lines of one order, seeded 5 000 orders / 50 000 lines; median of %d runs in turns\n", Lines,
                        runs);
            const char *kinds[3] = {"submitted (duplicate check + insert each)", "changed (one update each)",
                                    "deleted (one statement)"};
            for (size_t kind = 0; kind < 3; ++kind) {
                const double with = MedianOf(times[0][kind]), without = MedianOf(times[1][kind]);
                std::printf("%-44s with sums %8.1f ms   without %8.1f ms   ratio %5.3f\n", kinds[kind], with, without,
                            with / without);
            }
        }
    }
    for (Side *s : {&summed, &plain})
        admin.Query(u"DROP DATABASE IF EXISTS "_s + s->database);
    return status;
}
