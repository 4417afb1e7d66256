#pragma once

#include <functional>

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Text and number helpers shared by every subsystem that writes to the database.

/// The clock that MakeTimestampText reads; tests replace it to get fixed times.
using Clock = std::function<QDateTime()>;

/// Local time as "YYYY-MM-DD hh:mm:ss:mmm", the text stored in every "now" column.
QString MakeTimestampText();
QString MakeTimestampText(const Clock &clock);
QString MakeTimestampText(const QDateTime &when);

/// True when the text holds "delete", "update", "select", "/*" or "*/" (case-sensitive).
bool ContainsSensitiveWords(const QString &text);

/// The leading integer of a text, as C's atoi: blanks, an optional sign, digits; 0 when none.
qint64 ReadLeadingInt(QStringView text);
/// The leading decimal number of a text, as C's atof; 0 when none.
double ReadLeadingNumber(QStringView text);
/// A number written back as text: integers plain, reals as printf "%.13g".
QString FormatNumber(double value);
QString FormatNumber(qint64 value);

/// A number as a server sends it in a result (the text of a DOUBLE, DECIMAL or integer column),
/// read when FormatNumber writes its value back as exactly the same text: plain digits with at
/// most 13 significant ones, no trailing zero after the point, no leading zero, no "+", no
/// "-0", no exponent. Then `value` holds the number (as ReadLeadingNumber / ReadLeadingInt read
/// the text) and the text may be shown as it came; otherwise false, `value` untouched, and the
/// caller reads the number and writes it as usual.
bool ReadNumberAsShown(QByteArrayView text, double &value);
bool ReadNumberAsShown(QByteArrayView text, qint64 &value);

/// A count derived from stored quantities (sums and differences of 64-bit column values):
/// wide enough that no total over any number of rows can overflow. Every total of quantities
/// (grids, printed sheets, requisitions) adds in it.
__extension__ typedef __int128 WideCount;
/// The count written as integers are written (FormatNumber), however wide.
QString FormatCount(WideCount value);

/// Splits at the separator, keeping empty parts between separators and dropping an empty
/// part after the last separator. The empty text gives no parts.
QStringList SplitTextList(const QString &text, const QString &separator);

/// Length of the text in GBK bytes: a Chinese character counts 2.
int GbkByteLength(const QString &text);
QByteArray ToGbk(const QString &text);
QString FromGbk(const QByteArray &bytes);
/// True when the text survives GBK unchanged (every character has a GBK code).
bool FitsGbk(const QString &text);

/// The pinyin initials of a project name: the first letter of each Han character's reading,
/// every other character kept, ASCII letters upper-cased ("阳光花园" -> "YGHY").
QString MakeProjectInitials(const QString &text);
