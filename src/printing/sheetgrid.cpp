/*
 * Implements SheetGrid over a CellGridModel, either one it owns through m_owned or a grid's model
 * it only points to. It keeps three pieces of sheet state in step with that model's shape: the
 * heading row count, the heading column count and the QR code cell. Each resize, insert or delete
 * clamps or shifts them so they keep naming the same cells. The code image is never stored:
 * pictures() and codeTooLong() encode m_codeText again at the code cell's version on each call.
 * Construction registers the font substitutes, resets the model to one cell and sets its printing
 * defaults.
 */
#include "sheetgrid.h"

#include <algorithm>

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include "printing/sheetcode.h"

using namespace Qt::StringLiterals;

void RegisterSheetFontSubstitutes()
{
    // Fonts exist only in a GUI application; a console one lays sheets out without them.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // The static initializer runs the lookup on the first call made while a GUI application
    // exists, and later calls skip it; returning true only gives the static something to hold.
    static const bool done = [] {
        // Sheets ask for the Windows face "楷体"; a Kai face of the system stands in for it.
        QStringList kai;
        const QStringList families = QFontDatabase::families();
        for (const QString &face : {u"AR PL UKai CN"_s, u"AR PL UKai TW"_s, u"AR PL UKai HK"_s, u"KaiTi"_s})
            if (families.contains(face))
                kai.append(face);
        // The list keeps the order of the faces above, so the simplified-Chinese face is preferred
        // when several are installed; with none installed nothing is substituted.
        if (!kai.isEmpty()) {
            QFont::insertSubstitutions(u"楷体"_s, kai);
            QFont::insertSubstitutions(u"楷体_GB2312"_s, kai);
        }
        return true;
    }();
    Q_UNUSED(done);
}

// m_owned is declared before m_cells, so the raw pointer is taken after the owned model exists.
SheetGrid::SheetGrid()
    : m_owned(std::make_unique<CellGridModel>())
    , m_cells(m_owned.get())
{
    init();
}

// m_owned stays empty here, so the caller's model must outlive this sheet.
SheetGrid::SheetGrid(CellGridModel &cells)
    : m_cells(&cells)
{
    init();
}

SheetGrid::~SheetGrid() = default;

void SheetGrid::init()
{
    RegisterSheetFontSubstitutes();
    // Resetting drops whatever a grid's model held before, so the designer's grid starts from one
    // blank cell.
    m_cells->reset(1, 1);
    // Cells without a size of their own print at 10 points, whatever the desktop's font size.
    QFont font = m_cells->defaultFont();
    font.setPointSize(10);
    // The family is replaced only when a GUI application is running and that face is installed;
    // otherwise the model's default family stays.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QFontDatabase::families().contains(u"Noto Sans CJK SC"_s))
        font.setFamilies({u"Noto Sans CJK SC"_s});
    m_cells->setDefaultFont(font);
    m_cells->setDefaultRowHeight(24);
    m_cells->setDefaultColumnWidth(60);
    m_cells->setDefaultTextColor(RgbNumber(0, 0, 0));
    m_cells->setDefaultBackColor(RgbNumber(255, 255, 255));
    m_cells->setLineWidth(1);
    m_cells->setLineColor(RgbNumber(0, 0, 0));
    m_cells->setEditable(true);
}

// rowCount() is read after the model has resized, so the clamp uses the count the model actually
// kept; a code cell past the new end is cleared rather than moved.
void SheetGrid::setRowCount(int count)
{
    m_cells->setRowCount(count);
    m_headingRows = std::min(m_headingRows, rowCount());
    if (m_codeCell.row >= rowCount())
        m_codeCell = {};
}

void SheetGrid::setColumnCount(int count)
{
    m_cells->setColumnCount(count);
    m_headingColumns = std::min(m_headingColumns, columnCount());
    if (m_codeCell.column >= columnCount())
        m_codeCell = {};
}

