/*
 * Gives each test a freshly created database on the server named by FENESTRIX_TEST_DB_*, after
 * optionally starting a private server. The constructor connects as administrator, recreates the
 * database, loads sql/schema.sql, grants the workstation account its rights and only then opens
 * the workstation session. Any failure stops there with m_error set and m_ready left false.
 * Statements run on either session record and log the server's error text. The destructor drops
 * the database and takes the grants back.
 */
#include "testdatabase.h"

#include <atomic>
#include <mutex>

#include <QCoreApplication>
#include <QFile>

#include "db/sql.h"
#include "support/privateserver.h"

namespace {

/// FENESTRIX_TEST_OWN_SERVER_ARGS set (even empty): the program runs against a server of its own,
/// started once with those options (for example "--sql-mode=" for a lenient server) and stopped
/// when the program ends, instead of the suite's server.
void startOwnServerOnce()
{
    // call_once makes every TestServer::fromEnvironment call in the process share one start. The
    // function-local static server lives until the program exits, when its destructor stops it.
    static std::once_flag once;
    std::call_once(once, [] {
        if (!qEnvironmentVariableIsSet("FENESTRIX_TEST_OWN_SERVER_ARGS"))
            return;
        static PrivateServer server;
        // Aborts the whole program, since every later test would find no server.
        if (!server.start(qEnvironmentVariable("FENESTRIX_TEST_OWN_SERVER_ARGS")))
            qFatal("cannot start the program's own server: %s", qPrintable(server.errorText()));
        // Writes the private server's details into the environment, so the reads below pick them
        // up as if scripts/test.sh had set them.
        server.useAsTestServer();
    });
}

} // namespace

TestServer TestServer::fromEnvironment(bool *ok)
{
    startOwnServerOnce();
    TestServer s;
    s.host = qEnvironmentVariable("FENESTRIX_TEST_DB_HOST");
    s.port = qEnvironmentVariableIntValue("FENESTRIX_TEST_DB_PORT");
    s.user = qEnvironmentVariable("FENESTRIX_TEST_DB_USER");
    s.password = qEnvironmentVariable("FENESTRIX_TEST_DB_PASSWORD");
    // Without the admin variables, the workstation account doubles as administrator.
    s.adminUser = qEnvironmentVariable("FENESTRIX_TEST_DB_ADMIN_USER", s.user);
    s.adminPassword = qEnvironmentVariable("FENESTRIX_TEST_DB_ADMIN_PASSWORD", s.password);
    if (ok)
        *ok = !s.host.isEmpty() && s.port > 0 && !s.user.isEmpty();
    return s;
}

QString SourcePath(const QString &relative)
{
    return QStringLiteral(FENESTRIX_SOURCE_DIR "/") + relative;
}

namespace {

QStringList splitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    // A line starting with -- is dropped, and a statement ends at a line whose trimmed text ends
    // in ';'. "CREATE TABLE t (", "a INT" and ");" become one statement. A ';' in the middle of a
    // line does not split.
    for (const QString &line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QStringLiteral("--")) || trimmed.isEmpty())
            continue;
        current += line + u'\n';
        if (trimmed.endsWith(u';')) {
            statements << current;
            current.clear();
        }
    }
    // A trailing statement without ';' still runs.
    if (!current.trimmed().isEmpty())
        statements << current;
    return statements;
}

} // namespace

