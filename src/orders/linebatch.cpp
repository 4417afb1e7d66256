#include "linebatch.h"

#include <cmath>

#include <QHash>
#include <QSet>

#include "db/dberrortext.h"
#include "db/dbsession.h"
#include "db/sql.h"

using namespace Qt::StringLiterals;

namespace {

constexpr unsigned int DeadlockError = 1213;

/// The condition of LineDuplicateSql without the order: two lines whose conditions are the same
/// text find each other, two whose texts differ never do (texts compare byte for byte, numbers
/// are written from the numbers).
QString matchCondition(const DbSession &db, const LineValues &v)
{
    return Sql(db,
               u"BINARY cItemId=%1 AND BINARY cItemName=%2 AND cSize=%3 AND cItemNum=%4 AND cAttachNum=%5"
               " AND BINARY cText=%6"_s,
               {v.code, v.name, v.size, v.quantity, v.additional, v.note});
}

QString valuesRow(const DbSession &db, const QString &orderId, const LineValues &v)
{
    return Sql(db, u"(%1,%2,%3,%4,%5,%6,%7,%8,%9)"_s,
               {orderId, v.code, v.name, v.thickness, v.size, v.quantity, v.additional, v.weight, v.note});
}

/// A number that is not finite is written as NULL, which the column refuses: such a line goes
/// alone in the single-line INSERT, so that it fails (or is stored) exactly as it would alone.
bool hasFiniteNumbers(const LineValues &v)
{
    return std::isfinite(v.thickness) && std::isfinite(v.size) && std::isfinite(v.weight);
}

/// After these the transaction is gone: the whole step ends and RunUnderOrderLock decides.
bool endsTransaction(unsigned int error)
{
    return error == DeadlockError || IsConnectionLostError(error);
}

/// One batch's statements inside the order's lock. Runs again from the start on each attempt.
class BatchStep
{
public:
    /// `findEqual` false: every line is inserted, none is looked up (a modification's new rows).
    BatchStep(DbSession &db, const QString &orderId, const QList<LineValues> &lines, qsizetype first, qsizetype end,
              bool findEqual = true)
        : m_db(db)
        , m_orderId(orderId)
        , m_lines(lines)
        , m_first(first)
        , m_end(end)
        , m_results(end - first)
    {
        for (qsizetype i = first; i < end; ++i) {
            // A size that is not finite is compared as NULL, which finds nothing, not even an
            // equal line: such a line has no key.
            m_keys << (findEqual && std::isfinite(lines[i].size) ? matchCondition(db, lines[i]).toUtf8()
                                                                 : QByteArray());
        }
    }

    /// The step for RunUnderOrderLock: false when the transaction is gone.
    bool run()
    {
        m_results = QList<SubmittedLine>(m_end - m_first);
        m_stored.clear();
        m_checked.clear();
        return storeRange(m_first, m_end);
    }

    const QList<SubmittedLine> &results() const { return m_results; }

private:
    SubmittedLine &result(qsizetype i) { return m_results[i - m_first]; }
    const QByteArray &key(qsizetype i) const { return m_keys[i - m_first]; }

    /// Looks up the keys of [lo, hi) not looked up yet in this attempt.
    bool lookUp(qsizetype lo, qsizetype hi, QString &error)
    {
        QList<LineValues> asked;
        QList<QByteArray> askedKeys;
        QSet<QByteArray> seen;
        for (qsizetype i = lo; i < hi; ++i) {
            const QByteArray &k = key(i);
            if (k.isEmpty() || m_checked.contains(k) || seen.contains(k))
                continue;
            seen.insert(k);
            asked << m_lines[i];
            askedKeys << k;
        }
        if (asked.isEmpty())
            return true;
        ResultSet found;
        if (!m_db.Query(LineBatchDuplicateSql(m_db, m_orderId, asked), &found, &error))
            return false;
        const int noColumn = found.columnIndexOf(u"cNo"_s);
        const int keyColumn = found.columnIndexOf(u"k"_s);
        for (quint64 r = 0; r < found.RowCount(); ++r, found.NextRow()) {
            const qint64 k = found.integerAt(keyColumn);
            if (k < 0 || k >= askedKeys.size())
                continue;
            const qint64 no = found.integerAt(noColumn);
            // The line found one at a time is the first of the order's lines in cNo order.
            auto it = m_stored.find(askedKeys[k]);
            if (it == m_stored.end())
                m_stored.insert(askedKeys[k], no);
            else if (no < *it)
                *it = no;
        }
        for (const QByteArray &k : std::as_const(askedKeys))
            m_checked.insert(k);
        return true;
    }

