/*
 * Writes a sheet as a PDF through QPdfWriter, then rewrites the ToUnicode maps of its Type0 fonts
 * so that copied or searched text reads as the characters the sheet shows. WriteSheetPdf paints
 * into a memory buffer, collects the shown texts with SheetShownTexts and hands both to
 * CorrectPdfTextMaps. That function reads the xref table, finds the font and content objects by
 * their heads and records the codes each font draws. It then rebuilds each map from Qt's own map
 * plus the sheet's characters and glyphs, and splices the new map objects in with a regenerated
 * xref table. When any part of the structure cannot be read, it returns the input bytes unchanged.
 */
#include "sheetpdf.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include <QBuffer>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

// The Unicode replacement character, given to codes that no shown character can be matched to.
constexpr char32_t Replacement = 0xFFFD;

// --- the PDF as Qt's writer lays it out: numbered objects, one classic xref table, a trailer ---

struct PdfFile
{
    QByteArray bytes;
    // Byte offset of the "xref" keyword, read from the last startxref.
    qsizetype xrefOffset = -1;
    QList<qsizetype> offsets; ///< per object number; -1 for free entries
};

// Accepts only a classic xref table whose first subsection starts at object 0 and holds 20-byte
// entries; anything else gives nothing, and the caller then keeps the file as it is.
std::optional<PdfFile> ReadPdfStructure(const QByteArray &bytes)
{
    PdfFile pdf;
    pdf.bytes = bytes;
    // Searched from the end, because startxref sits just before the end marker; the 9 skips the
    // keyword itself.
    const qsizetype start = bytes.lastIndexOf("startxref");
    if (start < 0)
        return std::nullopt;
    bool ok = false;
    // Takes up to 24 bytes after the keyword and keeps the first line, so "\n1234\n%%EOF" gives
    // 1234.
    pdf.xrefOffset = bytes.mid(start + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    // The offset must fall inside the file and land on the word xref.
    if (!ok || pdf.xrefOffset <= 0 || pdf.xrefOffset >= bytes.size() || !bytes.mid(pdf.xrefOffset).startsWith("xref"))
        return std::nullopt;
    // The line after "xref" holds the subsection header "0 N"; pos is 0 when no line break
    // follows, which the check below rejects.
    qsizetype pos = bytes.indexOf('\n', pdf.xrefOffset) + 1;
    const qsizetype lineEnd = bytes.indexOf('\n', pos);
    const QList<QByteArray> section = bytes.mid(pos, lineEnd - pos).trimmed().split(' ');
    if (pos <= 0 || lineEnd < 0 || section.size() != 2 || section[0] != "0")
        return std::nullopt;
    const int count = section[1].toInt(&ok);
    if (!ok || count <= 0)
        return std::nullopt;
    pos = lineEnd + 1;
    // Each entry is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space,
    // the type letter at byte 17 and a two-byte line end.
    for (int i = 0; i < count; ++i, pos += 20) {
        const QByteArray entry = bytes.mid(pos, 20);
        if (entry.size() != 20)
            return std::nullopt;
        // Only the offset is read; the generation number is ignored.
        const qsizetype offset = entry.left(10).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // The list index is the object number, and free entries become -1 so that later lookups
        // treat them as absent.
        pdf.offsets.append(entry[17] == 'n' ? offset : -1);
    }
    return pdf;
}

/// The dictionary part of object k (up to its stream or its end).
QByteArray ObjectHead(const PdfFile &pdf, int k)
{
    // value() also turns an object number past the table into -1.
    const qsizetype offset = pdf.offsets.value(k, -1);
    if (offset < 0)
        return {};
    qsizetype end = pdf.bytes.indexOf("endobj", offset);
    // A stream object's head ends at its "stream" keyword; any other object's head ends at endobj.
    const qsizetype stream = pdf.bytes.indexOf("stream\n", offset);
    if (stream >= 0 && (end < 0 || stream < end))
        end = stream;
    return end < 0 ? QByteArray() : pdf.bytes.mid(offset, end - offset);
}

/// The data of stream object k, inflated when it is compressed.
QByteArray StreamData(const PdfFile &pdf, int k)
{
    const QByteArray head = ObjectHead(pdf, k);
    // Length is either given directly or as an indirect reference such as "/Length 12 0 R"; in the
    // latter case the number is read from that object's body.
    static const QRegularExpression lengthPattern(u"/Length (\\d+)( 0 R)?"_s);
    const QRegularExpressionMatch length = lengthPattern.match(QString::fromLatin1(head));
    if (!length.hasMatch())
        return {};
    qsizetype size = length.captured(1).toLongLong();
    if (!length.captured(2).isEmpty()) {
        const QByteArray value = ObjectHead(pdf, int(size));
        // Skips past "N 0 obj" and reads the integer that follows.
        size = value.mid(value.indexOf("obj") + 3).trimmed().toLongLong();
    }
    // The stream data starts after the head plus the 7 bytes of "stream\n".
    const qsizetype data = pdf.offsets[k] + head.size() + 7;
    // A zero, negative or overlong length gives an empty stream.
    if (size <= 0 || data + size > pdf.bytes.size())
        return {};
    const QByteArray raw = pdf.bytes.mid(data, size);
    if (!head.contains("/FlateDecode"))
        return raw;
    // qUncompress reads a zlib stream behind a big-endian size hint; it grows past a short hint.
    QByteArray framed(4, '\0');
    // The hint is eight times the compressed size, capped at 64 MiB and written high byte first;
    // 1000 raw bytes give a hint of 8000.
    const quint32 hint = quint32(std::min<qsizetype>(raw.size() * 8, 64 * 1024 * 1024));
    for (int i = 0; i < 4; ++i)
        framed[i] = char((hint >> (24 - 8 * i)) & 0xff);
    return qUncompress(framed + raw);
}

// --- fonts -------------------------------------------------------------------------------------

QString PostScriptName(const QRawFont &font)
{
    // Reads the PostScript name (name ID 6) from the font's "name" table. u16 returns 0 past the
    // table's end, so a missing table yields no records and an empty name.
    const QByteArray table = font.fontTable("name");
    const auto u16 = [&table](qsizetype at) {
        return at + 2 <= table.size() ? quint16((uchar(table[at]) << 8) | uchar(table[at + 1])) : quint16(0);
    };
    const int count = u16(2);
    const int strings = u16(4);
    // Each name record is 12 bytes after a 6-byte header: platform at +0, name ID at +6, length at
    // +8, and the offset into string storage at +10.
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * i;
        const int platform = u16(record);
        const int nameId = u16(record + 6);
        const int length = u16(record + 8);
        const qsizetype at = strings + u16(record + 10);
        if (nameId != 6 || at + length > table.size())
            continue;
        const QByteArray raw = table.mid(at, length);
        // Windows and Unicode platform names are UTF-16 big-endian, and Macintosh names are read
        // as Latin-1; the first ID 6 record on any of these platforms is returned.
        if (platform == 3 || platform == 0) {
            QString name;
            for (qsizetype j = 0; j + 1 < raw.size(); j += 2)
                name += QChar((uchar(raw[j]) << 8) | uchar(raw[j + 1]));
            return name;
        }
        if (platform == 1)
            return QString::fromLatin1(raw);
    }
    return {};
}

