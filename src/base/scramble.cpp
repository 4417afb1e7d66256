/*
 * Turns each GBK byte of a password into two alphabet characters and back. Each byte gets a random
 * r from 0 to 5, and v = byte XOR r is stored as v % 62 and (v / 62) * 8 + r.
 */
#include "scramble.h"

#include <QRandomGenerator>

#include "base/texthelpers.h"

const char ScrambleAlphabet[63] = "Kq7XmB2vRdT9hLz4NcWf0PsGj6YkE1uAoH8iVb3MtZgQ5xCnFyDrUeJpIwSlOa";

namespace {

int alphabetIndex(QChar c)
{
    if (c.unicode() > 127)
        return -1;
    for (int i = 0; i < 62; ++i) {
        if (ScrambleAlphabet[i] == static_cast<char>(c.unicode()))
            return i;
    }
    return -1;
}

} // namespace

QString ScramblePassword(const QString &plain)
{
    const QByteArray bytes = ToGbk(plain);
    QString out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const int b = static_cast<unsigned char>(ch);
        const int r = static_cast<int>(QRandomGenerator::global()->bounded(6));
        const int v = b ^ r;
        out += QChar(ScrambleAlphabet[v % 62]);
        // Example: byte 65 with r 3 gives v 66, stored as indexes 4 and 11. Decoding 11 gives hi 1
        // and lo 3, and (62 + 4) XOR 3 is 65 again.
        out += QChar(ScrambleAlphabet[(v / 62) * 8 + r]);
    }
    return out;
}

QString UnscramblePassword(const QString &stored)
{
    QByteArray bytes;
    bytes.reserve(stored.size() / 2 + 1);
    for (qsizetype i = 0; i < stored.size(); i += 2) {
        const int i1 = alphabetIndex(stored[i]);
        const int i2 = i + 1 < stored.size() ? alphabetIndex(stored[i + 1]) : -1;
        const int hi = i2 / 8; // truncating division, as the format was defined
        const int lo = i2 - hi * 8;
        bytes += static_cast<char>(((hi * 62 + i1) & 0xFF) ^ (lo & 0xFF));
    }
    return FromGbk(bytes);
}
