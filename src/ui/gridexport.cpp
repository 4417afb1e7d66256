/*
 * Builds an export table from a grid and writes it to an .xlsx file the user picks. Grid row 0
 * gives the column titles, so data row r reads grid row r + 1 and rowCount is one less than the
 * grid's, never below zero.
 */
#include "gridexport.h"

#include <QApplication>

#include "ui/cellgrid.h"
#include "ui/filedialog.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

ExportTable GridExportTable(const CellGrid &grid, const QString &sheetName, const QList<ExportKind> &kinds)
{
    ExportTable table;
    table.sheetName = sheetName;
    QList<int> shown;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const int width = grid.cells().columnWidth(c);
        // A width of zero or less marks a hidden column, which the export leaves out.
        if (width <= 0)
            continue;
        shown << c;
        table.columns.append({grid.text(0, c), width, kinds.value(c, ExportKind::Auto)});
    }
    table.rowCount = std::max(grid.rowCount() - 1, 0);
    const CellGrid *g = &grid;
    // Export column i maps to grid column shown[i]. Only a pointer is captured, so the grid must
    // outlive the table.
    table.text = [g, shown](qsizetype row, int column) { return g->text(int(row) + 1, shown[column]); };
    table.isSummary = [g](qsizetype row) { return g->text(int(row) + 1, 0) == u"汇总"_s; };
    return table;
}

void ExportTableAsXlsx(QWidget *owner, const ExportTable &table, const QString &suggestedName)
{
    const QString path =
        AskSaveFileName(owner, u"导出为Excel文件"_s, suggestedName + u".xlsx"_s, u"Excel 工作簿 (*.xlsx)"_s);
    if (path.isEmpty())
        return;
    QString error;
    // The wait cursor covers only the write and is restored before either message box.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = WriteXlsxFile(path, table, &error);
    QApplication::restoreOverrideCursor();
    if (!written)
        ShowMessageBox(owner, u"导出失败，无法写入文件：\r\n"_s + path + u"\r\n"_s + error, MsgStyle::ExclamationOk);
    else
        ShowMessageBox(owner, u"导出成功！共 "_s + QString::number(table.rowCount) + u" 条记录。"_s,
                       MsgStyle::InformationOk);
}
