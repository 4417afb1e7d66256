#include "inifile.h"

#include <sys/stat.h>

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include "base/texthelpers.h"

namespace {

/// The section name of a "[name]" line, or a null string for any other line. The name is
/// taken exactly as it stands between the brackets, blanks included, so that the reader and
/// the writer agree on which section a name means.
QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return {};
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return {};
    return t.mid(1, close - 1);
}

/// Splits a "key=value" line; false for lines without "=" and comments.
bool splitKeyValue(const QString &line, QString &key, QString &value)
{
    const QString t = line.trimmed();
    if (t.startsWith(u';'))
        return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    // A value in matching double quotes reads without them.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return true;
}

} // namespace

/// The file as the readers see it: its sections in file order, each with its keys in order.
struct IniFile::Parsed
{
    struct Section
    {
        QString name;
        QList<std::pair<QString, QString>> keys;
    };
    QList<Section> sections;
    /// Lower-case section name to the indexes of the sections of that name, in file order.
    QHash<QString, QList<int>> byName;
};

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

const IniFile::Parsed &IniFile::parsed() const
{
    // Every write replaces the file (a new inode), so size, inode and nanosecond time together
    // tell whether what was decoded is still what is on disk.
    struct stat st {};
    const bool exists = ::stat(QFile::encodeName(m_path).constData(), &st) == 0;
    const qint64 size = exists ? qint64(st.st_size) : -2;
    const qint64 time = exists ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -2;
    const qint64 inode = exists ? qint64(st.st_ino) : -2;
    if (m_parsed && size == m_parsedSize && time == m_parsedTime && inode == m_parsedInode)
        return *m_parsed;
    m_parsedSize = size;
    m_parsedTime = time;
    m_parsedInode = inode;
    auto parsed = std::make_shared<Parsed>();
    Parsed::Section *current = nullptr;
    for (const QString &line : readLines()) {
        const QString name = sectionOf(line);
        if (!name.isNull()) {
            parsed->byName[name.toLower()].append(int(parsed->sections.size()));
            parsed->sections.append({name, {}});
            current = &parsed->sections.last();
            continue;
        }
        QString k, v;
        if (current && splitKeyValue(line, k, v))
            current->keys.append({k, v});
    }
    m_parsed = std::move(parsed);
    return *m_parsed;
}

QStringList IniFile::readLines() const
{
    QByteArray bytes;
    m_refusal = ReadRegularFile(m_path, MaxSize, bytes);
    if (m_refusal != FileRefusal::None)
        return {};
    QString text = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : FromGbk(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Parsed &p = parsed();
    for (const int index : p.byName.value(section.toLower())) {
        for (const auto &[k, v] : p.sections[index].keys) {
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return v;
        }
    }
    return defaultValue;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Parsed::Section &section : parsed().sections) {
        if (!seen.contains(section.name.toLower())) {
            seen.insert(section.name.toLower());
            names << section.name;
        }
    }
    return names;
}

FileRefusal IniFile::refusal() const
{
    parsed();
    return m_refusal;
}

QString IniFile::refusalText() const
{
    return FileRefusalText(m_path, refusal(), MaxSize);
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value, bool secret) const
{
    QStringList lines = readLines();
    // A file that could not be read is not replaced by one holding this key alone.
    if (m_refusal != FileRefusal::None && m_refusal != FileRefusal::Missing)
        return false;
    const QString newLine = key + u'=' + value;
    qsizetype sectionStart = -1; // line after the section header
    qsizetype sectionEnd = -1;   // line after the last non-blank line of the section
    qsizetype keyLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines[i]);
        if (!name.isNull()) {
            if (sectionStart >= 0)
                break;
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                sectionStart = sectionEnd = i + 1;
            continue;
        }
        if (sectionStart < 0)
            continue;
        if (!lines[i].trimmed().isEmpty())
            sectionEnd = i + 1;
        QString k, v;
        if (keyLine < 0 && splitKeyValue(lines[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0)
            keyLine = i;
    }
    if (keyLine >= 0) {
        lines[keyLine] = newLine;
    } else if (sectionStart >= 0) {
        lines.insert(sectionEnd, newLine);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << u'[' + section + u']' << newLine;
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (secret)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(ToGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    m_parsed.reset();
    if (!file.commit())
        return false;
    if (secret)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
