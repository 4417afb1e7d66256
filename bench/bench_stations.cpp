// Eight workstations submitting 1 000 order lines each at the same moment, the way the order page
// submits them (OrderLinesWorker: one transaction per line under the order's lock), each on its
// own connection and thread: into eight orders (one each) and into one shared order. Beside it, a
// bare C-API replay of the very statements each station sent (recorded once from the server's
// general log), on as many threads, the two taking turns run by run into emptied tables. Printed:
// lines per second, duplicate rows (must be 0), refusals the server answered and the runs retried
// (deadlocks, and certification failures on a cluster), lines reported failed, and the program's
// time against the replay's per run with the median of the runs' ratios.
//
// On a cluster (FENESTRIX_BENCH_CLUSTER_NODES=host:port,host:port,…) the stations are spread over
// the nodes: station i lists node i mod n first and the others after it. With
// --kill CLUSTERDIR:NODE (scripts/cluster.sh's folder) that node is killed when half of all lines
// are done; the stations on it go on on the next node; then every station submits its lines again,
// which must store exactly the lines the first run did not, and the node rejoins.
//
// On a cluster the replay is left out (the general log is a node's own).
//
// Run: bench_stations [--stations 8] [--lines 1000] [--runs 3] [--kill DIR:N]
//      with FENESTRIX_BENCH_DB_* (or FENESTRIX_TEST_DB_*) naming an account that may create
//      databases; it makes and drops a database of its own.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <errmsg.h>
#include <mysql.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include "benchsupport.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinerun.h"
#include "orders/orderlinesworker.h"
#include "ui/linerunner.h"

using namespace Qt::StringLiterals;

