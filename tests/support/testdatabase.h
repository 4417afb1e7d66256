#pragma once

#include <memory>

#include <QString>

#include "db/dbsession.h"

/// Connection parameters of the throw-away server that scripts/test.sh starts. `user` is the
/// account the program connects with (a workstation account: rows only, and ALTER on
/// House_TblOrderId); `adminUser` makes and drops the test databases and grants the workstation
/// account its rights on them. Without FENESTRIX_TEST_DB_ADMIN_USER both are the same account.
struct TestServer
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString adminUser;
    QString adminPassword;

    bool separateAdmin() const { return adminUser != user; }

    /// Read from FENESTRIX_TEST_DB_*; `ok` is false when the variables are missing.
    static TestServer fromEnvironment(bool *ok = nullptr);
};

/// A fresh database created from sql/schema.sql for one test case, dropped when destroyed.
/// session() is a DbSession connected to it the way the program connects.
class TestDatabase final
{
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    /// False (with errorText()) when the server could not be reached or the schema not loaded.
    bool isReady() const { return m_ready; }
    QString errorText() const { return m_error; }

    const QString &name() const { return m_name; }
    const TestServer &server() const { return m_server; }
    DbSession &session() { return *m_session; }

    /// Runs a statement on the test database and fails loudly when it does not work.
    bool exec(const QString &sql);
    /// The same through the administrator's session: for a test's own tables and for damage a
    /// workstation account may not do.
    bool adminExec(const QString &sql);
    /// The first column of the first row of a SELECT, or a null string.
    QString scalar(const QString &sql);
    /// A table's name as the server gives it back (information_schema, error texts): in lower
    /// case on a server with lower_case_table_names=1, as written otherwise.
    QString tableName(const QString &written);
    /// Runs every ";"-terminated statement of a SQL file (comments starting "--" skipped).
    bool execFile(const QString &path);
    /// The same through the administrator's session: sql/schema.sql run again, as a shop's
    /// administrator brings a database up to date.
    bool adminExecFile(const QString &path);

private:
    bool execOn(DbSession &session, const QString &sql);
    bool execFile(const QString &path, DbSession &session);

    TestServer m_server;
    QString m_name;
    std::unique_ptr<DbSession> m_admin;
    std::unique_ptr<DbSession> m_session;
    bool m_ready = false;
    QString m_error;
};

/// Path of a file in the source tree.
QString SourcePath(const QString &relative);

/// Fails the current test function when the test database is not ready.
#define REQUIRE_TEST_DB(db)                                                                                \
    do {                                                                                                   \
        if (!(db).isReady())                                                                               \
            QFAIL(qPrintable(QStringLiteral("test database not ready: ") + (db).errorText()));           \
    } while (false)
