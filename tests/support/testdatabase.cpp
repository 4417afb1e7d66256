#include "testdatabase.h"

#include <atomic>

#include <QCoreApplication>
#include <QFile>

#include "db/sql.h"

TestServer TestServer::fromEnvironment(bool *ok)
{
    TestServer s;
    s.host = qEnvironmentVariable("FENESTRIX_TEST_DB_HOST");
    s.port = qEnvironmentVariableIntValue("FENESTRIX_TEST_DB_PORT");
    s.user = qEnvironmentVariable("FENESTRIX_TEST_DB_USER");
    s.password = qEnvironmentVariable("FENESTRIX_TEST_DB_PASSWORD");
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
    m_name = QStringLiteral("fx_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    m_admin = std::make_unique<DbSession>();
    if (!m_admin->Connect(m_server.host, m_server.user, m_server.password, {}, m_server.port)) {
        m_error = m_admin->LastDbError();
        return;
    }
    if (!m_admin->Query(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name)
        || !m_admin->Query(QStringLiteral("CREATE DATABASE ") + m_name
                           + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"))) {
        m_error = m_admin->LastDbError();
        return;
    }
    m_session = std::make_unique<DbSession>();
    if (!m_session->Connect(m_server.host, m_server.user, m_server.password, m_name, m_server.port)) {
        m_error = m_session->LastDbError();
        return;
    }
    if (!execFile(SourcePath(QStringLiteral("sql/schema.sql"))))
        return;
    m_ready = true;
}

TestDatabase::~TestDatabase()
{
    if (m_session)
        m_session->Close();
    if (m_admin && m_admin->isOpen() && !m_name.isEmpty())
        m_admin->Query(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
}

bool TestDatabase::exec(const QString &sql)
{
    if (!m_session || !m_session->Query(sql)) {
        m_error = m_session ? m_session->LastDbError() : QStringLiteral("no session");
        qWarning("test statement failed: %s\n%s", qPrintable(m_error), qPrintable(sql.left(500)));
        return false;
    }
    return true;
}

QString TestDatabase::scalar(const QString &sql)
{
    ResultSet rs;
    if (!m_session || !m_session->Query(sql, &rs) || rs.RowCount() == 0)
        return {};
    const QStringList columns = rs.columnNames();
    if (columns.isEmpty())
        return {};
    QString value;
    rs.ReadText(columns.first(), value);
    return value;
}

bool TestDatabase::execFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read ") + path;
        return false;
    }
    for (const QString &statement : splitStatements(QString::fromUtf8(file.readAll()))) {
        if (!exec(statement))
            return false;
    }
    return true;
}
