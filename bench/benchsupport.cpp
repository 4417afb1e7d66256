/*
 * Helpers shared by the benchmark programs: they read server settings from the environment, create
 * and fill a scratch database through a DbSession, and time work against a bare MySQL C-API
 * client. All the median helpers build on TimesInTurns. It gives each piece of work one untimed
 * warm-up call, then times the pieces round by round so that they share the machine's load.
 * RecordStatements captures what given sessions sent, using the server's general log, so that
 * ReplayStatements can rerun the same statements on a bare handle for comparison. Failures are
 * printed to stderr and reported as false, 0, -1 or empty lists, never thrown.
 */
#include "benchsupport.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include "db/dbsession.h"
#include "db/sql.h"

using namespace Qt::StringLiterals;

BenchServer BenchServer::FromEnvironment()
{
    // A bench variable that is set but empty counts as unset, so the test variable is used. A
    // missing or unparsable port becomes 0 through toInt, which BenchServer::isSet rejects.
    const auto read = [](const char *bench, const char *test) {
        const QString value = qEnvironmentVariable(bench);
        return value.isEmpty() ? qEnvironmentVariable(test) : value;
    };
    BenchServer s;
    s.host = read("FENESTRIX_BENCH_DB_HOST", "FENESTRIX_TEST_DB_HOST");
    s.port = read("FENESTRIX_BENCH_DB_PORT", "FENESTRIX_TEST_DB_PORT").toInt();
    s.user = read("FENESTRIX_BENCH_DB_USER", "FENESTRIX_TEST_DB_USER");
    s.password = read("FENESTRIX_BENCH_DB_PASSWORD", "FENESTRIX_TEST_DB_PASSWORD");
    return s;
}

bool RunStatement(DbSession &db, const QString &sql)
{
    QString error;
    if (db.Query(sql, nullptr, &error))
        return true;
    // Only the first 300 characters of the statement are printed, so schema-sized statements do
    // not flood stderr.
    std::fprintf(stderr, "statement failed: %s\n%s\n", qPrintable(error), qPrintable(sql.left(300)));
    return false;
}

bool LoadSchema(DbSession &db)
{
    const QString path = QStringLiteral(FENESTRIX_SOURCE_DIR "/sql/schema.sql");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    QString statement;
    // Lines are gathered until a trimmed line ends in ';'. A statement may therefore span lines,
    // but a ';' in mid-line does not split it. Comment lines and blank lines never reach the
    // server.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u"--"_s) || trimmed.isEmpty())
            continue;
        // The untrimmed line is appended, so the statement reaches the server with its layout
        // unchanged.
        statement += line + u'\n';
        if (trimmed.endsWith(u';')) {
            if (!RunStatement(db, statement))
                return false;
            statement.clear();
        }
    }
    return true;
}

bool OpenBenchDatabase(DbSession &admin, const BenchServer &server, const QString &name, bool dropFirst,
                       DbSession &db)
{
    // admin connects with no database so that it can create the bench database before any
    // connection to that database exists.
    if (!admin.Connect(server.host, server.user, server.password, QString(), server.port)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(admin.LastDbError()));
        return false;
    }
    // Dropping before creating gives a fresh, empty database. Without dropFirst, an existing
    // database and its tables are reused as they are.
    if (dropFirst && !RunStatement(admin, u"DROP DATABASE IF EXISTS "_s + name))
        return false;
    if (!RunStatement(admin, u"CREATE DATABASE IF NOT EXISTS "_s + name
                                 + u" CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"_s))
        return false;
    if (!db.Connect(server.host, server.user, server.password, name, server.port)) {
        std::fprintf(stderr, "cannot connect to %s: %s\n", qPrintable(name), qPrintable(db.LastDbError()));
        return false;
    }
    return true;
}

BareClient::~BareClient()
{
    if (m_mysql)
        mysql_close(m_mysql);
}

