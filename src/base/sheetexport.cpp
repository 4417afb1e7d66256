/*
 * Writes a table, given as per-cell text callbacks, row by row to an .xlsx workbook or a CSV file.
 * ClassifyExportText decides from the column kind whether a text becomes a number, a date, a
 * date-time or stays text, and WriteXlsxFile applies it to every data cell. WriteCsvFile writes
 * every text as it stands and only guards texts that start like formulas. Both use isPlainNumber,
 * so a negative number counts as a number in both.
 */
#include "sheetexport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

/// A number as a spreadsheet holds it without losing a digit or a leading zero: "12", "-3.5",
/// "0.25"; not "007", "1e5", "+3" or a code of 16 digits.
bool isPlainNumber(const QString &text, double &value)
{
    // By hand rather than by a pattern: it runs once for every cell of a list of 100 000 rows.
    const qsizetype n = text.size();
    // Seventeen characters is a sign, 15 digits and a point; any longer text is rejected before it
    // is scanned.
    if (n == 0 || n > 17)
        return false;
    qsizetype i = text[0] == u'-' ? 1 : 0;
    const qsizetype intStart = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    const qsizetype intDigits = i - intStart;
    // Examples: "007" fails here because of its leading zero, and "-" fails because it has no
    // digits; "0" and "-0.25" go on.
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == u'0'))
        return false;
    qsizetype digits = intDigits;
    if (i < n) {
        // Only a point may follow the integer part, and at least one digit must follow the point,
        // so "1." and "1e5" fail.
        if (text[i] != u'.' || i + 1 == n)
            return false;
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            ++i;
            ++digits;
        }
        if (i != n)
            return false;
    }
    // Digits are counted on both sides of the point. A 16-digit code is refused, so it stays text
    // instead of becoming a double that cannot hold all its digits.
    if (digits > 15)
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

