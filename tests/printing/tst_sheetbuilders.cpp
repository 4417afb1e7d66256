// The order and requisition sheets laid out from what the pages show.
#include <QTest>

#include <QComboBox>
#include <QFile>

#include "support/sheetlines.h"
#include "support/windows.h"
#include "orders/orderpage.h"
#include "printing/sheetbuilders.h"
#include "printing/sheetgrid.h"
#include "printing/sheetinputs.h"
#include "ui/appcontext.h"
#include "ui/cellgrid.h"

using namespace Qt::StringLiterals;

namespace {

// Column 7 gets 12 and column 9 gets 999 on every line; profileSheet shows that the sheet computes
// both and does not copy them.
QStringList OrderRow(const QString &heading, const QString &name, const QString &length, const QString &ordered,
                     const QString &extra, const QString &perMetre, const QString &remarks = {})
{
    return {heading, name, u"A-01"_s, u"1.4"_s, length, ordered, extra, u"12"_s, perMetre, u"999"_s, remarks};
}

OrderSheetInput ProfileOrder(int kind = 0, const QString &kindText = u"铝合金型材订单"_s)
{
    OrderSheetInput in;
    in.companyName = u"华南门窗有限公司"_s;
    in.kindIndex = kind;
    in.kindText = kindText;
    // The spaces are kept so that profileSheet can check the project is printed as typed.
    in.project = u" 阳光花园 "_s;
    in.itemName = u"门窗"_s;
    in.orderNumber = u"SD-YGHY-0001"_s;
    in.supplier = u"坚美"_s;
    in.orderDate = u"2026-05-01"_s;
    in.orderingState = u"已订货"_s;
    in.arrivalContact = u"张三 13800000000"_s;
    in.surface = u"粉末喷涂"_s;
    in.colorCode = u"RAL9016"_s;
    in.address = u"广州市天河区"_s;
    in.remarks = u"加急\r\n周五前到货"_s;
    // The first entry is the heading row; profileSheet expects the 假 line and the 汇总 row to be
    // left out, and the totals to be recomputed rather than taken from that row.
    in.lines = SheetLines({
        {u"标识"_s, u"名称"_s},
        OrderRow(u"1"_s, u"窗框"_s, u"6"_s, u"10"_s, u"2"_s, u"1.5"_s),
        OrderRow(u"2"_s, u"窗扇"_s, u"5.8"_s, u"10.5"_s, u"0"_s, u"1.2"_s),
        OrderRow(u"3"_s, u"假"_s, u"6"_s, u"99"_s, u"99"_s, u"9"_s),
        OrderRow(u"4"_s, u"压线"_s, u"6米"_s, u"四"_s, u"1"_s, u"0.3"_s, u"备注"_s),
        OrderRow(u"汇总"_s, u"x"_s, u"6"_s, u"99"_s, u"99"_s, u"9"_s),
    });
    return in;
}

/// Everything a sheet holds that printing shows: sizes, merges, the QR code's text and per cell
/// its text, font, colours, alignment and wrap; one line each.
QString DumpSheet(const SheetGrid &sheet)
{
    // The output is the code text, one line per column width, then for each row its height
    // followed by one line per cell.
    QString out;
    out += u"code "_s + sheet.codeText() + u"\n"_s;
    for (int c = 0; c < sheet.columnCount(); ++c)
        out += u"width %1 %2\n"_s.arg(c).arg(sheet.columnWidth(c));
    for (int r = 0; r < sheet.rowCount(); ++r) {
        out += u"height %1 %2\n"_s.arg(r).arg(sheet.rowHeight(r));
        for (int c = 0; c < sheet.columnCount(); ++c) {
            // An unmerged cell reports itself as its own merged range, so every cell line shows a
            // range.
            const CellRange m = sheet.cells().mergedRange(r, c);
            out += u"cell %1,%2 [%3] face=%4 size=%5 style=%6 align=%7 wrap=%8 color=%9 back=%10 merged=%11,%12-%13,%14\n"_s
                       .arg(r)
                       .arg(c)
                       .arg(QString(sheet.text(r, c)).replace(u"\r\n"_s, u"\\r\\n"_s))
                       .arg(sheet.fontFace(r, c))
                       .arg(sheet.fontSize(r, c))
                       .arg(sheet.fontStyle(r, c))
                       .arg(sheet.alignment(r, c))
                       .arg(int(sheet.wordWrap(r, c)))
                       .arg(sheet.textColor(r, c))
                       .arg(sheet.backColor(r, c))
                       .arg(m.top)
                       .arg(m.left)
                       .arg(m.bottom)
                       .arg(m.right);
        }
    }
    return out;
}

} // namespace