TestDatabase::TestDatabase()
{
    bool ok = false;
    m_server = TestServer::fromEnvironment(&ok);
    if (!ok) {
        m_error = QStringLiteral("FENESTRIX_TEST_DB_* not set; run the suite through scripts/test.sh");
        return;
    }
    static std::atomic<int> counter{0};
    // The second database of process 4242 is fx_4242_2; the DROP before CREATE clears one left by
    // an earlier run with the same pid.
    m_name = QStringLiteral("fx_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    m_admin = std::make_unique<DbSession>();
    // No database is named here, since it does not exist yet; the USE below selects it after
    // creation.
    if (!m_admin->Connect(m_server.host, m_server.adminUser, m_server.adminPassword, {}, m_server.port)) {
        m_error = m_admin->LastDbError();
        return;
    }
    if (!m_admin->Query(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name)
        || !m_admin->Query(QStringLiteral("CREATE DATABASE ") + m_name
                           + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"))
        || !m_admin->Query(QStringLiteral("USE ") + m_name)) {
        m_error = m_admin->LastDbError();
        return;
    }
    // The tables are made by the administrator, as on a shop's server; the workstation account
    // then gets the rights docs/admin-guide.md gives it (a table right needs its table first).
    if (!execFile(SourcePath(QStringLiteral("sql/schema.sql")), *m_admin))
        return;
    if (m_server.separateAdmin()) {
        const QString account = m_admin->Quote(m_server.user) + QStringLiteral("@") + m_admin->Quote(m_server.host);
        if (!m_admin->Query(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ") + m_name
                            + QStringLiteral(".* TO ") + account)
            || !m_admin->Query(QStringLiteral("GRANT ALTER ON ") + m_name + QStringLiteral(".House_TblOrderId TO ")
                               + account)) {
            m_error = m_admin->LastDbError();
            return;
        }
    }
    // Opened only after schema and grants are in place, so the workstation connection sees the
    // finished database.
    m_session = std::make_unique<DbSession>();
    if (!m_session->Connect(m_server.host, m_server.user, m_server.password, m_name, m_server.port)) {
        m_error = m_session->LastDbError();
        return;
    }
    m_ready = true;
}

TestDatabase::~TestDatabase()
{
    if (m_session)
        m_session->Close();
    // Nothing is dropped when the constructor never got a name or an admin connection; results of
    // these cleanup statements are not checked.
    if (m_admin && m_admin->isOpen() && !m_name.isEmpty()) {
        m_admin->Query(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
        // Rights outlive a dropped database; take them back so the server's grant tables stay small.
        if (m_server.separateAdmin()) {
            const QString account = m_admin->Quote(m_server.user) + QStringLiteral("@") + m_admin->Quote(m_server.host);
            m_admin->Query(QStringLiteral("REVOKE ALTER ON ") + m_name + QStringLiteral(".House_TblOrderId FROM ")
                           + account);
            m_admin->Query(QStringLiteral("REVOKE SELECT, INSERT, UPDATE, DELETE ON ") + m_name
                           + QStringLiteral(".* FROM ") + account);
        }
    }
}

bool TestDatabase::exec(const QString &sql)
{
    return m_session ? execOn(*m_session, sql) : false;
}

bool TestDatabase::adminExec(const QString &sql)
{
    return m_admin ? execOn(*m_admin, sql) : false;
}

bool TestDatabase::execOn(DbSession &session, const QString &sql)
{
    if (!session.Query(sql)) {
        m_error = session.LastDbError();
        qWarning("test statement failed: %s\n%s", qPrintable(m_error), qPrintable(sql.left(500)));
        return false;
    }
    return true;
}

QString TestDatabase::scalar(const QString &sql)
{
    ResultSet rs;
    // Empty for no session, a failed query or no rows; only the first column is read.
    if (!m_session || !m_session->Query(sql, &rs) || rs.RowCount() == 0)
        return {};
    const QStringList columns = rs.columnNames();
    if (columns.isEmpty())
        return {};
    QString value;
    rs.ReadText(columns.first(), value);
    return value;
}

QString TestDatabase::tableName(const QString &written)
{
    // With lower_case_table_names at 1 the server reports names in lower case, so the expected
    // name is lowered to match.
    return scalar(QStringLiteral("SELECT @@lower_case_table_names")) == QStringLiteral("1") ? written.toLower()
                                                                                               : written;
}

bool TestDatabase::execFile(const QString &path)
{
    return m_session ? execFile(path, *m_session) : false;
}

bool TestDatabase::adminExecFile(const QString &path)
{
    return m_admin ? execFile(path, *m_admin) : false;
}

bool TestDatabase::execFile(const QString &path, DbSession &session)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read ") + path;
        return false;
    }
    // Statements run one at a time and stop at the first failure, leaving the earlier ones
    // applied.
    for (const QString &statement : splitStatements(QString::fromUtf8(file.readAll()))) {
        if (!execOn(session, statement))
            return false;
    }
    return true;
}
