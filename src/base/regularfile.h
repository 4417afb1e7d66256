#pragma once

#include <QByteArray>
#include <QString>

/// Why a file was not read. Settings and template files are read only when they are regular
/// files of a sane size: a FIFO or a device would block the reading, a huge file would take
/// minutes to decode.
enum class FileRefusal { None, Missing, NotRegular, TooLarge, Unreadable };

/// Reads a whole file when it is a regular file of at most `maxSize` bytes, without ever
/// blocking on a FIFO or a device (the file is opened non-blocking and checked on the opened
/// descriptor). `bytes` is left empty on refusal.
FileRefusal ReadRegularFile(const QString &path, qint64 maxSize, QByteArray &bytes);

/// The user's message for a refusal other than None and Missing, naming the file.
QString FileRefusalText(const QString &path, FileRefusal refusal, qint64 maxSize);
