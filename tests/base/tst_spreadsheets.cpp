// Reading and writing spreadsheets: the clipboard's blocks, the heading's columns, workbooks
// written by real office programs (tests/data/spreadsheets, made by make-fixtures.sh), files
// refused with their reason, and what an export writes read back, by us and by LibreOffice.
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include "base/columnmatch.h"
#include "base/importplan.h"
#include "base/sheetexport.h"
#include "base/spreadsheetreader.h"
#include "base/textblock.h"
#include "base/texthelpers.h"

using namespace Qt::StringLiterals;

namespace {

// FENESTRIX_SOURCE_DIR is a string literal pasted in front of the fixture folder at compile time.
QString fixture(const QString &name)
{
    return QStringLiteral(FENESTRIX_SOURCE_DIR "/tests/data/spreadsheets/") + name;
}

// Each target has a number, a title, further names a heading may use, and a value kind;
// MatchHeading reports positions in this list, not the numbers in the first field.
const QList<TargetColumn> Targets = {
    {1, u"型材名称"_s, {u"名称"_s}, ValueKind::Text},
    {2, u"型材编号"_s, {u"编号"_s}, ValueKind::Text},
    {3, u"壁厚要求(mm)"_s, {u"壁厚"_s}, ValueKind::Number},
    {4, u"订货规格"_s, {u"规格"_s}, ValueKind::Number},
    {5, u"订货数量"_s, {u"数量"_s}, ValueKind::Quantity},
    {6, u"加订数量"_s, {u"加订"_s}, ValueKind::Quantity},
    {10, u"备注"_s, {}, ValueKind::Text},
};

/// Writes a zip of the given entries with libzip.
bool writeZip(const QString &path, const QList<std::pair<QString, QByteArray>> &entries)
{
    int error = 0;
    // ZIP_TRUNCATE replaces an existing file of the same name.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto &[name, data] : entries) {
        // With freep 0 libzip neither copies nor frees the buffer, so each entry's bytes must stay
        // alive until zip_close; they do, since entries outlives this function's body.
        zip_source_t *src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            // On failure the source is freed and the archive discarded, so nothing is written to
            // disk.
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    // libzip writes the archive only at zip_close, so its result decides whether the file was
    // written.
    return zip_close(z) == 0;
}

// The smallest set of package parts the refusal rows need: content types, a root relationship to
// the workbook, a workbook with one sheet, and workbook relationships to sheet1 and sharedStrings.
const QByteArray ContentTypes = R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
const QByteArray RootRels = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const QByteArray Workbook = R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const QByteArray WorkbookRels = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";

// On Linux ru_maxrss is in kilobytes, so multiplying by 1024 gives bytes; it is the peak of the
// whole process so far, not of one test.
qint64 peakMemoryBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace

class TestSpreadsheets final : public QObject
{
    Q_OBJECT

private slots:
    void delimitedText_data();
    void delimitedText();
    void htmlTable();
    void headingNamesColumns();
    void officeWorkbooks_data();
    void officeWorkbooks();
    void csvEncodings_data();
    void csvEncodings();
    void dateSerials_data();
    void dateSerials();
    void refusals_data();
    void refusals();
    void millionRowsRefusedInBoundedMemory();
    void exportWritesValues();
    void exportRoundTrip();
    void exportOpensInLibreOffice();
    void rememberedMappings();

private:
    // One folder is shared by every test in the run, so each test gives its files different names.
    QTemporaryDir m_dir;
};

void TestSpreadsheets::delimitedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<TextBlock>("rows");
    // CR LF and a final break end rows without adding an empty last row.
    QTest::newRow("tabs, CR LF, final break") << u"a\tb\r\nc\td\r\n"_s << QChar(u'\t')
                                              << TextBlock{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}};
    // A leading and a trailing separator each give an empty cell.
    QTest::newRow("empty cells kept") << u"\tb\t\n"_s << QChar(u'\t') << TextBlock{{u""_s, u"b"_s, u""_s}};
    // Inside quotes a break and a tab stay part of the cell, and a doubled quote becomes one
    // quote.
    QTest::newRow("quoted cell with break and tab")
        << u"\"两行\n\"\"备注\"\"\"\tx\n"_s << QChar(u'\t') << TextBlock{{u"两行\n\"备注\""_s, u"x"_s}};
    // A quote that does not open a cell is plain text.
    QTest::newRow("lone quote is text") << u"5\" 管\t2\n"_s << QChar(u'\t') << TextBlock{{u"5\" 管"_s, u"2"_s}};
    // A quote that never closes is kept as text, and the separator after it still splits the cell.
    QTest::newRow("unclosed quote is text") << u"\"abc\tx"_s << QChar(u'\t') << TextBlock{{u"\"abc"_s, u"x"_s}};
    QTest::newRow("csv") << u"a,\"b,c\",d\r\n"_s << QChar(u',') << TextBlock{{u"a"_s, u"b,c"_s, u"d"_s}};
    // A last line without a break is still a row.
    QTest::newRow("no final break") << u"a\nb"_s << QChar(u'\t') << TextBlock{{u"a"_s}, {u"b"_s}};
}

