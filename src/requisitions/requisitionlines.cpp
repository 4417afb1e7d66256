/*
 * Runs the three line batches (store, modify, delete) against a RequisitionStore one line at a
 * time, and reports each row through the optional callbacks of LineRunCallbacks. The helpers in
 * the anonymous namespace let any callback be left empty. Each run returns counters, which the
 * matching summary-text function turns into the message shown afterwards. RowMarkText and
 * RowMarkColor give the status text and background for a mark that a run reports.
 */
#include "requisitionlines.h"

#include "requisitions/requisitionstore.h"
#include "ui/cellgridmodel.h"

using namespace Qt::StringLiterals;

namespace {

// An empty keepGoing counts as "go on", so a run without it handles every line.
bool KeepGoing(const LineRunCallbacks &cb)
{
    return !cb.keepGoing || cb.keepGoing();
}

void Progress(const LineRunCallbacks &cb, const QString &text)
{
    if (cb.progress)
        cb.progress(text);
}

void Done(const LineRunCallbacks &cb, int row, RowMark mark, qint64 lineNo = 0)
{
    if (cb.rowDone)
        cb.rowDone(row, mark, lineNo);
}

// Without a timestamp callback, the store receives an empty string as the time.
QString Now(const LineRunCallbacks &cb)
{
    return cb.timestamp ? cb.timestamp() : QString();
}

} // namespace

QString RowMarkText(RowMark mark)
{
    switch (mark) {
    case RowMark::Stored: return u"<成功>"_s;
    case RowMark::Failed: return u"<失败>"_s;
    case RowMark::Exists: return u"<已存在>"_s;
    case RowMark::Modified: return u"<修改成功>"_s;
    case RowMark::ModifyFailed: return u"<修改失败>"_s;
    case RowMark::Added: return u"<新增成功>"_s;
    case RowMark::AddFailed: return u"<新增失败>"_s;
    case RowMark::LookupFailed: return u"<查询失败>"_s;
    case RowMark::NotSubmitted: return u"<未提交>"_s;
    case RowMark::Unreadable: return u"<数量有误>"_s;
    }
    // A value outside the enumerators gets an empty text.
    return {};
}

int RowMarkColor(RowMark mark)
{
    // These are colour numbers in the form RowMarkColor returns; a value outside the enumerators
    // falls through to red.
    constexpr int green = RgbNumber(0, 255, 0);
    constexpr int red = RgbNumber(255, 0, 0);
    constexpr int orange = RgbNumber(255, 128, 0);
    switch (mark) {
    case RowMark::Stored:
    case RowMark::Modified:
    case RowMark::Added: return green;
    case RowMark::Exists:
    case RowMark::ModifyFailed: return orange;
    case RowMark::Failed:
    case RowMark::AddFailed:
    case RowMark::LookupFailed:
    case RowMark::NotSubmitted:
    case RowMark::Unreadable: return red;
    }
    return red;
}

StoreRunResult StoreRequisitionLines(RequisitionStore &store, const QString &orderId,
                                     const QList<RequisitionLineItem> &lines, const LineRunCallbacks &cb)
{
    StoreRunResult result;
    for (const RequisitionLineItem &item : lines) {
        const RequisitionLine &v = item.values;
        // A row without a name is neither handled, counted nor marked.
        if (!item.hasName())
            continue;
        // Readability is checked before the stop, so an unreadable line after a failed lookup
        // still counts as failed and not as not submitted.
        if (!item.quantitiesReadable()) {
            ++result.failed;
            Done(cb, item.row, RowMark::Unreadable);
            continue;
        }
        // Once a lookup has failed, every later named and readable line is marked not submitted.
        // Example: named rows 1..4 where row 2's lookup fails give row 1 Stored, then rows 2, 3
        // and 4 NotSubmitted, with notSubmitted = 3 and stoppedAtRow = 2. A false keepGoing marks
        // lines the same way but leaves stoppedAtRow at 0.
        if (result.stoppedAtRow > 0 || !KeepGoing(cb)) {
            ++result.notSubmitted;
            Done(cb, item.row, RowMark::NotSubmitted);
            continue;
        }
        Progress(cb, u"正在录入："_s + v.ItemName + u"("_s + v.ItemId + u")..."_s);
        const LineStoreOnce stored = store.storeLineOnce(orderId, v, Now(cb));
        switch (stored.outcome) {
        case LineStoreOnce::Outcome::Stored:
            ++result.inserted;
            // The line number lets the row stand for the stored line from then on; Failed passes
            // none.
            Done(cb, item.row, RowMark::Stored, stored.lineNo);
            break;
        case LineStoreOnce::Outcome::Exists:
            ++result.existing;
            Done(cb, item.row, RowMark::Exists, stored.lineNo);
            break;
        case LineStoreOnce::Outcome::InsertFailed:
            ++result.failed;
            Done(cb, item.row, RowMark::Failed);
            break;
        case LineStoreOnce::Outcome::NotSubmitted:
            result.stoppedAtRow = item.row;
            result.error = stored.error;
            ++result.notSubmitted;
            Done(cb, item.row, RowMark::NotSubmitted);
            break;
        }
    }
    return result;
}

