/*
 * Checks the text helpers through Qt Test's data-driven slots. Each *_data slot builds a table of
 * named rows, and the matching slot fetches one row at a time with QFETCH and compares the
 * helper's result. Two slots instead sweep hundreds of thousands of random inputs from a
 * fixed-seed QRandomGenerator, so any failure repeats on every run. One checks FormatNumber
 * against snprintf's %.13g, and the other checks ReadNumberAsShown against FormatNumber in both
 * directions. The numbersAsShown tests also rely on ReadLeadingNumber, ReadLeadingInt and
 * FormatNumber, so a failure there can come from any of them.
 */
#include <cmath>
#include <cstdio>
#include <limits>

#include <QRandomGenerator>
#include <QTest>

#include "support/windows.h"
#include "base/texthelpers.h"

class TextHelpersTest final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after each test function runs, so a window left open by a helper fails
    // the test that opened it.
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void timestamp_data();
    void timestamp();
    void timestampUsesInjectedClock();
    void sensitiveWords_data();
    void sensitiveWords();
    void leadingNumbers_data();
    void leadingNumbers();
    void formatNumber_data();
    void formatNumber();
    void formatNumberAgreesWithPrintf();
    void numbersAsShown_data();
    void numbersAsShown();
    void numbersAsShownAgreeWithFormatting();
    void splitTextList_data();
    void splitTextList();
    void gbkByteLength();
    void projectInitials_data();
    void projectInitials();
};

void TextHelpersTest::timestamp_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("expected");
    // Every field is zero-padded, and the milliseconds follow the seconds after a colon, not a
    // dot: 45 ms is written :045.
    QTest::newRow("padded fields") << QDateTime(QDate(2015, 3, 7), QTime(9, 5, 3, 45)) << "2015-03-07 09:05:03:045";
    QTest::newRow("end of year") << QDateTime(QDate(2016, 12, 31), QTime(23, 59, 59, 999)) << "2016-12-31 23:59:59:999";
    QTest::newRow("zero ms") << QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0, 0)) << "2020-01-01 00:00:00:000";
    // 10 ms must read 010, not 10 or 100, which checks that the padding goes on the left.
    QTest::newRow("ten ms") << QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0, 10)) << "2020-01-01 00:00:00:010";
}

void TextHelpersTest::timestamp()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, expected);
    QCOMPARE(MakeTimestampText(when), expected);
}

void TextHelpersTest::timestampUsesInjectedClock()
{
    // The injected clock always returns the same moment, so the text can be compared exactly; the
    // call without a clock can only be checked for its shape.
    const Clock clock = [] { return QDateTime(QDate(2015, 3, 7), QTime(9, 5, 3, 45)); };
    QCOMPARE(MakeTimestampText(clock), QStringLiteral("2015-03-07 09:05:03:045"));
    // The real clock gives the same shape.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}$"))
                .match(MakeTimestampText())
                .hasMatch());
}

void TextHelpersTest::sensitiveWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    // Matching is case-sensitive and finds the lowercase keywords even inside longer words:
    // "UPDATE" and "Select" pass, while "xdeletex" and "selection" are found.
    QTest::newRow("update in a remark") << "please update the sizes" << true;
    QTest::newRow("capitals pass") << "please UPDATE the sizes" << false;
    QTest::newRow("mixed case passes") << "Select one" << false;
    QTest::newRow("delete") << "xdeletex" << true;
    QTest::newRow("select") << "selection" << true;
    // Comment markers count on their own, but a single quote does not.
    QTest::newRow("comment open") << "/*" << true;
    QTest::newRow("comment close") << "*/" << true;
    QTest::newRow("quote passes") << "it's" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("chinese") << "阳光花园" << false;
}

void TextHelpersTest::sensitiveWords()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QCOMPARE(ContainsSensitiveWords(text), found);
}

