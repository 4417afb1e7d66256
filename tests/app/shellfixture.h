#pragma once

// A program directory pointing at a fresh test database, accounts made the way registration
// makes them, and a driver for the shell's modal windows.

#include <deque>
#include <functional>

#include <QDialog>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include "accounts/passwordhash.h"
#include "base/appconfig.h"
#include "base/inifile.h"
#include "ui/modal.h"
#include "db/sql.h"
#include "support/seed.h"
#include "support/testdatabase.h"

using namespace Qt::StringLiterals;

/// A program directory whose SysConfig.ini points at the test database (keep-alive and the
/// automatic update check off).
struct ShellFixture
{
    TestDatabase db;
    QTemporaryDir dir;

    ShellFixture()
    {
        if (db.isReady())
            writeServerSettings(db.server().password);
    }

    QString programDir() const { return dir.path(); }

    void writeServerSettings(const QString &password)
    {
        const TestServer &s = db.server();
        SaveServerSettings(programDir(), s.host, QString::number(s.port), s.user, password, db.name(), u"0"_s);
    }

    /// An account as registration stores it, with the level and state an administrator gave it.
    void addAccount(const QString &id, const QString &password, const QString &name, int level, int status = 1)
    {
        Seed::AddAccount(db, {.id = id,
                              .passwordHash = hashOf(password),
                              .name = name,
                              .level = level,
                              .status = status,
                              .secondHash = hashOf(u"123456"_s),
                              .dateReg = u"2026-01-01 08:00:00:000"_s});
    }

    /// Stores an order header the way another workstation would; returns its cNo.
    qint64 addOrder(const Seed::Order &order) { return Seed::AddOrder(db, order); }
    /// Stores an order line; returns its cNo.
    qint64 addLine(const Seed::Line &line) { return Seed::AddLine(db, line); }

    /// Hashing is slow on purpose; a test program reuses one hash per password.
    static QString hashOf(const QString &password)
    {
        static QHash<QString, QString> hashes;
        auto it = hashes.find(password);
        if (it == hashes.end())
            it = hashes.insert(password, HashPassword(password));
        return *it;
    }
};

/// Answers the shell's modal windows in order: each queued step gets the dialog and returns its
/// result. A window nobody expected is rejected and counted; the test fails on it, and on steps
/// left unused, when the driver goes.
class ModalDriver final
{
public:
    using Step = std::function<int(QDialog &)>;

    ModalDriver()
    {
        SetModalDialogResponder([this](QDialog &dialog) {
            opened.append(dialog.objectName());
            if (m_steps.empty()) {
                ++unexpected;
                return int(QDialog::Rejected);
            }
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            return step(dialog);
        });
    }
    ~ModalDriver()
    {
        SetModalDialogResponder({});
        if (QTest::currentTestFailed())
            return;
        if (unexpected > 0)
            QTest::qFail(qPrintable(u"windows nobody expected: "_s + opened.join(u", ")), __FILE__, __LINE__);
        else if (!m_steps.empty())
            QTest::qFail(qPrintable(u"%1 planned window(s) never opened"_s.arg(m_steps.size())), __FILE__, __LINE__);
    }
    ModalDriver(const ModalDriver &) = delete;
    ModalDriver &operator=(const ModalDriver &) = delete;

    void then(Step step) { m_steps.push_back(std::move(step)); }
    bool allUsed() const { return m_steps.empty(); }

    QStringList opened;
    int unexpected = 0;

private:
    std::deque<Step> m_steps;
};

/// The named child; a missing one ends the test program with its name instead of a crash on a
/// null pointer later.
template <typename T>
T *child(QObject *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (!found)
        qFatal("no child named %s under %s", qPrintable(name), qPrintable(parent->objectName()));
    return found;
}
