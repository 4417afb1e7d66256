// Filling a CellGrid with an order of 5 000 lines, as loading does (bulk update, 13 columns plus
// headings, a merged summary row, coloured columns), beside the bare cost of building the same
// texts into a plain list (warmed up like the grid), and the same fill without the bulk update;
// all three take turns run by run, and each figure is printed per run with its median.
//
// Run: bench_cellgrid [rows] [runs]   (headless: QT_QPA_PLATFORM=offscreen; defaults 5000, 7)

#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>

#include "benchsupport.h"
#include "ui/cellgrid.h"

namespace {

constexpr int Columns = 14;

QString cellText(int row, int column)
{
    switch (column) {
    case 0:
        return QString::number(row);
    case 1:
        return QStringLiteral("窗框型材%1").arg(row % 97);
    case 2:
        return QStringLiteral("GR-%1").arg(row % 500);
    case 10:
        return QStringLiteral("备注 %1").arg(row);
    default:
        return QString::number(row * column % 1000);
    }
}

/// The texts alone in a list of lists; dropped at the end as the grid drops its previous rows.
qint64 fillPlainList(int rows)
{
    QElapsedTimer timer;
    timer.start();
    QList<QStringList> table;
    table.reserve(rows);
    for (int row = 1; row <= rows; ++row) {
        QStringList line;
        line.reserve(Columns);
        for (int column = 0; column < Columns; ++column)
            line.append(cellText(row, column));
        table.append(line);
    }
    return timer.nsecsElapsed();
}

qint64 fillGrid(CellGrid &grid, int rows, bool bulk)
{
    QElapsedTimer timer;
    timer.start();
    CellGridModel &cells = grid.cells();
    if (bulk)
        cells.beginBulkUpdate();
    cells.reset(1, Columns);
    for (int row = 1; row <= rows; ++row) {
        cells.insertRows(row, 1, QString::number(row));
        for (int column = 0; column < Columns; ++column)
            cells.setText(row, column, cellText(row, column));
        cells.setFontStyle(CellRange(row, 11, row, 12), CellFontStyle::Bold);
        cells.setTextColor(CellRange(row, 11), RgbNumber(0, 0, 255));
        cells.setTextColor(CellRange(row, 12), RgbNumber(255, 0, 0));
    }
    cells.insertRows(rows + 1, 1, QStringLiteral("汇总"));
    cells.mergeCells(CellRange(rows + 1, 1, rows + 1, 4));
    cells.setBackColor(CellRange(rows + 1, 1, rows + 1, Columns - 1), cells.highlightColor());
    if (bulk)
        cells.endBulkUpdate();
    QCoreApplication::processEvents();
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5000;
    const int runs = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 7;

    CellGrid grid;
    grid.resize(1200, 700);
    grid.show();
    QCoreApplication::processEvents();

    // TimesInTurns warms each piece up once, then runs them in turns.
    const auto times = TimesInTurns(runs, {
        [&] { fillGrid(grid, rows, true); },
        [&] { fillPlainList(rows); },
        [&] { fillGrid(grid, rows, false); },
        [&] { grid.grab(); },
    });
    std::printf("rows %d x %d columns, %d runs in turns\n", rows, Columns, runs);
    ReportRuns("CellGrid bulk fill, as loading fills it (and the pending paint)", times[0], times[1], "plain list");
    ReportRuns("CellGrid fill without bulk update", times[2], times[1], "plain list");
    std::printf("a full paint of the filled grid (grab): %.1f ms (median)\n", MedianOf(times[3]));
    return 0;
}
