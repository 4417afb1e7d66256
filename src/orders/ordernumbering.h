#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class DbSession;

// How the order page proposes a number for a new order: the configured prefix, the initials
// of the project name and the sequence that follows the newest stored order.

/// True when the number field shows an order of its list: the field's text equals an entry,
/// DeletedMark ignored on both sides.
bool NumberIsListed(const QString &fieldText, const QStringList &listEntries);

/// prefix + "-" + initials of the project name + "-" + (newest cNo + 1); the sequence part is
/// left out when the newest order could not be read.
QString ProposeOrderNumber(const QString &prefix, const QString &projectName, std::optional<qint64> newestNo);

/// The cNo of the newest stored order, 0 for an empty table (the first order is number 1);
/// nothing when the query fails (silently: the proposal then has no sequence part).
std::optional<qint64> ReadNewestOrderNo(DbSession &db);

/// The number to put into the number field when the project field is left, or nothing when
/// the field shows an order of its list and must keep it.
std::optional<QString> SuggestOrderNumber(DbSession &db, const QString &prefix, const QString &projectName,
                                          const QString &numberText, const QStringList &listEntries);
