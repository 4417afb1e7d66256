/*
 * Stores a row's cell texts as one QString in which each cell is two length units followed by its
 * characters, with m_count holding the number of cells. Appending grows the string in place.
 * Reading walks the lengths from the start, so the cost of view() grows with the cell index, while
 * toList() makes a single pass.
 */
#include "reportdata.h"

#include <QStringDecoder>

namespace {

// A cell's length goes before its characters as two UTF-16 units, low half first.
constexpr qsizetype LengthUnits = 2;

qsizetype readLength(const QChar *at)
{
    // A length of 70000 (0x11170) is stored as the units 0x1170 and 0x0001, and is read back by
    // joining the high unit, shifted by 16, with the low one.
    return qsizetype(at[0].unicode()) | (qsizetype(at[1].unicode()) << 16);
}

void writeLength(QChar *at, qsizetype length)
{
    at[0] = QChar(char16_t(length & 0xFFFF));
    at[1] = QChar(char16_t((length >> 16) & 0xFFFF));
}

} // namespace

ReportRowTexts::ReportRowTexts(const QStringList &texts)
{
    qsizetype characters = 0;
    for (const QString &text : texts)
        characters += text.size();
    reserve(texts.size(), characters);
    for (const QString &text : texts)
        append(text);
}

ReportRowTexts::ReportRowTexts(std::initializer_list<QString> texts)
{
    qsizetype characters = 0;
    for (const QString &text : texts)
        characters += text.size();
    reserve(qsizetype(texts.size()), characters);
    for (const QString &text : texts)
        append(text);
}

void ReportRowTexts::reserve(qsizetype cells, qsizetype characters)
{
    // Adds to the current size, so reserving room for further cells keeps the room already used by
    // existing cells.
    m_data.reserve(m_data.size() + cells * LengthUnits + characters);
}

ReportRowTexts &ReportRowTexts::append(QStringView text)
{
    const qsizetype at = m_data.size();
    m_data.resize(at + LengthUnits + text.size());
    QChar *data = m_data.data();
    writeLength(data + at, text.size());
    std::copy(text.begin(), text.end(), data + at + LengthUnits);
    ++m_count;
    return *this;
}

ReportRowTexts &ReportRowTexts::appendUtf8(QByteArrayView bytes)
{
    // Decoded in place: UTF-8 never takes fewer bytes than UTF-16 units.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const qsizetype at = m_data.size();
    // Room for the longest possible decoding is made first, then the string is cut back to what
    // the decoder wrote; the length is written only afterwards, because it is known only once
    // decoding is done.
    m_data.resize(at + LengthUnits + decoder.requiredSpace(bytes.size()));
    QChar *start = m_data.data() + at + LengthUnits;
    const QChar *end = decoder.appendToBuffer(start, bytes);
    const qsizetype length = end - start;
    m_data.resize(at + LengthUnits + length);
    writeLength(m_data.data() + at, length);
    ++m_count;
    return *this;
}

QStringView ReportRowTexts::view(qsizetype cell) const
{
    // A cell outside the row reads as an empty view.
    if (cell < 0 || cell >= m_count)
        return {};
    const QChar *data = m_data.constData();
    qsizetype at = 0;
    for (qsizetype i = 0; i < cell; ++i)
        at += LengthUnits + readLength(data + at);
    return QStringView(data + at + LengthUnits, readLength(data + at));
}

QStringList ReportRowTexts::toList() const
{
    QStringList list;
    list.reserve(m_count);
    const QChar *data = m_data.constData();
    qsizetype at = 0;
    for (int i = 0; i < m_count; ++i) {
        const qsizetype length = readLength(data + at);
        list << QString(data + at + LengthUnits, length);
        at += LengthUnits + length;
    }
    return list;
}
