#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include "ui/cellgridmodel.h"

class QPagedPaintDevice;
class QPainter;

// One renderer for a grid's cells: the screen grid paints each cell with PaintCellContent, and
// print preview, PDF and printer paint whole ranges with PaintCells. Geometry is in grid pixels
// (96 per inch); fonts are converted from points to pixels at that resolution so that a
// painter scaled for a printer keeps the proportions of the screen.

/// The font of a cell with its size turned into pixels at 96 dpi.
QFont CellPixelFont(const CellGridModel &model, int row, int column);

/// Paints background and text of one cell (or a merge's top-left cell) into rect.
void PaintCellContent(QPainter &painter, const QRectF &rect, const CellGridModel &model, int row, int column);

/// Size in grid pixels of a range of cells (hidden rows and columns count 0).
QSizeF CellRangeSize(const CellGridModel &model, const CellRange &range);

/// A picture printed in a cell over its text (a sheet's QR code): a square at the right end of
/// the cell, or of the merge the cell heads, as high as the cell less a small margin. It is a
/// picture of one pixel per module: the square is painted white and each dark pixel as a filled
/// square over it (vectors in a PDF), so that the code keeps sharp edges at any resolution.
struct CellPicture
{
    int row = 0;
    int column = 0;
    QImage picture;
};

/// Paints the range (clipped to the grid) with its fonts, colours, alignment, wrap, merges and
/// grid lines, its top-left corner at origin, every length multiplied by scale. Merges that
/// reach outside the range are cut at its border. Pictures of cells inside the range are
/// painted over their cells.
void PaintCells(QPainter &painter, const CellGridModel &model, const CellRange &range, const QPointF &origin,
                qreal scale = 1.0, const QList<CellPicture> &pictures = {});

/// Paints the range scaled to fit target (aspect kept), anchored at target's top left.
void PaintCells(QPainter &painter, const CellGridModel &model, const CellRange &range, const QRectF &target);

// --- sheets on paper ---------------------------------------------------------------------------

/// Where a sheet goes on paper, in 0.1 mm: the four margins, the room kept for a page header
/// above the table and a page footer below it, and the gap between the page header and the table.
struct SheetPageSettings
{
    int left = 10;
    int right = 10;
    int top = 10;
    int bottom = 10;
    int header = 0;
    int footer = 0;
    int gap = 0;

    friend bool operator==(const SheetPageSettings &, const SheetPageSettings &) = default;
};

/// How a whole grid is laid out on pages: every page holds whole rows (a row, and rows joined
/// by a merge, are never cut across pages) and all columns. A sheet wider than the paper is
/// shrunk to the width between the margins; a narrower one keeps its size.
struct SheetPageLayout
{
    qreal scale = 1.0;           ///< device pixels per grid pixel
    QPointF origin;              ///< the table's top-left corner on every page, device pixels
    QRectF content;              ///< the part of the page the table may use, device pixels
    QList<CellRange> pages;      ///< rows of each page, all columns
};

/// Lays the grid out on pages of pageSize device pixels at dpi dots per inch (the device's
/// whole paper, its own margins set to 0). Margins that leave no room are ignored.
SheetPageLayout LayoutSheetPages(const CellGridModel &model, const SheetPageSettings &settings,
                                 const QSizeF &pageSize, qreal dpi);

/// Paints one page of a layout (clipped to its content rectangle).
void PaintSheetPage(QPainter &painter, const CellGridModel &model, const SheetPageLayout &layout, int page,
                    const QList<CellPicture> &pictures = {});

/// Paints the whole grid onto a printer or PDF writer whose page margins are 0 (QPrinter with
/// full-page mode, QPdfWriter with zero margins), starting a new page for each page of the
/// layout. Returns the number of pages, 0 when the device could not be painted on.
int PaintSheet(QPagedPaintDevice &device, const CellGridModel &model, const SheetPageSettings &settings,
               const QList<CellPicture> &pictures = {});
