/*
 * Runs the board server as a child process for one test. start writes a settings file into a
 * temporary folder, pointing it at the test database, then launches the program found next to the
 * test binary. It learns the address from the server's first output line. publish drops files into
 * that folder's static subfolder and builds their address from baseUrl, so it only yields a usable
 * address after start succeeds. The destructor stops the process before the members are destroyed,
 * so the folder is removed only after the server is gone.
 */
#pragma once

// fenestrix-board started from the program directory against a test database, on a free
// port, with a static folder of its own.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/testdatabase.h"

struct BoardServer
{
    // Holds the settings file and the static folder; because it is declared before process, it is
    // destroyed after it.
    QTemporaryDir dir;
    QProcess process;
    // Stays empty until start succeeds.
    QString baseUrl; ///< "http://127.0.0.1:PORT/"
    // Set only when start returns false.
    QString failure;

    QString staticDir() const { return dir.path() + QStringLiteral("/static"); }

    /// Writes the settings file and starts the server; false (with `failure`) when it did not
    /// come up. `moreSettings` is appended to the file: its sections and keys override the
    /// database's and the defaults.
    bool start(const TestDatabase &db, int pageSize = 20, const QString &moreSettings = {})
    {
        // The settings below name this folder, so it must exist before the server starts.
        QDir(dir.path()).mkpath(QStringLiteral("static"));
        const QString config = dir.path() + QStringLiteral("/fenestrix-board.ini");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            failure = QStringLiteral("cannot write ") + config;
            return false;
        }
        // Owner-only, because the file carries the database password.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const TestServer &s = db.server();
        // Port=0 asks for a free port, so the real port is known only from the server's output
        // below.
        file.write(QStringLiteral("[Database]\nHost=%1\nPort=%2\nUser=%3\nPassword=%4\nName=%5\n"
                                  "[Server]\nListen=127.0.0.1\nPort=0\nStaticDir=static\nPageSize=%6\n")
                       .arg(s.host)
                       .arg(s.port)
                       .arg(s.user, s.password, db.name())
                       .arg(pageSize)
                       .toUtf8());
        file.write(moreSettings.toUtf8());
        file.close();
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/fenestrix-board");
        // Server errors go straight to the test's log, while standard output stays free for the
        // address line.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {QStringLiteral("--config"), config});
        if (!process.waitForStarted(10000)) {
            failure = QStringLiteral("cannot start ") + program;
            return false;
        }
        QByteArray output;
        // Reads until the first newline, or until ten seconds pass with nothing new.
        while (!output.contains('\n') && process.waitForReadyRead(10000))
            output += process.readAllStandardOutput();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("listening on (http://\\S+)")).match(QString::fromUtf8(output));
        if (!m.hasMatch()) {
            failure = QStringLiteral("no address from the server: ") + QString::fromUtf8(output);
            return false;
        }
        baseUrl = m.captured(1);
        return true;
    }

    /// Puts a file into the static folder; its address.
    QString publish(const QString &name, const QByteArray &content)
    {
        // Subfolders in name must already exist; a failed write goes unreported, and the address
        // is returned anyway.
        QFile file(staticDir() + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return baseUrl + QStringLiteral("static/") + name;
    }

    ~BoardServer()
    {
        // Asks politely first and kills only if the process is still running five seconds later.
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }
};

// Uses the default page size; QFAIL returns from the caller, so this fits only in void test
// functions.
#define REQUIRE_BOARD_SERVER(server, db)                                                                     \
    do {                                                                                                     \
        if (!(server).start(db))                                                                             \
            QFAIL(qPrintable((server).failure));                                                             \
    } while (false)
