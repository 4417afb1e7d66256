// Print template files: DES framing, reading damaged files, applying a styling by position.
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/sheetlines.h"
#include "support/windows.h"
#include "base/appconfig.h"
#include "base/inifile.h"
#include "base/texthelpers.h"
#include "printing/printtemplate.h"
#include "printing/sheetbuilders.h"
#include "printing/sheetgrid.h"

using namespace Qt::StringLiterals;

namespace {

/// A sheet of rows x columns with a different look in every cell.
void StyleEveryCell(SheetGrid &sheet, int rows, int columns)
{
    // Row and column counts are set first so that every per-cell setter below addresses an
    // existing cell.
    sheet.setRowCount(rows);
    sheet.setColumnCount(columns);
    for (int r = 0; r < rows; ++r) {
        // Each row gets its own height (20, 21, …), so a template that swapped rows would no
        // longer compare equal.
        sheet.setRowHeight(r, 20 + r);
        for (int c = 0; c < columns; ++c) {
            const CellRange cell(r, c);
            sheet.setText(r, c, u"%1/%2"_s.arg(r).arg(c));
            // Font sizes cycle through 8..27 and styles through 0..15, so neighbouring cells never
            // share both.
            sheet.setFontSize(cell, 8 + (r + c) % 20);
            sheet.setFontStyle(cell, (r * columns + c) % 16);
            // The face cycles through three values, one of them empty, so an empty face field is
            // round-tripped as well.
            sheet.setFontFace(cell, (r + c) % 3 == 0 ? u"楷体"_s : (r + c) % 3 == 1 ? u"Noto Sans CJK SC"_s : QString());
            sheet.setBackColor(cell, RgbNumber(r * 10, c * 20, 255 - r));
            sheet.setTextColor(cell, RgbNumber(c, r, 7));
        }
    }
    for (int c = 0; c < columns; ++c)
        sheet.setColumnWidth(c, 40 + 3 * c);
    sheet.setLineWidth(2);
    sheet.setLineColor(RgbNumber(10, 20, 30));
}

/// Everything a template carries, cell by cell, plus texts and merges that it must not touch.
QStringList Look(const SheetGrid &sheet)
{
    // Each cell gives one string: seven style fields (size, style, face, column width, row height,
    // back colour, text colour), then its text and the right edge of its merge. applyByPosition
    // splits on these positions.
    QStringList look;
    for (int r = 0; r < sheet.rowCount(); ++r) {
        for (int c = 0; c < sheet.columnCount(); ++c) {
            look << u"%1,%2,%3,%4,%5,%6,%7,%8,%9"_s.arg(sheet.fontSize(r, c))
                        .arg(sheet.fontStyle(r, c))
                        .arg(sheet.fontFace(r, c))
                        .arg(sheet.columnWidth(c))
                        .arg(sheet.rowHeight(r))
                        .arg(sheet.backColor(r, c))
                        .arg(sheet.textColor(r, c))
                        .arg(sheet.text(r, c))
                        .arg(sheet.cells().mergedRange(r, c).right);
        }
    }
    // The line width and colour entry goes last, so entry r * columns + c still maps to cell (r,
    // c).
    look << u"%1,%2"_s.arg(sheet.lineWidth()).arg(sheet.lineColor());
    return look;
}

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class TestPrintTemplate final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void knownAnswer();
    void framing_data();
    void framing();
    void refusedBytes_data();
    void refusedBytes();
    void roundTrip();
    void applyByPosition();
    void damagedTexts_data();
    void damagedTexts();
    void filesThatAreRefused();
    void keyFromSettings();
    void shippedDefaultTemplate();
};