    /// Stores the lines [lo, hi) as one at a time would, given what [m_first, lo) stored. False
    /// when the transaction is gone.
    bool storeRange(qsizetype lo, qsizetype hi)
    {
        if (lo >= hi)
            return true;
        QString error;
        if (!lookUp(lo, hi, error))
            return refused(lo, hi, {}, error);

        // Lines equal to a stored one are found; the first of equal new lines is inserted and the
        // others find it.
        QList<qsizetype> inserted;
        QHash<QByteArray, qsizetype> firstNew;
        QHash<qsizetype, qsizetype> findsNew;
        bool allFinite = true;
        for (qsizetype i = lo; i < hi; ++i) {
            const QByteArray &k = key(i);
            SubmittedLine &line = result(i);
            line = SubmittedLine{};
            line.sent = true;
            if (!k.isEmpty()) {
                if (const auto it = m_stored.constFind(k); it != m_stored.cend()) {
                    line.outcome = LineOutcome::AlreadyStored;
                    line.lineNo = *it;
                    continue;
                }
                if (const auto it = firstNew.constFind(k); it != firstNew.cend()) {
                    findsNew.insert(i, *it);
                    continue;
                }
                firstNew.insert(k, i);
            }
            allFinite = allFinite && hasFiniteNumbers(m_lines[i]);
            inserted << i;
        }
        if (inserted.isEmpty()) {
            return true;
        }
        if (!allFinite && inserted.size() > 1)
            return split(lo, hi);

        QList<LineValues> values;
        for (qsizetype i : std::as_const(inserted))
            values << m_lines[i];
        const QString insert = values.size() == 1 ? LineInsertSql(m_db, m_orderId, values.front())
                                                  : LineBatchInsertSql(m_db, m_orderId, values);
        if (!m_db.Query(insert, nullptr, &error))
            return refused(lo, hi, inserted, error);

        // The numbers the lines were given, in the order of the VALUES: the first from the
        // insert's reply; the others read back (a cluster need not number them one after another).
        QList<qint64> numbers(inserted.size(), 0);
        const qint64 firstNo = m_db.LastInsertId();
        if (inserted.size() == 1) {
            numbers[0] = std::max<qint64>(firstNo, 0);
        } else if (firstNo > 0) {
            ResultSet back;
            if (!m_db.Query(Sql(m_db,
                                u"SELECT cNo FROM House_TblOrderInfo WHERE cOrderId=%1 AND cNo>=%2 ORDER BY cNo LIMIT %3;"_s,
                                {m_orderId, firstNo, qint64(inserted.size())}),
                            &back)) {
                if (endsTransaction(m_db.LastErrorNumber()))
                    return false;
            } else if (back.RowCount() == quint64(inserted.size())) {
                const int column = back.columnIndexOf(u"cNo"_s);
                for (qsizetype j = 0; j < inserted.size(); ++j, back.NextRow())
                    numbers[j] = back.integerAt(column);
            }
        }
        for (qsizetype j = 0; j < inserted.size(); ++j) {
            const qsizetype i = inserted[j];
            result(i).outcome = LineOutcome::Stored;
            result(i).lineNo = numbers[j];
            if (!key(i).isEmpty())
                m_stored.insert(key(i), numbers[j]);
        }
        for (auto it = findsNew.cbegin(); it != findsNew.cend(); ++it) {
            result(it.key()).outcome = LineOutcome::AlreadyStored;
            result(it.key()).lineNo = result(it.value()).lineNo;
        }
        return true;
    }

    /// A statement for [lo, hi) failed: a lost transaction ends the step; a refusal of one line
    /// fails that line, and a refusal of several is narrowed down by halves.
    bool refused(qsizetype lo, qsizetype hi, const QList<qsizetype> &inserted, const QString &error)
    {
        if (endsTransaction(m_db.LastErrorNumber()))
            return false;
        const qsizetype culprit = hi - lo == 1 ? lo : inserted.size() == 1 ? inserted.front() : -1;
        if (culprit < 0)
            return split(lo, hi);
        // The lines before it are settled; the ones after it are planned again without it.
        result(culprit) = SubmittedLine{LineOutcome::Failed, 0, error, true};
        return storeRange(culprit + 1, hi);
    }

