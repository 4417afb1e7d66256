/*
 * Reads a whole file into memory only when the opened descriptor is a regular file no larger than
 * a given size, and turns a refusal into a message for the user. The file is opened non-blocking,
 * so a FIFO cannot stall the open, and it is checked with fstat on that same descriptor, so the
 * file that is checked is the file that is read.
 */
#include "regularfile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

FileRefusal ReadRegularFile(const QString &path, qint64 maxSize, QByteArray &bytes)
{
    bytes.clear();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // A missing file, or a missing folder on the path, counts as Missing; every other open error
    // counts as Unreadable.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRefusal::Missing : FileRefusal::Unreadable;
    FileRefusal refusal = FileRefusal::None;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        refusal = FileRefusal::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        refusal = FileRefusal::NotRegular;
    } else if (st.st_size > maxSize) {
        refusal = FileRefusal::TooLarge;
    } else {
        // The size may change while reading: never more than maxSize bytes are taken.
        bytes.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        for (;;) {
            if (done == bytes.size()) {
                if (bytes.size() >= maxSize)
                    break;
                // If the file grew after fstat, the buffer grows 4096 bytes at a time but never
                // past maxSize.
                bytes.resize(std::min<qsizetype>(bytes.size() + 4096, qsizetype(maxSize)));
            }
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                refusal = FileRefusal::Unreadable;
                break;
            }
            if (n == 0)
                break;
            done += n;
        }
        // When exactly maxSize bytes were read, one more readable byte means the file is larger
        // than allowed.
        if (refusal == FileRefusal::None && done == maxSize) {
            char extra = 0;
            if (::read(fd, &extra, 1) > 0)
                refusal = FileRefusal::TooLarge;
        }
        // On any refusal the bytes are dropped, so a caller never gets part of a file.
        bytes.resize(refusal == FileRefusal::None ? done : 0);
    }
    ::close(fd);
    return refusal;
}

QString FileRefusalText(const QString &path, FileRefusal refusal, qint64 maxSize)
{
    switch (refusal) {
    case FileRefusal::NotRegular:
        return QStringLiteral("文件不是普通文件，已忽略：\r\n") + path;
    case FileRefusal::TooLarge:
        // Example: a maxSize of 4 MiB is shown as 4096 KB.
        return QStringLiteral("文件过大（超过 %1 KB），已忽略：\r\n").arg(maxSize / 1024) + path;
    case FileRefusal::Unreadable:
        return QStringLiteral("无法读取文件，已忽略：\r\n") + path;
    case FileRefusal::None:
    case FileRefusal::Missing:
        break;
    }
    return {};
}
