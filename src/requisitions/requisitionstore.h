#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "requisitions/requisitiongridrules.h"
#include "requisitions/requisitiontypes.h"

class DbSession;
class ResultSet;

// Every statement of the requisition page, run on the one session and returned as typed
// outcomes: the page only maps them to its fields, grid and message boxes. Every value is
// spliced through Sql(), so a field's or cell's text is stored exactly and never changes what
// a statement does.

/// The header columns a listing matches.
enum class RequisitionListColumn { ProjectName, ClassName, OrderId, MakeRole, PersonRole };

/// The new number: order prefix + "-CKLLD-" + the greatest cNo present before the insert.
QString RequisitionNumber(const QString &orderPrefix, qint64 greatestNo);
/// "备注：" as stored at creation: every line break (CR LF, or a lone LF or CR) becomes "<br />".
QString RequisitionTextForStorage(const QString &text);
/// The first required header field left empty (blanks only count as empty), in the order
/// 工程名称, 班组, 制单人, 班组负责人, 制单日期: its message; empty when all are filled.
QString MissingHeaderFieldMessage(const RequisitionHeader &typed);
/// The header fields a new requisition stores from the typed ones: the texts trimmed, the remark
/// as RequisitionTextForStorage makes it (no number, no moment of creation).
RequisitionHeader RequisitionHeaderForStorage(const RequisitionHeader &typed);
/// The question asked before a new requisition is stored: what will be stored, field by field.
QString RequisitionCreationQuestion(const RequisitionHeader &typed, const QString &orderPrefix);

struct RequisitionListing
{
    bool ok = false;
    QString error;                     ///< the server's text when !ok
    QList<RequisitionHeader> headers;  ///< newest document date first
};

struct RequisitionCreation
{
    enum class Outcome { Created, Duplicate, DuplicateCheckFailed, NumberReadFailed, InsertFailed };
    Outcome outcome = Outcome::InsertFailed;
    QString orderId;                   ///< the number stored (Created)
    QString error;
};

struct RequisitionLoad
{
    enum class Outcome { Loaded, HeaderQueryFailed, NotFound, NotUnique, NumberMismatch, LinesQueryFailed };
    Outcome outcome = Outcome::HeaderQueryFailed;
    RequisitionHeader header;          ///< read from LinesQueryFailed on
    QList<RequisitionLine> lines;      ///< in the order they were stored
    QString error;
};

struct RequisitionChange
{
    enum class Outcome { Done, QueryFailed, NotFound, HeaderFailed, LinesFailed };
    Outcome outcome = Outcome::QueryFailed;
    QString error;
};

/// A lookup: whether it ran, and the cNo of the first row found (0 when none was found).
struct LineLookup
{
    bool ok = false;
    qint64 lineNo = 0;
    QString error;
    bool found() const { return ok && lineNo > 0; }
};

/// An insert: whether it ran, and the cNo the server gave the new line.
struct LineInsert
{
    bool ok = false;
    qint64 lineNo = 0;
    QString error;
};

/// How storing a line once ended.
struct LineStoreOnce
{
    enum class Outcome {
        Stored,        ///< inserted as `lineNo`
        Exists,        ///< an equal line `lineNo` was stored already; nothing was written
        InsertFailed,  ///< the server refused the insert (`error`); nothing was written
        NotSubmitted,  ///< the lookup, the lock or the connection failed (`error`), or the header
                       ///< is gone: nothing was written, or a lost commit's line will be found
                       ///< equal when the line is stored again
    };
    Outcome outcome = Outcome::NotSubmitted;
    qint64 lineNo = 0;
    QString error;
};

class RequisitionStore final
{
public:
    explicit RequisitionStore(DbSession &db) : m_db(db) {}

    /// The requisitions whose column contains the value (exact: equals it), newest document date
    /// first. "%" and "_" in the value stay wildcards of the substring form.
    RequisitionListing list(RequisitionListColumn column, const QString &value, bool exact = false);

    /// Stores a new header from the fields as typed: refuses a second requisition of the same
    /// project and team, numbers it from the greatest cNo, and when another workstation took that
    /// number meanwhile (the unique key refuses the insert), takes the next one and tries once more.
    RequisitionCreation create(const RequisitionHeader &typed, const QString &orderPrefix, const QString &timestamp);

    /// The header and lines of one requisition.
    RequisitionLoad load(const QString &orderId);

    /// Writes project, team, leader, maker and remark (as they stand) into an existing header.
    RequisitionChange modifyHeader(const QString &orderId, const RequisitionHeader &fields);

    /// Deletes the header and its lines in one transaction: a failure leaves both as they were.
    /// HeaderFailed / LinesFailed say which statement the server refused.
    RequisitionChange remove(const QString &orderId);

    // --- lines ------------------------------------------------------------------------------------
    /// The header statement of a line storing run (only its failure matters).
    LineLookup findByProjectAndTeam(const QString &project, const QString &team);
    /// The first stored line of the requisition with the same name, quantity due and remark (texts
    /// compared byte for byte).
    LineLookup findEqualLine(const QString &orderId, const RequisitionLine &line);
    /// Stores a new line without draws (the defaults apply).
    LineInsert insertLine(const QString &orderId, const RequisitionLine &line, const QString &timestamp);
    /// Stores a new line with its draws.
    LineInsert insertLineWithDraws(const QString &orderId, const RequisitionLine &line, const QString &timestamp);
    /// The stored line `line.No` as long as it still has the line's part number, name and size.
    LineLookup findLine(const QString &orderId, const RequisitionLine &line);
    /// Writes every value of the line into the stored line `line.No` (same name and part number).
    bool updateLine(const QString &orderId, const RequisitionLine &line, QString *error);
    /// The stored line a deletion removes: `line.No` with the line's part number and name.
    LineLookup findLineForDelete(const QString &orderId, const RequisitionLine &line);
    bool deleteLine(const QString &orderId, const RequisitionLine &line, QString *error);
    /// Stores a new line (without draws) unless an equal line (as findEqualLine) is stored: the
    /// lookup and the insert run in one transaction that holds the requisition's header row
    /// locked, so that two workstations storing the same line at once store it once.
    LineStoreOnce storeLineOnce(const QString &orderId, const RequisitionLine &line, const QString &timestamp);

private:
    LineLookup lookup(const QString &sql);
    LineInsert insert(const QString &sql);

    DbSession &m_db;
};

