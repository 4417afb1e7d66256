#include "reportstore.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include <QCollator>
#include <QHash>
#include <QLocale>

#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/edithistory.h"

using namespace Qt::StringLiterals;

namespace {

QString utf8(const ResultSet &r, int index)
{
    return QString::fromUtf8(r.bytesAt(index));
}

std::string_view view(QByteArrayView bytes)
{
    return {bytes.data(), size_t(bytes.size())};
}

/// One text per distinct cell while a result is read: report columns repeat a few suppliers,
/// projects, item names, dates and order numbers over many rows, so each distinct text is
/// decoded and allocated once, into a table of texts the rows point into by index. The keys
/// point into the result, so a pool lives no longer than the result it reads.
class TextPool
{
public:
    struct Entry
    {
        TextId id = 0;
        QDate date;        ///< the text read as an order date, once asked for
        bool dateRead = false;
    };

    explicit TextPool(std::vector<QString> &texts)
        : m_texts(texts)
    {
    }

    Entry &entry(QByteArrayView bytes)
    {
        // Rows come order by order, so a cell often repeats the one above it.
        if (m_last && m_lastKey == view(bytes))
            return *m_last;
        const auto [it, added] = m_entries.try_emplace(view(bytes));
        if (added) {
            it->second.id = TextId(m_texts.size());
            m_texts.push_back(QString::fromUtf8(bytes));
            m_ids.push_back(it->second.id);
        }
        m_lastKey = it->first;
        m_last = &it->second;
        return it->second;
    }
    TextId id(QByteArrayView bytes) { return entry(bytes).id; }
    QString text(QByteArrayView bytes) { return m_texts[size_t(entry(bytes).id)]; }
    /// The entry with its text read as an order date.
    Entry &dated(QByteArrayView bytes)
    {
        Entry &e = entry(bytes);
        if (!e.dateRead) {
            e.date = ReadOrderDate(m_texts[size_t(e.id)]);
            e.dateRead = true;
        }
        return e;
    }
    /// The distinct texts met, as ids in the order first met.
    const std::vector<TextId> &ids() const { return m_ids; }

private:
    std::vector<QString> &m_texts;
    std::unordered_map<std::string_view, Entry> m_entries;
    std::vector<TextId> m_ids;
    std::string_view m_lastKey;
    Entry *m_last = nullptr;
};

void fail(DbSession &db, ReportStatus &status)
{
    status.ok = false;
    status.error = db.LastDbError();
}

/// True when the table holds no row; false also when that cannot be read.
bool tableIsEmpty(DbSession &db, const QString &table)
{
    ResultSet r;
    // The table name is one of ours, never typed text.
    return db.Query(u"SELECT 1 FROM "_s + table + u" LIMIT 1;"_s, &r) && r.RowCount() == 0;
}

QString quoteText(const QString &text)
{
    return u"“"_s + text + u"”"_s;
}

QString dateRangeText(const QDate &from, const QDate &to)
{
    const QString format = u"yyyy-MM-dd"_s;
    if (from.isValid() && to.isValid())
        return from.toString(format) + u" 至 "_s + to.toString(format);
    if (from.isValid())
        return from.toString(format) + u" 起"_s;
    return to.toString(format) + u" 止"_s;
}

/// The pieces of a line statement's WHERE that come from the filters typed or chosen.
QString lineFilterSql(const DbSession &db, const OpenLinesFilter &filter)
{
    QString where;
    if (!filter.supplier.isEmpty())
        where += Sql(db, u" AND o.cManufactor LIKE %1"_s + LikeEscape(db), {LikeContains(filter.supplier)});
    if (!filter.project.isEmpty())
        where += Sql(db, u" AND o.cProjectName LIKE %1"_s + LikeEscape(db), {LikeContains(filter.project)});
    if (filter.kind >= 0)
        where += Sql(db, u" AND o.cClass=%1"_s, {filter.kind});
    return where;
}

bool dateInRange(const QDate &date, const QDate &from, const QDate &to)
{
    if (!from.isValid() && !to.isValid())
        return true;
    if (!date.isValid())
        return false;
    return (!from.isValid() || date >= from) && (!to.isValid() || date <= to);
}

QString historyFilterSql(const DbSession &db, const HistoryFilter &filter, const QString &accountColumn,
                         const QString &dateColumn)
{
    QString where = u" WHERE 1=1"_s;
    if (!filter.orderNumber.isEmpty())
        where += Sql(db, u" AND cOrderId LIKE %1"_s + LikeEscape(db), {LikeContains(filter.orderNumber)});
    if (!filter.account.isEmpty())
        where += Sql(db, u" AND "_s + accountColumn + u" LIKE %1"_s + LikeEscape(db), {LikeContains(filter.account)});
    // Both history tables store their times as "YYYY-MM-DD hh:mm:ss:mmm", which compares as text.
    if (filter.from.isValid())
        where += Sql(db, u" AND "_s + dateColumn + u">=%1"_s, {filter.from.toString(u"yyyy-MM-dd"_s)});
    if (filter.to.isValid())
        where += Sql(db, u" AND "_s + dateColumn + u"<%1"_s, {filter.to.addDays(1).toString(u"yyyy-MM-dd"_s)});
    return where;
}

struct LineColumns
{
    int no, order, name, code, size, num, attach, to, weight, supplier, project, kind, status, date;
    explicit LineColumns(const ResultSet &r)
        : no(r.columnIndexOf(u"cNo"_s))
        , order(r.columnIndexOf(u"cOrderId"_s))
        , name(r.columnIndexOf(u"cItemName"_s))
        , code(r.columnIndexOf(u"cItemId"_s))
        , size(r.columnIndexOf(u"cSize"_s))
        , num(r.columnIndexOf(u"cItemNum"_s))
        , attach(r.columnIndexOf(u"cAttachNum"_s))
        , to(r.columnIndexOf(u"cToNum"_s))
        , weight(r.columnIndexOf(u"cWeight"_s))
        , supplier(r.columnIndexOf(u"cManufactor"_s))
        , project(r.columnIndexOf(u"cProjectName"_s))
        , kind(r.columnIndexOf(u"cClass"_s))
        , status(r.columnIndexOf(u"cOrderStatus"_s))
        , date(r.columnIndexOf(u"cDateReg"_s))
    {
    }
};

/// Lines read from one result or several, their texts in a table of their own, with the ids of
/// the distinct suppliers and order numbers (what sorts them).
struct ReadLines
{
    std::vector<std::vector<OpenLine>> pieces; ///< the lines of each result read, as read
    std::vector<const OpenLine *> lines;       ///< all of them in order, once sorted
    std::vector<QString> texts{QString()};
    std::vector<TextId> suppliers, orderNumbers;
};

/// Reads lines from one result or several (the pieces of one list) into one ReadLines, the
/// texts of all of them in one table. The pools' keys point into the results, so every result
/// read stays alive until finish().
class LineReader
{
public:
    LineReader(const OpenLinesFilter &filter, const QDate &today)
        : m_filter(filter)
        , m_today(today)
    {
    }

