/*
 * Gives each SqlType kind the type name the server uses, and implements RowCells, which maps the
 * requested column names to result indexes once at construction. It also remembers the last text
 * decoded in each column, so that repeated texts are not decoded again.
 */
#include "table.h"

using namespace Qt::StringLiterals;

QString SqlType::dataType() const
{
    switch (kind) {
    case Int:
        return u"int"_s;
    case BigInt:
        return u"bigint"_s;
    case Double:
        return u"double"_s;
    case Varchar:
        return u"varchar"_s;
    case Text:
        return u"text"_s;
    case MediumText:
        return u"mediumtext"_s;
    }
    return {};
}

RowCells::RowCells(const ResultSet &result, const QStringList &columns)
    : m_result(result)
    , m_last(size_t(columns.size()))
{
    m_index.reserve(size_t(columns.size()));
    for (const QString &column : columns)
        m_index.push_back(result.columnIndexOf(column));
}

QString RowCells::text(int column) const
{
    const QByteArrayView bytes = m_result.bytesAt(m_index[size_t(column)]);
    // The comparison is by content. For example, an order number repeated on ten consecutive lines
    // is decoded from UTF-8 only on the first of them, and the nine lines after it share that
    // QString.
    auto &[lastBytes, lastText] = m_last[size_t(column)];
    // The cell's bytes stay in the stored result, so the view of the row before is still good.
    if (bytes != lastBytes) {
        lastText = QString::fromUtf8(bytes);
        lastBytes = bytes;
    }
    return lastText;
}