bool BareClient::connect(const BenchServer &s, const QString &database)
{
    m_mysql = mysql_init(nullptr);
    mysql_options(m_mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (mysql_real_connect(m_mysql, s.host.toUtf8().constData(), s.user.toUtf8().constData(),
                           s.password.toUtf8().constData(), database.toUtf8().constData(), unsigned(s.port), nullptr,
                           0))
        return true;
    std::fprintf(stderr, "bare client cannot connect: %s\n", mysql_error(m_mysql));
    return false;
}

quint64 BareClient::fetch(const QString &sql)
{
    return read(sql, false);
}

quint64 BareClient::stream(const QString &sql)
{
    return read(sql, true);
}

quint64 BareClient::read(const QString &sql, bool asItArrives)
{
    const QByteArray bytes = sql.toUtf8();
    if (mysql_real_query(m_mysql, bytes.constData(), bytes.size()) != 0)
        return 0;
    // mysql_use_result reads rows off the connection one at a time, while mysql_store_result
    // buffers the whole result first. A statement with no result set gives null and ends with 0.
    MYSQL_RES *result = asItArrives ? mysql_use_result(m_mysql) : mysql_store_result(m_mysql);
    if (!result)
        return 0;
    const unsigned fields = mysql_num_fields(result);
    quint64 bytesSeen = 0;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long *lengths = mysql_fetch_lengths(result);
        for (unsigned i = 0; i < fields; ++i)
            bytesSeen += row[i] ? lengths[i] : 0;
    }
    mysql_free_result(result);
    return bytesSeen;
}

double MedianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // For an even count this picks the upper of the two middle values: {4, 1, 3, 2} sorts to {1,
    // 2, 3, 4}, and index 2 gives 3.
    return values[values.size() / 2];
}

double MedianMs(int runs, const std::function<void()> &work)
{
    // A single piece of work goes through the turn-taking path, so it gets the same warm-up and
    // the same at-least-one-run rule.
    return MediansInTurns(runs, {work}).front();
}

std::vector<double> MediansInTurns(int runs, const std::vector<std::function<void()>> &works)
{
    std::vector<double> result;
    for (std::vector<double> &list : TimesInTurns(runs, works))
        result.push_back(MedianOf(std::move(list)));
    return result;
}

double ReportRuns(const char *what, const std::vector<double> &program, const std::vector<double> &bare,
                  const char *baseline)
{
    std::vector<double> ratios;
    std::printf("%s\n", what);
    for (size_t i = 0; i < program.size() && i < bare.size(); ++i) {
        // A zero baseline gives ratio 0 instead of a division by zero, and pairing stops at the
        // shorter list. For example, program 12.0 ms against bare 10.0 ms prints 1.20.
        ratios.push_back(bare[i] > 0 ? program[i] / bare[i] : 0);
        std::printf("  run %2zu: program %9.1f ms   %s %9.1f ms   ratio %5.2f\n", i + 1, program[i], baseline,
                    bare[i], ratios.back());
    }
    const double ratio = MedianOf(ratios);
    std::printf("  median: program %9.1f ms   %s %9.1f ms   ratio %5.2f (median of the runs' ratios)\n",
                MedianOf(program), baseline, MedianOf(bare), ratio);
    return ratio;
}