/// "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" and "yyyy-MM-dd hh:mm:ss:zzz" (as the lists show them)
/// read without a pattern; anything else is left to the pattern.
bool readPlainDateTime(const QString &text, QDateTime &when, bool &hasTime)
{
    const qsizetype n = text.size();
    // The fast path takes only these exact lengths: 10 for a date, 19 with seconds, 23 with
    // milliseconds.
    if (n != 10 && n != 19 && n != 23)
        return false;
    auto number = [&](qsizetype at, qsizetype length, int &out) {
        out = 0;
        for (qsizetype k = at; k < at + length; ++k) {
            if (text[k] < u'0' || text[k] > u'9')
                return false;
            out = out * 10 + (text[k].unicode() - u'0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (!number(0, 4, y) || text[4] != u'-' || !number(5, 2, mo) || text[7] != u'-' || !number(8, 2, d))
        return false;
    hasTime = n > 10;
    if (hasTime && (text[10] != u' ' || !number(11, 2, h) || text[13] != u':' || !number(14, 2, mi)
                    || text[16] != u':' || !number(17, 2, sec)))
        return false;
    // The milliseconds may follow either a colon or a point.
    if (n == 23 && ((text[19] != u':' && text[19] != u'.') || !number(20, 3, ms)))
        return false;
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    // QDate and QTime reject impossible values such as month 13 or hour 25, and years before 1900
    // are refused as well; any of these leaves the text as text.
    if (!date.isValid() || !time.isValid() || y < 1900)
        return false;
    when = QDateTime(date, time, Qt::UTC);
    return true;
}

QDateTime readDateTime(const QString &text, bool &hasTime)
{
    QDateTime plain;
    if (readPlainDateTime(text, plain, hasTime))
        return plain;
    // The fallback accepts -, /, . or the CJK year and month characters as date separators and an
    // optional day character. A time may follow after T or blanks, with ASCII or full-width
    // colons, optional seconds and up to three fraction digits. Blanks around each part are
    // allowed.
    static const QRegularExpression pattern(
        uR"(^\s*(\d{4})\s*[-/.年]\s*(\d{1,2})\s*[-/.月]\s*(\d{1,2})\s*日?(?:[\sT]+(\d{1,2})\s*[:：]\s*(\d{1,2})(?:\s*[:：]\s*(\d{1,2}))?(?:\s*[:.]\s*(\d{1,3}))?)?\s*$)"_s);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Only a matched hour group counts as a time. A date alone gets midnight and the Date type.
    hasTime = m.capturedLength(4) > 0;
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
    if (!date.isValid() || !time.isValid() || date.year() < 1900)
        return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

ExportValue ClassifyExportText(const QString &text, ExportKind kind)
{
    ExportValue v;
    // An empty text is Empty whatever the column kind, and the writer then leaves that cell out.
    if (text.isEmpty())
        return v;
    v.type = ExportValue::Text;
    switch (kind) {
    case ExportKind::Text: return v;
    // Auto and Number take the same path: a text that is not a plain number stays text.
    case ExportKind::Auto:
    case ExportKind::Number:
        if (isPlainNumber(text, v.number))
            v.type = ExportValue::Number;
        return v;
    case ExportKind::DateTime: {
        bool hasTime = false;
        const QDateTime when = readDateTime(text, hasTime);
        if (when.isValid()) {
            v.when = when;
            v.type = hasTime ? ExportValue::DateTime : ExportValue::Date;
        }
        return v;
    }
    }
    return v;
}

QString SafeSheetName(const QString &name)
{
    QString safe = name;
    static const QRegularExpression bad(uR"([\[\]:*?/\\])"_s);
    // Example: " 'Q1/Q2 " becomes "'Q1_Q2" after trimming, and then "_Q1_Q2" once its leading
    // apostrophe is replaced.
    safe.replace(bad, u"_"_s);
    safe = safe.trimmed();
    if (safe.startsWith(u'\''))
        safe[0] = u'_';
    if (safe.size() > 31)
        safe.truncate(31);
    return safe.isEmpty() ? u"Sheet1"_s : safe;
}

bool WriteXlsxFile(const QString &path, const ExportTable &table, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QByteArray file = QFile::encodeName(path);
    // Rows are written top down and each is flushed to a temporary file as soon as the next
    // begins: memory stays the same for ten rows or a hundred thousand, and texts are written
    // in their cells (no shared-strings table is kept).
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(file.constData(), &options);
    if (!workbook)
        return fail(u"无法创建文件"_s);
    const QByteArray sheetName = SafeSheetName(table.sheetName).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.constData());

    lxw_format *heading = workbook_add_format(workbook);
    format_set_bold(heading);
    lxw_format *summaryText = workbook_add_format(workbook);
    format_set_bold(summaryText);
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *dateTime = workbook_add_format(workbook);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    lxw_format *summaryDate = workbook_add_format(workbook);
    format_set_num_format(summaryDate, "yyyy-mm-dd");
    format_set_bold(summaryDate);
    lxw_format *summaryDateTime = workbook_add_format(workbook);
    format_set_num_format(summaryDateTime, "yyyy-mm-dd hh:mm:ss");
    format_set_bold(summaryDateTime);

    // Columns beyond the library's limit are left out of both the widths and the cells, and a
    // negative width becomes 0.
    const int columns = int(std::min<qsizetype>(table.columns.size(), LXW_COL_MAX));
    for (int c = 0; c < columns; ++c)
        worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c), uint32_t(std::max(table.columns[c].widthPixels, 0)),
                                    nullptr);
    // Freezing below row 0 keeps the heading row in view while the sheet scrolls.
    worksheet_freeze_panes(sheet, 1, 0);

    auto writeText = [&](lxw_row_t row, lxw_col_t column, const QString &text, lxw_format *format) {
        // A cell holds at most 32 767 characters.
        const QByteArray bytes = (text.size() > 32767 ? text.left(32767) : text).toUtf8();
        return worksheet_write_string(sheet, row, column, bytes.constData(), format);
    };
    for (int c = 0; c < columns; ++c)
        writeText(0, lxw_col_t(c), table.columns[c].title, heading);

    // Row 0 holds the heading, so at most LXW_ROW_MAX - 1 data rows fit; data row r goes to sheet
    // row r + 1.
    const qsizetype rows = std::min<qsizetype>(table.rowCount, qsizetype(LXW_ROW_MAX) - 1);
    for (qsizetype r = 0; r < rows; ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        // isSummary may be unset, and then no row is bold.
        const bool summary = table.isSummary && table.isSummary(r);
        for (int c = 0; c < columns; ++c) {
            const QString text = table.text(r, c);
            const ExportValue v = ClassifyExportText(text, table.columns[c].kind);
            lxw_error ret = LXW_NO_ERROR;
            switch (v.type) {
            case ExportValue::Empty:
                // Empty cells are not written, except in a summary row, where a blank cell with
                // the bold format is written instead.
                if (summary)
                    ret = worksheet_write_blank(sheet, row, lxw_col_t(c), summaryText);
                break;
            case ExportValue::Text:
                ret = writeText(row, lxw_col_t(c), text, summary ? summaryText : nullptr);
                break;
            case ExportValue::Number:
                ret = worksheet_write_number(sheet, row, lxw_col_t(c), v.number, summary ? summaryText : nullptr);
                break;
            case ExportValue::Date:
            case ExportValue::DateTime: {
                const QDate d = v.when.date();
                const QTime t = v.when.time();
                // The milliseconds go into the fraction of the seconds; for example, 12 s and 345
                // ms become 12.345.
                lxw_datetime when = {d.year(), d.month(), d.day(), t.hour(), t.minute(),
                                     t.second() + t.msec() / 1000.0};
                lxw_format *format = v.type == ExportValue::Date ? (summary ? summaryDate : date)
                                                                 : (summary ? summaryDateTime : dateTime);
                ret = worksheet_write_datetime(sheet, row, lxw_col_t(c), &when, format);
                break;
            }
            }
            // At the first failed cell the workbook is closed and the file at path is removed, so
            // no half-written workbook is left behind.
            if (ret != LXW_NO_ERROR) {
                workbook_close(workbook);
                QFile::remove(path);
                return fail(QString::fromUtf8(lxw_strerror(ret)));
            }
        }
    }
    // In constant-memory mode the workbook is put together on close, so a failure here also
    // removes the file.
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(path);
        return fail(QString::fromUtf8(lxw_strerror(closed)));
    }
    return true;
}

