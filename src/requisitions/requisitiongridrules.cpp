#include "requisitiongridrules.h"

#include <limits>

#include "base/texthelpers.h"

QString WorkAddrText(int code)
{
    if (code == 0 || code == 1)
        return WorkAddrNames.at(code);
    return WorkAddrNames.at(2);
}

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
    for (qint64 draw : line.Draws)
        texts << QString::number(draw);
    texts << FormatCount(line.drawnTotal()) << line.Text;
    return texts;
}

void RequisitionTotals::add(const RequisitionLine &line)
{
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
    for (WideCount total : columns)
        texts << FormatCount(total);
    texts << FormatCount(drawn());
    return texts;
}

bool ReadQuantity(QStringView text, qint64 &value)
{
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
        if (gathered < (std::numeric_limits<qint64>::min() + digit) / 10)
            return false;
        gathered = gathered * 10 - digit;
    }
    if (i == firstDigit)
        return false;
    if (!negative) {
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
    const auto cell = [&cells](int column) { return column < cells.size() ? cells.at(column) : QString(); };
    RequisitionLineRead read;
    RequisitionLine &line = read.line;
    line.ItemName = cell(ItemName);
    line.ItemId = cell(ItemId);
    line.Size = ReadLeadingNumber(cell(Size));
    line.WorkAddr = WorkAddrCode(cell(WorkAddr));
    for (int column = ItemNum; column <= Supplement; ++column) {
        qint64 &value = column == ItemNum ? line.ItemNum : line.Draws[column - FirstDraw];
        if (!ReadQuantity(cell(column), value))
            read.unreadable << column;
    }
    line.Text = cell(Text);
    return read;
}