    bool split(qsizetype lo, qsizetype hi)
    {
        const qsizetype middle = lo + (hi - lo) / 2;
        return storeRange(lo, middle) && storeRange(middle, hi);
    }

    DbSession &m_db;
    const QString &m_orderId;
    const QList<LineValues> &m_lines;
    const qsizetype m_first;
    const qsizetype m_end;
    QList<QByteArray> m_keys;
    QList<SubmittedLine> m_results;
    QHash<QByteArray, qint64> m_stored; ///< key → cNo of the first equal line stored
    QSet<QByteArray> m_checked;         ///< keys looked up in this attempt
};

/// The end of the batch that starts at `first`.
qsizetype batchEnd(const QString &orderId, const QList<LineValues> &lines, qsizetype first, int batchSize)
{
    qsizetype end = first;
    qsizetype bytes = 0;
    while (end < lines.size() && end - first < batchSize) {
        const LineValues &v = lines[end];
        // Escaping may double a text; the line's other values are short.
        bytes += 2 * (v.code.size() + v.name.size() + v.note.size()) * 3 + orderId.size() * 3 + 128;
        if (end > first && bytes > LineBatchMaxBytes)
            break;
        ++end;
    }
    return end;
}

/// One modification batch's statements inside the order's lock. Runs again from the start on
/// each attempt.
class ModifyStep
{
public:
    ModifyStep(DbSession &db, const QString &orderId, const QList<OrderRunLine> &lines, bool withArrived,
               qsizetype first, qsizetype end)
        : m_db(db)
        , m_orderId(orderId)
        , m_lines(lines)
        , m_withArrived(withArrived)
        , m_first(first)
        , m_end(end)
        , m_results(end - first)
    {
    }

    /// The step for RunUnderOrderLock: false when the transaction is gone.
    bool run()
    {
        m_results = QList<ModifiedLine>(m_end - m_first);

        // One lookup for the whole batch of which tied lines are still stored.
        QList<qint64> tied;
        QSet<qint64> asked;
        for (qsizetype i = m_first; i < m_end; ++i) {
            const OrderRunLine &line = m_lines[i];
            if (ModifySendsLine(line.values, m_withArrived) && line.storedNo && !asked.contains(*line.storedNo)) {
                asked.insert(*line.storedNo);
                tied << *line.storedNo;
            }
        }
        QSet<qint64> present;
        bool lookupFailed = false;
        QString lookupError;
        if (!tied.isEmpty()) {
            ResultSet found;
            if (m_db.Query(StoredLinesSql(m_db, m_orderId, tied), &found, &lookupError)) {
                const int column = found.columnIndexOf(u"cNo"_s);
                for (quint64 r = 0; r < found.RowCount(); ++r, found.NextRow())
                    present.insert(found.integerAt(column));
            } else if (endsTransaction(m_db.LastErrorNumber())) {
                return false;
            } else {
                lookupFailed = true;
            }
        }

        // A refused UPDATE takes back only its own statement: the transaction and the other
        // rows go on. The rows not tied to a line still stored are inserted together after.
        QList<qsizetype> inserted;
        QList<LineValues> values;
        for (qsizetype i = m_first; i < m_end; ++i) {
            const OrderRunLine &line = m_lines[i];
            ModifiedLine &result = m_results[i - m_first];
            if (!ModifySendsLine(line.values, m_withArrived)) {
                result.outcome = LineOutcome::Unreadable;
                continue;
            }
            result.sent = true;
            if (line.storedNo && lookupFailed) {
                result.outcome = LineOutcome::Failed;
                result.error = lookupError;
                continue;
            }
            if (line.storedNo && present.contains(*line.storedNo)) {
                result.updated = true;
                QString error;
                if (!m_db.Query(LineUpdateSql(m_db, m_orderId, *line.storedNo, line.values, m_withArrived), nullptr,
                                &error)) {
                    if (endsTransaction(m_db.LastErrorNumber()))
                        return false;
                    result.outcome = LineOutcome::Failed;
                    result.error = error;
                    continue;
                }
                result.outcome = LineOutcome::Stored;
                result.lineNo = *line.storedNo;
                continue;
            }
            inserted << i;
            values << line.values;
        }
        if (values.isEmpty())
            return true;
        BatchStep insert(m_db, m_orderId, values, 0, values.size(), false);
        if (!insert.run())
            return false;
        for (qsizetype j = 0; j < inserted.size(); ++j) {
            const SubmittedLine &stored = insert.results()[j];
            ModifiedLine &result = m_results[inserted[j] - m_first];
            result.outcome = stored.outcome;
            result.lineNo = stored.lineNo;
            result.error = stored.error;
        }
        return true;
    }

