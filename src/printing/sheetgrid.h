#pragma once

#include <memory>

#include <QString>

#include "ui/cellgridmodel.h"
#include "ui/cellgridrenderer.h"

/// The printable sheet of the print designer: a CellGridModel with the sheet's own rules on top
/// (row insertion that copies the look of the row above, heading rows and columns for resizing
/// by mouse, page settings). Rows and columns count from 0. Works on the model of the designer's
/// grid, or on a model of its own when no window is involved (sheet builders, tools, tests).
///
/// Font sizes are points; row heights and column widths grid pixels; colours colour numbers.
class SheetGrid final
{
public:
    /// A sheet with a model of its own: one row, one column, black lines 1 pixel wide.
    SheetGrid();
    /// A sheet over a grid's model (which it resets to the same opening state).
    explicit SheetGrid(CellGridModel &cells);
    ~SheetGrid();
    SheetGrid(const SheetGrid &) = delete;
    SheetGrid &operator=(const SheetGrid &) = delete;

    CellGridModel &cells() { return *m_cells; }
    const CellGridModel &cells() const { return *m_cells; }

    // --- shape ------------------------------------------------------------------------------
    int rowCount() const { return m_cells->rows(); }
    int columnCount() const { return m_cells->columns(); }
    /// Below 1 is ignored; rows are added at or removed from the end.
    void setRowCount(int count);
    void setColumnCount(int count);
    /// Inserts a row before position; a position before the first non-heading row or at/after the
    /// end appends. Column 0 gets the heading text. The new row takes the height of row 0 (24 when
    /// there is none); each new cell takes the alignment and wrap of the cell above it and the
    /// grid's default font and colours. Returns the new row's index.
    int insertRow(const QString &heading, int position);
    int appendRow(const QString &heading = {}) { return insertRow(heading, rowCount()); }
    /// Inserts a blank column before position; a position before the first non-heading column or
    /// at/after the end appends. Returns the new column's index.
    int insertColumn(int position);
    int appendColumn() { return insertColumn(columnCount()); }
    /// Deleting a heading row or column lowers the heading count. The last row or column stays.
    void deleteRow(int row);
    void deleteColumn(int column);
    /// 0 or 1: row 0 / column 0 serve as handles for resizing (adjustment mode).
    int headingRows() const { return m_headingRows; }
    int headingColumns() const { return m_headingColumns; }
    void setHeadingRows(int count);
    void setHeadingColumns(int count);

    // --- cells --------------------------------------------------------------------------------
    QString text(int row, int column) const { return m_cells->text(row, column); }
    void setText(int row, int column, const QString &text) { m_cells->setText(row, column, text); }
    /// Integers plain, reals with up to 13 significant digits.
    void setNumber(int row, int column, double value) { m_cells->setNumber(row, column, value); }
    void merge(const CellRange &range) { m_cells->mergeCells(range); }
    void split(int row, int column) { m_cells->splitCells(row, column); }

    // --- styles: range setters clip to the grid and do nothing when the range starts outside --
    void setFontFace(const CellRange &range, const QString &face) { m_cells->setFontFace(range, face); }
    void setFontSize(const CellRange &range, int points) { m_cells->setFontSize(range, points); }
    void setFontStyle(const CellRange &range, int bits) { m_cells->setFontStyle(range, bits); }
    void setTextColor(const CellRange &range, int color) { m_cells->setTextColor(range, color); }
    void setBackColor(const CellRange &range, int color) { m_cells->setBackColor(range, color); }
    /// 1 left, 2 centre, 3 right; any other value is left. Keeps the wrap setting.
    void setAlignment(const CellRange &range, int alignment) { m_cells->setAlignment(range, alignment); }
    void setWordWrap(const CellRange &range, bool wrap) { m_cells->setWordWrap(range, wrap); }
    /// The face as stored in the cell (empty: the grid's default face).
    QString fontFace(int row, int column) const { return m_cells->format(row, column).fontFace; }
    /// The cell's size, or the default font's size when the cell has none of its own.
    int fontSize(int row, int column) const;
    int fontStyle(int row, int column) const { return m_cells->format(row, column).fontStyle; }
    /// The cell's colours, or the grid defaults.
    int textColor(int row, int column) const { return m_cells->textColor(row, column); }
    int backColor(int row, int column) const { return m_cells->backColor(row, column); }
    int alignment(int row, int column) const { return m_cells->format(row, column).alignment; }
    bool wordWrap(int row, int column) const { return m_cells->format(row, column).wordWrap; }

    // --- sizes (pixels; -1 for a row or column that does not exist) ---------------------------
    int rowHeight(int row) const { return m_cells->rowHeight(row); }
    int columnWidth(int column) const { return m_cells->columnWidth(column); }
    void setRowHeight(int row, int height) { m_cells->setRowHeight(row, height); }
    void setColumnWidth(int column, int width) { m_cells->setColumnWidth(column, width); }

    // --- grid-wide ----------------------------------------------------------------------------
    int lineWidth() const { return m_cells->lineWidth(); }
    int lineColor() const { return m_cells->lineColor(); }
    void setLineWidth(int width) { m_cells->setLineWidth(width); }
    void setLineColor(int color) { m_cells->setLineColor(color); }

    // --- the sheet's QR code -----------------------------------------------------------------
    /// The number the sheet stands for (an order or requisition number), printed as a QR code.
    QString codeText() const { return m_codeText; }
    void setCodeText(const QString &text) { m_codeText = text; }
    /// Where the template puts the code: a cell (row -1 for none) and the code's version (its
    /// size). The cell moves with rows and columns inserted or deleted before it.
    struct CodeCell
    {
        int row = -1;
        int column = -1;
        int version = 0;
        bool isSet() const { return row >= 0 && column >= 0; }
        friend bool operator==(const CodeCell &, const CodeCell &) = default;
    };
    const CodeCell &codeCell() const { return m_codeCell; }
    /// A version outside 1-40 or a cell outside the sheet removes the code.
    void setCodeCell(int row, int column, int version);
    /// What prints over the cells: the code of the number in its cell, when the sheet has a
    /// code cell and a number that fits the code's version.
    QList<CellPicture> pictures() const;
    /// True when the sheet has a code cell and a number too long for the code's version.
    bool codeTooLong() const;

    /// Page settings in 0.1 mm. kind: 1 left, 2 right, 3 top, 4 bottom, 5 page header,
    /// 6 page footer, 7 gap between page header and table; other kinds are ignored.
    void setPageSetting(int kind, int value);
    const SheetPageSettings &pageSettings() const { return m_page; }
    void setPageSettings(const SheetPageSettings &settings) { m_page = settings; }

private:
    void init();

    std::unique_ptr<CellGridModel> m_owned;
    CellGridModel *m_cells = nullptr;
    int m_headingRows = 0;
    int m_headingColumns = 0;
    SheetPageSettings m_page;
    QString m_codeText;
    CodeCell m_codeCell;
};

/// The face printed for "楷体" and the sheet's other Windows face names; called by SheetGrid.
void RegisterSheetFontSubstitutes();