namespace {

const QString Database = u"fx_bench_stations"_s;
const QString Hash = u"$argon2id$bench-fixture"_s;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

struct Options
{
    int stations = 8;
    int lines = 1000;
    int runs = 3;
    QString killDir;
    int killNode = 0;
};

QString orderOf(int station, bool shared)
{
    return shared ? u"BENCH-ST-ALL"_s : u"BENCH-ST-%1"_s.arg(station + 1);
}

QList<OrderRowData> rowsOf(int station, int lines)
{
    QList<OrderRowData> rows;
    for (int i = 1; i <= lines; ++i) {
        OrderRowData row;
        row.row = i;
        row.cells = QStringList(14);
        row.cells[OrderColumn::ItemName] = u"窗框型材%1"_s.arg(i % 40);
        row.cells[OrderColumn::ItemId] = u"S%1-%2"_s.arg(station + 1).arg(i);
        row.cells[OrderColumn::Size] = u"5.8"_s;
        row.cells[OrderColumn::ItemNum] = QString::number(10 + i % 7);
        row.cells[OrderColumn::Note] = u"备注 'x'"_s;
        rows << row;
    }
    return rows;
}

/// The node list as station `station` names it: its own node first.
QString addressOf(const QStringList &nodes, int station)
{
    if (nodes.size() == 1)
        return nodes.first().section(u':', 0, -2); // one server: a plain address, the port apart
    QStringList list;
    for (int i = 0; i < nodes.size(); ++i)
        list << nodes[(station + i) % nodes.size()];
    return list.join(u',');
}

BenchServer serverOf(const BenchServer &base, const QString &node)
{
    BenchServer s = base;
    const qsizetype colon = node.lastIndexOf(u':');
    s.host = node.left(colon);
    s.port = node.mid(colon + 1).toInt();
    return s;
}

/// Deadlocks and certification failures the node answered so far.
qint64 refusals(const BenchServer &server)
{
    DbSession s;
    if (!s.Connect(server.host, server.user, server.password, {}, server.port))
        return 0;
    ResultSet rs;
    if (!s.Query(u"SHOW GLOBAL STATUS WHERE Variable_name IN ('Innodb_deadlocks','wsrep_local_cert_failures',"
                 "'wsrep_local_bf_aborts')"_s,
                 &rs))
        return 0;
    qint64 sum = 0;
    for (quint64 i = 0; i < rs.RowCount(); ++i, rs.NextRow())
        sum += rs.integer(u"Value"_s);
    return sum;
}

qint64 refusalsOn(const BenchServer &base, const QStringList &nodes)
{
    qint64 sum = 0;
    for (const QString &node : nodes)
        sum += refusals(serverOf(base, node));
    return sum;
}

bool prepare(const BenchServer &base, const QStringList &nodes, const Options &o)
{
    DbSession admin, db;
    if (!OpenBenchDatabase(admin, serverOf(base, nodes.first()), Database, true, db) || !LoadSchema(db))
        return false;
    if (!RunStatement(db, Sql(db, u"INSERT INTO House_TblAccount (cAccId,cPwd,cName,cLev,cStatus) VALUES "
                                  "('bench',%1,'王芳',2,1)"_s,
                              {Hash})))
        return false;
    QString orders = u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cMakePeople,cManufactor,cStatus,"
                     u"cContacts,cAddress,cColor,cHandle,cText) VALUES "_s;
    for (int i = 0; i < o.stations; ++i)
        orders += Sql(db, u"(%1,'基准','门窗','','','','','','','',''),"_s, {orderOf(i, false)});
    orders += Sql(db, u"(%1,'基准','门窗','','','','','','','','')"_s, {orderOf(0, true)});
    if (!RunStatement(db, orders))
        return false;
    // Every node must have the tables and rows before its stations start.
    for (const QString &node : nodes) {
        const BenchServer s = serverOf(base, node);
        for (int attempt = 0;; ++attempt) {
            DbSession probe;
            ResultSet rs;
            if (probe.Connect(s.host, s.user, s.password, Database, s.port)
                && probe.Query(u"SELECT COUNT(*) AS n FROM House_TblOrderId"_s, &rs)
                && rs.integer(u"n"_s) == o.stations + 1)
                break;
            if (attempt == 100) {
                std::fprintf(stderr, "node %s never got the database\n", qPrintable(node));
                return false;
            }
            QThread::msleep(100);
        }
    }
    return true;
}

struct RunFigures
{
    double seconds = 0;
    int stored = 0, alreadyStored = 0, failed = 0, notSubmitted = 0, unknown = 0;
};

using Stations = std::vector<std::unique_ptr<DbSession>>;

/// One connection per station, each to its own node first.
Stations connectStations(const BenchServer &base, const QStringList &nodes, const Options &o)
{
    Stations sessions;
    for (int i = 0; i < o.stations; ++i) {
        sessions.push_back(std::make_unique<DbSession>());
        if (!sessions.back()->Connect(addressOf(nodes, i), base.user, base.password, Database, base.port))
            std::fprintf(stderr, "station %d cannot connect: %s\n", i + 1, qPrintable(sessions.back()->LastDbError()));
    }
    return sessions;
}

/// Every station submits its rows at once on its own thread; `afterLine` runs after each line.
RunFigures submitAll(const Stations &sessions, const Options &o, bool shared, const std::function<void()> &afterLine = {})
{
    std::mutex mutex;
    RunFigures figures;
    std::vector<std::thread> threads;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < o.stations; ++i) {
        threads.emplace_back([&, i] {
            CurrentUser user;
            user.AccountId = u"bench"_s;
            user.Password = u"pw"_s;
            user.PasswordHash = Hash;
            user.Level = 2;
            QList<OrderRunLine> lines;
            for (const OrderRowData &row : rowsOf(i, o.lines))
                lines << ReadRunLine(row);
            OrderLinesWorker worker(OrderLinesWorker::Mode::Submit, *sessions[size_t(i)], user,
                                    [] { return QDateTime::currentDateTime(); }, orderOf(i, shared), lines);
            LineRunner runner;
            QObject::connect(&runner, &LineRunner::rowDone, &runner, [&](int, int outcome, qint64) {
                {
                    std::lock_guard lock(mutex);
                    switch (LineOutcome(outcome)) {
                    case LineOutcome::Stored: ++figures.stored; break;
                    case LineOutcome::AlreadyStored: ++figures.alreadyStored; break;
                    case LineOutcome::Failed:
                    case LineOutcome::Unreadable: ++figures.failed; break;
                    case LineOutcome::NotSubmitted: ++figures.notSubmitted; break;
                    case LineOutcome::Unknown: ++figures.unknown; break;
                    case LineOutcome::None: break;
                    }
                }
                if (afterLine)
                    afterLine();
            }, Qt::DirectConnection);
            const OrderLinesEnd end = worker.run(LineRunReport(&runner));
            if (end.stop)
                std::fprintf(stderr, "station %d stopped: %s\n", i + 1, qPrintable(end.stop->text));
        });
    }
    for (std::thread &t : threads)
        t.join();
    figures.seconds = double(timer.nsecsElapsed()) / 1e9;
    return figures;
}

