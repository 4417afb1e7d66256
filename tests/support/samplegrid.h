#pragma once

// A small filled order grid shared by the grid's behaviour test and the screenshot program:
// titles, four lines (one pink, one blue, an emoji and quotes), a merged bold summary row.

#include <QFont>
#include <QList>
#include <QStringList>

#include "ui/cellgridmodel.h"

inline void FillSampleGrid(CellGridModel &m)
{
    using namespace Qt::StringLiterals;
    const QStringList titles{u"标识"_s, u"型材名称"_s, u"型材编号"_s, u"订货规格"_s, u"订货数量"_s, u"备注"_s};
    QFont font;
    font.setFamilies({u"Noto Sans CJK SC"_s, u"Noto Sans"_s});
    font.setPointSize(10);
    m.setDefaultFont(font);
    m.reset(6, int(titles.size()));
    m.setRowTexts(0, titles);
    const QList<int> widths{50, 120, 100, 80, 80, 160};
    for (int c = 0; c < widths.size(); ++c)
        m.setColumnWidth(c, widths[c]);
    m.setRowTexts(1, {u"1"_s, u"窗框"_s, u"GR-60"_s, u"6"_s, u"10"_s, u"阳台用，需加厚"_s});
    m.setRowTexts(2, {u"2"_s, u"中梃"_s, u"GR-61"_s, u"5.8"_s, u"4"_s, u"备注很长很长的一段文字会被截断吗"_s});
    m.setRowTexts(3, {u"3"_s, u"压线"_s, u"YX-20"_s, u"6"_s, u"22"_s, QString()});
    m.setRowTexts(4, {u"4"_s, u"Emoji 🙂"_s, u"Q'\\\""_s, u"6"_s, u"1"_s, QString()});
    m.setRowTexts(5, {u"汇总"_s, QString(), QString(), QString(), u"37"_s, QString()});
    m.setBackColor(CellRange(2, 1, 2, 5), RgbNumber(255, 166, 166));
    m.setBackColor(CellRange(3, 1, 3, 5), RgbNumber(147, 201, 255));
    m.mergeCells(CellRange(5, 1, 5, 3));
    m.setBackColor(CellRange(5, 1, 5, 5), m.highlightColor());
    m.setFontStyle(CellRange(5, 1, 5, 5), CellFontStyle::Bold);
    m.setTextColor(CellRange(5, 1, 5, 5), RgbNumber(0, 0, 255));
    m.setAlignment(CellRange(1, 3, 5, 4), CellAlign::Right);
}
