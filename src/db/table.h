#pragma once

#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include "db/dbsession.h"
#include "db/sql.h"

// A table declared once: its name and its columns in the order sql/schema.sql creates them, each
// with its SQL type and the field of the row struct that holds it. Rows are read by column name
// (whatever the order of the SELECT), and INSERT and UPDATE texts and column lists are made
// from the declaration, so a column added to the schema is one line here.

/// A column's SQL type as the schema declares it (the kind and, for VARCHAR, the length).
struct SqlType
{
    enum Kind { Int, BigInt, Double, Varchar, Text, MediumText };
    Kind kind = Int;
    int length = 0; ///< VARCHAR's length; 0 for the other kinds

    /// As the server names it in information_schema.COLUMNS.DATA_TYPE ("int", "varchar", …).
    QString dataType() const;
    bool isText() const { return kind == Varchar || kind == Text || kind == MediumText; }
    bool isInteger() const { return kind == Int || kind == BigInt; }
};

/// The types of a declaration: `ColumnType::Int`, `ColumnType::Varchar(191)`, …
namespace ColumnType {
inline constexpr SqlType Int{SqlType::Int};
inline constexpr SqlType BigInt{SqlType::BigInt};
inline constexpr SqlType Double{SqlType::Double};
inline constexpr SqlType Text{SqlType::Text};
inline constexpr SqlType MediumText{SqlType::MediumText};
constexpr SqlType Varchar(int length) { return {SqlType::Varchar, length}; }
} // namespace ColumnType

/// The cells of the current row of a result, found once by column name for a list of columns,
/// read by the column's position in that list. A text equal to the row before's (an order's
/// lines all carry its number) is shared instead of decoded again.
class RowCells final
{
public:
    RowCells(const ResultSet &result, const QStringList &columns);

    bool has(int column) const { return m_index[size_t(column)] >= 0; }
    QString text(int column) const;
    qint64 integer(int column) const { return m_result.integerAt(m_index[size_t(column)]); }
    double number(int column) const { return m_result.numberAt(m_index[size_t(column)]); }

private:
    const ResultSet &m_result;
    std::vector<int> m_index;
    mutable std::vector<std::pair<QByteArrayView, QString>> m_last; ///< per column: the last text read
};

/// The kind of C++ field a column is read into.
enum class FieldKind { Text, Integer, Real, None };

/// How a column reaches its row field: read from a cell, written as a statement value.
template <typename Row>
struct FieldAccess
{
    FieldKind kind = FieldKind::None;
    void (*read)(Row &row, const RowCells &cells, int column) = nullptr;
    SqlArg (*value)(const Row &row) = nullptr;
    QString (*plain)(const Row &row) = nullptr; ///< the value as text, unquoted
};

namespace TableDetail {
template <typename T>
struct MemberOf;
template <typename C, typename T>
struct MemberOf<T C::*>
{
    using Class = C;
    using Type = T;
};

template <typename T>
constexpr FieldKind KindOf()
{
    if constexpr (std::is_same_v<T, QString>)
        return FieldKind::Text;
    else if constexpr (std::is_floating_point_v<T>)
        return FieldKind::Real;
    else
        return FieldKind::Integer;
}

template <typename T>
void Store(T &field, const RowCells &cells, int column)
{
    if (!cells.has(column))
        return;
    if constexpr (std::is_same_v<T, QString>)
        field = cells.text(column);
    else if constexpr (std::is_floating_point_v<T>)
        field = cells.number(column);
    else
        field = T(cells.integer(column));
}

template <typename T>
SqlArg Value(const T &field)
{
    if constexpr (std::is_same_v<T, QString> || std::is_floating_point_v<T>)
        return SqlArg(field);
    else
        return SqlArg(qint64(field));
}

template <typename T>
QString Plain(const T &field)
{
    if constexpr (std::is_same_v<T, QString>)
        return field;
    else
        return QString::number(field);
}
} // namespace TableDetail

/// The row field `Member` (a pointer to a data member) as a column's field.
template <auto Member>
constexpr auto FieldOf()
{
    using Row = typename TableDetail::MemberOf<decltype(Member)>::Class;
    using T = typename TableDetail::MemberOf<decltype(Member)>::Type;
    return FieldAccess<Row>{TableDetail::KindOf<T>(),
                            [](Row &row, const RowCells &cells, int column) { TableDetail::Store(row.*Member, cells, column); },
                            [](const Row &row) { return TableDetail::Value(row.*Member); },
                            [](const Row &row) { return TableDetail::Plain(row.*Member); }};
}

