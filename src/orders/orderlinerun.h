#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

class DbSession;
class ResultSet;

// What the submission and the modification of order lines share: the plain data of a grid
// row handed to a worker, the values a row stores, the statements on House_TblOrderInfo, the
// order checks that stop a run before any line is touched.

/// One grid row as a worker sees it: no widget, only texts.
struct OrderRowData
{
    int row = 0;                     ///< grid row index (1 = first line row)
    QStringList cells;               ///< texts of columns 0 .. last
    std::optional<qint64> storedNo;  ///< cNo of a line loaded from the database; none for rows added on the page

    QString cell(int column) const { return column < cells.size() ? cells.at(column) : QString(); }
};

/// The values a grid row stores. Numeric cells are read as their leading number (a cell that is
/// not a number, or an empty one, gives 0), texts are kept exactly.
struct LineValues
{
    QString name;        ///< column 1; a row without a name is skipped
    QString code;        ///< column 2
    double thickness = 0;
    double size = 0;
    qint64 quantity = 0;
    qint64 additional = 0;
    double weight = 0;   ///< weight per metre, or the unit price of hardware
    QString note;        ///< column 10
    qint64 arrived = 0;  ///< column 11, stored by a modification from level 4 only
    /// False when 订货数量 or 加订数量 holds a text that is not a number ("abc", "1,2,3"): the
    /// line is reported on its row and stored nowhere. An empty cell reads as 0.
    bool quantitiesReadable = true;
    /// The same for 已到数量, which only a modification from level 4 stores.
    bool arrivedReadable = true;
};
LineValues ReadLineValues(const OrderRowData &row);

/// True when a quantity cell can be stored: empty (or blanks only, read as 0), or a text that
/// starts with a whole number, which is what is stored ("12", "-3", "10.5" as 10, "12箱" as 12).
/// A text with no number at its start ("abc", "箱12", "-", ".5") cannot.
bool IsReadableQuantity(QStringView text);

/// One line as a run takes it: the grid row it stands on, the stored line it is tied to and
/// the values it stores. No texts of the grid travel to the worker.
struct OrderRunLine
{
    int row = 0;                     ///< grid row index (1 = first line row)
    std::optional<qint64> storedNo;  ///< cNo of the stored line; none for a row typed on the page
    LineValues values;
};
OrderRunLine ReadRunLine(const OrderRowData &row);

/// How one row of a run ended. Every row with a name that a run reaches ends with one of the
/// outcomes after None; None is only the mark of a row the run never reached (the order was
/// deleted or completed on another workstation during the run).
enum class LineOutcome : int {
    None,          ///< not reached
    Stored,        ///< inserted (submission) or updated/inserted (modification)
    Failed,        ///< the insert or update (or a lookup before it) was refused: not stored
    AlreadyStored, ///< an equal line of the order is stored already (submission)
    NotSubmitted,  ///< the connection was lost before its commit was sent: not stored ("<未提交>")
    Unknown,       ///< its commit was sent but the answer was lost: stored or not; the next
                   ///< submission finds it stored or stores it
    Unreadable,    ///< a quantity is no number: nothing was sent for it ("<数量有误>")
};

/// The lookup that recognises a line already stored: same order, code, name, size, quantities
/// and note. Texts compare byte for byte, so that a note differing only in letter case, trailing
/// blanks or emoji is not taken for a stored one.
QString LineDuplicateSql(const DbSession &db, const QString &orderId, const LineValues &v);
QString LineInsertSql(const DbSession &db, const QString &orderId, const LineValues &v);
/// Inserts a line and reads its cNo into `lineNo` (left unchanged when it cannot be read).
bool InsertLine(DbSession &db, const QString &orderId, const LineValues &v, qint64 &lineNo);
/// Update of a stored line by its cNo; `withArrived` adds cToNum.
QString LineUpdateSql(const DbSession &db, const QString &orderId, qint64 lineNo, const LineValues &v,
                      bool withArrived);
QString LineLookupSql(const DbSession &db, const QString &orderId, qint64 lineNo);
QString OrderLinesSql(const DbSession &db, const QString &orderId);

