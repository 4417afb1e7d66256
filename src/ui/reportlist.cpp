/*
 * Turns a column layout text into columns, compares and sorts cell texts as Chinese-collated text,
 * leading integers or date-times, and writes rows as CSV or spreadsheet tables. ReportListModel
 * keeps the rows in their current order beside m_filledRow, the position each row had when setRows
 * filled it. That position indexes the lazily computed derived column, so cached values stay with
 * their row through sorts and removals. ReportList shows the model, turns a header click into a
 * sort through the shared ListSortState, and offers CSV and Excel export from its context menu.
 */
#include "reportlist.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include <QCollator>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>

#include "base/texthelpers.h"
#include "ui/filedialog.h"
#include "ui/gridexport.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

QList<ReportColumn> ParseReportColumnLayout(const QString &layout)
{
    QList<ReportColumn> columns;
    // Each CRLF-separated entry is "header width". An entry that does not split on single blanks
    // into exactly two parts is skipped, such as one with a blank inside the header or with two
    // blanks in a row. "名称 120" gives header 名称, width 120 and no sort.
    for (const QString &entry : SplitTextList(layout, u"\r\n"_s)) {
        const QStringList parts = entry.split(u' ');
        if (parts.size() != 2)
            continue;
        columns.append({parts[0], int(ReadLeadingInt(parts[1])), SortKind::None});
    }
    return columns;
}

