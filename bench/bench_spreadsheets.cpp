// Spreadsheets in and out, each beside the CSV path of the same rows:
//   import: 10 000 order lines read from a file, mapped by their heading and written into the
//           order grid (one undo step, rows added, totals worked out), from .xlsx and from .csv;
//   export: 100 000 result rows of 12 columns written as .xlsx and as CSV.
// No database is needed. Run: QT_QPA_PLATFORM=offscreen build/bin/bench_spreadsheets
#include <cstdio>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/currentuser.h"
#include "base/importplan.h"
#include "base/sheetexport.h"
#include "base/spreadsheetreader.h"
#include "benchsupport.h"
#include "orders/ordergridrules.h"
#include "orders/orderlinegrid.h"
#include "orders/ordertypes.h"
#include "ui/cellgrid.h"

using namespace Qt::StringLiterals;

namespace {

// Builds the 8-column order-line table as a row and column function: each cell's text comes from
// its row index r, so 10 000 lines are described without storing any rows.
ExportTable orderLines(int count)
{
    ExportTable table;
    table.sheetName = u"型材清单"_s;
    table.columns = {{u"名称"_s, 120, ExportKind::Text}, {u"编号"_s, 100, ExportKind::Text},
                     {u"壁厚"_s, 60, ExportKind::Number}, {u"规格"_s, 60, ExportKind::Number},
                     {u"数量"_s, 60, ExportKind::Number}, {u"加订"_s, 60, ExportKind::Number},
                     {u"米重"_s, 60, ExportKind::Number}, {u"备注"_s, 160, ExportKind::Text}};
    table.rowCount = count;
    // Worked example, r = 5: a name suffix of 5, code GR-6005, size 5 + 5 % 3 = 7 giving "7.8",
    // quantity 1 + 5 = 6 and additional 5 % 3 = 2.
    table.text = [](qsizetype r, int c) -> QString {
        switch (c) {
        case 0: return u"平开窗框料"_s + QString::number(r % 37);
        case 1: return u"GR-"_s + QString::number(6000 + r % 500);
        case 2: return u"1.4"_s;
        case 3: return QString::number(5 + r % 3) + u".8"_s;
        case 4: return QString::number(1 + r % 40);
        case 5: return QString::number(r % 3);
        case 6: return u"0.912"_s;
        // The note is filled only on rows with r % 4 == 0, so three rows in four leave this text
        // column empty.
        default: return r % 4 ? QString() : u"白色 断桥"_s;
        }
    };
    return table;
}

// Builds a 12-column table in which titles 0 to 4 are text, title 10 is a date-time, and every
// other column is a number.
ExportTable resultRows(int count)
{
    ExportTable table;
    table.sheetName = u"未到货"_s;
    const QStringList titles = {u"型材厂家"_s, u"订单号"_s, u"工程名称"_s, u"型材名称"_s, u"型材编号"_s, u"订货数量"_s,
                                u"加订数量"_s, u"已到数量"_s, u"未到数量"_s, u"未到重量"_s, u"订货日期"_s, u"天数"_s};
    for (int i = 0; i < titles.size(); ++i) {
        // Of the 12 columns, index 10 alone is DateTime.
        const ExportKind kind = i < 5 ? ExportKind::Text : i == 10 ? ExportKind::DateTime : ExportKind::Number;
        table.columns.append({titles[i], 90, kind});
    }
    table.rowCount = count;
    table.text = [](qsizetype r, int c) -> QString {
        switch (c) {
        case 0: return u"兴发铝业"_s;
        case 1: return u"SD2026050"_s + QString::number(r % 1000);
        case 2: return u"幸福家园三期"_s;
        case 3: return u"平开窗框"_s;
        case 4: return u"GR-"_s + QString::number(6000 + r % 500);
        // Example: r = 98 gives 98 % 97 = 1, and 1 × 1.25 = "1.25".
        case 9: return QString::number(double(r % 97) * 1.25);
        // The day is zero-padded to two digits and cycles through 1 to 28: r = 0 gives "01", r =
        // 27 gives "28", and r = 28 wraps back to "01".
        case 10: return u"2026-05-%1 08:30:00"_s.arg(1 + r % 28, 2, 10, QChar(u'0'));
        default: return QString::number(r % 50);
        }
    };
    return table;
}

/// One import as the order grid's "导入..." runs it, without the dialog's widgets: read, map,
/// write into a new order's grid. Returns the rows written.
int importInto(const QString &path, OrderLineGrid &lines)
{
    const SpreadsheetBook book = OpenSpreadsheet(path);
    const SheetReading sheet = ReadSheet(book, 0);
    const QList<TargetColumn> targets = OrderPasteTargets(false);
    // The mapping is guessed from the sheet's own rows, so a file only needs recognisable
    // headings, not a fixed column order.
    const QList<ImportRow> rows = MapImportRows(sheet.rows, GuessImportMapping(sheet.rows, targets), targets);
    GridBlock block;
    // The block's columns follow the targets in the same order that MapImportRows was given.
    for (const TargetColumn &t : targets)
        block.columns << t.column;
    for (const ImportRow &row : rows)
        if (row.problem.isEmpty())
            block.rows << row.cells;
    // The empty grid is built on every call, so each timed turn writes into a new order rather
    // than one already filled.
    lines.buildEmptyGrid(OrderKind::Aluminium);
    lines.model().openNewOrderRows(2);
    lines.grid()->setEditable(true);
    lines.grid()->setCurrentCell(1, OrderColumn::ItemId);
    return lines.grid()->writeBlock(1, block).rowCount();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // QTemporaryDir removes its folder when it goes out of scope, along with all four files
    // written into it.
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(u"lines.xlsx"_s), csv = dir.filePath(u"lines.csv"_s);
    const ExportTable lines = orderLines(10000);
    // If either input file cannot be written, nothing is timed and the program exits with status
    // 1.
    if (!WriteXlsxFile(xlsx, lines) || !WriteCsvFile(csv, lines))
        return 1;
    CurrentUser user;
    user.Level = 9;
    OrderLineGrid grid([] { return int(OrderKind::Aluminium); }, user);
    int written = 0;
    const std::vector<double> imports = MediansInTurns(5, {[&] { written = importInto(xlsx, grid); },
                                                          [&] { written = importInto(csv, grid); }});
    std::printf("import 10 000 lines into the order grid: .xlsx %.0f ms, .csv %.0f ms (%d rows written)\n",
                imports[0], imports[1], written);

    const ExportTable results = resultRows(100000);
    const QString outXlsx = dir.filePath(u"out.xlsx"_s), outCsv = dir.filePath(u"out.csv"_s);
    // The write results are ignored here; file sizes are reported in decimal megabytes (bytes ÷
    // 1e6).
    const std::vector<double> exports = MediansInTurns(3, {[&] { WriteXlsxFile(outXlsx, results); },
                                                          [&] { WriteCsvFile(outCsv, results); }});
    std::printf("export 100 000 result rows x 12 columns: .xlsx %.0f ms, .csv %.0f ms (%.1f MB, %.1f MB)\n",
                exports[0], exports[1], double(QFileInfo(outXlsx).size()) / 1e6, double(QFileInfo(outCsv).size()) / 1e6);
    return 0;
}
