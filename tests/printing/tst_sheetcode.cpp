// The QR code of a sheet: what each version holds, what a scanner reads from it, and where the
// print template puts it.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/windows.h"
#include "base/texthelpers.h"
#include "printing/printtemplate.h"
#include "printing/sheetbuilders.h"
#include "printing/sheetcode.h"
#include "printing/sheetgrid.h"

using namespace Qt::StringLiterals;

namespace {

/// What zbarimg reads from an image (its codes' texts, one per line).
QStringList Decode(const QImage &image, const QString &path)
{
    image.save(path);
    QProcess zbar;
    zbar.start(u"zbarimg"_s, {u"--raw"_s, u"-q"_s, path});
    zbar.waitForFinished(30000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

/// A sheet of 3 x 4 cells, each styled apart from the others.
void StyleSheet(SheetGrid &sheet)
{
    sheet.setRowCount(3);
    sheet.setColumnCount(4);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            sheet.setFontSize(CellRange(r, c), 9 + r + c);
            sheet.setBackColor(CellRange(r, c), RgbNumber(r * 40, c * 40, 200));
        }
    }
}

} // namespace

class TestSheetCode final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void codeHoldsTheText_data();
    void codeHoldsTheText();
    void templateCodeCell();
    void codeCellFollowsTheSheet();
    void buildersKeepTheNumber();
};

void TestSheetCode::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"zbarimg"_s).isEmpty(),
             "the QR checks need zbar-tools (scripts/deps.sh installs it)");
}

void TestSheetCode::codeHoldsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("fits");
    // Level M: version 1 holds 20 capitals and digits or 14 other bytes, version 2 38 or 26.
    QTest::newRow("order number") << u"SD-YGHY-0001"_s << 2 << true;
    QTest::newRow("requisition number") << u"SD-CKLLD-41"_s << 2 << true;
    QTest::newRow("lower case kept") << u"sd-ygh-7"_s << 2 << true;
    QTest::newRow("Han characters") << u"阳光-12"_s << 2 << true;
    QTest::newRow("20 capitals in version 1") << u"ABCDEFGHIJKLMNOPQRST"_s << 1 << true;
    QTest::newRow("21 capitals exceed version 1") << u"ABCDEFGHIJKLMNOPQRSTU"_s << 1 << false;
    QTest::newRow("38 capitals in version 2") << u"SD-"_s + QString(35, u'A') << 2 << true;
    QTest::newRow("39 capitals exceed version 2") << u"SD-"_s + QString(36, u'A') << 2 << false;
    QTest::newRow("27 lower-case bytes exceed version 2") << QString(27, u'x') << 2 << false;
    QTest::newRow("a long number in version 10") << u"SD-"_s + QString(150, u'A') << 10 << true;
    QTest::newRow("empty") << QString() << 2 << false;
    QTest::newRow("version 0") << u"SD-1"_s << 0 << false;
    QTest::newRow("version 41") << u"SD-1"_s << 41 << false;
}

void TestSheetCode::codeHoldsTheText()
{
    QFETCH(QString, text);
    QFETCH(int, version);
    QFETCH(bool, fits);
    const std::optional<QImage> code = MakeQrCode(text, version);
    QCOMPARE(code.has_value(), fits);
    if (!fits)
        return;
    // 17 + 4 × version modules, and a quiet zone of four on each side.
    QCOMPARE(code->width(), 17 + 4 * version + 8);
    QCOMPARE(code->height(), code->width());
    QCOMPARE(qGray(code->pixel(0, 0)), 255);
    QCOMPARE(qGray(code->pixel(4, 4)), 0); // the corner of a finder pattern
    QTemporaryDir dir;
    // Eight pixels a module, as a scanner sees a printed code.
    const QImage large = code->scaled(code->width() * 8, code->height() * 8);
    QCOMPARE(Decode(large, dir.filePath(u"code.png"_s)), QStringList{text});
}

