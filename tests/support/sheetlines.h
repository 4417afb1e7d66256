#pragma once

// Order lines for the sheet builders, written the way the order grid shows them.

#include <QList>
#include <QStringList>

#include "orders/ordergridrules.h"
#include "orders/orderlinemodel.h"

/// The lines of an order grid given as rows of texts, row 0 its title row: every later row is a
/// line standing at its own row number, except the summary row ("汇总") and the no-lines
/// placeholder, which the order's line model never hands out as lines.
inline QList<OrderLineItem> SheetLines(const QList<QStringList> &rows)
{
    QList<OrderLineItem> lines;
    for (int r = 1; r < rows.size(); ++r) {
        if (rows[r].value(OrderColumn::Heading) == SummaryHeading
            || rows[r].value(OrderColumn::ItemName) == NoLinesPlaceholder)
            continue;
        OrderLineItem line;
        line.row = r;
        line.cells = rows[r];
        lines << line;
    }
    return lines;
}
