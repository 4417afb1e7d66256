/*
 * Builds and runs the SQL for requisitions: headers live in House_TblGetItemOrderId and their
 * lines in House_TblGetItemOrderInfo, and each statement is formatted through Sql on the store's
 * DbSession. The free helpers prepare typed header text for storage, check the required fields and
 * compose the creation question. Each RequisitionStore method returns a result struct with an
 * outcome and the connection's error text instead of throwing. create derives a number from the
 * greatest cNo and checks project and team uniqueness both before and after its insert; remove
 * deletes header and lines in one transaction; storeLineOnce runs its lookup and insert under a
 * FOR UPDATE lock on the header row.
 */
#include "requisitionstore.h"

#include <algorithm>

#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/orderlinerun.h"
#include "requisitions/requisitiontables.h"

using namespace Qt::StringLiterals;

namespace {

// The returned name is concatenated into the SQL unquoted, so only these fixed column names can
// reach the statement; the fallback after the switch covers a value outside the enum and lists by
// project name.
QString ColumnName(RequisitionListColumn column)
{
    switch (column) {
    case RequisitionListColumn::ProjectName: return u"cProjectName"_s;
    case RequisitionListColumn::ClassName: return u"cClassName"_s;
    case RequisitionListColumn::OrderId: return u"cOrderId"_s;
    case RequisitionListColumn::MakeRole: return u"cMakeRole"_s;
    case RequisitionListColumn::PersonRole: return u"cPersonRole"_s;
    }
    return u"cProjectName"_s;
}

// Text made only of whitespace counts as blank, matching the trimming done before storage.
bool IsBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// The statements used in more than one place.
QString HeaderByNumber(const DbSession &db, const QString &number)
{
    // Used by create's retry check, load, modifyHeader and remove.
    return Sql(db, u"SELECT * FROM House_TblGetItemOrderId WHERE cOrderId=%1;"_s, {number});
}

// Used by create's duplicate check and by findByProjectAndTeam; a project and team pair is kept to
// one header.
QString HeaderByProjectAndTeam(const DbSession &db, const QString &project, const QString &team)
{
    return Sql(db, u"SELECT * FROM House_TblGetItemOrderId WHERE cProjectName=%1 AND cClassName=%2;"_s, {project, team});
}

// Used by remove inside its transaction and by create to take back a header stored after another
// with the same project and team.
QString DeleteHeader(const DbSession &db, const QString &number)
{
    return Sql(db, u"DELETE FROM House_TblGetItemOrderId WHERE cOrderId=%1;"_s, {number});
}

} // namespace

// The greatest cNo is used as read, e.g. prefix "A" and greatest cNo 41 give "A-CKLLD-41".
QString RequisitionNumber(const QString &orderPrefix, qint64 greatestNo)
{
    return orderPrefix + u"-CKLLD-"_s + QString::number(greatestNo);
}

QString RequisitionTextForStorage(const QString &text)
{
    QString stored = text;
    // "\r\n" must be replaced before the single characters, or a Windows line end would become two
    // "<br />"; e.g. "a\r\nb\nc" becomes "a<br />b<br />c".
    stored.replace(u"\r\n"_s, u"<br />"_s);
    stored.replace(u'\n', u"<br />"_s);
    stored.replace(u'\r', u"<br />"_s);
    return stored;
}

// Returns the message for the first blank required field, checked in the order project, team,
// maker, team leader, date; an empty string means all are filled, and the remark is never
// required.
QString MissingHeaderFieldMessage(const RequisitionHeader &typed)
{
    if (IsBlank(typed.ProjectName))
        return u"请输入工程名！"_s;
    if (IsBlank(typed.ClassName))
        return u"请输入班组名！"_s;
    if (IsBlank(typed.MakeRole))
        return u"请输入制单人！"_s;
    if (IsBlank(typed.PersonRole))
        return u"请输入班组负责人！"_s;
    if (IsBlank(typed.DateReg))
        return u"请输入或选择制单日期！"_s;
    return {};
}

