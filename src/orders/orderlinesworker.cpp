#include "orderlinesworker.h"

#include "accounts/accountcheck.h"
#include "db/dbsession.h"
#include "orders/edithistory.h"
#include "orders/linebatch.h"
#include "orders/orderlinerun.h"
#include "ui/linerunner.h"

using namespace Qt::StringLiterals;

namespace {

const QString ModifyFailedText = u"修改失败！\r\n"_s;

void countOutcome(LineRunSummary &summary, LineOutcome outcome)
{
    switch (outcome) {
    case LineOutcome::Stored: ++summary.succeeded; break;
    case LineOutcome::Failed:
    case LineOutcome::Unreadable: ++summary.failed; break;
    case LineOutcome::AlreadyStored: ++summary.alreadyStored; break;
    case LineOutcome::NotSubmitted: ++summary.notSubmitted; break;
    case LineOutcome::Unknown: ++summary.unknown; break;
    case LineOutcome::None: break;
    }
}

} // namespace

OrderLinesWorker::OrderLinesWorker(Mode mode, DbSession &db, CurrentUser user, Clock clock, QString orderNumberText,
                                   QList<OrderRunLine> lines)
    : m_mode(mode)
    , m_db(db)
    , m_user(std::move(user))
    , m_clock(std::move(clock))
    , m_number(std::move(orderNumberText))
    , m_lines(std::move(lines))
{
}

OrderLinesEnd OrderLinesWorker::run(const LineRunReport &report)
{
    return m_mode == Mode::Submit ? submit(report) : modify(report);
}

OrderLinesEnd OrderLinesWorker::submit(const LineRunReport &report)
{
    const auto stopped = [](const QString &text, int style) { return OrderLinesEnd{RunStop{text, style}, {}, {}}; };
    report.status(u"准备录入:..."_s);
    if (m_number.contains(u"(已删除)"_s))
        return stopped(SubmitCheckTexts.deleted, 48);
    if (m_number.isEmpty())
        return stopped(OrderNumberMissingText, 48);
    // Storing lines is reserved to level 2: the level remembered at login, then the server's.
    const AccountCheck account = CheckAccount(&m_db, m_user, Operation::SubmitOrderLines);
    if (!account.passed())
        return stopped(account.message, account.style);
    DbSession &db = m_db;
    if (const auto stop = CheckOrderForLines(db, m_number, SubmitCheckTexts))
        return stopped(stop->text, stop->style);
    report.linesStarted();

    // The named lines go to the database in batches; each still ends as it would alone. A line
    // whose quantity is no number is reported at once and sent nowhere.
    LineRunSummary summary;
    QList<int> gridRows;
    QList<LineValues> lines;
    for (const OrderRunLine &line : std::as_const(m_lines)) {
        if (line.values.name.isEmpty())
            continue;
        if (!line.values.quantitiesReadable) {
            countOutcome(summary, LineOutcome::Unreadable);
            report.status(u"正在录入:"_s + line.values.name + u"...失败!"_s);
            report.rowDone(line.row, int(LineOutcome::Unreadable));
            continue;
        }
        gridRows << line.row;
        lines << line.values;
    }
    LineBatchHooks hooks;
    hooks.starting = [&](qsizetype first, qsizetype) {
        const LineValues &v = lines[first];
        report.status(u"正在录入:"_s + v.name + u"..."_s);
        report.label(u"正在录入："_s + v.name + u"("_s + v.code + u")..."_s);
    };
    hooks.done = [&](const LineSubmission &run, qsizetype first, qsizetype end) {
        for (qsizetype i = first; i < end; ++i) {
            const SubmittedLine &line = run.lines[i];
            countOutcome(summary, line.outcome);
            if (line.outcome == LineOutcome::Stored)
                report.status(u"正在录入:"_s + lines[i].name + u"...成功!"_s);
            else if (line.outcome != LineOutcome::AlreadyStored && line.sent)
                report.status(u"正在录入:"_s + lines[i].name + u"...失败!"_s);
            report.rowDone(gridRows[i], int(line.outcome), line.lineNo);
        }
    };
    const LineSubmission run = lines.isEmpty() ? LineSubmission{} : SubmitLinesInBatches(db, m_number, lines, hooks);
    summary.connectionError = run.connectionError;
    if (run.stop) {
        // Another workstation deleted or completed the order during the run: the lines
        // stored so far stay stored and marked, the rest is not touched.
        return stopped(run.stop->text, run.stop->style);
    }
    report.status(u"录入过程完成！成功:"_s + QString::number(summary.succeeded) + u" 失败:"_s
                  + QString::number(summary.failed));
    return {std::nullopt, summary, {}};
}

