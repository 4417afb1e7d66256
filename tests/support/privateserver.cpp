/*
 * Runs a private database server through scripts/db-local.sh in a temporary folder. start() runs
 * the script's start step and reads the port the script wrote into that folder, then feeds account
 * SQL to the script's sql step. kill() and isRunning() read the server's process id from
 * mysqld.pid in the same folder, and restart() reruns the start step on the remembered port. Every
 * script run passes the options saved by start() through FENESTRIX_DB_SERVER_ARGS. A failed step
 * leaves its name and the merged output in the error text.
 */
#include "privateserver.h"

#include <csignal>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Twenty lowercase letters, so no quote or backslash can break the quoted SQL literal built in
// start().
QString newPassword()
{
    QString password;
    for (int i = 0; i < 20; ++i)
        password += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return password;
}

// A missing or unreadable file, or text that is no number, yields 0, which callers treat as no
// process or no port.
qint64 readNumber(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

/// Whether the process lives: a killed server that nobody reaped yet (it is no child of ours)
/// counts as gone.
bool processLives(qint64 pid)
{
    // Signal 0 only tests that the process exists and may be signalled; where /proc cannot be
    // read, existence alone counts as alive.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(u"/proc/"_s + QString::number(pid) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The state letter comes after the last ')' and a space, because the command name itself may
    // hold parentheses; "123 (mysqld) Z …" is a zombie and so counts as gone.
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 || line.mid(end + 2, 1) != "Z";
}

} // namespace

PrivateServer::PrivateServer()
    : m_dir(QDir::tempPath() + u"/fenestrix-private.XXXXXX"_s)
{
}

PrivateServer::~PrivateServer()
{
    if (m_started)
        script({u"stop"_s, m_dir.path()});
}

bool PrivateServer::script(const QStringList &arguments, const QByteArray &input)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"FENESTRIX_DB_SERVER_ARGS"_s, m_serverArguments);
    p.setProcessEnvironment(environment);
    p.start(u"bash"_s, QStringList{SourcePath(u"scripts/db-local.sh"_s)} + arguments);
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    // Each step gets two minutes; a timeout, a crash or a nonzero exit all fail.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = arguments.value(0) + u": "_s + QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

bool PrivateServer::start(const QString &serverArguments)
{
    m_serverArguments = serverArguments;
    if (!m_dir.isValid()) {
        m_error = u"no temporary folder"_s;
        return false;
    }
    if (!script({u"start"_s, m_dir.path()}))
        return false;
    // Set before the accounts are made, so the destructor still stops a server whose sql step
    // failed.
    m_started = true;
    m_server.host = u"127.0.0.1"_s;
    m_server.port = int(readNumber(m_dir.filePath(u"port"_s)));
    m_server.adminUser = u"fenestrix_test"_s;
    m_server.adminPassword = newPassword();
    m_server.user = u"fenestrix_ws"_s;
    m_server.password = newPassword();
    // Through the client's standard input: no password on a command line.
    const QByteArray accounts = (u"CREATE USER 'fenestrix_test'@'127.0.0.1' IDENTIFIED BY '"_s + m_server.adminPassword
                                 + u"';\nGRANT ALL PRIVILEGES ON *.* TO 'fenestrix_test'@'127.0.0.1' WITH GRANT OPTION;\n"
                                   u"CREATE USER 'fenestrix_ws'@'127.0.0.1' IDENTIFIED BY '"_s
                                 + m_server.password + u"';\n"_s)
                                    .toUtf8();
    return script({u"sql"_s, m_dir.path()}, accounts);
}

bool PrivateServer::isRunning() const
{
    const qint64 pid = readNumber(m_dir.filePath(u"mysqld.pid"_s));
    return processLives(pid);
}

bool PrivateServer::kill()
{
    const qint64 pid = readNumber(m_dir.filePath(u"mysqld.pid"_s));
    // SIGKILL cannot be caught, so the server gets no chance to shut down cleanly.
    if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0) {
        m_error = u"no server process to kill"_s;
        return false;
    }
    QDeadlineTimer deadline(30000);
    while (processLives(pid) && !deadline.hasExpired())
        QThread::msleep(20);
    if (processLives(pid)) {
        m_error = u"the killed server did not go"_s;
        return false;
    }
    return true;
}

bool PrivateServer::restart()
{
    // The saved server options are reused through script(), so a TLS or lenient server comes back
    // the same way.
    return script({u"start"_s, m_dir.path(), QString::number(m_server.port)});
}

void PrivateServer::useAsTestServer() const
{
    qputenv("FENESTRIX_TEST_DB_HOST", m_server.host.toUtf8());
    qputenv("FENESTRIX_TEST_DB_PORT", QByteArray::number(m_server.port));
    qputenv("FENESTRIX_TEST_DB_USER", m_server.user.toUtf8());
    qputenv("FENESTRIX_TEST_DB_PASSWORD", m_server.password.toUtf8());
    qputenv("FENESTRIX_TEST_DB_ADMIN_USER", m_server.adminUser.toUtf8());
    qputenv("FENESTRIX_TEST_DB_ADMIN_PASSWORD", m_server.adminPassword.toUtf8());
}
