#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "orders/orderlinerun.h"

class DbSession;

// Submitting and modifying the lines of one order in batches: each batch is one step under the
// order's lock (RunUnderOrderLock). A submission looks up equal lines for the whole batch and
// stores the new ones with one multi-row INSERT; a modification looks up which of the batch's
// stored lines are still there, updates those one statement each and inserts the rest with one
// multi-row INSERT. Every line still ends exactly as it would have one line at a time.

/// Lines per batch, at most; a batch also ends before its INSERT would pass LineBatchMaxBytes.
inline constexpr int LineBatchSize = 200;
inline constexpr qsizetype LineBatchMaxBytes = 1 << 20;

/// How one submitted line ended.
struct SubmittedLine
{
    LineOutcome outcome = LineOutcome::None;
    qint64 lineNo = 0; ///< cNo of the line stored or found equal; 0 otherwise
    QString error;     ///< the server's text when the line itself was refused
    bool sent = false; ///< false for a line not reached, or given up after two lost connections
};

/// A whole submission: one entry per line in the order given.
struct LineSubmission
{
    QList<SubmittedLine> lines;
    /// The order was deleted, completed or lost on another workstation: the lines of the batch
    /// that saw it and all after it were not touched (outcome None).
    std::optional<RunStop> stop;
    /// The server's text of the last lost connection (empty when the run kept its connection).
    QString connectionError;
};

/// What the caller hears while a submission goes: a batch of lines [first, end) is about to be
/// sent, and a range [first, end) has its outcomes (in order; the same range as before, or the
/// rest of the lines at once when they are given up).
struct LineBatchHooks
{
    std::function<void(qsizetype first, qsizetype end)> starting;
    std::function<void(const LineSubmission &so_far, qsizetype first, qsizetype end)> done;
};

/// Stores `lines` (all with a name) as new lines of `orderId`, `batchSize` lines at a time. A
/// line equal to a stored one (LineDuplicateSql's rule), also one stored earlier in the same run,
/// is found, not stored again ("<已存在>"). A line the server refuses is found by splitting its
/// batch; the others are stored and it alone fails with the server's text. The order's state is
/// checked with every batch; a refused certification (1213) runs the batch again; a lost
/// connection settles the batch as SettleLineOutcome says, and a second loss in a row gives up
/// the rest (NotSubmitted).
LineSubmission SubmitLinesInBatches(DbSession &db, const QString &orderId, const QList<LineValues> &lines,
                                    const LineBatchHooks &hooks = {}, int batchSize = LineBatchSize);

/// The statements a batch sends besides the lock's: the lookup of lines equal to any of
/// `lines` (rows of cNo and k, the index into `lines` of the first line each row equals), and
/// the insert of them all in one statement.
QString LineBatchDuplicateSql(const DbSession &db, const QString &orderId, const QList<LineValues> &lines);
QString LineBatchInsertSql(const DbSession &db, const QString &orderId, const QList<LineValues> &lines);

/// How one row of a modification ended.
struct ModifiedLine
{
    LineOutcome outcome = LineOutcome::None;
    /// The row was to update its stored line (found in the step that ran last, or, refused
    /// before anything was looked up, tied to one); otherwise it was to be inserted.
    bool updated = false;
    qint64 lineNo = 0; ///< cNo of the line updated or inserted (Stored or Unknown); 0 otherwise
    QString error;     ///< the server's text when the row's UPDATE or INSERT was refused
    bool sent = false; ///< false for a row not reached, given up, or whose quantity is no number
};

/// A whole modification: one entry per row in the order given.
struct LineModification
{
    QList<ModifiedLine> lines;
    /// The order was deleted, completed or lost on another workstation: the rows of the batch
    /// that saw it and all after it were not touched (outcome None).
    std::optional<RunStop> stop;
    /// The server's text of the last lost connection (empty when the run kept its connection).
    QString connectionError;
};

/// What the caller hears while a modification goes, as LineBatchHooks for a submission.
struct ModifyBatchHooks
{
    std::function<void(qsizetype first, qsizetype end)> starting;
    std::function<void(const LineModification &so_far, qsizetype first, qsizetype end)> done;
};

/// Writes the rows `lines` (all with a name) of `orderId`, `batchSize` rows with something to
/// send at a time. A row tied to a stored line that is still there updates it (LineUpdateSql,
/// with cToNum when `withArrived`); the other rows are inserted as new lines, with no lookup of
/// equal lines. A row whose quantity (or, `withArrived`, arrived quantity) is no number sends
/// nothing and ends Unreadable. A refused UPDATE fails its row alone; a refused INSERT is found
/// by splitting, the others are stored. The order's state is checked with every batch; a
/// refused certification (1213) runs the batch again; a lost connection settles the batch as
/// SettleLineOutcome says, and a second loss in a row gives up the rest (NotSubmitted).
LineModification ModifyLinesInBatches(DbSession &db, const QString &orderId, const QList<OrderRunLine> &lines,
                                      bool withArrived, const ModifyBatchHooks &hooks = {},
                                      int batchSize = LineBatchSize);

/// Whether a modification sends a row: its quantities (and, `withArrived`, its arrived
/// quantity) can be read.
bool ModifySendsLine(const LineValues &v, bool withArrived);

/// Which of the stored lines `lineNos` of `orderId` are still there (rows of cNo), locked until
/// the transaction ends.
QString StoredLinesSql(const DbSession &db, const QString &orderId, const QList<qint64> &lineNos);