namespace {

// Example: "=SUM(A1)" becomes "'=SUM(A1)", while "-3.5" passes isPlainNumber and stays as it is. A
// field holding a comma, a quote or a line break is then quoted with its quotes doubled, so a"b,c
// becomes "a""b,c".
QString csvField(const QString &text)
{
    QString f = text;
    if (!f.isEmpty()) {
        const QChar first = f.front();
        double number = 0;
        const bool formulaStart =
            first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
        if (formulaStart && !isPlainNumber(f, number))
            f.prepend(u'\'');
    }
    if (f.contains(u',') || f.contains(u'"') || f.contains(u'\n') || f.contains(u'\r'))
        return u'"' + QString(f).replace(u"\""_s, u"\"\""_s) + u'"';
    return f;
}

} // namespace

bool WriteCsvFile(const QString &path, const ExportTable &table)
{
    // QSaveFile writes to a temporary file and replaces path only at commit, so if the export
    // fails, any file already at path stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString line;
    // Each line gets CRLF and is encoded and written as soon as it is complete, so memory holds
    // one line whatever the row count.
    auto flush = [&] {
        line += u"\r\n"_s;
        file.write(line.toUtf8());
        line.clear();
    };
    // The UTF-8 byte-order mark comes before the heading line.
    file.write("\xEF\xBB\xBF");
    for (int c = 0; c < table.columns.size(); ++c) {
        if (c > 0)
            line += u',';
        line += csvField(table.columns[c].title);
    }
    flush();
    for (qsizetype r = 0; r < table.rowCount; ++r) {
        for (int c = 0; c < table.columns.size(); ++c) {
            if (c > 0)
                line += u',';
            line += csvField(table.text(r, c));
        }
        flush();
    }
    return file.commit();
}
