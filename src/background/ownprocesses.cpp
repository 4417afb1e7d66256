/*
 * Scans /proc for processes of the same user whose executable link resolves to a given path, and
 * sends SIGTERM to those that run this program. Ending repeats the scan so that instances started
 * meanwhile are signaled too, while a set of PIDs keeps each one from being signaled twice.
 */
#include "ownprocesses.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

QString processExecutable(const QString &pid)
{
    // Empty when the link cannot be read, so such a process matches no wanted path.
    return QFileInfo(u"/proc/"_s + pid + u"/exe"_s).symLinkTarget();
}

} // namespace

QList<qint64> FindProgramInstances(const QString &executablePath)
{
    const QString wanted = QFileInfo(executablePath).canonicalFilePath();
    QList<qint64> found;
    // A path that does not exist resolves to empty and matches nothing.
    if (wanted.isEmpty())
        return found;
    const qint64 self = qint64(getpid());
    const uid_t me = getuid();
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        // Only numeric entries are processes; this process never lists itself.
        if (!isNumber || pid == self)
            continue;
        struct stat info {};
        // The owner of a process's /proc entry is its user; processes of other users are skipped.
        if (stat(qPrintable(u"/proc/"_s + entry), &info) != 0 || info.st_uid != me)
            continue;
        if (processExecutable(entry) == wanted)
            found.append(pid);
    }
    return found;
}

int EndOtherProgramInstances()
{
    const QString self = QFileInfo(u"/proc/self/exe"_s).symLinkTarget();
    QSet<qint64> told;
    for (int round = 0; round < 20; ++round) {
        const QList<qint64> others = FindProgramInstances(self);
        bool any = false;
        for (const qint64 pid : others) {
            if (told.contains(pid))
                continue;
            if (::kill(pid_t(pid), SIGTERM) == 0) {
                told.insert(pid);
                any = true;
            }
        }
        // Scanning stops once a round signals no new PID, after at most 20 rounds.
        if (!any)
            break;
    }
    return int(told.size());
}
