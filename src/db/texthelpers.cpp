/*
 * Text helpers for the storage code: timestamp texts, a test for SQL words in user input, C-style
 * leading-number reading, compact number formatting, list splitting, GBK conversion, and the
 * initials of Han text through ICU transliteration. The number readers stop at the first character
 * that can't continue a number and never fail. FormatNumber takes a fast path through to_chars
 * where its result matches printf's "%.13g", and falls back to printf otherwise. The ICU
 * transliterator is built once, lazily, and shared by all callers under a mutex.
 */
#include "texthelpers.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

#include <QStringDecoder>
#include <QStringEncoder>

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

QString MakeTimestampText()
{
    return MakeTimestampText(QDateTime::currentDateTime());
}

QString MakeTimestampText(const Clock &clock)
{
    return MakeTimestampText(clock());
}

// The milliseconds follow the seconds after a colon, not a dot, and are padded to three digits.
QString MakeTimestampText(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d:%03d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second(), t.msec());
}

bool ContainsSensitiveWords(const QString &text)
{
    // Any substring counts, and only in the case shown: "selected" matches "select", while
    // "SELECT" matches nothing.
    static const char16_t *const words[] = {u"delete", u"update", u"select", u"/*", u"*/"};
    for (const char16_t *word : words) {
        if (text.contains(QStringView(word), Qt::CaseSensitive))
            return true;
    }
    return false;
}

namespace {

// The same six characters that C's isspace accepts in the C locale.
bool isCSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Reads like atoll: leading blanks are skipped, then one optional sign, then digits up to the
// first non-digit. Text with no digits gives 0, and a value out of range is clamped to the limit
// on its sign's side.
qint64 ReadLeadingInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int digit = text[i].unicode() - u'0';
        // The test runs before the multiplication, so value*10+digit never passes the maximum.
        // With value 922337203685477580, a digit 7 still fits and gives exactly the maximum, while
        // a digit 8 clamps. So "-9223372036854775808" also clamps, to the minimum.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// Only the longest prefix shaped like a decimal number is converted: "12.5kg" gives 12.5, while
// "-" or "." alone give 0.
double ReadLeadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    // An exponent counts only when at least one digit follows the e, so "3e" and "3e+x" both read
    // as 3.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toString().toDouble(&ok);
    return ok ? value : 0.0;
}

namespace {

/// "%.13g" of a normal number, from the shortest text that reads back as the value, or
/// nothing when that text has more than 13 significant digits. When it has at most 13, they
/// are also the value rounded to 13 digits (the value lies far closer to them than half a
/// unit of the 13th digit), so only the layout of %g is left to do. Grids format thousands
/// of numbers per load; this is several times faster than a printf.
std::optional<QString> FormatShortNumber(double value)
{
    // Without a precision, to_chars writes the shortest text that reads back as the value. For
    // example, 0.1 becomes "1e-01", which gives the digits "1" and the exponent -1.
    char shortest[32];
    const auto written = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    if (written.ec != std::errc())
        return std::nullopt;
    const char *p = shortest;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[13];
    int count = 0;
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        // A 14th significant digit means %g would have to round, so the value is left to printf.
        if (count == 13)
            return std::nullopt;
        digits[count++] = *p;
    }
    int exponent = 0;
    // The character after 'e' is the exponent's sign; a '+' is stepped over because from_chars
    // accepts only '-'.
    if (p == written.ptr || std::from_chars(p + 1 + (p[1] == '+'), written.ptr, exponent).ec != std::errc())
        return std::nullopt;

    char out[40];
    int n = 0;
    if (negative)
        out[n++] = '-';
    // %g uses fixed notation when -4 <= exponent < 13. For example, 1234.5 has the digits 12345
    // and exponent 3, so it prints "1234" then ".5", and 0.1 prints "0." followed by "1".
    if (exponent >= -4 && exponent < 13) {
        if (exponent >= 0) {
            for (int i = 0; i <= exponent; ++i)
                out[n++] = i < count ? digits[i] : '0';
            if (count > exponent + 1) {
                out[n++] = '.';
                for (int i = exponent + 1; i < count; ++i)
                    out[n++] = digits[i];
            }
        } else {
            out[n++] = '0';
            out[n++] = '.';
            for (int i = -1; i > exponent; --i)
                out[n++] = '0';
            for (int i = 0; i < count; ++i)
                out[n++] = digits[i];
        }
    } else {
        // Scientific layout: the exponent has at least two digits, as in printf, so 1.5e-7 gives
        // "1.5e-07".
        out[n++] = digits[0];
        if (count > 1) {
            out[n++] = '.';
            for (int i = 1; i < count; ++i)
                out[n++] = digits[i];
        }
        out[n++] = 'e';
        out[n++] = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            out[n++] = '0';
        n = int(std::to_chars(out + n, out + sizeof out, magnitude).ptr - out);
    }
    return QString::fromLatin1(out, n);
}

} // namespace

