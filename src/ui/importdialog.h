#pragma once

#include <optional>

#include <QDialog>
#include <QList>

#include "base/columnmatch.h"
#include "base/importplan.h"
#include "base/spreadsheetreader.h"
#include "ui/cellgrid.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class ImportPreviewModel;

/// What a grid takes from an imported sheet.
struct ImportRequest
{
    QString caption;              ///< the dialog's caption ("导入订单明细")
    QList<TargetColumn> targets;  ///< the grid columns lines fill
    QString settingsFile;         ///< where mappings are remembered; empty: nothing is remembered
    QString scope;                ///< the grid's name in that file ("order", "requisition", …)
};

/// The dialog "导入…": a workbook already opened; the sheet to read ("工作表"), the heading row
/// ("标题行", 0 for none), the sheet's columns each with the grid column it goes to (guessed
/// from the heading, or as remembered for the same heading set; changeable) and a preview of the
/// rows as they would be imported, a row that cannot be read marked with why. Accepting gives
/// the readable rows as a GridBlock and remembers the mapping for the heading set; nothing is
/// written anywhere else.
class ImportDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportDialog)

public:
    ImportDialog(const ImportRequest &request, const SpreadsheetBook &book, QWidget *parent = nullptr);
    ~ImportDialog() override;

    /// The rows that would be imported now (readable ones), as grid cells.
    GridBlock block() const;
    /// Rows read and rows with a problem under the current choices.
    int rowCount() const;
    int problemCount() const;
    /// The sheet's reading failed: why (empty when it did not).
    QString sheetProblem() const { return m_sheetProblem; }

    QComboBox *sheetChoice() const { return m_sheet; }
    QSpinBox *headingRowChoice() const { return m_headingRow; }
    /// The drop-down of a sheet column's target ("（不导入）" first, then the targets' titles).
    QComboBox *columnChoice(int sheetColumn) const;
    int sheetColumnCount() const { return int(m_columnChoices.size()); }
    QTableView *preview() const { return m_preview; }

    void accept() override;

private:
    void readSheet(int sheet);
    void applyHeadingRow(int headingRow);
    void rebuildColumnChoices();
    void refreshPreview();
    QStringList headingTexts() const;

    ImportRequest m_request;
    SpreadsheetBook m_book;
    TextBlock m_rows;
    ImportMapping m_mapping;
    QList<ImportRow> m_mapped;
    QString m_sheetProblem;
    bool m_updating = false;

    QComboBox *m_sheet = nullptr;
    QSpinBox *m_headingRow = nullptr;
    QTableWidget *m_columns = nullptr;
    QList<QComboBox *> m_columnChoices;
    QTableView *m_preview = nullptr;
    ImportPreviewModel *m_previewModel = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_ok = nullptr;
};

/// "导入…" as the grids run it: asks for a file (.xlsx, .xls, .csv), refuses one that cannot be
/// read with its message box, then runs the dialog. The block of the accepted rows, or nothing.
std::optional<GridBlock> RunImport(QWidget *owner, const ImportRequest &request);

/// The first row of a grid below every row that holds text in one of the target columns
/// (row 1 when none does): where imported lines go.
int FirstFreeRow(const CellGrid &grid, const QList<TargetColumn> &targets, int lastRow);
