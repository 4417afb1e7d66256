#include "texthelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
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

QString MakeTimestampText(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d:%03d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second(), t.msec());
}

bool ContainsSensitiveWords(const QString &text)
{
    static const char16_t *const words[] = {u"delete", u"update", u"select", u"/*", u"*/"};
    for (const char16_t *word : words) {
        if (text.contains(QStringView(word), Qt::CaseSensitive))
            return true;
    }
    return false;
}

namespace {

bool isCSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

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
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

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
    if (end == i && digits <= 15) {
        // The common cell: no exponent and few digits, read exactly (correctly rounded, as
        // the general reading below) without building a string.
        char ascii[20];
        qsizetype length = 0;
        for (qsizetype k = text[start] == u'+' ? start + 1 : start; k < end; ++k)
            ascii[length++] = char(text[k].unicode());
        double value = 0.0;
        if (std::from_chars(ascii, ascii + length, value).ec == std::errc())
            return value;
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toString().toDouble(&ok);
    return ok ? value : 0.0;
}

namespace {

/// A normal number rounded to 13 significant digits: the digits without trailing zeros and
/// the decimal exponent of the first one.
struct Rounded13
{
    bool negative = false;
    char digits[13] = {};
    int count = 0;
    int exponent = 0;
};

/// Parses the mantissa digits and exponent of a to_chars scientific text; false when there
/// are more than `maxDigits` digits.
bool ParseScientific(const char *text, const char *end, int maxDigits, bool &negative, char *digits, int &count,
                     int &exponent)
{
    const char *p = text;
    negative = *p == '-';
    if (negative)
        ++p;
    count = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        if (count == maxDigits)
            return false;
        digits[count++] = *p;
    }
    return p < end && std::from_chars(p + 1 + (p[1] == '+'), end, exponent).ec == std::errc();
}

/// Rounds as "%.13g" does, or nothing when the value may lie halfway between two 13-digit
/// numbers (printf implementations break such ties differently; the caller keeps the one it
/// always used).
std::optional<Rounded13> RoundTo13Digits(double value)
{
    Rounded13 out;
    char text[40];
    // The shortest text that reads back as the value: when it has at most 13 significant
    // digits, they are also the value rounded to 13 digits (the value lies far closer to
    // them than half a unit of the 13th digit).
    auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    if (written.ec == std::errc()
        && ParseScientific(text, written.ptr, 13, out.negative, out.digits, out.count, out.exponent))
        return out;
    // Otherwise 14 correctly rounded digits: rounding them again to 13 gives the value's own
    // rounding unless the 14th is a 5, which may stand for a tie.
    written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 13);
    char digits[14];
    if (written.ec != std::errc()
        || !ParseScientific(text, written.ptr, 14, out.negative, digits, out.count, out.exponent) || out.count != 14
        || digits[13] == '5')
        return std::nullopt;
    std::copy(digits, digits + 13, out.digits);
    out.count = 13;
    if (digits[13] > '5') {
        int i = 12;
        while (i >= 0 && out.digits[i] == '9')
            out.digits[i--] = '0';
        if (i >= 0) {
            ++out.digits[i];
        } else {
            out.digits[0] = '1';
            ++out.exponent;
        }
    }
    while (out.count > 1 && out.digits[out.count - 1] == '0')
        --out.count;
    return out;
}

/// The layout of "%g" for rounded digits: plain for exponents from -4 to 12, else
/// d.ddde+XX with at least two exponent digits.
QString LayOutG(const Rounded13 &r)
{
    char out[40];
    int n = 0;
    if (r.negative)
        out[n++] = '-';
    if (r.exponent >= -4 && r.exponent < 13) {
        if (r.exponent >= 0) {
            for (int i = 0; i <= r.exponent; ++i)
                out[n++] = i < r.count ? r.digits[i] : '0';
            if (r.count > r.exponent + 1) {
                out[n++] = '.';
                for (int i = r.exponent + 1; i < r.count; ++i)
                    out[n++] = r.digits[i];
            }
        } else {
            out[n++] = '0';
            out[n++] = '.';
            for (int i = -1; i > r.exponent; --i)
                out[n++] = '0';
            for (int i = 0; i < r.count; ++i)
                out[n++] = r.digits[i];
        }
    } else {
        out[n++] = r.digits[0];
        if (r.count > 1) {
            out[n++] = '.';
            for (int i = 1; i < r.count; ++i)
                out[n++] = r.digits[i];
        }
        out[n++] = 'e';
        out[n++] = r.exponent < 0 ? '-' : '+';
        const int magnitude = r.exponent < 0 ? -r.exponent : r.exponent;
        if (magnitude < 10)
            out[n++] = '0';
        n = int(std::to_chars(out + n, out + sizeof out, magnitude).ptr - out);
    }
    return QString::fromLatin1(out, n);
}

