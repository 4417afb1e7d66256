/*
 * Runs a print designer dialog around an editable cell grid. A SheetGrid built on the grid's cell
 * model holds the sheet, CellGrid shows it, and syncFromModel refreshes the view after changes
 * such as template loads and the adjustment mode. The opening functions fill the sheet with order
 * or requisition data, then finishOpening lays the default template and page settings over it. The
 * toolbar prints, previews, exports PDF and handles templates; the right-click menu formats,
 * resizes, adds, inserts, merges, splits and deletes cells. Printing, previewing, PDF export and
 * template saving all leave adjustment mode first.
 */
#include "printdesigner.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "orders/orderpage.h"
#include "orders/rowcountdialog.h"
#include "printing/celldialogs.h"
#include "printing/printtemplate.h"
#include "printing/sheetbuilders.h"
#include "printing/sheetinputs.h"
#include "printing/sheetpreview.h"
#include "ui/appcontext.h"
#include "ui/cellgrid.h"
#include "ui/messagebox.h"
#include "ui/modal.h"
#include "ui/pickers.h"
#include "ui/sheetpdf.h"

using namespace Qt::StringLiterals;

namespace {

const QString TemplateFilter = u"打印模版 (*.prnttp)"_s;
const QString TemplateSuffix = u"prnttp"_s;

// Moves the window to 10,10 and sizes it to the screen less 20 across and 50 down, at least 400 by
// 300: a 1920 by 1080 screen gives 1900 by 1030.
void PlaceOnScreen(QWidget &window, QWidget *owner)
{
    // Uses the owner's screen, or the primary screen when there is no owner; with neither, the
    // window keeps its size and place.
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window.move(10, 10);
    window.resize(std::max(400, area.width() - 20), std::max(300, area.height() - 50));
}

} // namespace

PrintDesignerWindow::PrintDesignerWindow(AppContext &context, SheetKind kind, QWidget *owner)
    : QDialog(owner)
    , m_context(context)
    , m_kind(kind)
    , m_pageLayout(QPageSize(QPageSize::A4),
                   kind == SheetKind::Requisition ? QPageLayout::Landscape : QPageLayout::Portrait,
                   QMarginsF(0, 0, 0, 0))
{
    setObjectName(u"PrintDesignerWindow"_s);
    setWindowTitle(u"打印设计"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(u"工具条1"_s);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_grid = new CellGrid(this);
    m_grid->setObjectName(u"高级表格1"_s);
    m_grid->setFixedRows(0);
    m_grid->setFixedColumns(0);
    // The sheet works on the grid's own cell model, so its changes show once syncFromModel runs.
    m_sheet = std::make_unique<SheetGrid>(m_grid->cells());
    m_grid->syncFromModel();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_grid, 1);

    buildToolBar();
    buildMenu();
    // A right-click anywhere on the grid pops up the cell menu at the pointer; the clicked row and
    // column are ignored.
    connect(m_grid, &CellGrid::rightClicked, this,
            [this](int, int, const QPoint &globalPos) { m_menu->popup(globalPos); });
    PlaceOnScreen(*this, owner);
}

PrintDesignerWindow::~PrintDesignerWindow() = default;

void PrintDesignerWindow::buildToolBar()
{
    QStyle *s = style();
    // Each action's index in m_buttons becomes its object name, "button0" and on; separators push
    // a null entry so they take an index too, which button() relies on: print is 0, preview 2.
    const auto add = [this](const QIcon &icon, const QString &text, void (PrintDesignerWindow::*slot)()) {
        QAction *action = m_toolBar->addAction(icon, text);
        // The button shows the text with its letter, and so answers Alt and that letter.
        action->setIconText(text);
        action->setObjectName(u"button%1"_s.arg(m_buttons.size()));
        connect(action, &QAction::triggered, this, slot);
        m_buttons.append(action);
        return action;
    };
    const auto separator = [this] {
        m_toolBar->addSeparator();
        m_buttons.append(nullptr);
    };
    add(s->standardIcon(QStyle::SP_DialogApplyButton), u"直接打印(&P)"_s, &PrintDesignerWindow::printDirect);
    separator();
    add(s->standardIcon(QStyle::SP_FileDialogContentsView), u"打印预览(&V)"_s, &PrintDesignerWindow::openPreview);
    QAction *adjust = add(s->standardIcon(QStyle::SP_FileDialogDetailedView), u"表单调整(&T)"_s,
                          &PrintDesignerWindow::toggleAdjustment);
    // Checkable so the button shows whether adjustment mode is on; refreshAdjustButton sets the
    // check from the sheet.
    adjust->setCheckable(true);
    separator();
    add(s->standardIcon(QStyle::SP_DialogSaveButton), u"保存样式(&S)"_s, &PrintDesignerWindow::saveStyle);
    add(s->standardIcon(QStyle::SP_DialogOpenButton), u"加载样式(&L)"_s, &PrintDesignerWindow::loadStyle);
    add(s->standardIcon(QStyle::SP_DialogYesButton), u"设为默认样式(&D)"_s, &PrintDesignerWindow::setDefaultStyle);
    add(s->standardIcon(QStyle::SP_DriveFDIcon), u"导出PDF(&E)"_s, &PrintDesignerWindow::exportPdf);
}

