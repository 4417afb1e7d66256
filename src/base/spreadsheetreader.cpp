/*
 * Opens .xlsx, .xls and CSV files and reads one sheet at a time into rows of cell texts, refusing
 * files that are unreadable, encrypted, damaged or beyond the limits. OpenSpreadsheet tells the
 * format from the first bytes (CSV from its suffix and the absence of NUL bytes), checks that the
 * book opens, and lists its sheets. ReadSheet then opens the file again and hands it to the reader
 * for that format. .xlsx entries stream through ZipXml under byte limits: relationships, styles
 * and shared strings are read before the sheet; .xls goes through FreeXL, and CSV is decoded
 * whole. Each reader stops at the first refusal.
 */
#include "spreadsheetreader.h"

#include <cmath>
#include <memory>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include "base/texthelpers.h"

using namespace Qt::StringLiterals;

namespace {

// --- telling formats apart ---------------------------------------------------------------------

const QByteArray ZipMagic("PK\x03\x04", 4);
// Either zip signature sends the file down the .xlsx path, where an archive without a workbook
// part is refused as not a spreadsheet.
const QByteArray EmptyZipMagic("PK\x05\x06", 4);
const QByteArray CompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

/// True when a compound file holds an encrypted Office package: its streams "EncryptionInfo" and
/// "EncryptedPackage" are named in UTF-16 in the directory.
bool holdsEncryptedPackage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray name;
    // The stream name is matched as UTF-16 little-endian text, built by following each ASCII byte
    // with a zero byte.
    for (const char c : QByteArrayView("EncryptedPackage")) {
        name += c;
        name += '\0';
    }
    QByteArray carry;
    while (!file.atEnd()) {
        const QByteArray chunk = carry + file.read(1 << 20);
        if (chunk.contains(name))
            return true;
        // The tail of each chunk is carried into the next one, so a name split across two 1 MiB
        // reads is still found.
        carry = chunk.right(name.size());
    }
    return false;
}

// --- dates --------------------------------------------------------------------------------------

bool isDateFormatCode(const QString &code)
{
    // A format code shows a date or time when, once quoted text, escaped characters and bracketed
    // sections are removed, it still holds y, d, h, s, or the CJK year, month or day character. An
    // m alone decides nothing because m is not tested. Examples: "yyyy-mm-dd" and "[h]:mm" count
    // as dates, while "0.00" and "#,##0" do not.
    QString plain;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        // The character after \, _ or * is shown as it is or used for spacing, never read as part
        // of a date, so it is skipped.
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            ++bracket;
            // [h], [mm], [ss] are elapsed times.
            if (i + 1 < code.size() && QStringLiteral("hHmMsS").contains(code[i + 1]))
                plain += code[i + 1];
            continue;
        }
        if (c == u']') {
            bracket = std::max(0, bracket - 1);
            continue;
        }
        if (bracket == 0)
            plain += c;
    }
    if (plain.contains(u"General"_s, Qt::CaseInsensitive))
        return false;
    for (const QChar c : plain) {
        const char16_t u = c.toLower().unicode();
        if (u == u'y' || u == u'd' || u == u'h' || u == u's' || u == u'年' || u == u'月' || u == u'日')
            return true;
    }
    return false;
}

