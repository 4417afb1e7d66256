/*
 * Lets the user pick a sheet of an opened workbook, a heading row and, for each sheet column, the
 * grid column it fills, and previews the rows as they would come in. readSheet reads a sheet and
 * sets the mapping, guessed or as remembered for the same headings; applyHeadingRow and each
 * column's drop-down change it. Every change ends in refreshPreview, which maps the rows again,
 * updates the summary and enables or disables the import button. The mapping's targetOf list is
 * the state all of these share: one target index per sheet column, -1 for none. RunImport wraps
 * the file choice, the opening and the dialog, and FirstFreeRow tells where imported lines start
 * in a grid.
 */
#include "importdialog.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/messagebox.h"
#include "ui/modal.h"
#include "ui/pickers.h"

using namespace Qt::StringLiterals;

namespace {
// First entry of every column's drop-down, carrying -1 as its data, so an entry's index minus one
// is its target index.
const QString NotImported = u"（不导入）"_s;
}

/// The preview: one row per sheet row that would be read, its sheet row number, its cells by
/// target and the problem that keeps it out.
class ImportPreviewModel final : public QAbstractTableModel
{
public:
    explicit ImportPreviewModel(const QList<TargetColumn> &targets, QObject *parent)
        : QAbstractTableModel(parent)
        , m_targets(targets)
    {
    }
    // Holds only a pointer to the dialog's mapped rows, which must outlive the model; the reset
    // makes the view read the counts and cells again.
    void setRows(const QList<ImportRow> *rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    // A flat table: no children, and no rows until setRows has been called.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_rows ? 0 : int(m_rows->size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_targets.size()) + 2;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || !m_rows || index.row() >= m_rows->size())
            return {};
        const ImportRow &row = m_rows->at(index.row());
        // Column 0 is the sheet row, columns 1 to the target count hold the cells in target order,
        // and the column after them holds the problem; with 3 targets, column 4 is the problem.
        const int last = int(m_targets.size()) + 1;
        if (role == Qt::DisplayRole) {
            // sheetRow counts from 0 and is shown counting from 1.
            if (index.column() == 0)
                return row.sheetRow + 1;
            if (index.column() == last)
                return row.problem;
            // A cell missing from a short row shows empty, since value() gives a default for an
            // index out of range.
            return row.cells.value(index.column() - 1);
        }
        // Only rows with a problem are tinted; readable rows keep the view's own background.
        if (role == Qt::BackgroundRole && !row.problem.isEmpty())
            return QColor(255, 153, 153);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (section == 0)
            return u"表中行号"_s;
        if (section == int(m_targets.size()) + 1)
            return u"不能导入的原因"_s;
        return m_targets.value(section - 1).title;
    }

private:
    QList<TargetColumn> m_targets;
    const QList<ImportRow> *m_rows = nullptr;
};

