/*
 * Checks the grid rules of the order page without any widget: the column layouts of each order
 * kind, the parsing of layout text, the formulas of one row, the summary row and the texts of a
 * loaded line. Layout text parses into GridColumnSpec entries, where grid column c is spec c - 1.
 * ComputeRowCells reads one row through a column callback, and ComputeSummary reads a whole grid
 * through a row-and-column callback. Quantities past the 64-bit range must still print their exact
 * values.
 */
#include <limits>
#include <QMap>
#include <QTest>

#include "support/windows.h"
#include "orders/ordergridrules.h"
#include "orders/ordertypes.h"

using namespace Qt::StringLiterals;

class TestOrderGridRules final : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and every data row.
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void layouts_data();
    void layouts();
    void malformedLayoutLinesAreSkipped();
    void rowFormulas_data();
    void rowFormulas();
    void summarySkipsSummaryRowsAndCountsOverArrival();
    void loadedLine_data();
    void loadedLine();
    void countsCannotOverflow();
};

// Aluminium, pvc and other share one 13-column layout. Hardware has 12 columns, a zero-width
// thickness column, a unit-price title in the weight column, and ends with open quantity rather
// than open weight.
void TestOrderGridRules::layouts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("title8");
    QTest::addColumn<int>("thicknessWidth");
    QTest::addColumn<QString>("lastTitle");

    QTest::newRow("aluminium") << int(OrderKind::Aluminium) << 13 << u"材料米重"_s << 110 << u"未到重量"_s;
    QTest::newRow("hardware") << int(OrderKind::Hardware) << 12 << u"单价"_s << 0 << u"未到数量"_s;
    QTest::newRow("pvc") << int(OrderKind::Pvc) << 13 << u"材料米重"_s << 110 << u"未到重量"_s;
    QTest::newRow("other") << int(OrderKind::Other) << 13 << u"材料米重"_s << 110 << u"未到重量"_s;
}

void TestOrderGridRules::layouts()
{
    QFETCH(int, kind);
    QFETCH(int, columns);
    QFETCH(QString, title8);
    QFETCH(int, thicknessWidth);
    QFETCH(QString, lastTitle);

    const QList<GridColumnSpec> specs = ParseColumnLayout(LayoutTextForKind(kind));
    QCOMPARE(specs.size(), columns);
    // ColumnCountForKind counts the heading column too, so it is one more than the parsed specs.
    QCOMPARE(ColumnCountForKind(kind), columns + 1);
    // Grid column c is spec c - 1: column 0 is the heading column.
    QCOMPARE(specs[OrderColumn::ItemName - 1].title, u"型材名称"_s);
    QCOMPARE(specs[OrderColumn::ItemName - 1].width, 160);
    QCOMPARE(specs[OrderColumn::Thickness - 1].title, u"壁厚要求(mm)"_s);
    QCOMPARE(specs[OrderColumn::Thickness - 1].width, thicknessWidth);
    QCOMPARE(specs[OrderColumn::Weight - 1].title, title8);
    QCOMPARE(specs[OrderColumn::Note - 1].width, 200);
    QCOMPARE(specs.last().title, lastTitle);
}

void TestOrderGridRules::malformedLayoutLinesAreSkipped()
{
    // Each line is a title and a width. 乙 lacks a width and 丙 丁 20 has three parts, so both are
    // dropped, leaving 甲 and 戊 with width 30.
    const QList<GridColumnSpec> specs = ParseColumnLayout(u"甲 10\r\n乙\r\n丙 丁 20\r\n戊 30\r\n"_s);
    QCOMPARE(specs.size(), 2);
    QCOMPARE(specs[0].title, u"甲"_s);
    QCOMPARE(specs[1].title, u"戊"_s);
    QCOMPARE(specs[1].width, 30);
}