/// Element `Index` of the array field `Member` as a column's field.
template <auto Member, int Index>
constexpr auto ArrayFieldOf()
{
    using Row = typename TableDetail::MemberOf<decltype(Member)>::Class;
    using T = std::remove_extent_t<typename TableDetail::MemberOf<decltype(Member)>::Type>;
    return FieldAccess<Row>{TableDetail::KindOf<T>(),
                            [](Row &row, const RowCells &cells, int column) {
                                TableDetail::Store((row.*Member)[Index], cells, column);
                            },
                            [](const Row &row) { return TableDetail::Value((row.*Member)[Index]); },
                            [](const Row &row) { return TableDetail::Plain((row.*Member)[Index]); }};
}

/// One declared column, without its row type: what the schema test compares.
struct ColumnDeclaration
{
    QString name;
    SqlType type;
    FieldKind field = FieldKind::None;
};

/// A table's name and its columns in schema order.
struct TableDeclaration
{
    QString name;
    std::vector<ColumnDeclaration> columns;
};

template <typename Row>
class Table final
{
public:
    struct Column
    {
        QString name;
        SqlType type;
        FieldAccess<Row> field;
    };

    Table(QString name, std::initializer_list<Column> columns)
        : m_name(std::move(name))
        , m_columns(columns)
    {
        for (const Column &c : m_columns)
            m_names << c.name;
    }

    const QString &name() const { return m_name; }
    const std::vector<Column> &columns() const { return m_columns; }
    /// Every column name, in schema order.
    const QStringList &columnNames() const { return m_names; }

    /// The column that holds `Member` (empty when none does).
    template <auto Member>
    QString columnOf() const
    {
        const auto wanted = FieldOf<Member>();
        for (const Column &c : m_columns) {
            if (c.field.read == wanted.read)
                return c.name;
        }
        return {};
    }

    /// Every column but those named, in schema order.
    QStringList columnsExcept(const QStringList &left) const
    {
        QStringList names;
        for (const QString &n : m_names) {
            if (!left.contains(n))
                names << n;
        }
        return names;
    }

    /// Reads the rows of one result: finds the columns once, then each row by position.
    class Reader
    {
    public:
        Reader(const Table &table, const ResultSet &result)
            : m_table(table)
            , m_cells(result, table.m_names)
        {
        }
        /// The current row; a column the result lacks leaves its field as the struct's default.
        Row read() const
        {
            Row row{};
            for (int i = 0; i < int(m_table.m_columns.size()); ++i) {
                if (const auto read = m_table.m_columns[size_t(i)].field.read)
                    read(row, m_cells, i);
            }
            return row;
        }

    private:
        const Table &m_table;
        RowCells m_cells;
    };

    /// The current row of `result`.
    Row read(const ResultSet &result) const { return Reader(*this, result).read(); }

    /// Every row of `result` from the cursor on.
    QList<Row> readAll(ResultSet &result) const
    {
        QList<Row> rows;
        const auto count = qsizetype(result.RowCount());
        rows.reserve(count);
        const Reader reader(*this, result);
        for (qsizetype i = 0; i < count; ++i) {
            rows.append(reader.read());
            result.NextRow();
        }
        return rows;
    }

    /// "INSERT INTO <table> (a,b,…) VALUES (…);" with the row's values of the columns named.
    QString insert(const DbSession &db, const Row &row, const QStringList &columns) const
    {
        QString sql = QStringLiteral("INSERT INTO ") + m_name + QStringLiteral(" (") + columns.join(u',') + QStringLiteral(") VALUES (");
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i)
                sql += u',';
            sql += valueOf(db, row, columns[i]);
        }
        return sql + QStringLiteral(");");
    }

    /// "a=…, b=…" with the row's values of the columns named (the SET list of an UPDATE).
    QString assignments(const DbSession &db, const Row &row, const QStringList &columns) const
    {
        QString sql;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i)
                sql += QStringLiteral(", ");
            sql += columns[i] + u'=' + valueOf(db, row, columns[i]);
        }
        return sql;
    }

    /// The row's values of the columns named as plain texts (numbers written out), for showing.
    QStringList plainValues(const Row &row, const QStringList &columns) const
    {
        QStringList values;
        for (const QString &name : columns) {
            const Column *c = find(name);
            values << (c && c->field.plain ? c->field.plain(row) : QString());
        }
        return values;
    }

    /// The row's value of one column as a literal.
    QString valueOf(const DbSession &db, const Row &row, const QString &column) const
    {
        const Column *c = find(column);
        return c && c->field.value ? c->field.value(row).render(db) : QStringLiteral("NULL");
    }

    TableDeclaration declaration() const
    {
        TableDeclaration d{m_name, {}};
        for (const Column &c : m_columns)
            d.columns.push_back({c.name, c.type, c.field.kind});
        return d;
    }

private:
    const Column *find(const QString &name) const
    {
        for (const Column &c : m_columns) {
            if (c.name == name)
                return &c;
        }
        return nullptr;
    }

    QString m_name;
    std::vector<Column> m_columns;
    QStringList m_names;
};
