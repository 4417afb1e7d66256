/*
 * Converts between requisition lines and the grid's cell texts: work-address codes to names and
 * back, a line to its fourteen column texts, row cells back to a line, and running totals of the
 * quantity columns. ReadRequisitionLine reads columns 5 .. 11 through ReadQuantity, which parses a
 * cell's leading whole number with its own overflow check and reports the columns it cannot read.
 */
#include "requisitiongridrules.h"

#include <limits>

#include "base/texthelpers.h"

// Any code other than 0 and 1, negatives included, shows the third name.
QString WorkAddrText(int code)
{
    if (code == 0 || code == 1)
        return WorkAddrNames.at(code);
    return WorkAddrNames.at(2);
}

// The comparison is exact, so a name with extra blanks reads as 2.
int WorkAddrCode(const QString &text)
{
    if (text == WorkAddrNames.at(0))
        return 0;
    if (text == WorkAddrNames.at(1))
        return 1;
    return 2;
}

QStringList RequisitionLineTexts(const RequisitionLine &line)
{
    QStringList texts;
    texts.reserve(RequisitionColumn::Count);
    texts << QString::number(line.No) << line.ItemName << line.ItemId << FormatNumber(line.Size)
          << WorkAddrText(line.WorkAddr) << QString::number(line.ItemNum);
    // Draws holds the five draws and then 补领, which fill columns 6 .. 11 in that order.
    for (qint64 draw : line.Draws)
        texts << QString::number(draw);
    texts << FormatCount(line.drawnTotal()) << line.Text;
    return texts;
}

void RequisitionTotals::add(const RequisitionLine &line)
{
    // columns[0] is 应领数量 and columns[1..6] are the draws and 补领, matching grid columns 5 .. 11.
    columns[0] += line.ItemNum;
    for (int i = 0; i < 6; ++i)
        columns[i + 1] += line.Draws[i];
}

WideCount RequisitionTotals::drawn() const
{
    WideCount sum = 0;
    for (int i = 1; i < 7; ++i)
        sum += columns[i];
    return sum;
}

QStringList RequisitionTotals::texts() const
{
    QStringList texts;
    // Seven column totals and then their drawn sum give the eight texts of columns 5 .. 12.
    for (WideCount total : columns)
        texts << FormatCount(total);
    texts << FormatCount(drawn());
    return texts;
}

bool ReadQuantity(QStringView text, qint64 &value)
{
    // Set before any return, so a false result leaves 0.
    value = 0;
    if (text.trimmed().isEmpty())
        return true;
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype firstDigit = i;
    // Gathered as a negative number, so that the smallest 64-bit value reads too.
    qint64 gathered = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // This checks before multiplying. With gathered -922337203685477580, digit 8 passes and
        // yields the smallest value, while digit 9 fails because (min + 9) / 10 truncates to
        // -922337203685477579.
        if (gathered < (std::numeric_limits<qint64>::min() + digit) / 10)
            return false;
        gathered = gathered * 10 - digit;
    }
    // No digit after the blanks and sign, as in "abc" or a lone "-". Text after the digits, such
    // as "个" in "80个", is ignored.
    if (i == firstDigit)
        return false;
    if (!negative) {
        // 9223372036854775808 without a minus sign cannot be negated into qint64.
        if (gathered == std::numeric_limits<qint64>::min())
            return false;
        gathered = -gathered;
    }
    value = gathered;
    return true;
}

RequisitionLineRead ReadRequisitionLine(const QStringList &cells)
{
    using namespace RequisitionColumn;
    // Missing trailing cells read as empty, so those quantities become 0 and are not unreadable.
    const auto cell = [&cells](int column) { return column < cells.size() ? cells.at(column) : QString(); };
    RequisitionLineRead read;
    RequisitionLine &line = read.line;
    line.ItemName = cell(ItemName);
    line.ItemId = cell(ItemId);
    line.Size = ReadLeadingNumber(cell(Size));
    line.WorkAddr = WorkAddrCode(cell(WorkAddr));
    for (int column = ItemNum; column <= Supplement; ++column) {
        // Column 5 goes to ItemNum and columns 6 .. 11 go to Draws[0 .. 5]. The computed column 12
        // is never read.
        qint64 &value = column == ItemNum ? line.ItemNum : line.Draws[column - FirstDraw];
        if (!ReadQuantity(cell(column), value))
            read.unreadable << column;
    }
    line.Text = cell(Text);
    return read;
}

QList<TargetColumn> RequisitionPasteTargets()
{
    using namespace RequisitionColumn;
    using namespace Qt::StringLiterals;
    QList<TargetColumn> targets = {
        {ItemName, u"配件名称"_s, {u"名称"_s, u"品名"_s, u"型材名称"_s, u"材料名称"_s}, ValueKind::Text},
        {ItemId, u"配件编号"_s, {u"编号"_s, u"代码"_s, u"型号"_s, u"型材编号"_s}, ValueKind::Text},
        {Size, u"规格"_s, {u"订货规格"_s, u"长度"_s}, ValueKind::Text},
        {WorkAddr, u"加工地点"_s, {u"地点"_s}, ValueKind::Text},
        {ItemNum, u"应领数量"_s, {u"数量"_s, u"订货数量"_s}, ValueKind::Quantity},
    };
    const QStringList draws = {u"第一次"_s, u"第二次"_s, u"第三次"_s, u"第四次"_s, u"第五次"_s};
    // The draw columns match only their own heading, with no other names.
    for (int i = 0; i < draws.size(); ++i)
        targets.append({FirstDraw + i, draws[i], {}, ValueKind::Quantity});
    targets.append({Supplement, u"补领"_s, {}, ValueKind::Quantity});
    targets.append({Text, u"备注"_s, {u"说明"_s}, ValueKind::Text});
    return targets;
}
