// Submitting 1 000 order lines the way the order page does it (the runner, its worker thread,
// the session's lock, queued signals painting a real grid), against a database seeded with
// 5 000 orders and 50 000 lines, beside three baselines, all in turns (each run of each piece
// starts from an order without lines):
//  - the bare C-API cost of two round trips per line (the duplicate check, then the insert);
//  - a bare C-API replay of the very statements the program sent (recorded once from the
//    server's general log, which needs the right to switch it; skipped otherwise);
//  - the same lines stored one per transaction (lock, touch, lookup, insert, commit per line),
//    through the program's own statements: the way lines were stored before batches.
//
// With --modify: modifying the order's 1 000 stored lines the way the page does it (modify
// mode, "确定修改(&O)": the history read before and after, the lines in batches, the history
// row), beside the bare replay of its statements and the same lines written one per
// transaction (lock, touch, lookup of the stored line, update, commit per line), each run
// starting from the same stored lines with the same numbers.
//
// Run: bench_submit [runs] [--modify]   with FENESTRIX_BENCH_DB_* or
//      FENESTRIX_TEST_DB_HOST/_PORT/_USER/_PASSWORD set; it makes and drops a database of its own.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <mysql.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include "accounts/passwordhash.h"
#include "benchsupport.h"
#include "ui/appcontext.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/linebatch.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinerun.h"
#include "orders/orderlinemodel.h"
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
        QString orders = u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cMakePeople,cManufactor,cStatus,"
                         u"cContacts,cAddress,cColor,cHandle,cText) VALUES "_s;
        QString lines = u"INSERT INTO House_TblOrderInfo (cOrderId,cItemId,cItemName,cSize,cItemNum,cWeight,cText) VALUES "_s;
        for (int i = 0; i < 100; ++i) {
            const int n = batch * 100 + i;
            const QString id = u"SD-SEED-%1"_s.arg(n);
            orders += Sql(db, u"(%1,%2,'门窗','王芳','','','','','','',''),"_s, {id, u"工程%1"_s.arg(n % 300)});
            for (int l = 0; l < 10; ++l)
                lines += Sql(db, u"(%1,%2,%3,%4,%5,%6,''),"_s,
                             {id, u"GR-%1"_s.arg(l * 7), u"窗框型材%1"_s.arg(l), 6.0, qint64(10 + l), 1.25});
        }
        orders.chop(1);
        lines.chop(1);
        if (!db.Query(orders) || !db.Query(lines))
            return false;
    }
    return db.Query(Sql(db, u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cMakePeople,cManufactor,"
                            u"cStatus,cContacts,cAddress,cColor,cHandle,cText) VALUES (%1,'基准','门窗','','','','','','','','');"_s,
                        {Order}));
}

QStringList lineCells(int i)
{
    return {QString::number(i), u"窗框型材%1"_s.arg(i % 40), u"GR-%1"_s.arg(i), u"1.4"_s, u"5.8"_s,
            QString::number(10 + i % 7), u"2"_s, QString(), u"1.25"_s, QString(), u"备注 %1 'x'"_s.arg(i)};
}

/// Line i as a modification changes it: another quantity and another note.
QStringList modifiedCells(int i, qint64 lineNo)
{
    QStringList cells = lineCells(i);
    cells[OrderColumn::Heading] = QString::number(lineNo);
    cells[OrderColumn::ItemNum] = QString::number(20 + i % 7);
    cells[OrderColumn::Note] = u"改 %1 'y'"_s.arg(i);
    return cells;
}