ImportDialog::ImportDialog(const ImportRequest &request, const SpreadsheetBook &book, QWidget *parent)
    : QDialog(parent)
    , m_request(request)
    , m_book(book)
{
    setObjectName(u"importDialog"_s);
    setWindowTitle(request.caption);
    resize(900, 600);

    m_sheet = new QComboBox(this);
    m_sheet->setObjectName(u"组合框_工作表"_s);
    m_sheet->addItems(book.sheetNames);
    m_headingRow = new QSpinBox(this);
    m_headingRow->setObjectName(u"数值框_标题行"_s);
    // The real range is set for each sheet in readSheet; value 0 shows the special text and means
    // no heading row, so the spin box shows the heading row plus one.
    m_headingRow->setRange(0, 0);
    m_headingRow->setSpecialValueText(u"无标题行"_s);
    m_columns = new QTableWidget(this);
    m_columns->setObjectName(u"表格_列对应"_s);
    m_columns->setAccessibleName(u"列对应"_s);
    m_columns->setColumnCount(2);
    m_columns->setHorizontalHeaderLabels({u"表中的列"_s, u"导入到"_s});
    m_columns->horizontalHeader()->setStretchLastSection(true);
    m_columns->verticalHeader()->hide();
    // Cell texts are read-only; targets change only through the drop-downs placed in the second
    // column.
    m_columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview = new QTableView(this);
    m_preview->setObjectName(u"表格_预览"_s);
    m_preview->setAccessibleName(u"预览"_s);
    m_previewModel = new ImportPreviewModel(request.targets, this);
    m_preview->setModel(m_previewModel);
    m_preview->verticalHeader()->hide();
    m_summary = new QLabel(this);
    m_summary->setObjectName(u"标签_导入行数"_s);

    auto *form = new QFormLayout;
    auto *sheetLabel = new QLabel(u"工作表："_s, this);
    sheetLabel->setBuddy(m_sheet);
    m_sheet->setAccessibleName(u"工作表"_s);
    auto *headingLabel = new QLabel(u"标题行："_s, this);
    headingLabel->setBuddy(m_headingRow);
    m_headingRow->setAccessibleName(u"标题行"_s);
    form->addRow(sheetLabel, m_sheet);
    form->addRow(headingLabel, m_headingRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(u"导入(&I)"_s);
    m_ok->setObjectName(u"importButton"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_columns, 1);
    middle->addWidget(m_preview, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(middle, 1);
    layout->addWidget(m_summary);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &ImportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ImportDialog::reject);
    connect(m_sheet, &QComboBox::currentIndexChanged, this, &ImportDialog::readSheet);
    // value - 1 turns the spin box value into the 0-based heading row, -1 for none; m_updating
    // keeps readSheet's own setRange and setValue from running this.
    connect(m_headingRow, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_updating)
            applyHeadingRow(value - 1);
    });
    // Adding the sheet names selected the first sheet before the connection above existed, so it
    // is read here by hand.
    readSheet(0);
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::readSheet(int sheet)
{
    // Reading may take a while; the cursor is restored before any text is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SheetReading reading = ReadSheet(m_book, sheet);
    QApplication::restoreOverrideCursor();
    // A failed reading still goes on with the rows it gave; its text takes over the summary and
    // keeps the import button off.
    m_sheetProblem = reading.ok() ? QString() : SpreadsheetRefusalText(reading.refusal, m_book.limits);
    m_rows = reading.rows;
    m_mapping = GuessImportMapping(m_rows, m_request.targets);
    // A mapping chosen before for the same headings wins over the guess.
    if (m_mapping.headingRow >= 0 && !m_request.settingsFile.isEmpty()) {
        // The remembered list holds grid column numbers, one per sheet column; each becomes the
        // index of the target with that column (the last one if several have it), or -1 when none
        // has it.
        const auto remembered = LoadRememberedMapping(m_request.settingsFile, m_request.scope,
                                                      HeadingSetKey(m_rows[m_mapping.headingRow]));
        if (remembered) {
            QList<int> targetOf;
            for (const int column : *remembered) {
                int index = -1;
                for (int t = 0; t < m_request.targets.size(); ++t)
                    if (m_request.targets[t].column == column)
                        index = t;
                targetOf << index;
            }
            // Only the column targets are replaced; the guessed heading row stays.
            m_mapping.targetOf = targetOf;
        }
    }
    // Without this guard, valueChanged would run applyHeadingRow, which rematches the heading and
    // drops a remembered mapping.
    m_updating = true;
    // The heading row can be chosen among the first 100 rows at most: a 250-row sheet gives the
    // range 0 to 100.
    m_headingRow->setRange(0, int(std::min<qsizetype>(m_rows.size(), 100)));
    m_headingRow->setValue(m_mapping.headingRow + 1);
    m_updating = false;
    // The choices are rebuilt first, so targetOf already covers every sheet column when the rows
    // are mapped.
    rebuildColumnChoices();
    refreshPreview();
}

void ImportDialog::applyHeadingRow(int headingRow)
{
    m_mapping.headingRow = headingRow;
    // A heading row inside the sheet has its texts matched against the targets; without one,
    // columns are assigned by position.
    if (headingRow >= 0 && headingRow < m_rows.size()) {
        m_mapping.targetOf = MatchHeading(m_rows[headingRow], m_request.targets);
    } else {
        qsizetype width = 0;
        for (const QStringList &row : m_rows)
            width = std::max(width, row.size());
        m_mapping.targetOf.clear();
        // With 3 targets and a widest row of 5 cells, targetOf becomes 0, 1, 2, -1, -1.
        for (qsizetype i = 0; i < width; ++i)
            m_mapping.targetOf << (i < m_request.targets.size() ? int(i) : -1);
    }
    rebuildColumnChoices();
    refreshPreview();
}

QStringList ImportDialog::headingTexts() const
{
    if (m_mapping.headingRow >= 0 && m_mapping.headingRow < m_rows.size())
        return m_rows[m_mapping.headingRow];
    return {};
}

void ImportDialog::rebuildColumnChoices()
{
    // Width is the longer of targetOf and the widest row; the padding with -1 gives every sheet
    // column an entry its drop-down can index.
    qsizetype width = m_mapping.targetOf.size();
    for (const QStringList &row : m_rows)
        width = std::max(width, row.size());
    while (m_mapping.targetOf.size() < width)
        m_mapping.targetOf << -1;
    const QStringList heading = headingTexts();
    m_columns->setRowCount(int(width));
    m_columnChoices.clear();
    for (int c = 0; c < width; ++c) {
        // A column is named by its 1-based number, followed by its heading text when that is not
        // empty.
        QString name = u"第 %1 列"_s.arg(c + 1);
        if (!heading.value(c).isEmpty())
            name += u"：" + heading.value(c);
        m_columns->setItem(c, 0, new QTableWidgetItem(name));
        auto *choice = new QComboBox(m_columns);
        choice->setObjectName(u"组合框_导入到%1"_s.arg(c + 1));
        choice->setAccessibleName(u"导入到："_s + name);
        choice->addItem(NotImported, -1);
        for (int t = 0; t < m_request.targets.size(); ++t)
            choice->addItem(m_request.targets[t].title, t);
        // Target t sits at index t + 1 and -1 at index 0; the index is set before the connection,
        // so building does not remap the rows once per column.
        choice->setCurrentIndex(m_mapping.targetOf[c] + 1);
        // Each drop-down writes its own sheet column c of targetOf and remaps the rows at once.
        connect(choice, &QComboBox::currentIndexChanged, this, [this, c](int index) {
            m_mapping.targetOf[c] = index - 1;
            refreshPreview();
        });
        m_columns->setCellWidget(c, 1, choice);
        m_columnChoices << choice;
    }
    m_columns->resizeColumnToContents(0);
}

