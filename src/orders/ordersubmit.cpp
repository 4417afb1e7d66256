#include "ordersubmit.h"

#include "accounts/accountcheck.h"
#include "db/dbsession.h"
#include "orders/orderlinerun.h"

using namespace Qt::StringLiterals;

SubmitWorker::SubmitWorker(const AppContext &context, QString orderNumberText, QList<OrderRowData> rows)
    : m_context(context)
    , m_number(std::move(orderNumberText))
    , m_rows(std::move(rows))
{
    qRegisterMetaType<LineRunSummary>();
}

void SubmitWorker::run()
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
    const AccountCheck account = CheckCurrentAccount(m_context, Operation::SubmitOrderLines);
    if (!account.passed()) {
        emit stopped(account.message, account.style);
        return;
    }
    DbSession &db = *m_context.db;
    if (const auto stop = CheckOrderForLines(db, m_number, SubmitCheckTexts)) {
        emit stopped(stop->text, stop->style);
        return;
    }
    emit linesStarted();

    LineRunSummary summary;
    for (const OrderRowData &row : std::as_const(m_rows)) {
        const LineValues v = ReadLineValues(row);
        if (v.name.isEmpty())
            continue;
        emit statusText(u"正在录入:"_s + v.name + u"..."_s);
        emit progressText(u"正在录入："_s + v.name + u"("_s + v.code + u")..."_s);

        // Looking for an equal line and inserting it is one step under the order's lock, so
        // that two workstations submitting the same lines store each of them once.
        LineOutcome outcome = LineOutcome::None;
        qint64 lineNo = 0;
        const LockedStep step = RunUnderOrderLock(db, m_number, SubmitCheckTexts, [&] {
            outcome = LineOutcome::None;
            lineNo = 0;
            ResultSet found;
            if (!db.Query(LineDuplicateSql(db, m_number, v), &found))
                return false;
            if (found.RowCount() > 0) {
                outcome = LineOutcome::AlreadyStored;
                lineNo = found.integer(u"cNo"_s);
                return true;
            }
            outcome = InsertLine(db, m_number, v, lineNo) ? LineOutcome::Stored : LineOutcome::Failed;
            return outcome == LineOutcome::Stored;
        });
        if (step.kind == LockedStep::OrderStopped) {
            // Another workstation deleted or completed the order during the run: the lines
            // stored so far stay stored and marked, the rest is not touched.
            emit stopped(step.stop.text, step.stop.style);
            return;
        }
        if (step.kind == LockedStep::LockFailed)
            outcome = LineOutcome::None; // the order could not be locked: no outcome, not counted
        else if (step.kind == LockedStep::RolledBack && outcome != LineOutcome::None)
            outcome = LineOutcome::Failed; // the insert or its commit was refused
        if (outcome == LineOutcome::None) {
            emit rowDone(row.row, int(LineOutcome::None), 0);
            continue;
        }
        if (outcome == LineOutcome::AlreadyStored) {
            ++summary.alreadyStored;
        } else if (outcome == LineOutcome::Stored) {
            ++summary.succeeded;
            emit statusText(u"正在录入:"_s + v.name + u"...成功!"_s);
        } else {
            lineNo = 0;
            ++summary.failed;
            emit statusText(u"正在录入:"_s + v.name + u"...失败!"_s);
        }
        emit rowDone(row.row, int(outcome), lineNo);
    }
    emit statusText(u"录入过程完成！成功:"_s + QString::number(summary.succeeded) + u" 失败:"_s
                    + QString::number(summary.failed));
    emit finished(summary);
}

QString SubmitSummaryText(const LineRunSummary &summary)
{
    return u"录入结束！\r\n成功："_s + QString::number(summary.succeeded) + u"\r\n失败："_s
           + QString::number(summary.failed) + u"\r\n已存在："_s + QString::number(summary.alreadyStored);
}
