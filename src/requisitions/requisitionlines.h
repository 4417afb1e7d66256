#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "orders/orderlinemodel.h"
#include "requisitions/requisitiontypes.h"

class RequisitionStore;

// The three runs over the requisition grid's lines that reach the database: storing new lines
// ("录入明细(&T)"), writing every line back ("修改明细(&R)") and deleting selected lines from the
// server ("&D.删除行", Yes). They take the lines as typed values from the requisition line model
// and report each line's outcome through callbacks, so the page paints and the tests check the
// same run.

/// One line row of a requisition as typed data: its state, the values it stores and its texts.
struct RequisitionLineItem
{
    int row = 0;
    LineState state = LineState::New;
    /// The columns of the line as the row stores them; `values.No` is the stored line the row
    /// stands for (0 for a row added on the page and never stored).
    RequisitionLine values;
    /// Quantity columns whose text cannot be read as a whole number (see ReadQuantity): a run
    /// stores such a line nowhere and reports it on its row.
    QList<int> unreadable;
    /// Texts of columns 0 .. 13 as shown (what the printed sheet copies).
    QStringList cells;

    qint64 storedNo() const { return values.No; }
    bool hasName() const { return !values.ItemName.isEmpty(); }
    bool quantitiesReadable() const { return unreadable.isEmpty(); }
};

/// The outcome a run writes into the status column of a row, with its colour.
enum class RowMark {
    Stored,
    Failed,
    Exists,
    Modified,
    ModifyFailed,
    Added,
    AddFailed,
    LookupFailed,
    NotSubmitted,
    Unreadable, ///< a quantity of the line cannot be read: stored nowhere
};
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
/// Stores the lines with a name: a line equal to a stored line of the requisition (name, quantity
/// due, remark) is marked existing, any other is inserted. A line with a quantity that cannot be
/// read is marked so and counted as failed, and nothing of it is stored. Lines handled before a
/// failed lookup keep their marks; that line and every later line with a name are marked not
/// submitted, so that storing again stores exactly those (the lines stored before are found equal).
StoreRunResult StoreRequisitionLines(RequisitionStore &store, const QString &orderId,
                                     const QList<RequisitionLineItem> &lines, const LineRunCallbacks &cb);
QString StoreSummaryText(const StoreRunResult &result);

struct ModifyRunResult
{
    int updated = 0;
    int updateFailed = 0;
    int inserted = 0;
    int insertFailed = 0;
};
/// Writes every line back: a line standing for a stored line (same cNo, and name, part number and
/// size still match) updates it with all its values, draws included; any other line with a name
/// is stored as a new line, and from then on stands for it. A line added on the page stands for
/// no stored line and is never looked up through a cNo. A line with a quantity that cannot be
/// read is marked so and counted as failed (an update or an insert), and nothing of it is stored.
ModifyRunResult ModifyRequisitionLines(RequisitionStore &store, const QString &orderId,
                                       const QList<RequisitionLineItem> &lines, const LineRunCallbacks &cb);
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
/// Deletes the lines (given bottom first) from the server. A line added on the page has nothing
/// stored and only leaves the grid. `removed(row)` is called for every row that may leave the grid.
DeleteRunResult DeleteRequisitionRows(RequisitionStore &store, const QString &orderId,
                                      const QList<RequisitionLineItem> &linesBottomFirst, const LineRunCallbacks &cb,
                                      const std::function<void(int row)> &removed,
                                      const std::function<void(const QString &text)> &failureShown);
QString DeleteSummaryText(const DeleteRunResult &result);