class TestSheetBuilders final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void profileSheet();
    void hardwareSheet();
    void orderWithoutLines();
    void noKindBuildsNothing();
    void requisitionSheet();
    void emptyRequisition();
    void orderTotalsNeverWrap();
    void orderPageSheetMatchesTheExpectedFile_data();
    void orderPageSheetMatchesTheExpectedFile();
};

void TestSheetBuilders::orderPageSheetMatchesTheExpectedFile_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    // Kind 0 is the profile order and kind 1 the hardware order; each has its own expected file.
    QTest::newRow("profile") << 0 << u"order-sheet-profile.txt"_s;
    QTest::newRow("hardware") << 1 << u"order-sheet-hardware.txt"_s;
}

void TestSheetBuilders::orderPageSheetMatchesTheExpectedFile()
{
    // An order page as a clerk leaves it before printing: loaded lines, cells typed over (texts
    // that are no numbers, a decimal count), a hidden line, a line without name and a line typed
    // on the page under the loaded ones. The whole sheet must equal the file beside this test.
    QFETCH(int, kind);
    QFETCH(QString, file);
    AppContext ctx;
    ctx.config.LtdName = u"华南门窗有限公司"_s;
    OrderPage page(ctx);
    const auto setField = [&](OrderPage::Field field, const QString &text) { page.field(field)->setEditText(text); };
    setField(OrderPage::Field::ProjectName, u" 阳光花园 "_s);
    setField(OrderPage::Field::ProductName, u"门窗"_s);
    // The order number field is set with a suffix after it; the expected file holds whatever the
    // sheet prints for it.
    setField(OrderPage::Field::OrderId, u"SD-YGHY-0001 (已删除)"_s);
    setField(OrderPage::Field::Manufactor, u"坚美"_s);
    setField(OrderPage::Field::DateReg, u"2026-05-01"_s);
    setField(OrderPage::Field::Status, u"已订货"_s);
    setField(OrderPage::Field::Contacts, u"张三 13800000000"_s);
    setField(OrderPage::Field::Handle, u"粉末喷涂"_s);
    setField(OrderPage::Field::Color, u"RAL9016"_s);
    setField(OrderPage::Field::Address, u"广州市天河区"_s);
    setField(OrderPage::Field::Text, u"加急\r\n周五前到货"_s);
    page.field(OrderPage::Field::Class)->setCurrentIndex(kind);

    const auto line = [](qint64 no, const QString &name, double size, qint64 num, qint64 attach, double weight,
                         const QString &text) {
        OrderLine l;
        l.No = no;
        l.OrderId = u"SD-YGHY-0001"_s;
        l.ItemName = name;
        l.ItemId = u"A-%1"_s.arg(no);
        l.Thickness = 1.4;
        l.Size = size;
        l.ItemNum = num;
        l.AttachNum = attach;
        l.Weight = weight;
        // Every line asks for 3 in ToNum, and its item ID is A- followed by its number.
        l.ToNum = 3;
        l.Text = text;
        return l;
    };
    page.lines().showLines(kind, {line(11, u"窗框"_s, 6, 10, 2, 1.5, u"白色"_s),
                                  line(12, u"窗扇"_s, 5.8, 8, 0, 1.2, {}),
                                  line(13, u"压线"_s, 6, 4, 1, 0.3, u"备注'x'"_s),
                                  line(14, u"隐藏"_s, 6, 99, 99, 9, {}),
                                  line(15, u"角码"_s, 0, 7, 0, 12.5, u"黑色"_s)});
    CellGrid &grid = *page.grid();
    grid.setText(2, 5, u"10.5"_s);
    grid.setText(3, 4, u"6米"_s);
    grid.setText(3, 5, u"四"_s);
    grid.setText(4, 1, u"假"_s);
    grid.setText(5, 1, QString());
    const int summary = grid.rowCount() - 1;
    // Inserting one row at the summary's index pushes the summary down, so the typed line lands
    // just above it.
    grid.cells().insertRows(summary, 1, QString::number(summary));
    const QStringList typed = {QString::number(summary), u"新增"_s, u"N-1"_s, u"1.2"_s, u"3"_s, u"2"_s, u"1"_s,
                               u"3"_s, u"0.8"_s, u"7.2"_s, u"手输"_s};
    for (int c = 0; c < typed.size(); ++c)
        grid.setText(summary, c, typed[c]);

    SheetGrid sheet;
    // ReadOrderSheetInput collects the page's fields and grid into the input, so this checks the
    // page-to-sheet path as a whole.
    BuildOrderSheet(sheet, ReadOrderSheetInput(page, ctx));
    const QString dump = DumpSheet(sheet);
    const QString path = QStringLiteral(FENESTRIX_SOURCE_DIR "/tests/printing/expected/") + file;
    // With this variable set, the expected file is rewritten from the current output before the
    // comparison, which then matches by construction.
    if (qEnvironmentVariableIsSet("FENESTRIX_WRITE_EXPECTED")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(dump.toUtf8());
    }
    QFile expected(path);
    QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(path));
    const QStringList want = QString::fromUtf8(expected.readAll()).split(u'\n');
    const QStringList got = dump.split(u'\n');
    // Lines are compared one by one first so a failure shows the first line that differs; the
    // count is checked after.
    for (int i = 0; i < std::min(want.size(), got.size()); ++i)
        QCOMPARE(got[i], want[i]);
    QCOMPARE(got.size(), want.size());
}