/// Each station's recorded statements replayed bare on a thread of its own, all at once: seconds.
double replayAll(const BenchServer &base, const std::vector<std::vector<QByteArray>> &recorded)
{
    std::vector<std::unique_ptr<BareClient>> clients;
    for (size_t i = 0; i < recorded.size(); ++i) {
        clients.push_back(std::make_unique<BareClient>());
        if (!clients.back()->connect(base, Database))
            return -1;
    }
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    QElapsedTimer timer;
    timer.start();
    for (size_t i = 0; i < recorded.size(); ++i)
        threads.emplace_back([&, i] {
            if (ReplayStatements(clients[i]->handle(), recorded[i]) < 0)
                failed = true;
        });
    for (std::thread &t : threads)
        t.join();
    return failed ? -1 : double(timer.nsecsElapsed()) / 1e9;
}

struct Stored
{
    qint64 rows = 0;
    qint64 duplicates = 0;
};

Stored storedLines(const BenchServer &server, const QString &prefix)
{
    DbSession s;
    ResultSet rs;
    Stored stored;
    if (s.Connect(server.host, server.user, server.password, Database, server.port)
        && s.Query(u"SELECT COUNT(*) AS n, COUNT(*) - COUNT(DISTINCT cOrderId, cItemId) AS d FROM House_TblOrderInfo "
                   "WHERE cItemId LIKE '"_s + prefix + u"%'"_s,
                   &rs)) {
        stored.rows = rs.integer(u"n"_s);
        stored.duplicates = rs.integer(u"d"_s);
    }
    return stored;
}

bool cluster(const QString &command, const QString &dir, int node)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(u"bash"_s, {QStringLiteral(FENESTRIX_BENCH_SOURCE_DIR "/scripts/cluster.sh"), command, dir, QString::number(node)});
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