void TestOrderGridRules::rowFormulas_data()
{
    // Cells of one row: 订货规格, 订货数量, 加订数量, 材料米重/单价, 已到数量.
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("itemNum");
    QTest::addColumn<QString>("attachNum");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("toNum");
    QTest::addColumn<bool>("hardware");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("totalWeight");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("openWeight");

    // Total 10 + 2 = 12; total weight 12 × 6 × 1.5 = 108; with nothing arrived, the open values
    // equal the totals.
    QTest::newRow("profile") << u"6"_s << u"10"_s << u"2"_s << u"1.5"_s << u""_s << false << u"12"_s << u"108"_s
                             << u"12"_s << u"108"_s;
    // 15 arrived out of 12: open is 12 − 15 = −3, and open weight is −3 × 6 × 1.5 = −27.
    QTest::newRow("profile over-arrived") << u"6"_s << u"10"_s << u"2"_s << u"1.5"_s << u"15"_s << false << u"12"_s
                                          << u"108"_s << u"-3"_s << u"-27"_s;
    // Hardware leaves the size out: total weight is 12 × 1.5 = 18, and open weight is a null
    // string.
    QTest::newRow("hardware") << u"6"_s << u"10"_s << u"2"_s << u"1.5"_s << u"15"_s << true << u"12"_s << u"18"_s
                              << u"-3"_s << QString();
    QTest::newRow("non-numbers count 0") << u"abc"_s << u"x"_s << u""_s << u"米"_s << u"?"_s << false << u"0"_s
                                         << u"0"_s << u"0"_s << u"0"_s;
    // Only the leading number counts. Total is 10 + 1 = 11 and weight 11 × 5.8 × 2 = 127.6; "3.9"
    // arrives as 3, so open is 8 and open weight 8 × 5.8 × 2 = 92.8.
    QTest::newRow("leading numbers") << u" 5.8m"_s << u"10根"_s << u"+1"_s << u"2kg"_s << u"3.9"_s << false
                                     << u"11"_s << u"127.6"_s << u"8"_s << u"92.8"_s;
    // Quantities are truncated: 2.9 → 2 and 0.9 → 0, so the total is 2 and the hardware weight 2 ×
    // 1 = 2.
    QTest::newRow("quantities are integers") << u"1"_s << u"2.9"_s << u"0.9"_s << u"1"_s << u""_s << true << u"2"_s
                                             << u"2"_s << u"2"_s << QString();
    // 3 × 0.1 × 0.2 prints as 0.06, not with a binary rounding tail, because reals are formatted
    // to 13 significant digits.
    QTest::newRow("reals in 13 digits") << u"0.1"_s << u"3"_s << u"0"_s << u"0.2"_s << u""_s << false << u"3"_s
                                        << u"0.06"_s << u"3"_s << u"0.06"_s;
}

void TestOrderGridRules::rowFormulas()
{
    QFETCH(QString, size);
    QFETCH(QString, itemNum);
    QFETCH(QString, attachNum);
    QFETCH(QString, weight);
    QFETCH(QString, toNum);
    QFETCH(bool, hardware);

    const QMap<int, QString> row = {{OrderColumn::Size, size},     {OrderColumn::ItemNum, itemNum},
                                    {OrderColumn::AttachNum, attachNum}, {OrderColumn::Weight, weight},
                                    {OrderColumn::ToNum, toNum},   {OrderColumn::ItemName, u"名"_s}};
    // Columns absent from the map yield an empty QString through value.
    const ComputedCells cells = ComputeRowCells([&row](int column) { return row.value(column); }, hardware);
    QTEST(cells.totalNum, "total");
    QTEST(cells.totalWeight, "totalWeight");
    QTEST(cells.openNum, "open");
    QTEST(cells.openWeight, "openWeight");
}