/// The program's way: the runner on a grid of 1 000 line rows and a summary row; a submission,
/// or (`storedNos` given) a modification of the stored lines the rows stand for.
qint64 programRun(AppContext &ctx, CellGrid &grid, const QList<qint64> &storedNos = {})
{
    const bool modify = !storedNos.isEmpty();
    OrderLineModel lines(grid.cells());
    grid.cells().reset(Lines + 2, 14);
    for (int i = 1; i <= Lines; ++i) {
        if (modify) {
            grid.cells().setRowTexts(i, modifiedCells(i, storedNos[i - 1]));
            lines.setStoredNo(i, storedNos[i - 1]);
        } else {
            grid.cells().setRowTexts(i, lineCells(i));
        }
    }
    grid.cells().setText(Lines + 1, 0, u"汇总"_s);

    OrderLinePageAccess access;
    access.grid = &grid;
    access.numberText = [] { return Order; };
    access.lines = &lines;
    access.isModifyMode = [modify] { return modify; };
    access.setModifyMode = [](bool) {};
    OrderLineRunner runner(ctx, access, nullptr);
    QEventLoop loop;
    QObject::connect(&runner, &OrderLineRunner::runEnded, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    if (modify)
        runner.detailButtonClicked();
    else
        runner.submit();
    loop.exec();
    return timer.nsecsElapsed();
}

/// The modification's rows as a run takes them.
QList<OrderRunLine> modifiedRunLines(const QList<qint64> &storedNos)
{
    QList<OrderRunLine> lines;
    for (int i = 1; i <= Lines; ++i)
        lines << ReadRunLine(OrderRowData{i, modifiedCells(i, storedNos[i - 1]), storedNos[i - 1]});
    return lines;
}

/// The rows modified one per transaction, with the program's statements: the lock of the
/// order, the lookup of the stored line and its update, each row its own step.
qint64 modifyOneByOneRun(DbSession &db, const QList<OrderRunLine> &lines)
{
    QElapsedTimer timer;
    timer.start();
    for (const OrderRunLine &line : lines) {
        bool updated = false;
        qint64 lineNo = 0;
        const LockedStep step = RunUnderOrderLock(db, Order, ModifyCheckTexts, [&] {
            return WriteModifiedLine(db, Order, line.storedNo, line.values, false, updated, lineNo);
        });
        if (step.kind != LockedStep::Done || !updated)
            return -1;
    }
    return timer.nsecsElapsed();
}

/// The two statements per line, sent bare: duplicate check (result stored and freed), then the
/// insert.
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

/// The lines stored one per transaction, with the program's statements: the lock of the order,
/// the lookup of an equal line and the insert, each line its own step.
qint64 oneByOneRun(DbSession &db, const QList<LineValues> &lines)
{
    QElapsedTimer timer;
    timer.start();
    for (const LineValues &v : lines) {
        qint64 lineNo = 0;
        const LockedStep step = RunUnderOrderLock(db, Order, SubmitCheckTexts, [&] {
            ResultSet equal;
            if (!db.Query(LineDuplicateSql(db, Order, v), &equal))
                return false;
            return equal.RowCount() > 0 || InsertLine(db, Order, v, lineNo);
        });
        if (step.kind != LockedStep::Done)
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
    int rounds = 5;
    bool modify = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == u"--modify"_s)
            modify = true;
        else
            rounds = std::max(1, arg.toInt());
    }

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
        QList<LineValues> lines;
        for (int i = 1; i <= Lines; ++i) {
            OrderRowData row;
            row.row = i;
            row.cells = lineCells(i);
            const LineValues v = ReadLineValues(row);
            lines << v;
            checks.push_back(LineDuplicateSql(db, Order, v).toUtf8());
            inserts.push_back(LineInsertSql(db, Order, v).toUtf8());
        }

        BareClient bare;
        CellGrid grid;
        const QString clear = Sql(db, u"DELETE FROM House_TblOrderInfo WHERE cOrderId=%1;"_s, {Order});
        const auto storedCount = [&] {
            ResultSet rs;
            db.Query(Sql(db, u"SELECT COUNT(*) AS n FROM House_TblOrderInfo WHERE cOrderId=%1;"_s, {Order}), &rs);
            return rs.integer(u"n"_s);
        };
        // A modification starts from the order's 1 000 lines as first stored, with the same
        // numbers every run: they are stored once and put back (untimed) after each piece.
        QList<qint64> storedNos;
        QString restore;
        if (modify) {
            if (!db.Query(LineBatchInsertSql(db, Order, lines))) {
                out() << "cannot store the lines to modify: " << db.LastDbError() << "\n";
                status = 1;
            }
            ResultSet rs;
            db.Query(Sql(db, u"SELECT cNo FROM House_TblOrderInfo WHERE cOrderId=%1 ORDER BY cNo;"_s, {Order}), &rs);
            restore = u"INSERT INTO House_TblOrderInfo (cNo,cOrderId,cItemId,cItemName,cThickness,cSize,cItemNum,"
                      "cAttachNum,cWeight,cText) VALUES "_s;
            for (quint64 r = 0; r < rs.RowCount() && r < quint64(Lines); ++r, rs.NextRow()) {
                storedNos << rs.integerAt(0);
                const LineValues &v = lines[qsizetype(r)];
                if (r)
                    restore += u',';
                restore += Sql(db, u"(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10)"_s,
                               {storedNos.back(), Order, v.code, v.name, v.thickness, v.size, v.quantity, v.additional,
                                v.weight, v.note});
            }
        }
        const auto putBack = [&] {
            if (!modify)
                return db.Query(clear);
            return db.Query(clear) && db.Query(restore)
                   && db.Query(Sql(db, u"DELETE FROM House_TblEditOrderHistory WHERE cOrderId=%1;"_s, {Order}));
        };
        // Every row of a modification written: each line has its new note.
        const auto done = [&] {
            if (!modify)
                return storedCount() == Lines;
            ResultSet rs;
            db.Query(Sql(db, u"SELECT COUNT(*) AS n FROM House_TblOrderInfo WHERE cOrderId=%1 AND cText LIKE '改%';"_s,
                         {Order}),
                     &rs);
            return storedCount() == Lines && rs.integer(u"n"_s) == Lines;
        };
        std::vector<QByteArray> replay;
        if (status != 0 || !bare.connect(server, name)) {
            status = 1;
        } else {
            // One untimed run of the program, its statements recorded for the replay.
            replay = RecordStatements(admin, {&db}, [&] { programRun(ctx, grid, storedNos); }).front();
            if (!done()) {
                out() << "the program stored " << storedCount() << " lines, not " << Lines << "\n";
                status = 1;
            }
            putBack();
        }
        const QList<OrderRunLine> modifiedLines = modify ? modifiedRunLines(storedNos) : QList<OrderRunLine>{};
        // Each piece starts from the order without lines; the clearing is not timed.
        struct Piece
        {
            const char *name;
            std::function<qint64()> run;
            std::vector<double> ms;
        };
        std::vector<Piece> pieces;
        if (modify) {
            pieces = {
                {"program", [&] { return programRun(ctx, grid, storedNos); }, {}},
                {"replay", [&] { return replay.empty() ? 0 : ReplayStatements(bare.handle(), replay); }, {}},
                {"one by one", [&] { return modifyOneByOneRun(db, modifiedLines); }, {}},
                {"batches alone", [&] {
                     QElapsedTimer timer;
                     timer.start();
                     const LineModification run = ModifyLinesInBatches(db, Order, modifiedLines, false);
                     return run.stop ? -1 : timer.nsecsElapsed();
                 }, {}},
            };
        } else {
            pieces = {
                {"program", [&] { return programRun(ctx, grid); }, {}},
                {"bare", [&] { return bareRun(bare.handle(), checks, inserts); }, {}},
                {"replay", [&] { return replay.empty() ? 0 : ReplayStatements(bare.handle(), replay); }, {}},
                {"one by one", [&] { return oneByOneRun(db, lines); }, {}},
                {"batches alone", [&] {
                     QElapsedTimer timer;
                     timer.start();
                     const LineSubmission run = SubmitLinesInBatches(db, Order, lines);
                     return run.stop ? -1 : timer.nsecsElapsed();
                 }, {}},
            };
        }
        const auto named = [&](const char *which) -> Piece & {
            return *std::find_if(pieces.begin(), pieces.end(), [&](const Piece &p) { return qstrcmp(p.name, which) == 0; });
        };
        for (int run = -1; run < rounds && status == 0; ++run) {
            for (Piece &piece : pieces) {
                const qint64 ns = piece.run();
                if (ns < 0 || (ns > 0 && !done())) {
                    out() << piece.name << " failed in run " << run + 1 << " (stored " << storedCount() << ")\n";
                    status = 1;
                }
                putBack();
                if (run >= 0 && ns > 0) // run -1 warms every piece up
                    piece.ms.push_back(double(ns) / 1e6);
            }
        }
        if (status == 0 && modify) {
            out() << "modifying " << Lines << " stored lines (seeded: 5000 orders, 50000 lines), " << rounds
                  << " runs in turns\n";
            out().flush();
            if (!named("replay").ms.empty())
                ReportRuns(qPrintable(u"program against a bare replay of its own %1 statements"_s.arg(replay.size())),
                           named("program").ms, named("replay").ms, "replay");
            // The program also reads the order's lines before and after for the history and
            // stores the history row; one by one is the lines alone.
            ReportRuns("program against one line per transaction (the program's statements, no grid)",
                       named("program").ms, named("one by one").ms, "one by one");
            ReportRuns("the batches alone (no thread, no grid, no history) against one line per transaction",
                       named("batches alone").ms, named("one by one").ms, "one by one");
        } else if (status == 0) {
            out() << "submitting " << Lines << " lines (seeded: 5000 orders, 50000 lines), " << rounds
                  << " runs in turns\n";
            out().flush();
            ReportRuns("program (runner, worker thread, grid) against 2 bare round trips per line", named("program").ms,
                       named("bare").ms, "2 statements bare");
            if (!named("replay").ms.empty())
                ReportRuns(qPrintable(u"program against a bare replay of its own %1 statements"_s.arg(replay.size())),
                           named("program").ms, named("replay").ms, "replay");
            ReportRuns("program against one line per transaction (the program's statements, no grid)",
                       named("program").ms, named("one by one").ms, "one by one");
            // The program's time includes ProgressBox's pause of 10 to 200 ms before the run and
            // the painting of every row; the batches alone are the statements and their building.
            if (!named("replay").ms.empty())
                ReportRuns("the batches alone (no thread, no grid) against the replay", named("batches alone").ms,
                           named("replay").ms, "replay");
        }
        SetMessageBoxResponder({});
    }
    admin.Query(u"DROP DATABASE IF EXISTS "_s + name);
    return status;
}
