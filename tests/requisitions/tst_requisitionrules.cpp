/*
 * Checks the requisition rules that need no database. It covers mapping work-address texts to
 * codes and back, turning a stored line into row texts, reading quantities and whole rows from
 * typed cells, checking the header, and forming the order number and the stored remark. It also
 * checks the summary texts and row marks, and totals that go past 64 bits. Each data-driven slot
 * pairs a _data function, which fills a table, with a slot that QFETCHes one row of it at a time.
 * cleanup runs after every test function and fails if a window was left open.
 */
#include <limits>
#include <QTest>

#include "support/windows.h"
#include "requisitions/requisitiongridrules.h"
#include "requisitions/requisitionlines.h"
#include "requisitions/requisitionstore.h"

using namespace Qt::StringLiterals;

class TestRequisitionRules final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void workAddress_data();
    void workAddress();
    void loadedLineShowsDrawnTotal();
    void readQuantity_data();
    void readQuantity();
    void rowReadAsTheLineItStores();
    void requiredHeaderFields_data();
    void requiredHeaderFields();
    void numberAndRemarkForStorage();
    void summaryTexts();
    void totalsNeverWrap();
};

void TestRequisitionRules::workAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    // Only these three exact texts map to codes 0, 1 and 2, and each code shows as that same text
    // again.
    QTest::newRow("workshop") << u"车间完成"_s << 0 << u"车间完成"_s;
    QTest::newRow("site") << u"工地完成"_s << 1 << u"工地完成"_s;
    QTest::newRow("either") << u"工地/车间"_s << 2 << u"工地/车间"_s;
    // Any text outside the three options is stored as "工地/车间", never as the row before's code.
    QTest::newRow("typed") << u"车间"_s << 2 << u"工地/车间"_s;
    QTest::newRow("blank") << QString() << 2 << u"工地/车间"_s;
    // The text is not trimmed, so one trailing blank is enough to make it fall to code 2.
    QTest::newRow("trailing blank") << u"工地完成 "_s << 2 << u"工地/车间"_s;
}

void TestRequisitionRules::workAddress()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(QString, shown);
    QCOMPARE(WorkAddrCode(text), code);
    QCOMPARE(WorkAddrText(code), shown);
    // A code outside 0..2, above or below, shows as the either text rather than failing.
    QCOMPARE(WorkAddrText(7), u"工地/车间"_s);
    QCOMPARE(WorkAddrText(-1), u"工地/车间"_s);
}

void TestRequisitionRules::loadedLineShowsDrawnTotal()
{
    RequisitionLine line;
    line.No = 17;
    line.ItemName = u"执手"_s;
    line.ItemId = u"SB-35"_s;
    line.Size = 2.5;
    line.WorkAddr = 1;
    line.ItemNum = 80;
    line.Draws[0] = 5;
    line.Draws[1] = 3;
    line.Draws[5] = 2;
    line.Text = u"补领2个"_s;
    // The row texts run in this order: number, name, part code, size, work address as text (1
    // gives 工地完成), item count, the six draws with unset ones as 0, the draw total 5+3+2 = 10, and
    // the remark.
    QCOMPARE(RequisitionLineTexts(line), (QStringList{u"17"_s, u"执手"_s, u"SB-35"_s, u"2.5"_s, u"工地完成"_s, u"80"_s,
                                                      u"5"_s, u"3"_s, u"0"_s, u"0"_s, u"0"_s, u"2"_s, u"10"_s,
                                                      u"补领2个"_s}));
    line.Size = 4;
    // A whole-number size prints without a fraction: 4, not 4.0.
    QCOMPARE(RequisitionLineTexts(line).at(3), u"4"_s);
}

