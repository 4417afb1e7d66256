// Sheets exported as PDF read back with pdftotext as exactly the texts they show: order numbers
// with their digits, Han characters rather than the radicals that share their glyphs, full-width
// punctuation; a character no font has reads as U+FFFD instead of disappearing.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/sheetlines.h"
#include "support/windows.h"
#include "printing/printdesigner.h"
#include "printing/printtemplate.h"
#include "printing/sheetbuilders.h"
#include "ui/appcontext.h"
#include "ui/sheetpdf.h"

using namespace Qt::StringLiterals;

namespace {

const QString ShippedTemplate = QStringLiteral(FENESTRIX_SOURCE_DIR "/resources/programdir/PrintTemplate/Default.prnttp");

// pdftotext's output split into the lines it drew, beside whatever it wrote to standard error; the
// tests require that error text to be empty.
struct TextRead
{
    QStringList lines;
    QString errors;
};

/// The text of a PDF in drawing order (pdftotext -raw), one line per line drawn.
TextRead ReadPdfText(const QString &pdf)
{
    QProcess reader;
    // -raw keeps the order in which text was drawn rather than regrouping it by position, -enc
    // UTF-8 matches the fromUtf8 decoding below, and "-" sends the text to standard output.
    reader.start(u"pdftotext"_s, {u"-raw"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    reader.waitForFinished(60000);
    TextRead read;
    read.errors = QString::fromUtf8(reader.readAllStandardError()).trimmed();
    for (const QString &line : QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n')) {
        // pdftotext ends each page with a form feed; it is stripped so it neither sticks to a line
        // nor forms one, and empty lines are then dropped, so blank cells leave no entries.
        const QString kept = QString(line).remove(u'\f');
        if (!kept.isEmpty())
            read.lines << kept;
    }
    return read;
}

// Renders a PDF at 72 dpi to stem.png (-singlefile keeps the name without a page suffix) and loads
// it; the image is null when pdftoppm wrote nothing.
QImage RenderPdf(const QString &pdf, const QString &stem)
{
    QProcess render;
    render.start(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"72"_s, u"-singlefile"_s, pdf, stem});
    render.waitForFinished(60000);
    return QImage(stem + u".png"_s);
}

} // namespace

class TestSheetPdf final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void textReadsBack_data();
    void textReadsBack();
    void orderSheetReadsBack();
    void correctionKeepsThePicture();
    void otherFilesStayAsTheyAre();

private:
    // Replaced in init before each test, so the previous test's directory and its files are
    // removed then.
    std::unique_ptr<QTemporaryDir> m_dir;
    AppContext m_context;
};

void TestSheetPdf::initTestCase()
{
    // Only pdftotext is checked here, although correctionKeepsThePicture also runs pdftoppm.
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "the PDF checks need poppler-utils (scripts/deps.sh installs it)");
}

// Runs before each test: a fresh directory as the program directory, the company name, and a
// PrintTemplate folder holding a copy of the shipped template at DefaultTemplatePath, so every
// test starts from the same files.
void TestSheetPdf::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_context = AppContext{};
    m_context.programDir = m_dir->path();
    m_context.config.LtdName = u"华南门窗有限公司"_s;
    QDir(m_dir->path()).mkpath(u"PrintTemplate"_s);
    QFile::copy(ShippedTemplate, DefaultTemplatePath(m_dir->path()));
}

void TestSheetPdf::textReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read");
    // Most rows expect the text back unchanged; the lambda fills both columns with it.
    const auto same = [](const char *name, const QString &text) { QTest::newRow(name) << text << text; };
    same("letters and digits", u"GC60 A1001 KC-60"_s);
    same("order number", u"SD-PRINT-1"_s);
    same("digits after a hyphen", u"HG-01"_s);
    same("digits alone", u"12345 2026-05-06 07:08:09"_s);
    same("decimals", u"163.68 5.8 0.001"_s);
    same("ideographs that share glyphs with radicals", u"工程名称 目 厂 日 金 长 门 力 言 马"_s);
    same("full-width punctuation", u"订单备注：周五前到货，（急）。“白色”！"_s);
    same("mixed in one cell", u"型材编号 壁厚要求(mm) 6063-T5 窗框KC60"_s);
    same("Latin ligature pairs", u"office fluff ffi"_s);
    same("an emoji from a fallback font", u"执手😀到货"_s);
    // The nazar amulet is in none of the fonts scripts/deps.sh installs: drawn as the
    // missing-character box, read as the replacement character, never as nothing.
    QTest::newRow("a character no font has") << u"A\U0001F9FFB"_s << u"A\uFFFDB"_s;
}

void TestSheetPdf::textReadsBack()
{
    QFETCH(QString, text);
    QFETCH(QString, read);
    // The same text in the sheet's three faces: the body, bold, and the Kai title face.
    PrintDesignerWindow designer(m_context, SheetKind::Order);
    SheetGrid &sheet = designer.sheet();
    sheet.setRowCount(3);
    // Wide enough that every text here stays on one line, so each of the three rows reads back as
    // exactly one line.
    sheet.setColumnWidth(0, 700);
    for (int row = 0; row < 3; ++row) {
        sheet.setRowHeight(row, 50);
        sheet.setText(row, 0, text);
    }
    sheet.setFontStyle(CellRange(1, 0), CellFontStyle::Bold);
    sheet.setFontFace(CellRange(2, 0), u"楷体"_s);
    sheet.setFontSize(CellRange(2, 0), 22);

    const QString pdf = m_dir->filePath(u"text.pdf"_s);
    QVERIFY(designer.writePdf(pdf));
    const TextRead back = ReadPdfText(pdf);
    QVERIFY2(back.errors.isEmpty(), qPrintable(back.errors));
    // An exact comparison: a lost digit, a radical in place of an ideograph, a split ligature or a
    // dropped character changes a line and fails the row.
    QCOMPARE(back.lines, (QStringList{read, read, read}));
}

