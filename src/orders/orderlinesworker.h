#pragma once

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

#include "base/currentuser.h"
#include "base/texthelpers.h"
#include "orders/orderlinerun.h"

class DbSession;
class LineRunReport;

/// Counts of a finished run of order lines.
struct LineRunSummary
{
    int succeeded = 0;
    int failed = 0;        ///< refused by the server, or not sent because a quantity is no number
    int alreadyStored = 0; ///< submission: equal lines found stored
    int inserted = 0;      ///< modification: rows stored as new lines
    int notSubmitted = 0;  ///< the connection was lost before these lines were written
    int unknown = 0;       ///< the commit was sent and its answer lost
    /// The error of the last lost connection (empty when the run kept its connection).
    QString connectionError;
};
Q_DECLARE_METATYPE(LineRunSummary)

/// How a run of order lines ended, for its closing steps on the user-interface thread.
struct OrderLinesEnd
{
    /// The run ended without its summary: the message box to show. Nothing was touched, or
    /// the order was deleted or completed on another workstation during a submission.
    std::optional<RunStop> stop;
    LineRunSummary summary;
    /// Modification only, replaces the summary: the lines could not be read back for the
    /// history, or the order changed on another workstation during the run.
    QString failureText;
};

/// The work of one run over an order's lines, on a LineRunner's worker thread: the submission
/// ("提交录入(&T)") stores the named lines as new lines, skipping lines already stored with
/// equal values; the modification (the detail button in modify mode) updates the lines tied to
/// a stored line, inserts the others, writes the arrived quantity for accounts of level 4 and
/// up, and records one House_TblEditOrderHistory row. Both write their lines in batches, each
/// batch one step under the order's lock: a submission with SubmitLinesInBatches, a modification
/// with ModifyLinesInBatches (one lookup of the batch's stored lines, an UPDATE per line still
/// stored, one INSERT of the others). A line whose quantity is no number is reported on its row
/// and sends nothing; the others still run.
///
/// The work holds only what it needs (the session, the account, the clock, typed lines) and
/// talks only to the database. It reports through the LineRunReport, in this order:
/// status and label texts as it goes (the label at the start of each batch, a status per line
/// once its batch is settled); linesStarted() once the order checks passed; one rowDone() (a
/// LineOutcome) per line handled. How it ended is what run() returns.
class OrderLinesWorker final
{
public:
    enum class Mode { Submit, Modify };

    OrderLinesWorker(Mode mode, DbSession &db, CurrentUser user, Clock clock, QString orderNumberText,
                     QList<OrderRunLine> lines);

    Mode mode() const { return m_mode; }
    /// The whole run; call it on the worker's thread.
    OrderLinesEnd run(const LineRunReport &report);

private:
    OrderLinesEnd submit(const LineRunReport &report);
    OrderLinesEnd modify(const LineRunReport &report);

    Mode m_mode;
    DbSession &m_db;
    CurrentUser m_user;
    Clock m_clock;
    QString m_number;
    QList<OrderRunLine> m_lines;
};