bool isBuiltInDateFormat(int id)
{
    // Built-in number format ids in these ranges count as dates; every other built-in id counts as
    // a number.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// --- reading XML out of the zip -------------------------------------------------------------------

/// The XML of one zip entry, fed to a stream reader a piece at a time: the whole entry is never
/// held in memory, and no more than `limit` unpacked bytes are read.
class ZipXml
{
public:
    // A missing entry only sets missing(), and each caller decides what that means. An encrypted
    // entry, or one whose declared size is over the limit, is refused here without being opened.
    ZipXml(zip_t *archive, const QString &name, qint64 limit)
        : m_limit(limit)
    {
        const QByteArray entry = name.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive, entry.constData(), 0, &stat) != 0) {
            m_missing = true;
            return;
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            m_refusal = SpreadsheetRefusal::Encrypted;
            return;
        }
        // The declared size is checked before anything is unpacked. feed() still counts the bytes
        // actually read, since those are what the limit is really about.
        if ((stat.valid & ZIP_STAT_SIZE) && qint64(stat.size) > limit) {
            m_refusal = SpreadsheetRefusal::TooLarge;
            return;
        }
        m_file = zip_fopen(archive, entry.constData(), 0);
        if (!m_file) {
            const int code = zip_error_code_zip(zip_get_error(archive));
            // The password errors from libzip mean the entry is encrypted; any other failure to
            // open counts as damage.
            m_refusal = code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP
                            ? SpreadsheetRefusal::Encrypted
                            : SpreadsheetRefusal::Damaged;
            m_detail = QString::fromUtf8(zip_strerror(archive));
        }
    }
    ~ZipXml()
    {
        if (m_file)
            zip_fclose(m_file);
    }
    ZipXml(const ZipXml &) = delete;
    ZipXml &operator=(const ZipXml &) = delete;

    bool missing() const { return m_missing; }
    SpreadsheetRefusal refusal() const { return m_refusal; }
    QString detail() const { return m_detail; }
    QXmlStreamReader &xml() { return m_xml; }

    /// The next token, reading more of the entry when the reader runs dry. False at the end of
    /// the document or on a refusal (then refusal() says which).
    bool next()
    {
        // A missing entry has no file handle, so next() is false at once and no refusal is set.
        if (m_refusal != SpreadsheetRefusal::None || !m_file)
            return false;
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::EndDocument)
                return false;
            if (token != QXmlStreamReader::Invalid)
                return true;
            // Running out of data is the only error that asks for more input. Once the entry has
            // ended, that same error means the XML is cut short, and it counts as damage like
            // every other error.
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || m_ended) {
                m_refusal = SpreadsheetRefusal::Damaged;
                m_detail = m_xml.errorString();
                return false;
            }
            if (!feed())
                return false;
        }
    }

private:
    bool feed()
    {
        char buffer[1 << 16];
        const zip_int64_t got = zip_fread(m_file, buffer, sizeof buffer);
        if (got < 0) {
            m_refusal = SpreadsheetRefusal::Damaged;
            m_detail = QString::fromUtf8(zip_file_strerror(m_file));
            return false;
        }
        m_read += got;
        // The limit applies to unpacked bytes, so a small but highly compressed entry is stopped
        // while it unpacks.
        if (m_read > m_limit) {
            m_refusal = SpreadsheetRefusal::TooLarge;
            return false;
        }
        // A read of zero bytes marks the end of the entry, so the next premature-end error is
        // final.
        if (got == 0)
            m_ended = true;
        m_xml.addData(QByteArray(buffer, int(got)));
        return true;
    }

    zip_file_t *m_file = nullptr;
    QXmlStreamReader m_xml;
    qint64 m_limit = 0;
    qint64 m_read = 0;
    bool m_ended = false;
    bool m_missing = false;
    SpreadsheetRefusal m_refusal = SpreadsheetRefusal::None;
    QString m_detail;
};