void TestSheetBuilders::profileSheet()
{
    SheetGrid sheet;
    // Kind 2 uses a kind text of its own; the title below joins the company name and that text
    // with CRLF.
    BuildOrderSheet(sheet, ProfileOrder(2, u"塑钢型材订单"_s));

    QCOMPARE(sheet.columnCount(), 11);
    const int widths[11] = {40, 130, 120, 90, 70, 70, 70, 70, 70, 70, 250};
    for (int c = 0; c < 11; ++c)
        QCOMPARE(sheet.columnWidth(c), widths[c]);
    // Title, three header rows, address, column titles, three lines, totals, remarks.
    QCOMPARE(sheet.rowCount(), 11);
    QCOMPARE(sheet.text(0, 0), u"华南门窗有限公司\r\n塑钢型材订单"_s);
    QCOMPARE(sheet.fontFace(0, 0), u"楷体"_s);
    QCOMPARE(sheet.fontStyle(0, 0), int(CellFontStyle::Bold));
    QCOMPARE(sheet.fontSize(0, 0), 24);
    // The title is merged across all 11 columns, so any cell of row 0 reports (0,0)-(0,10).
    QCOMPARE(sheet.cells().mergedRange(0, 5), CellRange(0, 0, 0, 10));
    QCOMPARE(sheet.rowHeight(0), 70);
    QCOMPARE(sheet.text(1, 2), u" 阳光花园 "_s); // as typed, not trimmed
    QCOMPARE(sheet.text(2, 0), u"型材厂家"_s);
    QCOMPARE(sheet.text(3, 4), u"型材表面处理"_s);
    QCOMPARE(sheet.cells().mergedRange(2, 7), CellRange(2, 6, 2, 8));
    // Cell (3,9) stands alone; header merges such as columns 6..8 on row 2 are not uniform.
    QCOMPARE(sheet.cells().mergedRange(3, 9), CellRange(3, 9));
    QCOMPARE(sheet.text(4, 0), u"广州市天河区"_s);
    QCOMPARE(sheet.alignment(4, 0), int(CellAlign::Left));
    QVERIFY(sheet.wordWrap(4, 0));
    QCOMPARE(sheet.rowHeight(4), 55);
    QCOMPARE(sheet.text(5, 3), u"壁厚要求(mm)"_s);
    QCOMPARE(sheet.fontSize(5, 3), 18);

    // The example line: 6 m x 1.5 kg/m x (10 + 2) = 108.
    QCOMPARE(sheet.text(6, 0), u"1"_s);
    QCOMPARE(sheet.text(6, 9), u"108"_s);
    QCOMPARE(sheet.rowHeight(6), 45);
    QCOMPARE(sheet.fontSize(6, 10), 20);
    QCOMPARE(sheet.alignment(6, 10), int(CellAlign::Center));
    // 10.5 pieces weigh 10.5 x 5.8 x 1.2 = 73.08 but count 10 in the totals.
    QCOMPARE(sheet.text(7, 9), u"73.08"_s);
    // A hidden line is skipped and leaves a gap in the numbers; texts that are no numbers count 0.
    QCOMPARE(sheet.text(8, 0), u"4"_s);
    QCOMPARE(sheet.text(8, 4), u"6米"_s);
    QCOMPARE(sheet.text(8, 9), u"1.8"_s); // 6 x 0.3 x (0 + 1)
    QCOMPARE(sheet.text(8, 10), u"备注"_s);

    // Six fixed rows come before the three printed lines, so the totals land on row 9.
    const int totals = 9;
    QCOMPARE(sheet.text(totals, 0), u"汇总"_s);
    QCOMPARE(sheet.text(totals, 5), u"20"_s);  // 10 + 10 + 0
    QCOMPARE(sheet.text(totals, 6), u"3"_s);   // 2 + 0 + 1
    QCOMPARE(sheet.text(totals, 7), u"23"_s);
    // The total weight is 108 + 73.08 + 1.8 = 182.88.
    QCOMPARE(sheet.text(totals, 9), u"182.88"_s);
    QCOMPARE(sheet.rowHeight(totals), 70);
    // The totals label spans columns 1..4 of its row.
    QCOMPARE(sheet.cells().mergedRange(totals, 2), CellRange(totals, 1, totals, 4));
    QCOMPARE(sheet.alignment(totals, 5), int(CellAlign::Center));

    QCOMPARE(sheet.text(10, 0), u"加急\r\n周五前到货"_s);
    QCOMPARE(sheet.rowHeight(10), 115);
    // The remarks row is merged across the full width and left aligned, like the address.
    QCOMPARE(sheet.cells().mergedRange(10, 10), CellRange(10, 0, 10, 10));
    QCOMPARE(sheet.alignment(10, 0), int(CellAlign::Left));
}

