#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "ui/reportdata.h"

class DbSession;

// The statements of the three search pages and what they give back. No widgets here: the pages
// call these (the order search from a worker thread) and show the outcome.

/// The answer of the two order searches when nothing matched.
inline const QString NothingFoundText =
    QStringLiteral("Sorry!奴家尽力了，但怎么也找不到相关记录！(┬＿┬)\r\n要不试试切换一下搜索条件？");

/// Columns of House_TblOrderId by the position of the order search's field choice.
const QStringList &OrderSearchFieldColumns();

/// The order search's filter options.
struct OrderSearchFilter
{
    int field = 0;            ///< position of "组合框15" (OrderSearchFieldColumns())
    bool exact = false;       ///< "精确匹配" (also when neither radio button is checked)
    bool hideDeleted = true;  ///< "不显示已删除订单"
    int status = 0;           ///< "组合框_订单状态1": 0 all, n = cOrderStatus n − 1
    int sortOrder = 0;        ///< "组合框_搜索排序": 0 none, 1 descending, 2 ascending
};

namespace SearchSql {
/// The quick search over six header columns; every matching order, newest entry first.
QString QuickOrderSearch(const DbSession &db, const QString &keyword);
/// The filtered search's statement: every matching row in list order.
QString FilteredOrderSearch(const DbSession &db, const OrderSearchFilter &filter, const QString &keyword);
/// How many rows FilteredOrderSearch gives.
QString FilteredOrderCount(const DbSession &db, const OrderSearchFilter &filter, const QString &keyword);
/// Rows page·size + 1 .. (page + 1)·size of FilteredOrderSearch (ties broken by cNo so that
/// pages never overlap).
QString FilteredOrderPage(const DbSession &db, const OrderSearchFilter &filter, const QString &keyword, int page,
                          int pageSize);
/// The delete history: the keyword within seven columns, or equal to the order number.
QString DeletedOrderSearch(const DbSession &db, const QString &keyword, bool exactOrderNumber);
/// Order lines whose eight columns, concatenated, contain the keyword; newest line first.
QString StockSearch(const DbSession &db, const QString &keyword);
/// How many rows StockSearch gives, and rows page·50 + 1 .. (page + 1)·50 of them, read from the
/// search text the server keeps per line (House_TblOrderInfoSearch) instead of concatenating
/// every line.
QString StockCount(const DbSession &db, const QString &keyword);
QString StockPage(const DbSession &db, const QString &keyword, int page);
} // namespace SearchSql

/// Entries of the order search's page choice for T rows at S a page: the integer part of
/// (T ÷ S rounded to one decimal, plus 1).
int OrderSearchPageCount(qint64 total, int pageSize);
/// Entries of the stock query's page choice: the integer part of T ÷ 50, plus 1.
int StockPageCount(qint64 total);
inline constexpr int StockPageSize = 50;
/// "第1页", "第2页", …
QStringList PageEntries(int count);

/// What one search gave back. `rows` holds the rows to show (the page asked for, or all).
struct SearchOutcome
{
    bool ok = false;
    QString error;   ///< the server's text when !ok
    qint64 total = 0;
    std::vector<ReportRow> rows;
    /// The search never ran: a later one took its place while it waited (see SearchRunner).
    bool superseded = false;
};

/// Quick order search: every matching order as a result row (11 columns, picture = cNew).
SearchOutcome RunQuickOrderSearch(DbSession &db, const QString &keyword);
/// Filtered order search: the total and the rows of one page. The count and the page are read
/// under one hold of the session's lock.
SearchOutcome RunFilteredOrderSearch(DbSession &db, const OrderSearchFilter &filter, const QString &keyword,
                                     int page, int pageSize);
/// Deleted-order search: every matching history row (11 columns).
SearchOutcome RunDeletedOrderSearch(DbSession &db, const QString &keyword, bool exactOrderNumber);
/// Stock query: the total and the rows of one page of 50 (8 columns).
SearchOutcome RunStockSearch(DbSession &db, const QString &keyword, int page);

/// The result line texts.
QString QuickSearchResultLine(qint64 total);
QString FilteredSearchResultLine(qint64 total, int page, int rowsShown);
QString StockResultLine(qint64 total, int page, int rowsShown);