// The expected key and ciphertext are fixed vectors, so any change to how the password becomes a
// key, how bytes are framed or which cipher mode is used fails here first.
void TestPrintTemplate::knownAnswer()
{
    // Made with OpenSSL's DES-ECB from the key below: the password's bytes folded into 8 and each
    // byte's bits reversed.
    const DesKey key = DeriveTemplateKey(DefaultTemplateKey);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.data()), 8), Hex("c010a6406800d856"));
    // 9 bytes framed as 4 + 9 + 3 zero bytes.
    const QByteArray encrypted = EncryptTemplateBytes("ABCDEFGHI", DefaultTemplateKey);
    // Sixteen bytes are two DES blocks, the 4 + 9 + 3 frame described above.
    QCOMPARE(encrypted, Hex("bbbc26adff19658d98e516dfbb5a3f18"));
    // Decryption reads the length back from the frame and returns exactly the 9 payload bytes,
    // dropping the 3 pad bytes.
    QCOMPARE(DecryptTemplateBytes(encrypted, DefaultTemplateKey), QByteArray("ABCDEFGHI"));
    // A frame whose length prefix is 0x33323130 ("0123") does not fit 16 bytes: refused.
    QCOMPARE(DecryptTemplateBytes(Hex("a19fe106d7f81096cdce6b55b49ffb65"), DefaultTemplateKey), QByteArray());
}

// The encrypted size is 4 + length rounded up to a multiple of 8: 1 gives 5 and then 8, 4 gives 8
// with no padding, 5 gives 9 and then 16, 12 gives 16, and 1000 gives 1004 and then 1008.
void TestPrintTemplate::framing_data()
{
    QTest::addColumn<int>("plainLength");
    QTest::addColumn<int>("encryptedLength");
    QTest::newRow("1 byte") << 1 << 8;
    QTest::newRow("4 bytes fill one block") << 4 << 8;
    QTest::newRow("5 bytes") << 5 << 16;
    QTest::newRow("9 bytes") << 9 << 16;
    QTest::newRow("12 bytes") << 12 << 16;
    QTest::newRow("1000 bytes") << 1000 << 1008;
}

void TestPrintTemplate::framing()
{
    QFETCH(int, plainLength);
    QFETCH(int, encryptedLength);
    QByteArray plain(plainLength, 'x');
    plain[plainLength - 1] = '\0'; // zero bytes inside the text survive the padding
    // A password other than the default shows that the frame size does not depend on the key.
    const QByteArray encrypted = EncryptTemplateBytes(plain, u"another key"_s);
    QCOMPARE(encrypted.size(), encryptedLength);
    QCOMPARE(DecryptTemplateBytes(encrypted, u"another key"_s), plain);
}

void TestPrintTemplate::refusedBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Thirty bytes frame to 34 and then pad to 40, so each row below damages a valid 40-byte file
    // in one way.
    const QByteArray good = EncryptTemplateBytes(QByteArray(30, 'a'), DefaultTemplateKey);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a multiple of 8") << good.left(good.size() - 3);
    // The 32 bytes left are still whole blocks, but the frame's length asks for more than they
    // hold.
    QTest::newRow("cut by a block") << good.left(good.size() - 8);
    // An extra whole block must also be refused, so the block count has to match the stored
    // length, not just have room for it.
    QTest::newRow("one block more") << good + good.left(8);
    // Padded to 40 bytes so it passes the block-size check and has to be refused after decryption.
    QTest::newRow("plain text") << QByteArray("12,0,,60,24,16777215,0|\r\n\r\n1,0\r\n").leftJustified(40, ' ');
    QTest::newRow("other password") << EncryptTemplateBytes(QByteArray(30, 'a'), u"LKEFTPMDOC DBPV,"_s);
    // Framing zero bytes gives one 8-byte block; since an empty result means refusal, this row
    // only checks that the output is empty.
    QTest::newRow("zero length") << EncryptTemplateBytes(QByteArray(), DefaultTemplateKey);
}

void TestPrintTemplate::refusedBytes()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(DecryptTemplateBytes(bytes, DefaultTemplateKey), QByteArray());
}