void TestSheetBuilders::hardwareSheet()
{
    OrderSheetInput in = ProfileOrder(1, u"五金配件订单"_s);
    // Hardware lines: 5 ordered at price 12.5 with 1 extra.
    in.lines = SheetLines({{u"标识"_s}, {u"1"_s, u"执手"_s, u"Z-1"_s, u"-"_s, u"规格A"_s, u"5"_s, u"1"_s, u"6"_s, u"12.5"_s, u"75"_s, u"黑色"_s}});
    SheetGrid sheet;
    BuildOrderSheet(sheet, in);

    QCOMPARE(sheet.columnCount(), 11);
    QCOMPARE(sheet.columnWidth(10), 260);
    QCOMPARE(sheet.text(0, 0), u"华南门窗有限公司\r\n五金配件订单"_s);
    QCOMPARE(sheet.text(2, 0), u"配件厂家"_s);
    QCOMPARE(sheet.text(2, 2), u"坚美"_s);
    QCOMPARE(sheet.text(3, 4), u"配件表面处理"_s);
    // Remarks take columns 9..10 on the hardware sheet, both in the header and on each line.
    QCOMPARE(sheet.cells().mergedRange(5, 10), CellRange(5, 9, 5, 10));
    QCOMPARE(sheet.text(5, 9), u"备注"_s);

    const QStringList line = {u"1"_s, u"执手"_s, u"Z-1"_s, u"规格A"_s, u"5"_s, u"1"_s, u"6"_s, u"12.5"_s, u"75"_s, u"黑色"_s};
    for (int c = 0; c < line.size(); ++c)
        QCOMPARE(sheet.text(6, c), line[c]);
    QCOMPARE(sheet.cells().mergedRange(6, 10), CellRange(6, 9, 6, 10));
    // With a single line, the totals equal that line's values: 5 ordered, 1 extra, 6 in all, 75.
    QCOMPARE(sheet.text(7, 4), u"5"_s);
    QCOMPARE(sheet.text(7, 5), u"1"_s);
    QCOMPARE(sheet.text(7, 6), u"6"_s);
    QCOMPARE(sheet.text(7, 8), u"75"_s);
    QCOMPARE(sheet.cells().mergedRange(7, 2), CellRange(7, 1, 7, 3));
    QCOMPARE(sheet.cells().mergedRange(7, 9), CellRange(7, 9, 7, 10));
}