    /// Reads the lines of a result that pass the date filters.
    void read(ResultSet &r)
    {
        const LineColumns c(r);
        // Each result's lines in a vector of their own, never moved again: the sort orders
        // pointers to them.
        std::vector<OpenLine> &lines = m_out.pieces.emplace_back();
        lines.reserve(size_t(r.RowCount()));
        for (quint64 i = 0, n = r.RowCount(); i < n; ++i, r.NextRow()) {
            const TextPool::Entry &dateEntry = m_dates.dated(r.bytesAt(c.date));
            const QDate &date = dateEntry.date;
            if (!dateInRange(date, m_filter.from, m_filter.to))
                continue;
            const int days = date.isValid() ? int(date.daysTo(m_today)) : -1;
            if (m_filter.olderThanDays > 0 && days < m_filter.olderThanDays)
                continue;
            OpenLine &line = lines.emplace_back();
            line.supplier = m_suppliers.id(r.bytesAt(c.supplier));
            line.orderNumber = m_orders.id(r.bytesAt(c.order));
            line.project = m_projects.id(r.bytesAt(c.project));
            line.itemName = m_names.id(r.bytesAt(c.name));
            line.itemCode = m_codes.id(r.bytesAt(c.code));
            line.orderDate = dateEntry.id;
            line.kind = int(r.integerAt(c.kind));
            line.status = int(r.integerAt(c.status));
            line.days = days;
            line.lineNo = r.integerAt(c.no);
            line.ordered = r.integerAt(c.num);
            line.extra = r.integerAt(c.attach);
            line.arrived = r.integerAt(c.to);
            line.size = r.numberAt(c.size);
            line.weightPerMetre = r.numberAt(c.weight);
        }
    }