void TestRequisitionRules::readQuantity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << u"120"_s << true << qint64(120);
    // A blank cell, or one of blanks only, is read as 0 and still counts as readable.
    QTest::newRow("blank cell") << QString() << true << qint64(0);
    QTest::newRow("only blanks") << u"  "_s << true << qint64(0);
    QTest::newRow("with a unit") << u"80个"_s << true << qint64(80);
    QTest::newRow("leading blanks and sign") << u" -3"_s << true << qint64(-3);
    QTest::newRow("plus sign") << u"+7"_s << true << qint64(7);
    // Reading takes the leading digits and stops at the first other character, so 80个 gives 80 and
    // 2.5 gives 2, and both count as readable.
    QTest::newRow("decimal") << u"2.5"_s << true << qint64(2);
    QTest::newRow("largest") << u"9223372036854775807"_s << true << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << u"-9223372036854775808"_s << true << std::numeric_limits<qint64>::min();
    QTest::newRow("letters") << u"abc"_s << false << qint64(0);
    QTest::newRow("Chinese numeral") << u"十"_s << false << qint64(0);
    // After optional blanks and a sign, a digit must come first, so unit-first text, a lone sign,
    // a Chinese numeral and full-width digits are all refused.
    QTest::newRow("unit first") << u"个80"_s << false << qint64(0);
    QTest::newRow("sign alone") << u"-"_s << false << qint64(0);
    QTest::newRow("full-width digits") << u"１２"_s << false << qint64(0);
    // One past the 64-bit range on either side is refused, neither clamped nor wrapped.
    QTest::newRow("too large") << u"9223372036854775808"_s << false << qint64(0);
    QTest::newRow("far too large") << u"123456789012345678901234"_s << false << qint64(0);
    QTest::newRow("too small") << u"-9223372036854775809"_s << false << qint64(0);
}

void TestRequisitionRules::readQuantity()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(qint64, value);
    // Starting from 99 shows that a refused text sets the result to 0 rather than leaving it as it
    // was.
    qint64 read = 99;
    QCOMPARE(ReadQuantity(text, read), readable);
    QCOMPARE(read, value);
}

void TestRequisitionRules::rowReadAsTheLineItStores()
{
    namespace Col = RequisitionColumn;
    // The cells are in column order. 2.5mm and 80个 read by their leading numbers, the blank draw
    // reads as 0, abc and the twenty-digit value are unreadable, and the total cell is not read.
    QStringList cells = {u"17"_s, u"执手"_s, u"SB-35"_s, u"2.5mm"_s, u"工地完成"_s, u"80个"_s, u"5"_s, u""_s,
                         u"abc"_s, u"0"_s, u"0"_s, u"99999999999999999999"_s, u"(computed)"_s, u" 补领 "_s};
    RequisitionLineRead read = ReadRequisitionLine(cells);
    QCOMPARE(read.line.No, 0); // the heading is no value of the line: the model knows its line
    QCOMPARE(read.line.ItemName, u"执手"_s);
    QCOMPARE(read.line.ItemId, u"SB-35"_s);
    QCOMPARE(read.line.Size, 2.5);
    QCOMPARE(read.line.WorkAddr, 1);
    QCOMPARE(read.line.ItemNum, 80);
    QCOMPARE(read.line.Draws[0], 5);
    QCOMPARE(read.line.Draws[1], 0);
    QCOMPARE(read.line.Draws[2], 0);
    QCOMPARE(read.line.Text, u" 补领 "_s);
    // Only the two unreadable columns are listed, and the abc draw still reads as 0 in the line
    // itself.
    QCOMPARE(read.unreadable, (QList<int>{Col::FirstDraw + 2, Col::Supplement}));

    // A short row (a pasted line of three cells) reads its missing cells as blank.
    read = ReadRequisitionLine({QString(), u"合页"_s, u"ZJ-100"_s});
    QCOMPARE(read.line.ItemNum, 0);
    // With the cells missing, the work address falls to code 2 and the count to 0, and nothing is
    // reported unreadable.
    QCOMPARE(read.line.WorkAddr, 2);
    QVERIFY(read.unreadable.isEmpty());
}

void TestRequisitionRules::requiredHeaderFields_data()
{
    QTest::addColumn<int>("blankField");
    QTest::addColumn<QString>("message");
    QTest::newRow("project") << 0 << u"请输入工程名！"_s;
    QTest::newRow("team") << 1 << u"请输入班组名！"_s;
    QTest::newRow("maker") << 2 << u"请输入制单人！"_s;
    QTest::newRow("leader") << 3 << u"请输入班组负责人！"_s;
    QTest::newRow("date") << 4 << u"请输入或选择制单日期！"_s;
    QTest::newRow("all filled") << -1 << QString();
}