void TestSheetBuilders::orderTotalsNeverWrap()
{
    // Two rows of 2^62 pieces, each with 2^62 extra: the totals are exact, not wrapped.
    const QString half = u"4611686018427387904"_s;
    OrderSheetInput in = ProfileOrder();
    in.lines = SheetLines({{u"标识"_s}, OrderRow(u"1"_s, u"窗框"_s, u"6"_s, half, half, u"1"_s),
                   OrderRow(u"2"_s, u"窗扇"_s, u"6"_s, half, half, u"1"_s)});
    SheetGrid sheet;
    BuildOrderSheet(sheet, in);
    QCOMPARE(sheet.text(6, 5), half);
    QCOMPARE(sheet.text(8, 0), u"汇总"_s);
    QCOMPARE(sheet.text(8, 5), u"9223372036854775808"_s);
    QCOMPARE(sheet.text(8, 6), u"9223372036854775808"_s);
    QCOMPARE(sheet.text(8, 7), u"18446744073709551616"_s);

    in = ProfileOrder(1, u"五金配件订单"_s);
    in.lines = SheetLines({{u"标识"_s}, {u"1"_s, u"执手"_s, u"Z-1"_s, u"-"_s, u"规格A"_s, half, half, u"6"_s, u"1"_s}});
    // The same sheet is built again, so BuildOrderSheet has to replace the earlier layout, not add
    // to it.
    BuildOrderSheet(sheet, in);
    // On a hardware line the total column is computed from count plus extra (2^63), not copied
    // from the typed 6.
    QCOMPARE(sheet.text(6, 6), u"9223372036854775808"_s);
}

void TestSheetBuilders::orderWithoutLines()
{
    OrderSheetInput in = ProfileOrder();
    // The placeholder line (empty heading and a notice text) prints no line, leaving title, three
    // header rows, address, column titles, totals and remarks: 8 rows.
    in.lines = SheetLines({{u"标识"_s}, {u""_s, u"<此订单没有详细信息>"_s}});
    SheetGrid sheet;
    BuildOrderSheet(sheet, in);
    QCOMPARE(sheet.rowCount(), 8);
    QCOMPARE(sheet.text(6, 0), u"汇总"_s);
    for (int c : {5, 6, 7, 9})
        QCOMPARE(sheet.text(6, c), u"0"_s);
    QCOMPARE(sheet.text(7, 0), in.remarks);
}

void TestSheetBuilders::noKindBuildsNothing()
{
    // Kind -1 builds nothing, leaving the default 1 × 1 empty sheet.
    OrderSheetInput in = ProfileOrder(-1, QString());
    SheetGrid sheet;
    BuildOrderSheet(sheet, in);
    QCOMPARE(sheet.rowCount(), 1);
    QCOMPARE(sheet.columnCount(), 1);
    QCOMPARE(sheet.text(0, 0), QString());
}