/// PDF names keep letters, digits and a few marks only: compare them that way.
QString NameKey(const QString &name)
{
    // For example, "My Font-Bold" becomes "MyFont-Bold", so a name with a blank matches its PDF
    // form without one.
    QString key;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == u'-')
            key += c;
    }
    return key;
}

quint32 GlyphOf(const QRawFont &font, char32_t character)
{
    // A character that does not come out as exactly one glyph gives 0, the same as a glyph the
    // font lacks.
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&character, 1));
    return glyphs.size() == 1 ? glyphs[0] : 0;
}

// --- ToUnicode maps ----------------------------------------------------------------------------

using CidMap = std::map<quint32, std::u32string>;

quint32 Hex(const QByteArray &text)
{
    // No validity check: text that is not hex reads as 0.
    return text.toUInt(nullptr, 16);
}

// Each group of four hex digits is one UTF-16 unit, so surrogate pairs join into one code point on
// conversion; a trailing group shorter than four digits is dropped.
std::u32string Utf16HexToText(const QByteArray &hex)
{
    QString text;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        text += QChar(char16_t(Hex(hex.mid(i, 4))));
    return text.toStdU32String();
}

// Reads both bfchar and bfrange blocks into a map from code to text. A range maps either to an
// array of strings, one per code, or to a start string whose last character counts up: "<0003>
// <0005> <0041>" gives 3→A, 4→B, 5→C.
CidMap ParseToUnicode(const QByteArray &cmap)
{
    CidMap map;
    static const QRegularExpression range(u"<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"_s);
    static const QRegularExpression one(u"<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"_s);
    static const QRegularExpression hexString(u"<([0-9A-Fa-f]+)>"_s);
    const QString text = QString::fromLatin1(cmap);
    qsizetype at = 0;
    while ((at = text.indexOf(u"beginbf"_s, at)) >= 0) {
        // "beginbf" matches both kinds of block; the next 12 characters tell them apart.
        const bool isRange = text.mid(at, 12) == u"beginbfrange"_s;
        const qsizetype end = text.indexOf(isRange ? u"endbfrange"_s : u"endbfchar"_s, at);
        if (end < 0)
            break;
        const QString block = text.mid(at, end - at);
        if (isRange) {
            for (const QRegularExpressionMatch &m : range.globalMatch(block)) {
                const quint32 first = Hex(m.captured(1).toLatin1());
                const quint32 last = Hex(m.captured(2).toLatin1());
                const QString target = m.captured(3);
                if (target.startsWith(u'[')) {
                    quint32 cid = first;
                    // Array entries are assigned in order from the first code; the range's last
                    // code is not consulted.
                    for (const QRegularExpressionMatch &t : hexString.globalMatch(target))
                        map[cid++] = Utf16HexToText(t.captured(1).toLatin1());
                } else {
                    std::u32string base = Utf16HexToText(target.mid(1, target.size() - 2).toLatin1());
                    // Stops at the range end, after 65536 codes, or when the start string is
                    // empty; a range whose last code is below its first maps nothing.
                    for (quint32 cid = first; cid <= last && cid - first < 0x10000 && !base.empty(); ++cid) {
                        map[cid] = base;
                        ++base.back();
                    }
                }
            }
        } else {
            for (const QRegularExpressionMatch &m : one.globalMatch(block))
                map[Hex(m.captured(1).toLatin1())] = Utf16HexToText(m.captured(2).toLatin1());
        }
        // Scanning resumes at the end keyword, so each block is read once.
        at = end;
    }
    return map;
}

