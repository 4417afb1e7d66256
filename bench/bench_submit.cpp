// Submitting 1 000 order lines the way the order page does it (the runner, its worker thread,
// the session's lock, queued signals painting a real grid), beside the bare C-API cost of the
// same 2 000 statements (the duplicate check and the insert of each line) on a connection of
// its own. Both run against one database seeded with 5 000 orders and 50 000 lines, in
// alternating rounds; medians are printed with their ratio.
//
// Run: bench_submit [rounds]   with FENESTRIX_BENCH_DB_* or FENESTRIX_TEST_DB_HOST/_PORT/_USER/_PASSWORD
//      set; it makes and drops a database of its own.

#include <algorithm>
#include <vector>

#include <mysql.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "accounts/passwordhash.h"
#include "benchsupport.h"
#include "ui/appcontext.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinerunner.h"
#include "ui/cellgrid.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Lines = 1000;
const QString Order = u"BENCH-SUBMIT-1"_s;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

/// 5 000 orders with ten lines each, in multi-row inserts.
bool seed(DbSession &db)
{
    for (int batch = 0; batch < 50; ++batch) {
        QString orders = u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cMakePeople) VALUES "_s;
        QString lines = u"INSERT INTO House_TblOrderInfo (cOrderId,cItemId,cItemName,cSize,cItemNum,cWeight,cText) VALUES "_s;
        for (int i = 0; i < 100; ++i) {
            const int n = batch * 100 + i;
            const QString id = u"SD-SEED-%1"_s.arg(n);
            orders += Sql(db, u"(%1,%2,'门窗','王芳'),"_s, {id, u"工程%1"_s.arg(n % 300)});
            for (int l = 0; l < 10; ++l)
                lines += Sql(db, u"(%1,%2,%3,%4,%5,%6,''),"_s,
                             {id, u"GR-%1"_s.arg(l * 7), u"窗框型材%1"_s.arg(l), 6.0, qint64(10 + l), 1.25});
        }
        orders.chop(1);
        lines.chop(1);
        if (!db.Query(orders) || !db.Query(lines))
            return false;
    }
    return db.Query(Sql(db, u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName) VALUES (%1,'基准','门窗');"_s,
                        {Order}));
}

QStringList lineCells(int i)
{
    return {QString::number(i), u"窗框型材%1"_s.arg(i % 40), u"GR-%1"_s.arg(i), u"1.4"_s, u"5.8"_s,
            QString::number(10 + i % 7), u"2"_s, QString(), u"1.25"_s, QString(), u"备注 %1 'x'"_s.arg(i)};
}