RequisitionHeader RequisitionHeaderForStorage(const RequisitionHeader &typed)
{
    // A fresh header, so only these six fields carry over; OrderId, MakeDate and the rest keep
    // their defaults for create to fill. The remark keeps its blanks and only has its line ends
    // converted.
    RequisitionHeader stored;
    stored.ProjectName = typed.ProjectName.trimmed();
    stored.ClassName = typed.ClassName.trimmed();
    stored.PersonRole = typed.PersonRole.trimmed();
    stored.MakeRole = typed.MakeRole.trimmed();
    stored.DateReg = typed.DateReg.trimmed();
    stored.Text = RequisitionTextForStorage(typed.Text);
    return stored;
}

QString RequisitionCreationQuestion(const RequisitionHeader &typed, const QString &orderPrefix)
{
    // The question shows the values as they will be stored, so it matches the row; the number is
    // only described by its pattern because create derives it after the answer.
    const RequisitionHeader stored = RequisitionHeaderForStorage(typed);
    return u"将新增以下领料单：\r\n工程名称："_s + stored.ProjectName + u"\r\n班组："_s + stored.ClassName
           + u"\r\n制单人："_s + stored.MakeRole + u"\r\n班组负责人："_s + stored.PersonRole + u"\r\n制单日期："_s
           + stored.DateReg + u"\r\n备注："_s + stored.Text + u"\r\n领料单编号保存时自动生成（"_s + orderPrefix
           + u"-CKLLD-序号）。\r\n是否保存？"_s;
}

RequisitionListing RequisitionStore::list(RequisitionListColumn column, const QString &value, bool exact)
{
    // exact compares with "=", otherwise LIKE with the value wrapped by LikeContains plus the
    // escape clause from LikeEscape; the newest date comes first, so the caller's first header is
    // the newest. On a failed query ok stays false and error holds the message.
    const QString condition = exact ? Sql(m_db, u" =%1"_s, {value}) : Sql(m_db, u" LIKE %1"_s + LikeEscape(m_db), {LikeContains(value)});
    const QString sql =
        u"SELECT * FROM House_TblGetItemOrderId WHERE "_s + ColumnName(column) + condition + u" ORDER BY cDateReg DESC;"_s;
    RequisitionListing listing;
    ResultSet result;
    if (!m_db.Query(sql, &result, &listing.error))
        return listing;
    listing.ok = true;
    listing.headers = RequisitionTable.readAll(result);
    return listing;
}