    /// The lines read, with the distinct suppliers and order numbers; the reader is spent.
    ReadLines finish()
    {
        m_out.suppliers = m_suppliers.ids();
        m_out.orderNumbers = m_orders.ids();
        return std::move(m_out);
    }

private:
    const OpenLinesFilter &m_filter;
    const QDate m_today;
    ReadLines m_out;
    TextPool m_dates{m_out.texts}, m_orders{m_out.texts}, m_names{m_out.texts}, m_codes{m_out.texts},
        m_suppliers{m_out.texts}, m_projects{m_out.texts};
};

ReadLines readLines(ResultSet &r, const OpenLinesFilter &filter, const QDate &today)
{
    LineReader reader(filter, today);
    reader.read(r);
    return reader.finish();
}

/// The rank of each text of `ids` in the order `less` gives, indexed by text id (other ids get
/// -1); equal texts share a rank.
template <typename Less>
std::vector<int> rankTexts(const std::vector<QString> &texts, std::vector<TextId> ids, Less less)
{
    std::sort(ids.begin(), ids.end(), [&](TextId a, TextId b) { return less(texts[size_t(a)], texts[size_t(b)]); });
    std::vector<int> rank(texts.size(), -1);
    for (size_t i = 0, r = 0; i < ids.size(); ++i) {
        if (i > 0 && less(texts[size_t(ids[i - 1])], texts[size_t(ids[i])]))
            ++r;
        rank[size_t(ids[i])] = int(r);
    }
    return rank;
}

/// Sorts lines by supplier in the order a Chinese reader expects (pinyin), then the oldest order
/// first (dates that cannot be read last), then order number and line. The collator and the
/// text comparison see each distinct supplier and order number once; the orders are sorted by
/// integer keys, then their lines are put in that order.
void sortLines(ReadLines &in)
{
    size_t count = 0;
    for (const std::vector<OpenLine> &piece : in.pieces)
        count += piece.size();
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    const std::vector<int> supplierRank = rankTexts(in.texts, in.suppliers, [&collator](const QString &a, const QString &b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    const std::vector<int> orderRank =
        rankTexts(in.texts, in.orderNumbers, [](const QString &a, const QString &b) { return a < b; });

    // Lines come order by order, each order's lines by line number, as the join reads them:
    // then the orders are sorted, not every line (the supplier and the date are the order's).
    struct Run
    {
        int supplier, days, order;
        qint64 firstLine;
        const OpenLine *first;
        size_t count;
    };
    const auto runOf = [&](const OpenLine &l) {
        return Run{supplierRank[size_t(l.supplier)], l.days, orderRank[size_t(l.orderNumber)], l.lineNo, &l, 1};
    };
    std::vector<Run> runs;
    for (const std::vector<OpenLine> &piece : in.pieces) {
        for (size_t i = 0; i < piece.size(); ++i) {
            const OpenLine &l = piece[i];
            if (i > 0 && l.orderNumber == piece[i - 1].orderNumber && l.lineNo > piece[i - 1].lineNo)
                ++runs.back().count;
            else
                runs.push_back(runOf(l));
        }
    }
    const auto before = [](const Run &a, const Run &b) {
        if (a.supplier != b.supplier)
            return a.supplier < b.supplier;
        if (a.days != b.days)
            return a.days > b.days;
        if (a.order != b.order)
            return a.order < b.order;
        return a.firstLine < b.firstLine;
    };
    std::sort(runs.begin(), runs.end(), before);
    // An order met in more than one run (its lines apart or out of line order) needs its lines
    // sorted one by one: every line becomes a run of its own.
    bool apart = false;
    for (size_t i = 1; i < runs.size() && !apart; ++i)
        apart = runs[i].order == runs[i - 1].order;
    if (apart) {
        runs.clear();
        runs.reserve(count);
        for (const std::vector<OpenLine> &piece : in.pieces)
            for (const OpenLine &l : piece)
                runs.push_back(runOf(l));
        std::sort(runs.begin(), runs.end(), before);
    }
    // The lines stay where they were read; the order is kept as pointers to them.
    in.lines.clear();
    in.lines.reserve(count);
    for (const Run &run : runs)
        for (size_t i = 0; i < run.count; ++i)
            in.lines.push_back(run.first + i);
}

/// Groups sorted lines: a run of lines of one supplier each (one pool gives one supplier one id).
std::vector<SupplierGroup> groupSorted(const std::vector<const OpenLine *> &lines, OpenLinesTotals *grandTotal)
{
    std::vector<SupplierGroup> groups;
    OpenLinesTotals all;
    size_t first = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const OpenLine &line = *lines[i];
        if (groups.empty() || groups.back().supplier != line.supplier) {
            if (!groups.empty())
                groups.back().lines = std::span<const OpenLine *const>(lines.data() + first, i - first);
            groups.push_back(SupplierGroup{line.supplier, {}, {}});
            first = i;
        }
        groups.back().totals.add(line);
        all.add(line);
    }
    if (!groups.empty())
        groups.back().lines = std::span<const OpenLine *const>(lines.data() + first, lines.size() - first);
    if (grandTotal)
        *grandTotal = all;
    return groups;
}

QString orderLines(const DbSession &db, const OpenLinesFilter &filter, bool open, const QString &piece)
{
    // An order counts as deleted from cDeleteStatus 1 on; 已终止 (2) and 已作废 (3) expect nothing
    // more, so their open lines are not waited for (an over-arrived line is a mistake whatever the
    // order's state). The per-order sums pass on only the orders with such a line, so the lines
    // of orders that arrived in full are never read.
    const QString condition = open ? u" AND s.cOpenLines>0 AND o.cOrderStatus NOT IN (2,3)"
                                     u" AND i.cItemNum+i.cAttachNum-i.cToNum>0"_s
                                   : u" AND s.cOverLines>0 AND i.cToNum>i.cItemNum+i.cAttachNum"_s;
    return u"SELECT i.cNo,i.cOrderId,i.cItemName,i.cItemId,i.cSize,i.cItemNum,i.cAttachNum,i.cToNum,i.cWeight,"
           u"o.cManufactor,o.cProjectName,o.cClass,o.cOrderStatus,o.cDateReg "
           u"FROM House_TblOrderOpen s JOIN House_TblOrderId o ON o.cOrderId=s.cOrderId "
           u"JOIN House_TblOrderInfo i ON i.cOrderId=o.cOrderId "
           u"WHERE o.cDeleteStatus<=0"_s
        + condition + piece + lineFilterSql(db, filter) + u";"_s;
}

} // namespace

QString CodeText(const QStringList &texts, qint64 code)
{
    return code >= 0 && code < texts.size() ? texts[int(code)] : QString::number(code);
}

QDate ReadOrderDate(QStringView text)
{
    // Year, month and day: digits separated by "-", "/", "." or 年/月, as the calendar picker
    // writes them ("2026-5-1 8:5:2") or as typed.
    int parts[3] = {0, 0, 0};
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    for (int p = 0; p < 3; ++p) {
        int digits = 0;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128 && digits < 6) {
            parts[p] = parts[p] * 10 + (text[i].unicode() - '0');
            ++i;
            ++digits;
        }
        if (digits == 0)
            return {};
        if (p < 2) {
            if (i >= n)
                return {};
            const QChar sep = text[i];
            if (sep != u'-' && sep != u'/' && sep != u'.' && sep != u'年' && sep != u'月')
                return {};
            ++i;
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

QString OpenLinesFilter::describe() const
{
    QStringList parts;
    if (!supplier.isEmpty())
        parts << u"型材厂家含"_s + quoteText(supplier);
    if (!project.isEmpty())
        parts << u"工程名称含"_s + quoteText(project);
    if (kind >= 0)
        parts << u"订单种类："_s + CodeText(OrderKindTexts, kind);
    if (from.isValid() || to.isValid())
        parts << u"订货日期："_s + dateRangeText(from, to);
    if (olderThanDays > 0)
        parts << u"订货已满 %1 天"_s.arg(olderThanDays);
    return parts.isEmpty() ? u"全部"_s : parts.join(u"；"_s);
}

QString HistoryFilter::describe() const
{
    QStringList parts;
    if (!orderNumber.isEmpty())
        parts << u"订单号含"_s + quoteText(orderNumber);
    if (!account.isEmpty())
        parts << u"操作人含"_s + quoteText(account);
    if (from.isValid() || to.isValid())
        parts << u"日期："_s + dateRangeText(from, to);
    return parts.isEmpty() ? u"全部"_s : parts.join(u"；"_s);
}

void OpenLinesTotals::add(const OpenLine &line)
{
    ++lines;
    ordered += line.ordered;
    extra += line.extra;
    arrived += line.arrived;
    toArrive += line.toArrive();
    weight += line.weightToArrive();
}

namespace ReportSql {

QString OrderLines(const DbSession &db, const OpenLinesFilter &filter, bool open)
{
    return orderLines(db, filter, open, QString());
}

QString LastOrderRow()
{
    return u"SELECT MAX(cNo) FROM House_TblOrderId;"_s;
}

QStringList OpenLinePieces(const DbSession &db, const OpenLinesFilter &filter, qint64 lastOrderRow)
{
    const qint64 pieces = std::clamp<qint64>(lastOrderRow / 10000, 1, 16);
    if (pieces == 1)
        return {OrderLines(db, filter, true)};
    const qint64 width = lastOrderRow / pieces + 1;
    QStringList out;
    for (qint64 k = 0; k < pieces; ++k) {
        QString piece;
        if (k > 0)
            piece += u" AND o.cNo>%1"_s.arg(k * width);
        if (k < pieces - 1)
            piece += u" AND o.cNo<=%1"_s.arg((k + 1) * width);
        out << orderLines(db, filter, true, piece);
    }
    return out;
}

QString EditHistory(const DbSession &db, const HistoryFilter &filter)
{
    return u"SELECT cNo,cOrderId,cDateEdit,cEditRole,cEditText FROM House_TblEditOrderHistory"_s
        + historyFilterSql(db, filter, u"cEditRole"_s, u"cDateEdit"_s) + u" ORDER BY cDateEdit DESC,cNo DESC;"_s;
}

QString DeleteHistory(const DbSession &db, const HistoryFilter &filter)
{
    return u"SELECT * FROM House_TblDeleteHistory"_s + historyFilterSql(db, filter, u"cDelRole"_s, u"cDeleteDate"_s)
        + u" ORDER BY cDeleteDate DESC,cNo DESC;"_s;
}

QString OrdersAtAGlance()
{
    return u"SELECT o.cOrderId,o.cProjectName,o.cManufactor,o.cDateReg,o.cClass,o.cOrderStatus,o.cNew,"
           u"IF(o.cOrderStatus IN (2,3),0,IFNULL(s.cOpenNum,0)) AS cOpen "
           u"FROM House_TblOrderId o LEFT JOIN House_TblOrderOpen s ON s.cOrderId=o.cOrderId "
           u"WHERE o.cDeleteStatus<=0 ORDER BY o.cNo;"_s;
}

} // namespace ReportSql

OpenLinesReport RunOpenLinesReport(DbSession &db, const OpenLinesFilter &filter, const QDate &today,
                                   const ReportProgress &progress)
{
    OpenLinesReport out;
    if (progress)
        progress(u"正在读取未到货明细..."_s);
    ResultSet last;
    if (!db.Query(ReportSql::LastOrderRow(), &last)) {
        fail(db, out.status);
        return out;
    }
    // The open lines are read in pieces of orders: each piece is read on a second thread while
    // the server looks for the next (a stored result is client memory, read without the
    // connection), and that thread sorts and groups them once the last has come.
    struct Pieces
    {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<ResultSet *> waiting;
        bool done = false;
    } pieces;
    std::vector<std::unique_ptr<ResultSet>> results; // what the pools point into, freed at the end
    std::thread grouping([&out, &pieces, &filter, &today] {
        LineReader reader(filter, today);
        for (;;) {
            ResultSet *result = nullptr;
            {
                std::unique_lock lock(pieces.mutex);
                pieces.ready.wait(lock, [&pieces] { return !pieces.waiting.empty() || pieces.done; });
                if (pieces.waiting.empty())
                    break;
                result = pieces.waiting.front();
                pieces.waiting.pop_front();
            }
            reader.read(*result);
        }
        ReadLines lines = reader.finish();
        sortLines(lines);
        out.lines = std::move(lines.lines);
        out.storage = std::move(lines.pieces);
        out.texts = std::move(lines.texts);
        out.groups = groupSorted(out.lines, &out.grandTotal);
    });
    // Once the last piece has come the thread sorts and groups while the server looks for the
    // over-arrived lines.
    const auto lastPiece = [&pieces] {
        {
            std::lock_guard lock(pieces.mutex);
            pieces.done = true;
        }
        pieces.ready.notify_one();
    };
    const auto endPieces = [&lastPiece, &grouping] {
        lastPiece();
        grouping.join();
    };
    quint64 rowsRead = 0;
    for (const QString &statement : ReportSql::OpenLinePieces(db, filter, last.integerAt(0))) {
        auto result = std::make_unique<ResultSet>();
        if (!db.Query(statement, result.get())) {
            endPieces();
            fail(db, out.status);
            return out;
        }
        rowsRead += result->RowCount();
        {
            std::lock_guard lock(pieces.mutex);
            pieces.waiting.push_back(result.get());
        }
        pieces.ready.notify_one();
        results.push_back(std::move(result));
        if (progress)
            progress(u"已读取 %1 行未到货明细..."_s.arg(rowsRead));
    }
    if (progress)
        progress(u"已读取 %1 行未到货明细，正在分组并读取多到货明细..."_s.arg(rowsRead));
    lastPiece();
    ResultSet over;
    const bool overRead = db.Query(ReportSql::OrderLines(db, filter, false), &over);
    ReadLines overLines;
    if (overRead) {
        overLines = readLines(over, filter, today);
        over.Free();
        sortLines(overLines);
    }
    endPieces();
    results.clear();
    if (!overRead) {
        fail(db, out.status);
        return out;
    }
    // The over-arrived lines' texts follow the open lines' in the one table.
    const TextId base = TextId(out.texts.size());
    out.texts.insert(out.texts.end(), std::make_move_iterator(overLines.texts.begin()),
                     std::make_move_iterator(overLines.texts.end()));
    out.overArrived.reserve(overLines.lines.size());
    for (const OpenLine *l : overLines.lines)
        out.overArrived.push_back(*l);
    for (OpenLine &l : out.overArrived)
        for (TextId *id : {&l.supplier, &l.orderNumber, &l.project, &l.itemName, &l.itemCode, &l.orderDate})
            *id += base;
    out.status.ok = true;
    if (out.groups.empty() && out.overArrived.empty())
        out.status.databaseEmpty = tableIsEmpty(db, u"House_TblOrderInfo"_s);
    return out;
}

EditHistoryReport RunEditHistoryReport(DbSession &db, const HistoryFilter &filter)
{
    EditHistoryReport out;
    ResultSet r;
    if (!db.Query(ReportSql::EditHistory(db, filter), &r)) {
        fail(db, out.status);
        return out;
    }
    const int no = r.columnIndexOf(u"cNo"_s), order = r.columnIndexOf(u"cOrderId"_s),
              at = r.columnIndexOf(u"cDateEdit"_s), by = r.columnIndexOf(u"cEditRole"_s),
              text = r.columnIndexOf(u"cEditText"_s);
    out.rows.reserve(size_t(r.RowCount()));
    for (quint64 i = 0, n = r.RowCount(); i < n; ++i, r.NextRow())
        out.rows.emplace_back(r.integerAt(no), r.bytesAt(order), r.bytesAt(at), r.bytesAt(by), r.bytesAt(text));
    out.status.ok = true;
    if (out.rows.empty())
        out.status.databaseEmpty = tableIsEmpty(db, u"House_TblEditOrderHistory"_s);
    return out;
}

DeleteHistoryReport RunDeleteHistoryReport(DbSession &db, const HistoryFilter &filter)
{
    DeleteHistoryReport out;
    ResultSet r;
    if (!db.Query(ReportSql::DeleteHistory(db, filter), &r)) {
        fail(db, out.status);
        return out;
    }
    out.rows = DeleteHistoryTable.readAll(r);
    out.status.ok = true;
    if (out.rows.empty())
        out.status.databaseEmpty = tableIsEmpty(db, u"House_TblDeleteHistory"_s);
    return out;
}

EditRecordRow::EditRecordRow(qint64 id, QByteArrayView orderNumber, QByteArrayView editedAt, QByteArrayView editedBy,
                             QByteArrayView text)
    : id(id)
{
    // One allocation for the four cells.
    m_cells.reserve(orderNumber.size() + editedAt.size() + editedBy.size() + text.size());
    int cell = 0;
    for (const QByteArrayView bytes : {orderNumber, editedAt, editedBy}) {
        m_cells.append(bytes);
        m_ends[size_t(cell++)] = int(m_cells.size());
    }
    m_cells.append(text);
}

QByteArrayView EditRecordRow::cell(int index) const
{
    const int start = index == 0 ? 0 : m_ends[size_t(index - 1)];
    const int end = index < 3 ? m_ends[size_t(index)] : int(m_cells.size());
    return QByteArrayView(m_cells).sliced(start, end - start);
}

int GlanceReport::monthIndex(const QDate &date) const
{
    if (!date.isValid() || !months[0].isValid())
        return -1;
    const int index = (date.year() - months[0].year()) * 12 + date.month() - months[0].month();
    return index >= 0 && index < GlanceMonths ? index : -1;
}

std::vector<const GlanceOrder *> GlanceReport::ordersOfMonth(int month, int kind) const
{
    std::vector<const GlanceOrder *> out;
    for (const GlanceOrder &o : orders) {
        const int k = o.kind >= 0 && o.kind < 4 ? o.kind : 3;
        if (k == kind && monthIndex(ReadOrderDate(o.orderDate)) == month)
            out.push_back(&o);
    }
    return out;
}

std::vector<const GlanceOrder *> GlanceReport::openOrdersInReview(int review) const
{
    std::vector<const GlanceOrder *> out;
    for (const GlanceOrder &o : orders)
        if (o.status == 0 && o.review == review)
            out.push_back(&o);
    return out;
}

std::vector<const GlanceOrder *> GlanceReport::ordersOfSupplier(const QString &supplier) const
{
    std::vector<const GlanceOrder *> out;
    for (const GlanceOrder &o : orders)
        if (o.toArrive > 0 && o.supplier == supplier)
            out.push_back(&o);
    std::stable_sort(out.begin(), out.end(), [](auto *a, auto *b) { return a->toArrive > b->toArrive; });
    return out;
}

GlanceReport RunGlanceReport(DbSession &db, const QDate &today, const ReportProgress &progress)
{
    GlanceReport out;
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(1 - GlanceMonths);
    for (int m = 0; m < GlanceMonths; ++m)
        out.months[size_t(m)] = first.addMonths(m);

    if (progress)
        progress(u"正在统计订单..."_s);
    ResultSet r;
    if (!db.Query(ReportSql::OrdersAtAGlance(), &r)) {
        fail(db, out.status);
        return out;
    }
    const int order = r.columnIndexOf(u"cOrderId"_s), project = r.columnIndexOf(u"cProjectName"_s),
              supplier = r.columnIndexOf(u"cManufactor"_s), date = r.columnIndexOf(u"cDateReg"_s),
              kind = r.columnIndexOf(u"cClass"_s), status = r.columnIndexOf(u"cOrderStatus"_s),
              review = r.columnIndexOf(u"cNew"_s), open = r.columnIndexOf(u"cOpen"_s);
    out.orders.reserve(size_t(r.RowCount()));
    std::vector<QString> texts;
    TextPool pool(texts);
    QHash<QString, qint64> perSupplier;
    for (quint64 i = 0, n = r.RowCount(); i < n; ++i, r.NextRow()) {
        GlanceOrder o;
        const TextPool::Entry &dateEntry = pool.dated(r.bytesAt(date));
        o.orderNumber = utf8(r, order);
        o.project = pool.text(r.bytesAt(project));
        o.supplier = pool.text(r.bytesAt(supplier));
        o.orderDate = texts[size_t(dateEntry.id)];
        o.kind = int(r.integerAt(kind));
        o.status = int(r.integerAt(status));
        o.review = int(r.integerAt(review));
        o.toArrive = r.integerAt(open);
        const int month = out.monthIndex(dateEntry.date);
        if (month >= 0)
            ++out.ordersPerMonth[size_t(month)][size_t(o.kind >= 0 && o.kind < 4 ? o.kind : 3)];
        if (o.status == 0 && o.review >= 0 && o.review < 6)
            ++out.openByReview[size_t(o.review)];
        if (o.toArrive > 0)
            perSupplier[o.supplier] += o.toArrive;
        out.orders.push_back(std::move(o));
    }
    r.Free();

    for (auto it = perSupplier.cbegin(); it != perSupplier.cend(); ++it)
        out.topSuppliers.emplace_back(it.key(), it.value());
    std::sort(out.topSuppliers.begin(), out.topSuppliers.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (out.topSuppliers.size() > 10)
        out.topSuppliers.resize(10);
    out.status.ok = true;
    out.status.databaseEmpty = out.orders.empty();
    return out;
}

EditHistoryComparison CompareEditHistory(const QString &text)
{
    EditHistoryComparison out;
    const std::optional<EditHistoryHalves> lines = ParseEditHistoryText(text);
    if (!lines)
        return out;
    out.parsed = true;
    out.before = lines->before;
    out.after = lines->after;
    auto mark = [](const QList<QStringList> &mine, const QList<QStringList> &other, int *changed) {
        QList<QList<bool>> marks;
        for (qsizetype r = 0; r < mine.size(); ++r) {
            QList<bool> row;
            for (qsizetype c = 0; c < mine[r].size(); ++c) {
                const bool differs = r >= other.size() || other[r].value(c) != mine[r][c];
                if (differs && changed && r < other.size())
                    ++*changed;
                row.append(differs);
            }
            marks.append(row);
        }
        return marks;
    };
    out.changedAfter = mark(out.after, out.before, &out.changedValues);
    out.changedBefore = mark(out.before, out.after, nullptr);
    out.addedLines = int(std::max<qsizetype>(0, out.after.size() - out.before.size()));
    out.removedLines = int(std::max<qsizetype>(0, out.before.size() - out.after.size()));
    return out;
}

QString EditHistoryComparison::summary() const
{
    if (!parsed)
        return u"无法解析，按原文显示"_s;
    QStringList parts;
    if (changedValues > 0)
        parts << u"改动 %1 处"_s.arg(changedValues);
    if (addedLines > 0)
        parts << u"新增 %1 行"_s.arg(addedLines);
    if (removedLines > 0)
        parts << u"减少 %1 行"_s.arg(removedLines);
    return parts.isEmpty() ? u"没有改动"_s : parts.join(u"，"_s);
}
