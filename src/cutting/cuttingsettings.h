#pragma once

#include <optional>
#include <vector>

#include <QMap>
#include <QString>

#include "cutting/cuttingproblem.h"

/// The stock and the saw of a cutting run, remembered in the user's settings folder (Cutting.cfg,
/// an INI file as the program's others). Lengths in millimetres as typed.
struct CuttingSettings {
    QString barLengths = QStringLiteral("6000"); ///< bars on offer when a profile has none of its own
    QString kerf = QStringLiteral("3");          ///< 锯缝
    QString endTrim = QStringLiteral("5");       ///< 两端切除, at each end
    QString keepLength = QStringLiteral("500");  ///< 余料最短
    int timeLimitSeconds = 5;
    /// Per profile code: the bars on offer ("5800/6000/6500", "6000*20" with 20 available).
    QMap<QString, QString> profileBars;
    /// Per profile code: off-cuts in the shop, used first ("2100*2/1500").
    QMap<QString, QString> profileOffcuts;

    bool operator==(const CuttingSettings &) const = default;
};

inline const QString CuttingSettingsFile = QStringLiteral("Cutting.cfg");

CuttingSettings ReadCuttingSettings(const QString &configDir);
void WriteCuttingSettings(const QString &configDir, const CuttingSettings &settings);

/// Reads a list of bar lengths in millimetres, "/" between them, each with an optional "*N" of how
/// many there are (tenths of a millimetre in the result). Nothing when a part cannot be read; an
/// empty text is an empty list.
std::optional<std::vector<cutting::StockType>> ReadStockText(const QString &text, bool offcuts);