    const QList<ModifiedLine> &results() const { return m_results; }

private:
    DbSession &m_db;
    const QString &m_orderId;
    const QList<OrderRunLine> &m_lines;
    const bool m_withArrived;
    const qsizetype m_first;
    const qsizetype m_end;
    QList<ModifiedLine> m_results;
};

/// The end of the modification batch that starts at `first`: `batchSize` rows that send
/// something, with the rows between them that send nothing.
qsizetype modifyBatchEnd(const QString &orderId, const QList<OrderRunLine> &lines, bool withArrived, qsizetype first,
                         int batchSize)
{
    qsizetype end = first;
    qsizetype count = 0;
    qsizetype bytes = 0;
    while (end < lines.size()) {
        const LineValues &v = lines[end].values;
        if (!ModifySendsLine(v, withArrived)) {
            ++end;
            continue;
        }
        if (count == batchSize)
            break;
        // Escaping may double a text; the line's other values are short.
        bytes += 2 * (v.code.size() + v.name.size() + v.note.size()) * 3 + orderId.size() * 3 + 128;
        if (count > 0 && bytes > LineBatchMaxBytes)
            break;
        ++count;
        ++end;
    }
    return end;
}

/// After a batch of a run (LineSubmission or LineModification): keeps the error of a lost
/// connection, and when the batch before lost it too, no server answers: the lines from `first`
/// on are given up ("<未提交>") without a try per batch. True when the run ends there.
template<typename Run, typename Done>
bool GaveUpAfterTwoLosses(const LockedStep &step, bool &lostBefore, Run &run, qsizetype first, qsizetype count,
                          const Done &done)
{
    const bool lost = step.kind == LockedStep::ConnectionLost || step.kind == LockedStep::CommitUnknown;
    if (lost)
        run.connectionError = step.error;
    if (lost && lostBefore) {
        for (qsizetype i = first; i < count; ++i)
            run.lines[i].outcome = LineOutcome::NotSubmitted;
        if (done && first < count)
            done(run, first, count);
        return true;
    }
    lostBefore = lost;
    return false;
}

} // namespace

QString LineBatchDuplicateSql(const DbSession &db, const QString &orderId, const QList<LineValues> &lines)
{
    QString cases;
    QString any;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString condition = matchCondition(db, lines[k]);
        cases += u" WHEN "_s + condition + u" THEN "_s + QString::number(k);
        any += (k ? u" OR ("_s : u"("_s) + condition + u')';
    }
    // The conditions are rendered already: they are joined, never given to Sql() as a pattern.
    return u"SELECT cNo, CASE"_s + cases + u" END AS k FROM House_TblOrderInfo WHERE "_s
           + Sql(db, u"cOrderId=%1"_s, {orderId}) + u" AND ("_s + any + u");"_s;
}

QString LineBatchInsertSql(const DbSession &db, const QString &orderId, const QList<LineValues> &lines)
{
    QString sql = u"INSERT INTO House_TblOrderInfo (cOrderId,cItemId,cItemName,cThickness,cSize,cItemNum,cAttachNum,"
                  "cWeight,cText) VALUES "_s;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i)
            sql += u',';
        sql += valuesRow(db, orderId, lines[i]);
    }
    return sql;
}