void TextHelpersTest::leadingNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<double>("real");
    // For each text, integer is what ReadLeadingInt reads and real is what ReadLeadingNumber
    // reads. Both skip leading blanks, take a sign and stop at the first character that cannot
    // continue the number, so "6000mm" gives 6000 and text with no leading digits gives 0.
    QTest::newRow("plain") << "12" << qint64(12) << 12.0;
    QTest::newRow("decimal") << "1.5" << qint64(1) << 1.5;
    QTest::newRow("leading blanks and sign") << "  -3x" << qint64(-3) << -3.0;
    QTest::newRow("plus sign") << "+7" << qint64(7) << 7.0;
    QTest::newRow("not a number") << "abc" << qint64(0) << 0.0;
    QTest::newRow("empty") << "" << qint64(0) << 0.0;
    QTest::newRow("trailing text") << "6000mm" << qint64(6000) << 6000.0;
    // The integer reader needs digits before the point, so ".5" and "-.5" give 0, while the real
    // reader takes 0.5 and -0.5.
    QTest::newRow("point first") << ".5" << qint64(0) << 0.5;
    // Exponents reach only the real reader: "2e3" is 2 as an integer and 2000 as a real, and an e
    // with no digits after it leaves 2.
    QTest::newRow("exponent") << "2e3" << qint64(2) << 2000.0;
    QTest::newRow("dangling exponent") << "2e" << qint64(2) << 2.0;
    // Full-width digits are not read as digits by either reader.
    QTest::newRow("chinese digits are no number") << "１２" << qint64(0) << 0.0;
    QTest::newRow("sign and point only") << "-.5" << qint64(0) << -0.5;
    // These rows expect every decimal digit to reach the double, up to sixteen significant ones.
    QTest::newRow("fifteen digits") << "1234567.12345678" << qint64(1234567) << 1234567.12345678;
    QTest::newRow("sixteen digits") << "0.1000000000000001" << qint64(0) << 0.1000000000000001;
    // An exponent beyond the double range gives 0.0 as the real, while the integer reader still
    // returns the 1 before the e.
    QTest::newRow("overflowing exponent") << "1e999" << qint64(1) << 0.0;
}

void TextHelpersTest::leadingNumbers()
{
    QFETCH(QString, text);
    QFETCH(qint64, integer);
    QFETCH(double, real);
    QCOMPARE(ReadLeadingInt(text), integer);
    QCOMPARE(ReadLeadingNumber(text), real);
}

void TextHelpersTest::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The expected texts follow printf's %.13g: at most 13 significant digits, no trailing zeros
    // and no point for whole values. So 1/3 gives thirteen 3s, and 0.1 + 0.2, whose double is
    // 0.30000000000000004, rounds to 0.3.
    QTest::newRow("integral real") << 108.0 << "108";
    QTest::newRow("negative") << -27.0 << "-27";
    QTest::newRow("fraction") << 1.4 << "1.4";
    QTest::newRow("thirteen digits") << 1.0 / 3.0 << "0.3333333333333";
    QTest::newRow("sum noise removed") << 0.1 + 0.2 << "0.3";
    QTest::newRow("zero") << 0.0 << "0";
    // Negative zero is written "0", not "-0".
    QTest::newRow("negative zero") << -0.0 << "0";
    // Every layout of %g, and the cases that take the slow path.
    QTest::newRow("largest plain integer") << 9999999999999.0 << "9999999999999";
    // Plain notation holds while the decimal exponent is below 13. 9999999999999 has 13 digits and
    // stays plain, while 12345678901234 (exponent 13) switches to e-notation, cut to 13 digits:
    // 1.234567890123e+13.
    QTest::newRow("integer past 13 digits") << 12345678901234.0 << "1.234567890123e+13";
    QTest::newRow("power of ten") << 1e13 << "1e+13";
    QTest::newRow("large with fraction") << 1.5e20 << "1.5e+20";
    // The exponent gets at least two digits and three when needed: e+13, e-05, e+100.
    QTest::newRow("three-digit exponent") << 1e100 << "1e+100";
    QTest::newRow("plain fraction") << 1234567.5 << "1234567.5";
    QTest::newRow("small plain") << 0.000123 << "0.000123";
    // Small numbers stay plain down to exponent -4: 0.0001 is plain, but 1e-5 is written 1e-05.
    QTest::newRow("smallest plain") << 0.0001 << "0.0001";
    QTest::newRow("small exponent") << 1e-5 << "1e-05";
    QTest::newRow("negative small") << -1.25e-7 << "-1.25e-07";
    QTest::newRow("tiny") << -2.5e-300 << "-2.5e-300";
    QTest::newRow("rounded at the 13th digit") << 2.0 / 3.0 * 1000 << "666.6666666667";
    // Rounding at the 13th digit can carry through every digit: 9.9999999999996 becomes 10.
    // 99999999999999.6 carries to 1e+14, which moves the exponent and so the layout.
    QTest::newRow("rounded up across nines") << 9.9999999999996 << "10";
    QTest::newRow("rounded up to a new power") << 99999999999999.6 << "1e+14";
    // 123456789012.25 is exact in binary, so rounding to 13 digits meets a true tie; the expected
    // text is printf's, which keeps the 2.
    QTest::newRow("exact tie follows printf") << 123456789012.25 << "123456789012.2";
    // The smallest subnormal double is written with its 13-digit value, not as zero.
    QTest::newRow("subnormal") << 5e-324 << "4.940656458412e-324";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "inf";
}

