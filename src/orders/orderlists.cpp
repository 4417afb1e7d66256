#include "orderlists.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/bytehash.h"
#include "db/dbsession.h"
#include "orders/orderqueries.h"
#include "orders/ordertables.h"
#include "orders/ordertypes.h"

using namespace Qt::StringLiterals;

const std::array<QString, ListedField::Count> &ListedFieldColumns()
{
    static const std::array<QString, ListedField::Count> columns = {
        OrderTable.columnOf<&OrderHeader::ProjectName>(), OrderTable.columnOf<&OrderHeader::ProductName>(),
        OrderTable.columnOf<&OrderHeader::MakePeople>(),  OrderTable.columnOf<&OrderHeader::Manufactor>(),
        OrderTable.columnOf<&OrderHeader::DateReg>(),     OrderTable.columnOf<&OrderHeader::Status>(),
        OrderTable.columnOf<&OrderHeader::Contacts>(),    OrderTable.columnOf<&OrderHeader::Handle>(),
        OrderTable.columnOf<&OrderHeader::Color>(),       OrderTable.columnOf<&OrderHeader::Address>(),
        OrderTable.columnOf<&OrderHeader::Text>(),
    };
    return columns;
}

namespace {

/// The distinct values of one column: an open-addressing table whose slots hold a view of the
/// value (into the caller's bytes, or into the set's own copy when the caller's bytes go) and
/// its hash, so that probing past other values reads only the table, and a value seen before
/// costs one hash and one comparison and allocates nothing.
class DistinctBytes
{
public:
    static quint64 hashOf(QByteArrayView value) { return HashBytes(value); }

    /// Values inserted from now on are copied into the set (the caller's bytes may go), instead
    /// of seen where the caller keeps them.
    void keepCopies() { m_keepCopies = true; }

    /// True when the value (of hash `hash`) was not seen before; it is remembered from now on.
    bool insert(QByteArrayView value, quint64 hash)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const quint32 tag = tagOf(hash);
        // A cell is far shorter than 4 GiB (a statement's packet is at most 1 GiB).
        const auto size = quint32(value.size());
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = tag & mask;; slot = (slot + 1) & mask) {
            Slot &entry = m_slots[slot];
            if (entry.sizePlusOne == 0) {
                entry = {m_keepCopies ? m_copies.keep(value).data() : value.data(), size + 1, tag};
                ++m_count;
                return true;
            }
            if (entry.tag == tag && entry.sizePlusOne == size + 1 && sameBytes(entry.data, value.data(), size))
                return false;
        }
    }

private:
    struct Slot
    {
        const char *data;
        quint32 sizePlusOne; ///< 0: the slot is empty
        quint32 tag; ///< the high half of the value's hash
    };

    static quint32 tagOf(quint64 hash) { return quint32(hash >> 32); }

    static quint64 load64(const char *p)
    {
        quint64 value;
        std::memcpy(&value, p, 8);
        return value;
    }
    static quint32 load32(const char *p)
    {
        quint32 value;
        std::memcpy(&value, p, 4);
        return value;
    }

    /// Equal bytes, compared in line and in words (the last word overlapping the one before):
    /// list values are short, and nearly every comparison is of two equal values.
    static bool sameBytes(const char *a, const char *b, size_t size)
    {
        if (size >= 8) {
            size_t i = 0;
            for (; i + 8 < size; i += 8) {
                if (load64(a + i) != load64(b + i))
                    return false;
            }
            return load64(a + size - 8) == load64(b + size - 8);
        }
        if (size >= 4)
            return load32(a) == load32(b) && load32(a + size - 4) == load32(b + size - 4);
        for (size_t i = 0; i < size; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }

    void grow()
    {
        std::vector<Slot> table(std::max<size_t>(64, m_slots.size() * 2), Slot{nullptr, 0, 0});
        const size_t mask = table.size() - 1;
        for (const Slot &entry : m_slots) {
            if (entry.sizePlusOne == 0)
                continue;
            size_t slot = entry.tag & mask;
            while (table[slot].sizePlusOne != 0)
                slot = (slot + 1) & mask;
            table[slot] = entry;
        }
        m_slots = std::move(table);
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    bool m_keepCopies = false;
    ByteArena m_copies;
};

/// An order number as the list shows it: upper case. Numbers are nearly always ASCII, which
/// is decoded and upper-cased in one pass.
QString UpperCaseNumber(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromUtf8(bytes).toUpper();
    }
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    for (const char c : bytes)
        *to++ = (c >= 'a' && c <= 'z') ? char16_t(c - 'a' + 'A') : char16_t(c);
    return out;
}

} // namespace