RequisitionCreation RequisitionStore::create(const RequisitionHeader &typed, const QString &orderPrefix,
                                             const QString &timestamp)
{
    using Outcome = RequisitionCreation::Outcome;
    // Steps run in order: duplicate check, greatest cNo, insert under the derived number. A failed
    // insert is retried only when that number now exists, with the duplicate check repeated and
    // the next number taken, once. Every failure sets outcome and error and returns at once.
    RequisitionCreation creation;
    // Checked with the texts that are stored: a project typed with a leading blank is the same project.
    const QString project = typed.ProjectName.trimmed();
    const QString team = typed.ClassName.trimmed();
    // False means stop: either the lookup failed or a header with the same trimmed project and
    // team already exists.
    const auto duplicateCheck = [&]() -> bool {
        const LineLookup found = lookup(HeaderByProjectAndTeam(m_db, project, team));
        if (!found.ok) {
            creation.outcome = Outcome::DuplicateCheckFailed;
            creation.error = found.error;
            return false;
        }
        if (found.found()) {
            creation.outcome = Outcome::Duplicate;
            return false;
        }
        return true;
    };
    const auto greatestNo = [&](qint64 &no) -> bool {
        ResultSet newest;
        if (!m_db.Query(u"SELECT * FROM House_TblGetItemOrderId ORDER BY cNo DESC LIMIT 1;"_s, &newest,
                        &creation.error)) {
            creation.outcome = Outcome::NumberReadFailed;
            return false;
        }
        // An empty table gives 0, so the first requisition's number ends in "-0".
        no = newest.RowCount() > 0 ? newest.integer(u"cNo"_s) : 0;
        return true;
    };
    RequisitionHeader stored = RequisitionHeaderForStorage(typed);
    stored.MakeDate = timestamp;
    // Computed once for all calls; cNo is left out so the database assigns it.
    static const QStringList columns = RequisitionTable.columnsExcept({u"cNo"_s});
    // Reuses the one stored header and changes only OrderId, so the retry inserts the same values
    // under the new number.
    const auto insert = [&](const QString &number, QString *error) {
        stored.OrderId = number;
        return m_db.Query(RequisitionTable.insert(m_db, stored, columns), nullptr, error);
    };
    // Two workstations may both have passed the duplicate check before either stored its header:
    // the earlier row stays, a later one is taken back and refused as a duplicate.
    const auto keepOnlyFirst = [&](const QString &number) {
        ResultSet rows;
        // The row is kept when this query fails, when fewer than two headers share the project and
        // team, or when the first by cNo carries this number; otherwise the own row is deleted and
        // Duplicate is reported.
        if (!m_db.Query(Sql(m_db,
                            u"SELECT cNo, cOrderId FROM House_TblGetItemOrderId WHERE cProjectName=%1 AND "
                            "cClassName=%2 ORDER BY cNo ASC;"_s,
                            {project, team}),
                        &rows)
            || rows.RowCount() < 2 || rows.text(u"cOrderId"_s) == number)
            return true;
        // The delete's result is not checked; the outcome is Duplicate either way.
        m_db.Query(DeleteHeader(m_db, number));
        creation.outcome = Outcome::Duplicate;
        return false;
    };
    const auto created = [&](const QString &number) {
        // Created and orderId are set only when keepOnlyFirst kept the row.
        if (!keepOnlyFirst(number))
            return creation;
        creation.outcome = Outcome::Created;
        creation.orderId = number;
        return creation;
    };
    const auto numberTaken = [&](const QString &number) {
        // A failed lookup counts as not taken, which ends create with InsertFailed.
        return lookup(HeaderByNumber(m_db, number)).found();
    };

    if (!duplicateCheck())
        return creation;
    qint64 no = 0;
    if (!greatestNo(no))
        return creation;
    QString number = RequisitionNumber(orderPrefix, no);
    if (insert(number, &creation.error))
        return created(number);
    // The insert failed while its number is still free, so this is not a numbering race and the
    // insert's own error is reported.
    if (!numberTaken(number)) {
        creation.outcome = Outcome::InsertFailed;
        return creation;
    }
    // Another workstation stored the same number in the meantime: it may also have stored this
    // project and team; otherwise the next number is taken, once.
    if (!duplicateCheck())
        return creation;
    qint64 again = 0;
    if (!greatestNo(again))
        return creation;
    // max keeps the retry from reusing the failed number: with no 41 and again also 41 the number
    // ends in 42; if the greatest cNo has meanwhile reached 45, 45 is used.
    number = RequisitionNumber(orderPrefix, std::max(again, no + 1));
    // Drops the first insert's error so a successful retry returns no stale text.
    creation.error.clear();
    if (!insert(number, &creation.error)) {
        creation.outcome = Outcome::InsertFailed;
        return creation;
    }
    return created(number);
}

RequisitionLoad RequisitionStore::load(const QString &orderId)
{
    using Outcome = RequisitionLoad::Outcome;
    RequisitionLoad load;
    ResultSet header;
    // Exactly one header row is required: none gives NotFound, several give NotUnique, and the
    // lines are not read in either case.
    if (!m_db.Query(HeaderByNumber(m_db, orderId), &header,
                    &load.error)) {
        load.outcome = Outcome::HeaderQueryFailed;
        return load;
    }
    if (header.RowCount() == 0) {
        load.outcome = Outcome::NotFound;
        return load;
    }
    if (header.RowCount() > 1) {
        load.outcome = Outcome::NotUnique;
        return load;
    }
    load.header = RequisitionTable.read(header);
    // The header result is freed before the lines query runs on the same session.
    header.Free();
    // The row returned must carry the asked number apart from letter case, e.g. asking for
    // "a-cklld-1" accepts a stored "A-CKLLD-1"; the lines are then queried with the number as
    // given.
    if (orderId.toUpper() != load.header.OrderId.toUpper()) {
        load.outcome = Outcome::NumberMismatch;
        return load;
    }
    ResultSet lines;
    // Lines come oldest registration first.
    if (!m_db.Query(Sql(m_db, u"SELECT * FROM House_TblGetItemOrderInfo WHERE cOrderId=%1 ORDER BY cDateReg ASC;"_s,
                        {orderId}),
                    &lines, &load.error)) {
        load.outcome = Outcome::LinesQueryFailed;
        return load;
    }
    load.lines = RequisitionLineTable.readAll(lines);
    load.outcome = Outcome::Loaded;
    return load;
}