struct ZipCloser
{
    // The archive is only read, so it is discarded rather than closed, and nothing is written
    // back.
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// The workbook path has a default for when the root relationships name none. sheetNames and
// sheetPaths run in parallel, one entry per <sheet> in workbook order, and a path is empty when
// its relationship id is unknown.
struct XlsxParts
{
    QString workbook = u"xl/workbook.xml"_s;
    bool date1904 = false;
    QStringList sheetNames;
    QStringList sheetPaths;
    QString sharedStrings;
    QString styles;
};

/// The folder of a part ("xl/") and a relationship target resolved against it.
QString resolvePart(const QString &base, const QString &target)
{
    // Example: base "xl/workbook.xml" with target "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml". "../media/a.png" climbs one folder and gives "media/a.png", and
    // a target that starts with "/" is taken from the package root.
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString folder = base.left(base.lastIndexOf(u'/') + 1);
    QString rest = target;
    while (rest.startsWith(u"../"_s)) {
        rest = rest.mid(3);
        folder.chop(1);
        folder = folder.left(folder.lastIndexOf(u'/') + 1);
    }
    return folder + rest;
}

/// The relationships of a part: id → target path, and type → target for the first of each type.
struct Relations
{
    QHash<QString, QString> byId;
    QHash<QString, QString> byType;
};

Relations readRelations(zip_t *archive, const QString &part, qint64 limit, SpreadsheetRefusal &refusal)
{
    Relations rels;
    const int slash = int(part.lastIndexOf(u'/'));
    // Example: the relationships of "xl/workbook.xml" are read from "xl/_rels/workbook.xml.rels".
    const QString relsPath = part.left(slash + 1) + u"_rels/"_s + part.mid(slash + 1) + u".rels"_s;
    ZipXml x(archive, relsPath, limit);
    while (x.next()) {
        if (x.xml().isStartElement() && x.xml().name() == u"Relationship") {
            const auto a = x.xml().attributes();
            const QString target = resolvePart(part, a.value(QLatin1StringView("Target")).toString());
            // Only the last segment of the type URI is kept, so lookups use short names such as
            // "styles".
            const QString type = a.value(QLatin1StringView("Type")).toString().section(u'/', -1);
            rels.byId.insert(a.value(QLatin1StringView("Id")).toString(), target);
            // The first relationship of each type wins; later ones of the same type appear only in
            // byId.
            if (!rels.byType.contains(type))
                rels.byType.insert(type, target);
        }
    }
    // A missing .rels entry leaves both maps empty and sets no refusal; only a failure while
    // reading is passed on.
    if (x.refusal() != SpreadsheetRefusal::None)
        refusal = x.refusal();
    return rels;
}

XlsxParts readParts(zip_t *archive, const SpreadsheetLimits &limits, SpreadsheetRefusal &refusal, QString &detail)
{
    XlsxParts parts;
    // 8 MiB bounds the root, relationship and workbook parts, which list parts and sheets but hold
    // no cells.
    const qint64 small = 8ll << 20;
    {
        ZipXml root(archive, u"_rels/.rels"_s, small);
        while (root.next()) {
            // The root relationship whose type ends in /officeDocument names the workbook, and its
            // target is resolved from the package root.
            if (root.xml().isStartElement() && root.xml().name() == u"Relationship"
                && root.xml().attributes().value(QLatin1StringView("Type")).endsWith(u"/officeDocument"))
                parts.workbook = resolvePart(QString(), root.xml().attributes().value(QLatin1StringView("Target")).toString());
        }
    }
    const Relations rels = readRelations(archive, parts.workbook, small, refusal);
    parts.sharedStrings = rels.byType.value(u"sharedStrings"_s);
    parts.styles = rels.byType.value(u"styles"_s);
    ZipXml book(archive, parts.workbook, small);
    // A zip without a workbook part is some other kind of archive.
    if (book.missing()) {
        refusal = SpreadsheetRefusal::NotSpreadsheet;
        return parts;
    }
    while (book.next()) {
        const QXmlStreamReader &x = book.xml();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"workbookPr") {
            const auto v = x.attributes().value(QLatin1StringView("date1904"));
            parts.date1904 = v == u"1" || v == u"true";
        } else if (x.name() == u"sheet") {
            QString id;
            // The relationship id attribute lives in a namespace, so it is matched by its local
            // name.
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == u"id")
                    id = a.value().toString();
            parts.sheetNames << x.attributes().value(QLatin1StringView("name")).toString();
            parts.sheetPaths << rels.byId.value(id);
        }
    }
    if (book.refusal() != SpreadsheetRefusal::None) {
        refusal = book.refusal();
        detail = book.detail();
    } else if (parts.sheetNames.isEmpty()) {
        // A workbook without sheets has nothing to import.
        refusal = SpreadsheetRefusal::NotSpreadsheet;
    }
    Q_UNUSED(limits);
    return parts;
}

ZipHandle openZip(const QString &path, SpreadsheetRefusal &refusal, QString &detail)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        detail = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        // Open and read errors mean the file itself could not be read; every other zip error means
        // the archive is not sound.
        refusal = error == ZIP_ER_OPEN || error == ZIP_ER_READ ? SpreadsheetRefusal::Unreadable
                                                                : SpreadsheetRefusal::Damaged;
    }
    return ZipHandle(z);
}

/// The text up to the end of the element just started (`name`). The reader is fed a piece at a
/// time, so its readElementText() could stop at the end of a piece: the characters are gathered
/// token by token instead.
QString readText(ZipXml &x, QStringView name)
{
    // Nested start tags are counted, so only the end tag at the starting depth ends the text.
    QString text;
    int depth = 0;
    while (x.next()) {
        const QXmlStreamReader &r = x.xml();
        if (r.isCharacters())
            text += r.text();
        else if (r.isStartElement())
            ++depth;
        else if (r.isEndElement() && depth-- == 0 && r.name() == name)
            break;
    }
    return text;
}

/// Text of the <t> elements of a string item (<si> or <is>), phonetic runs (<rPh>) left out.
QString readStringItem(ZipXml &x, QStringView end)
{
    QString text;
    // Counts the open <rPh> elements; their <t> texts are skipped, so only the base text is kept.
    int phonetic = 0;
    while (x.next()) {
        const QXmlStreamReader &r = x.xml();
        if (r.isStartElement()) {
            if (r.name() == u"rPh")
                ++phonetic;
            else if (r.name() == u"t" && phonetic == 0)
                text += readText(x, u"t");
        } else if (r.isEndElement()) {
            if (r.name() == u"rPh")
                --phonetic;
            else if (r.name() == end)
                break;
        }
    }
    return text;
}

