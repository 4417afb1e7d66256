#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>

#include "ui/cellgridmodel.h"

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

/// Paints the range (clipped to the grid) with its fonts, colours, alignment, wrap, merges and
/// grid lines, its top-left corner at origin, every length multiplied by scale. Merges that
/// reach outside the range are cut at its border.
void PaintCells(QPainter &painter, const CellGridModel &model, const CellRange &range, const QPointF &origin,
                qreal scale = 1.0);

/// Paints the range scaled to fit target (aspect kept), anchored at target's top left.
void PaintCells(QPainter &painter, const CellGridModel &model, const CellRange &range, const QRectF &target);