RequisitionChange RequisitionStore::modifyHeader(const QString &orderId, const RequisitionHeader &f)
{
    using Outcome = RequisitionChange::Outcome;
    RequisitionChange change;
    // A failed lookup returns with only the error set and the outcome left at its default.
    const LineLookup found = lookup(HeaderByNumber(m_db, orderId));
    if (!found.ok) {
        change.error = found.error;
        return change;
    }
    if (!found.found()) {
        change.outcome = Outcome::NotFound;
        return change;
    }
    // Only project, team, leader, maker and remark change; the date and the number stay. The texts
    // of f are written as passed, without the trimming RequisitionHeaderForStorage does.
    if (!m_db.Query(Sql(m_db,
                        u"UPDATE House_TblGetItemOrderId SET cProjectName=%1, cClassName=%2, cPersonRole=%3,"
                        "cMakeRole=%4, cText=%5 WHERE cOrderId=%6;"_s,
                        {f.ProjectName, f.ClassName, f.PersonRole, f.MakeRole, f.Text, orderId}),
                    nullptr, &change.error)) {
        change.outcome = Outcome::HeaderFailed;
        return change;
    }
    change.outcome = Outcome::Done;
    return change;
}

RequisitionChange RequisitionStore::remove(const QString &orderId)
{
    using Outcome = RequisitionChange::Outcome;
    RequisitionChange change;
    const LineLookup found = lookup(HeaderByNumber(m_db, orderId));
    if (!found.ok) {
        change.error = found.error;
        return change;
    }
    if (!found.found()) {
        change.outcome = Outcome::NotFound;
        return change;
    }
    // Header and lines go together or not at all.
    const auto lock = m_db.lock();
    const auto fail = [&](Outcome outcome) {
        // The rollback's own result is not checked; the outcome passed in is what the caller sees.
        m_db.Query(u"ROLLBACK;"_s);
        change.outcome = outcome;
        return change;
    };
    if (!m_db.Query(u"START TRANSACTION;"_s, nullptr, &change.error))
        return fail(Outcome::HeaderFailed);
    if (!m_db.Query(DeleteHeader(m_db, orderId), nullptr,
                    &change.error))
        return fail(Outcome::HeaderFailed);
    if (!m_db.Query(Sql(m_db, u"DELETE FROM House_TblGetItemOrderInfo WHERE cOrderId=%1;"_s, {orderId}), nullptr,
                    &change.error))
        return fail(Outcome::LinesFailed);
    // A refused COMMIT is reported as LinesFailed.
    if (!m_db.Query(u"COMMIT;"_s, nullptr, &change.error))
        return fail(Outcome::LinesFailed);
    change.outcome = Outcome::Done;
    return change;
}

LineLookup RequisitionStore::lookup(const QString &sql)
{
    // ok is true for any successful query; lineNo is set only when rows came back, from the first
    // row's cNo raised to at least 1.
    LineLookup found;
    ResultSet result;
    if (!m_db.Query(sql, &result, &found.error))
        return found;
    found.ok = true;
    if (result.RowCount() > 0)
        found.lineNo = std::max<qint64>(1, result.integer(u"cNo"_s));
    return found;
}

LineInsert RequisitionStore::insert(const QString &sql)
{
    LineInsert inserted;
    // The insert and the reading of its id form one use of the connection.
    const auto lock = m_db.lock();
    if (!m_db.Query(sql, nullptr, &inserted.error))
        return inserted;
    inserted.ok = true;
    ResultSet id;
    // A failed id query still leaves ok true, with lineNo at its default.
    if (m_db.Query(u"SELECT LAST_INSERT_ID() AS cNo;"_s, &id))
        inserted.lineNo = id.integer(u"cNo"_s);
    return inserted;
}

