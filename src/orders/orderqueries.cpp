/*
 * Builds the statement texts for order headers and lines, splicing every value through Sql(), and
 * reads results back into OrderHeader and OrderLine. AddressForStorage, NoteForStorage and
 * TextFromStorage convert the address and note between screen form and stored form, where line
 * breaks are "<br/>". ReadLoadedLines reads streamed House_TblOrderInfo rows. It resolves each
 * column's index once, before the first row. Then, per row, texts and reals go through a SeenCells
 * table per column, so repeated cell bytes are decoded once and shared, while integers are parsed
 * directly by ReadNumberCell.
 */
#include "orderqueries.h"

#include <array>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/bytehash.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "base/texthelpers.h"
#include "orders/ordertables.h"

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
    // The escape clause from LikeEscape(db) follows the pattern parameter directly, before the
    // ORDER BY.
    return Sql(db, u"SELECT * FROM House_TblOrderId WHERE cOrderId LIKE %1"_s + LikeEscape(db) + u" ORDER BY cNo DESC;"_s,
               {LikeContains(text)});
}

QString InsertHeader(const DbSession &db, const OrderHeader &header, const QString &timestamp)
{
    // A new order starts unreviewed, undeleted and with nobody as its input clerk.
    OrderHeader stored;
    // Only these members are copied into a default-constructed header, so every member not named
    // here keeps OrderHeader's default rather than the value in `header`.
    stored.OrderId = header.OrderId;
    stored.ProjectName = header.ProjectName;
    stored.ProductName = header.ProductName;
    stored.Manufactor = header.Manufactor;
    stored.DateReg = header.DateReg;
    stored.Status = header.Status;
    stored.OrderStatus = header.OrderStatus;
    stored.Class = header.Class;
    stored.Contacts = header.Contacts;
    // The address loses its "<br/>" marks while the note's line breaks become "<br/>", the same
    // conversions StoreHeaderChanges applies.
    stored.Address = AddressForStorage(header.Address);
    stored.Color = header.Color;
    stored.Handle = header.Handle;
    stored.MakePeople = header.MakePeople;
    stored.DateStrat = timestamp;
    stored.Text = NoteForStorage(header.Text);
    // Built once on the first call: the insert names every OrderTable column except these six, so
    // whatever `stored` holds for them is never sent.
    static const QStringList columns = OrderTable.columnsExcept(
        {u"cNo"_s, u"cNewRole"_s, u"cNewDate"_s, u"cDeleteStatus"_s, u"cDelRole"_s, u"cDelDate"_s});
    return OrderTable.insert(db, stored, columns);
}

QString StoreReview(const DbSession &db, const QString &number, int state, const QString &reviewer,
                    const QString &timestamp, bool completing)
{
    // Both variants take the same four values in the same order; only the completing one adds
    // cStatus=1.
    return completing
               ? Sql(db, u"UPDATE House_TblOrderId SET cNew=%1,cNewRole=%2,cNewDate=%3,cStatus=1 WHERE cOrderId=%4;"_s,
                     {state, reviewer, timestamp, number})
               : Sql(db, u"UPDATE House_TblOrderId SET cNew=%1,cNewRole=%2,cNewDate=%3 WHERE cOrderId=%4;"_s,
                     {state, reviewer, timestamp, number});
}

QString StoreOrderStatus(const DbSession &db, const QString &number, int status)
{
    return Sql(db, u"UPDATE House_TblOrderId SET cOrderStatus=%1 WHERE cOrderId=%2;"_s, {status, number});
}

QString StoreHeaderChanges(const DbSession &db, const QString &number, const OrderHeader &header)
{
    // These are the thirteen columns written; cOrderId is not among them, so the order's number is
    // only matched by the WHERE clause and never changed.
    static const QStringList changed = {u"cProjectName"_s, u"cProductName"_s, u"cManufactor"_s, u"cDateReg"_s,
                                        u"cStatus"_s,      u"cOrderStatus"_s, u"cClass"_s,      u"cContacts"_s,
                                        u"cAddress"_s,     u"cColor"_s,       u"cHandle"_s,     u"cMakePeople"_s,
                                        u"cText"_s};
    OrderHeader stored = header;
    stored.Address = AddressForStorage(header.Address);
    stored.Text = NoteForStorage(header.Text);
    return u"UPDATE "_s + OrderTable.name() + u" SET "_s + OrderTable.assignments(db, stored, changed)
           + Sql(db, u" WHERE cOrderId=%1;"_s, {number});
}

