#pragma once

// A workstation's submission run, driven to its end on the calling thread: what the tests of
// several workstations (one server, or several cluster nodes) share.

#include <functional>

#include <QList>
#include <QObject>
#include <QStringList>

#include "orders/ordergridrules.h"
#include "orders/orderlinesworker.h"
#include "ui/appcontext.h"
#include "ui/linerunner.h"

/// Grid rows 1 .. count as a workstation submits them: name "窗框<n>", code `codePrefix` + n,
/// size 6, quantity n and a note with a quote.
inline QList<OrderRowData> StationGridRows(int count, const QString &codePrefix)
{
    using namespace Qt::StringLiterals;
    QList<OrderRowData> rows;
    for (int i = 1; i <= count; ++i) {
        OrderRowData row;
        row.row = i;
        row.cells = QStringList(14);
        row.cells[OrderColumn::ItemName] = u"窗框"_s + QString::number(i);
        row.cells[OrderColumn::ItemId] = codePrefix + QString::number(i);
        row.cells[OrderColumn::Size] = u"6"_s;
        row.cells[OrderColumn::ItemNum] = QString::number(i);
        row.cells[OrderColumn::Note] = u"它's"_s;
        rows << row;
    }
    return rows;
}

/// What one workstation's run reported: each row's outcome (index = grid row), the text it
/// stopped with, whether it finished.
struct StationReport
{
    explicit StationReport(int lines = 0)
        : outcomes(lines + 1, int(LineOutcome::None))
    {
    }
    QList<int> outcomes;
    QString stopText;
    bool finished = false;
    LineRunSummary summary;
    int count(LineOutcome outcome) const { return int(outcomes.count(int(outcome))); }
};

/// The lines a run takes from grid rows.
inline QList<OrderRunLine> RunLinesOf(const QList<OrderRowData> &rows)
{
    QList<OrderRunLine> lines;
    for (const OrderRowData &row : rows)
        lines << ReadRunLine(row);
    return lines;
}

/// Runs `worker` to its end on the calling thread, its reports delivered at once (not queued)
/// to the hooks given.
inline OrderLinesEnd RunOnThisThread(OrderLinesWorker &worker,
                                     const std::function<void(int row, int outcome, qint64 lineNo)> &rowDone,
                                     const std::function<void(const QString &text)> &status = {})
{
    LineRunner runner;
    QObject::connect(&runner, &LineRunner::rowDone, &runner, rowDone, Qt::DirectConnection);
    if (status)
        QObject::connect(&runner, &LineRunner::statusText, &runner, status, Qt::DirectConnection);
    return worker.run(LineRunReport(&runner));
}

/// Submits `rows` to order `number` with the station's session and account, on the calling
/// thread; `afterRow` runs after each row's outcome.
inline StationReport SubmitOnThisThread(const AppContext &ctx, const QString &number, const QList<OrderRowData> &rows,
                                        const std::function<void(int row)> &afterRow = {})
{
    StationReport report(int(rows.size()));
    OrderLinesWorker worker(OrderLinesWorker::Mode::Submit, *ctx.db, ctx.user, ctx.clock, number, RunLinesOf(rows));
    const OrderLinesEnd end = RunOnThisThread(worker, [&](int row, int outcome, qint64) {
        report.outcomes[row] = outcome;
        if (afterRow)
            afterRow(row);
    });
    if (end.stop) {
        report.stopText = end.stop->text;
    } else {
        report.finished = true;
        report.summary = end.summary;
    }
    return report;
}
