/*
 * Saves CuttingSettings to an INI file in a given folder, reads them back, and parses the
 * slash-separated stock lists the settings hold. Saw values go into the Saw section as typed text.
 * The two per-profile maps go into the Bars and Offcuts sections as numbered Code/Value pairs with
 * a Count. ReadStockText turns one such text into stock types for the solver.
 */
#include "cutting/cuttingsettings.h"

#include <QDir>

#include "base/inifile.h"
#include "cutting/cutlistinput.h"

using namespace Qt::StringLiterals;

namespace {

const QString SawSection = u"Saw"_s;
const QString BarsSection = u"Bars"_s;
const QString OffcutsSection = u"Offcuts"_s;

QString PathIn(const QString &configDir)
{
    return QDir(configDir).filePath(CuttingSettingsFile);
}

// Profile codes are kept as keys in a list of their own: an INI key cannot hold every text a code may.
QMap<QString, QString> ReadMap(const IniFile &file, const QString &section)
{
    QMap<QString, QString> map;
    // A Count that does not read as a number gives 0, so a missing section reads as an empty map.
    // Empty codes are skipped, and a code listed twice keeps its later value.
    const int count = file.value(section, u"Count"_s).toInt();
    for (int i = 0; i < count; ++i) {
        const QString code = file.value(section, u"Code"_s + QString::number(i));
        if (!code.isEmpty())
            map.insert(code, file.value(section, u"Value"_s + QString::number(i)));
    }
    return map;
}

void WriteMap(const IniFile &file, const QString &section, const QMap<QString, QString> &map)
{
    int i = 0;
    // QMap iterates in key order, so the entries are numbered 0 to size−1 sorted by code, and
    // Count is written after them.
    for (auto it = map.begin(); it != map.end(); ++it, ++i) {
        file.setValue(section, u"Code"_s + QString::number(i), it.key());
        file.setValue(section, u"Value"_s + QString::number(i), it.value());
    }
    file.setValue(section, u"Count"_s, QString::number(map.size()));
}

} // namespace

CuttingSettings ReadCuttingSettings(const QString &configDir)
{
    const IniFile file(PathIn(configDir));
    CuttingSettings settings;
    settings.barLengths = file.value(SawSection, u"BarLengths"_s, settings.barLengths);
    settings.kerf = file.value(SawSection, u"Kerf"_s, settings.kerf);
    settings.endTrim = file.value(SawSection, u"EndTrim"_s, settings.endTrim);
    settings.keepLength = file.value(SawSection, u"KeepLength"_s, settings.keepLength);
    // A time limit that is zero, negative or not a number keeps the default of 5 seconds.
    const int seconds = file.value(SawSection, u"TimeLimit"_s).toInt();
    if (seconds > 0)
        settings.timeLimitSeconds = seconds;
    settings.profileBars = ReadMap(file, BarsSection);
    settings.profileOffcuts = ReadMap(file, OffcutsSection);
    return settings;
}

void WriteCuttingSettings(const QString &configDir, const CuttingSettings &settings)
{
    const IniFile file(PathIn(configDir));
    file.setValue(SawSection, u"BarLengths"_s, settings.barLengths);
    file.setValue(SawSection, u"Kerf"_s, settings.kerf);
    file.setValue(SawSection, u"EndTrim"_s, settings.endTrim);
    file.setValue(SawSection, u"KeepLength"_s, settings.keepLength);
    file.setValue(SawSection, u"TimeLimit"_s, QString::number(settings.timeLimitSeconds));
    WriteMap(file, BarsSection, settings.profileBars);
    WriteMap(file, OffcutsSection, settings.profileOffcuts);
}

std::optional<std::vector<cutting::StockType>> ReadStockText(const QString &text, bool offcuts)
{
    std::vector<cutting::StockType> stock;
    for (QString part : text.split(u'/', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        // ×, x and X all act as the count separator, so "6000x20" reads as "6000*20". A part with
        // two separators, such as "6000*2*3", makes the whole text unreadable.
        part.replace(u'×', u'*').replace(u'x', u'*').replace(u'X', u'*');
        const QStringList pieces = part.split(u'*');
        if (pieces.size() > 2)
            return std::nullopt;
        const auto length = ReadTenthsOfMm(pieces[0]);
        if (!length)
            return std::nullopt;
        // Without a count, an off-cut is one piece and a new bar gets −1, which the solver reads
        // as no limit. So "2100*2/1500" read as off-cuts gives counts 2 and 1. An explicit count
        // of 0 is accepted.
        int available = offcuts ? 1 : -1;
        if (pieces.size() == 2) {
            bool ok = false;
            available = pieces[1].trimmed().toInt(&ok);
            if (!ok || available < 0)
                return std::nullopt;
        }
        stock.push_back({*length, available, offcuts});
    }
    return stock;
}