QString ArrivedLines(const DbSession &db, const QString &number, qint64 lineNo, const QString &itemName,
                     const QString &itemId, double size)
{
    return Sql(db,
               u"SELECT * FROM House_TblOrderInfo WHERE cOrderId=%1 AND cNo=%2 AND cItemName=%3 AND cItemId=%4 "
               "AND cSize=%5;"_s,
               {number, lineNo, itemName, itemId, size});
}

QString FindLine(const DbSession &db, const QString &number, const QString &itemId, const QString &itemName,
                 qint64 lineNo)
{
    return Sql(db,
               u"SELECT * FROM House_TblOrderInfo WHERE cOrderId=%1 AND cItemId=%2 AND cItemName=%3 AND cNo=%4;"_s,
               {number, itemId, itemName, lineNo});
}

// Uses the same four conditions as FindLine, so it removes exactly the rows FindLine returns for
// the same arguments.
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
    // Example: "A<br/>B" becomes "AB"; CR and LF characters are left untouched.
    return out.remove(u"<br/>"_s);
}

QString NoteForStorage(const QString &text)
{
    QString out = text;
    // CR LF must go first: replacing the lone LF and CR first would turn "a\r\nb" into
    // "a<br/><br/>b" instead of "a<br/>b".
    out.replace(u"\r\n"_s, u"<br/>"_s);
    out.replace(u'\n', u"<br/>"_s);
    out.replace(u'\r', u"<br/>"_s);
    return out;
}

QString TextFromStorage(const QString &text)
{
    QString out = text;
    // Example: a note typed as "a\nb" is stored as "a<br/>b" and comes back as "a\r\nb".
    return out.replace(u"<br/>"_s, u"\r\n"_s);
}

OrderHeader ReadOrderHeader(const ResultSet &result)
{
    return OrderTable.read(result);
}

QList<OrderLine> ReadOrderLines(ResultSet &result)
{
    return OrderLineTable.readAll(result);
}

namespace {

/// The cells of one column met so far, by their bytes: an order's lines repeat their profiles,
/// sizes and quantities, and a cell met before is shared instead of decoded and allocated
/// again. An open-addressing table that grows with the distinct cells; the bytes of each
/// distinct cell are kept in blocks of its own, since the rows' bytes go as the rows arrive.
template<typename Entry>
class SeenCells
{
public:
    /// The entry of `bytes`, made by `make(bytes)` the first time the bytes are met.
    template<typename Make>
    const Entry &get(QByteArrayView bytes, Make make)
    {
        // Keeps the table at most half full, so probing always finds a free slot. The first call
        // grows the empty table to 32 slots, and later sizes stay powers of two, so `mask` works.
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const size_t hash = hashOf(bytes);
        const size_t mask = m_slots.size() - 1;
        // Linear probing: a slot holding other bytes sends the search on to the next slot,
        // wrapping at the end.
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (!slot.used) {
                // The bytes are copied into m_copies because the row's own bytes go when the next
                // row arrives; the slot's view points at the copy.
                slot = {m_copies.keep(bytes), hash, true, make(bytes)};
                ++m_count;
                // The reference points into m_slots and lasts only until the next grow, so callers
                // copy the entry at once.
                return slot.entry;
            }
            // The stored hash and size are checked before comparing bytes; an empty view skips
            // memcmp, since its data pointer may be null.
            if (slot.hash == hash && slot.bytes.size() == bytes.size()
                && (bytes.isEmpty() || std::memcmp(slot.bytes.data(), bytes.data(), size_t(bytes.size())) == 0))
                return slot.entry;
        }
    }

private:
    struct Slot
    {
        QByteArrayView bytes;
        size_t hash = 0;
        bool used = false;
        Entry entry{};
    };

    static size_t hashOf(QByteArrayView bytes) { return size_t(HashBytes(bytes)); }

