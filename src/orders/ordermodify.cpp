#include "ordermodify.h"

#include "accounts/accountcheck.h"
#include "db/dbsession.h"
#include "ui/query.h"
#include "db/sql.h"
#include "orders/edithistory.h"
#include "orders/orderqueries.h"
#include "orders/ordertypes.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

namespace {

const QString ModifyFailedText = u"修改失败！\r\n"_s;

} // namespace

ModifyWorker::ModifyWorker(const AppContext &context, QString orderNumberText, QList<OrderRowData> rows)
    : m_context(context)
    , m_number(std::move(orderNumberText))
    , m_rows(std::move(rows))
{
    qRegisterMetaType<LineRunSummary>();
}

void ModifyWorker::run()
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
    const AccountCheck account = CheckCurrentAccount(m_context, Operation::ModifyOrderLines);
    if (!account.passed()) {
        emit stopped(account.message, account.style);
        return;
    }
    // The arrived column needs level 4 both at login and on the server now.
    const bool withArrived = m_context.user.Level >= 4 && account.row.level >= 4;

    DbSession &db = *m_context.db;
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
        const LineOutcome outcome = storeRow(row, withArrived, summary, lineNo, stopText);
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
                 {m_number, m_context.timestamp(), account.row.name, history}));
    emit finished(summary, stopText);
}

LineOutcome ModifyWorker::storeRow(const OrderRowData &row, bool withArrived, LineRunSummary &summary,
                                   qint64 &lineNo, QString &stopText)
{
    DbSession &db = *m_context.db;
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
    if (step.kind == LockedStep::LockFailed || lookupFailed)
        return LineOutcome::None;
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

QString ModifySummaryText(const QString &orderNumber, const LineRunSummary &summary)
{
    return u"修改订单["_s + orderNumber + u"]结束！\r\n成功："_s + QString::number(summary.succeeded)
           + u"\r\n失败："_s + QString::number(summary.failed) + u"\r\n新增："_s
           + QString::number(summary.inserted);
}

QString ArrivedColumnNoticeText(int level)
{
    return u"当前帐号等级为"_s + QString::number(level) + u"，将无法修改已到数量一列，请点击确定开始提交修改。"_s;
}

namespace {

bool isBlank(const QString &text)
{
    return QString(text).remove(u' ').isEmpty();
}

} // namespace

bool ModifyOrderHeader(AppContext &context, QWidget *owner, const QString &numberText, const OrderHeader &header)
{
    const struct {
        bool failed;
        QString text;
    } checks[] = {
        {isBlank(header.ProjectName), u"工程名不能为空！"_s},
        {isBlank(header.ProductName), u"项目名不能为空！"_s},
        {numberText.contains(u"(已删除)"_s), u"此订单号已被删除！"_s},
        {isBlank(header.MakePeople), u"制单人不能为空！"_s},
        {isBlank(header.Manufactor), u"供货厂家不能为空！"_s},
        {isBlank(header.DateReg), u"订货日期不能为空！"_s},
    };
    for (const auto &check : checks) {
        if (check.failed) {
            ShowMessageBox(owner, check.text, MsgStyle::ExclamationOk);
            return false;
        }
    }
    if (ShowMessageBox(owner, u"是否修改订单主体信息？"_s, MsgStyle::ExclamationYesNo) != MsgAnswer::Yes)
        return false;
    if (!VerifyCurrentAccount(context, owner, Operation::ModifyOrderHeader))
        return false;

    DbSession &db = *context.db;
    const QString failed = u"修改订单主体信息失败！\r\n"_s;
    QString number = numberText;
    number.remove(DeletedMark);
    ResultSet order;
    if (!RunQuery(db, owner, OrderSql::OrderByNumber(db, number), failed,
                  &order))
        return false;
    if (order.RowCount() == 0) {
        ShowMessageBox(owner, u"找不到订单号["_s + numberText + u"]，请重试！"_s, MsgStyle::ExclamationOk);
        return false;
    }
    if (order.integer(u"cDeleteStatus"_s) > 0) {
        ShowMessageBox(owner, u"此订单已被删除，无法修改主体信息。"_s, MsgStyle::ExclamationOk);
        return false;
    }
    if (order.integer(u"cNew"_s) == 5) {
        ShowMessageBox(owner, u"此订单已完成，无法修改主体信息。"_s, MsgStyle::ExclamationOk);
        return false;
    }
    const QString address = AddressForStorage(header.Address);
    const QString note = NoteForStorage(header.Text);
    const QString update = Sql(
        db,
        u"UPDATE House_TblOrderId SET cProjectName=%1, cProductName=%2, cManufactor=%3, cDateReg=%4, cStatus=%5, "
        "cOrderStatus=%6, cClass=%7, cContacts=%8, cAddress=%9, cColor=%10, cHandle=%11, cMakePeople=%12, "
        "cText=%13 WHERE cOrderId=%14;"_s,
        {header.ProjectName, header.ProductName, header.Manufactor, header.DateReg, header.Status,
         header.OrderStatus, header.Class, header.Contacts, address, header.Color, header.Handle,
         header.MakePeople, note, number});
    if (!RunQuery(db, owner, update, failed))
        return false;
    ShowMessageBox(owner, u"修改订单主体信息成功！"_s, MsgStyle::InformationOk);
    return true;
}