QComboBox *ImportDialog::columnChoice(int sheetColumn) const
{
    // A column out of range gives null.
    return m_columnChoices.value(sheetColumn);
}

void ImportDialog::refreshPreview()
{
    // m_mapped is replaced while the model points at it, hence the model reset on every call.
    m_mapped = MapImportRows(m_rows, m_mapping, m_request.targets);
    m_previewModel->setRows(&m_mapped);
    const int problems = problemCount();
    // A sheet problem outranks the counts; otherwise 10 rows with 2 problems report 8 importable
    // and 2 marked red.
    if (!m_sheetProblem.isEmpty())
        m_summary->setText(m_sheetProblem);
    else if (problems > 0)
        m_summary->setText(u"可导入 %1 行；%2 行不能读取（标红，见原因），不导入。"_s.arg(rowCount() - problems).arg(problems));
    else
        m_summary->setText(u"可导入 %1 行。"_s.arg(rowCount()));
    // Importing needs a sheet read without a problem and at least one readable row.
    m_ok->setEnabled(m_sheetProblem.isEmpty() && rowCount() > problems);
}

int ImportDialog::rowCount() const
{
    return int(m_mapped.size());
}

int ImportDialog::problemCount() const
{
    int count = 0;
    for (const ImportRow &row : m_mapped)
        count += row.problem.isEmpty() ? 0 : 1;
    return count;
}

// Columns follow the targets' order, as each row's cells do; rows with a problem are left out, so
// the block has rowCount() minus problemCount() rows.
GridBlock ImportDialog::block() const
{
    GridBlock block;
    for (const TargetColumn &t : m_request.targets)
        block.columns << t.column;
    for (const ImportRow &row : m_mapped)
        if (row.problem.isEmpty())
            block.rows << row.cells;
    return block;
}

void ImportDialog::accept()
{
    // The key is built from the heading texts, so nothing is remembered without a heading row, nor
    // without a settings file.
    if (m_mapping.headingRow >= 0 && !m_request.settingsFile.isEmpty()) {
        QList<int> columns;
        for (const int t : m_mapping.targetOf)
            columns << (t >= 0 && t < m_request.targets.size() ? m_request.targets[t].column : -1);
        RememberMapping(m_request.settingsFile, m_request.scope, HeadingSetKey(headingTexts()), columns);
    }
    // Called last, so the dialog closes only after the mapping is saved.
    QDialog::accept();
}

std::optional<GridBlock> RunImport(QWidget *owner, const ImportRequest &request)
{
    FileDialogRequest ask;
    ask.owner = owner;
    ask.filter = u"表格文件 (*.xlsx *.xls *.csv);;所有文件 (*)"_s;
    const QString path = PickFile(ask);
    // An empty path means the choice was cancelled.
    if (path.isEmpty())
        return std::nullopt;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SpreadsheetBook book = OpenSpreadsheet(path);
    QApplication::restoreOverrideCursor();
    // A workbook that cannot be opened stops here with its refusal text; no dialog opens.
    if (!book.ok()) {
        ShowMessageBox(owner, SpreadsheetRefusalText(book.refusal, book.limits), MsgStyle::ExclamationOk);
        return std::nullopt;
    }
    ImportDialog dialog(request, book, owner);
    // With one sheet there is no other to pick, so a failed reading is shown in a box instead;
    // with several sheets the dialog opens and another can be chosen.
    if (!dialog.sheetProblem().isEmpty() && book.sheetNames.size() == 1) {
        ShowMessageBox(owner, dialog.sheetProblem(), MsgStyle::ExclamationOk);
        return std::nullopt;
    }
    // Run through RunModalDialog so a test responder can drive the dialog.
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.block();
}

int FirstFreeRow(const CellGrid &grid, const QList<TargetColumn> &targets, int lastRow)
{
    // The scan starts at row 1, so row 0 is never looked at and a grid with no filled target cells
    // gives 1.
    int free = 1;
    for (int row = 1; row <= lastRow && row < grid.rowCount(); ++row) {
        for (const TargetColumn &t : targets) {
            // Text made only of spaces counts as empty.
            if (!grid.text(row, t.column).trimmed().isEmpty()) {
                // The result is one past the last filled row, not the first gap: with rows 2 and 5
                // filled, 6 comes back although 3 is empty.
                free = row + 1;
                break;
            }
        }
    }
    return free;
}
