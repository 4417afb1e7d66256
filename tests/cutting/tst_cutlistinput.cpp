// The cut list's reading of rows, pasted blocks and .csv files, and the stock texts of the settings.

#include <QTest>

#include "base/texthelpers.h"
#include "cutting/cutlistinput.h"
#include "cutting/cuttingsettings.h"

using namespace Qt::StringLiterals;

class TestCutListInput : public QObject
{
    Q_OBJECT

private slots:
    void rowReading_data();
    void rowReading();
    void blocks_data();
    void blocks();
    void csvInEitherEncoding_data();
    void csvInEitherEncoding();
    void stockTexts_data();
    void stockTexts();
};

void TestCutListInput::rowReading_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("tenths");
    // When there is no fault, the piece length is kept in tenths of a millimetre: "1200" gives
    // 12000 and "1234.5" gives 12345. Blanks around either number are allowed.
    QTest::newRow("whole millimetres") << u"1200"_s << u"4"_s << QString() << 12000;
    QTest::newRow("half a millimetre, spaces") << u" 1234.5 "_s << u" 2 "_s << QString() << 12345;
    // The length must be a positive number and nothing else. Text, empty, zero, negative and
    // "800mm" all give CutLengthFault, and no piece is made.
    QTest::newRow("no number") << u"abc"_s << u"2"_s << CutLengthFault << 0;
    QTest::newRow("empty length") << QString() << u"2"_s << CutLengthFault << 0;
    QTest::newRow("zero length") << u"0"_s << u"2"_s << CutLengthFault << 0;
    QTest::newRow("negative length") << u"-800"_s << u"2"_s << CutLengthFault << 0;
    QTest::newRow("a number and text") << u"800mm"_s << u"2"_s << CutLengthFault << 0;
    // The count must be a positive whole number: "2.5", empty, zero and negative counts give
    // CutCountFault.
    QTest::newRow("a count that is no whole number") << u"800"_s << u"2.5"_s << CutCountFault << 0;
    QTest::newRow("no count") << u"800"_s << QString() << CutCountFault << 0;
    QTest::newRow("zero count") << u"800"_s << u"0"_s << CutCountFault << 0;
    QTest::newRow("negative count") << u"800"_s << u"-1"_s << CutCountFault << 0;
}

void TestCutListInput::rowReading()
{
    QFETCH(QString, length);
    QFETCH(QString, count);
    QFETCH(QString, fault);
    QFETCH(int, tenths);
    // The row's five fields are given in the list's column order, and only the length and count
    // vary here.
    const CutRowReading reading = ReadCutRow({u"KF-60"_s, u"框"_s, length, count, u"C1"_s});
    QCOMPARE(reading.fault, fault);
    // A piece is made exactly when no fault is reported.
    QCOMPARE(reading.piece.has_value(), fault.isEmpty());
    if (reading.piece)
        QCOMPARE(reading.piece->length, tenths);
}

void TestCutListInput::blocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<CutListRow>>("rows");
    const CutListRow frame{u"KF-60"_s, u"窗框"_s, u"1450"_s, u"4"_s, u"C1"_s};
    // The sash has an empty last field, so a line with only four fields must read as having an
    // empty fifth field.
    const CutListRow sash{u"SF-50"_s, u"窗扇"_s, u"720.5"_s, u"8"_s, QString()};
    // Fields split on tabs and lines on either \r\n or \n. Without a heading line, the columns are
    // taken in the list's order.
    QTest::newRow("no heading") << u"KF-60\t窗框\t1450\t4\tC1\r\nSF-50\t窗扇\t720.5\t8\r\n"_s
                                << QList<CutListRow>{frame, sash};
    QTest::newRow("heading in the list's order")
        << u"型材编号\t型材名称\t长度(mm)\t数量\t窗号/备注\nKF-60\t窗框\t1450\t4\tC1\nSF-50\t窗扇\t720.5\t8\t\n"_s
        << QList<CutListRow>{frame, sash};
    // A heading line maps columns by name, so columns in any order come back in the list's order,
    // and empty lines are skipped.
    QTest::newRow("heading in another order, empty lines")
        << u"数量\t长度\t窗号\t型材编号\t型材名称\n4\t1450\tC1\tKF-60\t窗框\n\n8\t720.5\t\tSF-50\t窗扇\n"_s
        << QList<CutListRow>{frame, sash};
    // A row whose name contains 长 must still be read as data, not as a heading.
    QTest::newRow("a name with 长 is no heading")
        << u"KF-60\t长框\t1450\t4\tC1\n"_s << QList<CutListRow>{{u"KF-60"_s, u"长框"_s, u"1450"_s, u"4"_s, u"C1"_s}};
}

