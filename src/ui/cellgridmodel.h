#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include "ui/cellcontent.h"

// The cells behind a CellGrid: texts, formats, merges, row heights and column widths.
// Rows and columns count from 0; row 0 is the title row and column 0 the heading column
// (the view may show them as fixed headers, see CellGrid::setFixedRows). Model row r is
// grid row r, model column c is grid column c.

/// Windows colour numbers: red + green * 256 + blue * 65536. NoColor means "use the grid default".
constexpr int NoColor = -1;
constexpr int RgbNumber(int red, int green, int blue)
{
    return (red & 0xff) | ((green & 0xff) << 8) | ((blue & 0xff) << 16);
}
/// The QColor of a colour number; an invalid QColor for NoColor (or any negative number).
QColor ColorFromNumber(int number);
/// The colour number of a QColor (alpha ignored); NoColor for an invalid colour.
int ColorNumber(const QColor &color);

/// Font style bits of a cell.
namespace CellFontStyle {
enum : int { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
}

/// Horizontal alignment of a cell's text (text is always centred vertically).
namespace CellAlign {
enum : int { Left = 1, Center = 2, Right = 3 };
}

/// A rectangle of cells, both ends included. A default-constructed range is empty (invalid).
struct CellRange
{
    int top = -1;
    int left = -1;
    int bottom = -1;
    int right = -1;

    constexpr CellRange() = default;
    constexpr CellRange(int row, int column) : top(row), left(column), bottom(row), right(column) {}
    constexpr CellRange(int firstRow, int firstColumn, int lastRow, int lastColumn)
        : top(firstRow), left(firstColumn), bottom(lastRow), right(lastColumn) {}

    bool isValid() const { return top >= 0 && left >= 0 && bottom >= top && right >= left; }
    int rowCount() const { return isValid() ? bottom - top + 1 : 0; }
    int columnCount() const { return isValid() ? right - left + 1 : 0; }
    bool contains(int row, int column) const
    {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
    bool intersects(const CellRange &other) const
    {
        return isValid() && other.isValid() && top <= other.bottom && other.top <= bottom
               && left <= other.right && other.left <= right;
    }
    bool isSingleCell() const { return isValid() && top == bottom && left == right; }
    friend bool operator==(const CellRange &, const CellRange &) = default;
};

/// The look and state of one cell. Empty face, size 0 and NoColor mean the grid default.
struct CellFormat
{
    QString fontFace;
    int fontSize = 0;               ///< points
    int fontStyle = 0;              ///< CellFontStyle bits
    int textColor = NoColor;
    int backColor = NoColor;
    int alignment = CellAlign::Left;
    bool wordWrap = false;
    bool readOnly = false;

    friend bool operator==(const CellFormat &, const CellFormat &) = default;
};

/// Told of the changes made to a CellGridModel's cells, each as it is made, with what it replaces
/// (see CellGridModel::setObserver). Only real changes are told. Nothing is told during a bulk
/// update: it ends in a model reset, which views and observers take as a new grid.
class CellGridObserver
{
public:
    virtual ~CellGridObserver() = default;
    /// A cell's text is about to change.
    virtual void textChanging(int row, int column, const CellContent &before, const CellContent &after) = 0;
    /// A cell's format is about to change (format ids, see CellGridModel::formatId).
    virtual void formatChanging(int row, int column, quint32 before, quint32 after) = 0;
    /// A row's height setting (-1 the default) is about to change.
    virtual void rowHeightChanging(int row, int before, int after) = 0;
    /// mergeCells or splitCells replaced the merges.
    virtual void mergesChanged(const QList<CellRange> &before) = 0;
    /// Blank rows were inserted (column 0 holding `heading`); the merges moved from `mergesBefore`.
    /// Told before views and anyone else hear of the rows.
    virtual void rowsInserted(int position, int count, const QString &heading,
                              const QList<CellRange> &mergesBefore) = 0;
    /// Rows are about to be removed: they are still there, and whoever watches the model was
    /// told already (what it did about them came before).
    virtual void rowsRemoving(int position, int count) = 0;
    /// The rows told by rowsRemoving are gone, the merges moved; nobody else was told yet.
    virtual void rowsRemoved(int position, int count) = 0;
    /// Columns are inserted or removed, or rows appended or put back whole: a change that no
    /// record of cell changes can follow.
    virtual void layoutChanging() = 0;
};

class CellGridModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CellGridModel)
    struct Cell; // (below)

public:
    /// Extra item roles besides Display/Edit/Font/Foreground/Background/TextAlignment.
    enum Role {
        FormatRole = Qt::UserRole + 1,  ///< the CellFormat (QVariant::fromValue)
        WordWrapRole,                   ///< bool
        ReadOnlyRole,                   ///< bool
    };