void TestSpreadsheets::delimitedText()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(TextBlock, rows);
    QCOMPARE(ParseDelimitedText(text, separator), rows);
}

void TestSpreadsheets::htmlTable()
{
    // The shape LibreOffice Calc puts on the clipboard (shortened), with a heading, a spanned
    // cell, a break inside a cell, entities and a second table that is not read.
    const QString html = uR"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">
<html><head><meta http-equiv="content-type" content="text/html; charset=utf-8"/><style type="text/css">
td { font-family:"Liberation Sans" }</style></head><body>
<table cellspacing="0" border="0"><colgroup width="85"></colgroup>
<tr><td height="17" align="left">名称</td><td align="left">编号</td><td>数量</td></tr>
<tr><td align="left">平开&nbsp;窗框</td><td align="left">GR&#45;60A</td><td sdval="12" sdnum="2052;">12</td></tr>
<tr><td colspan=2 align="left"><font face="x">合&amp;并</font></td><td>3</td></tr>
<tr><td>两行<br>备注</td><td></td><td><p>7</p></td></tr>
</table><table><tr><td>别的</td></tr></table></body></html>)"_s;
    // The spanned cell is followed by an empty cell; &nbsp; becomes a plain space, &#45; a hyphen,
    // <br> a line break, inner tags are dropped, and the second table is not read.
    const TextBlock expected = {{u"名称"_s, u"编号"_s, u"数量"_s},
                                {u"平开 窗框"_s, u"GR-60A"_s, u"12"_s},
                                {u"合&并"_s, u""_s, u"3"_s},
                                {u"两行\n备注"_s, u""_s, u"7"_s}};
    QCOMPARE(ParseHtmlTable(html), expected);
    QVERIFY(ParseHtmlTable(u"<p>no table</p>"_s).isEmpty());
}

void TestSpreadsheets::headingNamesColumns()
{
    // By title or another name, brackets, blanks and colons not counting; each target once.
    QCOMPARE(MatchHeading({u"名称"_s, u" 壁厚（mm）"_s, u"数量:"_s, u"颜色"_s, u"型材名称"_s}, Targets),
             (QList<int>{0, 2, 4, -1, -1}));
    // Two cells naming targets make a heading; a row of data names none.
    QVERIFY(IsHeadingRow({u"名称"_s, u"编号"_s, u"颜色"_s}, Targets));
    QVERIFY(!IsHeadingRow({u"平开窗框"_s, u"GR-60A"_s, u"12"_s}, Targets));
    // A title above the heading is passed over.
    const TextBlock sheet = {{u"幸福家园 订货单"_s}, {}, {u""_s, u"名称"_s, u"编号"_s, u"数量"_s}, {u""_s, u"窗"_s, u"A"_s, u"1"_s}};
    // Row 0 is a title and row 1 is empty, so the heading is row 2.
    QCOMPARE(FindHeadingRow(sheet, Targets), 2);
    const ImportMapping m = GuessImportMapping(sheet, Targets);
    // One entry per sheet column: the empty heading cell gives -1, the others point to targets 0,
    // 1 and 4.
    QCOMPARE(m.targetOf, (QList<int>{-1, 0, 1, 4}));
    // Without a heading the sheet's columns go in the targets' order.
    const ImportMapping plain = GuessImportMapping({{u"窗"_s, u"A"_s, u"1.4"_s}}, Targets);
    QCOMPARE(plain.headingRow, -1);
    QCOMPARE(plain.targetOf, (QList<int>{0, 1, 2}));
}

