#pragma once

#include <functional>

#include <QObject>

#include "background/versionfile.h"
#include "base/workerthread.h"

struct AppContext;

/// The update check: the version file fetched from `AppConfig.UpdateAddr` on a worker
/// thread, then, on the user-interface thread, the message boxes and the start of the updater.
///
/// Manual ("&U.检查更新"): starts the updater with the file's arguments and the file's address,
/// whatever the versions; the program keeps running. Automatic (after each login): offers a
/// version that differs from the running one; Yes starts the updater with "null" as its last
/// argument and ends this program and its other instances.
class UpdateCheck final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateCheck)

public:
    enum class Mode { Manual, Automatic };

    explicit UpdateCheck(AppContext &context, QObject *parent = nullptr);
    ~UpdateCheck() override;

    /// Starts a check; a manual check while another manual one runs is ignored.
    void start(Mode mode);
    bool isRunning() const { return m_manual.isRunning() || m_automatic.isRunning(); }

    /// Tests give the program another version record.
    void setVersionRecord(const VersionRecord &record) { m_version = record; }

signals:
    /// A check has ended, whatever its outcome.
    void finished();

private:
    void fetched(Mode mode, const QByteArray &bytes);

    AppContext &m_context;
    VersionRecord m_version;
    WorkerThread m_manual{QStringLiteral("updateCheck")};
    WorkerThread m_automatic{QStringLiteral("updateCheck")};
};