    explicit CellGridModel(QObject *parent = nullptr);
    ~CellGridModel() override;

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // --- shape -----------------------------------------------------------------------------
    int rows() const { return m_rowCount; }
    int columns() const { return m_columnCount; }
    /// Clears texts, formats, merges and sizes and leaves rows x columns blank cells.
    void reset(int rows = 1, int columns = 1);
    /// Adds blank rows at the end or removes them from the end. Below 1 is ignored.
    void setRowCount(int count);
    /// Adds blank columns at the end or removes them from the end. Below 1 is ignored.
    void setColumnCount(int count);
    /// Inserts blank rows before position (at or after the end appends); column 0 of each new
    /// row gets the heading. Merges below move down, merges across grow.
    void insertRows(int position, int count = 1, const QString &heading = {});
    void insertColumns(int position, int count = 1);
    /// Removes rows [position, position + count) clipped to the grid.
    void removeRows(int position, int count = 1);
    void removeColumns(int position, int count = 1);

    // --- bulk filling ------------------------------------------------------------------------
    /// Between begin and end no change is announced to views; end announces one model reset.
    /// Calls nest. Use for loading thousands of rows.
    void beginBulkUpdate();
    void endBulkUpdate();
    bool inBulkUpdate() const { return m_bulkDepth > 0; }

    // --- texts --------------------------------------------------------------------------------
    /// The text of a cell; empty outside the grid.
    QString text(int row, int column) const;
    /// Writes a cell's text (ignored outside the grid; read-only cells are written too).
    void setText(int row, int column, const QString &text);
    /// Writes texts into one row from firstColumn on (clipped to the grid).
    void setRowTexts(int row, const QStringList &texts, int firstColumn = 0);
    /// The same, moving the texts into the row: `texts` is left holding null strings, its
    /// storage kept for the next row.
    void takeRowTexts(int row, QStringList &texts, int firstColumn = 0);
    /// The cells of a row being appended, written in place (see appendRow).
    class RowWriter
    {
    public:
        int size() const { return m_count; }
        CellContent &operator[](int column)
        {
            Q_ASSERT(column >= 0 && column < m_count);
            return m_first[column].content;
        }

    private:
        friend class CellGridModel;
        RowWriter(Cell *first, int count) : m_first(first), m_count(count) {}
        Cell *m_first;
        int m_count;
    };
    /// Appends a blank row and hands its cells to `write(RowWriter &)` to fill in place. With
    /// reserveRows(), how thousands of loaded rows are filled.
    template<typename Write>
    void appendRow(Write &&write)
    {
        RowWriter row = beginAppendRow();
        write(row);
        endAppendRow();
    }
    /// Makes room for `count` rows in all without reallocating.
    void reserveRows(int count);
    /// What a cell holds, and writing it back (a number stays a number).
    CellContent content(int row, int column) const;
    void setContent(int row, int column, const CellContent &content);
    /// Writes a number as text: integers plain, reals "%.13g".
    void setNumber(int row, int column, double value);
    /// The leading integer / decimal number of a cell's text (0 when none), as C's atoi/atof.
    qint64 integer(int row, int column) const;
    double number(int row, int column) const;

    // --- formats (range setters clip the range to the grid; nothing when it starts outside) --
    CellFormat format(int row, int column) const;
    void setFormat(int row, int column, const CellFormat &format);
    void setFontFace(const CellRange &range, const QString &face);
    void setFontSize(const CellRange &range, int points);
    void setFontStyle(const CellRange &range, int styleBits);
    void setTextColor(const CellRange &range, int color);
    void setBackColor(const CellRange &range, int color);
    /// 1 left, 2 centre, 3 right; any other value is left. Keeps word wrap.
    void setAlignment(const CellRange &range, int alignment);
    void setWordWrap(const CellRange &range, bool wrap);
    void setReadOnly(const CellRange &range, bool readOnly);
    /// The id of a cell's format: cells with one id have equal formats. Ids stay valid until the
    /// next reset; a history of changes keeps them instead of the formats. An id this model
    /// never gave out is ignored by setFormatId.
    quint32 formatId(int row, int column) const;
    void setFormatId(int row, int column, quint32 id);
    /// The colours a cell shows: its own, or the grid default when it has none.
    int textColor(int row, int column) const;
    int backColor(int row, int column) const;
    /// The font a cell shows, with its size in points (renderers convert to pixels).
    QFont font(int row, int column) const;

    // --- merges -------------------------------------------------------------------------------
    /// Merges the range (clipped); merges overlapping it are removed first. A single cell is no merge.
    void mergeCells(const CellRange &range);
    /// Removes the merge holding the cell, if any.
    void splitCells(int row, int column);
    /// The merge holding the cell, or the cell itself when it is not merged.
    CellRange mergedRange(int row, int column) const;
    const QList<CellRange> &merges() const { return m_merges; }
    /// Replaces the merges as they are (a history putting back merges it recorded).
    void setMerges(const QList<CellRange> &merges);

