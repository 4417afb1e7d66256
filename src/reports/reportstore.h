#pragma once

#include <array>
#include <functional>
#include <span>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include "deletion/deletiontables.h"

class DbSession;

// The statements of the reports page and the rows they give back. No widgets here: the page runs
// these on a worker thread and shows the outcome. Every text typed into a filter reaches a
// statement only through Sql() (escaped and quoted); dates and numbers are written from values.

/// Texts of the order codes, by code.
inline const QStringList OrderKindTexts = {QStringLiteral("铝合金型材订单"), QStringLiteral("五金配件订单"),
                                           QStringLiteral("塑钢型材订单"), QStringLiteral("其他订单")};
inline const QStringList OrderStatusTexts = {QStringLiteral("未完成"), QStringLiteral("已完成"),
                                             QStringLiteral("已终止"), QStringLiteral("已作废")};
inline const QStringList ReviewStateTexts = {QStringLiteral("新订单"), QStringLiteral("已审核"),
                                             QStringLiteral("加急"),   QStringLiteral("已失效"),
                                             QStringLiteral("加特急"), QStringLiteral("已完成")};
/// The text of a code, or the code itself when it has none.
QString CodeText(const QStringList &texts, qint64 code);

/// The date at the start of a typed or picked date text ("2026-5-1 8:5:2", "2026-05-01",
/// "2026年5月1日"); invalid when the text starts with no date.
QDate ReadOrderDate(QStringView text);

/// The filters of the list of lines still to arrive (and of the over-arrived list).
struct OpenLinesFilter
{
    QString supplier;      ///< contained in 型材厂家 (empty: every supplier)
    QString project;       ///< contained in 工程名称
    int kind = -1;         ///< OrderKind, -1 every kind
    QDate from, to;        ///< order date range, each end optional (inclusive)
    int olderThanDays = 0; ///< only orders at least this many days old (0: no limit)

    /// The filters as one line for a title ("型材厂家含“坚美”；订单种类：…"); "全部" when none.
    QString describe() const;
};

/// Where a row keeps a text: the index of the text in its report's table of distinct texts
/// (report columns repeat a few suppliers, projects, item names and dates over many rows).
using TextId = int;

/// One order line with what is still to arrive; its texts are in the report's `texts`.
struct OpenLine
{
    TextId supplier = 0, orderNumber = 0, project = 0, itemName = 0, itemCode = 0, orderDate = 0;
    int kind = 0;
    int status = 0;
    int days = -1; ///< days since the order date; -1 when the date cannot be read
    qint64 lineNo = 0;
    qint64 ordered = 0, extra = 0, arrived = 0;
    double size = 0, weightPerMetre = 0;

    qint64 total() const { return ordered + extra; }
    qint64 toArrive() const { return total() - arrived; }
    /// The weight still to arrive for profile lines (still to arrive × size × weight per metre),
    /// as the order grid computes it; hardware lines carry a unit price there, so they have none.
    bool hasWeight() const { return kind != 1; }
    double weightToArrive() const { return hasWeight() ? double(toArrive()) * size * weightPerMetre : 0; }
};

/// The sums of a group of lines.
struct OpenLinesTotals
{
    qint64 lines = 0, ordered = 0, extra = 0, arrived = 0, toArrive = 0;
    double weight = 0;
    void add(const OpenLine &line);
};

/// Lines of one supplier, the oldest order first, with their subtotal. The lines are a run of
/// the report's sorted `lines`.
struct SupplierGroup
{
    TextId supplier = 0;
    std::span<const OpenLine *const> lines;
    OpenLinesTotals totals;
};

/// What a report run gave back.
struct ReportStatus
{
    bool ok = false;
    QString error;        ///< the server's text when !ok
    bool databaseEmpty = false; ///< the tables read hold no row at all (said on the page)
};

/// Moved, never copied: the groups point into `lines` and `lines` into `storage`, whose heap
/// memory moves with them.
struct OpenLinesReport
{
    OpenLinesReport() = default;
    OpenLinesReport(OpenLinesReport &&) = default;
    OpenLinesReport &operator=(OpenLinesReport &&) = default;
    OpenLinesReport(const OpenLinesReport &) = delete;
    OpenLinesReport &operator=(const OpenLinesReport &) = delete;

    ReportStatus status;
    /// Every line still to arrive, in the groups' order; the lines are kept in `storage` as read.
    std::vector<const OpenLine *> lines;
    std::vector<std::vector<OpenLine>> storage;
    std::vector<SupplierGroup> groups; ///< suppliers in pinyin order, each a run of `lines`
    OpenLinesTotals grandTotal;
    std::vector<OpenLine> overArrived; ///< arrived above ordered + extra, in the same order
    /// The texts of both lists' lines, each distinct text once per list; texts[0] is empty.
    std::vector<QString> texts{QString()};

    const QString &text(TextId id) const { return texts[size_t(id)]; }
};

/// Reports progress from the worker ("已读取 1200 行…"); may be empty.
using ReportProgress = std::function<void(const QString &text)>;

/// Every line of an order that is not deleted and neither 已终止 nor 已作废 with something still to
/// arrive, grouped by supplier (suppliers in pinyin order, each one's lines with the oldest order
/// first, then by order number and line); and every line of a not-deleted order whose arrived
/// quantity exceeds ordered + extra, in the same order. `today` gives the days since each order
/// date.
OpenLinesReport RunOpenLinesReport(DbSession &db, const OpenLinesFilter &filter, const QDate &today,
                                   const ReportProgress &progress = {});


