#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QTreeView>

#include "base/sheetexport.h"
#include "ui/reportdata.h"

class QMenu;

struct ReportColumn
{
    QString header;
    int width = 100;
    SortKind sort = SortKind::None;
    /// The column shows the row's picture and no text (its text still goes to CSV exports).
    bool pictureOnly = false;
};

/// Splits a column layout text ("订单号 120\r\n工程名称 160…") into headers and widths: one
/// entry per line, each split at its blank; an entry that does not split into exactly two parts
/// is skipped.
QList<ReportColumn> ParseReportColumnLayout(const QString &layout);

/// The three comparisons, as a sign (<0, 0, >0) of a against b.
int CompareAsText(const QString &a, const QString &b);
/// The leading integer of each text (a decimal counts by its integer part, other text as 0).
int CompareAsInteger(const QString &a, const QString &b);
/// Both texts read as date-times, clamped to 1 January 100 .. 31 December 9999; a text that is
/// no date-time sorts before every date-time.
int CompareAsDateTime(const QString &a, const QString &b);
/// A text read as a date-time ("2026-3-9 8:5:2", "2026-05-01 10:20:30:123", "2026-05-01"…) in
/// UTC, whatever the workstation's zone, clamped to the years 100 to 9999; invalid when the text
/// is none.
QDateTime ReadListDateTime(const QString &text);

/// The rows of a result list. Filling replaces everything with one model reset.
class ReportListModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportListModel)

public:
    explicit ReportListModel(QObject *parent = nullptr);
    ~ReportListModel() override;

    void setColumns(const QList<ReportColumn> &columns);
    const QList<ReportColumn> &columns() const { return m_columns; }
    void setImages(const QList<QPixmap> &images) { m_images = images; }

    void setRows(std::vector<ReportRow> rows);
    void clearRows() { setRows({}); }
    void removeRowAt(int row);
    const ReportRow &rowAt(int row) const { return m_rows[size_t(row)]; }
    QString text(int row, int column) const;
    /// A column whose texts are worked out only when first needed (shown, sorted, exported or
    /// read), by `derive` from the row's place in the list last given to setRows, and kept until
    /// the next setRows. The rows' own texts of that column are not read.
    void setDerivedColumn(int column, std::function<QString(int filledRow)> derive);
    /// The row's place in the list last given to setRows, whatever the sorting did since.
    int filledRowOf(int row) const;

    /// Sorts by one column with the comparison of `kind`; rows that compare equal keep their order.
    void sortBy(int column, SortKind kind, bool descending);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString cellText(size_t row, int column) const;

    QList<ReportColumn> m_columns;
    QList<QPixmap> m_images;
    std::vector<ReportRow> m_rows;
    /// Each row's place in the list setRows was given, moved along with the row by sorting.
    std::vector<int> m_filledRow;
    int m_derivedColumn = -1;
    std::function<QString(int)> m_derive;
    /// The derived texts worked out so far, by filled row.
    mutable std::vector<std::optional<QString>> m_derived;
};

/// A report-style result list: a QTreeView over ReportListModel with fixed column widths, an
/// optional picture column, a pressed-cell signal and header-click sorting. Its pop-up menu saves
/// the rows and columns shown as a CSV file.
class ReportList final : public QTreeView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportList)

public:
    explicit ReportList(QWidget *parent = nullptr);
    ~ReportList() override;

    ReportListModel *listModel() const { return m_model; }
    void setColumns(const QList<ReportColumn> &columns);
    void setRows(std::vector<ReportRow> rows) { m_model->setRows(std::move(rows)); }
    void clearRows() { m_model->clearRows(); }
    int rowCount() const { return m_model->rowCount(); }
    QString text(int row, int column) const { return m_model->text(row, column); }
    /// See ReportListModel::setDerivedColumn.
    void setDerivedColumn(int column, std::function<QString(int filledRow)> derive)
    {
        m_model->setDerivedColumn(column, std::move(derive));
    }
    /// The selected row, or -1.
    int selectedRow() const;

    /// The sort state this list shares with the other lists; without one the list keeps its own.
    void setSharedSort(ListSortState *state) { m_sort = state ? state : &m_ownSort; }
    /// A header click on a column: sorts when the column sorts, else changes nothing.
    void sortByHeader(int column);

    /// The cell under a point of the viewport; nothing when no cell is there.
    std::optional<std::pair<int, int>> cellAt(const QPoint &viewportPos) const;

    /// The pop-up menu's "导出为CSV文件..." without the file dialog: writes the header and every
    /// row shown, UTF-8 with a byte-order mark. False when the file cannot be written.
    bool saveCsv(const QString &path) const;
    /// Asks for a file name and saves; reports a failure.
    void exportCsv();
    /// The rows and columns shown as an exported table: integer columns as numbers, date-time
    /// columns as dates, text columns as texts, the others numbers when they read as one.
    ExportTable exportTable(const QString &sheetName = {}) const;
    /// The pop-up menu's "导出为Excel文件..." without the file dialog.
    bool saveXlsx(const QString &path, QString *error = nullptr) const;
    /// Asks for a file name and writes the .xlsx; says how it went.
    void exportXlsx();

signals:
    /// Left button pressed over a cell (after the view selected its row).
    void cellPressed(int row, int column);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ReportListModel *m_model = nullptr;
    ListSortState m_ownSort;
    ListSortState *m_sort = &m_ownSort;
};

/// The CSV text of a header row and data rows: fields quoted when they hold a comma, a quote or
/// a line break (quotes doubled), lines ended by CR LF. A field that a spreadsheet would run as
/// a formula (starting with "=", "+", "-", "@", TAB or CR) gets a leading apostrophe, unless it
/// is a plain number such as "-3".
QString CsvText(const QStringList &header, const std::vector<QStringList> &rows);