/// The program against a bare replay of its own statements, taking turns into emptied tables.
void compareWithReplay(const BenchServer &base, const QStringList &nodes, const Options &o, bool shared)
{
    DbSession admin;
    if (!prepare(base, nodes, o) || !admin.Connect(base.host, base.user, base.password, {}, base.port))
        return;
    // One untimed run of the program, every station's statements recorded for the replay.
    Stations recording = connectStations(base, nodes, o);
    std::vector<DbSession *> sessions;
    for (const auto &s : recording)
        sessions.push_back(s.get());
    const auto recorded = RecordStatements(admin, sessions, [&] { submitAll(recording, o, shared); });
    size_t statements = 0;
    for (const auto &list : recorded)
        statements += list.size();
    if (statements == 0)
        return;
    std::vector<double> program, replay;
    for (int run = 0; run < o.runs; ++run) {
        if (!prepare(base, nodes, o))
            return;
        program.push_back(submitAll(connectStations(base, nodes, o), o, shared).seconds * 1000);
        if (!prepare(base, nodes, o))
            return;
        const double bare = replayAll(base, recorded);
        if (bare < 0)
            return;
        replay.push_back(bare * 1000);
    }
    const Stored replayed = storedLines(base, u"S"_s);
    out() << "  bare replay of the stations' own " << statements << " statements stored " << replayed.rows
          << " rows, duplicates " << replayed.duplicates << "\n";
    out().flush();
    ReportRuns("  program against the replay, the two taking turns", program, replay, "replay");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--stations"_s)
            o.stations = std::max(1, args[i + 1].toInt());
        else if (args[i] == u"--lines"_s)
            o.lines = std::max(1, args[i + 1].toInt());
        else if (args[i] == u"--runs"_s)
            o.runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == u"--kill"_s) {
            o.killDir = args[i + 1].section(u':', 0, -2);
            o.killNode = args[i + 1].section(u':', -1).toInt();
        }
    }
    const BenchServer base = BenchServer::FromEnvironment();
    if (!base.isSet()) {
        std::fprintf(stderr, "set FENESTRIX_BENCH_DB_HOST/_PORT/_USER/_PASSWORD\n");
        return 2;
    }
    QStringList nodes = qEnvironmentVariable("FENESTRIX_BENCH_CLUSTER_NODES").split(u',', Qt::SkipEmptyParts);
    const bool onCluster = !nodes.isEmpty();
    if (!onCluster)
        nodes = {base.host + u':' + QString::number(base.port)};
    const QString where = onCluster ? u"cluster of %1 nodes"_s.arg(nodes.size()) : u"one server"_s;
    const int total = o.stations * o.lines;

    for (const bool shared : {false, true}) {
        const QString into = shared ? u"1 shared order"_s : u"%1 orders"_s.arg(o.stations);
        if (!prepare(base, nodes, o))
            return 1;
        const qint64 before = refusalsOn(base, nodes);
        std::atomic<int> done{0};
        std::atomic<bool> killed{false};
        std::thread killer;
        std::mutex killerMutex;
        const bool kill = !o.killDir.isEmpty() && o.killNode >= 1 && o.killNode <= nodes.size();
        const RunFigures run = submitAll(connectStations(base, nodes, o), o, shared, [&] {
            if (kill && ++done == total / 2 && !killed.exchange(true)) {
                std::lock_guard lock(killerMutex);
                killer = std::thread([&] { cluster(u"kill"_s, o.killDir, o.killNode); });
            }
        });
        {
            std::lock_guard lock(killerMutex);
            if (killer.joinable())
                killer.join();
        }
        const BenchServer survivor = serverOf(base, nodes[kill && o.killNode == 1 ? 1 : 0]);
        // The killed node's counters went with it: refusals are only counted on whole runs.
        const qint64 refused = kill ? -1 : refusalsOn(base, nodes) - before;
        const Stored first = storedLines(survivor, u"S"_s);
        out() << o.stations << " stations x " << o.lines << " lines into " << into << ", " << where
              << (kill ? u", node %1 killed halfway"_s.arg(o.killNode) : QString()) << ":\n"
              << "  program: " << run.stored << " stored in " << QString::number(run.seconds, 'f', 2) << " s = "
              << QString::number(run.stored / run.seconds, 'f', 0) << " lines/s; failed " << run.failed
              << ", not submitted " << run.notSubmitted << ", unknown " << run.unknown << "\n"
              << "  rows " << first.rows << ", duplicates " << first.duplicates << ", refusals retried by the server's count "
              << (kill ? u"(not counted: a node was killed)"_s : QString::number(refused)) << "\n";
        out().flush();
        if (kill) {
            const RunFigures again = submitAll(connectStations(base, nodes, o), o, shared);
            const Stored after = storedLines(survivor, u"S"_s);
            out() << "  second submission: " << again.stored << " stored, " << again.alreadyStored
                  << " found stored, failed " << again.failed << "; rows " << after.rows << " of " << total
                  << ", duplicates " << after.duplicates << "\n";
            out().flush();
            QElapsedTimer rejoin;
            rejoin.start();
            const bool back = cluster(u"rejoin"_s, o.killDir, o.killNode);
            out() << "  node " << o.killNode << (back ? " rejoined in " : " did not rejoin after ")
                  << QString::number(rejoin.elapsed() / 1000.0, 'f', 1) << " s\n";
            out().flush();
        } else if (onCluster) {
            out() << "  (no bare replay on a cluster: each node logs only its own statements)\n";
            out().flush();
        } else {
            compareWithReplay(base, nodes, o, shared);
        }
    }
    DbSession admin;
    const BenchServer first = serverOf(base, nodes[o.killNode == 1 ? 1 % nodes.size() : 0]);
    if (admin.Connect(first.host, first.user, first.password, {}, first.port))
        admin.Query(u"DROP DATABASE IF EXISTS "_s + Database);
    return 0;
}