/// The filters of the two history lists.
struct HistoryFilter
{
    QString orderNumber; ///< contained in the order number
    QString account;     ///< contained in who changed or deleted
    QDate from, to;      ///< date of the change, each end optional (inclusive)

    QString describe() const;
};

namespace ReportSql {
/// Lines still to arrive (open) or arrived above what was ordered (!open), with their order's
/// header columns, in no particular order; the date filters are applied after reading (dates
/// are typed text).
QString OrderLines(const DbSession &db, const OpenLinesFilter &filter, bool open);
/// The highest row number of the orders.
QString LastOrderRow();
/// The open lines' statement in pieces of orders by their row numbers (up to `lastOrderRow`,
/// the last piece open-ended), so that a piece can be read while the server looks for the next;
/// together they give the rows of OrderLines(db, filter, true).
QStringList OpenLinePieces(const DbSession &db, const OpenLinesFilter &filter, qint64 lastOrderRow);
QString EditHistory(const DbSession &db, const HistoryFilter &filter);
QString DeleteHistory(const DbSession &db, const HistoryFilter &filter);
/// Every order not deleted: number, date, kind, state, review state, project, supplier and the
/// sum of its lines still to arrive (lines with nothing open do not count; 0 when the order is
/// 已终止 or 已作废), read from the per-order sums the server keeps.
QString OrdersAtAGlance();
} // namespace ReportSql

/// One row of House_TblEditOrderHistory as the history report lists it: its texts kept as the
/// server sent them, in one block, decoded when they are shown or looked at.
class EditRecordRow
{
public:
    EditRecordRow() = default;
    EditRecordRow(qint64 id, QByteArrayView orderNumber, QByteArrayView editedAt, QByteArrayView editedBy,
                  QByteArrayView text);

    qint64 id = 0;
    QString orderNumber() const { return QString::fromUtf8(cell(0)); }
    QString editedAt() const { return QString::fromUtf8(cell(1)); }
    QString editedBy() const { return QString::fromUtf8(cell(2)); }
    QString text() const { return QString::fromUtf8(cell(3)); }
    /// A cell's bytes: 0 order number, 1 time, 2 account, 3 the record's text.
    QByteArrayView cell(int index) const;

private:
    QByteArray m_cells;
    std::array<int, 3> m_ends{}; ///< where the order number, the time and the account end
};

struct EditHistoryReport
{
    ReportStatus status;
    std::vector<EditRecordRow> rows; ///< newest first
};

struct DeleteHistoryReport
{
    ReportStatus status;
    QList<DeleteHistoryRow> rows; ///< newest first (rows of House_TblDeleteHistory)
};

EditHistoryReport RunEditHistoryReport(DbSession &db, const HistoryFilter &filter);
DeleteHistoryReport RunDeleteHistoryReport(DbSession &db, const HistoryFilter &filter);

// --- the shop at a glance --------------------------------------------------------------------

/// One order as the charts count it.
struct GlanceOrder
{
    QString orderNumber, project, supplier, orderDate;
    int kind = 0, status = 0, review = 0;
    qint64 toArrive = 0; ///< its lines still to arrive (0 when closed or nothing open)
};

inline constexpr int GlanceMonths = 12;

struct GlanceReport
{
    ReportStatus status;
    /// The months counted, oldest first (the first day of each).
    std::array<QDate, GlanceMonths> months;
    /// Orders per month and order kind (kinds outside 0 to 3 count as 其他订单).
    std::array<std::array<int, 4>, GlanceMonths> ordersPerMonth{};
    /// Open orders (未完成, not deleted) per review state 0 to 5.
    std::array<int, 6> openByReview{};
    /// Up to ten suppliers with the most still to arrive, most first (ties by name).
    std::vector<std::pair<QString, qint64>> topSuppliers;
    /// Every order not deleted, for the lists behind the bars.
    std::vector<GlanceOrder> orders;

    /// The orders behind a bar: of one month (index into months) and kind; open with a review
    /// state; of a supplier with something still to arrive.
    std::vector<const GlanceOrder *> ordersOfMonth(int month, int kind) const;
    std::vector<const GlanceOrder *> openOrdersInReview(int review) const;
    std::vector<const GlanceOrder *> ordersOfSupplier(const QString &supplier) const;
    /// The month index of an order's date, or -1 outside the twelve months.
    int monthIndex(const QDate &date) const;
};

/// Counts the charts for the twelve months that end with `today`'s month.
GlanceReport RunGlanceReport(DbSession &db, const QDate &today, const ReportProgress &progress = {});

// --- edit history texts ----------------------------------------------------------------------

/// A history text read back and compared line by line: the n-th stored line before is the n-th
/// after (a modification updates its lines in place and appends new ones).
struct EditHistoryComparison
{
    bool parsed = false;       ///< false: the text is not in the stored form; show it as stored
    QList<QStringList> before, after;
    QList<QList<bool>> changedAfter; ///< per line and value of `after`: differs from before
    QList<QList<bool>> changedBefore;
    int changedValues = 0;     ///< values changed in lines present on both sides
    int addedLines = 0;        ///< lines after without a line before
    int removedLines = 0;      ///< lines before without a line after

    /// "改动 3 处，新增 1 行"; "没有改动"; "无法解析，按原文显示".
    QString summary() const;
};
EditHistoryComparison CompareEditHistory(const QString &text);