int columnIndex(QStringView ref)
{
    // Reads the letters of a cell reference as a base-26 number with A = 1. Example: "AB12" gives
    // 1, then 1 × 26 + 2 = 28, stops at "1" and returns 27. A reference without letters gives -1,
    // and the cap stops overflow on long runs of letters.
    int column = 0;
    for (const QChar c : ref) {
        if (c >= u'A' && c <= u'Z')
            column = column * 26 + (c.unicode() - u'A' + 1);
        else if (c >= u'a' && c <= u'z')
            column = column * 26 + (c.unicode() - u'a' + 1);
        else
            break;
        if (column > 1 << 20)
            break;
    }
    return column - 1;
}

QString numberText(double value)
{
    // Whole numbers below 10^15 go through the integer overload, so 3.0 is written without a
    // fraction. All others, including infinities and NaN, go through the floating-point overload.
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::floor(value))
        return FormatNumber(qint64(value));
    return FormatNumber(value);
}

/// Counts a cell that holds text against the limit and puts its text at its column of the row:
/// false, with the reading refused as too large and its rows dropped, past the limit.
bool placeCell(QStringList &row, int column, const QString &text, qint64 &cells, const SpreadsheetLimits &limits,
               SheetReading &out)
{
    // Only cells that have text get here, so empty cells never count toward maxCells.
    if (++cells > limits.maxCells) {
        out.refusal = SpreadsheetRefusal::TooLarge;
        out.rows.clear();
        return false;
    }
    // Missing columns before this one are padded with empty texts, and a repeated column
    // overwrites the earlier text.
    while (row.size() < column)
        row.append(QString());
    if (row.size() == column)
        row.append(text);
    else
        row[column] = text;
    return true;
}