void TestPrintTemplate::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"look.prnttp"_s);
    SheetGrid styled;
    // The sheet is 12 × 11 with one merge, enough to catch rows and columns being swapped when the
    // template is applied.
    StyleEveryCell(styled, 12, 11);
    styled.merge(CellRange(3, 2, 4, 5));
    QVERIFY(SaveTemplateFile(path, styled, DefaultTemplateKey));

    // A sheet of the same shape with the builder's look gets every style back, and keeps its
    // own texts and merges.
    SheetGrid target;
    // The target gets the same texts, merges and shape, so after loading, any difference in Look
    // can only come from styling.
    StyleEveryCell(target, 12, 11);
    target.merge(CellRange(3, 2, 4, 5));
    for (int r = 0; r < 12; ++r) {
        for (int c = 0; c < 11; ++c) {
            // Every font size and back colour is overwritten, and the line width below is changed
            // too, so the load has something to restore.
            target.setFontSize(CellRange(r, c), 30);
            target.setBackColor(CellRange(r, c), 0);
        }
    }
    target.setLineWidth(5);
    QVERIFY(LoadTemplateFile(path, target, DefaultTemplateKey));
    // Look also compares texts and merge edges, which shows that loading restyles the cells
    // without rewriting their content.
    QCOMPARE(Look(target), Look(styled));

    // The text itself: 12 row lines of 11 records, an empty line, the trailer.
    const QString text = *ReadTemplateFile(path, DefaultTemplateKey);
    const QStringList lines = SplitTextList(text, u"\r\n"_s);
    // Twelve row lines, one empty line and the trailer make 14.
    QCOMPARE(lines.size(), 14);
    // Each of the 11 records ends in '|', so a row line holds exactly 11 bars.
    QCOMPARE(lines[0].count(u'|'), 11);
    QVERIFY(lines[0].endsWith(u'|'));
    QCOMPARE(lines[12], QString());
    // The trailer is the line width (2) followed by the line colour set in StyleEveryCell.
    QCOMPARE(lines[13], u"2,1971210"_s);
    // Cell (0,0) gives size 8, style 0, face 楷体, column width 40, row height 20, then its back and
    // text colours.
    QVERIFY(lines[0].startsWith(u"8,0,楷体,40,20,"_s + QString::number(RgbNumber(0, 0, 255)) + u",458752|"_s));
}

void TestPrintTemplate::applyByPosition()
{
    // A template of 3 rows and 2 columns restyles only those on a larger sheet.
    SheetGrid small;
    StyleEveryCell(small, 3, 2);
    // TemplateText yields the plain template text with no file or encryption, so ApplyTemplateText
    // can be tested directly.
    const QString text = TemplateText(small);

    SheetGrid sheet;
    StyleEveryCell(sheet, 5, 4);
    const QStringList before = Look(sheet);
    QVERIFY(ApplyTemplateText(sheet, text));
    const QStringList after = Look(sheet);
    // Applying a template never changes the sheet's shape.
    QCOMPARE(sheet.rowCount(), 5);
    QCOMPARE(sheet.columnCount(), 4);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 4; ++c) {
            const int i = r * 4 + c;
            // The small sheet has 2 columns, so its entry for cell (r, c) is at r * 2 + c; only
            // the seven style fields are compared.
            if (r < 3 && c < 2)
                QCOMPARE(after[i].section(u',', 0, 6), Look(small)[r * 2 + c].section(u',', 0, 6));
            else if (r >= 3 && c >= 2)
                QCOMPARE(after[i], before[i]);
            // For every cell, field 7 onward (text and merge edge) must be unchanged.
            QCOMPARE(after[i].section(u',', 7), before[i].section(u',', 7)); // texts and merges kept
        }
    }
    QCOMPARE(sheet.lineWidth(), 2);

    // A larger template onto a smaller sheet: the extra rows and columns are ignored.
    SheetGrid big;
    StyleEveryCell(big, 6, 6);
    SheetGrid tiny;
    // A default SheetGrid is 1 × 1, so only cell (0,0) takes the 6 × 6 template's style.
    QVERIFY(ApplyTemplateText(tiny, TemplateText(big)));
    QCOMPARE(tiny.rowCount(), 1);
    QCOMPARE(tiny.columnCount(), 1);
    QCOMPARE(tiny.fontSize(0, 0), big.fontSize(0, 0));
}