/// The program's way: the runner on a grid of 1 000 line rows and a summary row.
qint64 programRun(AppContext &ctx, CellGrid &grid)
{
    grid.cells().reset(Lines + 2, 14);
    for (int i = 1; i <= Lines; ++i)
        grid.cells().setRowTexts(i, lineCells(i));
    grid.cells().setText(Lines + 1, 0, u"汇总"_s);

    OrderLinePageAccess access;
    access.grid = &grid;
    access.numberText = [] { return Order; };
    access.storedNo = [](int) { return std::optional<qint64>(); };
    access.isModifyMode = [] { return false; };
    access.setModifyMode = [](bool) {};
    OrderLineRunner runner(ctx, access, nullptr);
    QEventLoop loop;
    QObject::connect(&runner, &OrderLineRunner::runEnded, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    runner.submit();
    loop.exec();
    return timer.nsecsElapsed();
}

/// The same statements, sent bare: duplicate check (result stored and freed), then the insert.
qint64 bareRun(MYSQL *mysql, const std::vector<QByteArray> &checks, const std::vector<QByteArray> &inserts)
{
    QElapsedTimer timer;
    timer.start();
    for (size_t i = 0; i < checks.size(); ++i) {
        if (mysql_real_query(mysql, checks[i].constData(), checks[i].size()) != 0)
            return -1;
        MYSQL_RES *result = mysql_store_result(mysql);
        const bool found = result && mysql_num_rows(result) > 0;
        mysql_free_result(result);
        if (!found && mysql_real_query(mysql, inserts[i].constData(), inserts[i].size()) != 0)
            return -1;
    }
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;

    const BenchServer server = BenchServer::FromEnvironment();
    if (!server.isSet()) {
        out() << "Set FENESTRIX_BENCH_DB_* or FENESTRIX_TEST_DB_HOST, _PORT, _USER and _PASSWORD.\n";
        return 2;
    }
    const QString name = u"fx_bench_submit_%1"_s.arg(QCoreApplication::applicationPid());
    DbSession admin;
    int status = 0;
    {
        DbSession db;
        if (!OpenBenchDatabase(admin, server, name, true, db) || !LoadSchema(db) || !seed(db)) {
            out() << "cannot seed: " << db.LastDbError() << "\n";
            admin.Query(u"DROP DATABASE IF EXISTS "_s + name);
            return 1;
        }

        AppContext ctx;
        ctx.db = &db;
        ctx.user.AccountId = u"bench"_s;
        ctx.user.Password = u"bench-pw"_s;
        ctx.user.PasswordHash = HashPassword(ctx.user.Password);
        ctx.user.Level = 2;
        db.Query(Sql(db, u"INSERT INTO House_TblAccount (cAccId,cPwd,cName,cLev,cStatus) VALUES (%1,%2,'基准',2,1);"_s,
                     {ctx.user.AccountId, ctx.user.PasswordHash}));
        SetMessageBoxResponder([](const MessageBoxRequest &box) {
            return box.style == MsgStyle::ExclamationYesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
        });

        std::vector<QByteArray> checks, inserts;
        for (int i = 1; i <= Lines; ++i) {
            OrderRowData row;
            row.row = i;
            row.cells = lineCells(i);
            const LineValues v = ReadLineValues(row);
            checks.push_back(LineDuplicateSql(db, Order, v).toUtf8());
            inserts.push_back(LineInsertSql(db, Order, v).toUtf8());
        }

        BareClient bare;
        if (!bare.connect(server, name)) {
            status = 1;
        } else {
            CellGrid grid;
            const QString clear = Sql(db, u"DELETE FROM House_TblOrderInfo WHERE cOrderId=%1;"_s, {Order});
            std::vector<qint64> program, baseline;
            for (int round = 0; round < rounds && status == 0; ++round) {
                const qint64 b = bareRun(bare.handle(), checks, inserts);
                db.Query(clear);
                const qint64 p = programRun(ctx, grid);
                const QString stored = [&] {
                    ResultSet rs;
                    db.Query(Sql(db, u"SELECT COUNT(*) AS n FROM House_TblOrderInfo WHERE cOrderId=%1;"_s, {Order}), &rs);
                    return rs.text(u"n"_s);
                }();
                db.Query(clear);
                if (b < 0 || stored != QString::number(Lines)) {
                    out() << "round " << round << " failed (stored " << stored << ")\n";
                    status = 1;
                    break;
                }
                baseline.push_back(b);
                program.push_back(p);
            }
            if (status == 0) {
                const double p = MedianMs(program), b = MedianMs(baseline);
                out() << "submitting " << Lines << " lines (seeded: 5000 orders, 50000 lines), median of " << rounds
                      << " rounds\n";
                out() << QString::asprintf("  program (runner, worker thread, grid):   %9.1f ms  (%.3f ms per line)\n", p,
                                           p / Lines);
                out() << QString::asprintf("  bare C API, %d round trips:            %9.1f ms  (%.3f ms per line)\n",
                                           2 * Lines, b, b / Lines);
                out() << QString::asprintf("  ratio program / bare:                    %9.2f\n", p / b);
            }
        }
        SetMessageBoxResponder({});
    }
    admin.Query(u"DROP DATABASE IF EXISTS "_s + name);
    return status;
}
