#pragma once

#include <QString>
#include <QStringList>

/// An INI file read and written the Windows way: GBK text, section and key names found
/// regardless of letter case, section names listed in file order, and a write that creates the
/// file and section when needed and keeps every other line as it was. A missing or unreadable
/// file reads as empty; failed writes are ignored (the callers show no error for these files).
class IniFile final
{
public:
    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    /// Reads the file afresh on every call, as the program's readers expect.
    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    QStringList sectionNames() const;

    /// Writes one key. When `secret` is set the file is written readable by its owner only.
    bool setValue(const QString &section, const QString &key, const QString &value, bool secret = false) const;

private:
    QStringList readLines() const;

    QString m_path;
};