    // --- sizes (pixels) -----------------------------------------------------------------------
    /// -1 for a row or column that does not exist.
    int rowHeight(int row) const;
    int columnWidth(int column) const;
    /// Height 0 hides the row; a negative height returns it to the default.
    void setRowHeight(int row, int height);
    /// Width 0 hides the column; a negative width returns it to the default.
    void setColumnWidth(int column, int width);
    int defaultRowHeight() const { return m_defaultRowHeight; }
    int defaultColumnWidth() const { return m_defaultColumnWidth; }
    void setDefaultRowHeight(int height);
    void setDefaultColumnWidth(int width);

    // --- rows lifted out and put back ---------------------------------------------------------
    /// Rows as they are, with their texts, formats and heights (not the merges), to be put back
    /// later by insertSavedRows.
    class SavedRows
    {
    public:
        int rowCount() const { return m_columns > 0 ? int(m_cells.size() / size_t(m_columns)) : 0; }

    private:
        friend class CellGridModel;
        std::vector<Cell> m_cells;
        QList<int> m_heights;
        int m_columns = 0;
    };
    SavedRows saveRows(int position, int count) const;
    /// Inserts saved rows before position, as they were; nothing when the grid's column count
    /// differs from theirs. Merges move as for insertRows.
    void insertSavedRows(int position, const SavedRows &rows);

    // --- observation --------------------------------------------------------------------------
    /// The one observer told of every change (null: none). Not owned.
    void setObserver(CellGridObserver *observer) { m_observer = observer; }
    CellGridObserver *observer() const { return m_observer; }

    // --- grid-wide settings -------------------------------------------------------------------
    /// Cells accept typing only while the grid is editable and the cell is not read-only.
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    QFont defaultFont() const { return m_defaultFont; }
    void setDefaultFont(const QFont &font);
    int defaultTextColor() const { return m_defaultTextColor; }
    int defaultBackColor() const { return m_defaultBackColor; }
    void setDefaultTextColor(int color);
    void setDefaultBackColor(int color);
    int lineWidth() const { return m_lineWidth; }
    int lineColor() const { return m_lineColor; }
    void setLineWidth(int width);
    void setLineColor(int color);
    /// The grid's highlight colour (light blue 185, 220, 255 unless changed); owners paint
    /// summary and highlighted rows with it.
    int highlightColor() const { return m_highlightColor; }
    void setHighlightColor(int color) { m_highlightColor = color; }

signals:
    /// A row height or column width changed (views follow it). -1: all of them.
    void rowHeightChanged(int row);
    void columnWidthChanged(int column);
    void mergesChanged();
    /// Grid-wide look (lines, default font or colours) changed.
    void lookChanged();

private:
    struct Cell
    {
        CellContent content;
        quint32 format = 0; ///< index into m_formats
    };

    RowWriter beginAppendRow();
    void endAppendRow();
    /// True when the observer is told of changes (there is one and no bulk update runs).
    bool observed() const { return m_observer && m_bulkDepth == 0; }
    bool isCell(const QModelIndex &index) const;
    bool clip(CellRange &range) const;
    template<typename Apply> void applyToRange(const CellRange &range, Apply apply, const QList<int> &roles);
    void announceCells(const CellRange &range, const QList<int> &roles);
    const CellFormat &formatOf(const Cell &cell) const { return m_formats[cell.format]; }
    /// The index of `format` in m_formats, added when new.
    quint32 formatIndex(const CellFormat &format);
    Cell &cellAt(int row, int column) { return m_cells[size_t(row) * size_t(m_columnCount) + size_t(column)]; }
    const Cell &cellAt(int row, int column) const
    {
        return m_cells[size_t(row) * size_t(m_columnCount) + size_t(column)];
    }
    /// Gives every row `columns` cells, keeping the cells of the columns kept (at `position`,
    /// `delta` columns are inserted, or removed when negative).
    void restride(int position, int delta);
    void shiftMergesForRows(int position, int delta);
    void shiftMergesForColumns(int position, int delta);

    // The cells row after row in one block: a grid of thousands of rows is one allocation,
    // kept (with its capacity) from one filling to the next.
    std::vector<Cell> m_cells;
    // The formats the cells use, each once (a grid of thousands of cells has a handful); the
    // first is the blank format. Kept until the next reset.
    QList<CellFormat> m_formats;
    int m_rowCount = 0;
    int m_columnCount = 0;
    QList<int> m_rowHeights;     ///< -1 = default
    QList<int> m_columnWidths;   ///< -1 = default
    QList<CellRange> m_merges;
    int m_bulkDepth = 0;
    bool m_lookChangedInBulk = false;
    bool m_editable = true;
    QFont m_defaultFont;
    int m_defaultTextColor = RgbNumber(0, 0, 0);
    int m_defaultBackColor = RgbNumber(255, 255, 255);
    int m_lineWidth = 1;
    int m_lineColor = RgbNumber(192, 192, 192);
    int m_highlightColor = RgbNumber(185, 220, 255);
    int m_defaultRowHeight = 24;
    int m_defaultColumnWidth = 60;
    CellGridObserver *m_observer = nullptr;
};

Q_DECLARE_METATYPE(CellFormat)
