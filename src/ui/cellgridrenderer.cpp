#include "cellgridrenderer.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QTextOption>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal GridDpi = 96.0;
constexpr qreal TextPadding = 3.0;

} // namespace

QFont CellPixelFont(const CellGridModel &model, int row, int column)
{
    QFont font = model.font(row, column);
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPixelSize(std::max(1, int(std::lround(points * GridDpi / 72.0))));
    return font;
}

void PaintCellContent(QPainter &painter, const QRectF &rect, const CellGridModel &model, int row, int column)
{
    painter.fillRect(rect, ColorFromNumber(model.backColor(row, column)));
    const QString text = model.text(row, column);
    if (text.isEmpty())
        return;
    const CellFormat format = model.format(row, column);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(CellPixelFont(model, row, column));
    painter.setPen(ColorFromNumber(model.textColor(row, column)));
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (format.alignment == CellAlign::Center)
        horizontal = Qt::AlignHCenter;
    else if (format.alignment == CellAlign::Right)
        horizontal = Qt::AlignRight;
    QTextOption option(horizontal | Qt::AlignVCenter);
    option.setWrapMode(format.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    const QRectF textRect = rect.adjusted(TextPadding, 1, -TextPadding, -1);
    if (format.wordWrap) {
        painter.drawText(textRect, text, option);
    } else {
        // A single line: line breaks in the text show as blanks, as in an edit box line.
        QString line = text;
        line.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
        painter.drawText(textRect, line, option);
    }
    painter.restore();
}

QSizeF CellRangeSize(const CellGridModel &model, const CellRange &range)
{
    if (!range.isValid() || range.top >= model.rows() || range.left >= model.columns())
        return {};
    qreal width = 0;
    qreal height = 0;
    for (int column = range.left; column <= std::min(range.right, model.columns() - 1); ++column)
        width += model.columnWidth(column);
    for (int row = range.top; row <= std::min(range.bottom, model.rows() - 1); ++row)
        height += model.rowHeight(row);
    return {width, height};
}

void PaintCells(QPainter &painter, const CellGridModel &model, const CellRange &requested, const QPointF &origin,
                qreal scale)
{
    if (!requested.isValid() || requested.top >= model.rows() || requested.left >= model.columns())
        return;
    const CellRange range(requested.top, requested.left, std::min(requested.bottom, model.rows() - 1),
                          std::min(requested.right, model.columns() - 1));

    // Edges of every row and column of the range, in grid pixels from the range's corner.
    QList<qreal> xs{0};
    for (int column = range.left; column <= range.right; ++column)
        xs.append(xs.last() + model.columnWidth(column));
    QList<qreal> ys{0};
    for (int row = range.top; row <= range.bottom; ++row)
        ys.append(ys.last() + model.rowHeight(row));
    const auto cellRect = [&](const CellRange &cells) {
        const int left = std::max(cells.left, range.left) - range.left;
        const int right = std::min(cells.right, range.right) - range.left;
        const int top = std::max(cells.top, range.top) - range.top;
        const int bottom = std::min(cells.bottom, range.bottom) - range.top;
        return QRectF(QPointF(xs[left], ys[top]), QPointF(xs[right + 1], ys[bottom + 1]));
    };

    painter.save();
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Cells: each merge is painted once, by the first of its cells met inside the range.
    QList<CellRange> paintedMerges;
    for (int row = range.top; row <= range.bottom; ++row) {
        if (model.rowHeight(row) <= 0)
            continue;
        for (int column = range.left; column <= range.right; ++column) {
            if (model.columnWidth(column) <= 0)
                continue;
            const CellRange merge = model.mergedRange(row, column);
            if (!merge.isSingleCell()) {
                if (paintedMerges.contains(merge))
                    continue;
                paintedMerges.append(merge);
            }
            const QRectF rect = cellRect(merge);
            if (rect.isEmpty())
                continue;
            PaintCellContent(painter, rect, model, merge.top, merge.left);
        }
    }

    // Grid lines: every cell border except those inside a merge.
    if (model.lineWidth() > 0) {
        QPen pen(ColorFromNumber(model.lineColor()));
        pen.setWidthF(model.lineWidth());
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        for (int row = range.top; row <= range.bottom; ++row) {
            for (int column = range.left; column <= range.right; ++column) {
                const CellRange merge = model.mergedRange(row, column);
                const QRectF rect = cellRect(CellRange(row, column));
                if (rect.isEmpty())
                    continue;
                // Right border unless the merge continues to the right; bottom likewise.
                if (column == range.right || column == merge.right)
                    painter.drawLine(rect.topRight(), rect.bottomRight());
                if (row == range.bottom || row == merge.bottom)
                    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
                if (column == range.left)
                    painter.drawLine(rect.topLeft(), rect.bottomLeft());
                if (row == range.top)
                    painter.drawLine(rect.topLeft(), rect.topRight());
            }
        }
    }
    painter.restore();
}

void PaintCells(QPainter &painter, const CellGridModel &model, const CellRange &range, const QRectF &target)
{
    const QSizeF natural = CellRangeSize(model, range);
    if (natural.isEmpty() || target.isEmpty())
        return;
    const qreal scale = std::min(target.width() / natural.width(), target.height() / natural.height());
    PaintCells(painter, model, range, target.topLeft(), scale);
}