void TextHelpersTest::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatNumber(value), text);
}

void TextHelpersTest::formatNumberAgreesWithPrintf()
{
    // The fast ways of writing numbers against the C library, over numbers of every scale:
    // random bits, and the products of a few decimals that grid cells are made of.
    QRandomGenerator random(20261214);
    // The reference text comes from %.13g. Its longest output (sign, 13 digits, point, e, exponent
    // sign and three digits) fits the 64-byte buffer, and n is the length written.
    const auto printed = [](double value) {
        char text[64];
        const int n = std::snprintf(text, sizeof text, "%.13g", value);
        // Zero is always "0", never printf's "-0".
        return value == 0 ? QStringLiteral("0") : QString::fromLatin1(text, n);
    };
    for (int i = 0; i < 300000; ++i) {
        // The shift by 11 leaves a random 53-bit mantissa. It is scaled by 2 to a power from -90
        // to 29 and given a random sign, so every digit pattern is tried over a wide range of
        // scales.
        const double bits = std::ldexp(double(random.generate64() >> 11), int(random.bounded(120)) - 90)
                            * (random.bounded(2) ? 1 : -1);
        QCOMPARE(FormatNumber(bits), printed(bits));
        // A two-decimal value up to 199.99 is multiplied by one up to 5.99 and by a whole number
        // from -20 to 179, then divided by 10 to a power from 0 to 7. Such products carry binary
        // rounding noise that the 13-digit output must drop as printf does.
        const double decimal = double(random.bounded(20000)) / 100.0 * (double(random.bounded(600)) / 100.0)
                               * double(qint64(random.bounded(200)) - 20) / std::pow(10.0, random.bounded(8));
        QCOMPARE(FormatNumber(decimal), printed(decimal));
        // An arithmetic shift of 0 to 63 bits gives magnitudes from the full 64 bits down to 0 or
        // -1. The qint64 overload must match QString::number exactly.
        const auto whole = qint64(random.generate64()) >> random.bounded(64);
        QCOMPARE(FormatNumber(whole), QString::number(whole));
    }
    // The qint64 extremes are checked explicitly; the minimum has no positive counterpart in the
    // type.
    for (const qint64 whole : {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), qint64(0),
                               qint64(-1), qint64(10)})
        QCOMPARE(FormatNumber(whole), QString::number(whole));
}

