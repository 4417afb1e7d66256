#include "orderlinesworker.h"

#include "accounts/accountcheck.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/edithistory.h"
#include "orders/orderlinerun.h"

using namespace Qt::StringLiterals;

namespace {

const QString ModifyFailedText = u"修改失败！\r\n"_s;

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
        else if (step.kind == LockedStep::Refused)
            outcome = LineOutcome::Failed; // another node or workstation won every attempt: not stored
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
    ResultSet before;
    QString error;
    if (!db.Query(OrderLinesSql(db, m_number), &before, &error)) {
        emit stopped(ModifyFailedText + error, 48);
        return;
    }
    const QString linesBefore = EditHistoryLines(before);
    before.Free();
    emit linesStarted();

    LineRunSummary summary;
    QString stopText;
    for (const OrderRowData &row : std::as_const(m_rows)) {
        if (row.cell(1).isEmpty())
            continue;
        qint64 lineNo = 0;
        const LineOutcome outcome = modifyRow(row, withArrived, summary, lineNo, stopText);
        if (!stopText.isEmpty())
            break; // another workstation deleted or completed the order: the rest is not touched
        emit rowDone(row.row, int(outcome), lineNo);
    }

    ResultSet after;
    if (!db.Query(OrderLinesSql(db, m_number), &after, &error)) {
        emit finished(summary, ModifyFailedText + error);
        return;
    }
    const QString history = MakeEditHistoryText(linesBefore, EditHistoryLines(after));
    emit statusText(u"修改过程完成！成功:"_s + QString::number(summary.succeeded) + u" 失败:"_s
                    + QString::number(summary.failed));
    // The history row is a record of the run; its failure does not undo or spoil the run.
    db.Query(Sql(db,
                 u"INSERT INTO House_TblEditOrderHistory (cOrderId,cDateEdit,cEditRole,cEditText) VALUES "
                 "(%1,%2,%3,%4);"_s,
                 {m_number, MakeTimestampText(m_clock), account.row.name, history}));
    emit finished(summary, stopText);
}

LineOutcome OrderLinesWorker::modifyRow(const OrderRowData &row, bool withArrived, LineRunSummary &summary,
                                   qint64 &lineNo, QString &stopText)
{
    DbSession &db = m_db;
    const LineValues v = ReadLineValues(row);
    emit statusText(u"正在修改:"_s + v.name + u"..."_s);
    emit progressText(u"正在修改："_s + v.name + u"("_s + v.code + u")..."_s);

    // Only a row loaded from the database is tied to a stored line; a row added on the page is
    // never matched through the number in its heading. The lookup and the write are one step
    // under the order's lock, which also checks the order's state with each line.
    bool stored = false;
    bool lookupFailed = false;
    bool ok = false;
    const LockedStep step = RunUnderOrderLock(db, m_number, ModifyCheckTexts, [&] {
        stored = lookupFailed = ok = false;
        lineNo = 0;
        if (row.storedNo) {
            ResultSet found;
            if (!db.Query(LineLookupSql(db, m_number, *row.storedNo), &found)) {
                lookupFailed = true;
                return false;
            }
            stored = found.RowCount() > 0;
        }
        if (stored) {
            ok = db.Query(LineUpdateSql(db, m_number, *row.storedNo, v, withArrived));
            lineNo = *row.storedNo;
        } else {
            ok = InsertLine(db, m_number, v, lineNo);
        }
        return ok;
    });
    if (step.kind == LockedStep::OrderStopped) {
        stopText = step.stop.text;
        return LineOutcome::None;
    }
    if (step.kind == LockedStep::Refused) {
        // Another node or workstation won every attempt: nothing of this line was written.
        stored = row.storedNo.has_value();
        ok = false;
    } else if (step.kind == LockedStep::LockFailed || lookupFailed) {
        return LineOutcome::None;
    }
    if (step.kind == LockedStep::RolledBack)
        ok = false;
    if (stored) {
        emit statusText(u"正在修改:"_s + v.name + (ok ? u"...成功!"_s : u"...失败!"_s));
    } else {
        emit statusText(u"正在新增录入:"_s + v.name + (ok ? u"...成功!"_s : u"...失败!"_s));
        if (ok)
            ++summary.inserted;
    }
    ++(ok ? summary.succeeded : summary.failed);
    return ok ? LineOutcome::Stored : LineOutcome::Failed;
}