QString StoreSummaryText(const StoreRunResult &r)
{
    // The not-submitted count is not part of this text; the page reports a stopped run separately.
    return u"录入领料单明细完成！\r\n成功："_s + QString::number(r.inserted) + u"  失败："_s + QString::number(r.failed)
           + u"  存在："_s + QString::number(r.existing);
}

ModifyRunResult ModifyRequisitionLines(RequisitionStore &store, const QString &orderId,
                                       const QList<RequisitionLineItem> &lines, const LineRunCallbacks &cb)
{
    ModifyRunResult result;
    for (const RequisitionLineItem &item : lines) {
        const RequisitionLine &v = item.values;
        if (!item.hasName())
            continue;
        const qint64 lineNo = item.storedNo();
        if (!item.quantitiesReadable()) {
            // An unreadable line counts as a failed update when it stands for a stored line, and
            // as a failed insert otherwise.
            ++(lineNo > 0 ? result.updateFailed : result.insertFailed);
            Done(cb, item.row, RowMark::Unreadable);
            continue;
        }
        // Unlike the store run, a stop leaves the remaining lines unmarked.
        if (!KeepGoing(cb))
            break;
        Progress(cb, u"正在修改："_s + v.ItemName + u"("_s + v.ItemId + u")..."_s);
        if (lineNo > 0) {
            const LineLookup found = store.findLine(orderId, v);
            if (!found.ok) {
                // A failed lookup marks the row but adds to no counter.
                Done(cb, item.row, RowMark::LookupFailed);
                continue;
            }
            // A stored line that is no longer found falls through to be inserted as a new line.
            if (found.found()) {
                if (store.updateLine(orderId, v, nullptr)) {
                    ++result.updated;
                    Done(cb, item.row, RowMark::Modified, lineNo);
                } else {
                    ++result.updateFailed;
                    Done(cb, item.row, RowMark::ModifyFailed);
                }
                continue;
            }
        }
        // This is reached by rows added on the page and by stored lines the lookup no longer
        // finds.
        const LineInsert inserted = store.insertLineWithDraws(orderId, v, Now(cb));
        if (inserted.ok) {
            ++result.inserted;
            Done(cb, item.row, RowMark::Added, inserted.lineNo);
        } else {
            ++result.insertFailed;
            Done(cb, item.row, RowMark::AddFailed);
        }
    }
    return result;
}

QString ModifySummaryText(const ModifyRunResult &r)
{
    return u"修改完毕，其中修改成功："_s + QString::number(r.updated) + u"  修改失败："_s
           + QString::number(r.updateFailed) + u"  新增成功："_s + QString::number(r.inserted) + u"  新增失败："_s
           + QString::number(r.insertFailed) + u"\r\n*提示：点击【是】将刷新明细，点击【否】不刷新。"_s;
}

DeleteRunResult DeleteRequisitionRows(RequisitionStore &store, const QString &orderId,
                                      const QList<RequisitionLineItem> &linesBottomFirst, const LineRunCallbacks &cb,
                                      const std::function<void(int row)> &removed,
                                      const std::function<void(const QString &text)> &failureShown)
{
    DeleteRunResult result;
    for (const RequisitionLineItem &item : linesBottomFirst) {
        const RequisitionLine &v = item.values;
        if (!KeepGoing(cb))
            break;
        Progress(cb, u"正在删除："_s + v.ItemName + u" ("_s + v.ItemId + u")..."_s);
        // No keepGoing or progress step is skipped here, and the row leaves the grid without any
        // server call.
        if (item.storedNo() <= 0) {
            // Added on the page and never stored: nothing to delete on the server.
            removed(item.row);
            ++result.succeeded;
            continue;
        }
        const LineLookup found = store.findLineForDelete(orderId, v);
        // Both early returns leave the later lines untouched; rows already removed stay removed
        // and remain counted in succeeded.
        if (!found.ok) {
            result.stopText = u"同步删除前查找记录失败！\r\n"_s + found.error;
            return result;
        }
        if (!found.found()) {
            result.stopText = u"同步删除时找不到对应记录！"_s;
            return result;
        }
        QString error;
        if (store.deleteLine(orderId, v, &error)) {
            removed(item.row);
            ++result.succeeded;
        } else {
            // A refused DELETE keeps the row in the grid, and the run goes on with the next line.
            ++result.failed;
            const QString text = u"同步删除失败！\r\n"_s + error;
            result.failureTexts << text;
            if (failureShown)
                failureShown(text);
        }
    }
    return result;
}

QString DeleteSummaryText(const DeleteRunResult &r)
{
    return u"同步删除过程结束！\r\n成功："_s + QString::number(r.succeeded) + u"\r\n失败："_s + QString::number(r.failed);
}
