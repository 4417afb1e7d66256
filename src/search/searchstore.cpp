/*
 * Builds and runs the SQL for the order, deleted-order and stock searches, and turns result sets
 * into display rows. Every keyword becomes a LIKE pattern through containsPattern, except the
 * exact matches. The filtered order search and the stock search first count the matches and then
 * read one page, both under one hold of the session's lock. The quick and deleted searches read
 * every match in one statement. The page-count helpers and the result-line texts turn a total and
 * a page index into what the pages show.
 */
#include "searchstore.h"

#include "base/texthelpers.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "orders/ordertables.h"

using namespace Qt::StringLiterals;

namespace {

// Each list is indexed by the integer code stored in the table, so its order must follow the
// stored codes.
const QStringList KindTexts = {u"铝合金型材订单"_s, u"五金配件订单"_s, u"塑钢型材订单"_s, u"其他订单"_s};
const QStringList StatusTexts = {u"未完成"_s, u"完成"_s, u"终止"_s, u"作废"_s};
const QStringList ReviewTexts = {u"新订单"_s, u"已审核"_s, u"加急"_s, u"已失效"_s, u"加特急"_s, u"已完成"_s};

QString codeText(const QStringList &texts, qint64 code)
{
    // A code that is negative or past the list's end gives an empty text, not an error.
    return code >= 0 && code < texts.size() ? texts[code] : QString();
}

/// A keyword as the pattern of "LIKE '%…%'": the keyword's own backslashes, "%" and "_" match
/// themselves, so a keyword finds exactly the text typed.
QString containsPattern(const QString &keyword)
{
    // For example, the keyword 5%_x becomes %5\%\_x%, so a typed % or _ is no longer a wildcard.
    QString escaped;
    escaped.reserve(keyword.size() + 8);
    for (QChar c : keyword) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u"%"_s + escaped + u"%"_s;
}

QString orderWhere(const DbSession &db, const OrderSearchFilter &f, const QString &keyword)
{
    // A field position outside the list falls back to the first column, the order id column.
    const QString field = OrderSearchFieldColumns().value(f.field, OrderSearchFieldColumns()[0]);
    // In exact mode the whole keyword is bound unchanged and compared with =, so no wildcard
    // escaping applies.
    const QString match = f.exact ? Sql(db, u" = %1"_s, {keyword}) : Sql(db, u" LIKE %1"_s + LikeEscape(db), {containsPattern(keyword)});
    // The >=0 form keeps the AND chain uniform while still admitting deleted orders.
    const QString deleted = f.hideDeleted ? u" AND cDeleteStatus =0"_s : u" AND cDeleteStatus >=0"_s;
    // A status choice of 0 or below puts no limit on status. A choice of n matches code n − 1, so
    // 2 selects cOrderStatus=1.
    const QString status = f.status <= 0 ? u" AND cOrderStatus>=0"_s
                                         : u" AND cOrderStatus="_s + QString::number(f.status - 1);
    return field + match + deleted + status;
}

QString orderOrder(const OrderSearchFilter &f)
{
    const QString field = OrderSearchFieldColumns().value(f.field, OrderSearchFieldColumns()[0]);
    // Sort choices 1 and 2 order by the chosen field, then by cDateStrat newest first. Any other
    // value orders by registration date, newest first.
    switch (f.sortOrder) {
    case 1:
        return u" ORDER BY "_s + field + u" DESC, cDateStrat DESC "_s;
    case 2:
        return u" ORDER BY "_s + field + u" ASC, cDateStrat DESC "_s;
    default:
        return u" ORDER BY cDateReg DESC "_s;
    }
}

/// The eight line columns the stock query looks in, concatenated.
const QString StockText = u"CONCAT (cOrderId,cItemId,cItemName,cThickness,cSize,cItemNum,cText,cAttachNum)"_s;

struct OrderColumns
{
    // Column positions are looked up once per result set and reused for every row.
    int id, project, product, makePeople, manufactor, kind, date, status, deleted, text, review;
    explicit OrderColumns(const ResultSet &r)
        : id(r.columnIndexOf(u"cOrderId"_s))
        , project(r.columnIndexOf(u"cProjectName"_s))
        , product(r.columnIndexOf(u"cProductName"_s))
        , makePeople(r.columnIndexOf(u"cMakePeople"_s))
        , manufactor(r.columnIndexOf(u"cManufactor"_s))
        , kind(r.columnIndexOf(u"cClass"_s))
        , date(r.columnIndexOf(u"cDateReg"_s))
        , status(r.columnIndexOf(u"cOrderStatus"_s))
        , deleted(r.columnIndexOf(u"cDeleteStatus"_s))
        , text(r.columnIndexOf(u"cText"_s))
        , review(r.columnIndexOf(u"cNew"_s))
    {
    }
};

QString utf8(const ResultSet &r, int index)
{
    const QByteArrayView bytes = r.bytesAt(index);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

void readOrderRows(ResultSet &r, std::vector<ReportRow> &rows)
{
    const OrderColumns c(r);
    rows.reserve(rows.size() + size_t(r.RowCount()));
    // The counter bounds the loop and NextRow moves to the next row after each one is read.
    for (quint64 i = 0, n = r.RowCount(); i < n; ++i, r.NextRow()) {
        const qint64 review = r.integerAt(c.review);
        ReportRow row;
        // Only a review code inside ReviewTexts' range picks an image; any other code gives -1.
        row.image = review >= 0 && review < ReviewTexts.size() ? int(review) : -1;
        // One block per row, the server's texts decoded straight into it.
        const QByteArrayView id = r.bytesAt(c.id), project = r.bytesAt(c.project), product = r.bytesAt(c.product),
                             maker = r.bytesAt(c.makePeople), manufactor = r.bytesAt(c.manufactor),
                             date = r.bytesAt(c.date), text = r.bytesAt(c.text);
        // Room for the eleven texts and their combined length, plus slack for the coded texts, is
        // reserved up front. squeeze below then trims what is unused.
        row.texts.reserve(11, id.size() + project.size() + product.size() + maker.size() + manufactor.size()
                                  + date.size() + text.size() + 12);
        row.texts << codeText(ReviewTexts, review);
        row.texts.appendUtf8(id).appendUtf8(project).appendUtf8(product).appendUtf8(maker).appendUtf8(manufactor);
        row.texts << codeText(KindTexts, r.integerAt(c.kind));
        row.texts.appendUtf8(date);
        // Any deleted status of 1 or more shows the deleted marker; below 1 the column stays
        // empty.
        row.texts << codeText(StatusTexts, r.integerAt(c.status)) << (r.integerAt(c.deleted) >= 1 ? u"已删除"_s : QString());
        row.texts.appendUtf8(text);
        row.texts.squeeze();
        rows.push_back(std::move(row));
    }
}

// Returns false so that callers can end with return fail(db, out).
bool fail(DbSession &db, SearchOutcome &out)
{
    out.ok = false;
    out.error = db.LastDbError();
    return false;
}

bool readCount(DbSession &db, const QString &sql, SearchOutcome &out)
{
    ResultSet count;
    if (!db.Query(sql, &count))
        return fail(db, out);
    // The COUNT(*) value is read from the first column of the first row.
    out.total = count.integerAt(0);
    return true;
}

} // namespace

const QStringList &OrderSearchFieldColumns()
{
    // Built once on first use; the order of the entries is the order of the field choice.
    static const QStringList columns = {
        OrderTable.columnOf<&OrderHeader::OrderId>(),    OrderTable.columnOf<&OrderHeader::ProjectName>(),
        OrderTable.columnOf<&OrderHeader::ProductName>(), OrderTable.columnOf<&OrderHeader::MakePeople>(),
        OrderTable.columnOf<&OrderHeader::Manufactor>(),  OrderTable.columnOf<&OrderHeader::Class>(),
        OrderTable.columnOf<&OrderHeader::DateReg>()};
    return columns;
}

namespace SearchSql {

QString QuickOrderSearch(const DbSession &db, const QString &keyword)
{
    return Sql(db,
               u"SELECT * FROM House_TblOrderId  WHERE CONCAT (cOrderId,cProjectName,cProductName,cManufactor,"
               "cMakePeople,cText) LIKE %1"_s + LikeEscape(db) + u" ORDER BY cDateStrat DESC ;"_s,
               {containsPattern(keyword)});
}

QString FilteredOrderSearch(const DbSession &db, const OrderSearchFilter &filter, const QString &keyword)
{
    return u"SELECT * FROM House_TblOrderId WHERE "_s + orderWhere(db, filter, keyword) + orderOrder(filter) + u";"_s;
}

QString FilteredOrderCount(const DbSession &db, const OrderSearchFilter &filter, const QString &keyword)
{
    return u"SELECT COUNT(*) FROM House_TblOrderId WHERE "_s + orderWhere(db, filter, keyword) + u";"_s;
}

QString FilteredOrderPage(const DbSession &db, const OrderSearchFilter &filter, const QString &keyword, int page,
                          int pageSize)
{
    // cNo DESC is appended as the last sort key, so rows tied on the other keys keep a fixed order
    // across pages. The offset is computed in 64 bits; page 3 at 50 rows gives LIMIT 50 OFFSET
    // 150.
    return u"SELECT * FROM House_TblOrderId WHERE "_s + orderWhere(db, filter, keyword) + orderOrder(filter)
           + u", cNo DESC LIMIT "_s + QString::number(pageSize) + u" OFFSET "_s
           + QString::number(qint64(page) * pageSize) + u";"_s;
}

QString DeletedOrderSearch(const DbSession &db, const QString &keyword, bool exactOrderNumber)
{
    // Exact mode compares cOrderId with the keyword as typed.
    if (exactOrderNumber)
        return Sql(db, u"SELECT * FROM House_TblDeleteHistory  WHERE cOrderId=%1 ORDER BY cDeleteDate DESC;"_s,
                   {keyword});
    return Sql(db,
               u"SELECT * FROM House_TblDeleteHistory  WHERE CONCAT (cOrderId,cProjectName,cProductName,cManufactor,"
               "cMakePeople,cOrderText,cDelText) LIKE %1"_s + LikeEscape(db) + u" ORDER BY cDeleteDate DESC;"_s,
               {containsPattern(keyword)});
}

QString StockSearch(const DbSession &db, const QString &keyword)
{
    return Sql(db, u"SELECT * FROM House_TblOrderInfo  WHERE "_s + StockText + u" LIKE %1"_s + LikeEscape(db) + u" ORDER BY cNo DESC ;"_s,
               {containsPattern(keyword)});
}

// The server keeps House_TblOrderInfoSearch.cSearchText equal to StockText for every line, so the
// count and the page read the narrow table and give exactly the rows of StockSearch.
QString StockCount(const DbSession &db, const QString &keyword)
{
    return Sql(db, u"SELECT COUNT(*) FROM House_TblOrderInfoSearch WHERE cSearchText LIKE %1"_s + LikeEscape(db) + u";"_s,
               {containsPattern(keyword)});
}

QString StockPage(const DbSession &db, const QString &keyword, int page)
{
    // The inner query picks only the page's cNo values from the narrow table. The join then
    // fetches the full lines, and the outer ORDER BY restores newest first after the join. Page 2
    // gives OFFSET 100.
    return Sql(db,
               u"SELECT i.* FROM (SELECT cNo FROM House_TblOrderInfoSearch WHERE cSearchText LIKE %1"_s + LikeEscape(db)
                   + u" ORDER BY cNo DESC LIMIT "_s
                   + QString::number(StockPageSize) + u" OFFSET "_s + QString::number(qint64(page) * StockPageSize)
                   + u") AS p JOIN House_TblOrderInfo i ON i.cNo = p.cNo ORDER BY i.cNo DESC;"_s,
               {containsPattern(keyword)});
}

} // namespace SearchSql

int OrderSearchPageCount(qint64 total, int pageSize)
{
    // A non-positive page size or a negative total gives a single entry.
    if (pageSize <= 0 || total < 0)
        return 1;
    // T ÷ S in tenths, rounded half up, in integers so that 0.96 and 0.92 round as written.
    const qint64 tenths = (20 * total + pageSize) / (2 * qint64(pageSize));
    // For 48 rows at 50 a page: (960 + 50) / 100 = 10 tenths, 10 / 10 + 1 = 2 entries. For 46
    // rows: (920 + 50) / 100 = 9 tenths, so 1 entry. For 0 rows it gives 1.
    return int(tenths / 10 + 1);
}

int StockPageCount(qint64 total)
{
    // A negative total counts as 0. For example, 49 rows give 1 entry and 50 rows give 2.
    return int(qMax<qint64>(total, 0) / StockPageSize + 1);
}

QStringList PageEntries(int count)
{
    QStringList entries;
    entries.reserve(count);
    // A count of 0 or less leaves the list empty, because the loop never runs.
    for (int i = 1; i <= count; ++i)
        entries << u"第"_s + QString::number(i) + u"页"_s;
    return entries;
}

SearchOutcome RunQuickOrderSearch(DbSession &db, const QString &keyword)
{
    SearchOutcome out;
    ResultSet r;
    if (!db.Query(SearchSql::QuickOrderSearch(db, keyword), &r)) {
        fail(db, out);
        return out;
    }
    out.ok = true;
    // One statement reads every match, so the total is simply the number of rows returned.
    out.total = qint64(r.RowCount());
    readOrderRows(r, out.rows);
    return out;
}

SearchOutcome RunFilteredOrderSearch(DbSession &db, const OrderSearchFilter &filter, const QString &keyword, int page,
                                     int pageSize)
{
    SearchOutcome out;
    // The hold lasts until out is returned, so no other statement of the session runs between the
    // count and the page.
    const auto hold = db.lock();
    if (!readCount(db, SearchSql::FilteredOrderCount(db, filter, keyword), out))
        return out;
    // When the offset reaches the total, no page query is sent and the outcome is ok with no rows.
    // With a total of 120 at 50 a page, page 3 starts at 150.
    if (qint64(page) * pageSize < out.total) {
        ResultSet r;
        if (!db.Query(SearchSql::FilteredOrderPage(db, filter, keyword, page, pageSize), &r)) {
            fail(db, out);
            return out;
        }
        readOrderRows(r, out.rows);
    }
    out.ok = true;
    return out;
}

SearchOutcome RunDeletedOrderSearch(DbSession &db, const QString &keyword, bool exactOrderNumber)
{
    SearchOutcome out;
    ResultSet r;
    if (!db.Query(SearchSql::DeletedOrderSearch(db, keyword, exactOrderNumber), &r)) {
        fail(db, out);
        return out;
    }
    out.ok = true;
    out.total = qint64(r.RowCount());
    const int id = r.columnIndexOf(u"cOrderId"_s), project = r.columnIndexOf(u"cProjectName"_s),
              product = r.columnIndexOf(u"cProductName"_s), make = r.columnIndexOf(u"cMakePeople"_s),
              manufactor = r.columnIndexOf(u"cManufactor"_s), kind = r.columnIndexOf(u"cClass"_s),
              made = r.columnIndexOf(u"cDateMake"_s), status = r.columnIndexOf(u"cOrderStatus"_s),
              deletedAt = r.columnIndexOf(u"cDeleteDate"_s), role = r.columnIndexOf(u"cDelRole"_s),
              reason = r.columnIndexOf(u"cDelText"_s);
    // The total is the row count of this same result set, so the reserve fits exactly.
    out.rows.reserve(size_t(out.total));
    for (quint64 i = 0, n = r.RowCount(); i < n; ++i, r.NextRow()) {
        ReportRow row;
        row.texts << utf8(r, id) << utf8(r, project) << utf8(r, product) << utf8(r, make) << utf8(r, manufactor)
                  << codeText(KindTexts, r.integerAt(kind)) << utf8(r, made)
                  << codeText(StatusTexts, r.integerAt(status)) << utf8(r, deletedAt) << utf8(r, role)
                  << utf8(r, reason);
        out.rows.push_back(std::move(row));
    }
    return out;
}

SearchOutcome RunStockSearch(DbSession &db, const QString &keyword, int page)
{
    SearchOutcome out;
    const auto hold = db.lock();
    if (!readCount(db, SearchSql::StockCount(db, keyword), out))
        return out;
    // The page is read only when its first row exists; page 2 of a total of 100 starts at row 100
    // and reads nothing.
    if (qint64(page) * StockPageSize < out.total) {
        ResultSet r;
        if (!db.Query(SearchSql::StockPage(db, keyword, page), &r)) {
            fail(db, out);
            return out;
        }
        const int id = r.columnIndexOf(u"cOrderId"_s), name = r.columnIndexOf(u"cItemName"_s),
                  code = r.columnIndexOf(u"cItemId"_s), thickness = r.columnIndexOf(u"cThickness"_s),
                  size = r.columnIndexOf(u"cSize"_s), num = r.columnIndexOf(u"cItemNum"_s),
                  attach = r.columnIndexOf(u"cAttachNum"_s), text = r.columnIndexOf(u"cText"_s);
        for (quint64 i = 0, n = r.RowCount(); i < n; ++i, r.NextRow()) {
            ReportRow row;
            // Thickness and size are formatted as numbers through FormatNumber, and the two
            // quantities as integers. The column order matches the page's eight list columns.
            row.texts << utf8(r, id) << utf8(r, name) << utf8(r, code) << FormatNumber(r.numberAt(thickness))
                      << FormatNumber(r.numberAt(size)) << QString::number(r.integerAt(num))
                      << QString::number(r.integerAt(attach)) << utf8(r, text);
            out.rows.push_back(std::move(row));
        }
    }
    out.ok = true;
    return out;
}

QString QuickSearchResultLine(qint64 total)
{
    return u"搜索完毕！共找到:"_s + QString::number(total) + u" 条记录"_s;
}

QString FilteredSearchResultLine(qint64 total, int page, int rowsShown)
{
    // The page index is zero-based, so the text shows page + 1.
    return u"搜索完毕！共找到:"_s + QString::number(total) + u" 条记录，当前第 "_s + QString::number(page + 1)
           + u" 页，当前有 "_s + QString::number(rowsShown) + u"条记录"_s;
}

QString StockResultLine(qint64 total, int page, int rowsShown)
{
    // Same zero-based page index as the filtered line; page 0 is shown as page 1.
    return u"查询完毕！共有 "_s + QString::number(total) + u" 条记录，当前第 "_s + QString::number(page + 1)
           + u" 页，本页有 "_s + QString::number(rowsShown) + u" 条记录"_s;
}
