/*
 * Turns delimited text, and the first table in an HTML fragment, into rows of cell texts.
 * ParseDelimitedText walks the text once, filling a cell and a row and closing them at separators
 * and line breaks. ParseHtmlTable scans tags with tagAt and skips comments and the content of
 * style, script and head. It reads the cells of the first table, decodes entities with
 * decodeEntity and tidies each cell's blanks with collapse. TrimTextBlock then drops trailing
 * empty cells and rows.
 */
#include "textblock.h"

#include <QHash>

using namespace Qt::StringLiterals;

// A quote opens a quoted part only as a cell's first character. Inside it a doubled quote stands
// for one quote, and line breaks and separators are kept as text. For example `"a""b",c` gives the
// cells `a"b` and `c`.
TextBlock ParseDelimitedText(const QString &text, QChar separator)
{
    TextBlock rows;
    QStringList row;
    QString cell;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // rowOpen records that the current row holds a character or separator. So a text ending in a
    // line break yields no extra row, while one ending in text or a separator still yields its
    // last row.
    bool rowOpen = false;
    auto endCell = [&] {
        row.append(cell);
        cell.clear();
    };
    auto endRow = [&] {
        endCell();
        rows.append(row);
        row.clear();
        rowOpen = false;
    };
    while (i < n) {
        const QChar c = text[i];
        if (cell.isEmpty() && c == u'"') {
            // A quoted cell: find its closing quote first, so that a lone quote stays text.
            QString quoted;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == u'"') {
                    // A doubled quote is one literal quote and does not close the quoted part.
                    if (j + 1 < n && text[j + 1] == u'"') {
                        quoted += u'"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                quoted += text[j++];
            }
            // The quoted part counts only if its closing quote is followed by the end, a separator
            // or a line break. Otherwise, as in `"x"y,z`, the scan is dropped and the opening
            // quote is kept as text, giving `"x"y` and `z`.
            const bool endsCell = closed
                                  && (j + 1 >= n || text[j + 1] == separator || text[j + 1] == u'\n'
                                      || text[j + 1] == u'\r');
            if (endsCell) {
                cell = quoted;
                rowOpen = true;
                // i moves just past the closing quote, so the following separator or break is
                // handled on the next pass.
                i = j + 1;
                continue;
            }
        }
        if (c == separator) {
            endCell();
            rowOpen = true;
        } else if (c == u'\r' || c == u'\n') {
            // An empty line still ends a row, giving a row of one empty cell. "\r\n" counts as one
            // break because its '\n' is skipped.
            endRow();
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
        } else {
            cell += c;
            rowOpen = true;
        }
        ++i;
    }
    if (rowOpen || !cell.isEmpty())
        endRow();
    return rows;
}

namespace {

// Returns an empty text for an unknown name or a bad number; the caller then keeps the '&' as
// text. "#65" and "#x41" both give "A", while zero and values past U+10FFFF are refused.
QString decodeEntity(QStringView name)
{
    static const QHash<QString, QString> named = {
        {u"amp"_s, u"&"_s}, {u"lt"_s, u"<"_s}, {u"gt"_s, u">"_s}, {u"quot"_s, u"\""_s},
        {u"apos"_s, u"'"_s}, {u"nbsp"_s, QString(QChar(0xA0))}, {u"ensp"_s, QString(QChar(0x2002))},
        {u"emsp"_s, QString(QChar(0x2003))}, {u"yen"_s, QString(QChar(0xA5))}, {u"times"_s, QString(QChar(0xD7))},
    };
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? name.mid(2).toUInt(&ok, 16)
                                                                                   : name.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF)
            return {};
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    return named.value(name.toString());
}

/// The name of the tag starting at `text[i]` == '<', lower-cased, without '/'; `closing` tells
/// whether it is an end tag; `end` the index after '>'.
QString tagAt(const QString &text, qsizetype i, bool &closing, qsizetype &end)
{
    qsizetype j = i + 1;
    closing = j < text.size() && text[j] == u'/';
    if (closing)
        ++j;
    const qsizetype start = j;
    // The name stops at the first character that is not a letter, digit or ':'. So "<!DOCTYPE"
    // yields an empty name, and "<br/>" gives "br" with closing false.
    while (j < text.size() && (text[j].isLetterOrNumber() || text[j] == u':'))
        ++j;
    const QString name = text.mid(start, j - start).toLower();
    // The tag ends at the first '>' outside quotes.
    QChar quote;
    while (j < text.size()) {
        const QChar c = text[j];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            break;
        }
        ++j;
    }
    // Without a '>' the tag runs to the end of the text, so the caller's scan stops there.
    end = j < text.size() ? j + 1 : text.size();
    return name;
}

int colspanOf(QStringView tag)
{
    // The word is looked for anywhere in the tag's text. After it, '=', quotes and blanks are
    // skipped and the digits read, so colspan="3" gives 3.
    const qsizetype at = tag.indexOf(u"colspan", 0, Qt::CaseInsensitive);
    if (at < 0)
        return 1;
    qsizetype j = at + 7;
    while (j < tag.size() && (tag[j] == u'=' || tag[j] == u'"' || tag[j] == u'\'' || tag[j].isSpace()))
        ++j;
    qsizetype k = j;
    while (k < tag.size() && tag[k].isDigit())
        ++k;
    const int span = tag.mid(j, k - j).toInt();
    // Having no digits gives 0, which the clamp raises to 1, so a cell always takes at least one
    // column and at most 1000.
    return std::clamp(span, 1, 1000);
}