LineLookup RequisitionStore::findByProjectAndTeam(const QString &project, const QString &team)
{
    return lookup(HeaderByProjectAndTeam(m_db, project, team));
}

LineLookup RequisitionStore::findEqualLine(const QString &orderId, const RequisitionLine &line)
{
    // Byte for byte: a remark differing only in letter case or trailing blanks is another line.
    return lookup(Sql(m_db,
                      u"SELECT * FROM House_TblGetItemOrderInfo WHERE cOrderId=%1 AND BINARY cItemName=%2 AND "
                      "cItemNum=%3 AND BINARY cText=%4 ORDER BY cNo ASC;"_s,
                      {orderId, line.ItemName, line.ItemNum, line.Text}));
}

LineInsert RequisitionStore::insertLine(const QString &orderId, const RequisitionLine &line, const QString &timestamp)
{
    // The draw columns c1st to c6th are not named, so they take the table's defaults.
    return insert(Sql(m_db,
                      u"INSERT INTO House_TblGetItemOrderInfo (cOrderId, cItemName, cItemId, cSize, cWorkAddr, "
                      "cDateReg, cItemNum, cText) VALUES (%1, %2,%3,%4,%5,%6,%7,%8);"_s,
                      {orderId, line.ItemName, line.ItemId, line.Size, line.WorkAddr, timestamp, line.ItemNum,
                       line.Text}));
}

LineInsert RequisitionStore::insertLineWithDraws(const QString &orderId, const RequisitionLine &line,
                                                 const QString &timestamp)
{
    // Draws is read as six values, d[0] to d[5], filling c1st to c6th in order.
    const qint64 *d = line.Draws;
    return insert(Sql(m_db,
                      u"INSERT INTO House_TblGetItemOrderInfo (cOrderId, cItemName, cItemId, cSize, cWorkAddr, c1st, "
                      "c2nd, c3rd, c4th, c5th, c6th, cDateReg, cItemNum, cText) VALUES (%1, %2,%3,%4,%5,%6,%7,%8,%9,"
                      "%10,%11,%12,%13,%14);"_s,
                      {orderId, line.ItemName, line.ItemId, line.Size, line.WorkAddr, d[0], d[1], d[2], d[3], d[4],
                       d[5], timestamp, line.ItemNum, line.Text}));
}

LineLookup RequisitionStore::findLine(const QString &orderId, const RequisitionLine &line)
{
    // Matches a line by number, item id, item name, cNo and size together.
    return lookup(Sql(m_db,
                      u"SELECT * FROM House_TblGetItemOrderInfo WHERE cOrderId=%1 AND cItemId=%2 AND cItemName=%3 "
                      "AND cNo=%4 AND cSize=%5;"_s,
                      {orderId, line.ItemId, line.ItemName, line.No, line.Size}));
}

bool RequisitionStore::updateLine(const QString &orderId, const RequisitionLine &line, QString *error)
{
    const qint64 *d = line.Draws;
    // Writes every editable column of the line selected by number, cNo, item name and item id; the
    // result is the Query's success and error.
    return m_db.Query(Sql(m_db,
                          u"UPDATE House_TblGetItemOrderInfo SET cItemName=%1, cItemId=%2, cSize=%3, cWorkAddr=%4, "
                          "c1st=%5, c2nd=%6, c3rd=%7, c4th=%8, c5th=%9, c6th=%10, cItemNum=%11, cText=%12 WHERE "
                          "cOrderId=%13 AND cNo=%14 AND cItemName=%15 AND cItemId=%16;"_s,
                          {line.ItemName, line.ItemId, line.Size, line.WorkAddr, d[0], d[1], d[2], d[3], d[4], d[5],
                           line.ItemNum, line.Text, orderId, line.No, line.ItemName, line.ItemId}),
                      nullptr, error);
}