void PrintDesignerWindow::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(u"sheetMenu"_s);
    // The slot is taken as auto so both member-function pointers and lambdas fit.
    const auto add = [this](const QString &text, auto slot) {
        QAction *action = m_menu->addAction(text);
        connect(action, &QAction::triggered, this, slot);
    };
    add(u"&F.调整字体属性"_s, &PrintDesignerWindow::openFontDialog);
    add(u"&E.修改单元格样式"_s, &PrintDesignerWindow::openStyleDialog);
    m_menu->addSeparator();
    add(u"&H.合并单元格"_s, [this] {
        const CellRange selection = m_grid->selectedRange();
        // An invalid selection, such as none, does nothing.
        if (selection.isValid())
            m_sheet->merge(selection);
    });
    add(u"&U.拆分单元格"_s, [this] {
        const CellRange selection = m_grid->selectedRange();
        if (selection.isValid())
            m_sheet->split(selection.top, selection.left);
    });
    m_menu->addSeparator();
    add(u"&W.调整行高"_s, &PrintDesignerWindow::adjustRowHeights);
    add(u"&K.调整列宽"_s, &PrintDesignerWindow::adjustColumnWidths);
    m_menu->addSeparator();
    add(u"&A.添加行"_s, &PrintDesignerWindow::addRows);
    add(u"&J.添加列"_s, &PrintDesignerWindow::addColumns);
    add(u"&I.插入行"_s, &PrintDesignerWindow::insertRows);
    add(u"&N.插入列"_s, &PrintDesignerWindow::insertColumns);
    m_menu->addSeparator();
    add(u"&R.删除行..."_s, &PrintDesignerWindow::deleteRows);
    add(u"&L.删除列..."_s, &PrintDesignerWindow::deleteColumns);
}