QString FormatNumber(double value)
{
    // -0.0 compares equal to 0.0, so both print as "0".
    if (value == 0.0)
        return QStringLiteral("0"); // never "-0"
    if (std::isnormal(value)) {
        // Integral values under 1e13 print as whole numbers, so 42.0 gives "42". 1e13 itself goes
        // on to FormatShortNumber and prints "1e+13".
        if (std::abs(value) < 1e13 && value == std::trunc(value))
            return QString::number(qint64(value));
        if (std::optional<QString> text = FormatShortNumber(value))
            return *text;
    }
    // Longer digit strings, subnormal numbers, infinities and NaN: rounded (ties away from
    // zero) and spelled as they always were.
    return QString::asprintf("%.13g", value);
}

QString FormatNumber(qint64 value)
{
    return QString::number(value);
}

QStringList SplitTextList(const QString &text, const QString &separator)
{
    // Empty text gives an empty list, not a list holding one empty part.
    if (text.isEmpty())
        return {};
    QStringList parts = text.split(separator, Qt::KeepEmptyParts);
    // Only one trailing separator is dropped: "a;b;" gives [a, b], and "a;;" gives [a, ""].
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

QByteArray ToGbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString FromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

int GbkByteLength(const QString &text)
{
    // This is the length in GBK bytes, where a Han character takes two bytes and ASCII takes one.
    return static_cast<int>(ToGbk(text).size());
}

namespace {

// The Han-Latin transliterator is costly to build, so one instance serves the whole run.
icu::Transliterator *hanLatin()
{
    static std::unique_ptr<icu::Transliterator> instance;
    static std::once_flag once;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        instance.reset(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
        // On failure the instance stays null, so pinyinInitial returns a null QChar and the caller
        // keeps the character as it is.
        if (U_FAILURE(status))
            instance.reset();
    });
    return instance.get();
}

std::mutex &hanLatinMutex()
{
    static std::mutex m;
    return m;
}

QChar pinyinInitial(char32_t ch)
{
    icu::Transliterator *tr = hanLatin();
    if (!tr)
        return {};
    icu::UnicodeString s = icu::UnicodeString(static_cast<UChar32>(ch));
    {
        // All calls go through the one shared instance, so they are serialized here.
        std::lock_guard lock(hanLatinMutex());
        tr->transliterate(s);
    }
    // The reading comes with tone marks ("yáng"); its first character is a plain letter.
    for (int32_t i = 0; i < s.length(); ++i) {
        const UChar c = s.charAt(i);
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return QChar(c);
        // A marked vowel at the start ("ā" in "ā"): fold it to its base letter.
        const QString folded = QString(QChar(c)).normalized(QString::NormalizationForm_D);
        if (!folded.isEmpty() && folded[0].isLetter() && folded[0].unicode() < 128)
            return folded[0];
        return {};
    }
    return {};
}

} // namespace

// A Han character becomes the upper-case first letter of its reading, and ASCII is upper-cased, so
// "x1" gives "X1". Any other character, including a Han character that has no usable reading, is
// kept as it is.
QString MakeProjectInitials(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t ch : text.toUcs4()) {
        UErrorCode status = U_ZERO_ERROR;
        // A failed script lookup counts as not Han.
        const bool han = uscript_getScript(static_cast<UChar32>(ch), &status) == USCRIPT_HAN && U_SUCCESS(status);
        if (han) {
            const QChar initial = pinyinInitial(ch);
            if (!initial.isNull()) {
                out += initial.toUpper();
                continue;
            }
        }
        if (ch < 128)
            out += QChar(char16_t(ch)).toUpper();
        else
            out += QString::fromUcs4(&ch, 1);
    }
    return out;
}
