#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include <QByteArrayView>
#include <QtGlobal>

/// A quick hash of a short run of bytes (a cell of a result) for tables of distinct values:
/// eight bytes at a time, each step multiplied through; the last step reads the last eight
/// bytes (overlapping the step before) or, for a short value, its bytes in two overlapping
/// halves, so that no step goes byte by byte. Not for anything an attacker could aim at.
inline quint64 HashBytes(QByteArrayView value)
{
    constexpr quint64 Multiplier = 0x9E3779B97F4A7C15ull;
    const auto mix = [](quint64 hash, quint64 chunk) {
        hash = (hash ^ chunk) * Multiplier;
        return hash ^ (hash >> 29);
    };
    const auto load64 = [](const char *p) {
        quint64 chunk;
        std::memcpy(&chunk, p, 8);
        return chunk;
    };
    const auto load32 = [](const char *p) {
        quint32 chunk;
        std::memcpy(&chunk, p, 4);
        return chunk;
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

/// Copies of short byte runs that live as long as the arena: packed into blocks, a long one in
/// a block of its own. For tables of distinct values whose source bytes go (rows read as they
/// arrive).
class ByteArena final
{
public:
    /// A copy of the bytes (an empty view for empty bytes).
    QByteArrayView keep(QByteArrayView bytes)
    {
        constexpr size_t BlockSize = 16384;
        const auto size = size_t(bytes.size());
        if (size == 0)
            return {};
        char *to = nullptr;
        if (size > BlockSize / 4) {
            to = m_long.emplace_back(std::make_unique<char[]>(size)).get();
        } else {
            if (m_blocks.empty() || m_used + size > BlockSize) {
                m_blocks.push_back(std::make_unique<char[]>(BlockSize));
                m_used = 0;
            }
            to = m_blocks.back().get() + m_used;
            m_used += size;
        }
        std::memcpy(to, bytes.data(), size);
        return {to, bytes.size()};
    }

private:
    std::vector<std::unique_ptr<char[]>> m_blocks; ///< the last one is being filled
    size_t m_used = 0;                             ///< bytes used of the last block
    std::vector<std::unique_ptr<char[]>> m_long;
};