QByteArray Utf16Hex(const std::u32string &text)
{
    QByteArray hex;
    // Characters beyond the BMP are written as their two surrogate units, each as four upper-case
    // hex digits.
    for (const QChar c : QString::fromStdU32String(text))
        hex += QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
    return hex;
}

QByteArray WriteToUnicode(const CidMap &map)
{
    // A CMap header for two-byte codes across <0000>..<FFFF> that map to Unicode.
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QList<QByteArray> entries;
    for (const auto &[cid, text] : map) {
        // Codes with empty text are left out of the written map.
        if (!text.empty())
            entries.append('<' + QByteArray::number(cid, 16).toUpper().rightJustified(4, '0') + "> <" + Utf16Hex(text)
                           + '>');
    }
    // bfchar blocks hold at most 100 entries each, so 250 entries become blocks of 100, 100 and
    // 50.
    for (qsizetype i = 0; i < entries.size(); i += 100) {
        const qsizetype n = std::min<qsizetype>(100, entries.size() - i);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype j = i; j < i + n; ++j)
            out += entries[j] + '\n';
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

/// One embedded font of the PDF.
struct PdfFont
{
    // Object number of the Type0 font dictionary.
    int object = 0;
    // Object number of the font's ToUnicode stream.
    int toUnicode = 0;
    // The /BaseFont name without its slash.
    QString baseFont;
    QList<quint32> usedInOrder; ///< the codes drawn, each once, in the order first drawn
    // The same codes as a set, used to tell whether a code was already seen.
    std::set<quint32> used;
};

} // namespace

// Goes row by row and lists each non-empty text of a visible cell with its pixel font. Rows and
// columns of size 0 or less are skipped, and a merged range counts once, by its top-left text, at
// the first visible cell that reaches it.
QList<ShownText> SheetShownTexts(const CellGridModel &model)
{
    QList<ShownText> texts;
    QList<CellRange> painted;
    for (int row = 0; row < model.rows(); ++row) {
        if (model.rowHeight(row) <= 0)
            continue;
        for (int column = 0; column < model.columns(); ++column) {
            if (model.columnWidth(column) <= 0)
                continue;
            const CellRange merge = model.mergedRange(row, column);
            if (!merge.isSingleCell()) {
                if (painted.contains(merge))
                    continue;
                painted.append(merge);
            }
            const QString text = model.text(merge.top, merge.left);
            if (!text.isEmpty())
                texts.append({text, CellPixelFont(model, merge.top, merge.left)});
        }
    }
    return texts;
}

