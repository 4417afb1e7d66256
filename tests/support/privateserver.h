#pragma once

#include <QString>
#include <QTemporaryDir>

#include "support/testdatabase.h"

/// A MariaDB server of the test program's own (scripts/db-local.sh in a temporary folder, on a
/// loopback port), which the test may kill and start again: for what must survive a server going
/// away. It has the two accounts scripts/test.sh makes; useAsTestServer() points TestDatabase at
/// it. Stopped and removed when it goes.
class PrivateServer final
{
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    /// Creates (the first time, a few seconds) and starts the server, and makes the accounts.
    /// `serverArguments` are more options of the server, kept for restart() (for example
    /// TlsServerArguments(), or "--sql-mode=" for a lenient server).
    bool start(const QString &serverArguments = {});
    /// Ends the server at once (SIGKILL, as a power cut or a crash would) and waits until it is gone.
    bool kill();
    /// Starts it again on the same port after kill(); waits until it answers.
    bool restart();
    bool isRunning() const;

    const TestServer &server() const { return m_server; }
    /// Sets FENESTRIX_TEST_DB_* of this process to this server.
    void useAsTestServer() const;
    QString errorText() const { return m_error; }

private:
    bool script(const QStringList &arguments, const QByteArray &input = {});

    QTemporaryDir m_dir;
    TestServer m_server;
    QString m_serverArguments;
    QString m_error;
    bool m_started = false;
};
