#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "ui/appcontext.h"
#include "orders/orderlinerun.h"

/// Counts of a finished run of order lines.
struct LineRunSummary
{
    int succeeded = 0;
    int failed = 0;
    int alreadyStored = 0; ///< submission: equal lines found stored
    int inserted = 0;      ///< modification: rows stored as new lines
};
Q_DECLARE_METATYPE(LineRunSummary)

inline const QString SubmitStatusColumnTitle = QStringLiteral("录入状态");

/// Stores the line rows of an order's grid as House_TblOrderInfo rows, skipping rows without a
/// name and lines already stored with equal values. Lives on a worker thread and talks only to
/// the database; every outcome goes to the user-interface thread by signal, in this order:
/// statusText/progressText as it goes, then either stopped() (nothing was touched) or
/// linesStarted(), one rowDone() per handled row, finished().
class SubmitWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubmitWorker)

public:
    /// `context` is copied: the worker reads the account and the session from its own copy.
    SubmitWorker(const AppContext &context, QString orderNumberText, QList<OrderRowData> rows);

    /// The whole run; call it on the worker's thread.
    void run();

signals:
    void statusText(const QString &text);
    void progressText(const QString &text);
    /// The run ended before any line was touched; `text` is the message box to show.
    void stopped(const QString &text, int style);
    /// The order checks passed: the lines are handled next.
    void linesStarted();
    /// `outcome` is a LineOutcome; `lineNo` the cNo of the stored line the row now stands for
    /// (inserted or found equal), 0 when none.
    void rowDone(int row, int outcome, qint64 lineNo);
    void finished(const LineRunSummary &summary);

private:

    AppContext m_context;
    QString m_number;
    QList<OrderRowData> m_rows;
};

/// The message that closes a submission.
QString SubmitSummaryText(const LineRunSummary &summary);
