#include "orderlinesworker.h"

#include "accounts/accountcheck.h"
#include "db/dbsession.h"
#include "orders/edithistory.h"
#include "orders/linebatch.h"
#include "orders/orderlinerun.h"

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
    case LineOutcome::Failed: ++summary.failed; break;
    case LineOutcome::AlreadyStored: ++summary.alreadyStored; break;
    case LineOutcome::NotSubmitted: ++summary.notSubmitted; break;
    case LineOutcome::Unknown: ++summary.unknown; break;
    case LineOutcome::None: break;
    }
}

} // namespace

OrderLinesWorker::OrderLinesWorker(Mode mode, DbSession &db, CurrentUser user, Clock clock, QString orderNumberText,
                                   QList<OrderRowData> rows)
    : m_mode(mode)
    , m_db(db)
    , m_user(std::move(user))
    , m_clock(std::move(clock))
    , m_number(std::move(orderNumberText))
    , m_rows(std::move(rows))
{
    qRegisterMetaType<LineRunSummary>();
}

void OrderLinesWorker::run()
{
    if (m_mode == Mode::Submit)
        submit();
    else
        modify();
}

void OrderLinesWorker::submit()
{
    emit statusText(u"准备录入:..."_s);
    if (m_number.contains(u"(已删除)"_s)) {
        emit stopped(SubmitCheckTexts.deleted, 48);
        return;
    }
    if (m_number.isEmpty()) {
        emit stopped(OrderNumberMissingText, 48);
        return;
    }
    // Storing lines is reserved to level 2: the level remembered at login, then the server's.
    const AccountCheck account = CheckAccount(&m_db, m_user, Operation::SubmitOrderLines);
    if (!account.passed()) {
        emit stopped(account.message, account.style);
        return;
    }
    DbSession &db = m_db;
    if (const auto stop = CheckOrderForLines(db, m_number, SubmitCheckTexts)) {
        emit stopped(stop->text, stop->style);
        return;
    }
    emit linesStarted();

    // The named rows go to the database in batches; each row still ends as it would alone.
    QList<int> gridRows;
    QList<LineValues> lines;
    for (const OrderRowData &row : std::as_const(m_rows)) {
        LineValues v = ReadLineValues(row);
        if (v.name.isEmpty())
            continue;
        gridRows << row.row;
        lines << std::move(v);
    }
    LineRunSummary summary;
    LineBatchHooks hooks;
    hooks.starting = [&](qsizetype first, qsizetype) {
        const LineValues &v = lines[first];
        emit statusText(u"正在录入:"_s + v.name + u"..."_s);
        emit progressText(u"正在录入："_s + v.name + u"("_s + v.code + u")..."_s);
    };
    hooks.done = [&](const LineSubmission &run, qsizetype first, qsizetype end) {
        for (qsizetype i = first; i < end; ++i) {
            const SubmittedLine &line = run.lines[i];
            countOutcome(summary, line.outcome);
            if (line.outcome == LineOutcome::Stored)
                emit statusText(u"正在录入:"_s + lines[i].name + u"...成功!"_s);
            else if (line.outcome != LineOutcome::AlreadyStored && line.sent)
                emit statusText(u"正在录入:"_s + lines[i].name + u"...失败!"_s);
            emit rowDone(gridRows[i], int(line.outcome), line.lineNo);
        }
    };
    const LineSubmission run = SubmitLinesInBatches(db, m_number, lines, hooks);
    summary.connectionError = run.connectionError;
    if (run.stop) {
        // Another workstation deleted or completed the order during the run: the lines
        // stored so far stay stored and marked, the rest is not touched.
        emit stopped(run.stop->text, run.stop->style);
        return;
    }
    emit statusText(u"录入过程完成！成功:"_s + QString::number(summary.succeeded) + u" 失败:"_s
                    + QString::number(summary.failed));
    emit finished(summary, {});
}