void TestSheetCode::templateCodeCell()
{
    // The code's record alone gets an eighth field; every other record keeps the seven that
    // files always had.
    SheetGrid styled;
    StyleSheet(styled);
    styled.setCodeCell(0, 2, 3);
    const QString text = TemplateText(styled);
    const QStringList records = SplitTextList(SplitTextList(text, u"\r\n"_s)[0], u"|"_s);
    QVERIFY(records[2].endsWith(u",QR3"_s));
    QCOMPARE(records[2].count(u','), 7);
    for (int c : {0, 1, 3})
        QCOMPARE(records[c].count(u','), 6);

    SheetGrid plain;
    StyleSheet(plain);
    const QString plainText = TemplateText(plain);
    QVERIFY(!plainText.contains(u"QR"_s));
    QCOMPARE(plainText, QString(text).remove(u",QR3"_s));

    // Read back: the code's place and size with every style; the number is the sheet's own.
    SheetGrid sheet;
    sheet.setRowCount(3);
    sheet.setColumnCount(4);
    sheet.setCodeText(u"SD-YGHY-0001"_s);
    QVERIFY(ApplyTemplateText(sheet, text));
    QCOMPARE(sheet.codeCell(), (SheetGrid::CodeCell{0, 2, 3}));
    QCOMPARE(TemplateText(sheet), text);
    QCOMPARE(sheet.pictures().size(), 1);
    QCOMPARE(sheet.pictures()[0].row, 0);
    QCOMPARE(sheet.pictures()[0].column, 2);
    QCOMPARE(sheet.pictures()[0].picture.width(), 17 + 12 + 8);
    QVERIFY(!sheet.codeTooLong());

    // A number the code's version cannot hold: no picture, and the sheet says so.
    sheet.setCodeText(QString(80, u'x'));
    QVERIFY(sheet.pictures().isEmpty());
    QVERIFY(sheet.codeTooLong());

    // A template without a code (every template written before) leaves the sheet without one.
    QVERIFY(ApplyTemplateText(sheet, plainText));
    QVERIFY(!sheet.codeCell().isSet());
    QVERIFY(sheet.pictures().isEmpty());
    QVERIFY(!sheet.codeTooLong());

    // A code field of no version, or of one out of range, is a damaged record: skipped whole.
    SheetGrid damaged;
    damaged.setColumnCount(2);
    QVERIFY(ApplyTemplateText(damaged, u"14,0,X,60,24,0,0,QR|16,1,X,70,30,0,0,QR41|\r\n\r\n3,0\r\n"_s));
    QVERIFY(!damaged.codeCell().isSet());
    QCOMPARE(damaged.fontSize(0, 0), 10);
    QCOMPARE(damaged.fontSize(0, 1), 10);
    QVERIFY(ApplyTemplateText(damaged, u"14,0,X,60,24,0,0,QR2|16,1,X,70,30,0,0|\r\n\r\n3,0\r\n"_s));
    QCOMPARE(damaged.codeCell(), (SheetGrid::CodeCell{0, 0, 2}));
    QCOMPARE(damaged.fontSize(0, 0), 14);
    QCOMPARE(damaged.fontSize(0, 1), 16);
}

void TestSheetCode::codeCellFollowsTheSheet()
{
    SheetGrid sheet;
    StyleSheet(sheet);
    sheet.setCodeCell(1, 2, 2);
    sheet.insertRow({}, 0);
    sheet.insertColumn(0);
    QCOMPARE(sheet.codeCell(), (SheetGrid::CodeCell{2, 3, 2}));
    sheet.deleteRow(0);
    sheet.deleteColumn(0);
    QCOMPARE(sheet.codeCell(), (SheetGrid::CodeCell{1, 2, 2}));
    sheet.insertRow({}, 3); // after it: stays
    QCOMPARE(sheet.codeCell(), (SheetGrid::CodeCell{1, 2, 2}));
    sheet.deleteColumn(2); // its own column goes, and the code with it
    QVERIFY(!sheet.codeCell().isSet());
    sheet.setCodeCell(0, 9, 2); // outside the sheet
    QVERIFY(!sheet.codeCell().isSet());
}

void TestSheetCode::buildersKeepTheNumber()
{
    OrderSheetInput order;
    order.kindIndex = 0;
    order.orderNumber = u"SD-ABC-3"_s + u" (已删除)"_s;
    SheetGrid orderSheet;
    BuildOrderSheet(orderSheet, order);
    QCOMPARE(orderSheet.codeText(), u"SD-ABC-3"_s);

    RequisitionSheetInput requisition;
    requisition.number = u"SD-CKLLD-41"_s;
    SheetGrid requisitionSheet;
    BuildRequisitionSheet(requisitionSheet, requisition);
    QCOMPARE(requisitionSheet.codeText(), u"SD-CKLLD-41"_s);
    // The shipped default template places it at the right end of the title row.
    const std::optional<QString> shipped = ReadTemplateFile(
        QStringLiteral(FENESTRIX_SOURCE_DIR "/resources/programdir/PrintTemplate/Default.prnttp"), DefaultTemplateKey);
    QVERIFY(shipped);
    QVERIFY(ApplyTemplateText(requisitionSheet, *shipped));
    QCOMPARE(requisitionSheet.codeCell(), (SheetGrid::CodeCell{0, 0, 2}));
    QCOMPARE(requisitionSheet.pictures().size(), 1);
}

QTEST_MAIN(TestSheetCode)
#include "tst_sheetcode.moc"
