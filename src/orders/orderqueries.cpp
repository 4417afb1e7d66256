#include "orderqueries.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "db/dbsession.h"
#include "db/sql.h"
#include "base/texthelpers.h"

using namespace Qt::StringLiterals;

namespace OrderSql {

QString NewestOrder()
{
    return u"SELECT * FROM House_TblOrderId ORDER BY cNo DESC LIMIT 1;"_s;
}

QString OrderByNumber(const DbSession &db, const QString &number)
{
    return Sql(db, u"SELECT * FROM House_TblOrderId WHERE cOrderId=%1;"_s, {number});
}

QString LinesForLoad(const DbSession &db, const QString &number)
{
    return Sql(db, u"SELECT * FROM House_TblOrderInfo WHERE cOrderId = %1 ORDER BY cNo ASC;"_s, {number});
}

QString FindOrders(const DbSession &db, const QString &text)
{
    return Sql(db, u"SELECT * FROM House_TblOrderId WHERE cOrderId LIKE %1"_s + LikeEscape(db) + u" ORDER BY cNo DESC;"_s,
               {LikeContains(text)});
}

QString InsertHeader(const DbSession &db, const OrderHeader &header, const QString &timestamp)
{
    return Sql(db,
               u"INSERT INTO House_TblOrderId (cOrderId, cProjectName,cProductName,cManufactor,cDateReg,cStatus,"
               "cOrderStatus,cClass,cContacts,cAddress,cColor,cHandle,cMakePeople,cNew,cInputPeople,cDateStrat,"
               "cText) VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,0,'',%14,%15);"_s,
               {header.OrderId, header.ProjectName, header.ProductName, header.Manufactor, header.DateReg,
                header.Status, QString::number(header.OrderStatus), QString::number(header.Class),
                header.Contacts, AddressForStorage(header.Address), header.Color, header.Handle,
                header.MakePeople, timestamp, NoteForStorage(header.Text)});
}

QString FindLine(const DbSession &db, const QString &number, const QString &itemId, const QString &itemName,
                 qint64 lineNo)
{
    return Sql(db,
               u"SELECT * FROM House_TblOrderInfo WHERE cOrderId=%1 AND cItemId=%2 AND cItemName=%3 AND cNo=%4;"_s,
               {number, itemId, itemName, lineNo});
}

QString DeleteLine(const DbSession &db, const QString &number, const QString &itemId, const QString &itemName,
                   qint64 lineNo)
{
    return Sql(db,
               u"DELETE FROM House_TblOrderInfo WHERE cOrderId=%1 AND cItemId=%2 AND cItemName=%3 AND cNo=%4;"_s,
               {number, itemId, itemName, lineNo});
}

} // namespace OrderSql

QString AddressForStorage(const QString &text)
{
    QString out = text;
    return out.remove(u"<br/>"_s);
}

QString NoteForStorage(const QString &text)
{
    QString out = text;
    out.replace(u"\r\n"_s, u"<br/>"_s);
    out.replace(u'\n', u"<br/>"_s);
    out.replace(u'\r', u"<br/>"_s);
    return out;
}

QString TextFromStorage(const QString &text)
{
    QString out = text;
    return out.replace(u"<br/>"_s, u"\r\n"_s);
}

OrderHeader ReadOrderHeader(const ResultSet &r)
{
    OrderHeader h;
    h.No = r.integer(u"cNo"_s);
    h.OrderId = r.text(u"cOrderId"_s);
    h.ProjectName = r.text(u"cProjectName"_s);
    h.ProductName = r.text(u"cProductName"_s);
    h.Manufactor = r.text(u"cManufactor"_s);
    h.DateReg = r.text(u"cDateReg"_s);
    h.Status = r.text(u"cStatus"_s);
    h.OrderStatus = int(r.integer(u"cOrderStatus"_s));
    h.Class = int(r.integer(u"cClass"_s));
    h.Contacts = r.text(u"cContacts"_s);
    h.Address = r.text(u"cAddress"_s);
    h.Color = r.text(u"cColor"_s);
    h.Handle = r.text(u"cHandle"_s);
    h.MakePeople = r.text(u"cMakePeople"_s);
    h.New = int(r.integer(u"cNew"_s));
    h.NewRole = r.text(u"cNewRole"_s);
    h.NewDate = r.text(u"cNewDate"_s);
    h.InputPeople = r.text(u"cInputPeople"_s);
    h.DateStrat = r.text(u"cDateStrat"_s);
    h.Text = r.text(u"cText"_s);
    h.DeleteStatus = int(r.integer(u"cDeleteStatus"_s));
    h.DelRole = r.text(u"cDelRole"_s);
    h.DelDate = r.text(u"cDelDate"_s);
    return h;
}

