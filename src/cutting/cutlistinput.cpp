/*
 * Turns pasted text and CSV bytes into cut-list rows, and reads a row into a piece. Both sources
 * first become lists of cell lists. RowsFromCells then takes an optional heading from the first
 * line to map cells to columns, and RowOf copies the trimmed cells into a row. ReadCutRow later
 * checks a row's length, count and code, and gives either a piece with its length in tenths of a
 * millimetre or the first fault it finds.
 */
#include "cutting/cutlistinput.h"

#include <cmath>

#include <QStringDecoder>

#include "base/texthelpers.h"

using namespace Qt::StringLiterals;

namespace {

// Positions in the default column order, and also indices into RowOf's field table; ColumnCount is
// the number of fields.
enum Column { Code, Name, Length, Count, Remark, ColumnCount };

// Which column a heading cell names, or -1.
int ColumnOfHeading(QString cell)
{
    // Spaces inside a heading are dropped too, so a heading typed with spaces between its
    // characters still matches.
    cell = cell.trimmed().remove(u' ');
    if (cell.isEmpty())
        return -1;
    // The tests run in this order, so a cell that matches more than one test takes the first
    // column tested.
    if (cell.contains(u"编号"_s) || cell.contains(u"代号"_s) || cell.compare(u"code"_s, Qt::CaseInsensitive) == 0)
        return Code;
    if (cell.contains(u"名称"_s))
        return Name;
    if (cell.contains(u"长度"_s) || cell.contains(u"长"_s) || cell.startsWith(u"length"_s, Qt::CaseInsensitive))
        return Length;
    if (cell.contains(u"数量"_s) || cell.contains(u"支数"_s) || cell.contains(u"根数"_s))
        return Count;
    if (cell.contains(u"窗号"_s) || cell.contains(u"备注"_s))
        return Remark;
    return -1;
}

CutListRow RowOf(const QStringList &cells, const QList<int> &columns)
{
    CutListRow row;
    QString *fields[ColumnCount] = {&row.code, &row.name, &row.length, &row.count, &row.remark};
    // Cells past the end of the column map are dropped and columns mapped to -1 are skipped; if a
    // heading names one column twice, the later cell wins.
    for (int c = 0; c < cells.size() && c < columns.size(); ++c) {
        if (columns[c] >= 0)
            *fields[columns[c]] = cells[c].trimmed();
    }
    return row;
}

QList<CutListRow> RowsFromCells(const QList<QStringList> &lines)
{
    QList<CutListRow> rows;
    QList<int> columns = {Code, Name, Length, Count, Remark};
    bool first = true;
    for (const QStringList &cells : lines) {
        if (first) {
            first = false;
            QList<int> named;
            bool heading = false;
            for (const QString &cell : cells) {
                named << ColumnOfHeading(cell);
                // A heading names the length column and has no number where the length would be.
                heading = heading || named.last() == Length;
            }
            // Only a first line that names both the length and the code column counts as a
            // heading; any other first line is read as data in the default order.
            if (heading && !named.contains(Code))
                heading = false;
            if (heading) {
                columns = named;
                continue;
            }
        }
        const CutListRow row = RowOf(cells, columns);
        // Rows whose cells are all blank are dropped, and so are lines that hold only separators.
        if (!row.isEmpty())
            rows << row;
    }
    return rows;
}

} // namespace

std::optional<int> ReadTenthsOfMm(const QString &text)
{
    bool ok = false;
    const double mm = text.trimmed().toDouble(&ok);
    // Accepts values above 0 up to 100000 mm, so the result is at most 1000000 tenths and fits an
    // int.
    if (!ok || !std::isfinite(mm) || mm <= 0 || mm > 100000)
        return std::nullopt;
    // Rounded to the nearest tenth: "1234.56" gives 12346. A value such as 0.04 rounds to 0 and is
    // refused below.
    const int tenths = int(std::lround(mm * 10));
    if (tenths <= 0)
        return std::nullopt;
    return tenths;
}

CutRowReading ReadCutRow(const CutListRow &row)
{
    CutRowReading reading;
    // Faults are checked in the order length, count, code, and only the first one found is
    // reported.
    const auto length = ReadTenthsOfMm(row.length);
    if (!length) {
        reading.fault = CutLengthFault;
        return reading;
    }
    bool ok = false;
    // Only whole numbers are read, so "2.5" gives a count fault.
    const qint64 count = row.count.trimmed().toLongLong(&ok);
    if (!ok || count <= 0 || count > 100000) {
        reading.fault = CutCountFault;
        return reading;
    }
    if (row.code.trimmed().isEmpty()) {
        reading.fault = CutCodeFault;
        return reading;
    }
    reading.piece = CutPiece{row.code.trimmed(), row.name.trimmed(), row.remark.trimmed(), *length, int(count)};
    return reading;
}

QList<CutListRow> RowsFromBlock(const QString &text, QChar separator)
{
    QList<QStringList> lines;
    for (QString line : text.split(u'\n')) {
        // Handles CRLF line ends; blank and whitespace-only lines are skipped before the split.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        lines << line.split(separator);
    }
    return RowsFromCells(lines);
}

QList<CutListRow> RowsFromClipboardText(const QString &text)
{
    return RowsFromBlock(text, u'\t');
}

QString DecodeUtf8OrGbk(const QByteArray &bytes)
{
    // A stateful decoder, so hasError tells whether any byte was not valid UTF-8; in that case the
    // whole text is decoded as GBK instead.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return FromGbk(bytes);
    // The byte-order mark is removed only on the UTF-8 path.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QList<CutListRow> RowsFromCsv(const QByteArray &bytes)
{
    const QString text = DecodeUtf8OrGbk(bytes);
    QList<QStringList> lines;
    QStringList cells;
    QString cell;
    bool quoted = false;
    bool any = false;
    // A character-by-character state machine. Inside quotes, commas and line ends stay in the cell
    // and a doubled quote counts as one quote, so a,"b ""c""",d gives a, b "c" and d. A quote met
    // outside quotes opens quoting within the current cell.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            cells << cell;
            cell.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            // `any` notes whether the line held a quote, a comma or any other character, so a line
            // of only "" or , still gives cells while an empty line gives none. A CRLF pair counts
            // as one line end.
            if (any || !cell.isEmpty()) {
                cells << cell;
                lines << cells;
            }
            cells.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    // Keeps the last line when the text does not end with a line break.
    if (any || !cell.isEmpty()) {
        cells << cell;
        lines << cells;
    }
    return RowsFromCells(lines);
}
