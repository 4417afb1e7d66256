#include "reportstore.h"

#include <algorithm>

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

/// Reads the lines of a result that pass the date filters.
std::vector<OpenLine> readLines(ResultSet &r, const OpenLinesFilter &filter, const QDate &today)
{
    const LineColumns c(r);
    std::vector<OpenLine> lines;
    lines.reserve(size_t(r.RowCount()));
    for (quint64 i = 0, n = r.RowCount(); i < n; ++i, r.NextRow()) {
        const QString dateText = utf8(r, c.date);
        const QDate date = ReadOrderDate(dateText);
        if (!dateInRange(date, filter.from, filter.to))
            continue;
        const int days = date.isValid() ? int(date.daysTo(today)) : -1;
        if (filter.olderThanDays > 0 && days < filter.olderThanDays)
            continue;
        OpenLine line;
        line.lineNo = r.integerAt(c.no);
        line.orderNumber = utf8(r, c.order);
        line.itemName = utf8(r, c.name);
        line.itemCode = utf8(r, c.code);
        line.size = r.numberAt(c.size);
        line.ordered = r.integerAt(c.num);
        line.extra = r.integerAt(c.attach);
        line.arrived = r.integerAt(c.to);
        line.weightPerMetre = r.numberAt(c.weight);
        line.supplier = utf8(r, c.supplier);
        line.project = utf8(r, c.project);
        line.kind = int(r.integerAt(c.kind));
        line.status = int(r.integerAt(c.status));
        line.orderDate = dateText;
        line.days = days;
        lines.push_back(std::move(line));
    }
    return lines;
}