/// The order's lines as the edit history records them (EditHistoryLines); false with the
/// server's text in `error` when they cannot be read.
bool ReadHistoryLines(DbSession &db, const QString &orderId, QString &lines, QString &error);
/// One modified row, inside its locked step: the stored line `storedNo` is updated when it is
/// still there (`updated`), else the row is inserted as a new line; `lineNo` is the line written.
/// A modification run writes its rows in batches (ModifyLinesInBatches), each row ending as it
/// would with this one-row step.
bool WriteModifiedLine(DbSession &db, const QString &orderId, std::optional<qint64> storedNo, const LineValues &v,
                       bool withArrived, bool &updated, qint64 &lineNo);
/// The history row of a modification run.
bool StoreEditHistory(DbSession &db, const QString &orderId, const QString &timestamp, const QString &editor,
                      const QString &history);

/// A refusal that ends a run before any line is touched: the message box to show.
struct RunStop
{
    QString text;
    int style = 48;
};

/// The texts of the order checks, which differ between submission and modification.
struct OrderCheckTexts
{
    QString queryFailed;  ///< followed by the server's error text
    QString deleted;
    QString completed;
};
extern const OrderCheckTexts SubmitCheckTexts;
extern const OrderCheckTexts ModifyCheckTexts;

/// The order of a run must be stored exactly once, not soft-deleted and not completed.
std::optional<RunStop> CheckOrderForLines(DbSession &db, const QString &orderId, const OrderCheckTexts &texts);

/// How one line's step under the order's lock ended.
struct LockedStep
{
    enum Kind {
        Done,          ///< the step ran and its writes (if it asked for it) are committed
        RolledBack,    ///< the step or its commit failed; nothing of it is stored
        OrderStopped,  ///< the order changed state (deleted, completed, gone): `stop` says so
        LockFailed,    ///< the lock could not be taken; nothing ran
        Refused,       ///< refused as a deadlock on every attempt; nothing of it is stored
        ConnectionLost, ///< the connection went before COMMIT was sent; nothing of it is stored
        CommitUnknown, ///< COMMIT was sent and its answer lost: the server may have stored it
    };
    Kind kind = LockFailed;
    RunStop stop;
    QString error; ///< the failing statement's text (with ConnectionLost and CommitUnknown)
};

/// What one line's run means for the user: how its locked step ended, and what the step found
/// when it ran to its end (Stored or AlreadyStored). The one place that decides a line's outcome
/// for both runs (submission and modification).
LineOutcome SettleLineOutcome(LockedStep::Kind kind, LineOutcome fromStep);

/// Runs the statements of one line as one step against other workstations: a transaction that
/// first locks the order's header row (SELECT … FOR UPDATE), checks the order is stored once,
/// not deleted and not completed, then runs `step`, which returns whether its writes are to
/// be committed. Another workstation running the same step on the same order waits for the
/// lock, and then sees what this one stored. A deadlock (error 1213, which a Galera cluster
/// also reports when certification fails) rolls back and the whole step is tried again, up to
/// ten times after a short random pause; `step` must therefore set its results afresh on every
/// call. A lost connection is never tried again inside the step: the step ends ConnectionLost,
/// or CommitUnknown when it was the COMMIT that got no answer. The header row is also changed and changed back in the transaction, so that on a
/// cluster the steps of other nodes on the same order conflict with it.
LockedStep RunUnderOrderLock(DbSession &db, const QString &orderId, const OrderCheckTexts &texts,
                             const std::function<bool()> &step);

/// The header row a step locks: its SELECT … FOR UPDATE, what stops the step on the row read
/// (nothing: go on), and the change of the row made and undone in the transaction (`touch(1)`,
/// `touch(-1)`) that makes two cluster nodes' steps on the same header conflict.
struct HeaderLock
{
    QString lockSql;
    std::function<std::optional<RunStop>(const ResultSet &row)> check;
    std::function<QString(int by)> touch;
};
/// RunUnderOrderLock's transaction, attempts and outcomes for any header row.
LockedStep RunUnderHeaderLock(DbSession &db, const HeaderLock &header, const std::function<bool()> &step);

inline const QString OrderNumberMissingText = QStringLiteral("请输入订单编号！");
inline const QString OrderNotUniqueText = QStringLiteral("订单编号不存在或存在多个相同订单编号！");