OrderLine ReadOrderLine(const ResultSet &r)
{
    OrderLine line;
    line.No = r.integer(u"cNo"_s);
    line.OrderId = r.text(u"cOrderId"_s);
    line.ItemId = r.text(u"cItemId"_s);
    line.ItemName = r.text(u"cItemName"_s);
    line.Thickness = r.number(u"cThickness"_s);
    line.Size = r.number(u"cSize"_s);
    line.ItemNum = r.integer(u"cItemNum"_s);
    line.AttachNum = r.integer(u"cAttachNum"_s);
    line.Weight = r.number(u"cWeight"_s);
    line.ToNum = r.integer(u"cToNum"_s);
    line.Text = r.text(u"cText"_s);
    return line;
}

const std::array<QString, ListedField::Count> ListedFieldColumns = {
    u"cProjectName"_s, u"cProductName"_s, u"cMakePeople"_s, u"cManufactor"_s, u"cDateReg"_s, u"cStatus"_s,
    u"cContacts"_s,    u"cHandle"_s,      u"cColor"_s,      u"cAddress"_s,    u"cText"_s,
};

namespace {

/// The distinct values of one column, seen as views into a stored result that outlives the
/// set: an open-addressing table whose slots hold the view itself and its hash, so that
/// probing past other values reads only the table, and a value seen before costs one hash
/// and one comparison and allocates nothing. Hashing is separate from inserting so that a
/// caller can hash a run of values first and have their slots fetched while it works.
class DistinctBytes
{
public:
    static quint64 hashOf(QByteArrayView value)
    {
        // Eight bytes at a time, each step multiplied through; the last step reads the last
        // eight bytes (overlapping the step before) or, for a short value, its bytes in two
        // overlapping halves, so that no step goes byte by byte.
        constexpr quint64 Multiplier = 0x9E3779B97F4A7C15ull;
        const auto mix = [](quint64 hash, quint64 chunk) {
            hash = (hash ^ chunk) * Multiplier;
            return hash ^ (hash >> 29);
        };
        const qsizetype size = value.size();
        const char *p = value.data();
        quint64 hash = quint64(size) * Multiplier;
        if (size >= 8) {
            qsizetype i = 0;
            for (; i + 8 < size; i += 8)
                hash = mix(hash, load64(p + i));
            hash = mix(hash, load64(p + size - 8));
        } else if (size >= 4) {
            hash = mix(hash, quint64(load32(p)) << 32 | load32(p + size - 4));
        } else if (size > 0) {
            const auto byte = [p](qsizetype i) { return quint64(static_cast<unsigned char>(p[i])); };
            hash = mix(hash, byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16);
        }
        return hash * Multiplier;
    }

    /// Asks the processor for the slot where a value of this hash is looked up first.
    void prefetch(quint64 hash) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[tagOf(hash) & (m_slots.size() - 1)]);
    }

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
                entry = {value.data(), size + 1, tag};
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

namespace {

/// The listed cells of one row, as they stand in the stored result.
using ListedCells = std::array<QByteArrayView, ListedField::Count>;

/// Collects the distinct values of each listed column in order of first appearance, decoding
/// a value once however many orders share it.
class ListedValues
{
public:
    /// Collects the columns marked in `fields` (all of them by default).
    explicit ListedValues(std::array<QStringList, ListedField::Count> &values, quint32 fields = ~0u)
        : m_values(values)
    {
        for (size_t field = 0; field < size_t(ListedField::Count); ++field) {
            if (fields & (1u << field))
                m_fields.push_back(field);
        }
    }

    /// Takes rows in order. Every cell of a run is hashed and its slot requested from memory
    /// first, then the run's values are looked up in row order, their slots by then at hand.
    void take(const ListedCells *rows, qsizetype count)
    {
        constexpr qsizetype Run = 16;
        std::array<std::array<quint64, Run>, ListedField::Count> hashes;
        for (qsizetype first = 0; first < count; first += Run) {
            const qsizetype n = std::min(Run, count - first);
            for (qsizetype r = 0; r < n; ++r) {
                for (const size_t field : m_fields) {
                    const quint64 hash = DistinctBytes::hashOf(rows[first + r][field]);
                    hashes[field][size_t(r)] = hash;
                    m_seen[field].prefetch(hash);
                }
            }
            for (const size_t field : m_fields) {
                for (qsizetype r = 0; r < n; ++r) {
                    const QByteArrayView bytes = rows[first + r][field];
                    if (m_seen[field].insert(bytes, hashes[field][size_t(r)]))
                        m_values[field].append(QString::fromUtf8(bytes));
                }
            }
        }
    }

private:
    std::array<QStringList, ListedField::Count> &m_values;
    std::vector<size_t> m_fields;
    std::array<DistinctBytes, ListedField::Count> m_seen;
};

} // namespace

