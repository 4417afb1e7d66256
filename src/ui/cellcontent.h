#pragma once

#include <bit>

#include <QString>

/// What a cell holds: a text, or a number that the cell writes as FormatNumber does whenever its
/// text is read. A grid of thousands of loaded rows holds its numbers so: only the few dozen cells
/// on screen are ever written out, and a number takes no allocation to hold or to let go.
class CellContent
{
public:
    CellContent() = default;
    CellContent(const QString &text) : m_text(text) {}
    CellContent(QString &&text) : m_text(std::move(text)) {}
    /// An integer, after `prefix` when one is given (the prefix is shared, not copied).
    static CellContent integer(qint64 value, const QString &prefix = {})
    {
        CellContent content(Kind::Integer, std::bit_cast<quint64>(value));
        content.m_text = prefix;
        return content;
    }
    static CellContent real(double value) { return CellContent(Kind::Real, std::bit_cast<quint64>(value)); }

    /// The text the cell shows.
    QString text() const;

private:
    enum class Kind : quint8 { Text, Integer, Real };
    CellContent(Kind kind, quint64 bits) : m_bits(bits), m_kind(kind) {}

    QString m_text;      ///< the text, or what an integer follows
    quint64 m_bits = 0;  ///< the number's bits
    Kind m_kind = Kind::Text;
};
