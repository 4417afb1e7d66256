#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "base/currentuser.h"
#include "base/texthelpers.h"
#include "orders/orderlinerun.h"

class DbSession;

/// Counts of a finished run of order lines.
struct LineRunSummary
{
    int succeeded = 0;
    int failed = 0;
    int alreadyStored = 0; ///< submission: equal lines found stored
    int inserted = 0;      ///< modification: rows stored as new lines
    int notSubmitted = 0;  ///< the connection was lost before these lines were written
    int unknown = 0;       ///< the commit was sent and its answer lost
    /// The error of the last lost connection (empty when the run kept its connection).
    QString connectionError;
};
Q_DECLARE_METATYPE(LineRunSummary)

/// One run over an order's grid rows on a worker thread: the submission ("提交录入(&S)") stores
/// the named rows as new lines, skipping lines already stored with equal values; the
/// modification (the detail button in modify mode) updates the rows tied to a stored line,
/// inserts the others, writes the arrived quantity for accounts of level 4 and up, and records
/// one House_TblEditOrderHistory row. A submission stores its lines in batches, each batch one
/// step under the order's lock (SubmitLinesInBatches); a modification makes each line one step
/// (RunUnderOrderLock). The worker holds only what it needs (the session, the account, the
/// clock) and talks only to the database; every outcome goes to the user-interface thread by
/// signal, in this order: statusText/progressText as it goes, then either stopped() (nothing
/// was touched, or the order changed on another workstation during a submission) or
/// linesStarted(), one rowDone() per handled row, finished().
class OrderLinesWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderLinesWorker)

public:
    enum class Mode { Submit, Modify };

    OrderLinesWorker(Mode mode, DbSession &db, CurrentUser user, Clock clock, QString orderNumberText,
                     QList<OrderRowData> rows);

    Mode mode() const { return m_mode; }
    /// The whole run; call it on the worker's thread.
    void run();

signals:
    void statusText(const QString &text);
    void progressText(const QString &text);
    /// The run ended without its summary; `text` is the message box to show.
    void stopped(const QString &text, int style);
    /// The order checks passed: the lines are handled next.
    void linesStarted();
    /// `outcome` is a LineOutcome; `lineNo` the cNo of the stored line the row now stands for
    /// (inserted, updated or found equal), 0 when none.
    void rowDone(int row, int outcome, qint64 lineNo);
    /// `failureText` (modification only) replaces the summary: the lines could not be read
    /// back for the history, or the order changed on another workstation during the run.
    void finished(const LineRunSummary &summary, const QString &failureText);

private:
    void submit();
    void modify();
    LineOutcome modifyRow(const OrderRowData &row, bool withArrived, LineRunSummary &summary, qint64 &lineNo,
                          LockedStep &step);

    Mode m_mode;
    DbSession &m_db;
    CurrentUser m_user;
    Clock m_clock;
    QString m_number;
    QList<OrderRowData> m_rows;
};
