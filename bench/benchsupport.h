#pragma once

// What every benchmark program needs: the server to use, a database of its own with the
// program's schema, the bare C-API client it is compared with, and medians.

#include <functional>
#include <vector>

#include <mysql.h>

#include <QString>

class DbSession;

/// FENESTRIX_BENCH_DB_HOST/_PORT/_USER/_PASSWORD, each falling back to the FENESTRIX_TEST_DB_
/// variable of the same name (so a test server's settings serve as they are).
struct BenchServer
{
    QString host;
    int port = 0;
    QString user;
    QString password;

    bool isSet() const { return !host.isEmpty() && port > 0; }
    static BenchServer FromEnvironment();
};

/// Runs a statement; prints the server's text and the statement's start when it fails.
bool RunStatement(DbSession &db, const QString &sql);
/// Runs sql/schema.sql of the source tree (statements end with ";" at a line's end).
bool LoadSchema(DbSession &db);
/// Creates the database `name` (dropped first when `dropFirst`) through `admin` and connects
/// `db` to it; false (with the reason printed) when either fails.
bool OpenBenchDatabase(DbSession &admin, const BenchServer &server, const QString &name, bool dropFirst,
                       DbSession &db);

/// What each of the connections `sessions` sent while `run` ran, in its order, read from the
/// server's general log (switched on for the run through `admin`, which needs the right to); the
/// statements the tables' triggers run, which the server logs as the connection's own, are left
/// out. One list per session; all empty when the log cannot be switched on.
std::vector<std::vector<QByteArray>> RecordStatements(DbSession &admin, const std::vector<DbSession *> &sessions,
                                                      const std::function<void()> &run);
/// Statements replayed bare in their order, each result stored and freed: the nanoseconds taken,
/// or -1 when one fails (which ends the replay, its error printed).
qint64 ReplayStatements(MYSQL *mysql, const std::vector<QByteArray> &statements);

/// The bare C API a figure is compared with: run, store, fetch every row and touch every
/// cell's length.
class BareClient
{
public:
    BareClient() = default;
    ~BareClient();
    BareClient(const BareClient &) = delete;
    BareClient &operator=(const BareClient &) = delete;

    bool connect(const BenchServer &server, const QString &database);
    MYSQL *handle() const { return m_mysql; }
    /// The bytes of every non-NULL cell of the result, summed; 0 when the statement failed.
    quint64 fetch(const QString &sql);
    /// The same with every row read as it arrives (mysql_use_result) instead of stored first.
    quint64 stream(const QString &sql);

private:
    quint64 read(const QString &sql, bool asItArrives);

    MYSQL *m_mysql = nullptr;
};

/// Median milliseconds of `runs` timed calls after one warm-up call.
double MedianMs(int runs, const std::function<void()> &work);
/// Median milliseconds of each piece of work, the pieces taking turns (one warm-up call each,
/// then `runs` rounds of one call each): on a loaded machine every piece meets the same load,
/// so their ratio holds even when the load changes during the run.
std::vector<double> MediansInTurns(int runs, const std::vector<std::function<void()>> &works);
/// Milliseconds of every timed call of each piece of work, taken in turns as MediansInTurns
/// takes them: result[w][run].
std::vector<std::vector<double>> TimesInTurns(int runs, const std::vector<std::function<void()>> &works);
/// Prints a figure run by run (the program's time, the baseline's and their ratio), then the
/// medians of both and the median of the ratios; returns the median ratio.
double ReportRuns(const char *what, const std::vector<double> &program, const std::vector<double> &bare,
                  const char *baseline = "bare C API");
/// The median of milliseconds figures.
double MedianOf(std::vector<double> values);
/// The same for work that times a part of itself and returns its nanoseconds.
double MedianMsOfSelfTimed(int runs, const std::function<qint64()> &work);
/// Nanoseconds of processor time the calling thread has used (in the program and in the system
/// for it): what a piece of work costs the client, whatever the server and the scheduler do.
qint64 ThreadCpuNs();
/// Median of nanosecond figures, in milliseconds.
double MedianMs(std::vector<qint64> nanoseconds);