void TestSpreadsheets::officeWorkbooks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("formulaValues"); // the file holds formulas' computed values
    QTest::addColumn<bool>("hiddenRowsKnown");
    QTest::addColumn<bool>("formulaTexts"); // a formula's text value is read
    QTest::newRow("openpyxl: shared strings, merged title, empty first column") << u"schedule-openpyxl.xlsx"_s << false << true << false;
    QTest::newRow("openpyxl: 1904 date system") << u"schedule-1904.xlsx"_s << false << true << false;
    QTest::newRow("LibreOffice .xlsx: formulas with values") << u"schedule-libreoffice.xlsx"_s << true << true << true;
    // FreeXL does not say which rows of an .xls are hidden, nor read the values of formulas.
    QTest::newRow("LibreOffice .xls") << u"schedule-libreoffice.xls"_s << false << false << false;
}

void TestSpreadsheets::officeWorkbooks()
{
    QFETCH(QString, file);
    QFETCH(bool, formulaValues);
    QFETCH(bool, hiddenRowsKnown);
    QFETCH(bool, formulaTexts);
    const SpreadsheetBook book = OpenSpreadsheet(fixture(file));
    // On failure the refusal's text and the reader's detail become the message.
    QVERIFY2(book.ok(), qPrintable(SpreadsheetRefusalText(book.refusal) + book.detail));
    QCOMPARE(book.sheetNames, (QStringList{u"型材清单"_s, u"说明"_s}));
    const SheetReading sheet = ReadSheet(book, 0);
    QVERIFY2(sheet.ok(), qPrintable(sheet.detail));
    QVERIFY(sheet.rows.value(0).value(1).startsWith(u"幸福家园三期"_s));
    // The other cells of a merged title read empty rather than repeating its text.
    QCOMPARE(sheet.rows.value(0).value(2), QString()); // the rest of the merged title

    const ImportMapping mapping = GuessImportMapping(sheet.rows, Targets);
    QCOMPARE(mapping.headingRow, 1);
    const QList<ImportRow> rows = MapImportRows(sheet.rows, mapping, Targets);
    // When the reader knows the hidden row it is left out; the .xls reading keeps it, which shifts
    // every later index by one, so next is 2 or 3.
    QCOMPARE(rows.size(), hiddenRowsKnown ? 4 : 5);
    QCOMPARE(rows[0].cells, (QStringList{u"平开窗框"_s, u"GR-60A"_s, u"1.4"_s, u"6"_s, u"12"_s, u"2"_s, u"白色"_s}));
    // A number stored as text reads as its text; an empty cell as nothing.
    QCOMPARE(rows[1].cells, (QStringList{u"推拉扇"_s, u"TL-88"_s, u"1.2"_s, u"5.8"_s, u"24"_s, u""_s, u"数量存为文本"_s}));
    const int next = hiddenRowsKnown ? 2 : 3;
    QCOMPARE(rows[next].cells.value(0), u"压线"_s);
    // Text in a Quantity column gives a problem text made of the column's title and the cell's
    // value.
    QCOMPARE(rows[next].problem, u"订货数量不是数字：十根"_s);
    const ImportRow &formulas = rows[next + 1];
    QCOMPARE(formulas.cells.value(0), u"中梃"_s);
    // A formula is never run: its value as last computed, or nothing when none was kept.
    QCOMPARE(formulas.cells.value(1), formulaTexts ? u"GR-60A-Z"_s : QString());
    QCOMPARE(formulas.cells.value(4), formulaValues ? u"24"_s : QString());
    // Dates read as dates in either date system, with their time when they have one.
    QCOMPARE(sheet.rows[2].value(8), u"2026-05-01"_s);
    // Sheet row indices also count the title and heading rows, so the same row is sheet row 4 or
    // 5.
    QCOMPARE(sheet.rows[hiddenRowsKnown ? 4 : 5].value(1), u"压线"_s);
    QCOMPARE(sheet.rows[hiddenRowsKnown ? 4 : 5].value(8), u"2026-05-04 08:30:00"_s);
    if (hiddenRowsKnown)
        QCOMPARE(sheet.hiddenRows, 1);

    const SheetReading second = ReadSheet(book, 1);
    QCOMPARE(second.rows, (TextBlock{{u"第二张表"_s, u"1"_s}}));
}