SheetReading readXlsxSheet(const SpreadsheetBook &book, int sheet)
{
    // The parts, styles and shared strings are read before the sheet because its cells refer to
    // styles and shared strings by index.
    SheetReading out;
    const SpreadsheetLimits &limits = book.limits;
    ZipHandle zip = openZip(book.path, out.refusal, out.detail);
    if (!zip)
        return out;
    XlsxParts parts = readParts(zip.get(), limits, out.refusal, out.detail);
    if (!out.ok())
        return out;
    // A sheet index out of range, or one whose relationship id resolved to nothing, counts as
    // damage.
    if (sheet < 0 || sheet >= parts.sheetPaths.size() || parts.sheetPaths[sheet].isEmpty()) {
        out.refusal = SpreadsheetRefusal::Damaged;
        return out;
    }

    // Styles: which cell formats show dates.
    QList<bool> dateStyles;
    if (!parts.styles.isEmpty()) {
        ZipXml x(zip.get(), parts.styles, 16ll << 20);
        QHash<int, bool> customDate;
        bool inCellXfs = false;
        while (x.next()) {
            const QXmlStreamReader &r = x.xml();
            if (r.isStartElement() && r.name() == u"numFmt") {
                // Custom number formats are kept by id, so an xf that names one is judged by its
                // format code and not by the built-in list.
                customDate.insert(r.attributes().value(QLatin1StringView("numFmtId")).toInt(),
                                  isDateFormatCode(r.attributes().value(QLatin1StringView("formatCode")).toString()));
            } else if (r.isStartElement() && r.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (r.isEndElement() && r.name() == u"cellXfs") {
                inCellXfs = false;
            } else if (inCellXfs && r.isStartElement() && r.name() == u"xf") {
                const int id = r.attributes().value(QLatin1StringView("numFmtId")).toInt();
                // The xf elements inside cellXfs are numbered from 0 in order, and a cell's s
                // attribute is that number, so dateStyles[s] tells whether the cell shows a date.
                dateStyles << (customDate.contains(id) ? customDate.value(id) : isBuiltInDateFormat(id));
            }
        }
        if (x.refusal() != SpreadsheetRefusal::None) {
            out.refusal = x.refusal();
            out.detail = x.detail();
            return out;
        }
    }

    QStringList shared;
    if (!parts.sharedStrings.isEmpty()) {
        // The shared strings are read whole, indexed by the order of their <si> elements, under
        // their own byte limit.
        ZipXml x(zip.get(), parts.sharedStrings, limits.maxSharedStringsBytes);
        while (x.next()) {
            if (x.xml().isStartElement() && x.xml().name() == u"si")
                shared << readStringItem(x, u"si");
        }
        if (x.refusal() != SpreadsheetRefusal::None) {
            out.refusal = x.refusal();
            out.detail = x.detail();
            return out;
        }
    }

    ZipXml x(zip.get(), parts.sheetPaths[sheet], limits.maxSheetBytes);
    // A sheet that the workbook names but the zip does not hold counts as damage.
    if (x.missing()) {
        out.refusal = SpreadsheetRefusal::Damaged;
        return out;
    }
    qint64 cells = 0;
    int sheetRow = -1; // the sheet's row number of the row being read (0-based)
    int shownBefore = 0; // rows of `out.rows` that stand for sheet rows before this one
    bool hidden = false;
    int lastShownSheetRow = -1;
    QStringList row;
    while (x.next()) {
        QXmlStreamReader &r = x.xml();
        if (r.isStartElement() && r.name() == u"row") {
            const auto a = r.attributes();
            // The r attribute is 1-based, and a row without it takes the number after the previous
            // row.
            const int number = a.hasAttribute(QLatin1StringView("r")) ? a.value(QLatin1StringView("r")).toInt() - 1 : sheetRow + 1;
            // Row numbers must rise strictly, so a repeated or backward row means the file is
            // damaged.
            if (number < 0 || number <= sheetRow) {
                out.refusal = SpreadsheetRefusal::Damaged;
                return out;
            }
            // maxRows is checked against the row number rather than the count of rows read, so a
            // sheet with a single row far down is refused as well.
            if (number >= limits.maxRows) {
                out.refusal = SpreadsheetRefusal::TooManyRows;
                out.rows.clear();
                return out;
            }
            sheetRow = number;
            hidden = a.value(QLatin1StringView("hidden")) == u"1" || a.value(QLatin1StringView("hidden")) == u"true";
            row.clear();
        } else if (r.isEndElement() && r.name() == u"row") {
            // A hidden row adds no row, and lastShownSheetRow moves past it so no empty row stands
            // in for it either.
            if (hidden) {
                ++out.hiddenRows;
                lastShownSheetRow = sheetRow; // no empty row stands for it
                continue;
            }
            // Empty rows between two rows read are kept (as the sheet shows them), hidden ones not.
            const int gap = sheetRow - lastShownSheetRow - 1;
            Q_UNUSED(shownBefore);
            // Example: after sheet row 2, reading row 5 gives a gap of 5 - 2 - 1 = 2, so empty
            // rows for 3 and 4 are appended first, and out.rows keeps the sheet's row positions.
            for (int g = 0; g < gap; ++g)
                out.rows.append(QStringList());
            lastShownSheetRow = sheetRow;
            out.rows.append(row);
        } else if (r.isStartElement() && r.name() == u"c") {
            const auto a = r.attributes();
            // A cell without a reference goes right after the last column filled so far.
            const int column = a.hasAttribute(QLatin1StringView("r")) ? columnIndex(a.value(QLatin1StringView("r"))) : int(row.size());
            const QString type = a.value(QLatin1StringView("t")).toString();
            const int style = a.value(QLatin1StringView("s")).toInt();
            QString value;
            QString inlineText;
            // Reads up to the cell's end tag, keeping its value or inline string and skipping past
            // any formula.
            while (x.next()) {
                QXmlStreamReader &c = x.xml();
                if (c.isStartElement() && c.name() == u"v") {
                    value = readText(x, u"v");
                } else if (c.isStartElement() && c.name() == u"is") {
                    inlineText = readStringItem(x, u"is");
                } else if (c.isStartElement() && c.name() == u"f") {
                    readText(x, u"f"); // the formula itself is never used, let alone run
                } else if (c.isEndElement() && c.name() == u"c") {
                    break;
                }
            }
            if (!x.xml().isEndElement())
                break; // the reader stopped: refusal handled below
            // Cells of hidden rows are still read to their end tags; only their texts are dropped.
            if (column < 0 || column >= limits.maxColumns || hidden)
                continue;
            QString text;
            // Cell types: s is an index into the shared strings (out of range gives an empty
            // text); inlineStr is the cell's own string; str and e are taken as they stand; b
            // becomes TRUE or FALSE; d has its T replaced by a blank. A cell without a type is a
            // number.
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                if (ok && index >= 0 && index < shared.size())
                    text = shared[index];
            } else if (type == u"inlineStr") {
                text = inlineText;
            } else if (type == u"str" || type == u"e") {
                text = value;
            } else if (type == u"b") {
                text = value == u"1" ? u"TRUE"_s : u"FALSE"_s;
            } else if (type == u"d") {
                text = value.replace(u'T', u' ');
            } else if (!value.isEmpty()) {
                bool ok = false;
                // A number in a date style becomes date text (serial 0.5 gives "12:00:00"); any
                // other number goes through numberText, and text that does not parse as a number
                // is kept as it is.
                const double number = value.toDouble(&ok);
                if (!ok)
                    text = value;
                else if (style >= 0 && style < dateStyles.size() && dateStyles[style])
                    text = SpreadsheetDateText(number, parts.date1904);
                else
                    text = numberText(number);
            }
            if (text.isEmpty())
                continue;
            if (!placeCell(row, column, text, cells, limits, out))
                return out;
        }
    }
    // A refusal met while streaming drops every row read so far, so a half-read sheet is never
    // returned.
    if (x.refusal() != SpreadsheetRefusal::None) {
        out.refusal = x.refusal();
        out.detail = x.detail();
        out.rows.clear();
        return out;
    }
    TrimTextBlock(out.rows);
    return out;
}