/// "%.13g" of a number whose first digit stands from 10^-4 to 10^12 (the plain layout), found
/// without a conversion to text: the number scaled to 13 integral digits and rounded. Nothing
/// when the scaled number lies so close to halfway between two integers that the rounding of
/// the one multiplication could decide it (the caller's exact path then decides).
std::optional<QString> FormatPlain13(double value)
{
    const double magnitude = std::abs(value);
    if (!(magnitude >= 1e-4 && magnitude < 1e13))
        return std::nullopt;
    // Powers of ten up to 10^16 are exact doubles; the first digit's exponent is found by
    // comparison (a misjudged power near a boundary is caught by the range test below).
    static constexpr double Powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                        1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    static constexpr double SmallPowers[] = {1e-4, 1e-3, 1e-2, 1e-1};
    int exponent = 0;
    if (magnitude < 1.0) {
        exponent = -4;
        while (exponent < -1 && magnitude >= SmallPowers[exponent + 5])
            ++exponent;
    } else {
        while (exponent < 12 && magnitude >= Powers[exponent + 1])
            ++exponent;
    }
    // One rounding: the product is within 0.0012 of the exact scaled value (below 1e13).
    const double scaled = magnitude * Powers[12 - exponent];
    // Below 2^53 the conversion to an integer is exact and rounds down, as floor does here.
    const double whole = double(qint64(scaled));
    const double fraction = scaled - whole;
    if (std::abs(fraction - 0.5) < 0.004)
        return std::nullopt;
    const qint64 digitsValue = qint64(whole) + (fraction > 0.5 ? 1 : 0);
    if (digitsValue < 1000000000000LL || digitsValue >= 10000000000000LL)
        return std::nullopt;

    // Two digits at a time, from the right.
    static constexpr char Pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    char digits[13];
    quint64 rest = quint64(digitsValue);
    for (int i = 11; i >= 1; i -= 2) {
        const auto pair = size_t(rest % 100) * 2;
        rest /= 100;
        digits[i] = Pairs[pair];
        digits[i + 1] = Pairs[pair + 1];
    }
    digits[0] = char('0' + rest);
    int count = 13;
    while (count > 1 && digits[count - 1] == '0')
        --count;
    char16_t out[24];
    int n = 0;
    if (value < 0)
        out[n++] = u'-';
    if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i)
            out[n++] = char16_t(digits[i]);
        if (count > exponent + 1) {
            out[n++] = u'.';
            for (int i = exponent + 1; i < count; ++i)
                out[n++] = char16_t(digits[i]);
        }
    } else {
        out[n++] = u'0';
        out[n++] = u'.';
        for (int i = -1; i > exponent; --i)
            out[n++] = u'0';
        for (int i = 0; i < count; ++i)
            out[n++] = char16_t(digits[i]);
    }
    return QString(reinterpret_cast<const QChar *>(out), n);
}

} // namespace

QString FormatNumber(double value)
{
    if (value == 0.0)
        return QStringLiteral("0"); // never "-0"
    if (std::isnormal(value)) {
        if (std::abs(value) < 1e13 && value == double(qint64(value)))
            return FormatNumber(qint64(value));
        // Grids format thousands of numbers per load: these are several times faster than a printf.
        if (std::optional<QString> plain = FormatPlain13(value))
            return *std::move(plain);
        if (const std::optional<Rounded13> rounded = RoundTo13Digits(value))
            return LayOutG(*rounded);
    }
    // Ties, subnormal numbers, infinities and NaN: the C library's "%.13g" decides, rounding
    // the exact binary value.
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%.13g", value);
    return QString::fromLatin1(text, n > 0 ? std::min<int>(n, int(sizeof text) - 1) : 0);
}

