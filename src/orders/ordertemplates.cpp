/*
 * Reads order template files from the program's Template folder through IniFile, always from the
 * section Config. OrderTemplateFiles gives the sorted paths that both ListOrderTemplates, which
 * keeps the first entry per name, and FindOrderTemplate, which returns the first file whose name
 * matches, walk through. TemplateOrderNumber builds a proposed order number from a template's
 * prefix.
 */
#include "ordertemplates.h"

#include <algorithm>
#include <limits>

#include <QDir>

#include "base/inifile.h"
#include "base/texthelpers.h"

namespace {

const QString ConfigSection = QStringLiteral("Config");

QString readText(const IniFile &ini, const QString &key)
{
    return ini.value(ConfigSection, key);
}

int readInt(const IniFile &ini, const QString &key, const QString &defaultValue = {})
{
    // Example: a stored value of 99999999999 clamps to 2147483647.
    const qint64 value = ReadLeadingInt(ini.value(ConfigSection, key, defaultValue));
    // A damaged file may hold any digits; keep the value within int.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

QStringList OrderTemplateFiles(const QString &programDir)
{
    const QDir dir(programDir + QStringLiteral("/Template"));
    QStringList files;
    // Only readable files matching *.ordtpl are taken, ordered by name without regard to case, and
    // returned as full paths.
    const QStringList names = dir.entryList({QStringLiteral("*.ordtpl")}, QDir::Files | QDir::Readable,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names)
        files << dir.filePath(name);
    return files;
}

OrderTemplate ReadOrderTemplate(const QString &path)
{
    const IniFile ini(path);
    OrderTemplate t;
    t.TemplateName = readText(ini, QStringLiteral("TemplateName"));
    // ICON alone passes "0" as the default for a missing key; the other numbers pass an empty
    // default.
    t.Icon = readInt(ini, QStringLiteral("ICON"), QStringLiteral("0"));
    t.ProjectName = readText(ini, QStringLiteral("ProjectName"));
    t.ProductName = readText(ini, QStringLiteral("ProductName"));
    t.OrderId = readText(ini, QStringLiteral("OrderId"));
    t.MakeOrderRole = readText(ini, QStringLiteral("MakeOrderRole"));
    t.Manufactor = readText(ini, QStringLiteral("Manufactor"));
    t.DateReg = readText(ini, QStringLiteral("DateReg"));
    t.Status = readInt(ini, QStringLiteral("Status"));
    t.OrderStatus = readText(ini, QStringLiteral("OrderStatus"));
    t.Contacts = readText(ini, QStringLiteral("Contacts"));
    t.Handle = readText(ini, QStringLiteral("Handle"));
    t.Color = readText(ini, QStringLiteral("Color"));
    t.Address = readText(ini, QStringLiteral("Address"));
    t.RecordText = readText(ini, QStringLiteral("RecordText"));
    t.LineNum = readInt(ini, QStringLiteral("LineNum"));
    t.Class = readInt(ini, QStringLiteral("Class"));
    return t;
}

QList<OrderTemplateEntry> ListOrderTemplates(const QString &programDir)
{
    QList<OrderTemplateEntry> entries;
    for (const QString &file : OrderTemplateFiles(programDir)) {
        const IniFile ini(file);
        // A file without a name (empty or damaged) is listed under the empty name, once, like
        // any other name: it is still a template the user put there.
        const QString name = readText(ini, QStringLiteral("TemplateName"));
        // The search is linear over the entries kept so far, so a later file whose name is already
        // listed is skipped.
        const bool known = std::any_of(entries.cbegin(), entries.cend(),
                                       [&](const OrderTemplateEntry &e) { return e.name == name; });
        if (!known)
            entries.append({name, readInt(ini, QStringLiteral("ICON"), QStringLiteral("0"))});
    }
    return entries;
}

OrderTemplate FindOrderTemplate(const QString &programDir, const QString &name)
{
    for (const QString &file : OrderTemplateFiles(programDir)) {
        // Only the name key is read here; the matching file is then opened again by
        // ReadOrderTemplate for all its keys.
        if (IniFile(file).value(ConfigSection, QStringLiteral("TemplateName")) == name)
            return ReadOrderTemplate(file);
    }
    return {};
}

QString TemplateOrderNumber(const QString &prefix, std::optional<qint64> newestNo)
{
    if (!newestNo)
        return prefix;
    // Example: prefix "A" and newest cNo 41 give "A42"; a negative cNo counts as 0, giving "A1".
    return prefix + QString::number(std::max<qint64>(*newestNo, 0) + 1);
}