void TextHelpersTest::numbersAsShown_data()
{
    // A number cell as a server may send it, and whether it is what FormatNumber writes for
    // its value: as a real, and as an integer.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("real");
    QTest::addColumn<bool>("integer");
    // Accepted text is exactly what FormatNumber writes. "-0" is refused because negative zero is
    // written 0, and trailing zeros such as "5.80" or "12.000000" are refused. Fourteen
    // significant digits are also refused, since only 13 are written.
    QTest::newRow("zero") << QByteArray("0") << true << true;
    QTest::newRow("negative zero") << QByteArray("-0") << false << false;
    QTest::newRow("integer") << QByteArray("108") << true << true;
    QTest::newRow("negative integer") << QByteArray("-27") << true << true;
    QTest::newRow("fraction") << QByteArray("5.8") << true << false;
    QTest::newRow("negative fraction") << QByteArray("-0.25") << true << false;
    QTest::newRow("trailing zero") << QByteArray("5.80") << false << false;
    QTest::newRow("decimal zero") << QByteArray("0.000000") << false << false;
    QTest::newRow("decimal integer") << QByteArray("12.000000") << false << false;
    QTest::newRow("thirteen digits") << QByteArray("123456.7890123") << true << false;
    QTest::newRow("fourteen digits") << QByteArray("123456.78901234") << false << false;
    QTest::newRow("sum noise") << QByteArray("0.30000000000000004") << false << false;
    QTest::newRow("largest plain") << QByteArray("9999999999999") << true << true;
    // Integers follow QString::number instead of %.13g. So a 14-digit or full 64-bit value is
    // taken as an integer but not as a real, which FormatNumber(double) would write in e-notation.
    // One past the qint64 maximum is refused by both.
    QTest::newRow("fourteen-digit integer") << QByteArray("12345678901234") << false << true;
    QTest::newRow("largest integer") << QByteArray("9223372036854775807") << false << true;
    QTest::newRow("smallest integer") << QByteArray("-9223372036854775808") << false << true;
    QTest::newRow("beyond 64 bits") << QByteArray("9223372036854775808") << false << false;
    // 0.0001 is the smallest plain fraction; 0.00001 would be written 1e-05, so it is refused, as
    // is any text with an exponent.
    QTest::newRow("smallest plain fraction") << QByteArray("0.0001") << true << false;
    QTest::newRow("below the plain range") << QByteArray("0.00001") << false << false;
    QTest::newRow("exponent") << QByteArray("1e15") << false << false;
    QTest::newRow("signed exponent") << QByteArray("1e-05") << false << false;
    // Spellings that FormatNumber never writes are refused: a plus sign, a leading zero, a point
    // first or last, and blanks.
    QTest::newRow("plus sign") << QByteArray("+5") << false << false;
    QTest::newRow("leading zero") << QByteArray("05") << false << false;
    QTest::newRow("point first") << QByteArray(".5") << false << false;
    QTest::newRow("point last") << QByteArray("5.") << false << false;
    QTest::newRow("blank") << QByteArray(" 5") << false << false;
    QTest::newRow("NULL or empty") << QByteArray() << false << false;
    QTest::newRow("text") << QByteArray("abc") << false << false;
}

void TextHelpersTest::numbersAsShown()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, real);
    QFETCH(bool, integer);
    const QString shown = QString::fromLatin1(text);
    // value and whole start at the sentinels -1.5 and -15, so the test can tell that a failed read
    // left the out-parameter unchanged.
    double value = -1.5;
    QCOMPARE(ReadNumberAsShown(text, value), real);
    // On success the stored value must equal what ReadLeadingNumber gives for the same text, and
    // formatting it must give the text back exactly.
    if (real) {
        QCOMPARE(value, ReadLeadingNumber(shown));
        QCOMPARE(FormatNumber(value), shown);
    } else {
        QCOMPARE(value, -1.5); // untouched
    }
    qint64 whole = -15;
    QCOMPARE(ReadNumberAsShown(text, whole), integer);
    if (integer) {
        QCOMPARE(whole, ReadLeadingInt(shown));
        QCOMPARE(FormatNumber(whole), shown);
    } else {
        QCOMPARE(whole, qint64(-15));
    }
}

