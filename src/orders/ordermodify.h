#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "ui/appcontext.h"
#include "orders/orderlinerun.h"
#include "orders/ordersubmit.h"

struct OrderHeader;
class QWidget;

inline const QString ModifyStatusColumnTitle = QStringLiteral("修改状态");

/// Stores the rows of a grid in modify mode: rows tied to a stored line (by its cNo) update that
/// line, every other named row is inserted as a new line; the arrived quantity is written only
/// for accounts of level 4 and up. Writes one House_TblEditOrderHistory row with the order's
/// lines before and after. Lives on a worker thread and talks only to the database; signals as
/// SubmitWorker, and finished() carries a failure text when the lines could not be read back
/// (no history row was written then).
class ModifyWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModifyWorker)

public:
    ModifyWorker(const AppContext &context, QString orderNumberText, QList<OrderRowData> rows);

    void run();

signals:
    void statusText(const QString &text);
    void progressText(const QString &text);
    void stopped(const QString &text, int style);
    void linesStarted();
    /// As SubmitWorker::rowDone: `lineNo` is the cNo of the line the row now stands for.
    void rowDone(int row, int outcome, qint64 lineNo);
    void finished(const LineRunSummary &summary, const QString &failureText);

private:
    LineOutcome storeRow(const OrderRowData &row, bool withArrived, LineRunSummary &summary, qint64 &lineNo,
                         QString &stopText);

    AppContext m_context;
    QString m_number;
    QList<OrderRowData> m_rows;
};

/// The message that closes a modification.
QString ModifySummaryText(const QString &orderNumber, const LineRunSummary &summary);

/// The box shown before a modification by an account below level 4.
QString ArrivedColumnNoticeText(int level);

/// "修改订单主体信息(&O)": checks the header texts, asks, verifies the account, checks the order
/// and stores the header. `numberText` is the number field as shown (it may carry the deleted
/// mark). Shows every message itself; true when the header was stored.
bool ModifyOrderHeader(AppContext &context, QWidget *owner, const QString &numberText, const OrderHeader &header);
