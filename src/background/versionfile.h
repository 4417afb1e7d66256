#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The version record of this program, compiled in: what the about window shows and what the
/// update check compares with the version file.
struct VersionRecord
{
    QString FileVersion;    ///< four numbers joined by dots, as the version file writes them
    QString ProductVersion;
    QString CompanyName;
};
VersionRecord OwnVersionRecord();

/// The version file of the update check: lines separated by "\r\n" in GBK; line 1 the newest
/// version, lines 2 and 3 the first two arguments of the updater. Further lines are ignored.
struct VersionFile
{
    QString newestVersion;
    QString firstArgument;
    QString secondArgument;
};

/// A version file is a few short lines; anything longer is not one.
inline constexpr qint64 MaxVersionFileBytes = 64 * 1024;

/// Reads a fetched version file. Nothing when it has fewer than three lines (an empty line
/// between others counts, an empty remainder after the last "\r\n" does not), is longer than
/// MaxVersionFileBytes, or is not text (control characters, bytes that are not GBK).
std::optional<VersionFile> ParseVersionFile(const QByteArray &bytes);

/// The updater "Update" in the program directory.
QString UpdaterPath(const QString &programDir);

/// The updater's four arguments: lines 2 and 3, the running version, then the version file's
/// address (manual check) or "null" (automatic check).
QStringList UpdaterArguments(const VersionFile &file, const QString &fileVersion, const QString &lastArgument);

/// Fetches an address over HTTP into bytes; empty on any failure, on a timeout and when the
/// answer is longer than `maxBytes`. Blocks the calling thread (meant for a worker).
QByteArray FetchUrlBytes(const QString &address, qint64 maxBytes = MaxVersionFileBytes, int timeoutMs = 15000);