void TestSheetPdf::orderSheetReadsBack()
{
    // A whole order sheet as the order page prints it: every text of it is found in the PDF.
    OrderSheetInput in;
    in.companyName = u"华南门窗有限公司"_s;
    in.kindIndex = 0;
    in.kindText = u"铝合金型材订单"_s;
    in.project = u"工程名称测试"_s;
    in.itemName = u"3号楼"_s;
    in.orderNumber = u"SD-GCMC-1001"_s;
    in.supplier = u"坚美"_s;
    in.orderDate = u"2026-05-06"_s;
    in.colorCode = u"RAL9016"_s;
    in.address = u"广州市天河区黄埔大道西100号"_s;
    in.remarks = u"周五前到货，卸货前电话通知。"_s;
    // A first row holding only "标识", then 30 item rows of 11 fields each.
    QList<QStringList> rows = {{u"标识"_s}};
    for (int i = 1; i <= 30; ++i)
        rows.append({QString::number(i), u"窗框%1"_s.arg(i), u"GC60-%1"_s.arg(i), u"1.4"_s, u"6"_s, u"10"_s, u"2"_s,
                     u"12"_s, u"1.5"_s, u"108"_s, u"A%1"_s.arg(1000 + i)});
    in.lines = SheetLines(rows);
    PrintDesignerWindow designer(m_context, SheetKind::Order);
    BuildOrderSheet(designer.sheet(), in);
    // Called after the sheet is built and before writePdf, in that order.
    designer.finishOpening();
    const QString pdf = m_dir->filePath(u"order.pdf"_s);
    QVERIFY(designer.writePdf(pdf));
    const TextRead back = ReadPdfText(pdf);
    QVERIFY2(back.errors.isEmpty(), qPrintable(back.errors));
    // Joined into one text and searched by substring, so only presence is checked, not where or in
    // what order the parts appear.
    const QString all = back.lines.join(u'\n');
    const SheetGrid &sheet = designer.sheet();
    for (int r = 0; r < sheet.rowCount(); ++r) {
        for (int c = 0; c < sheet.columnCount(); ++c) {
            // A cell's text may hold several lines separated by CRLF; each non-empty line must be
            // found on its own.
            for (const QString &part : sheet.text(r, c).split(u"\r\n"_s, Qt::SkipEmptyParts))
                QVERIFY2(all.contains(part), qPrintable(u"(%1,%2) %3"_s.arg(r).arg(c).arg(part)));
        }
    }
}

void TestSheetPdf::correctionKeepsThePicture()
{
    // The maps are all that changes: the page looks the same before and after.
    SheetGrid sheet;
    sheet.setRowCount(2);
    sheet.setColumnCount(2);
    sheet.setColumnWidth(0, 300);
    sheet.setColumnWidth(1, 300);
    sheet.setText(0, 0, u"工程名称 GC60"_s);
    sheet.setText(0, 1, u"目 厂 日😀"_s);
    sheet.setText(1, 0, u"SD-PRINT-1"_s);
    sheet.setFontFace(CellRange(1, 1), u"楷体"_s);
    sheet.setText(1, 1, u"华南门窗 HG-01"_s);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives only inside this block, so it is destroyed before buffer.data() is
        // read.
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        // The sheet fits on one page; PaintSheet returns the number of pages it painted.
        QCOMPARE(PaintSheet(writer, sheet.cells(), sheet.pageSettings()), 1);
    }
    const QByteArray corrected = CorrectPdfTextMaps(buffer.data(), SheetShownTexts(sheet.cells()));
    // The bytes must differ, otherwise the pixel and text checks below would show nothing about
    // the correction.
    QVERIFY(corrected != buffer.data());
    const auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile file(m_dir->filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    };
    const QString before = write(u"before.pdf"_s, buffer.data());
    const QString after = write(u"after.pdf"_s, corrected);
    const QImage a = RenderPdf(before, m_dir->filePath(u"before"_s));
    const QImage b = RenderPdf(after, m_dir->filePath(u"after"_s));
    QVERIFY(!a.isNull());
    // Both files are rendered alike, so equal images mean the correction left the drawing
    // untouched; the null check keeps two failed renders from passing as equal.
    QCOMPARE(a, b);
    // One line per sheet row, its two cells' texts joined by a space, emoji included.
    QCOMPARE(ReadPdfText(after).lines, (QStringList{u"工程名称 GC60 目 厂 日😀"_s, u"SD-PRINT-1 华南门窗 HG-01"_s}));
}

void TestSheetPdf::otherFilesStayAsTheyAre()
{
    // One shown text is enough: none of these inputs should be touched, whatever the texts are.
    const QList<ShownText> shown = {{u"工"_s, QFont()}};
    // Each input must come back byte for byte: empty, not a PDF, a startxref of 99 pointing past
    // the file's end, and a startxref of 9, which lands just after "%PDF-1.4\n" on an xref table
    // with only the free object 0 and an empty trailer.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("not a pdf"), QByteArray("%PDF-1.4\nstartxref\n99\n%%EOF\n"),
                                    QByteArray("%PDF-1.4\nxref\n0 1\n0000000000 65535 f \ntrailer\n<<>>\nstartxref\n9\n%%EOF\n")})
        QCOMPARE(CorrectPdfTextMaps(bytes, shown), bytes);
}

QTEST_MAIN(TestSheetPdf)
#include "tst_sheetpdf.moc"