void TextHelpersTest::numbersAsShownAgreeWithFormatting()
{
    // Both ways over many numbers: every plain text FormatNumber writes is taken as shown, and
    // every decimal text taken as shown is what FormatNumber writes for it.
    QRandomGenerator random(20261214);
    // Builds count random ASCII digits.
    const auto digits = [&random](int count) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += char('0' + random.bounded(10));
        return out;
    };
    int taken = 0;
    for (int i = 0; i < 200000; ++i) {
        // A decimal text of 1 to 17 digits with the point anywhere (or none), maybe negative.
        const int count = 1 + int(random.bounded(17));
        QByteArray text = digits(count);
        // point runs from 0 to count, and point == count inserts nothing. Point 0 inserts "0." so
        // the text never starts with a point: for digits "123", point 0 gives "0.123" and point 1
        // gives "1.23". Leading zeros such as "05" can still occur and are simply refused.
        const int point = int(random.bounded(count + 1));
        if (point < count)
            text.insert(point, point == 0 ? "0." : ".");
        if (random.bounded(4) == 0)
            text.prepend('-');
        double value = 0;
        // Only accepted texts are compared; refused ones are neither checked nor counted.
        if (ReadNumberAsShown(text, value)) {
            ++taken;
            QCOMPARE(FormatNumber(value), QString::fromLatin1(text));
        }

        // A double of some digits and some scale, formatted and read back.
        const double number = double(random.bounded(1000000000)) / std::pow(10.0, random.bounded(12))
                              * (random.bounded(2) ? 1 : -1) * std::pow(10.0, random.bounded(8));
        const QString written = FormatNumber(number);
        double reread = 0;
        // Acceptance must match the absence of an e exactly: plain output is accepted and reads
        // back to the same text, and e-notation is refused.
        const bool plain = !written.contains(u'e');
        QCOMPARE(ReadNumberAsShown(written.toLatin1(), reread), plain);
        if (plain)
            QCOMPARE(FormatNumber(reread), written);
    }
    // Requiring over 20000 accepted texts keeps the first half from passing when the reader
    // refuses nearly everything.
    QVERIFY(taken > 20000);
}

void TextHelpersTest::splitTextList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    // Empty parts before and between separators are kept, but one empty part after a trailing
    // separator is dropped. Empty text gives an empty list, not a list holding one empty string.
    QTest::newRow("plain") << "a|b|c" << QStringList{"a", "b", "c"};
    QTest::newRow("empty inside kept") << "a||c" << QStringList{"a", "", "c"};
    QTest::newRow("empty after last dropped") << "a|b|" << QStringList{"a", "b"};
    QTest::newRow("leading empty kept") << "|a" << QStringList{"", "a"};
    QTest::newRow("no separator") << "abc" << QStringList{"abc"};
    QTest::newRow("empty text") << "" << QStringList{};
}

void TextHelpersTest::splitTextList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QCOMPARE(SplitTextList(text, QStringLiteral("|")), parts);
}

void TextHelpersTest::gbkByteLength()
{
    // One byte is counted per ASCII character and two per Chinese character, as GBK stores them:
    // "a张" is 1 + 2 = 3.
    QCOMPARE(GbkByteLength(QStringLiteral("abc")), 3);
    QCOMPARE(GbkByteLength(QStringLiteral("张三")), 4);
    QCOMPARE(GbkByteLength(QStringLiteral("a张")), 3);
    // Text converted to GBK and back must come out unchanged.
    QCOMPARE(FromGbk(ToGbk(QStringLiteral("铝合金型材"))), QStringLiteral("铝合金型材"));
}

void TextHelpersTest::projectInitials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    // Each Han character becomes one upper-case Latin letter. Latin letters are upper-cased, and
    // digits, blanks and other symbols such as full-width brackets are kept in place.
    QTest::newRow("all han") << "阳光花园" << "YGHY";
    QTest::newRow("latin han digit") << "ABC花园2" << "ABCHY2";
    QTest::newRow("small latin upper-cased") << "abc" << "ABC";
    // Characters from GB2312's second level are covered as well as the first.
    QTest::newRow("gb2312 level two") << "鑫磊" << "XL";
    QTest::newRow("full-width symbols kept") << "（阳光）" << "（YG）";
    // A reading that starts with a vowel gives that vowel.
    QTest::newRow("vowel reading") << "爱" << "A";
    QTest::newRow("blank kept") << "阳 光" << "Y G";
    QTest::newRow("empty") << "" << "";
}

void TextHelpersTest::projectInitials()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(MakeProjectInitials(name), initials);
}

QTEST_GUILESS_MAIN(TextHelpersTest)
#include "tst_texthelpers.moc"