/// Sorts lines by supplier in the order a Chinese reader expects (pinyin), then the oldest order
/// first (dates that cannot be read last), then order number and line. The collator sorts the few
/// distinct suppliers only, not every line.
void sortLines(std::vector<OpenLine> &lines)
{
    QHash<QString, int> rank;
    for (const OpenLine &l : lines)
        rank.insert(l.supplier, 0);
    QStringList suppliers = rank.keys();
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    std::sort(suppliers.begin(), suppliers.end(), [&collator](const QString &a, const QString &b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    for (int i = 0; i < suppliers.size(); ++i)
        rank[suppliers[i]] = i;
    std::sort(lines.begin(), lines.end(), [&rank](const OpenLine &a, const OpenLine &b) {
        const int ra = rank.value(a.supplier), rb = rank.value(b.supplier);
        if (ra != rb)
            return ra < rb;
        if (a.days != b.days)
            return a.days > b.days;
        if (a.orderNumber != b.orderNumber)
            return a.orderNumber < b.orderNumber;
        return a.lineNo < b.lineNo;
    });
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

std::vector<SupplierGroup> GroupBySupplier(std::vector<OpenLine> lines, OpenLinesTotals *grandTotal)
{
    sortLines(lines);
    std::vector<SupplierGroup> groups;
    OpenLinesTotals all;
    for (OpenLine &line : lines) {
        if (groups.empty() || groups.back().supplier != line.supplier)
            groups.push_back(SupplierGroup{line.supplier, {}, {}});
        groups.back().totals.add(line);
        all.add(line);
        groups.back().lines.push_back(std::move(line));
    }
    if (grandTotal)
        *grandTotal = all;
    return groups;
}

namespace ReportSql {

QString OrderLines(const DbSession &db, const OpenLinesFilter &filter, bool open)
{
    // An order counts as deleted from cDeleteStatus 1 on; 已终止 (2) and 已作废 (3) expect nothing
    // more, so their open lines are not waited for (an over-arrived line is a mistake whatever the
    // order's state).
    const QString condition = open ? u" AND o.cOrderStatus NOT IN (2,3) AND i.cItemNum+i.cAttachNum-i.cToNum>0"_s
                                   : u" AND i.cToNum>i.cItemNum+i.cAttachNum"_s;
    return u"SELECT i.cNo,i.cOrderId,i.cItemName,i.cItemId,i.cSize,i.cItemNum,i.cAttachNum,i.cToNum,i.cWeight,"
           u"o.cManufactor,o.cProjectName,o.cClass,o.cOrderStatus,o.cDateReg "
           u"FROM House_TblOrderId o JOIN House_TblOrderInfo i ON i.cOrderId=o.cOrderId "
           u"WHERE o.cDeleteStatus<=0"_s
        + condition + lineFilterSql(db, filter) + u";"_s;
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
    return u"SELECT cOrderId,cProjectName,cManufactor,cDateReg,cClass,cOrderStatus,cNew FROM House_TblOrderId "
           u"WHERE cDeleteStatus<=0 ORDER BY cNo;"_s;
}

QString OpenPerOrder()
{
    return u"SELECT o.cOrderId,SUM(i.cItemNum+i.cAttachNum-i.cToNum) AS cOpen "
           u"FROM House_TblOrderId o JOIN House_TblOrderInfo i ON i.cOrderId=o.cOrderId "
           u"WHERE o.cDeleteStatus<=0 AND o.cOrderStatus NOT IN (2,3) AND i.cItemNum+i.cAttachNum-i.cToNum>0 "
           u"GROUP BY o.cOrderId;"_s;
}

} // namespace ReportSql

OpenLinesReport RunOpenLinesReport(DbSession &db, const OpenLinesFilter &filter, const QDate &today,
                                   const ReportProgress &progress)
{
    OpenLinesReport out;
    ResultSet r;
    if (progress)
        progress(u"正在读取未到货明细..."_s);
    if (!db.Query(ReportSql::OrderLines(db, filter, true), &r)) {
        fail(db, out.status);
        return out;
    }
    if (progress)
        progress(u"已读取 %1 行未到货明细，正在分组..."_s.arg(r.RowCount()));
    std::vector<OpenLine> open = readLines(r, filter, today);
    r.Free();
    out.groups = GroupBySupplier(std::move(open), &out.grandTotal);

    if (progress)
        progress(u"正在读取多到货明细..."_s);
    if (!db.Query(ReportSql::OrderLines(db, filter, false), &r)) {
        fail(db, out.status);
        return out;
    }
    out.overArrived = readLines(r, filter, today);
    sortLines(out.overArrived);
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
        out.rows.push_back({r.integerAt(no), utf8(r, order), utf8(r, at), utf8(r, by), utf8(r, text)});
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
    const int order = r.columnIndexOf(u"cOrderId"_s), project = r.columnIndexOf(u"cProjectName"_s),
              product = r.columnIndexOf(u"cProductName"_s), supplier = r.columnIndexOf(u"cManufactor"_s),
              maker = r.columnIndexOf(u"cMakePeople"_s), made = r.columnIndexOf(u"cDateMake"_s),
              status = r.columnIndexOf(u"cOrderStatus"_s), kind = r.columnIndexOf(u"cClass"_s),
              orderText = r.columnIndexOf(u"cOrderText"_s), at = r.columnIndexOf(u"cDeleteDate"_s),
              by = r.columnIndexOf(u"cDelRole"_s), reason = r.columnIndexOf(u"cDelText"_s);
    out.rows.reserve(size_t(r.RowCount()));
    for (quint64 i = 0, n = r.RowCount(); i < n; ++i, r.NextRow()) {
        DeleteHistoryRow row;
        row.orderNumber = utf8(r, order);
        row.project = utf8(r, project);
        row.product = utf8(r, product);
        row.supplier = utf8(r, supplier);
        row.maker = utf8(r, maker);
        row.orderDate = utf8(r, made);
        row.status = int(r.integerAt(status));
        row.kind = int(r.integerAt(kind));
        row.orderText = utf8(r, orderText);
        row.deletedAt = utf8(r, at);
        row.deletedBy = utf8(r, by);
        row.reason = utf8(r, reason);
        out.rows.push_back(std::move(row));
    }
    out.status.ok = true;
    if (out.rows.empty())
        out.status.databaseEmpty = tableIsEmpty(db, u"House_TblDeleteHistory"_s);
    return out;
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
              review = r.columnIndexOf(u"cNew"_s);
    out.orders.reserve(size_t(r.RowCount()));
    QHash<QString, size_t> byNumber;
    byNumber.reserve(qsizetype(r.RowCount()));
    for (quint64 i = 0, n = r.RowCount(); i < n; ++i, r.NextRow()) {
        GlanceOrder o;
        o.orderNumber = utf8(r, order);
        o.project = utf8(r, project);
        o.supplier = utf8(r, supplier);
        o.orderDate = utf8(r, date);
        o.kind = int(r.integerAt(kind));
        o.status = int(r.integerAt(status));
        o.review = int(r.integerAt(review));
        const int month = out.monthIndex(ReadOrderDate(o.orderDate));
        if (month >= 0)
            ++out.ordersPerMonth[size_t(month)][size_t(o.kind >= 0 && o.kind < 4 ? o.kind : 3)];
        if (o.status == 0 && o.review >= 0 && o.review < 6)
            ++out.openByReview[size_t(o.review)];
        byNumber.insert(o.orderNumber, out.orders.size());
        out.orders.push_back(std::move(o));
    }
    r.Free();

    if (progress)
        progress(u"已统计 %1 张订单，正在汇总未到货..."_s.arg(out.orders.size()));
    if (!db.Query(ReportSql::OpenPerOrder(), &r)) {
        fail(db, out.status);
        return out;
    }
    const int openOrder = r.columnIndexOf(u"cOrderId"_s), open = r.columnIndexOf(u"cOpen"_s);
    QHash<QString, qint64> perSupplier;
    for (quint64 i = 0, n = r.RowCount(); i < n; ++i, r.NextRow()) {
        const auto it = byNumber.constFind(utf8(r, openOrder));
        if (it == byNumber.constEnd())
            continue;
        GlanceOrder &o = out.orders[*it];
        o.toArrive = r.integerAt(open);
        perSupplier[o.supplier] += o.toArrive;
    }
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