std::vector<std::vector<double>> TimesInTurns(int runs, const std::vector<std::function<void()>> &works)
{
    std::vector<std::vector<double>> times(works.size());
    // Every piece is called once, untimed, before any timing starts.
    for (const auto &work : works)
        work();
    // A runs value below 1 still times one round. With runs 3 and pieces A and B, the calls go A B
    // (warm-up), then A B, A B, A B timed, so times[0] and times[1] get three entries each.
    for (int i = 0; i < std::max(1, runs); ++i) {
        for (size_t w = 0; w < works.size(); ++w) {
            QElapsedTimer timer;
            timer.start();
            works[w]();
            // Dividing nanoseconds by 1e6 gives fractional milliseconds: 2500000 ns becomes 2.5
            // ms.
            times[w].push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    return times;
}

double MedianMsOfSelfTimed(int runs, const std::function<qint64()> &work)
{
    // The figure returned by the warm-up call is discarded.
    work();
    std::vector<double> times;
    for (int i = 0; i < std::max(1, runs); ++i)
        times.push_back(double(work()) / 1e6);
    return MedianOf(std::move(times));
}

qint64 ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // For example, 2 s and 500 ns of thread CPU time give 2000000500.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double MedianMs(std::vector<qint64> nanoseconds)
{
    std::vector<double> times;
    for (qint64 ns : nanoseconds)
        times.push_back(double(ns) / 1e6);
    return MedianOf(std::move(times));
}

qint64 ReplayStatements(MYSQL *mysql, const std::vector<QByteArray> &statements)
{
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray &sql : statements) {
        if (mysql_real_query(mysql, sql.constData(), sql.size()) != 0) {
            std::fprintf(stderr, "replay: %s\n", mysql_error(mysql));
            return -1;
        }
        // A field count above 0 means the statement produced a result set, which must be fetched
        // and freed before the connection accepts the next query.
        if (mysql_field_count(mysql) > 0)
            mysql_free_result(mysql_store_result(mysql));
    }
    // The timing covers the whole loop, including storing and freeing each result.
    return timer.nsecsElapsed();
}

std::vector<std::vector<QByteArray>> RecordStatements(DbSession &admin, const std::vector<DbSession *> &sessions,
                                                      const std::function<void()> &run)
{
    std::vector<std::vector<QByteArray>> statements(sessions.size());
    std::vector<qint64> threads;
    // Each session's server thread id is read first, because the general log names connections
    // only by thread id. If any lookup fails, all lists come back empty and logging is never
    // switched on.
    for (DbSession *db : sessions) {
        ResultSet id;
        if (!db->Query(u"SELECT CONNECTION_ID() AS id;"_s, &id))
            return statements;
        threads.push_back(id.integer(u"id"_s));
    }
    QSet<QByteArray> triggerBodies;
    ResultSet triggers;
    // Trigger bodies are collected so that statements the server logs under the connection's
    // thread for a trigger can be dropped later. Both sides are compared trimmed.
    if (!sessions.empty()
        && sessions.front()->Query(
            u"SELECT ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA=DATABASE();"_s, &triggers)) {
        for (quint64 r = 0; r < triggers.RowCount(); ++r, triggers.NextRow())
            triggerBodies.insert(triggers.bytesAt(0).toByteArray().trimmed());
    }
    // The log is sent to a table and emptied first, so only statements from this run are read
    // back.
    if (!admin.Query(u"SET GLOBAL log_output='TABLE'"_s) || !admin.Query(u"TRUNCATE TABLE mysql.general_log"_s)
        || !admin.Query(u"SET GLOBAL general_log=1"_s)) {
        std::fprintf(stderr, "no replay: %s\n", qPrintable(admin.LastDbError()));
        return statements;
    }
    run();
    // Logging is switched off before the log is read, so the reading queries themselves are not
    // recorded.
    admin.Query(u"SET GLOBAL general_log=0"_s);
    for (size_t s = 0; s < sessions.size(); ++s) {
        ResultSet log;
        // A session whose log query fails keeps an empty list, while the other sessions are still
        // filled.
        if (!admin.Query(Sql(admin, u"SELECT argument FROM mysql.general_log WHERE thread_id=%1 AND command_type='Query';"_s,
                             {threads[s]}),
                         &log))
            continue;
        for (quint64 r = 0; r < log.RowCount(); ++r, log.NextRow()) {
            const QByteArray statement = log.bytesAt(0).toByteArray();
            if (!triggerBodies.contains(statement.trimmed()))
                statements[s].push_back(statement);
        }
    }
    // The log table is emptied again so that the recorded statements do not stay on the server.
    admin.Query(u"TRUNCATE TABLE mysql.general_log"_s);
    return statements;
}
