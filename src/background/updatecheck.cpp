/*
 * Fetches the version file on one of two WorkerThreads, one per mode, then handles the bytes in
 * fetched() and emits finished(). Separate workers let a manual check run while an automatic one
 * is pending, and the other way round.
 */
#include "updatecheck.h"


#include "background/ownprocesses.h"
#include "ui/appcontext.h"
#include "ui/desktop.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

UpdateCheck::UpdateCheck(AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_version(OwnVersionRecord())
{
}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::start(Mode mode)
{
    // Only a running check of the same mode makes this call do nothing.
    WorkerThread &worker = mode == Mode::Manual ? m_manual : m_automatic;
    if (worker.isRunning())
        return;
    // The address is read here on the calling thread and given to the worker by value.
    const QString address = m_context.config.UpdateAddr;
    worker.run<QByteArray>([address] { return FetchUrlBytes(address); },
                           [this, mode](QByteArray bytes) {
                               fetched(mode, bytes);
                               emit finished();
                           });
}

void UpdateCheck::fetched(Mode mode, const QByteArray &bytes)
{
    const QString fileVersion = m_version.FileVersion;
    // Without its own file version the program has nothing to compare or pass, so the fetch is
    // dropped without a message.
    if (fileVersion.isEmpty())
        return;
    const std::optional<VersionFile> file = ParseVersionFile(bytes);
    if (!file) {
        ShowMessageBox(m_context.mainWindow, u"检查更新失败！"_s, MsgStyle::ExclamationOk);
        return;
    }
    const QString updater = UpdaterPath(m_context.programDir);
    if (mode == Mode::Manual) {
        // The updater decides what to do; a missing one is not reported.
        StartProgram(updater, UpdaterArguments(*file, fileVersion, m_context.config.UpdateAddr));
        return;
    }
    // Any difference counts as newer; the strings are compared, not the numbers.
    if (file->newestVersion == fileVersion)
        return;
    if (ShowMessageBox(m_context.mainWindow,
                       u"发现新版本："_s + file->newestVersion + u"，是否立即更新？\r\n*提示：立即更新会退出程序！"_s,
                       MsgStyle::QuestionYesNo)
        != MsgAnswer::Yes)
        return;
    // Automatic mode passes "null" in place of the address.
    StartProgram(updater, UpdaterArguments(*file, fileVersion, u"null"_s));
    // The updater replaces the program's files: every instance of it ends, this one last.
    EndOtherProgramInstances();
    // endProgram may be unset, and then this program keeps running after the updater starts.
    if (m_context.endProgram)
        m_context.endProgram();
}