namespace {

const QCollator &chineseCollator()
{
    static const QCollator collator = [] {
        // Built once on first use; with numeric mode off, digits compare character by character,
        // so "10" sorts before "9".
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}

int sign(qint64 value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

qint64 dateTimeKey(const QString &text)
{
    const QDateTime when = ReadListDateTime(text);
    // A text that does not read as a date-time gets the lowest key, so it sorts before every valid
    // one and equal to other unreadable texts.
    return when.isValid() ? when.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

QDateTime ReadListDateTime(const QString &text)
{
    // Matches a year of one to six digits, then month and day with -, /, . or Chinese separators,
    // then optionally hour and minute, seconds and a fraction. Only the start of the text must
    // match, so trailing text is ignored.
    static const QRegularExpression pattern(
        uR"(^\s*(\d{1,6})\s*[-/.年]\s*(\d{1,2})\s*[-/.月]\s*(\d{1,2})(?:\s*日)?(?:[\sT]+(\d{1,2})\s*[:：时]\s*(\d{1,2})(?:\s*[:：分]\s*(\d{1,2}))?(?:\s*[:.：]\s*(\d{1,3}))?)?)"_s);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    const int year = m.captured(1).toInt();
    // Missing time parts capture empty text, which reads as 0, so a bare date gives midnight. The
    // last group counts as milliseconds as written, so ".5" adds 5 ms. The time is checked before
    // the year is clamped.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
    if (!time.isValid())
        return {};
    // Every reading is taken as UTC, clamped ends included: in local time a clock change would
    // make some texts invalid or equal to others, and the ends would move against the rest with
    // the workstation's zone.
    if (year < 100)
        return QDateTime(QDate(100, 1, 1), QTime(0, 0), Qt::UTC);
    if (year > 9999)
        return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    // Only years 100 to 9999 reach here; a month or day out of range, such as month 13 or day 31
    // of a 30-day month, makes the text unreadable.
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

int CompareAsText(const QString &a, const QString &b)
{
    return chineseCollator().compare(a, b);
}

int CompareAsInteger(const QString &a, const QString &b)
{
    return sign(ReadLeadingInt(a) - ReadLeadingInt(b));
}

int CompareAsDateTime(const QString &a, const QString &b)
{
    // Unreadable texts compare equal to each other and below any readable date-time.
    const qint64 x = dateTimeKey(a), y = dateTimeKey(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

namespace {

bool isPlainNumber(const QString &text)
{
    // Matches optionally signed decimals with an optional exponent, such as "-5", "+1.5e3" or
    // ".5", so negative amounts are written unchanged.
    static const QRegularExpression number(u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"_s);
    return number.match(text).hasMatch();
}

/// A stored text such as =HYPERLINK(...) stays text when the file is opened in a spreadsheet.
QString neutralisedField(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    const bool formulaStart = first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t'
                              || first == u'\r';
    // A number such as "-12.5" stays as it is, while "-abc" or "=SUM(A1)" gets a leading
    // apostrophe.
    if (!formulaStart || isPlainNumber(text))
        return text;
    return u'\'' + text;
}

} // namespace

QString CsvText(const QStringList &header, const std::vector<QStringList> &rows)
{
    QString out;
    auto line = [&out](const QStringList &fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += u',';
            const QString f = neutralisedField(fields[i]);
            // Neutralising comes before quoting, so the apostrophe ends up inside the quotes. A
            // field with a comma, a quote or a line break is quoted and its quotes doubled, so a"b
            // is written as "a""b".
            if (f.contains(u',') || f.contains(u'"') || f.contains(u'\n') || f.contains(u'\r')) {
                QString quoted = f;
                quoted.replace(u"\""_s, u"\"\""_s);
                out += u'"' + quoted + u'"';
            } else {
                out += f;
            }
        }
        out += u"\r\n"_s;
    };
    line(header);
    for (const QStringList &row : rows)
        line(row);
    return out;
}

// --- model -----------------------------------------------------------------------------------

ReportListModel::ReportListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

ReportListModel::~ReportListModel() = default;

void ReportListModel::setColumns(const QList<ReportColumn> &columns)
{
    // Clears the rows as well, so setRows must follow.
    beginResetModel();
    m_columns = columns;
    m_rows.clear();
    endResetModel();
}

void ReportListModel::setRows(std::vector<ReportRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // After a fill, each row's filled position is its own index; the derived cache gets one empty
    // slot per filled row, but only while a derive function is set.
    m_filledRow.resize(m_rows.size());
    std::iota(m_filledRow.begin(), m_filledRow.end(), 0);
    m_derived.assign(m_derive ? m_rows.size() : 0, std::nullopt);
    endResetModel();
}

void ReportListModel::setDerivedColumn(int column, std::function<QString(int filledRow)> derive)
{
    beginResetModel();
    // Without a function the derived column is -1, which no column index matches, so cellText
    // never reaches the cache; any change here empties the cache.
    m_derivedColumn = derive ? column : -1;
    m_derive = std::move(derive);
    m_derived.assign(m_derive ? m_rows.size() : 0, std::nullopt);
    endResetModel();
}

int ReportListModel::filledRowOf(int row) const
{
    return row >= 0 && size_t(row) < m_filledRow.size() ? m_filledRow[size_t(row)] : -1;
}

void ReportListModel::removeRowAt(int row)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    // m_derived keeps its size, because it is indexed by filled position, which the remaining rows
    // keep.
    m_rows.erase(m_rows.begin() + row);
    m_filledRow.erase(m_filledRow.begin() + row);
    endRemoveRows();
}

QString ReportListModel::cellText(size_t row, int column) const
{
    // There is no bounds check here; text() and data() check the row first. A derived cell is
    // computed once per filled row and reused afterwards, including after sorts.
    if (column != m_derivedColumn)
        return m_rows[row].texts.value(column);
    std::optional<QString> &derived = m_derived[size_t(m_filledRow[row])];
    if (!derived)
        derived = m_derive(m_filledRow[row]);
    return *derived;
}

QString ReportListModel::text(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return {};
    return cellText(size_t(row), column);
}

void ReportListModel::sortBy(int column, SortKind kind, bool descending)
{
    // Sorting a column of kind None, a column outside the list or an empty list leaves everything
    // unchanged.
    if (kind == SortKind::None || column < 0 || column >= m_columns.size() || m_rows.empty())
        return;
    std::vector<size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Each row's key is computed once before sorting, not once per comparison. Descending swaps
    // the arguments of less instead of reversing the result, so rows with equal keys keep their
    // current order either way, and an earlier sort decides ties.
    auto stable = [&](auto keyOf, auto less) {
        using Key = decltype(keyOf(m_rows[0].texts.value(column)));
        std::vector<Key> keys;
        keys.reserve(m_rows.size());
        for (size_t row = 0; row < m_rows.size(); ++row)
            keys.push_back(keyOf(cellText(row, column)));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return descending ? less(keys[b], keys[a]) : less(keys[a], keys[b]);
        });
    };
    switch (kind) {
    case SortKind::Text:
        stable([](const QString &t) { return chineseCollator().sortKey(t); },
               [](const QCollatorSortKey &a, const QCollatorSortKey &b) { return a.compare(b) < 0; });
        break;
    case SortKind::Integer:
        stable([](const QString &t) { return ReadLeadingInt(t); }, std::less<qint64>());
        break;
    case SortKind::DateTime:
        stable([](const QString &t) { return dateTimeKey(t); }, std::less<qint64>());
        break;
    case SortKind::None:
        return;
    }
    // Persistent indexes, such as the selection, move with their rows: newPlace maps an old row to
    // its new one. With order [2, 0, 1], old row 2 becomes row 0, so newPlace is [1, 2, 0].
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> newPlace(m_rows.size());
    std::vector<ReportRow> sorted;
    std::vector<int> filledRow;
    sorted.reserve(m_rows.size());
    filledRow.reserve(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newPlace[order[i]] = int(i);
        // Rows are moved out of m_rows, which is replaced right after, and each row keeps its
        // filled position.
        sorted.push_back(std::move(m_rows[order[i]]));
        filledRow.push_back(m_filledRow[order[i]]);
    }
    m_rows = std::move(sorted);
    m_filledRow = std::move(filledRow);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(index.isValid() ? createIndex(newPlace[size_t(index.row())], index.column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ReportListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const ReportRow &row = m_rows[size_t(index.row())];
    // A picture-only column shows no text, but its text still appears as a tool tip.
    const bool picture = m_columns[index.column()].pictureOnly;
    switch (role) {
    case Qt::DisplayRole: {
        if (picture)
            return {};
        // One line a row: a multi-line remark reads on with blanks where its breaks are.
        QString text = cellText(size_t(index.row()), index.column());
        // CRLF is replaced first so that it becomes one blank, not two.
        if (text.contains(u'\n'))
            text.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ');
        return text;
    }
    case Qt::ToolTipRole:
        return cellText(size_t(index.row()), index.column());
    case Qt::DecorationRole:
        if (index.column() == 0 && row.image >= 0 && row.image < m_images.size())
            return m_images[row.image];
        return {};
    default:
        return {};
    }
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// --- view ------------------------------------------------------------------------------------

ReportList::ReportList(QWidget *parent)
    : QTreeView(parent)
    , m_model(new ReportListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's own sorting stays off: header clicks go to sortByHeader, which sorts the model
    // and sets the indicator itself.
    setSortingEnabled(false);
    setIconSize(QSize(50, 20));
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    connect(header(), &QHeaderView::sectionClicked, this, &ReportList::sortByHeader);
}

ReportList::~ReportList() = default;

void ReportList::setColumns(const QList<ReportColumn> &columns)
{
    m_model->setColumns(columns);
    // The rows were cleared, so no sort indicator is left showing.
    header()->setSortIndicatorShown(false);
    for (int i = 0; i < columns.size(); ++i)
        header()->resizeSection(i, columns[i].width);
}

int ReportList::selectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ReportList::sortByHeader(int column)
{
    if (column < 0 || column >= m_model->columns().size())
        return;
    const SortKind kind = m_model->columns()[column].sort;
    if (kind == SortKind::None)
        return;
    m_sort->kind = kind;
    // The direction flips on every sortable click, whichever column was sorted before and in every
    // list sharing m_sort. Descending on one column, then a click on another, sorts the second one
    // ascending. m_sort must point to a state before any click.
    m_sort->descending = !m_sort->descending;
    m_model->sortBy(column, kind, m_sort->descending);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, m_sort->descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

std::optional<std::pair<int, int>> ReportList::cellAt(const QPoint &viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return std::nullopt;
    return std::make_pair(index.row(), index.column());
}

void ReportList::mousePressEvent(QMouseEvent *event)
{
    // The base handler runs first, so the selection already shows the pressed row when cellPressed
    // is emitted; only left presses on a cell emit it.
    QTreeView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto cell = cellAt(event->position().toPoint()))
        emit cellPressed(cell->first, cell->second);
}

void ReportList::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *save = menu.addAction(u"导出为CSV文件(&E)..."_s);
    save->setObjectName(u"actionExportCsv"_s);
    connect(save, &QAction::triggered, this, &ReportList::exportCsv);
    QAction *xlsx = menu.addAction(u"导出为Excel文件(&X)..."_s);
    xlsx->setObjectName(u"actionExportXlsx"_s);
    connect(xlsx, &QAction::triggered, this, &ReportList::exportXlsx);
    menu.exec(event->globalPos());
}

bool ReportList::saveCsv(const QString &path) const
{
    QStringList headerTexts;
    for (const ReportColumn &c : m_model->columns())
        headerTexts << c.header;
    std::vector<QStringList> rows;
    rows.reserve(size_t(m_model->rowCount()));
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < headerTexts.size(); ++c)
            texts << m_model->text(r, c);
        rows.push_back(std::move(texts));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A UTF-8 byte order mark goes first so that spreadsheet programs read the encoding correctly;
    // success needs every byte written and the flush to succeed.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + CsvText(headerTexts, rows).toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
}

void ReportList::exportCsv()
{
    const QString path = AskSaveFileName(window(), u"导出为CSV文件"_s, u"查询结果.csv"_s, u"CSV 文件 (*.csv)"_s);
    // An empty path is taken as a cancelled dialog and ends without a message.
    if (path.isEmpty())
        return;
    if (!saveCsv(path))
        ShowMessageBox(window(), u"导出失败，无法写入文件：\r\n"_s + path, MsgStyle::ExclamationOk);
    else
        ShowMessageBox(window(), u"导出成功！共 "_s + QString::number(rowCount()) + u" 条记录。"_s,
                       MsgStyle::InformationOk);
}

ExportTable ReportList::exportTable(const QString &sheetName) const
{
    ExportTable table;
    table.sheetName = sheetName.isEmpty() ? u"查询结果"_s : sheetName;
    for (const ReportColumn &c : m_model->columns()) {
        // Each column's export kind follows its sort kind; a column without a sort is left as
        // Auto, and widths below 40 are raised to 40.
        ExportKind kind = ExportKind::Auto;
        switch (c.sort) {
        case SortKind::Text: kind = ExportKind::Text; break;
        case SortKind::Integer: kind = ExportKind::Number; break;
        case SortKind::DateTime: kind = ExportKind::DateTime; break;
        case SortKind::None: break;
        }
        table.columns.append({c.header, std::max(c.width, 40), kind});
    }
    table.rowCount = m_model->rowCount();
    const ReportListModel *model = m_model;
    // The callbacks hold the model pointer, so the table must not be used after the list is gone.
    table.text = [model](qsizetype row, int column) { return model->text(int(row), column); };
    // The totals rows ("汇总", "合计", a supplier's "小计") are bold.
    table.isSummary = [model](qsizetype row) {
        static const QStringList totals = {u"汇总"_s, u"合计"_s, u"小计"_s};
        // A row counts as a totals row when its first or second cell is exactly one of these
        // words.
        return totals.contains(model->text(int(row), 0)) || totals.contains(model->text(int(row), 1));
    };
    return table;
}

bool ReportList::saveXlsx(const QString &path, QString *error) const
{
    return WriteXlsxFile(path, exportTable(), error);
}

void ReportList::exportXlsx()
{
    ExportTableAsXlsx(window(), exportTable(), u"查询结果"_s);
}
