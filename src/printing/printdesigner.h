#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPageLayout>

#include "printing/sheetgrid.h"

class CellGrid;
class OrderPage;
class QAction;
class QMenu;
class QPrinter;
class RequisitionPage;
class QToolBar;
struct AppContext;

/// Which page opened the designer: order sheets print on A4 portrait, requisitions on A4
/// landscape; a sheet of any other page is not printed.
enum class SheetKind { None, Order, Requisition };

/// PrintDesignerWindow: shows the printable sheet in its grid "高级表格1", lets the user edit,
/// restyle and reshape it, print it, preview it, export it as PDF, and save or load its styling
/// as print template files.
class PrintDesignerWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintDesignerWindow)

public:
    /// Toolbar buttons by index ("工具条1"); 1 and 4 are separators.
    enum Button {
        DirectPrint = 0,
        Preview = 2,
        Adjust = 3,
        SaveStyle = 5,
        LoadStyle = 6,
        SetDefaultStyle = 7,
        ExportPdf = 8,
    };

    PrintDesignerWindow(AppContext &context, SheetKind kind, QWidget *owner = nullptr);
    ~PrintDesignerWindow() override;

    SheetGrid &sheet() { return *m_sheet; }
    CellGrid *grid() const { return m_grid; }
    QToolBar *toolBar() const { return m_toolBar; }
    /// The toolbar action of a button index (nullptr for separators).
    QAction *button(int index) const;
    QMenu *popupMenu() const { return m_menu; }
    /// The pop-up menu item with this text.
    QAction *menuItem(const QString &text) const;
    SheetKind kind() const { return m_kind; }
    /// Paper and orientation of printing, preview and PDF (A4; portrait unless a requisition).
    QPageLayout pageLayout() const { return m_pageLayout; }
    void setPageLayout(const QPageLayout &layout) { m_pageLayout = layout; }

    /// After the sheet is built: the default template, then margins of 1 mm. A number too long
    /// for the template's QR code is told in the status bar (the sheet prints without the code).
    void finishOpening();
    /// Applies the default template; "默认打印模版文件错误！" when it cannot be used.
    void applyDefaultTemplate();

    // --- toolbar --------------------------------------------------------------------------
    bool isAdjusting() const;
    /// "表单调整": enters adjustment mode when the sheet has neither a heading row nor a heading
    /// column, leaves it otherwise.
    void toggleAdjustment();
    void leaveAdjustment();
    /// "直接打印(&P)": the default printer without a dialog; the print dialog when there is none.
    /// A second press within a double-click interval of the last job's end prints nothing.
    void printDirect();
    /// Prints the sheet on a printer prepared by the caller (full page, paper and orientation set).
    bool printOn(QPrinter &printer);
    /// "打印预览(&V)".
    void openPreview();
    void saveStyle();
    void loadStyle();
    void setDefaultStyle();
    /// "导出PDF": the sheet as the printer prints it, its text readable and searchable.
    void exportPdf();
    /// Writes the PDF; false when the file cannot be written.
    bool writePdf(const QString &path);

private:
    void buildToolBar();
    void buildMenu();
    void refreshAdjustButton();
    void openFontDialog();
    void openStyleDialog();
    void adjustRowHeights();
    void adjustColumnWidths();
    void addRows();
    void addColumns();
    void insertRows();
    void insertColumns();
    void deleteRows();
    void deleteColumns();
    QString templateKey() const;
    void tellWhetherCodeFits();

    AppContext &m_context;
    SheetKind m_kind;
    QPageLayout m_pageLayout;
    QToolBar *m_toolBar = nullptr;
    CellGrid *m_grid = nullptr;
    std::unique_ptr<SheetGrid> m_sheet;
    QList<QAction *> m_buttons;
    QMenu *m_menu = nullptr;
    QElapsedTimer m_lastPrintEnded;
};

/// The order page's "打印(&P)": "没有打印的数据！" when its grid shows no line row, otherwise the
/// designer with the order sheet, modal, owned by owner.
void OpenOrderPrintDesigner(AppContext &context, const OrderPage &page, QWidget *owner);
/// The requisition page's "打印(&P)": the designer with the requisition sheet.
void OpenRequisitionPrintDesigner(AppContext &context, const RequisitionPage &page, QWidget *owner);