// --- .xls -------------------------------------------------------------------------------------------

struct FreeXlCloser
{
    void operator()(const void *h) const { freexl_close(h); }
};
using XlsHandle = std::unique_ptr<const void, FreeXlCloser>;

XlsHandle openXls(const QString &path, bool infoOnly, SpreadsheetRefusal &refusal, QString &detail)
{
    const void *handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // infoOnly opens just enough to list the sheets; the full open is used for reading cells.
    const int ret = infoOnly ? freexl_open_info(name.constData(), &handle) : freexl_open(name.constData(), &handle);
    if (ret != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        // Only not-found is Unreadable and only out-of-memory is TooLarge; every other FreeXL
        // error counts as damage, and its code is kept in detail.
        refusal = ret == FREEXL_FILE_NOT_FOUND ? SpreadsheetRefusal::Unreadable
                  : ret == FREEXL_INSUFFICIENT_MEMORY ? SpreadsheetRefusal::TooLarge
                                                       : SpreadsheetRefusal::Damaged;
        detail = u"FreeXL %1"_s.arg(ret);
        return {};
    }
    // An encrypted workbook opens, but its handle answers nothing: only a plain one says so.
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK || password != FREEXL_BIFF_PLAIN) {
        freexl_close(handle);
        refusal = SpreadsheetRefusal::Encrypted;
        return {};
    }
    return XlsHandle(handle);
}

QStringList xlsSheetNames(const void *handle)
{
    QStringList names;
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return names;
    // The count is capped at 4096, so a bad sheet count cannot make this loop run on for long.
    for (unsigned int i = 0; i < count && i < 4096; ++i) {
        const char *name = nullptr;
        freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name);
        names << (name ? QString::fromUtf8(name) : QString());
    }
    return names;
}

SheetReading readXlsSheet(const SpreadsheetBook &book, int sheet)
{
    SheetReading out;
    const SpreadsheetLimits &limits = book.limits;
    XlsHandle handle = openXls(book.path, false, out.refusal, out.detail);
    if (!handle)
        return out;
    // Selecting the sheet also checks the index, since an index out of range fails here.
    if (sheet < 0 || freexl_select_active_worksheet(handle.get(), static_cast<unsigned short>(sheet)) != FREEXL_OK) {
        out.refusal = SpreadsheetRefusal::Damaged;
        return out;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK) {
        out.refusal = SpreadsheetRefusal::Damaged;
        return out;
    }
    // The dimensions are known in advance, so a sheet with too many rows is refused before any
    // cell is read.
    if (rows > unsigned(limits.maxRows)) {
        out.refusal = SpreadsheetRefusal::TooManyRows;
        return out;
    }
    // Columns beyond maxColumns are never read.
    const int readColumns = std::min(int(columns), limits.maxColumns);
    qint64 cells = 0;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < readColumns; ++c) {
            // A cell whose value cannot be read is left empty instead of failing the sheet.
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle.get(), r, static_cast<unsigned short>(c), &v) != FREEXL_OK)
                continue;
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = numberText(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            // FreeXL hands dates, date-times and times over as text, so they are copied as they
            // are.
            case FREEXL_CELL_TIME: text = QString::fromUtf8(v.value.text_value); break;
            default: break;
            }
            if (text.isEmpty())
                continue;
            if (!placeCell(row, c, text, cells, limits, out))
                return out;
        }
        // Every row is appended, empty ones included, so row r of the result is sheet row r.
        out.rows.append(row);
    }
    TrimTextBlock(out.rows);
    return out;
}