QByteArray CorrectPdfTextMaps(const QByteArray &bytes, const QList<ShownText> &shown)
{
    // Input that cannot be parsed leaves the PDF exactly as given.
    const std::optional<PdfFile> parsed = ReadPdfStructure(bytes);
    if (!parsed)
        return bytes;
    const PdfFile &pdf = *parsed;

    // The Type0 fonts with their maps, and the resource names pages draw them by.
    QList<PdfFont> pdfFonts;
    QHash<QString, int> fontByResource; // resource name -> index into pdfFonts
    QList<int> contents;
    // In a Type0 font head, /BaseFont must come before /ToUnicode; the match may span line breaks.
    static const QRegularExpression type0(u"/Subtype /Type0\\s*/BaseFont /(\\S+).*/ToUnicode (\\d+) 0 R"_s,
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression resource(u"/(\\w+) (\\d+) 0 R"_s);
    static const QRegularExpression contentRef(u"/Contents (\\d+) 0 R"_s);
    QHash<int, int> fontByObject;
    // Object 0 heads the free list, so scanning starts at 1.
    for (int k = 1; k < pdf.offsets.size(); ++k) {
        const QString head = QString::fromLatin1(ObjectHead(pdf, k));
        const QRegularExpressionMatch font = type0.match(head);
        if (font.hasMatch()) {
            fontByObject.insert(k, int(pdfFonts.size()));
            pdfFonts.append({k, font.captured(2).toInt(), font.captured(1), {}, {}});
        }
        // Matches a page's content stream only in its single-reference form, "/Contents N 0 R".
        for (const QRegularExpressionMatch &m : contentRef.globalMatch(head))
            contents.append(m.captured(1).toInt());
    }
    if (pdfFonts.isEmpty())
        return bytes;
    // A second pass ties resource names to fonts: any head containing /Font has its "/Name N 0 R"
    // pairs checked against the font objects, so "/F7 12 0 R" ties F7 to the font in object 12.
    for (int k = 1; k < pdf.offsets.size(); ++k) {
        const QString head = QString::fromLatin1(ObjectHead(pdf, k));
        if (!head.contains(u"/Font"_s))
            continue;
        for (const QRegularExpressionMatch &m : resource.globalMatch(head)) {
            const auto found = fontByObject.constFind(m.captured(2).toInt());
            if (found != fontByObject.constEnd())
                fontByResource.insert(m.captured(1), *found);
        }
    }

    // The codes each font draws, in drawing order: "/F7 120 Tf" chooses a font, "<0001> Tj" draws.
    static const QRegularExpression drawing(u"/(\\w+)\\s+[-\\d.]+\\s+Tf|<([0-9A-Fa-f]*)>\\s*Tj"_s);
    for (const int k : std::as_const(contents)) {
        const QString data = QString::fromLatin1(StreamData(pdf, k));
        // The current font starts unknown in each stream; strings drawn before a recognised Tf are
        // skipped.
        int current = -1;
        for (const QRegularExpressionMatch &m : drawing.globalMatch(data)) {
            if (!m.captured(1).isEmpty()) {
                current = fontByResource.value(m.captured(1), -1);
                continue;
            }
            if (current < 0)
                continue;
            const QString hex = m.captured(2);
            // A Tj string is cut into two-byte codes of four hex digits each; a trailing shorter
            // group is ignored.
            for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
                const quint32 cid = hex.mid(i, 4).toUInt(nullptr, 16);
                PdfFont &font = pdfFonts[current];
                // insert reports whether the code is new, so usedInOrder keeps the order of first
                // drawing with no duplicates.
                if (font.used.insert(cid).second)
                    font.usedInOrder.append(cid);
            }
        }
    }

    // The characters the sheet shows (how often), and the fonts it shows them in.
    std::map<char32_t, int> frequency;
    QHash<QString, QRawFont> rawFonts; // by PostScript name
    QSet<QString> fontKeys;
    for (const ShownText &item : shown) {
        for (const char32_t c : item.text.toStdU32String()) {
            // Control characters below U+0020 are not counted.
            if (c >= 0x20)
                ++frequency[c];
        }
        // Each distinct font becomes a raw font once, filed under its PostScript name key so that
        // it can be matched against /BaseFont.
        if (fontKeys.contains(item.font.key()))
            continue;
        fontKeys.insert(item.font.key());
        const QRawFont raw = QRawFont::fromFont(item.font);
        if (raw.isValid())
            rawFonts.insert(NameKey(PostScriptName(raw)), raw);
    }
    // Characters beyond the BMP, which Qt never maps: the font (a fallback, often) and glyph
    // each is drawn with, distinct glyphs in the order first shown.
    QHash<QString, QList<std::pair<quint32, char32_t>>> beyondBmp;
    QSet<QString> laidOut; // font key and character
    for (const ShownText &item : shown) {
        for (const char32_t c : item.text.toStdU32String()) {
            // The key pairs the font with the character, so each character is laid out at most
            // once per font.
            const QString key = item.font.key() + QString::fromUcs4(&c, 1);
            if (c <= 0xFFFF || laidOut.contains(key))
                continue;
            laidOut.insert(key);
            // A one-character layout lets Qt choose the font (possibly a fallback) and the glyph
            // that painting would use.
            QTextLayout layout(QString::fromUcs4(&c, 1), item.font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1 || runs[0].glyphIndexes()[0] == 0)
                continue; // no font has it: drawn as the box, which reads as U+FFFD
            const QString font = NameKey(PostScriptName(runs[0].rawFont()));
            const quint32 glyph = runs[0].glyphIndexes()[0];
            auto &list = beyondBmp[font];
            // Only distinct glyphs are kept: when two characters share one glyph, the first one
            // shown is kept.
            if (std::none_of(list.cbegin(), list.cend(), [glyph](const auto &e) { return e.first == glyph; }))
                list.append({glyph, c});
        }
    }

    QHash<int, CidMap> maps;
    for (int i = 0; i < pdfFonts.size(); ++i) {
        const PdfFont &font = pdfFonts[i];
        // Starts from the map Qt wrote for this font.
        CidMap map = ParseToUnicode(StreamData(pdf, font.toUnicode));
        const auto raw = rawFonts.constFind(NameKey(font.baseFont));
        if (raw != rawFonts.constEnd()) {
            // Each glyph reads as the character the sheet shows most often with it.
            std::map<quint32, std::pair<int, char32_t>> shownByGlyph;
            // Each shown character adds its count to the glyph it has in this font. The most
            // frequent character wins, and a tie keeps the smaller code point because the map is
            // walked in code point order.
            for (const auto &[c, count] : frequency) {
                const quint32 glyph = GlyphOf(*raw, c);
                if (glyph == 0)
                    continue;
                auto &best = shownByGlyph[glyph];
                if (count > best.first)
                    best = {count, c};
            }
            // Only single-character entries are rewritten: the entry's character is mapped back to
            // its glyph, and if the sheet shows that glyph, the entry becomes the sheet's most
            // frequent character on it.
            for (auto &[cid, text] : map) {
                if (text.size() != 1 || text[0] == 0)
                    continue;
                const auto shown = shownByGlyph.find(GlyphOf(*raw, text[0]));
                if (shown != shownByGlyph.end())
                    text = std::u32string(1, shown->second.second);
            }
        }
        // Glyphs Qt found no character for: those of characters beyond the BMP, drawn in the order
        // the sheet shows them; when their number differs, each reads as U+FFFD.
        QList<quint32> unmapped;
        for (const quint32 cid : font.usedInOrder) {
            const auto entry = map.find(cid);
            // Code 0 is the box for a character the font lacks; it is always mapped to U+FFFD.
            if (cid == 0)
                map[0] = std::u32string(1, Replacement); // the box of a character the font lacks
            else if (entry == map.end() || entry->second.empty() || entry->second == std::u32string(1, U'\0'))
                unmapped.append(cid);
        }
        const QList<std::pair<quint32, char32_t>> wide = beyondBmp.value(NameKey(font.baseFont));
        // Unmapped codes pair with the beyond-BMP glyphs by position only when the counts match: 2
        // codes and 2 characters map first to first and second to second, while 2 codes against 3
        // characters map both to U+FFFD.
        for (qsizetype u = 0; u < unmapped.size(); ++u)
            map[unmapped[u]] = std::u32string(1, unmapped.size() == wide.size() ? wide[u].second : Replacement);
        maps.insert(i, std::move(map));
    }

    // New objects for the maps; every offset behind a replaced object moves by the difference.
    struct Replacing
    {
        qsizetype start;
        qsizetype end;
        QByteArray object;
    };
    QList<Replacing> replacing;
    for (int i = 0; i < pdfFonts.size(); ++i) {
        // Each font's ToUnicode object is replaced whole, from its "N 0 obj" to just past
        // "endobj\n"; if that object cannot be found, the whole correction is abandoned.
        const int k = pdfFonts[i].toUnicode;
        const qsizetype start = pdf.offsets.value(k, -1);
        const qsizetype end = start < 0 ? -1 : pdf.bytes.indexOf("endobj\n", start);
        if (end < 0)
            return bytes;
        const QByteArray cmap = WriteToUnicode(maps[i]);
        // end + 7 covers "endobj\n". The new object keeps its number and writes its stream
        // uncompressed, so references stay valid and only offsets change.
        replacing.append({start, end + 7,
                          QByteArray::number(k) + " 0 obj\n<< /Length " + QByteArray::number(cmap.size())
                              + " >>\nstream\n" + cmap + "\nendstream\nendobj\n"});
    }
    // Sorted by position, so the copy below walks the file once and the shift sum sees every
    // earlier replacement.
    std::sort(replacing.begin(), replacing.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    // An offset moves by the size change of every replacement that starts before it; replacing a
    // 300-byte object with a 500-byte one shifts every later object by +200.
    const auto moved = [&replacing](qsizetype offset) {
        qsizetype shift = 0;
        for (const Replacing &r : replacing) {
            if (r.start < offset)
                shift += r.object.size() - (r.end - r.start);
        }
        return offset + shift;
    };

    QByteArray out;
    out.reserve(pdf.bytes.size() + 4096);
    qsizetype copied = 0;
    for (const Replacing &r : replacing) {
        // Overlapping replacements, or one that reaches into the xref table, return the input
        // unchanged.
        if (r.start < copied || r.end > pdf.xrefOffset)
            return bytes;
        out += pdf.bytes.mid(copied, r.start - copied);
        out += r.object;
        copied = r.end;
    }
    // Everything before the old xref table is copied, and the table is then written again as one
    // subsection covering all objects.
    out += pdf.bytes.mid(copied, pdf.xrefOffset - copied);
    out += "xref\n0 " + QByteArray::number(pdf.offsets.size()) + '\n';
    for (int k = 0; k < pdf.offsets.size(); ++k) {
        if (pdf.offsets[k] < 0)
            out += k == 0 ? "0000000000 65535 f \n" : "0000000000 00000 f \n";
        else
            out += QByteArray::number(moved(pdf.offsets[k])).rightJustified(10, '0') + " 00000 n \n";
    }
    // The trailer is copied unchanged, since the object count and references stay the same.
    const qsizetype trailer = pdf.bytes.indexOf("trailer", pdf.xrefOffset);
    const qsizetype startxref = pdf.bytes.lastIndexOf("startxref");
    if (trailer < 0 || startxref < trailer)
        return bytes;
    out += pdf.bytes.mid(trailer, startxref - trailer);
    // startxref points to the new table, which has moved by every replacement before it.
    out += "startxref\n" + QByteArray::number(moved(pdf.xrefOffset)) + "\n%%EOF\n";
    return out;
}

bool WriteSheetPdf(const QString &path, const CellGridModel &model, const SheetPageSettings &settings,
                   const QPageLayout &layout, const QList<CellPicture> &pictures)
{
    // The PDF goes to memory first, so it can be corrected before any file is touched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int pages = 0;
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(u"Fenestrix"_s);
        writer.setResolution(600);
        writer.setPageLayout(layout);
        // Applied after the layout, so the layout's own margins are overridden with zero.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        pages = PaintSheet(writer, model, settings, pictures);
    }
    // If no page was painted or the buffer is empty, no file is written.
    if (pages <= 0 || buffer.data().isEmpty())
        return false;

    // If the correction cannot read the PDF, it returns the bytes unchanged and they are written
    // as they are.
    const QByteArray corrected = CorrectPdfTextMaps(buffer.data(), SheetShownTexts(model));

    // QSaveFile replaces the target only on commit, so a failed open or write leaves any existing
    // file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(corrected) != corrected.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