LineSubmission SubmitLinesInBatches(DbSession &db, const QString &orderId, const QList<LineValues> &lines,
                                    const LineBatchHooks &hooks, int batchSize)
{
    LineSubmission run;
    run.lines = QList<SubmittedLine>(lines.size());
    bool lostBefore = false;
    qsizetype first = 0;
    while (first < lines.size()) {
        const qsizetype end = batchEnd(orderId, lines, first, std::max(1, batchSize));
        if (hooks.starting)
            hooks.starting(first, end);
        BatchStep batch(db, orderId, lines, first, end);
        const LockedStep step = RunUnderOrderLock(db, orderId, SubmitCheckTexts, [&] { return batch.run(); });
        if (step.kind == LockedStep::OrderStopped) {
            run.stop = step.stop;
            return run;
        }
        for (qsizetype i = first; i < end; ++i) {
            SubmittedLine &line = run.lines[i];
            const SubmittedLine &found = batch.results()[i - first];
            line.sent = true;
            // A line the server refused in the attempt that ran to its end stays refused.
            const bool ranToEnd = step.kind == LockedStep::Done || step.kind == LockedStep::CommitUnknown;
            if (ranToEnd && found.outcome == LineOutcome::Failed && found.sent) {
                line = found;
                continue;
            }
            line.outcome = SettleLineOutcome(step.kind, found.outcome);
            if (step.kind == LockedStep::Done)
                line.lineNo = found.lineNo;
        }
        if (hooks.done)
            hooks.done(run, first, end);
        first = end;

        if (GaveUpAfterTwoLosses(step, lostBefore, run, first, lines.size(), hooks.done))
            return run;
    }
    return run;
}

bool ModifySendsLine(const LineValues &v, bool withArrived)
{
    return v.quantitiesReadable && (!withArrived || v.arrivedReadable);
}

QString StoredLinesSql(const DbSession &db, const QString &orderId, const QList<qint64> &lineNos)
{
    QString list;
    for (qsizetype i = 0; i < lineNos.size(); ++i) {
        if (i)
            list += u',';
        list += Sql(db, u"%1"_s, {lineNos[i]});
    }
    // The numbers are rendered already: they are joined, never given to Sql() as a pattern. The
    // lines found stay locked until the batch ends, so that a line deleted meanwhile on another
    // workstation waits for the batch instead of slipping between the lookup and its UPDATE.
    return Sql(db, u"SELECT cNo FROM House_TblOrderInfo WHERE cOrderId=%1 AND cNo IN ("_s, {orderId}) + list
           + u") FOR UPDATE;"_s;
}

LineModification ModifyLinesInBatches(DbSession &db, const QString &orderId, const QList<OrderRunLine> &lines,
                                      bool withArrived, const ModifyBatchHooks &hooks, int batchSize)
{
    LineModification run;
    run.lines = QList<ModifiedLine>(lines.size());
    bool lostBefore = false;
    qsizetype first = 0;
    while (first < lines.size()) {
        const qsizetype end = modifyBatchEnd(orderId, lines, withArrived, first, std::max(1, batchSize));
        bool sends = false;
        for (qsizetype i = first; i < end && !sends; ++i)
            sends = ModifySendsLine(lines[i].values, withArrived);
        if (!sends) {
            // Only rows whose quantity is no number: nothing to send, no lock to take.
            for (qsizetype i = first; i < end; ++i)
                run.lines[i].outcome = LineOutcome::Unreadable;
            if (hooks.done)
                hooks.done(run, first, end);
            first = end;
            continue;
        }
        if (hooks.starting)
            hooks.starting(first, end);
        ModifyStep batch(db, orderId, lines, withArrived, first, end);
        const LockedStep step = RunUnderOrderLock(db, orderId, ModifyCheckTexts, [&] { return batch.run(); });
        if (step.kind == LockedStep::OrderStopped) {
            run.stop = step.stop;
            return run;
        }
        // A row the server refused in the attempt that ran to its end stays refused; the others
        // end as the step did, and stand for the line they wrote when its commit was sent.
        const bool ranToEnd = step.kind == LockedStep::Done || step.kind == LockedStep::CommitUnknown;
        for (qsizetype i = first; i < end; ++i) {
            ModifiedLine &line = run.lines[i];
            const ModifiedLine &found = batch.results()[i - first];
            if (!ModifySendsLine(lines[i].values, withArrived)) {
                line.outcome = LineOutcome::Unreadable;
                continue;
            }
            if (ranToEnd && found.outcome == LineOutcome::Failed) {
                line = found;
                continue;
            }
            line.sent = true;
            // Refused on every attempt, the last attempt may not have looked its line up.
            line.updated = step.kind == LockedStep::Refused ? lines[i].storedNo.has_value() : found.updated;
            line.outcome = SettleLineOutcome(step.kind, LineOutcome::Stored);
            if (ranToEnd)
                line.lineNo = found.lineNo;
        }
        if (hooks.done)
            hooks.done(run, first, end);
        first = end;

        if (GaveUpAfterTwoLosses(step, lostBefore, run, first, lines.size(), hooks.done))
            return run;
    }
    return run;
}
