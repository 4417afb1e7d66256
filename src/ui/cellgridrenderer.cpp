#include "cellgridrenderer.h"

#include <algorithm>
#include <cmath>

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal GridDpi = 96.0;
constexpr qreal TextPadding = 3.0;

/// Paints a picture of modules into square: white ground, each dark pixel a filled square. The
/// dark runs of a row make one rectangle each and all of them one path, filled once, so that no
/// seam shows between neighbouring modules when a viewer smooths the edges.
void PaintModules(QPainter &painter, const QRectF &square, const QImage &picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const qreal moduleWidth = square.width() / gray.width();
    const qreal moduleHeight = square.height() / gray.height();
    QPainterPath dark;
    dark.setFillRule(Qt::WindingFill);
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width();) {
            if (line[x] >= 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < gray.width() && line[x] < 128)
                ++x;
            dark.addRect(QRectF(square.left() + start * moduleWidth, square.top() + y * moduleHeight,
                                (x - start) * moduleWidth, moduleHeight));
        }
    }
    painter.fillRect(square, Qt::white);
    painter.fillPath(dark, Qt::black);
}

} // namespace

QFont CellPixelFont(const CellGridModel &model, int row, int column)
{
    QFont font = model.font(row, column);
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPixelSize(std::max(1, int(std::lround(points * GridDpi / 72.0))));
    // Latin letters, digits and Han need no shaping. Shaped, the CJK face draws digits with
    // glyphs of no character of their own, which a PDF cannot map back to text ("GC60" read
    // "GC"); unshaped they are the same pictures, only without kerning.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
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
        QString lines = text;
        lines.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
        painter.drawText(textRect, lines, option);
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
                qreal scale, const QList<CellPicture> &pictures)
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

    for (const CellPicture &picture : pictures) {
        if (picture.picture.isNull() || picture.row < range.top || picture.row > range.bottom
            || picture.column < range.left || picture.column > range.right)
            continue;
        const QRectF rect = cellRect(model.mergedRange(picture.row, picture.column));
        const qreal side = std::min(rect.width(), rect.height()) - 2 * TextPadding;
        if (side <= 0)
            continue;
        const QRectF square(rect.right() - TextPadding - side, rect.top() + (rect.height() - side) / 2, side, side);
        painter.save();
        painter.setPen(Qt::NoPen);
        PaintModules(painter, square, picture.picture);
        painter.restore();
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

namespace {

qreal TenthsOfMmToPixels(int tenths, qreal dpi)
{
    return std::max(0, tenths) / 254.0 * dpi;
}

/// breakable[r]: a page may start at row r (no merge joins row r with the row above it).
QList<bool> RowBreaks(const CellGridModel &model)
{
    QList<bool> breakable(model.rows() + 1, true);
    for (const CellRange &merge : model.merges()) {
        for (int row = merge.top + 1; row <= std::min(merge.bottom, model.rows() - 1); ++row)
            breakable[row] = false;
    }
    return breakable;
}

} // namespace

SheetPageLayout LayoutSheetPages(const CellGridModel &model, const SheetPageSettings &settings,
                                 const QSizeF &pageSize, qreal dpi)
{
    SheetPageLayout layout;
    if (model.rows() < 1 || model.columns() < 1 || pageSize.isEmpty() || dpi <= 0)
        return layout;

    qreal left = TenthsOfMmToPixels(settings.left, dpi);
    qreal right = TenthsOfMmToPixels(settings.right, dpi);
    qreal top = TenthsOfMmToPixels(settings.top, dpi) + TenthsOfMmToPixels(settings.header, dpi)
                + TenthsOfMmToPixels(settings.gap, dpi);
    qreal bottom = TenthsOfMmToPixels(settings.bottom, dpi) + TenthsOfMmToPixels(settings.footer, dpi);
    // Margins that eat the page (a typing slip in the margins dialog) would print nothing.
    if (pageSize.width() - left - right < pageSize.width() / 10) {
        left = 0;
        right = 0;
    }
    if (pageSize.height() - top - bottom < pageSize.height() / 10) {
        top = 0;
        bottom = 0;
    }
    layout.content = QRectF(left, top, pageSize.width() - left - right, pageSize.height() - top - bottom);
    layout.origin = layout.content.topLeft();

    const qreal natural = dpi / 96.0;
    const qreal sheetWidth = CellRangeSize(model, CellRange(0, 0, model.rows() - 1, model.columns() - 1)).width();
    layout.scale = natural;
    if (sheetWidth * natural > layout.content.width() && sheetWidth > 0)
        layout.scale = layout.content.width() / sheetWidth;

    // Whole rows per page; rows joined by a merge go together. A block taller than a page gets a
    // page of its own and is cut at the page's foot.
    const QList<bool> breakable = RowBreaks(model);
    const qreal pageHeight = layout.content.height() / layout.scale;
    int pageTop = 0;
    qreal used = 0;
    int row = 0;
    while (row < model.rows()) {
        int blockEnd = row;
        qreal blockHeight = std::max(0, model.rowHeight(row));
        while (blockEnd + 1 < model.rows() && !breakable[blockEnd + 1]) {
            ++blockEnd;
            blockHeight += std::max(0, model.rowHeight(blockEnd));
        }
        if (row > pageTop && used + blockHeight > pageHeight) {
            layout.pages.append(CellRange(pageTop, 0, row - 1, model.columns() - 1));
            pageTop = row;
            used = 0;
        }
        used += blockHeight;
        row = blockEnd + 1;
    }
    layout.pages.append(CellRange(pageTop, 0, model.rows() - 1, model.columns() - 1));
    return layout;
}

void PaintSheetPage(QPainter &painter, const CellGridModel &model, const SheetPageLayout &layout, int page,
                    const QList<CellPicture> &pictures)
{
    if (page < 0 || page >= layout.pages.size())
        return;
    painter.save();
    // The lines on the table's outer edge are half outside it: leave them room.
    const qreal pen = std::max(0, model.lineWidth()) * layout.scale;
    painter.setClipRect(layout.content.adjusted(-pen, -pen, pen, pen), Qt::IntersectClip);
    PaintCells(painter, model, layout.pages[page], layout.origin, layout.scale, pictures);
    painter.restore();
}

int PaintSheet(QPagedPaintDevice &device, const CellGridModel &model, const SheetPageSettings &settings,
               const QList<CellPicture> &pictures)
{
    const SheetPageLayout layout = LayoutSheetPages(model, settings, QSizeF(device.width(), device.height()),
                                                    device.logicalDpiX());
    if (layout.pages.isEmpty())
        return 0;
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    for (int page = 0; page < layout.pages.size(); ++page) {
        if (page > 0 && !device.newPage())
            return page;
        PaintSheetPage(painter, model, layout, page, pictures);
    }
    painter.end();
    return int(layout.pages.size());
}