OrderLists BuildOrderLists(ResultSet &result)
{
    OrderLists lists;
    const auto rows = qsizetype(result.RowCount());
    lists.numbers.reserve(rows);
    // Read by column index and compare raw bytes in place: after login this runs over the
    // whole table. The cells stay where the stored result holds them until it is freed.
    const int numberColumn = result.columnIndexOf(u"cOrderId"_s);
    const int deletedColumn = result.columnIndexOf(u"cDeleteStatus"_s);
    std::array<int, ListedField::Count> columns{};
    for (int field = 0; field < ListedField::Count; ++field)
        columns[size_t(field)] = result.columnIndexOf(ListedFieldColumns[size_t(field)]);
    const auto readRow = [&](ListedCells &cells) {
        QString number = UpperCaseNumber(result.bytesAt(numberColumn));
        if (result.integerAt(deletedColumn) > 0)
            number += DeletedMark;
        lists.numbers.append(std::move(number));
        for (size_t field = 0; field < size_t(ListedField::Count); ++field)
            cells[field] = result.bytesAt(columns[field]);
        result.NextRow();
    };

    // A few thousand orders are read in one go. Over more, the reading goes on beside a second
    // thread that collects the distinct values of the rows read so far; the reader collects
    // three columns itself (the contacts among them, nearly one text per order), which leaves
    // the two threads about the same work: the lists take about half the time they take on one
    // thread. The rows pass through a ring; the reader waits when it is a whole ring ahead.
    constexpr qsizetype Ring = 4096;
    if (rows <= Ring || std::thread::hardware_concurrency() < 2) {
        ListedValues values(lists.values);
        std::vector<ListedCells> cells(static_cast<size_t>(std::max<qsizetype>(rows, 0)));
        for (ListedCells &row : cells)
            readRow(row);
        values.take(cells.data(), rows);
        return lists;
    }
    constexpr quint32 ReaderFields =
        (1u << ListedField::Contacts) | (1u << ListedField::Handle) | (1u << ListedField::Color);
    ListedValues readerValues(lists.values, ReaderFields);
    ListedValues collectorValues(lists.values, ~ReaderFields);
    std::vector<ListedCells> ring(static_cast<size_t>(Ring));
    std::atomic<qsizetype> read{0};  ///< rows in the ring, counted from the first
    std::atomic<qsizetype> taken{0}; ///< rows the collector is done with
    std::thread collector([&] {
        qsizetype done = 0;
        while (done < rows) {
            const qsizetype ready = read.load(std::memory_order_acquire);
            if (ready == done) {
                std::this_thread::yield();
                continue;
            }
            // Up to the ring's end at most: the rows of one call lie side by side.
            const qsizetype count = std::min(ready - done, Ring - done % Ring);
            collectorValues.take(&ring[size_t(done % Ring)], count);
            done += count;
            taken.store(done, std::memory_order_release);
        }
    });
    // Batches never cross the ring's end (the ring holds a whole number of them).
    constexpr qsizetype Batch = 256;
    static_assert(Ring % Batch == 0);
    for (qsizetype first = 0; first < rows; first += Batch) {
        const qsizetype count = std::min(Batch, rows - first);
        while (first + count - taken.load(std::memory_order_acquire) > Ring)
            std::this_thread::yield();
        ListedCells *batch = &ring[size_t(first % Ring)];
        for (qsizetype r = 0; r < count; ++r)
            readRow(batch[r]);
        read.store(first + count, std::memory_order_release);
        // The collector only reads these rows; they stay until this thread writes the ring
        // over them a whole ring later.
        readerValues.take(batch, count);
    }
    collector.join();
    return lists;
}

QList<OrderLine> ReadOrderLines(ResultSet &result)
{
    QList<OrderLine> lines;
    const auto rows = qsizetype(result.RowCount());
    lines.reserve(rows);
    // By column index: an order may have thousands of lines.
    const auto column = [&result](const char16_t *name) { return result.columnIndexOf(QString::fromUtf16(name)); };
    const int no = column(u"cNo"), orderId = column(u"cOrderId"), itemId = column(u"cItemId"),
              itemName = column(u"cItemName"), thickness = column(u"cThickness"), size = column(u"cSize"),
              itemNum = column(u"cItemNum"), attachNum = column(u"cAttachNum"), weight = column(u"cWeight"),
              toNum = column(u"cToNum"), text = column(u"cText");
    const auto integer = [&result](int index) { return result.integerAt(index); };
    const auto number = [&result](int index) { return result.numberAt(index); };
    QByteArrayView previousOrderId;
    QString orderIdText;
    for (qsizetype i = 0; i < rows; ++i) {
        OrderLine line;
        line.No = integer(no);
        // Every line of an order carries the same number: decoded once, shared by the rest.
        const QByteArrayView orderIdBytes = result.bytesAt(orderId);
        if (i == 0 || orderIdBytes != previousOrderId)
            orderIdText = QString::fromUtf8(orderIdBytes);
        previousOrderId = orderIdBytes;
        line.OrderId = orderIdText;
        line.ItemId = result.textAt(itemId);
        line.ItemName = result.textAt(itemName);
        line.Thickness = number(thickness);
        line.Size = number(size);
        line.ItemNum = integer(itemNum);
        line.AttachNum = integer(attachNum);
        line.Weight = number(weight);
        line.ToNum = integer(toNum);
        line.Text = result.textAt(text);
        lines.append(std::move(line));
        result.NextRow();
    }
    return lines;
}