QAction *PrintDesignerWindow::button(int index) const
{
    // Out-of-range indexes and separator slots give null.
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

QAction *PrintDesignerWindow::menuItem(const QString &text) const
{
    // Matches the full text, mnemonic marker included, e.g. "&W.调整行高"; separators have no text to
    // match.
    for (QAction *action : m_menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QString PrintDesignerWindow::templateKey() const
{
    return m_context.config.TemplateKey;
}

void PrintDesignerWindow::finishOpening()
{
    // The template comes first, so the page settings 1 to 4 set to 10 below win over whatever it
    // held for them.
    applyDefaultTemplate();
    for (int kind = 1; kind <= 4; ++kind)
        m_sheet->setPageSetting(kind, 10);
    // One sync after both the builder's data and the template are in place.
    m_grid->syncFromModel();
    tellWhetherCodeFits();
}

void PrintDesignerWindow::tellWhetherCodeFits()
{
    if (m_sheet->codeTooLong())
        m_context.statusText(0, u"单号【"_s + m_sheet->codeText() + u"】太长，二维码容纳不下：本单打印时不带二维码。"_s);
}

void PrintDesignerWindow::applyDefaultTemplate()
{
    // A user's own default (an installed copy keeps it among the user's settings) wins over the
    // one shipped beside the program.
    QString path = DefaultTemplatePath(m_context.configDir());
    // If neither file exists, the program-directory path is still tried and the load's failure
    // brings up the message.
    if (!QFileInfo::exists(path))
        path = DefaultTemplatePath(m_context.programDir);
    // The message sits over the owner when there is one, since this window is not yet shown while
    // opening.
    if (!LoadTemplateFile(path, *m_sheet, templateKey()))
        ShowMessageBox(parentWidget() ? parentWidget() : this, u"默认打印模版文件错误！"_s, MsgStyle::StopOk);
}

// --- adjustment mode -----------------------------------------------------------------------------

bool PrintDesignerWindow::isAdjusting() const
{
    // The mode is read from the sheet's heading counts, and the button is set from this.
    return m_sheet->headingRows() > 0 || m_sheet->headingColumns() > 0;
}

void PrintDesignerWindow::toggleAdjustment()
{
    if (isAdjusting()) {
        leaveAdjustment();
        return;
    }
    // A blank row and column at index 0 become the heading, 35 high and 55 wide, and the grid
    // fixes them.
    m_sheet->insertRow({}, 0);
    m_sheet->insertColumn(0);
    m_sheet->setHeadingRows(1);
    m_sheet->setHeadingColumns(1);
    m_sheet->setRowHeight(0, 35);
    m_sheet->setColumnWidth(0, 55);
    m_grid->setFixedRows(1);
    m_grid->setFixedColumns(1);
    m_grid->syncFromModel();
    refreshAdjustButton();
}

void PrintDesignerWindow::leaveAdjustment()
{
    // Only a single heading row or column, as toggleAdjustment adds, is deleted; outside the mode
    // the calls just reset the grid's fixed rows and columns and resync.
    if (m_sheet->headingRows() == 1)
        m_sheet->deleteRow(0);
    if (m_sheet->headingColumns() == 1)
        m_sheet->deleteColumn(0);
    m_grid->setFixedRows(0);
    m_grid->setFixedColumns(0);
    m_grid->syncFromModel();
    refreshAdjustButton();
}

void PrintDesignerWindow::refreshAdjustButton()
{
    QAction *adjust = button(Adjust);
    // Blocked so setting the check raises no signal from the action.
    const QSignalBlocker block(adjust);
    adjust->setChecked(isAdjusting());
}

// --- printing ------------------------------------------------------------------------------------

bool PrintDesignerWindow::printOn(QPrinter &printer)
{
    // Full page with zero margins, so the sheet's own layout decides where it sits on paper; a
    // positive PaintSheet result counts as printed.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return PaintSheet(printer, m_sheet->cells(), m_sheet->pageSettings(), m_sheet->pictures()) > 0;
}

void PrintDesignerWindow::printDirect()
{
    // Leaves adjustment mode first so the heading row and column never print.
    leaveAdjustment();
    // A window opened without a sheet kind prints nothing.
    if (m_kind == SheetKind::None)
        return;
    // The second click of a double click would print the sheet again without a dialog.
    if (m_lastPrintEnded.isValid() && m_lastPrintEnded.elapsed() < QApplication::doubleClickInterval())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(m_pageLayout.pageSize());
    printer.setPageOrientation(m_pageLayout.orientation());
    // Prints to the default printer straight away; the printer dialog appears only when there is
    // none, and cancelling it ends the print.
    if (!HasDefaultPrinter() && !RunPrinterDialog(PrinterDialogKind::Print, printer, this))
        return;
    // A printer that refuses the job is worth a word; a printed sheet needs none.
    const bool printed = printOn(printer);
    // Timed from when printing returned, failed or not, so the double-click guard counts from the
    // end of the last print.
    m_lastPrintEnded.start();
    if (!printed)
        ShowMessageBox(this, u"打印失败！"_s, MsgStyle::ExclamationOk);
}

void PrintDesignerWindow::openPreview()
{
    leaveAdjustment();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(m_pageLayout.pageSize());
    printer.setPageOrientation(m_pageLayout.orientation());
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // The preview shares this printer and prints through printDirect, so its print goes through
    // the same double-click guard.
    SheetPreviewWindow preview(*m_sheet, printer, [this] { printDirect(); }, this);
    // The preview takes nine tenths of this window's size.
    preview.resize(size() * 9 / 10);
    RunModalDialog(preview);
    // "打印设置" in the preview chooses the paper for what follows.
    m_pageLayout.setPageSize(printer.pageLayout().pageSize());
    m_pageLayout.setOrientation(printer.pageLayout().orientation());
    m_grid->syncFromModel();
}

bool PrintDesignerWindow::writePdf(const QString &path)
{
    // Uses m_pageLayout, so a PDF follows the paper last chosen in the preview.
    return WriteSheetPdf(path, m_sheet->cells(), m_sheet->pageSettings(), m_pageLayout, m_sheet->pictures());
}

void PrintDesignerWindow::exportPdf()
{
    leaveAdjustment();
    const QString path = PickFile({this, true, QDir::homePath(), u"PDF 文件 (*.pdf)"_s, u"pdf"_s});
    if (path.isEmpty())
        return;
    if (writePdf(path))
        ShowMessageBox(this, u"导出到："_s + path + u"成功！"_s, MsgStyle::InformationOk);
    else
        ShowMessageBox(this, u"导出到："_s + path + u"失败！"_s, MsgStyle::ExclamationOk);
}

// --- templates -----------------------------------------------------------------------------------

void PrintDesignerWindow::saveStyle()
{
    leaveAdjustment();
    const QString folder = TemplateFolder(m_context.configDir());
    // The folder is created before the file dialog so the dialog can open in it.
    QDir().mkpath(folder);
    const QString path = PickFile({this, true, folder, TemplateFilter, TemplateSuffix});
    if (path.isEmpty())
        return;
    if (SaveTemplateFile(path, *m_sheet, templateKey()))
        ShowMessageBox(this, u"保存到："_s + path + u"成功！"_s, MsgStyle::InformationOk);
    else
        ShowMessageBox(this, u"保存到："_s + path + u"失败！"_s, MsgStyle::ExclamationOk);
}

void PrintDesignerWindow::loadStyle()
{
    QString folder = TemplateFolder(m_context.configDir());
    // Falls back to the templates beside the program when the user has no template folder yet.
    if (!QFileInfo::exists(folder))
        folder = TemplateFolder(m_context.programDir);
    const QString path = PickFile({this, false, folder, TemplateFilter, TemplateSuffix});
    if (path.isEmpty())
        return;
    if (!LoadTemplateFile(path, *m_sheet, templateKey()))
        ShowMessageBox(this, u"打印模版文件错误！"_s, MsgStyle::StopOk);
    // The grid is resynced and the code length rechecked even after a failed load.
    m_grid->syncFromModel();
    tellWhetherCodeFits();
}

void PrintDesignerWindow::setDefaultStyle()
{
    // Asks first because this replaces what every later opening starts from; the prompt warns that
    // the current row and column counts are saved as they stand.
    if (ShowMessageBox(this,
                       u"是否保存当前表格样式为默认样式？\r\n*提示：默认样式将会按照此行数与列数保存，"
                       u"建议将行数和列数设置数量多一些。"_s,
                       MsgStyle::QuestionYesNo)
        != MsgAnswer::Yes)
        return;
    leaveAdjustment();
    QDir().mkpath(TemplateFolder(m_context.configDir()));
    // This is the path applyDefaultTemplate tries first, so the next opening loads it.
    if (SaveTemplateFile(DefaultTemplatePath(m_context.configDir()), *m_sheet, templateKey()))
        ShowMessageBox(this, u"设置默认样式成功！"_s, MsgStyle::InformationOk);
    else
        ShowMessageBox(this, u"设置默认样式失败！"_s, MsgStyle::ExclamationOk);
}

// --- pop-up menu ---------------------------------------------------------------------------------

void PrintDesignerWindow::openFontDialog()
{
    const CellRange selection = m_grid->selectedRange();
    if (!selection.isValid())
        return;
    // The current cell seeds the dialog; OK writes to the whole selection.
    CellFontDialog dialog(*m_sheet, m_grid->currentRow(), m_grid->currentColumn(), selection, this);
    RunModalDialog(dialog);
}

void PrintDesignerWindow::openStyleDialog()
{
    const CellRange selection = m_grid->selectedRange();
    if (!selection.isValid())
        return;
    CellStyleDialog dialog(*m_sheet, m_grid->currentRow(), m_grid->currentColumn(), selection, this);
    RunModalDialog(dialog);
}

void PrintDesignerWindow::adjustRowHeights()
{
    const CellRange selection = m_grid->selectedRange();
    if (!selection.isValid())
        return;
    // The top row's height is the starting value, so closing the dialog without OK or cancel sets
    // every selected row to it: rows 2 to 5 with row 2 at 30 all become 30.
    const int height = RowCountDialog::ask(this, m_sheet->rowHeight(selection.top));
    if (height <= 0)
        return;
    for (int row = selection.top; row <= selection.bottom; ++row)
        m_sheet->setRowHeight(row, height);
}

void PrintDesignerWindow::adjustColumnWidths()
{
    const CellRange selection = m_grid->selectedRange();
    if (!selection.isValid())
        return;
    // As for rows, seeded from the leftmost selected column's width.
    const int width = RowCountDialog::ask(this, m_sheet->columnWidth(selection.left));
    if (width <= 0)
        return;
    for (int column = selection.left; column <= selection.right; ++column)
        m_sheet->setColumnWidth(column, width);
}

void PrintDesignerWindow::addRows()
{
    // Starting at 0 makes a cancelled or closed dialog add nothing; each new row goes at the end,
    // 80 high.
    const int count = RowCountDialog::ask(this, 0);
    for (int i = 0; i < count; ++i) {
        m_sheet->setRowHeight(m_sheet->appendRow(), 80);
    }
}

void PrintDesignerWindow::addColumns()
{
    // Starting at 0 makes a cancelled or closed dialog add nothing; each new column goes at the
    // end, 80 wide.
    const int count = RowCountDialog::ask(this, 0);
    for (int i = 0; i < count; ++i) {
        m_sheet->setColumnWidth(m_sheet->appendColumn(), 80);
    }
}

void PrintDesignerWindow::insertRows()
{
    const int focus = m_grid->currentRow();
    const int count = RowCountDialog::ask(this, 0);
    // Each pass inserts at the current row and pushes the earlier inserts down, so n passes leave
    // n new rows 30 high starting at that index.
    for (int i = 0; i < count; ++i) {
        m_sheet->insertRow({}, focus);
        m_sheet->setRowHeight(focus, 30);
    }
}

void PrintDesignerWindow::insertColumns()
{
    const int focus = m_grid->currentColumn();
    const int count = RowCountDialog::ask(this, 0);
    // As for rows: n passes leave n new columns 80 wide starting at the current column.
    for (int i = 0; i < count; ++i) {
        m_sheet->insertColumn(focus);
        m_sheet->setColumnWidth(focus, 80);
    }
}

void PrintDesignerWindow::deleteRows()
{
    const CellRange selection = m_grid->selectedRange();
    if (!selection.isValid())
        return;
    // Deletes from the bottom up so the rows still to go keep their indexes, starting no lower
    // than the last row: rows 2 to 4 go as 4, 3, 2.
    for (int row = std::min(selection.bottom, m_sheet->rowCount() - 1); row >= selection.top; --row) {
        m_sheet->deleteRow(row);
    }
}

void PrintDesignerWindow::deleteColumns()
{
    const CellRange selection = m_grid->selectedRange();
    if (!selection.isValid())
        return;
    // Deletes from the right so the columns still to go keep their indexes, starting no further
    // right than the last column.
    for (int column = std::min(selection.right, m_sheet->columnCount() - 1); column >= selection.left; --column) {
        m_sheet->deleteColumn(column);
    }
}

// --- opening -------------------------------------------------------------------------------------

void OpenOrderPrintDesigner(AppContext &context, const OrderPage &page, QWidget *owner)
{
    // A page with at most one grid row is refused before any window is built.
    if (OrderGridRowCount(page) <= 1) {
        ShowMessageBox(owner, u"没有打印的数据！"_s, MsgStyle::ExclamationOk);
        return;
    }
    PrintDesignerWindow window(context, SheetKind::Order, owner);
    // The builder fills the sheet before finishOpening lays the default template and page settings
    // over it.
    BuildOrderSheet(window.sheet(), ReadOrderSheetInput(page, context));
    window.finishOpening();
    RunModalDialog(window);
}

void OpenRequisitionPrintDesigner(AppContext &context, const RequisitionPage &page, QWidget *owner)
{
    // Requisitions open without a row-count check, on landscape paper.
    PrintDesignerWindow window(context, SheetKind::Requisition, owner);
    BuildRequisitionSheet(window.sheet(), ReadRequisitionSheetInput(page, context));
    window.finishOpening();
    RunModalDialog(window);
}
