/*
 * Writes a cell's content as text on each read: numbers are formatted from their stored bits, and
 * an integer comes after any prefix.
 */
#include "cellcontent.h"

#include "base/texthelpers.h"

QString CellContent::text() const
{
    switch (m_kind) {
    case Kind::Text:
        break;
    case Kind::Integer:
        return m_text.isEmpty() ? FormatNumber(std::bit_cast<qint64>(m_bits))
                                : m_text + FormatNumber(std::bit_cast<qint64>(m_bits));
    case Kind::Real:
        return FormatNumber(std::bit_cast<double>(m_bits));
    }
    return m_text;
}