QString FormatNumber(qint64 value)
{
    char16_t out[20];
    int n = 20;
    // The magnitude as unsigned, so that the most negative number has one too.
    quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    do {
        out[--n] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0)
        out[--n] = u'-';
    return QString(reinterpret_cast<const QChar *>(out + n), 20 - n);
}

namespace {

/// The digits of a plain decimal text: "-"? then "0" or a digit 1-9 and more digits, then
/// optionally "." and digits. Counts what the layout of "%.13g" depends on.
struct PlainDecimal
{
    bool ok = false;
    bool negative = false;
    int integerDigits = 0;  ///< 0 when the integer part is the single "0"
    int fractionDigits = 0;
    int fractionZeros = 0;  ///< zeros right after the point
    bool endsInZero = false;
};

PlainDecimal ScanPlainDecimal(QByteArrayView text)
{
    PlainDecimal d;
    const char *p = text.data();
    const char *const end = p + text.size();
    if (p < end && *p == '-') {
        d.negative = true;
        ++p;
    }
    if (p == end || *p < '0' || *p > '9')
        return d;
    if (*p == '0') {
        ++p;
    } else {
        while (p < end && *p >= '0' && *p <= '9') {
            ++p;
            ++d.integerDigits;
        }
    }
    if (p < end && *p == '.') {
        ++p;
        bool leading = d.integerDigits == 0;
        while (p < end && *p >= '0' && *p <= '9') {
            if (leading && *p == '0')
                ++d.fractionZeros;
            else
                leading = false;
            d.endsInZero = *p == '0';
            ++p;
            ++d.fractionDigits;
        }
        if (d.fractionDigits == 0)
            return d; // "5."
    }
    d.ok = p == end;
    return d;
}

} // namespace

bool ReadNumberAsShown(QByteArrayView text, double &value)
{
    // "%.13g" writes a number of at most 13 significant digits plainly when its first digit
    // stands from 10^-4 to 10^12, with neither trailing zeros after the point nor the point
    // itself when nothing follows it. A text of that form reads back as the double nearest to
    // it, which lies far closer to the text than half a unit of its 13th digit: rounding the
    // double to 13 digits gives the text again.
    if (text.size() > 24)
        return false;
    const PlainDecimal d = ScanPlainDecimal(text);
    if (!d.ok || d.endsInZero)
        return false;
    if (d.integerDigits == 0 && d.fractionDigits == 0) {
        if (d.negative)
            return false; // "-0" is written "0"
        value = 0.0;
        return true;
    }
    const int significant = d.integerDigits > 0 ? d.integerDigits + d.fractionDigits : d.fractionDigits - d.fractionZeros;
    if (significant > 13 || (d.integerDigits == 0 && d.fractionZeros > 3))
        return false;
    double read = 0.0;
    if (std::from_chars(text.data(), text.data() + text.size(), read).ec != std::errc())
        return false;
    value = read;
    return true;
}

bool ReadNumberAsShown(QByteArrayView text, qint64 &value)
{
    if (text.size() > 20)
        return false;
    const PlainDecimal d = ScanPlainDecimal(text);
    if (!d.ok || d.fractionDigits > 0 || (d.negative && d.integerDigits == 0))
        return false;
    qint64 read = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), read).ec != std::errc())
        return false; // beyond 64 bits: ReadLeadingInt clamps, and the clamp is written
    value = read;
    return true;
}

QString FormatCount(WideCount value)
{
    if (value >= std::numeric_limits<qint64>::min() && value <= std::numeric_limits<qint64>::max())
        return FormatNumber(qint64(value));
    __extension__ typedef unsigned __int128 WideMagnitude;
    const bool negative = value < 0;
    WideMagnitude magnitude = negative ? WideMagnitude(0) - WideMagnitude(value) : WideMagnitude(value);
    QString digits;
    while (magnitude > 0) {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    }
    return negative ? u'-' + digits : digits;
}

QStringList SplitTextList(const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return {};
    QStringList parts = text.split(separator, Qt::KeepEmptyParts);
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

bool FitsGbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError() && FromGbk(bytes) == text;
}

int GbkByteLength(const QString &text)
{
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

QString MakeProjectInitials(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t ch : text.toUcs4()) {
        UErrorCode status = U_ZERO_ERROR;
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
