#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "base/regularfile.h"

/// An INI file read and written the Windows way: GBK text, section and key names found
/// regardless of letter case, section names listed in file order, and a write that creates the
/// file and section when needed and keeps every other line as it was. A missing or unreadable
/// file reads as empty; failed writes are ignored (the callers show no error for these files).
/// A file that starts with the UTF-8 byte-order mark (an editor saved it so) is read as UTF-8.
/// Only a regular file of at most MaxSize bytes is read; anything else reads as empty, is never
/// written over, and says why in refusalText().
class IniFile final
{
public:
    static constexpr qint64 MaxSize = 4 * 1024 * 1024;

    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    /// The file is decoded once and kept while it stays as it was (same size and modification
    /// time), so that many questions in a row cost one read; a change on disk is read afresh.
    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    QStringList sectionNames() const;
    /// Why the file that is there was not read (FileRefusalText); empty when it was read or
    /// when there is no file.
    QString refusalText() const;

    /// Writes one key. When `secret` is set the file is written readable by its owner only.
    bool setValue(const QString &section, const QString &key, const QString &value, bool secret = false) const;

private:
    struct Parsed;
    QStringList readLines() const;
    FileRefusal refusal() const;
    const Parsed &parsed() const;

    QString m_path;
    mutable std::shared_ptr<const Parsed> m_parsed;
    mutable qint64 m_parsedSize = -1;
    mutable qint64 m_parsedTime = -1;
    mutable qint64 m_parsedInode = -1;
    mutable FileRefusal m_refusal = FileRefusal::Missing;
};