void TestSpreadsheets::csvEncodings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("GBK") << u"schedule-gbk.csv"_s << u"GBK"_s;
    QTest::newRow("UTF-8") << u"schedule-utf8.csv"_s << u"UTF-8"_s;
}

void TestSpreadsheets::csvEncodings()
{
    QFETCH(QString, file);
    QFETCH(QString, encoding);
    QFile f(fixture(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString found;
    // The name of the encoding found comes back through the pointer argument.
    DecodeCsvBytes(f.readAll(), &found);
    QCOMPARE(found, encoding);
    const SpreadsheetBook book = OpenSpreadsheet(fixture(file));
    QVERIFY(book.ok());
    const SheetReading sheet = ReadSheet(book, 0);
    // A comma and a line break inside quoted cells stay in the cell.
    QCOMPARE(sheet.rows, (TextBlock{{u"名称"_s, u"编号"_s, u"规格"_s, u"数量"_s, u"备注"_s},
                                    {u"平开窗框"_s, u"GR-60A"_s, u"6"_s, u"12"_s, u"含,逗号"_s},
                                    {u"推拉扇"_s, u"TL-88"_s, u"5.8"_s, u"24"_s, u"两行\n备注"_s}}));
}

void TestSpreadsheets::dateSerials_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("text");
    // Rows 3 and 4 use serials 59 and 61, either side of 60, the serial the 1900 system gives to a
    // day that does not exist; the 1904 row reaches the first row's text from a serial 1462 lower.
    QTest::newRow("1900 system") << 46143.0 << false << u"2026-05-01"_s;
    // A fraction of 0.354166… is 8.5 of 24 hours, so the text ends in 08:30:00.
    QTest::newRow("with a time") << 46146.354166666664 << false << u"2026-05-04 08:30:00"_s;
    QTest::newRow("before the missing leap day") << 59.0 << false << u"1900-02-28"_s;
    QTest::newRow("after it") << 61.0 << false << u"1900-03-01"_s;
    QTest::newRow("1904 system") << 44681.0 << true << u"2026-05-01"_s;
    QTest::newRow("a time alone") << 0.5 << false << u"12:00:00"_s;
}

void TestSpreadsheets::dateSerials()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(QString, text);
    QCOMPARE(SpreadsheetDateText(serial, date1904), text);
}

void TestSpreadsheets::refusals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<SpreadsheetRefusal>("refusal");
    // Only the encrypted fixture exists on disk; every other file is written into m_dir by
    // refusals.
    QTest::newRow("encrypted .xls") << u"schedule-encrypted.xls"_s << SpreadsheetRefusal::Encrypted;
    QTest::newRow("picture named .xlsx") << u"picture.xlsx"_s << SpreadsheetRefusal::NotSpreadsheet;
    QTest::newRow("text named .xlsx") << u"text.xlsx"_s << SpreadsheetRefusal::NotSpreadsheet;
    QTest::newRow("zip without a workbook") << u"other.zip.xlsx"_s << SpreadsheetRefusal::NotSpreadsheet;
    QTest::newRow("cut-off zip") << u"cut.xlsx"_s << SpreadsheetRefusal::Damaged;
    QTest::newRow("broken sheet XML") << u"broken-xml.xlsx"_s << SpreadsheetRefusal::Damaged;
    QTest::newRow("shared strings of 40 MB") << u"huge-strings.xlsx"_s << SpreadsheetRefusal::TooLarge;
    QTest::newRow("missing") << u"missing.xlsx"_s << SpreadsheetRefusal::Unreadable;
}

