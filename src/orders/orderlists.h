#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

class DbSession;
class ResultSet;
class RowStream;

/// The header fields whose drop-down lists FindOrders refills with the distinct values of
/// their column, in this order.
namespace ListedField {
enum : int {
    ProjectName,
    ProductName,
    MakePeople,
    Manufactor,
    DateReg,
    Status,
    Contacts,
    Handle,
    Color,
    Address,
    Text,
    Count
};
}
/// Column of each ListedField (from OrderTable).
const std::array<QString, ListedField::Count> &ListedFieldColumns();

/// True for the free-text fields whose values are nearly one per order (contacts, addresses,
/// notes): their lists are built only when first wanted, since building them is nearly all
/// the cost of the lists over many orders.
bool IsDeferredListField(int field);

/// The texts of one column as the server sent them, one after another in one buffer, kept so
/// that their list can be made later, on another thread or none.
class DeferredValues final
{
public:
    void append(QByteArrayView value);
    qsizetype size() const { return qsizetype(m_ends.size()); }

    /// The distinct texts in order of first appearance, decoded once each.
    QStringList distinct() const;

private:
    std::vector<char> m_bytes;
    std::vector<qsizetype> m_ends; ///< where each text ends in m_bytes
};

/// The drop-down lists made from the orders found by FindOrders.
struct OrderLists
{
    /// One entry per order, in result order, upper case, DeletedMark after deleted ones.
    QStringList numbers;
    /// Distinct values of each ListedField column in order of first appearance, as stored;
    /// empty for a deferred field (see IsDeferredListField), whose texts wait in `deferred`.
    std::array<QStringList, ListedField::Count> values;
    std::array<std::shared_ptr<const DeferredValues>, ListedField::Count> deferred;

    /// The distinct values of a field, a deferred one made now.
    QStringList valuesOf(int field) const;
};

/// Reads the rows of a FindOrders result into the lists while they arrive, on the calling thread.
OrderLists BuildOrderLists(RowStream &rows);

/// The entry FindOrders("") puts first into the number list (the newest order's number in upper
/// case, DeletedMark after a deleted one), read alone: the order shown after a login is loaded
/// and painted before the lists of all orders are made.
struct NewestListedOrder
{
    bool ok = false;              ///< the statement ran (else `error` holds the server's text)
    std::optional<QString> entry; ///< none when there is no order
    QString error;
};
/// The entry of the first row of OrderSql::NewestOrder's result; none for an empty result.
std::optional<QString> NewestListedEntry(const ResultSet &result);