void TestSheetBuilders::requisitionSheet()
{
    RequisitionSheetInput in;
    in.companyName = u"华南门窗有限公司"_s;
    in.project = u"阳光花园"_s;
    in.team = QString();
    in.teamLeader = u"王五"_s;
    in.printedAt = u"2026-05-06 07:08:09"_s;
    // Line field k prints in sheet column k + 1 because column 0 numbers the lines; the third
    // argument is field 7 and lands in column 8.
    const auto line = [](const QString &name, const QString &third) {
        return QStringList{name, u"B-2"_s, u"6m"_s, u"车间"_s, u"20"_s, u"5"_s, u"5"_s, third,
                           u"0"_s, u"00"_s, u"0.0"_s, u"15"_s, u"无"_s};
    };
    in.lines = {line(u"角码"_s, u"0"_s), line(u"螺丝"_s, u"3"_s), line(u"胶条"_s, u"0"_s)};
    // The quantity total is passed in, not summed from the lines, and prints as given in column 5.
    in.itemNumTotal = u"60"_s;
    SheetGrid sheet;
    BuildRequisitionSheet(sheet, in);

    QCOMPARE(sheet.columnCount(), 14);
    QCOMPARE(sheet.columnWidth(0), 55);
    QCOMPARE(sheet.columnWidth(13), 220);
    // Title, header line, column titles, three lines, totals.
    QCOMPARE(sheet.rowCount(), 7);
    QCOMPARE(sheet.text(0, 0), u"华南门窗有限公司\r\n物料领用明细表"_s);
    QCOMPARE(sheet.fontStyle(0, 0), 0);
    QCOMPARE(sheet.rowHeight(0), 95);
    // The header line joins project, team, team leader and print time with 25 spaces between them;
    // an empty team still prints its label.
    const QString gap(25, u' ');
    QCOMPARE(sheet.text(1, 0), u"工程名称：阳光花园"_s + gap + u"班组："_s + gap + u"班组负责人：王五"_s + gap
                                   + u"制单日期:2026-05-06 07:08:09"_s);
    QCOMPARE(sheet.alignment(1, 0), int(CellAlign::Left));
    QVERIFY(sheet.wordWrap(1, 0));
    QCOMPARE(sheet.text(2, 12), u"实际领用"_s);

    QCOMPARE(sheet.text(3, 0), u"1"_s);
    QCOMPARE(sheet.text(4, 0), u"2"_s);
    QCOMPARE(sheet.text(4, 1), u"螺丝"_s);
    QCOMPARE(sheet.text(5, 0), u"3"_s);
    // "0" prints empty; "00" and "0.0" print as they are.
    QCOMPARE(sheet.text(3, 8), QString());
    QCOMPARE(sheet.text(3, 9), QString());
    QCOMPARE(sheet.text(3, 10), u"00"_s);
    QCOMPARE(sheet.text(3, 11), u"0.0"_s);
    QCOMPARE(sheet.text(4, 8), u"3"_s);
    QCOMPARE(sheet.alignment(3, 5), int(CellAlign::Center));
    QCOMPARE(sheet.rowHeight(3), 30);

    QCOMPARE(sheet.text(6, 0), u"汇总"_s);
    QCOMPARE(sheet.text(6, 5), u"60"_s);
    QCOMPARE(sheet.text(6, 6), QString());
    QCOMPARE(sheet.cells().mergedRange(6, 3), CellRange(6, 1, 6, 4));
    QCOMPARE(sheet.rowHeight(6), 30);
}

void TestSheetBuilders::emptyRequisition()
{
    // A requisition without lines (the grid shows its placeholder, no summary row).
    RequisitionSheetInput in;
    SheetGrid sheet;
    BuildRequisitionSheet(sheet, in);
    // Title, header line, column titles and the totals row make 4 rows; with no lines, the
    // quantity total prints empty.
    QCOMPARE(sheet.rowCount(), 4);
    QCOMPARE(sheet.text(3, 0), u"汇总"_s);
    QCOMPARE(sheet.text(3, 5), QString());
}

QTEST_MAIN(TestSheetBuilders)
#include "tst_sheetbuilders.moc"