void TestSpreadsheets::refusals()
{
    QFETCH(QString, file);
    QFETCH(SpreadsheetRefusal, refusal);
    QVERIFY(m_dir.isValid());
    const QString path = file.startsWith(u"schedule-"_s) ? fixture(file) : m_dir.filePath(file);
    auto write = [&](const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    if (file == u"picture.xlsx")
        write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, '\x01'));
    else if (file == u"text.xlsx")
        write("名称,数量\n窗,1\n");
    else if (file == u"other.zip.xlsx")
        QVERIFY(writeZip(path, {{u"word/document.xml"_s, "<w/>"}}));
    else if (file == u"cut.xlsx") {
        QFile f(fixture(u"schedule-libreoffice.xlsx"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first 3000 bytes of a real workbook, so the zip's end is missing.
        write(f.readAll().left(3000));
    } else if (file == u"broken-xml.xlsx") {
        QVERIFY(writeZip(path, {{u"[Content_Types].xml"_s, ContentTypes}, {u"_rels/.rels"_s, RootRels},
                                {u"xl/workbook.xml"_s, Workbook}, {u"xl/_rels/workbook.xml.rels"_s, WorkbookRels},
                                {u"xl/worksheets/sheet1.xml"_s, "<worksheet><sheetData><row r=\"1\"><c><v>1</c></row>"}}));
    } else if (file == u"huge-strings.xlsx") {
        QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // 40 << 20 >> 5 is 1310720 copies of a 40-byte element (three ASCII tags and eight
        // three-byte characters), 50 MiB in all.
        strings += QByteArray("<si><t>型材名称很长很长</t></si>").repeated(40 << 20 >> 5);
        strings += "</sst>";
        QVERIFY(writeZip(path, {{u"[Content_Types].xml"_s, ContentTypes}, {u"_rels/.rels"_s, RootRels},
                                {u"xl/workbook.xml"_s, Workbook}, {u"xl/_rels/workbook.xml.rels"_s, WorkbookRels},
                                {u"xl/sharedStrings.xml"_s, strings},
                                {u"xl/worksheets/sheet1.xml"_s, "<worksheet><sheetData/></worksheet>"}}));
    }
    const SpreadsheetBook book = OpenSpreadsheet(path);
    // Some refusals only show when the sheet is read, so the sheet's refusal is used whenever the
    // book opened.
    const SpreadsheetRefusal got = book.ok() ? ReadSheet(book, 0).refusal : book.refusal;
    QCOMPARE(got, refusal);
    // Every refusal must come with a text to show.
    QVERIFY(!SpreadsheetRefusalText(got).isEmpty());
}

void TestSpreadsheets::millionRowsRefusedInBoundedMemory()
{
    // A million rows written by libxlsxwriter: the reading stops at the limit, and the memory of
    // the whole test stays below 200 MB.
    const QString path = m_dir.filePath(u"million.xlsx"_s);
    ExportTable table;
    table.columns = {{u"数量"_s, 60, ExportKind::Number}, {u"名称"_s, 60, ExportKind::Text}};
    // Far more rows than the limit: the reading returns the refusal and no rows at all, not the
    // first rows up to it.
    table.rowCount = 1000000;
    table.text = [](qsizetype row, int column) { return column == 0 ? QString::number(row) : u"窗"_s; };
    QVERIFY(WriteXlsxFile(path, table));
    const SpreadsheetBook book = OpenSpreadsheet(path);
    QVERIFY(book.ok());
    const SheetReading sheet = ReadSheet(book, 0);
    QCOMPARE(sheet.refusal, SpreadsheetRefusal::TooManyRows);
    QVERIFY(sheet.rows.isEmpty());
    QVERIFY(SpreadsheetRefusalText(sheet.refusal, book.limits).contains(u"100000"_s));
    // 200ll << 20 is 209715200 bytes; the message shows the peak in MiB by shifting right by 20.
    QVERIFY2(peakMemoryBytes() < (200ll << 20), qPrintable(QString::number(peakMemoryBytes() >> 20) + u" MB"_s));
}

void TestSpreadsheets::exportWritesValues()
{
    const QString path = m_dir.filePath(u"values.xlsx"_s);
    ExportTable table;
    // A colon and a slash are not kept in sheet names; they read back as underscores.
    table.sheetName = u"订单明细:1/2"_s;
    table.columns = {{u"型材名称"_s, 160, ExportKind::Text},
                     {u"数量"_s, 90, ExportKind::Number},
                     {u"日期"_s, 130, ExportKind::DateTime},
                     {u"其他"_s, 90, ExportKind::Auto}};
    // Leading =, + and @ stay text, 007 and 1e5 in the Auto column read back unchanged, and text
    // in the number and date columns is kept as written.
    const TextBlock rows = {{u"=HYPERLINK(\"x\")"_s, u"12"_s, u"2026-05-01 10:20:30"_s, u"007"_s},
                            {u"+86 窗"_s, u"-3.5"_s, u"2026-05-02"_s, u"1e5"_s},
                            {u"@SUM(A1)"_s, u"十"_s, u"不是日期"_s, u"42"_s},
                            {u"汇总"_s, u"8.5"_s, u""_s, u""_s}};
    table.rowCount = rows.size();
    table.text = [&](qsizetype r, int c) { return rows[r].value(c); };
    table.isSummary = [&](qsizetype r) { return rows[r].value(0) == u"汇总"_s; };
    QVERIFY(WriteXlsxFile(path, table));

    // The sheet's XML: no formula anywhere, numbers and dates as numbers, heading frozen.
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    QVERIFY(z);
    zip_stat_t st;
    QCOMPARE(zip_stat(z, "xl/worksheets/sheet1.xml", 0, &st), 0);
    QByteArray xml(qsizetype(st.size), '\0');
    zip_file_t *f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0);
    QCOMPARE(zip_fread(f, xml.data(), st.size), zip_int64_t(st.size));
    zip_fclose(f);
    zip_discard(z);
    // No cell may be written as a formula.
    QVERIFY(!xml.contains("<f>"));
    QVERIFY(xml.contains("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"));
    // Either form is a number cell, since t="n" is the default cell type.
    QVERIFY(xml.contains("<c r=\"B2\" t=\"n\"><v>12</v></c>") || xml.contains("<c r=\"B2\"><v>12</v></c>"));

    const SpreadsheetBook book = OpenSpreadsheet(path);
    QVERIFY(book.ok());
    QCOMPARE(book.sheetNames, QStringList{u"订单明细_1_2"_s});
    const SheetReading back = ReadSheet(book, 0);
    QCOMPARE(back.rows, (TextBlock{{u"型材名称"_s, u"数量"_s, u"日期"_s, u"其他"_s},
                                   {u"=HYPERLINK(\"x\")"_s, u"12"_s, u"2026-05-01 10:20:30"_s, u"007"_s},
                                   {u"+86 窗"_s, u"-3.5"_s, u"2026-05-02"_s, u"1e5"_s},
                                   {u"@SUM(A1)"_s, u"十"_s, u"不是日期"_s, u"42"_s},
                                   {u"汇总"_s, u"8.5"_s}}));
}