void OrderLinesWorker::modify()
{
    emit statusText(u"准备修改:..."_s);
    if (m_number.contains(u"(已删除)"_s)) {
        emit stopped(ModifyCheckTexts.deleted, 48);
        return;
    }
    if (m_number.isEmpty()) {
        emit stopped(OrderNumberMissingText, 48);
        return;
    }
    const AccountCheck account = CheckAccount(&m_db, m_user, Operation::ModifyOrderLines);
    if (!account.passed()) {
        emit stopped(account.message, account.style);
        return;
    }
    // The arrived column needs level 4 both at login and on the server now.
    const bool withArrived = m_user.Level >= 4 && account.row.level >= 4;

    DbSession &db = m_db;
    if (const auto stop = CheckOrderForLines(db, m_number, ModifyCheckTexts)) {
        emit stopped(stop->text, stop->style);
        return;
    }
    QString linesBefore, error;
    if (!ReadHistoryLines(db, m_number, linesBefore, error)) {
        emit stopped(ModifyFailedText + error, 48);
        return;
    }
    emit linesStarted();

    LineRunSummary summary;
    LineLossWatch loss;
    QString stopText;
    for (const OrderRowData &row : std::as_const(m_rows)) {
        if (row.cell(1).isEmpty())
            continue;
        if (loss.givenUp()) {
            countOutcome(summary, LineOutcome::NotSubmitted);
            emit rowDone(row.row, int(LineOutcome::NotSubmitted), 0);
            continue;
        }
        qint64 lineNo = 0;
        LockedStep step;
        const LineOutcome outcome = modifyRow(row, withArrived, summary, lineNo, step);
        if (step.kind == LockedStep::OrderStopped) {
            stopText = step.stop.text;
            break; // another workstation deleted or completed the order: the rest is not touched
        }
        loss.note(step, summary);
        countOutcome(summary, outcome);
        // A row whose commit got no answer stands for the line it inserted or updated: the
        // next modification finds that line by its number and updates it, or stores it anew.
        emit rowDone(row.row, int(outcome),
                     outcome == LineOutcome::Stored || outcome == LineOutcome::Unknown ? lineNo : 0);
    }
    if (!summary.connectionError.isEmpty()) {
        // The lines could not all be written: the summary says which, and the history waits for
        // the run that stores the rest.
        emit finished(summary, {});
        return;
    }

    QString linesAfter;
    if (!ReadHistoryLines(db, m_number, linesAfter, error)) {
        emit finished(summary, ModifyFailedText + error);
        return;
    }
    const QString history = MakeEditHistoryText(linesBefore, linesAfter);
    emit statusText(u"修改过程完成！成功:"_s + QString::number(summary.succeeded) + u" 失败:"_s
                    + QString::number(summary.failed));
    // The history row is a record of the run; its failure does not undo or spoil the run.
    StoreEditHistory(db, m_number, MakeTimestampText(m_clock), account.row.name, history);
    emit finished(summary, stopText);
}

LineOutcome OrderLinesWorker::modifyRow(const OrderRowData &row, bool withArrived, LineRunSummary &summary,
                                        qint64 &lineNo, LockedStep &step)
{
    DbSession &db = m_db;
    const LineValues v = ReadLineValues(row);
    emit statusText(u"正在修改:"_s + v.name + u"..."_s);
    emit progressText(u"正在修改："_s + v.name + u"("_s + v.code + u")..."_s);

    // Only a row loaded from the database is tied to a stored line; a row added on the page is
    // never matched through the number in its heading. The lookup and the write are one step
    // under the order's lock, which also checks the order's state with each line.
    bool stored = false;
    step = RunUnderOrderLock(db, m_number, ModifyCheckTexts, [&] {
        return WriteModifiedLine(db, m_number, row.storedNo, v, withArrived, stored, lineNo);
    });
    const LineOutcome outcome = SettleLineOutcome(step.kind, LineOutcome::Stored);
    if (outcome == LineOutcome::None)
        return outcome;
    const bool ok = outcome == LineOutcome::Stored;
    // Refused on every attempt, the last lookup may not have run: the row was to update its line.
    if (step.kind == LockedStep::Refused ? row.storedNo.has_value() : stored) {
        emit statusText(u"正在修改:"_s + v.name + (ok ? u"...成功!"_s : u"...失败!"_s));
    } else {
        emit statusText(u"正在新增录入:"_s + v.name + (ok ? u"...成功!"_s : u"...失败!"_s));
        if (ok)
            ++summary.inserted;
    }
    return outcome;
}