void TestOrderGridRules::summarySkipsSummaryRowsAndCountsOverArrival()
{
    // Row 0 titles, rows 1-3 lines (row 2 a stale "汇总" row left inside), row 4 the summary.
    QList<QStringList> grid(5, QStringList(14));
    auto setRow = [&grid](int r, const QString &heading, const QString &num, const QString &attach,
                          const QString &weightTotal, const QString &to, const QString &open, const QString &openW) {
        grid[r][OrderColumn::Heading] = heading;
        grid[r][OrderColumn::ItemNum] = num;
        grid[r][OrderColumn::AttachNum] = attach;
        grid[r][OrderColumn::TotalWeight] = weightTotal;
        grid[r][OrderColumn::ToNum] = to;
        grid[r][OrderColumn::OpenNum] = open;
        grid[r][OrderColumn::OpenWeight] = openW;
    };
    // Only rows 1 and 3 count. " 多 3" is read as −3, so open is −3 + 4 = 1, and open weight is −27
    // + 1.25 = −25.75.
    setRow(1, u"7"_s, u"10"_s, u"2"_s, u"108"_s, u"15"_s, u" 多 3"_s, u"-27"_s);
    // A summary heading inside the grid is skipped like the last row; otherwise its 1000s would
    // swell every sum.
    setRow(2, SummaryHeading, u"1000"_s, u"1000"_s, u"1000"_s, u"1000"_s, u"1000"_s, u"1000"_s);
    setRow(3, u"3"_s, u"abc"_s, u"4"_s, u"2.5"_s, u""_s, u"4"_s, u"1.25"_s);
    setRow(4, SummaryHeading, u"99"_s, u"99"_s, u"99"_s, u"99"_s, u"99"_s, u"99"_s);

    const auto cell = [&grid](int r, int c) { return grid[r][c]; };
    QMap<int, QString> profile;
    for (const SummaryCell &s : ComputeSummary(5, cell, false))
        profile.insert(s.column, s.text);
    // TotalNum 16 is ItemNum plus AttachNum summed over both lines (10 + 0 + 2 + 4), since no
    // TotalNum cell is set; "abc" counts 0.
    const QMap<int, QString> expected = {
        {OrderColumn::ItemNum, u"10"_s}, {OrderColumn::AttachNum, u"6"_s}, {OrderColumn::TotalNum, u"16"_s},
        {OrderColumn::TotalWeight, u"110.5"_s}, {OrderColumn::ToNum, u"15"_s}, {OrderColumn::OpenNum, u"1"_s},
        {OrderColumn::OpenWeight, u"-25.75"_s}};
    QCOMPARE(profile, expected);

    // A hardware summary has six cells and no open weight. With a row count of 1, only the title
    // row is present and every sum is 0.
    const QList<SummaryCell> hardware = ComputeSummary(5, cell, true);
    QCOMPARE(hardware.size(), 6);
    QVERIFY(std::none_of(hardware.cbegin(), hardware.cend(),
                         [](const SummaryCell &s) { return s.column == OrderColumn::OpenWeight; }));

    // A grid holding only its title row totals nothing.
    for (const SummaryCell &s : ComputeSummary(1, cell, false))
        QCOMPARE(s.text, u"0"_s);
}

void TestOrderGridRules::loadedLine_data()
{
    QTest::addColumn<bool>("hardware");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("weight");
    QTest::addColumn<qint64>("itemNum");
    QTest::addColumn<qint64>("toNum");
    QTest::addColumn<QString>("totalWeight");
    QTest::addColumn<QString>("open");
    QTest::addColumn<qint64>("openTotal");

    // Profile weight is 10 × 5.8 × 2 = 116 and hardware weight 10 × 2 = 20. For 13 arrived out of
    // 10, the text is " 多 3" while the running total gets −3.
    QTest::newRow("profile") << false << 5.8 << 2.0 << qint64(10) << qint64(0) << u"116"_s << u"10"_s << qint64(10);
    QTest::newRow("hardware") << true << 5.8 << 2.0 << qint64(10) << qint64(0) << u"20"_s << u"10"_s << qint64(10);
    QTest::newRow("over-arrival") << false << 1.0 << 1.0 << qint64(10) << qint64(13) << u"10"_s << u" 多 3"_s
                                  << qint64(-3);
}