void TestPrintTemplate::damagedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<int>("size00");
    QTest::addColumn<int>("size01");
    QTest::addColumn<int>("lineWidth");
    // Records with a face holding "," or with a field missing are skipped; the others apply.
    QTest::newRow("face with a comma") << u"14,0,A,B,60,24,0,0|16,1,X,70,30,0,0|\r\n\r\n3,0\r\n"_s << true << 10 << 16 << 3;
    QTest::newRow("six fields") << u"14,0,X,60,24,0|16,1,X,70,30,0,0|\r\n\r\n3,0\r\n"_s << true << 10 << 16 << 3;
    // Leading digits are read and the rest is ignored: 14pt gives 14 and 2x gives 2. With only one
    // record, (0,1) keeps 10.
    QTest::newRow("numbers read as atoi") << u"14pt,1,X,60px,24,0,0|\r\n\r\n2x,0\r\n"_s << true << 14 << 10 << 2;
    // Damage to the structure (a cut line, no trailer or a short trailer) refuses the whole text
    // and leaves the sheet at size 10 and line width 1, while a bad record only skips itself.
    QTest::newRow("cut inside a row line") << u"14,0,X,60,24,0,0|16,1,X,70,30"_s << false << 10 << 10 << 1;
    QTest::newRow("no trailer") << u"14,0,X,60,24,0,0|\r\n"_s << false << 10 << 10 << 1;
    QTest::newRow("one-field trailer") << u"14,0,X,60,24,0,0|\r\n\r\n3\r\n"_s << false << 10 << 10 << 1;
    QTest::newRow("empty") << QString() << false << 10 << 10 << 1;
    // Sizes no page can draw are brought into range when read.
    QTest::newRow("huge sizes clamped") << u"2147483647,0,X,99999999,99999999,0,0|-5,0,X,-70,-30,0,0|\r\n\r\n"
                                           u"9999999999,0\r\n"_s
                                        << true << TemplateLimits::MaxFontSize << 10 << TemplateLimits::MaxLineWidth;
}

void TestPrintTemplate::damagedTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, applied);
    QFETCH(int, size00);
    QFETCH(int, size01);
    QFETCH(int, lineWidth);
    SheetGrid sheet;
    // Two columns on the default single row, so records 0 and 1 map to cells (0,0) and (0,1).
    sheet.setColumnCount(2);
    QCOMPARE(ApplyTemplateText(sheet, text), applied);
    QCOMPARE(sheet.fontSize(0, 0), size00);
    QCOMPARE(sheet.fontSize(0, 1), size01);
    QCOMPARE(sheet.lineWidth(), lineWidth);
    // Whatever a record holds, widths and heights read back within 0..MaxCellExtent.
    QVERIFY(sheet.columnWidth(0) >= 0 && sheet.columnWidth(0) <= TemplateLimits::MaxCellExtent);
    QVERIFY(sheet.columnWidth(1) >= 0 && sheet.rowHeight(0) >= 0 && sheet.rowHeight(0) <= TemplateLimits::MaxCellExtent);
}