void TestSpreadsheets::exportRoundTrip()
{
    // Lines exported and imported again are the same lines.
    const TextBlock lines = {{u"平开窗框"_s, u"GR-60A"_s, u"1.4"_s, u"6"_s, u"12"_s, u"2"_s, u"白色，含\"引号\""_s},
                             {u"推拉扇"_s, u"0088"_s, u"1.2"_s, u"5.8"_s, u"24"_s, u"0"_s, u"=不是公式"_s},
                             {u"𠀀 扩展区汉字"_s, u"-TL"_s, u""_s, u"6"_s, u"3件"_s, u""_s, u"两行\n备注"_s}};
    ExportTable table;
    for (const TargetColumn &t : Targets)
        table.columns.append({t.title, 90, t.kind == ValueKind::Text ? ExportKind::Text : ExportKind::Number});
    table.rowCount = lines.size();
    table.text = [&](qsizetype r, int c) { return lines[r].value(c); };
    const QString path = m_dir.filePath(u"roundtrip.xlsx"_s);
    QVERIFY(WriteXlsxFile(path, table));
    const SheetReading back = ReadSheet(OpenSpreadsheet(path), 0);
    QVERIFY(back.ok());
    const ImportMapping mapping = GuessImportMapping(back.rows, Targets);
    // The export writes the titles first, so the heading is found in row 0.
    QCOMPARE(mapping.headingRow, 0);
    const QList<ImportRow> rows = MapImportRows(back.rows, mapping, Targets);
    QCOMPARE(rows.size(), lines.size());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i].cells, lines[i]);
}