void TestOrderGridRules::loadedLine()
{
    QFETCH(bool, hardware);
    OrderLine line;
    // The heading shows No; the name contains a quote and a backslash, which must come through
    // unchanged.
    line.No = 42;
    line.ItemName = u"窗框'\\料"_s;
    line.ItemId = u"KC-60"_s;
    line.Thickness = 1.4;
    QFETCH(double, size);
    QFETCH(double, weight);
    QFETCH(qint64, itemNum);
    QFETCH(qint64, toNum);
    line.Size = size;
    line.Weight = weight;
    line.ItemNum = itemNum;
    line.ToNum = toNum;
    line.Text = u"备注"_s;

    LineTotals totals;
    // Returns the cell texts of the line and adds its open count to totals.
    const QStringList texts = LoadedLineTexts(line, hardware, totals);
    // Hardware lines lack the open-weight text, so they have 13 texts against 14.
    QCOMPARE(texts.size(), hardware ? 13 : 14);
    QCOMPARE(texts[OrderColumn::Heading], u"42"_s);
    QCOMPARE(texts[OrderColumn::ItemName], line.ItemName);
    QCOMPARE(texts[OrderColumn::Thickness], u"1.4"_s);
    QCOMPARE(texts[OrderColumn::TotalNum], QString::number(itemNum));
    QTEST(texts[OrderColumn::TotalWeight], "totalWeight");
    QTEST(texts[OrderColumn::OpenNum], "open");
    QFETCH(qint64, openTotal);
    QCOMPARE(FormatCount(totals.openNum), QString::number(openTotal));
    // For profile lines, ReadOpenCount turns the open text back into the count added to totals,
    // for example " 多 3" → −3.
    if (!hardware)
        QCOMPARE(FormatCount(ReadOpenCount(texts[OrderColumn::OpenNum])), FormatCount(totals.openNum));
}

void TestOrderGridRules::countsCannotOverflow()
{
    // The largest quantity a column holds plus one more: every workstation shows the true
    // total, never a wrapped negative one.
    const QString max = u"9223372036854775807"_s;
    QStringList row(14);
    row[OrderColumn::ItemNum] = max;
    row[OrderColumn::AttachNum] = u"1"_s;
    row[OrderColumn::ToNum] = u"-9223372036854775808"_s;
    const ComputedCells computed = ComputeRowCells([&](int column) { return row[column]; }, false);
    QCOMPARE(computed.totalNum, u"9223372036854775808"_s);
    QCOMPARE(computed.openNum, u"18446744073709551616"_s);

    OrderLine line;
    line.ItemNum = std::numeric_limits<qint64>::max();
    line.AttachNum = 1;
    line.ToNum = std::numeric_limits<qint64>::min();
    LineTotals totals;
    // A loaded hardware line must give the same exact texts as the row formulas.
    QStringList texts = LoadedLineTexts(line, true, totals);
    QCOMPARE(texts[OrderColumn::TotalNum], u"9223372036854775808"_s);
    QCOMPARE(texts[OrderColumn::OpenNum], u"18446744073709551616"_s);
    // −2^63 + (2^63 − 1) = −1 total; −1 − (2^63 − 1) = −2^63 open, printed as over-arrival " 多
    // 9223372036854775808".
    line.ToNum = std::numeric_limits<qint64>::max();
    line.AttachNum = std::numeric_limits<qint64>::max();
    line.ItemNum = std::numeric_limits<qint64>::min();
    texts = LoadedLineTexts(line, false, totals);
    QCOMPARE(texts[OrderColumn::TotalNum], u"-1"_s);
    QCOMPARE(texts[OrderColumn::OpenNum], u" 多 9223372036854775808"_s);

    // The summary of three such rows.
    const auto cell = [&](int r, int column) {
        if (r == 4)
            return column == OrderColumn::Heading ? SummaryHeading : QString();
        return column == OrderColumn::ItemNum || column == OrderColumn::AttachNum ? max
               : column == OrderColumn::OpenNum                                 ? u" 多 "_s + max
                                                                                 : QString();
    };
    // ItemNum sums to 3 × max, TotalNum to 6 × max (item plus attach), and OpenNum to −3 × max.
    for (const SummaryCell &s : ComputeSummary(5, cell, false)) {
        if (s.column == OrderColumn::ItemNum)
            QCOMPARE(s.text, u"27670116110564327421"_s);
        if (s.column == OrderColumn::TotalNum)
            QCOMPARE(s.text, u"55340232221128654842"_s);
        if (s.column == OrderColumn::OpenNum)
            QCOMPARE(s.text, u"-27670116110564327421"_s);
    }
}

// Runs with a core application only, since nothing here creates a widget.
QTEST_GUILESS_MAIN(TestOrderGridRules)
#include "tst_ordergridrules.moc"