// --- .csv --------------------------------------------------------------------------------------------

SheetReading readCsv(const SpreadsheetBook &book)
{
    SheetReading out;
    QFile file(book.path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.refusal = SpreadsheetRefusal::Unreadable;
        return out;
    }
    // The size is checked again here because the file may have changed since OpenSpreadsheet.
    if (file.size() > book.limits.maxFileBytes) {
        out.refusal = SpreadsheetRefusal::TooLarge;
        return out;
    }
    const QString text = DecodeCsvBytes(file.readAll());
    out.rows = ParseDelimitedText(text, GuessCsvSeparator(text));
    // The row and cell limits are applied after the whole file is parsed; maxFileBytes already
    // bounds that work.
    if (out.rows.size() > book.limits.maxRows) {
        out.refusal = SpreadsheetRefusal::TooManyRows;
        out.rows.clear();
        return out;
    }
    qint64 cells = 0;
    // Extra columns are cut off rather than refused, and only the cells kept count toward
    // maxCells.
    for (QStringList &row : out.rows) {
        if (row.size() > book.limits.maxColumns)
            row.resize(book.limits.maxColumns);
        cells += row.size();
    }
    if (cells > book.limits.maxCells) {
        out.refusal = SpreadsheetRefusal::TooLarge;
        out.rows.clear();
        return out;
    }
    TrimTextBlock(out.rows);
    return out;
}

} // namespace

QString SpreadsheetDateText(double serial, bool date1904)
{
    // Serials that are not finite, are negative or lie above this bound are shown as plain
    // numbers.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return numberText(serial);
    qint64 days = qint64(std::floor(serial));
    // The fraction of the day is rounded to whole seconds. A fraction that rounds up to 86400
    // moves to 00:00:00 of the next day, as with 0.9999999.
    qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    // In the 1904 system days count from the 1904 base. Otherwise serial 0 with a time is a time
    // of day alone (0.75 prints 18:00:00), and serials from 61 on are counted from a base one day
    // earlier than those below.
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 0 && seconds > 0) {
        date = QDate(); // a time of day alone
    } else if (days < 61) {
        // Serial 60 is the 29 February 1900 that never was; before it the count starts a day later.
        date = QDate(1899, 12, 31).addDays(days == 60 ? 59 : days);
    } else {
        date = QDate(1899, 12, 30).addDays(days);
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    if (!date.isValid())
        return time.toString(u"hh:mm:ss"_s);
    if (seconds == 0)
        return date.toString(u"yyyy-MM-dd"_s);
    return date.toString(u"yyyy-MM-dd"_s) + u' ' + time.toString(u"hh:mm:ss"_s);
}

QString DecodeCsvBytes(const QByteArray &bytes, QString *encoding)
{
    auto tell = [&](const QString &name) {
        if (encoding)
            *encoding = name;
    };
    // Tried in order: the UTF-8 mark, a UTF-16 mark of either byte order, then strict UTF-8. Only
    // bytes that are not valid UTF-8 fall back to GBK.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        tell(u"UTF-8"_s);
        return QString::fromUtf8(bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        tell(u"UTF-16"_s);
        QStringDecoder decoder(QStringConverter::Utf16);
        return decoder.decode(bytes);
    }
    // The stateless decoder judges this buffer alone, and any invalid sequence in it sets
    // hasError().
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        tell(u"UTF-8"_s);
        return text;
    }
    tell(u"GBK"_s);
    return FromGbk(bytes);
}

QChar GuessCsvSeparator(const QString &text)
{
    int tabs = 0, semicolons = 0, commas = 0;
    bool quoted = false;
    // Only the first line is counted, and separators inside quotes are ignored. Tabs win when
    // there are more of them than commas and at least as many as semicolons; semicolons win when
    // there are more of them than commas; otherwise the comma wins. Example: "a;b;c,d" has 2
    // semicolons and 1 comma, which gives ';'.
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == u'\n' || c == u'\r')
            break;
        if (c == u'\t')
            ++tabs;
        else if (c == u';')
            ++semicolons;
        else if (c == u',')
            ++commas;
    }
    if (tabs > commas && tabs >= semicolons)
        return u'\t';
    if (semicolons > commas)
        return u';';
    return u',';
}

