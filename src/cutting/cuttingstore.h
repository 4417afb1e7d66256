#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class DbSession;

/// What the latest stored line of a profile code says (lines of hardware orders left out, where
/// 材料米重 is a unit price).
struct LatestProfileLine {
    QString name;
    double thickness = 0; ///< 壁厚要求(mm)
    double meterWeight = 0; ///< 材料米重, kg per metre
};

namespace CuttingStore {
/// The latest stored line of each code that has one. Empty (and `error` set) when a reading fails.
QHash<QString, LatestProfileLine> LatestLines(DbSession &db, const QStringList &codes, QString *error = nullptr);
} // namespace CuttingStore