void TestSpreadsheets::exportOpensInLibreOffice()
{
    // Searches PATH; without the program the test is skipped rather than failed.
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty())
        QSKIP("LibreOffice (libreoffice-calc-nogui) is not installed");
    ExportTable table;
    table.columns = {{u"名称"_s, 100, ExportKind::Text}, {u"数量"_s, 60, ExportKind::Number},
                     {u"日期"_s, 100, ExportKind::DateTime}, {u"备注"_s, 100, ExportKind::Text}};
    const TextBlock rows = {{u"平开窗框"_s, u"12"_s, u"2026-05-01"_s, u"=1+1"_s}, {u"汇总"_s, u"12.5"_s, u""_s, u"-x"_s}};
    table.rowCount = rows.size();
    table.text = [&](qsizetype r, int c) { return rows[r].value(c); };
    const QString path = m_dir.filePath(u"lo.xlsx"_s);
    QVERIFY(WriteXlsxFile(path, table));
    QProcess office;
    // A profile folder of its own under m_dir keeps LibreOffice from using or changing the user's
    // profile.
    office.start(soffice, {u"--headless"_s, u"--norestore"_s, u"-env:UserInstallation=file://"_s + m_dir.filePath(u"profile"_s),
                           u"--convert-to"_s, u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"_s,
                           u"--outdir"_s, m_dir.filePath(u"csv"_s), path});
    // The first start of LibreOffice with a new profile can be slow, hence the three minutes.
    QVERIFY(office.waitForFinished(180000));
    QFile csv(m_dir.filePath(u"csv/lo.csv"_s));
    // When no CSV appears, LibreOffice's error output becomes the failure message.
    QVERIFY2(csv.open(QIODevice::ReadOnly), office.readAllStandardError().constData());
    const QString text = QString::fromUtf8(csv.readAll());
    // LibreOffice must read the same texts back, with =1+1 still text and the date shown as
    // written.
    QCOMPARE(ParseDelimitedText(text, u','),
             (TextBlock{{u"名称"_s, u"数量"_s, u"日期"_s, u"备注"_s},
                        {u"平开窗框"_s, u"12"_s, u"2026-05-01"_s, u"=1+1"_s},
                        {u"汇总"_s, u"12.5"_s, u""_s, u"-x"_s}}));
}

void TestSpreadsheets::rememberedMappings()
{
    const QString file = m_dir.filePath(u"ImportColumns.json"_s);
    // Blanks, the bracketed part and empty headings do not count, so this key equals the key of
    // the two plain headings.
    const QString key = HeadingSetKey({u"名称"_s, u" 数量(根)"_s, u""_s});
    QCOMPARE(key, HeadingSetKey({u"名称"_s, u"数量"_s}));
    // Nothing is stored for this key yet.
    QVERIFY(!LoadRememberedMapping(file, u"order"_s, key));
    QVERIFY(RememberMapping(file, u"order"_s, key, {1, -1}));
    QVERIFY(RememberMapping(file, u"requisition"_s, key, {2, 5}));
    // Mappings of two kinds under one key live side by side in one file without overwriting each
    // other.
    QCOMPARE(LoadRememberedMapping(file, u"order"_s, key), std::optional<QList<int>>(QList<int>{1, -1}));
    QCOMPARE(LoadRememberedMapping(file, u"requisition"_s, key), std::optional<QList<int>>(QList<int>{2, 5}));
}

QTEST_GUILESS_MAIN(TestSpreadsheets)
#include "tst_spreadsheets.moc"