SpreadsheetBook OpenSpreadsheet(const QString &path, const SpreadsheetLimits &limits)
{
    SpreadsheetBook book;
    book.path = path;
    book.limits = limits;
    QFile file(path);
    // Directories and special files are refused before anything is opened.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        book.refusal = SpreadsheetRefusal::Unreadable;
        return book;
    }
    // The first 4096 bytes hold the signatures and are also used for the NUL test of text files.
    const QByteArray head = file.read(4096);
    const qint64 size = file.size();
    file.close();
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The format comes from the content, not the suffix, so a workbook under another name is still
    // read as a workbook.
    if (head.startsWith(ZipMagic) || head.startsWith(EmptyZipMagic)) {
        book.format = SpreadsheetFormat::Xlsx;
        ZipHandle zip = openZip(path, book.refusal, book.detail);
        if (!zip)
            return book;
        XlsxParts parts = readParts(zip.get(), limits, book.refusal, book.detail);
        book.sheetNames = parts.sheetNames;
        return book;
    }
    if (head.startsWith(CompoundMagic)) {
        // A compound file holding an encrypted package is reported as an encrypted .xlsx, not as
        // an .xls.
        if (holdsEncryptedPackage(path)) {
            book.format = SpreadsheetFormat::Xlsx;
            book.refusal = SpreadsheetRefusal::Encrypted;
            return book;
        }
        book.format = SpreadsheetFormat::Xls;
        // For .xls the whole file is held to maxFileBytes, while .xlsx is bounded entry by entry.
        if (size > limits.maxFileBytes) {
            book.refusal = SpreadsheetRefusal::TooLarge;
            return book;
        }
        XlsHandle handle = openXls(path, true, book.refusal, book.detail);
        if (!handle)
            return book;
        book.sheetNames = xlsSheetNames(handle.get());
        // A workbook that opens but lists no sheets is not a spreadsheet.
        if (book.sheetNames.isEmpty())
            book.refusal = SpreadsheetRefusal::NotSpreadsheet;
        return book;
    }
    // A text file is taken only with a .csv or .txt suffix and only if its first 4096 bytes hold
    // no NUL byte.
    if ((suffix == u"csv" || suffix == u"txt") && !head.contains('\0')) {
        book.format = SpreadsheetFormat::Csv;
        if (size > limits.maxFileBytes) {
            book.refusal = SpreadsheetRefusal::TooLarge;
            return book;
        }
        // A CSV file has one sheet, named after the file without its last suffix.
        book.sheetNames << QFileInfo(path).completeBaseName();
        return book;
    }
    book.refusal = SpreadsheetRefusal::NotSpreadsheet;
    return book;
}

SheetReading ReadSheet(const SpreadsheetBook &book, int sheet)
{
    // A book refused when it was opened passes its refusal on, so ReadSheet can be called without
    // checking first.
    if (!book.ok()) {
        SheetReading out;
        out.refusal = book.refusal;
        out.detail = book.detail;
        return out;
    }
    switch (book.format) {
    case SpreadsheetFormat::Xlsx: return readXlsxSheet(book, sheet);
    case SpreadsheetFormat::Xls: return readXlsSheet(book, sheet);
    // CSV has a single sheet, so the sheet index is not used.
    case SpreadsheetFormat::Csv: return readCsv(book);
    case SpreadsheetFormat::Unknown: break;
    }
    SheetReading out;
    out.refusal = SpreadsheetRefusal::NotSpreadsheet;
    return out;
}

QString SpreadsheetRefusalText(SpreadsheetRefusal refusal, const SpreadsheetLimits &limits)
{
    switch (refusal) {
    case SpreadsheetRefusal::None: return {};
    case SpreadsheetRefusal::Unreadable: return u"无法打开此文件！"_s;
    case SpreadsheetRefusal::NotSpreadsheet:
        return u"此文件不是电子表格，只能导入 Excel 工作簿（.xlsx、.xls）或 CSV 文件！"_s;
    case SpreadsheetRefusal::Encrypted: return u"此工作簿设有打开密码，请先在表格程序中取消密码再导入！"_s;
    case SpreadsheetRefusal::Damaged: return u"此文件已损坏，无法读取！"_s;
    case SpreadsheetRefusal::TooManyRows:
        return u"工作表超过 %1 行，无法导入，请分成几个文件！"_s.arg(limits.maxRows);
    case SpreadsheetRefusal::TooLarge:
        // The byte limits are shown in MiB by shifting right 20 bits; a maxFileBytes of 52428800
        // shows as 50.
        return u"文件过大，无法导入（文件限 %1 MB，共享字符串表限 %2 MB，单个工作表限 %3 个单元格）！"_s
            .arg(limits.maxFileBytes >> 20)
            .arg(limits.maxSharedStringsBytes >> 20)
            .arg(limits.maxCells);
    }
    return {};
}
