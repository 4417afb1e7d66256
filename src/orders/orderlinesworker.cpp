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

/// Follows the connection through a run. A line that lost the connection is settled (not
/// submitted, or unknown when its commit got no answer) and the next line connects again (the
/// same server once it is back, or the next node); when that line loses it as well, no server
/// answers: the run gives up and marks every line after it not submitted, without waiting for a
/// connection per line.
class LineLossWatch
{
public:
    void note(const LockedStep &step, LineRunSummary &summary)
    {
        const bool lost = step.kind == LockedStep::ConnectionLost || step.kind == LockedStep::CommitUnknown;
        if (lost)
            summary.connectionError = step.error;
        m_givenUp = lost && m_lostBefore;
        m_lostBefore = lost;
    }
    bool givenUp() const { return m_givenUp; }

private:
    bool m_lostBefore = false;
    bool m_givenUp = false;
};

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

    LineRunSummary summary;
    LineLossWatch loss;
    QString stopText;
    for (const OrderRunLine &line : std::as_const(m_lines)) {
        const LineValues &v = line.values;
        if (v.name.isEmpty())
            continue;
        if (loss.givenUp()) {
            countOutcome(summary, LineOutcome::NotSubmitted);
            report.rowDone(line.row, int(LineOutcome::NotSubmitted));
            continue;
        }
        if (!v.quantitiesReadable || (withArrived && !v.arrivedReadable)) {
            countOutcome(summary, LineOutcome::Unreadable);
            report.status(u"正在修改:"_s + v.name + u"...失败!"_s);
            report.rowDone(line.row, int(LineOutcome::Unreadable));
            continue;
        }
        qint64 lineNo = 0;
        LockedStep step;
        const LineOutcome outcome = modifyLine(report, line, withArrived, summary, lineNo, step);
        if (step.kind == LockedStep::OrderStopped) {
            stopText = step.stop.text;
            break; // another workstation deleted or completed the order: the rest is not touched
        }
        loss.note(step, summary);
        countOutcome(summary, outcome);
        // A row whose commit got no answer stands for the line it inserted or updated: the
        // next modification finds that line by its number and updates it, or stores it anew.
        report.rowDone(line.row, int(outcome),
                       outcome == LineOutcome::Stored || outcome == LineOutcome::Unknown ? lineNo : 0);
    }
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

LineOutcome OrderLinesWorker::modifyLine(const LineRunReport &report, const OrderRunLine &line, bool withArrived,
                                         LineRunSummary &summary, qint64 &lineNo, LockedStep &step)
{
    DbSession &db = m_db;
    const LineValues &v = line.values;
    report.status(u"正在修改:"_s + v.name + u"..."_s);
    report.label(u"正在修改："_s + v.name + u"("_s + v.code + u")..."_s);

    // Only a row loaded from the database is tied to a stored line; a row added on the page is
    // never matched through the number in its heading. The lookup and the write are one step
    // under the order's lock, which also checks the order's state with each line.
    bool stored = false;
    step = RunUnderOrderLock(db, m_number, ModifyCheckTexts, [&] {
        return WriteModifiedLine(db, m_number, line.storedNo, v, withArrived, stored, lineNo);
    });
    const LineOutcome outcome = SettleLineOutcome(step.kind, LineOutcome::Stored);
    if (outcome == LineOutcome::None)
        return outcome;
    const bool ok = outcome == LineOutcome::Stored;
    // Refused on every attempt, the last lookup may not have run: the row was to update its line.
    if (step.kind == LockedStep::Refused ? line.storedNo.has_value() : stored) {
        report.status(u"正在修改:"_s + v.name + (ok ? u"...成功!"_s : u"...失败!"_s));
    } else {
        report.status(u"正在新增录入:"_s + v.name + (ok ? u"...成功!"_s : u"...失败!"_s));
        if (ok)
            ++summary.inserted;
    }
    return outcome;
}