void TestPrintTemplate::filesThatAreRefused()
{
    QTemporaryDir dir;
    SheetGrid styled;
    StyleEveryCell(styled, 4, 3);
    const QString good = dir.filePath(u"good.prnttp"_s);
    QVERIFY(SaveTemplateFile(good, styled, DefaultTemplateKey));
    QFile file(good);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile out(dir.filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(content);
        return dir.filePath(name);
    };
    SheetGrid sheet;
    StyleEveryCell(sheet, 4, 3);
    // Size 33 over the whole 4 × 3 sheet makes its state differ from the saved template, so a
    // partial load would show in Look.
    sheet.setFontSize(CellRange(0, 0, 3, 2), 33);
    const QStringList before = Look(sheet);
    // Missing, empty, cut to a non-multiple of 8, cut by one block, and unencrypted GBK text.
    for (const QString &path : {dir.filePath(u"missing.prnttp"_s), write(u"empty.prnttp"_s, {}),
                                write(u"cut.prnttp"_s, bytes.left(bytes.size() - 5)),
                                write(u"short.prnttp"_s, bytes.left(bytes.size() - 8)),
                                write(u"plain.prnttp"_s, ToGbk(TemplateText(styled)))}) {
        QVERIFY2(!LoadTemplateFile(path, sheet, DefaultTemplateKey), qPrintable(path));
        // A refused file must leave the sheet exactly as it was.
        QCOMPARE(Look(sheet), before);
    }
    QVERIFY(!LoadTemplateFile(good, sheet, u"another"_s));
    QCOMPARE(Look(sheet), before);

    // Oversized: refused unread.
    const QString huge = dir.filePath(u"huge.prnttp"_s);
    QFile big(huge);
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Resizing makes a file 8 bytes over the limit without writing its content; it is refused by
    // size before it is read.
    QVERIFY(big.resize(MaxTemplateFileSize + 8));
    big.close();
    QVERIFY(!ReadTemplateFile(huge, DefaultTemplateKey));

    // A FIFO nobody writes to and an endless device are refused at once, unread.
    const QString fifo = dir.filePath(u"fifo.prnttp"_s);
    // Opening a FIFO for reading with no writer blocks, so this check only returns if the FIFO is
    // rejected before it is opened.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!ReadTemplateFile(fifo, DefaultTemplateKey));
    const QString device = dir.filePath(u"zero.prnttp"_s);
    // A link to /dev/zero never reaches end of file, so reading it to the end would not finish.
    QVERIFY(QFile::link(u"/dev/zero"_s, device));
    QVERIFY(!LoadTemplateFile(device, sheet, DefaultTemplateKey));
    QCOMPARE(Look(sheet), before);

    // A file that cannot be written is reported as such.
    QVERIFY(!SaveTemplateFile(dir.filePath(u"no/such/folder/x.prnttp"_s), styled, DefaultTemplateKey));
}

void TestPrintTemplate::keyFromSettings()
{
    QTemporaryDir dir;
    // An empty directory has no settings file, so the default key is used.
    QCOMPARE(LoadAppConfig(dir.path()).TemplateKey, DefaultTemplateKey);
    IniFile(ConfigFiles::sysConfigPath(dir.path())).setValue(u"Config"_s, u"TemplateKey"_s, u"店里的钥匙"_s);
    const QString key = LoadAppConfig(dir.path()).TemplateKey;
    QCOMPARE(key, u"店里的钥匙"_s);
    const QByteArray encrypted = EncryptTemplateBytes("styling", key);
    QCOMPARE(DecryptTemplateBytes(encrypted, key), QByteArray("styling"));
    // Bytes made with the configured key are refused with the default key.
    QCOMPARE(DecryptTemplateBytes(encrypted, DefaultTemplateKey), QByteArray());
}

void TestPrintTemplate::shippedDefaultTemplate()
{
    // The template shipped beside the program reads with the default password and restyles the
    // order sheet without touching its shape.
    const QString path = QStringLiteral(FENESTRIX_SOURCE_DIR "/resources/programdir/PrintTemplate/Default.prnttp");
    const std::optional<QString> text = ReadTemplateFile(path, DefaultTemplateKey);
    QVERIFY(text);
    OrderSheetInput in;
    in.kindIndex = 0;
    in.kindText = u"铝合金型材订单"_s;
    in.lines = SheetLines({{u"标识"_s}, {u"1"_s, u"窗框"_s, u"A"_s, u"1.4"_s, u"6"_s, u"10"_s, u"2"_s, u"12"_s, u"1.5"_s}});
    SheetGrid sheet;
    // One data line of 6 m × 1.5 kg/m with 10 + 2 pieces; its weight, 108, must survive the
    // template.
    BuildOrderSheet(sheet, in);
    const int rows = sheet.rowCount();
    QVERIFY(ApplyTemplateText(sheet, *text));
    QCOMPARE(sheet.rowCount(), rows);
    QCOMPARE(sheet.columnCount(), 11);
    QCOMPARE(sheet.text(6, 9), u"108"_s);
}

QTEST_MAIN(TestPrintTemplate)
#include "tst_printtemplate.moc"