    void grow()
    {
        // The stored hashes are reused, so no bytes are hashed again, and the arena is untouched,
        // so every slot's view stays valid after the move.
        std::vector<Slot> table(std::max<size_t>(32, m_slots.size() * 2));
        const size_t mask = table.size() - 1;
        for (Slot &slot : m_slots) {
            if (!slot.used)
                continue;
            size_t i = slot.hash & mask;
            while (table[i].used)
                i = (i + 1) & mask;
            table[i] = std::move(slot);
        }
        m_slots = std::move(table);
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    ByteArena m_copies; ///< the bytes of each distinct cell
};

/// The value of a number cell, as the rows are read everywhere else (ResultSet::integerAt /
/// numberAt): the leading number of the text, 0 for NULL.
template<typename T>
T ReadNumberCell(QByteArrayView bytes)
{
    // At most 18 digits cannot overflow qint64, whose limit has 19 digits. Example: "-42" gives
    // -42. "12.5", a lone "-", empty bytes or 19 digits leave the fast path and fall to the
    // general reading below.
    if constexpr (std::is_same_v<T, qint64>) {
        // The form the server sends integers in, an optional "-" and up to 18 digits, is read
        // here, which costs less than looking the cell up.
        const char *p = bytes.data();
        const char *const end = p + bytes.size();
        const bool negative = p < end && *p == '-';
        if (negative)
            ++p;
        if (p < end && end - p <= 18) {
            qint64 value = 0;
            for (; p < end && unsigned(*p - '0') < 10; ++p)
                value = value * 10 + (*p - '0');
            if (p == end)
                return negative ? -value : value;
        }
    }
    T value{};
    if (ReadNumberAsShown(bytes, value)) // the common form, read without decoding the text
        return value;
    // Only reached for cells neither quick reading accepts; the text is decoded and its leading
    // number taken.
    const QString text = QString::fromUtf8(bytes);
    if constexpr (std::is_same_v<T, qint64>)
        return ReadLeadingInt(text);
    else
        return ReadLeadingNumber(text);
}

} // namespace

QList<OrderLine> ReadLoadedLines(RowStream &rows)
{
    enum Column { No, OrderId, ItemId, ItemName, Thickness, Size, ItemNum, AttachNum, Weight, ToNum, Text, Count };
    static const std::array<QString, Count> names = {
        OrderLineTable.columnOf<&OrderLine::No>(),        OrderLineTable.columnOf<&OrderLine::OrderId>(),
        OrderLineTable.columnOf<&OrderLine::ItemId>(),    OrderLineTable.columnOf<&OrderLine::ItemName>(),
        OrderLineTable.columnOf<&OrderLine::Thickness>(), OrderLineTable.columnOf<&OrderLine::Size>(),
        OrderLineTable.columnOf<&OrderLine::ItemNum>(),   OrderLineTable.columnOf<&OrderLine::AttachNum>(),
        OrderLineTable.columnOf<&OrderLine::Weight>(),    OrderLineTable.columnOf<&OrderLine::ToNum>(),
        OrderLineTable.columnOf<&OrderLine::Text>(),
    };
    // A name that columnIndexOf does not resolve to an index of 0 or more is skipped by the
    // lambdas below, leaving that field at its default in every line.
    std::array<int, Count> index{};
    for (int c = 0; c < Count; ++c)
        index[size_t(c)] = rows.columnIndexOf(names[size_t(c)]);

    // Texts and reals go through one table per column (a text met in one column says nothing of
    // another); integers are read straight away.
    std::array<SeenCells<QString>, 4> texts;
    // Text tables 0 to 3 are OrderId, ItemId, ItemName and Text; real tables 0 to 2 are Thickness,
    // Size and Weight, as the calls in the loop assign them.
    std::array<SeenCells<double>, 3> reals;
    const auto decode = [](QByteArrayView bytes) { return QString::fromUtf8(bytes); };
    const auto text = [&](int column, int table, QString &to) {
        if (index[size_t(column)] >= 0)
            to = texts[size_t(table)].get(rows.bytesAt(index[size_t(column)]), decode);
    };
    const auto real = [&](int column, int table, double &value) {
        if (index[size_t(column)] >= 0)
            value = reals[size_t(table)].get(rows.bytesAt(index[size_t(column)]), ReadNumberCell<double>);
    };
    const auto integer = [&](int column, qint64 &value) {
        if (index[size_t(column)] >= 0)
            value = ReadNumberCell<qint64>(rows.bytesAt(index[size_t(column)]));
    };

    QList<OrderLine> lines;
    while (rows.next()) {
        // Each line is built in place in the list, and its fields are filled from the current row
        // before next() moves on.
        OrderLine &l = lines.emplace_back();
        integer(No, l.No);
        text(OrderId, 0, l.OrderId);
        text(ItemId, 1, l.ItemId);
        text(ItemName, 2, l.ItemName);
        text(Text, 3, l.Text);
        real(Thickness, 0, l.Thickness);
        real(Size, 1, l.Size);
        real(Weight, 2, l.Weight);
        integer(ItemNum, l.ItemNum);
        integer(AttachNum, l.AttachNum);
        integer(ToNum, l.ToNum);
    }
    return lines;
}