bool IsDeferredListField(int field)
{
    return field == ListedField::Contacts || field == ListedField::Address || field == ListedField::Text;
}

void DeferredValues::append(QByteArrayView value)
{
    // A plain block copy: this runs for three columns of every order found.
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    m_ends.push_back(qsizetype(m_bytes.size()));
}

QStringList DeferredValues::distinct() const
{
    QStringList values;
    DistinctBytes seen;
    qsizetype start = 0;
    for (const qsizetype end : m_ends) {
        const QByteArrayView value(m_bytes.data() + start, end - start);
        if (seen.insert(value, DistinctBytes::hashOf(value)))
            values.append(QString::fromUtf8(value));
        start = end;
    }
    return values;
}

QStringList OrderLists::valuesOf(int field) const
{
    const auto &waiting = deferred[size_t(field)];
    return waiting ? waiting->distinct() : values[size_t(field)];
}

OrderLists BuildOrderLists(RowStream &rows)
{
    OrderLists lists;
    // Read by column index and compared as raw bytes while the rows arrive: after login this
    // runs over the whole table. A value is decoded once, when first met; the deferred columns
    // are copied out as they come, since their lists are made later or never.
    const int numberColumn = rows.columnIndexOf(OrderTable.columnOf<&OrderHeader::OrderId>());
    const int deletedColumn = rows.columnIndexOf(OrderTable.columnOf<&OrderHeader::DeleteStatus>());
    std::array<int, ListedField::Count> columns{};
    std::array<std::shared_ptr<DeferredValues>, ListedField::Count> deferred;
    std::array<DistinctBytes, ListedField::Count> seen;
    std::vector<size_t> collected;
    for (int field = 0; field < ListedField::Count; ++field) {
        columns[size_t(field)] = rows.columnIndexOf(ListedFieldColumns()[size_t(field)]);
        if (IsDeferredListField(field)) {
            deferred[size_t(field)] = std::make_shared<DeferredValues>();
        } else {
            seen[size_t(field)].keepCopies();
            collected.push_back(size_t(field));
        }
    }
    while (rows.next()) {
        QString number = UpperCaseNumber(rows.bytesAt(numberColumn));
        if (rows.integerAt(deletedColumn) > 0)
            number += DeletedMark;
        lists.numbers.append(std::move(number));
        for (const size_t field : collected) {
            const QByteArrayView bytes = rows.bytesAt(columns[field]);
            if (seen[field].insert(bytes, DistinctBytes::hashOf(bytes)))
                lists.values[field].append(QString::fromUtf8(bytes));
        }
        for (size_t field = 0; field < size_t(ListedField::Count); ++field) {
            if (deferred[field])
                deferred[field]->append(rows.bytesAt(columns[field]));
        }
    }
    for (size_t field = 0; field < size_t(ListedField::Count); ++field)
        lists.deferred[field] = std::move(deferred[field]);
    return lists;
}

std::optional<QString> NewestListedEntry(const ResultSet &result)
{
    if (result.RowCount() == 0)
        return std::nullopt;
    QString entry = UpperCaseNumber(result.bytesAt(result.columnIndexOf(u"cOrderId"_s)));
    if (result.integerAt(result.columnIndexOf(u"cDeleteStatus"_s)) > 0)
        entry += DeletedMark;
    return entry;
}