LineLookup RequisitionStore::findLineForDelete(const QString &orderId, const RequisitionLine &line)
{
    // The same match as findLine without the size.
    return lookup(Sql(m_db,
                      u"SELECT * FROM House_TblGetItemOrderInfo WHERE cOrderId=%1 AND cItemId=%2 AND cItemName=%3 "
                      "AND cNo=%4;"_s,
                      {orderId, line.ItemId, line.ItemName, line.No}));
}

bool RequisitionStore::deleteLine(const QString &orderId, const RequisitionLine &line, QString *error)
{
    // Deletes by the same four keys findLineForDelete checks.
    return m_db.Query(Sql(m_db,
                          u"DELETE FROM House_TblGetItemOrderInfo WHERE cOrderId=%1 AND cItemId=%2 AND cItemName=%3 "
                          "AND cNo=%4;"_s,
                          {orderId, line.ItemId, line.ItemName, line.No}),
                      nullptr, error);
}

LineStoreOnce RequisitionStore::storeLineOnce(const QString &orderId, const RequisitionLine &line,
                                              const QString &timestamp)
{
    using Outcome = LineStoreOnce::Outcome;
    HeaderLock header;
    // FOR UPDATE locks the header row, so concurrent runs on one requisition take turns between
    // the equality check and the insert.
    header.lockSql = Sql(m_db, u"SELECT cNo FROM House_TblGetItemOrderId WHERE cOrderId=%1 FOR UPDATE;"_s, {orderId});
    // The header must exist exactly once; otherwise the run stops with this text.
    header.check = [](const ResultSet &row) -> std::optional<RunStop> {
        if (row.RowCount() != 1)
            return RunStop{u"单据号不存在！"_s, 48};
        return std::nullopt;
    };
    // Builds the statement that adds `by` to cStatus; orderId is captured by reference, which
    // holds because RunUnderHeaderLock is called within this call.
    header.touch = [this, &orderId](int by) {
        return Sql(m_db, u"UPDATE House_TblGetItemOrderId SET cStatus=cStatus+%1 WHERE cOrderId=%2;"_s, {by, orderId});
    };
    LineStoreOnce stored;
    const LockedStep step = RunUnderHeaderLock(m_db, header, [&] {
        // Each time the step runs it starts from an empty result, so no earlier attempt's outcome
        // carries over.
        stored = LineStoreOnce{};
        const LineLookup equal = findEqualLine(orderId, line);
        if (!equal.ok) {
            stored.error = equal.error;
            return false;
        }
        // An identical line already stored counts as success with its cNo, so storing the same
        // line twice does not add a second row.
        if (equal.found()) {
            stored.outcome = Outcome::Exists;
            stored.lineNo = equal.lineNo;
            return true;
        }
        const LineInsert inserted = insertLine(orderId, line, timestamp);
        if (!inserted.ok) {
            stored.outcome = Outcome::InsertFailed;
            stored.error = inserted.error;
            return false;
        }
        stored.outcome = Outcome::Stored;
        stored.lineNo = inserted.lineNo;
        return true;
    });
    // Maps how the locked step ended onto the caller's outcome; only Done returns the step's own
    // result unchanged.
    switch (step.kind) {
    case LockedStep::Done:
        return stored;
    case LockedStep::RolledBack:
        // The step's own failure (lookup or insert) says what happened; a refused commit stored
        // nothing and counts as a failed insert.
        if (stored.outcome == Outcome::Stored || stored.outcome == Outcome::Exists) {
            stored.outcome = Outcome::InsertFailed;
            stored.error = m_db.LastDbError();
        }
        return stored;
    case LockedStep::Refused:
        return {Outcome::InsertFailed, 0, m_db.LastDbError()};
    case LockedStep::OrderStopped:
        // The stop text comes from check, e.g. "单据号不存在！" when the header row count is not one.
        return {Outcome::NotSubmitted, 0, step.stop.text};
    case LockedStep::LockFailed:
        return {Outcome::NotSubmitted, 0, m_db.LastDbError()};
    case LockedStep::ConnectionLost:
    case LockedStep::CommitUnknown:
        return {Outcome::NotSubmitted, 0, step.error};
    }
    // Reached only for a value outside the enum.
    return stored;
}
