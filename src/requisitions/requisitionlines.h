#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

class RequisitionStore;

// The three runs over the requisition grid's rows that reach the database: storing new lines
// ("录入明细(&T)"), writing every row back ("修改明细(&R)") and deleting selected rows from the
// server ("&D.删除行", Yes). They take the rows as plain texts and report each row's outcome
// through callbacks, so the page paints and the tests check the same run.

/// One grid row: its index and the texts of columns 0 .. 13.
struct RequisitionRowData
{
    int row = 0;
    QStringList cells;
};

/// The outcome a run writes into the status column of a row, with its colour.
enum class RowMark { Stored, Failed, Exists, Modified, ModifyFailed, Added, AddFailed, LookupFailed, NotSubmitted };
QString RowMarkText(RowMark mark);
/// Windows colour number of the row's background.
int RowMarkColor(RowMark mark);

struct LineRunCallbacks
{
    /// A row is about to be handled: the status-bar / ProgressBox text.
    std::function<void(const QString &text)> progress;
    /// A row's outcome; `lineNo` is the cNo of the line the row now stands for (0: none).
    std::function<void(int row, RowMark mark, qint64 lineNo)> rowDone;
    /// Between rows; false stops the run (the session went away).
    std::function<bool()> keepGoing;
    /// The "now" of each stored line.
    std::function<QString()> timestamp;
};

struct StoreRunResult
{
    int inserted = 0;
    int failed = 0;
    int existing = 0;
    /// A lookup failed at this grid row (0: the run went through); `error` holds the server's text.
    int stoppedAtRow = 0;
    QString error;
    /// Rows with a name from the failed lookup's row on: not stored, marked "<未提交>".
    int notSubmitted = 0;
};
/// Stores the rows with a name (the caller leaves out the grid's last row): a row equal to a
/// stored line of the requisition (name, quantity due, remark) is marked existing, any other is
/// inserted. Rows handled before a failed lookup keep their marks; that row and every later row
/// with a name are marked not submitted, so that storing again stores exactly those (the rows
/// stored before are found equal).
StoreRunResult StoreRequisitionLines(RequisitionStore &store, const QString &orderId,
                                     const QList<RequisitionRowData> &rows, const LineRunCallbacks &cb);
QString StoreSummaryText(const StoreRunResult &result);

struct ModifyRunResult
{
    int updated = 0;
    int updateFailed = 0;
    int inserted = 0;
    int insertFailed = 0;
};
/// Writes every row back: a row standing for a stored line (its heading names the cNo and name,
/// part number and size still match) updates it with all its values, draws included; any other
/// row with a name is stored as a new line. A row added on the page has no heading and is never
/// looked up through one: it is inserted, and from then on stands for the line stored for it.
ModifyRunResult ModifyRequisitionLines(RequisitionStore &store, const QString &orderId,
                                       const QList<RequisitionRowData> &rows, const LineRunCallbacks &cb);
QString ModifySummaryText(const ModifyRunResult &result);

struct DeleteRunResult
{
    int succeeded = 0;
    int failed = 0;
    /// A message that ended the run early (lookup failed, line not found); empty when it went through.
    QString stopText;
    /// Each refused DELETE, in order ("同步删除失败！\r\n" + the server's text).
    QStringList failureTexts;
};
/// Deletes the rows (given bottom first) from the server. A row added on the page has nothing
/// stored and only leaves the grid. `removed(row)` is called for every row that may leave the grid.
DeleteRunResult DeleteRequisitionRows(RequisitionStore &store, const QString &orderId,
                                      const QList<RequisitionRowData> &rowsBottomFirst, const LineRunCallbacks &cb,
                                      const std::function<void(int row)> &removed,
                                      const std::function<void(const QString &text)> &failureShown);
QString DeleteSummaryText(const DeleteRunResult &result);