int SheetGrid::insertRow(const QString &heading, int position)
{
    // Example: with one heading row, position 0 would put the new row above the heading, so it
    // appends instead; a negative position appends too.
    if (position < m_headingRows || position >= rowCount())
        position = rowCount();
    // The height is taken before inserting and from row 0, not from the row above.
    const int height = rowCount() > 0 ? rowHeight(0) : 24;
    m_cells->insertRows(position, 1, heading);
    m_cells->setRowHeight(position, height);
    // A code cell at or below the insertion point moves down one, so it stays on the same content.
    if (m_codeCell.isSet() && m_codeCell.row >= position)
        ++m_codeCell.row;
    // Only alignment and wrap are copied; every other member keeps CellFormat's defaults, so the
    // new cells fall back to the grid's default font and colours.
    if (position > 0) {
        for (int column = 0; column < columnCount(); ++column) {
            const CellFormat above = m_cells->format(position - 1, column);
            CellFormat format;
            format.alignment = above.alignment;
            format.wordWrap = above.wordWrap;
            m_cells->setFormat(position, column, format);
        }
    }
    return position;
}

int SheetGrid::insertColumn(int position)
{
    if (position < m_headingColumns || position >= columnCount())
        position = columnCount();
    m_cells->insertColumns(position, 1);
    if (m_codeCell.isSet() && m_codeCell.column >= position)
        ++m_codeCell.column;
    return position;
}

void SheetGrid::deleteRow(int row)
{
    // The only row is never removed, so the model keeps at least one row.
    if (row < 0 || row >= rowCount() || rowCount() <= 1)
        return;
    // The heading count is 0 or 1, so only deleting row 0 lowers it.
    if (row < m_headingRows)
        --m_headingRows;
    m_cells->removeRows(row, 1);
    // Example: a code cell at row 5 moves to row 4 when row 2 is deleted; deleting row 5 itself
    // clears it.
    if (m_codeCell.row == row)
        m_codeCell = {};
    else if (m_codeCell.row > row)
        --m_codeCell.row;
}

void SheetGrid::deleteColumn(int column)
{
    if (column < 0 || column >= columnCount() || columnCount() <= 1)
        return;
    if (column < m_headingColumns)
        --m_headingColumns;
    m_cells->removeColumns(column, 1);
    if (m_codeCell.column == column)
        m_codeCell = {};
    else if (m_codeCell.column > column)
        --m_codeCell.column;
}

void SheetGrid::setHeadingRows(int count)
{
    // Any other count is ignored and the old count kept.
    if (count == 0 || count == 1)
        m_headingRows = std::min(count, rowCount());
}

void SheetGrid::setHeadingColumns(int count)
{
    if (count == 0 || count == 1)
        m_headingColumns = std::min(count, columnCount());
}

int SheetGrid::fontSize(int row, int column) const
{
    // A size of 0 or below means the cell has none of its own.
    const int own = m_cells->format(row, column).fontSize;
    if (own > 0)
        return own;
    const QFont font = m_cells->defaultFont();
    // A default font set in pixels reports pointSize() -1, so 10 is returned then.
    return font.pointSize() > 0 ? font.pointSize() : 10;
}

void SheetGrid::setPageSetting(int kind, int value)
{
    // The value is stored as given, with no range check.
    switch (kind) {
    case 1: m_page.left = value; break;
    case 2: m_page.right = value; break;
    case 3: m_page.top = value; break;
    case 4: m_page.bottom = value; break;
    case 5: m_page.header = value; break;
    case 6: m_page.footer = value; break;
    case 7: m_page.gap = value; break;
    default: break;
    }
}

void SheetGrid::setCodeCell(int row, int column, int version)
{
    // Invalid input clears the code cell instead of keeping the previous one.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount() || version < MinCodeVersion
        || version > MaxCodeVersion) {
        m_codeCell = {};
        return;
    }
    m_codeCell = {row, column, version};
}

QList<CellPicture> SheetGrid::pictures() const
{
    if (!m_codeCell.isSet())
        return {};
    // Encoding again on each call means a changed text or version shows at once; a text that does
    // not fit yields no picture at all.
    const std::optional<QImage> code = MakeQrCode(m_codeText, m_codeCell.version);
    if (!code)
        return {};
    return {CellPicture{m_codeCell.row, m_codeCell.column, *code}};
}

bool SheetGrid::codeTooLong() const
{
    // An empty text prints no code but is not reported as too long; only a non-empty text that
    // MakeQrCode rejects counts.
    return m_codeCell.isSet() && !m_codeText.isEmpty() && !MakeQrCode(m_codeText, m_codeCell.version);
}