void TestCutListInput::blocks()
{
    QFETCH(QString, text);
    QFETCH(QList<CutListRow>, rows);
    QCOMPARE(RowsFromClipboardText(text), rows);
}

void TestCutListInput::csvInEitherEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A quoted field may hold a comma, and a doubled quote inside it reads as one quote, so the
    // last field becomes C1 "南".
    const QString text = u"型材编号,型材名称,长度(mm),数量,窗号/备注\r\nKF-60,\"窗框, 白\",1450,4,\"C1 \"\"南\"\"\"\r\n"_s;
    QTest::newRow("UTF-8") << text.toUtf8();
    // The same text with a UTF-8 byte order mark, or encoded as GBK, must give the same single row
    // with the heading skipped.
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("GBK") << ToGbk(text);
}

void TestCutListInput::csvInEitherEncoding()
{
    QFETCH(QByteArray, bytes);
    const QList<CutListRow> rows = RowsFromCsv(bytes);
    QCOMPARE(rows, (QList<CutListRow>{{u"KF-60"_s, u"窗框, 白"_s, u"1450"_s, u"4"_s, u"C1 \"南\""_s}}));
}

void TestCutListInput::stockTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("offcuts");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QList<int>>("lengths"); // tenths
    QTest::addColumn<QList<int>>("available");
    // Lengths in millimetres are separated by '/' and may carry a count after * or ×. They are
    // stored in tenths, and the available count is -1 when none is given.
    QTest::newRow("three lengths") << u"5800/6000/6500"_s << false << true << QList<int>{58000, 60000, 65000}
                                   << QList<int>{-1, -1, -1};
    QTest::newRow("a count") << u"6000*20/ 6500"_s << false << true << QList<int>{60000, 65000} << QList<int>{20, -1};
    // For off-cuts, a length without a count means one piece.
    QTest::newRow("off-cuts count one each") << u"2100×2/1500"_s << true << true << QList<int>{21000, 15000}
                                             << QList<int>{2, 1};
    // Empty text is readable and gives no stock. One unreadable length or count makes the whole
    // text unreadable.
    QTest::newRow("empty") << QString() << true << true << QList<int>{} << QList<int>{};
    QTest::newRow("no number") << u"6000/abc"_s << false << false << QList<int>{} << QList<int>{};
    QTest::newRow("a count that is no number") << u"6000*x2"_s << false << false << QList<int>{} << QList<int>{};
}

void TestCutListInput::stockTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, offcuts);
    QFETCH(bool, readable);
    QFETCH(QList<int>, lengths);
    QFETCH(QList<int>, available);
    const auto stock = ReadStockText(text, offcuts);
    QCOMPARE(stock.has_value(), readable);
    if (!stock)
        return;
    QList<int> readLengths, readAvailable;
    for (const cutting::StockType &type : *stock) {
        readLengths << type.length;
        readAvailable << type.available;
        // Every stock type takes its off-cut flag from the offcuts argument.
        QCOMPARE(type.offcut, offcuts);
    }
    QCOMPARE(readLengths, lengths);
    QCOMPARE(readAvailable, available);
}

QTEST_GUILESS_MAIN(TestCutListInput)
#include "tst_cutlistinput.moc"