/// Blanks collapsed as a browser collapses them; the breaks of <br> kept.
QString collapse(const QString &raw)
{
    // U+2028 marks a break from <br>, </p> or </div>. It becomes '\n' only at the end, so
    // collapsing blanks never removes it.
    QString out;
    out.reserve(raw.size());
    bool blank = false;
    for (const QChar c : raw) {
        if (c == u'\n' && out.endsWith(QChar(0x2028))) {
            continue;
        }
        // Blanks just before a break are removed, and a pending blank is not carried past it.
        if (c == QChar(0x2028)) {
            while (out.endsWith(u' '))
                out.chop(1);
            out += c;
            blank = false;
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            blank = true;
            continue;
        }
        // A run of blanks becomes one space only between two visible characters: never at the
        // start, after a break or at the end. For example, "  a \n b", a break marker and " c"
        // give "a b\nc".
        if (blank && !out.isEmpty() && !out.endsWith(QChar(0x2028)))
            out += u' ';
        blank = false;
        out += c;
    }
    out.replace(QChar(0x2028), u'\n');
    // No-break spaces become plain spaces only after collapsing, so a run of them keeps its width.
    out.replace(QChar(0xA0), u' ');
    return out;
}

} // namespace

// Only the first table's own tags are read. The text of a table nested in a cell still goes into
// that cell, since tags deeper than depth 1 are ignored but inCell stays set. A cell with colspan
// n is followed by n-1 empty cells, so later cells keep their columns.
TextBlock ParseHtmlTable(const QString &html)
{
    TextBlock rows;
    const qsizetype n = html.size();
    qsizetype i = 0;
    int depth = 0;       // tables open; only the first table's own cells are read
    bool seenTable = false;
    bool inRow = false, inCell = false;
    int skipDepth = 0;   // inside <style>, <script>, <head>
    QString raw;
    int span = 1;
    QStringList row;
    // Does nothing when no cell is open, so stray or repeated end tags add no cells.
    auto endCell = [&] {
        if (!inCell)
            return;
        row.append(collapse(raw).trimmed());
        for (int s = 1; s < span; ++s)
            row.append(QString());
        raw.clear();
        inCell = false;
    };
    // A row is kept only if <tr> or a cell opened it, so text and tags between rows add nothing.
    auto endRow = [&] {
        endCell();
        if (inRow)
            rows.append(row);
        row.clear();
        inRow = false;
    };
    while (i < n) {
        const QChar c = html[i];
        if (c == u'<') {
            // A comment is skipped whole; an unclosed one hides the rest of the text.
            if (html.mid(i, 4) == u"<!--"_s) {
                const qsizetype close = html.indexOf(u"-->"_s, i + 4);
                i = close < 0 ? n : close + 3;
                continue;
            }
            bool closing = false;
            qsizetype end = i;
            const QString name = tagAt(html, i, closing, end);
            const QStringView tag = QStringView(html).mid(i, end - i);
            i = end;
            // skipDepth counts these tags opening and closing, never going below zero. While it is
            // above zero, every other tag is ignored.
            if (name == u"style" || name == u"script" || name == u"head") {
                skipDepth += closing ? -1 : 1;
                skipDepth = std::max(skipDepth, 0);
                continue;
            }
            if (skipDepth > 0)
                continue;
            if (name == u"table") {
                if (!closing) {
                    if (seenTable && depth == 0)
                        break; // only the first table
                    seenTable = true;
                    ++depth;
                } else if (depth > 0 && --depth == 0) {
                    endRow();
                    break;
                }
                continue;
            }
            if (depth != 1)
                continue;
            // Both <tr> and </tr> close the row in progress; only the opening tag starts a new
            // one.
            if (name == u"tr") {
                endRow();
                inRow = !closing;
            } else if (name == u"td" || name == u"th") {
                endCell();
                if (!closing) {
                    // A cell outside any <tr> starts a row of its own.
                    if (!inRow) {
                        inRow = true;
                        row.clear();
                    }
                    inCell = true;
                    span = colspanOf(tag);
                }
            } else if (name == u"br" && inCell) {
                raw += QChar(0x2028);
            } else if ((name == u"p" || name == u"div") && closing && inCell) {
                raw += QChar(0x2028);
            }
            continue;
        }
        if (c == u'&') {
            const qsizetype semi = html.indexOf(u';', i);
            // An entity is tried only when a ';' follows within 10 characters. An unknown one
            // falls through, and its '&' is copied as text.
            if (semi > i && semi - i <= 10) {
                const QString decoded = decodeEntity(QStringView(html).mid(i + 1, semi - i - 1));
                if (!decoded.isEmpty()) {
                    if (inCell && skipDepth == 0)
                        raw += decoded;
                    i = semi + 1;
                    continue;
                }
            }
        }
        if (inCell && skipDepth == 0)
            raw += c;
        ++i;
    }
    endRow();
    // Breaks written by <p> at a cell's end are no part of its text.
    for (QStringList &r : rows)
        for (QString &cell : r)
            while (cell.endsWith(u'\n'))
                cell.chop(1);
    // Drops trailing empty cells, such as colspan padding at a row's end, and trailing empty rows.
    TrimTextBlock(rows);
    return rows;
}

// Empty cells inside a row and empty rows inside the block stay, so the remaining cells keep their
// positions. A row of only empty cells becomes an empty row.
void TrimTextBlock(TextBlock &block)
{
    for (QStringList &row : block)
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
    while (!block.isEmpty() && block.last().isEmpty())
        block.removeLast();
}