void TestRequisitionRules::requiredHeaderFields()
{
    QFETCH(int, blankField);
    QFETCH(QString, message);
    RequisitionHeader h;
    QString *fields[] = {&h.ProjectName, &h.ClassName, &h.MakeRole, &h.PersonRole, &h.DateReg};
    for (QString *f : fields)
        *f = u"x"_s;
    if (blankField >= 0)
        *fields[blankField] = u"  "_s;
    QCOMPARE(MissingHeaderFieldMessage(h), message);
    // The remark may stay empty; an empty project is reported before a later empty field.
    h.ProjectName.clear();
    h.DateReg.clear();
    // The fields are checked in the order project, team, maker, leader, date, and the first empty
    // one gives the message.
    QCOMPARE(MissingHeaderFieldMessage(h), u"请输入工程名！"_s);
}

void TestRequisitionRules::numberAndRemarkForStorage()
{
    // The number is the prefix, then -CKLLD-, then the serial; serial 0 is written as 0.
    QCOMPARE(RequisitionNumber(u"SD"_s, 0), u"SD-CKLLD-0"_s);
    QCOMPARE(RequisitionNumber(u"SD"_s, 41), u"SD-CKLLD-41"_s);
    // Each kind of line break (CRLF, LF or a lone CR) becomes one <br />, so a CRLF does not give
    // two.
    QCOMPARE(RequisitionTextForStorage(u"先领一半\r\n再领一半\n余料\r退回"_s),
             u"先领一半<br />再领一半<br />余料<br />退回"_s);
}

void TestRequisitionRules::summaryTexts()
{
    // The first three members of the result give, in order, the success, failure and existing
    // counts.
    QCOMPARE(StoreSummaryText({2, 1, 3, 0, {}}), u"录入领料单明细完成！\r\n成功：2  失败：1  存在：3"_s);
    QCOMPARE(ModifySummaryText({1, 0, 2, 0}),
             u"修改完毕，其中修改成功：1  修改失败：0  新增成功：2  新增失败：0\r\n*提示：点击【是】将刷新明细，点击【否】不刷新。"_s);
    QCOMPARE(DeleteSummaryText({3, 1, {}, {}}), u"同步删除过程结束！\r\n成功：3\r\n失败：1"_s);
    QCOMPARE(RowMarkText(RowMark::Exists), u"<已存在>"_s);
    // Exists and ModifyFailed share one colour value, while AddFailed and Added each have their
    // own.
    QCOMPARE(RowMarkColor(RowMark::Exists), 255 + 128 * 256);
    QCOMPARE(RowMarkColor(RowMark::ModifyFailed), 255 + 128 * 256);
    QCOMPARE(RowMarkColor(RowMark::AddFailed), 255);
    QCOMPARE(RowMarkColor(RowMark::Added), 255 * 256);
}

void TestRequisitionRules::totalsNeverWrap()
{
    // Two rows of 2^62 and the largest 64-bit draws: every total is the exact sum, never a
    // wrapped negative number.
    RequisitionLine line;
    line.ItemNum = std::numeric_limits<qint64>::max();
    for (qint64 &draw : line.Draws)
        draw = std::numeric_limits<qint64>::max();
    // The line total at index 12 is six draws of the 64-bit maximum: 6 × 9223372036854775807 =
    // 55340232221128654842, printed exactly although it exceeds 64 bits.
    QCOMPARE(RequisitionLineTexts(line).at(12), u"55340232221128654842"_s);
    RequisitionTotals totals;
    totals.add(line);
    totals.add(line);
    // Each of the first seven totals is twice the maximum, 18446744073709551614. The last adds
    // both line totals: 2 × 55340232221128654842 = 110680464442257309684.
    QCOMPARE(totals.texts(), (QStringList{u"18446744073709551614"_s, u"18446744073709551614"_s,
                                          u"18446744073709551614"_s, u"18446744073709551614"_s,
                                          u"18446744073709551614"_s, u"18446744073709551614"_s,
                                          u"18446744073709551614"_s, u"110680464442257309684"_s}));
}

// Generates main, which creates the application object and runs every private slot as a test.
QTEST_MAIN(TestRequisitionRules)
#include "tst_requisitionrules.moc"