OrderLinesEnd OrderLinesWorker::modify(const LineRunReport &report)
{
    const auto stopped = [](const QString &text, int style) { return OrderLinesEnd{RunStop{text, style}, {}, {}}; };
    report.status(u"准备修改:..."_s);
    if (m_number.contains(u"(已删除)"_s))
        return stopped(ModifyCheckTexts.deleted, 48);
    if (m_number.isEmpty())
        return stopped(OrderNumberMissingText, 48);
    const AccountCheck account = CheckAccount(&m_db, m_user, Operation::ModifyOrderLines);
    if (!account.passed())
        return stopped(account.message, account.style);
    // The arrived column needs level 4 both at login and on the server now.
    const bool withArrived = m_user.Level >= 4 && account.row.level >= 4;

    DbSession &db = m_db;
    if (const auto stop = CheckOrderForLines(db, m_number, ModifyCheckTexts))
        return stopped(stop->text, stop->style);
    QString linesBefore, error;
    if (!ReadHistoryLines(db, m_number, linesBefore, error))
        return stopped(ModifyFailedText + error, 48);
    report.linesStarted();

    // The named rows go to the database in batches; each still ends as it would alone. A row
    // whose quantity is no number sends nothing and is reported with its batch.
    LineRunSummary summary;
    QList<OrderRunLine> lines;
    for (const OrderRunLine &line : std::as_const(m_lines)) {
        if (!line.values.name.isEmpty())
            lines << line;
    }
    ModifyBatchHooks hooks;
    hooks.starting = [&](qsizetype first, qsizetype end) {
        for (qsizetype i = first; i < end; ++i) {
            const LineValues &v = lines[i].values;
            if (!ModifySendsLine(v, withArrived))
                continue;
            report.status(u"正在修改:"_s + v.name + u"..."_s);
            report.label(u"正在修改："_s + v.name + u"("_s + v.code + u")..."_s);
            return;
        }
    };
    hooks.done = [&](const LineModification &run, qsizetype first, qsizetype end) {
        for (qsizetype i = first; i < end; ++i) {
            const ModifiedLine &line = run.lines[i];
            const QString &name = lines[i].values.name;
            countOutcome(summary, line.outcome);
            const bool ok = line.outcome == LineOutcome::Stored;
            if (line.outcome == LineOutcome::Unreadable) {
                report.status(u"正在修改:"_s + name + u"...失败!"_s);
            } else if (line.sent) {
                report.status((line.updated ? u"正在修改:"_s : u"正在新增录入:"_s) + name
                              + (ok ? u"...成功!"_s : u"...失败!"_s));
                if (ok && !line.updated)
                    ++summary.inserted;
            }
            // A row whose commit got no answer stands for the line it inserted or updated: the
            // next modification finds that line by its number and updates it, or stores it anew.
            report.rowDone(lines[i].row, int(line.outcome),
                           ok || line.outcome == LineOutcome::Unknown ? line.lineNo : 0);
        }
    };
    const LineModification run =
        lines.isEmpty() ? LineModification{} : ModifyLinesInBatches(db, m_number, lines, withArrived, hooks);
    summary.connectionError = run.connectionError;
    // Another workstation deleted or completed the order during the run: the rows written so far
    // stay written and marked, the rest is not touched, and the run ends with the stop's text.
    const QString stopText = run.stop ? run.stop->text : QString();
    if (!summary.connectionError.isEmpty()) {
        // The lines could not all be written: the summary says which, and the history waits for
        // the run that stores the rest.
        return {std::nullopt, summary, {}};
    }

    QString linesAfter;
    if (!ReadHistoryLines(db, m_number, linesAfter, error))
        return {std::nullopt, summary, ModifyFailedText + error};
    const QString history = MakeEditHistoryText(linesBefore, linesAfter);
    report.status(u"修改过程完成！成功:"_s + QString::number(summary.succeeded) + u" 失败:"_s
                  + QString::number(summary.failed));
    // The history row is a record of the run; its failure does not undo or spoil the run.
    StoreEditHistory(db, m_number, MakeTimestampText(m_clock), account.row.name, history);
    return {std::nullopt, summary, stopText};
}
