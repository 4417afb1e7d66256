// The print designer: opening from the pages, adjustment mode, the pop-up menu, the cell dialogs,
// template files, preview, printing and PDF.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "support/sheetlines.h"
#include "support/windows.h"
#include "app/mainwindow.h"
#include "orders/orderpage.h"
#include "orders/rowcountdialog.h"
#include "printing/celldialogs.h"
#include "printing/printdesigner.h"
#include "printing/printtemplate.h"
#include "printing/sheetbuilders.h"
#include "printing/sheetpreview.h"
#include "requisitions/requisitiongridrules.h"
#include "requisitions/requisitionpage.h"
#include "ui/cellgrid.h"
#include "ui/modal.h"
#include "ui/pickers.h"
#include "support/messagerecorder.h"
#include "orders/orderpagefixture.h"

using namespace Qt::StringLiterals;

namespace {

// Path of the shipped default template, built from the FENESTRIX_SOURCE_DIR compile definition;
// init copies it into each test's program folder, so every designer opened there starts by
// restyling with it.
const QString ShippedTemplate = QStringLiteral(FENESTRIX_SOURCE_DIR "/resources/programdir/PrintTemplate/Default.prnttp");

/// Everything the sheet shows: texts, looks, merges, sizes, lines.
QStringList Snapshot(SheetGrid &sheet)
{
    // One string per fact, so two snapshots are equal only when the sheet's size, line width and
    // colour, every row height, every cell's text, format fields and merge range, and every column
    // width all match; a failing QCOMPARE on the lists points at the first entry that differs.
    QStringList out;
    out << u"%1x%2 lines %3/%4"_s.arg(sheet.rowCount()).arg(sheet.columnCount()).arg(sheet.lineWidth()).arg(sheet.lineColor());
    for (int r = 0; r < sheet.rowCount(); ++r) {
        // Each row's height comes before that row's cells, so a changed height shows up next to
        // the row it belongs to.
        out << u"h%1"_s.arg(sheet.rowHeight(r));
        for (int c = 0; c < sheet.columnCount(); ++c) {
            const CellFormat f = sheet.cells().format(r, c);
            // An unmerged cell reports a range of just itself, as popupMenuSizesAndMerges expects
            // after a split; cells inside a merge all report the same rectangle.
            const CellRange m = sheet.cells().mergedRange(r, c);
            // The two-string arg fills %1 and %2; each following arg call then fills the lowest
            // marker left, so the nine fields always keep this order.
            out << u"%1|%2|%3|%4|%5|%6|%7|%8|%9"_s.arg(sheet.text(r, c), f.fontFace)
                       .arg(f.fontSize)
                       .arg(f.fontStyle)
                       .arg(f.textColor)
                       .arg(f.backColor)
                       .arg(f.alignment)
                       .arg(f.wordWrap)
                       .arg(u"%1,%2,%3,%4"_s.arg(m.top).arg(m.left).arg(m.bottom).arg(m.right));
        }
    }
    // Column widths come last, after all rows.
    for (int c = 0; c < sheet.columnCount(); ++c)
        out << u"w%1"_s.arg(sheet.columnWidth(c));
    return out;
}

// Builds the input BuildOrderSheet takes: fixed header texts plus a one-cell first row and then
// `lines` item rows; tests pass 3, 5, 60 or 70 to get short or multi-page sheets.
OrderSheetInput SampleOrder(int lines = 3)
{
    OrderSheetInput in;
    in.companyName = u"华南门窗有限公司"_s;
    in.kindIndex = 0;
    in.kindText = u"铝合金型材订单"_s;
    in.project = u"阳光花园"_s;
    in.orderNumber = u"SD-YGHY-0001"_s;
    in.address = u"广州市天河区"_s;
    in.remarks = u"周五前到货"_s;
    QList<QStringList> rows = {{u"标识"_s}};
    for (int i = 1; i <= lines; ++i)
        rows.append({QString::number(i), u"窗框%1"_s.arg(i), u"A-%1"_s.arg(i), u"1.4"_s, u"6"_s, u"10"_s, u"2"_s,
                     u"12"_s, u"1.5"_s, u"108"_s, QString()});
    in.lines = SheetLines(rows);
    return in;
}

/// The pages and the size of the first page of a PDF, read by poppler's pdfinfo.
struct PdfFacts
{
    // Both stay at their defaults when pdfinfo is absent, fails or finds no such lines, so a
    // missing PDF fails the page-count comparison instead of crashing.
    int pages = 0;
    QString pageSize;
};

PdfFacts ReadPdf(const QString &path)
{
    // Neither the start nor the 30-second wait is checked: a failure simply leaves empty output,
    // which the parse below turns into defaults.
    QProcess info;
    info.start(u"pdfinfo"_s, {path});
    info.waitForFinished(30000);
    PdfFacts facts;
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n')) {
        // Everything after the first colon, trimmed; toInt gives 0 when the text is not a number.
        if (line.startsWith(u"Pages:"_s))
            facts.pages = line.section(u':', 1).trimmed().toInt();
        // pdfinfo writes the size in points followed by a paper name, so tests check the first
        // number (595 for A4 portrait width, 842 for landscape) and the "(A4)" suffix.
        if (line.startsWith(u"Page size:"_s))
            facts.pageSize = line.section(u':', 1).trimmed();
    }
    return facts;
}

/// Renders page 1 of a PDF to PNG with pdftoppm; keeps a copy in $FENESTRIX_KEEP_SHEETS when set.
QImage RenderFirstPage(const QString &pdf, const QString &name)
{
    // The PNG goes next to the PDF; with -singlefile pdftoppm writes stem plus ".png", with no
    // page-number suffix.
    const QString stem = QFileInfo(pdf).absolutePath() + u"/"_s + name;
    QProcess render;
    render.start(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"100"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s, pdf, stem});
    render.waitForFinished(60000);
    const QString png = stem + u".png"_s;
    // Keeps a copy of each rendered sheet for looking at by eye; the old file is removed first
    // because QFile::copy does not overwrite an existing file.
    const QString keep = qEnvironmentVariable("FENESTRIX_KEEP_SHEETS");
    if (!keep.isEmpty()) {
        QFile::remove(keep + u"/"_s + name + u".png"_s);
        QFile::copy(png, keep + u"/"_s + name + u".png"_s);
    }
    // A QImage of a file that does not exist is null, which is why callers check isNull before
    // reading pixels.
    return QImage(png);
}

/// The QR codes zbarimg reads on page 1 of a PDF rendered at `dpi`, one text per code. 150 dpi
/// is what a phone's camera makes of a printed sheet held at arm's length, and what a viewer
/// shows on screen at about twice the page's size.
QStringList DecodeFirstPage(const QString &pdf, int dpi = 300)
{
    // The suffix is added to the whole PDF path, so this PNG never overwrites the one
    // RenderFirstPage writes next to the same PDF.
    const QString stem = pdf + u"-codes"_s;
    QProcess render;
    render.start(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, QString::number(dpi), u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s, pdf, stem});
    render.waitForFinished(60000);
    QProcess zbar;
    // --raw prints only each decoded text, one per line, and -q drops zbarimg's summary; splitting
    // with SkipEmptyParts makes a page with no readable code an empty list.
    zbar.start(u"zbarimg"_s, {u"--raw"_s, u"-q"_s, stem + u".png"_s});
    zbar.waitForFinished(60000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

/// Answers RowCountDialog with a typed number, or cancels it (number 0), or closes it (-1).
ModalDialogResponder AnswerRowCount(int number)
{
    // Any other modal dialog is rejected untouched. The return value is the dialog's own result
    // after cancel, confirm or reject, so callers see exactly how it was ended.
    return [number](QDialog &dialog) {
        auto *ask = qobject_cast<RowCountDialog *>(&dialog);
        if (!ask)
            return int(QDialog::Rejected);
        if (number == 0) {
            ask->cancel();
        } else if (number > 0) {
            ask->numberEdit()->setText(QString::number(number));
            ask->confirm();
        } else {
            ask->reject();
        }
        return ask->result();
    };
}

/// A requisition page showing three lines, as after loading them: its header boxes and grid.
struct RequisitionPageStandIn
{
    // Built on the test's context and filled in place, with no database: one order number, three
    // header texts and three loaded lines.
    RequisitionPage page;

    explicit RequisitionPageStandIn(AppContext &context)
        : page(context)
    {
        using Field = RequisitionPage::Field;
        QComboBox *number = page.field(Field::OrderId);
        {
            // The blocker stops the box's signals while the item is added and selected, so the
            // page's handlers for that box do not run; the blocker ends at the closing brace.
            const QSignalBlocker blocker(number);
            number->addItem(u"SD-CKLLD-41"_s);
            number->setCurrentIndex(0);
        }
        page.field(Field::ProjectName)->setEditText(u"阳光花园"_s);
        page.field(Field::ClassName)->setEditText(u"安装一组"_s);
        page.field(Field::PersonRole)->setEditText(u"王五"_s);
        QList<RequisitionLine> lines;
        for (int i = 1; i <= 3; ++i) {
            RequisitionLine line;
            line.No = i;
            line.ItemName = u"角码"_s;
            line.ItemId = u"J-%1"_s.arg(i);
            line.Size = 6;
            line.ItemNum = 20;
            line.Draws[0] = line.Draws[1] = 5;
            lines << line;
        }
        // fillGrid puts the three lines in grid rows 1 to 3, which the loop below relies on when
        // it overwrites their cells.
        page.lines()->fillGrid(lines);
        // Size and place as a user typed them over the loaded values.
        for (int row = 1; row <= 3; ++row) {
            page.grid()->setText(row, RequisitionColumn::Size, u"6m"_s);
            page.grid()->setText(row, RequisitionColumn::WorkAddr, u"车间"_s);
        }
    }
};

} // namespace

// Qt Test runs each private slot as a test, calling init before and cleanup after every one; m_dir
// and m_context are rebuilt for each test, so no test sees another's files or hooks.
class TestPrintDesigner final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void orderPageOpensDesigner_data();
    void orderPageOpensDesigner();
    void emptyOrderIsRefused();
    void mainWindowPrintButton();
    void missingDefaultTemplate();
    void adjustmentModeTwiceRestoresSheet();
    void directPrintLeavesAdjustmentMode();
    void requisitionPdfIsLandscape();
    void numberTooLongForTheCode();
    void longSheetKeepsRowsWhole();
    void oddSheetsPrint();
    void popupMenuRowsAndColumns();
    void popupMenuSizesAndMerges();
    void fontDialog();
    void styleDialog();
    void templateFilesFromTheWindow();
    void previewWindow();

private:
    // Replacing the pointer in init destroys the previous QTemporaryDir, which removes that
    // directory and everything the last test wrote there.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Context for the designers the tests build directly; its program folder is the temporary
    // directory holding the copied default template.
    AppContext m_context;
};

void TestPrintDesigner::initTestCase()
{
    // The whole run fails at once when the poppler tools are missing, rather than each PDF check
    // failing on empty output.
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty()
                 && !QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty(),
             "the PDF checks need poppler-utils (scripts/deps.sh installs it)");
    QVERIFY2(!QStandardPaths::findExecutable(u"zbarimg"_s).isEmpty(),
             "the QR checks need zbar-tools (scripts/deps.sh installs it)");
}

void TestPrintDesigner::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A fresh context drops hooks an earlier test installed, such as numberTooLongForTheCode's
    // statusText lambda, which captures a local that no longer exists.
    m_context = AppContext{};
    m_context.programDir = m_dir->path();
    m_context.config.LtdName = u"华南门窗有限公司"_s;
    // A fixed clock makes the requisition sheet's date text predictable; only whole seconds appear
    // in the text it checks.
    m_context.clock = [] { return QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 10)); };
    QDir(m_dir->path()).mkpath(u"PrintTemplate"_s);
    // The copy's result is not checked; tests that depend on the template's look, such as the
    // 22-point title, fail if it is missing.
    QFile::copy(ShippedTemplate, DefaultTemplatePath(m_dir->path()));
}

void TestPrintDesigner::cleanup()
{
    // Every responder is cleared so a lambda capturing a finished test's locals can never be
    // called by a later test, before checking that no window is left open.
    SetModalDialogResponder({});
    SetFileDialogResponder({});
    SetColorPickResponder({});
    SetPrinterDialogResponder({});
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

// One row per order kind: 0 is profile, 1 is hardware; each gives the expected title cell,
// supplier label and the PNG's name.
void TestPrintDesigner::orderPageOpensDesigner_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("supplierLabel");
    QTest::addColumn<QString>("name");
    QTest::newRow("profile") << 0 << u"华南门窗有限公司\r\n铝合金型材订单"_s << u"型材厂家"_s << u"print-order-profile"_s;
    QTest::newRow("hardware") << 1 << u"华南门窗有限公司\r\n五金配件订单"_s << u"配件厂家"_s << u"print-order-hardware"_s;
}

void TestPrintDesigner::orderPageOpensDesigner()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, supplierLabel);
    QFETCH(QString, name);
    // The fixture has its own context, so it is pointed at the same temporary folder to pick up
    // the copied default template.
    OrderPageFixture fx;
    REQUIRE_TEST_DB(fx.db);
    fx.ctx.programDir = m_dir->path();
    fx.ctx.config.LtdName = u"华南门窗有限公司"_s;
    fx.addOrder({.number = u"SD-YGHY-0001"_s, .kind = kind, .review = ReviewState::Reviewed});
    // Profile: 6 m at 1.5 kg/m, 10 + 2 pieces; hardware: 10 + 2 pieces at 9 each.
    if (kind == 1) {
        fx.addLine({.number = u"SD-YGHY-0001"_s, .name = u"执手"_s, .code = u"Z-01"_s, .size = 0, .itemNum = 10,
                    .attachNum = 2, .weight = 9});
    } else {
        fx.addLine({.number = u"SD-YGHY-0001"_s, .name = u"窗框"_s, .code = u"A-01"_s, .size = 6, .itemNum = 10,
                    .attachNum = 2, .weight = 1.5});
        fx.addLine({.number = u"SD-YGHY-0001"_s, .name = u"窗扇"_s, .code = u"A-02"_s, .size = 5.8, .itemNum = 8,
                    .weight = 1.2});
    }
    QVERIFY(fx.load(u"SD-YGHY-0001"_s));
    // Edits not submitted yet are printed as they show.
    fx.grid()->setText(1, 10, u"现场改"_s);
    fx.field(OrderPage::Field::Contacts)->setEditText(u"张工 13800138000"_s);
    fx.field(OrderPage::Field::Color)->setEditText(u"RAL9016"_s);
    fx.field(OrderPage::Field::Address)->setEditText(u"广州市天河区黄埔大道西100号 阳光花园3号楼工地"_s);
    fx.field(OrderPage::Field::Text)->setEditText(u"订单备注：周五前送到工地，卸货前一天电话通知。"_s);

    MessageRecorder boxes;
    QString pdf = m_dir->filePath(u"order.pdf"_s);
    // Only the PDF export's save request is answered; any other file dialog gets an empty string,
    // which reads as cancelled.
    SetFileDialogResponder([&](const FileDialogRequest &request) {
        return request.defaultSuffix == u"pdf"_s ? pdf : QString();
    });
    bool opened = false;
    // The designer's exec is answered here: the checks run while the window is open, then its PDF
    // export runs before the dialog reports Accepted.
    SetModalDialogResponder([&](QDialog &dialog) {
        auto *designer = qobject_cast<PrintDesignerWindow *>(&dialog);
        if (!designer)
            return int(QDialog::Rejected);
        opened = true;
        SheetGrid &sheet = designer->sheet();
        // QCOMPARE expands to a bare return on failure, which cannot compile in a lambda returning
        // int, so the checks sit in an immediately called void lambda; a failure ends only the
        // checks and the export still runs.
        [&] {
            QCOMPARE(designer->parentWidget(), fx.page.get());
            QCOMPARE(designer->pos(), QPoint(10, 10));
            QCOMPARE(sheet.text(0, 0), title);
            QCOMPARE(sheet.text(1, 2), u"阳光花园"_s);
            QCOMPARE(sheet.text(2, 0), supplierLabel);
            QCOMPARE(sheet.text(2, 2), u"坚美"_s);
            QCOMPARE(sheet.text(3, 2), u"张工 13800138000"_s);
            QCOMPARE(sheet.text(4, 0), u"广州市天河区黄埔大道西100号 阳光花园3号楼工地"_s);
            QCOMPARE(sheet.text(sheet.rowCount() - 1, 0), u"订单备注：周五前送到工地，卸货前一天电话通知。"_s);
            if (kind == 1) {
                // Hardware weight: (10 + 2) pieces at 9 gives 108; the hardware sheet has one
                // column fewer, so weight and remark sit one column to the left of the profile
                // sheet's.
                QCOMPARE(sheet.text(6, 8), u"108"_s);
                QCOMPARE(sheet.text(6, 9), u"现场改"_s);
                QCOMPARE(sheet.text(7, 0), u"汇总"_s);
                QCOMPARE(sheet.text(7, 6), u"12"_s);
            } else {
                QCOMPARE(sheet.text(6, 9), u"108"_s);
                QCOMPARE(sheet.text(6, 10), u"现场改"_s);
                // Second profile line: 5.8 × 1.2 × 8 = 55.68; totals are 12 + 8 = 20 pieces and
                // 108 + 55.68 = 163.68.
                QCOMPARE(sheet.text(7, 9), u"55.68"_s);
                QCOMPARE(sheet.text(8, 0), u"汇总"_s);
                QCOMPARE(sheet.text(8, 7), u"20"_s);
                QCOMPARE(sheet.text(8, 9), u"163.68"_s);
            }
            // The shipped default template restyled it: 12-point cells, grey lines, margins of 1 mm.
            QCOMPARE(sheet.fontSize(6, 1), 12);
            QCOMPARE(sheet.fontSize(0, 0), 22);
            QCOMPARE(sheet.lineColor(), RgbNumber(64, 64, 64));
            QCOMPARE(sheet.pageSettings(), (SheetPageSettings{10, 10, 10, 10, 0, 0, 0}));
            QCOMPARE(designer->toolBar()->objectName(), u"工具条1"_s);
            QCOMPARE(designer->grid()->objectName(), u"高级表格1"_s);
        }();
        designer->button(PrintDesignerWindow::ExportPdf)->trigger();
        return int(QDialog::Accepted);
    });
    // The designer opens as a modal child of the order page; the responder above runs in place of
    // its event loop.
    OpenOrderPrintDesigner(fx.ctx, *fx.page, fx.page.get());
    QVERIFY(opened);
    // Exactly one message box: the export's success notice naming the chosen path.
    QCOMPARE(boxes.texts(), QStringList{u"导出到："_s + pdf + u"成功！"_s});
    QCOMPARE(boxes.lastStyle(), int(MsgStyle::InformationOk));

    const PdfFacts facts = ReadPdf(pdf);
    QCOMPARE(facts.pages, 1);
    // 595 points is the width of an A4 page in portrait.
    QVERIFY2(facts.pageSize.startsWith(u"595"_s) && facts.pageSize.endsWith(u"(A4)"_s), qPrintable(facts.pageSize));
    const QImage page = RenderFirstPage(pdf, name);
    QVERIFY(!page.isNull());
    QVERIFY(page.height() > page.width());
    // The order number as a QR code in the title row, read as a scanner reads it, from the page
    // rendered at a low resolution too: its modules are squares, not a picture to be blurred.
    QCOMPARE(DecodeFirstPage(pdf), QStringList{u"SD-YGHY-0001"_s});
    // The same code must also decode from the 150-dpi render.
    QCOMPARE(DecodeFirstPage(pdf, 150), QStringList{u"SD-YGHY-0001"_s});
    // Something dark (lines and text) near the top, paper white at the bottom.
    int dark = 0;
    // Counts dark pixels along the line a twentieth of the way down, where the title and header
    // rows of a one-page sheet lie.
    for (int x = 0; x < page.width(); ++x)
        dark += qGray(page.pixel(x, page.height() / 20)) < 128 ? 1 : 0;
    QVERIFY(dark > 0);
    // Five pixels above the bottom edge, in the middle, the page must be pure white: three lines
    // leave most of the page empty.
    QCOMPARE(qGray(page.pixel(page.width() / 2, page.height() - 5)), 255);
}

void TestPrintDesigner::emptyOrderIsRefused()
{
    OrderPageFixture fx;
    REQUIRE_TEST_DB(fx.db);
    // With one row only the heading row is left and there are no lines to print, so the designer
    // is never opened.
    fx.grid()->cells().setRowCount(1);
    MessageRecorder boxes;
    bool opened = false;
    SetModalDialogResponder([&](QDialog &) {
        opened = true;
        return int(QDialog::Rejected);
    });
    OpenOrderPrintDesigner(fx.ctx, *fx.page, fx.page.get());
    QVERIFY(!opened);
    QCOMPARE(boxes.texts(), QStringList{u"没有打印的数据！"_s});
    QCOMPARE(boxes.lastStyle(), int(MsgStyle::ExclamationOk));
}

void TestPrintDesigner::mainWindowPrintButton()
{
    // The main window owns the designer its order page's "打印(&P)" opens.
    MainWindow window(m_dir->path());
    window.context().config.LtdName = u"华南门窗有限公司"_s;
    QPushButton *print = window.orderPage()->lines().printButton();
    QCOMPARE(print->text(), u"打印(&P)"_s);
    print->setEnabled(true); // as the login gating does from level 2
    // Grid with only its heading row: the print button refuses with a box owned by the main
    // window, and no designer is built, so owner stays null.
    CellGrid *grid = window.orderPage()->grid();
    grid->cells().setRowCount(1);

    MessageRecorder boxes;
    QWidget *owner = nullptr;
    SetModalDialogResponder([&](QDialog &dialog) {
        if (qobject_cast<PrintDesignerWindow *>(&dialog))
            owner = dialog.parentWidget();
        return int(QDialog::Rejected);
    });
    print->click();
    QCOMPARE(boxes.texts(), QStringList{u"没有打印的数据！"_s});
    QCOMPARE(boxes.boxes().last().owner, &window);
    QVERIFY(!owner);

    // One data row with text is enough to print; the designer opens owned by the main window and
    // no new box appears, so the count stays 1.
    grid->cells().setRowCount(2);
    grid->setText(1, 1, u"窗框"_s);
    print->click();
    QCOMPARE(owner, &window);
    QCOMPARE(boxes.texts().size(), 1);

    // The requisition page's print opens the landscape sheet, also owned by the main window.
    owner = nullptr;
    SheetKind kind = SheetKind::None;
    SetModalDialogResponder([&](QDialog &dialog) {
        if (auto *designer = qobject_cast<PrintDesignerWindow *>(&dialog)) {
            owner = dialog.parentWidget();
            kind = designer->kind();
        }
        return int(QDialog::Rejected);
    });
    // Called directly rather than through a button.
    window.printRequisition();
    QCOMPARE(owner, &window);
    QCOMPARE(kind, SheetKind::Requisition);
}

void TestPrintDesigner::missingDefaultTemplate()
{
    QFile::remove(DefaultTemplatePath(m_dir->path()));
    MessageRecorder boxes;
    // Builds the designer without the default template: the sheet must stay exactly as
    // BuildOrderSheet made it, which the separately built sheet gives to compare against.
    PrintDesignerWindow designer(m_context, SheetKind::Order);
    BuildOrderSheet(designer.sheet(), SampleOrder());
    SheetGrid built;
    BuildOrderSheet(built, SampleOrder());
    // Finishing the opening tries the template; the missing file gives one stop box and leaves the
    // sheet untouched.
    designer.finishOpening();
    QCOMPARE(boxes.texts(), QStringList{u"默认打印模版文件错误！"_s});
    QCOMPARE(boxes.lastStyle(), int(MsgStyle::StopOk));
    QCOMPARE(Snapshot(designer.sheet()), Snapshot(built));

    // A damaged one reads the same way.
    QFile damaged(DefaultTemplatePath(m_dir->path()));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a template at all");
    damaged.close();
    // The template is applied again on request; a file with the wrong content gives the same box,
    // a second one, and changes nothing.
    designer.applyDefaultTemplate();
    QCOMPARE(boxes.texts().size(), 2);
    QCOMPARE(Snapshot(designer.sheet()), Snapshot(built));
}

void TestPrintDesigner::adjustmentModeTwiceRestoresSheet()
{
    MessageRecorder boxes;
    PrintDesignerWindow designer(m_context, SheetKind::Order);
    BuildOrderSheet(designer.sheet(), SampleOrder());
    designer.finishOpening();
    const QStringList before = Snapshot(designer.sheet());
    QAction *adjust = designer.button(PrintDesignerWindow::Adjust);

    // Adjustment mode adds a heading row 35 high and a heading column 55 wide, moving every cell
    // down and right by one, so the title goes from (0,0) to (1,1); the grid fixes that heading
    // row.
    adjust->trigger();
    SheetGrid &sheet = designer.sheet();
    QVERIFY(adjust->isChecked());
    QCOMPARE(sheet.headingRows(), 1);
    QCOMPARE(sheet.headingColumns(), 1);
    QCOMPARE(sheet.rowHeight(0), 35);
    QCOMPARE(sheet.columnWidth(0), 55);
    QCOMPARE(sheet.text(1, 1), u"华南门窗有限公司\r\n铝合金型材订单"_s);
    QCOMPARE(designer.grid()->fixedRows(), 1);

    // Turning it off removes both headings, and the snapshot must match the one taken before,
    // field for field.
    adjust->trigger();
    QVERIFY(!adjust->isChecked());
    QCOMPARE(Snapshot(sheet), before);
    QCOMPARE(designer.grid()->fixedRows(), 0);
    QVERIFY(boxes.texts().isEmpty());
}

void TestPrintDesigner::directPrintLeavesAdjustmentMode()
{
    // Skipped when a default printer exists, since the print action would then go straight to it.
    if (HasDefaultPrinter())
        QSKIP("this machine names a default printer: the test would print on it");
    MessageRecorder boxes;
    PrintDesignerWindow designer(m_context, SheetKind::Order);
    BuildOrderSheet(designer.sheet(), SampleOrder());
    designer.finishOpening();
    const QStringList before = Snapshot(designer.sheet());
    designer.button(PrintDesignerWindow::Adjust)->trigger();

    // Without a default printer the print dialog chooses one; here it prints into a PDF file.
    const QString pdf = m_dir->filePath(u"printed.pdf"_s);
    int dialogs = 0;
    // The print dialog's hook sees the page setup the designer gave the printer (A4 portrait) and
    // redirects output into a PDF so nothing reaches paper; returning true accepts the dialog.
    SetPrinterDialogResponder([&](PrinterDialogKind kind, QPrinter &printer, QWidget *) {
        ++dialogs;
        [&] {
            QCOMPARE(kind, PrinterDialogKind::Print);
            QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
            QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        }();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    // Printing first leaves adjustment mode, so the printed sheet and the sheet afterwards equal
    // the snapshot taken before the heading was added.
    designer.button(PrintDesignerWindow::DirectPrint)->trigger();
    QCOMPARE(dialogs, 1);
    QVERIFY(!designer.button(PrintDesignerWindow::Adjust)->isChecked());
    QCOMPARE(Snapshot(designer.sheet()), before);
    QCOMPARE(ReadPdf(pdf).pages, 1);
    QVERIFY(boxes.texts().isEmpty());

    // The second click of a double click prints nothing more.
    designer.button(PrintDesignerWindow::DirectPrint)->trigger();
    QCOMPARE(dialogs, 1);

    // Cancelling the dialog prints nothing.
    QFile::remove(pdf);
    PrintDesignerWindow again(m_context, SheetKind::Order);
    BuildOrderSheet(again.sheet(), SampleOrder());
    again.finishOpening();
    // Returning false cancels the print dialog, so no PDF is written.
    SetPrinterDialogResponder([&](PrinterDialogKind, QPrinter &, QWidget *) {
        ++dialogs;
        return false;
    });
    again.button(PrintDesignerWindow::DirectPrint)->trigger();
    QCOMPARE(dialogs, 2);
    QVERIFY(!QFile::exists(pdf));

    // A designer opened from another page prints nothing.
    PrintDesignerWindow other(m_context, SheetKind::None);
    dialogs = 0;
    other.button(PrintDesignerWindow::DirectPrint)->trigger();
    QCOMPARE(dialogs, 0);
}

void TestPrintDesigner::requisitionPdfIsLandscape()
{
    RequisitionPageStandIn page(m_context);
    MessageRecorder boxes;
    const QString pdf = m_dir->filePath(u"requisition.pdf"_s);
    // Every file dialog gets the same path, since only the export asks for one here.
    SetFileDialogResponder([&](const FileDialogRequest &) { return pdf; });
    SetModalDialogResponder([&](QDialog &dialog) {
        auto *designer = qobject_cast<PrintDesignerWindow *>(&dialog);
        if (!designer)
            return int(QDialog::Rejected);
        SheetGrid &sheet = designer->sheet();
        // Seven rows for three lines; the second row joins project and team with 25 spaces between
        // and ends with the clock's time; the designer lays the page out in landscape.
        [&] {
            QCOMPARE(sheet.rowCount(), 7);
            QVERIFY(sheet.text(1, 0).startsWith(u"工程名称：阳光花园"_s + QString(25, u' ') + u"班组：安装一组"_s));
            QVERIFY(sheet.text(1, 0).endsWith(u"制单日期:2026-05-06 07:08:09"_s));
            QCOMPARE(sheet.text(3, 8), QString());
            QCOMPARE(sheet.text(6, 5), u"60"_s);
            QCOMPARE(designer->pageLayout().orientation(), QPageLayout::Landscape);
        }();
        designer->exportPdf();
        return int(QDialog::Accepted);
    });
    // Opened with no parent widget; the export runs from inside the responder.
    OpenRequisitionPrintDesigner(m_context, page.page, nullptr);
    QCOMPARE(boxes.texts(), QStringList{u"导出到："_s + pdf + u"成功！"_s});
    const PdfFacts facts = ReadPdf(pdf);
    QCOMPARE(facts.pages, 1);
    // 842 points is the long side of A4, so the PDF's first page is landscape.
    QVERIFY2(facts.pageSize.startsWith(u"842"_s) && facts.pageSize.endsWith(u"(A4)"_s), qPrintable(facts.pageSize));
    const QImage image = RenderFirstPage(pdf, u"print-requisition"_s);
    QVERIFY(image.width() > image.height());
    QCOMPARE(DecodeFirstPage(pdf), QStringList{u"SD-CKLLD-41"_s});
    QCOMPARE(DecodeFirstPage(pdf, 150), QStringList{u"SD-CKLLD-41"_s});
}

void TestPrintDesigner::numberTooLongForTheCode()
{
    QStringList status;
    // Records only the texts sent to status part 0, where the designer reports a number too long
    // for its code.
    m_context.statusText = [&status](int part, const QString &text) {
        if (part == 0)
            status << text;
    };
    OrderSheetInput in = SampleOrder();
    // 43 characters, which the designer reports as too long: the sheet then prints without a code.
    in.orderNumber = u"sd-"_s + QString(40, u'x');
    PrintDesignerWindow designer(m_context, SheetKind::Order);
    BuildOrderSheet(designer.sheet(), in);
    designer.finishOpening();
    QCOMPARE(status, QStringList{u"单号【"_s + in.orderNumber + u"】太长，二维码容纳不下：本单打印时不带二维码。"_s});
    // The sheet itself prints, without the code.
    const QString pdf = m_dir->filePath(u"long.pdf"_s);
    // writePdf returns whether the file was written; the page holds no code, so zbarimg decodes
    // nothing.
    QVERIFY(designer.writePdf(pdf));
    QCOMPARE(ReadPdf(pdf).pages, 1);
    QVERIFY(DecodeFirstPage(pdf).isEmpty());

    // A number that fits says nothing.
    status.clear();
    PrintDesignerWindow fitting(m_context, SheetKind::Order);
    BuildOrderSheet(fitting.sheet(), SampleOrder());
    fitting.finishOpening();
    QVERIFY(status.isEmpty());
}

void TestPrintDesigner::longSheetKeepsRowsWhole()
{
    MessageRecorder boxes;
    PrintDesignerWindow designer(m_context, SheetKind::Order);
    OrderSheetInput in = SampleOrder(70);
    in.lines[4].cells[10] = QString(400, u'长'); // a remark far longer than its cell (grid row 5)
    BuildOrderSheet(designer.sheet(), in);
    designer.finishOpening();
    SheetGrid &sheet = designer.sheet();
    // A merge across rows 20 to 23 keeps them on one page.
    sheet.merge(CellRange(20, 1, 23, 1));

    // A4 in pixels at 600 dpi: 210 mm / 25.4 × 600 ≈ 4960.6 wide and 297 mm / 25.4 × 600 ≈ 7015.7
    // high.
    const QSizeF a4(210 / 25.4 * 600, 297 / 25.4 * 600);
    // The layout splits the sheet into row ranges, one per page, with a scale from sheet pixels to
    // device pixels and the printable content rectangle.
    const SheetPageLayout layout = LayoutSheetPages(sheet.cells(), sheet.pageSettings(), a4, 600);
    QVERIFY(layout.pages.size() >= 2);
    int next = 0;
    // Pages must follow on without gaps, each fit the content height once scaled, with half a
    // pixel of rounding allowed, and none start on rows 21 to 23, inside the merge.
    for (const CellRange &page : layout.pages) {
        QCOMPARE(page.top, next);
        qreal height = 0;
        for (int r = page.top; r <= page.bottom; ++r)
            height += sheet.rowHeight(r);
        QVERIFY(height * layout.scale <= layout.content.height() + 0.5);
        QVERIFY(!(page.top > 20 && page.top <= 23));
        next = page.bottom + 1;
    }
    // The last page ends on the last row, so no row is lost.
    QCOMPARE(next, sheet.rowCount());
    // Wider than A4 between the margins: shrunk to fit.
    QVERIFY(layout.scale < 600 / 96.0);

    const QString pdf = m_dir->filePath(u"long.pdf"_s);
    QVERIFY(designer.writePdf(pdf));
    // The written PDF must have exactly as many pages as the layout computed.
    QCOMPARE(ReadPdf(pdf).pages, int(layout.pages.size()));

    // Margins that leave no room print on the whole page rather than nothing.
    sheet.setPageSettings({1500, 1500, 10, 10, 0, 0, 0});
    const SheetPageLayout wide = LayoutSheetPages(sheet.cells(), sheet.pageSettings(), a4, 600);
    QCOMPARE(wide.content.width(), a4.width());
}

void TestPrintDesigner::oddSheetsPrint()
{
    // Whatever a user typed or a template set, the sheet prints, each text inside its cell.
    MessageRecorder boxes;
    PrintDesignerWindow designer(m_context, SheetKind::Order);
    SheetGrid &sheet = designer.sheet();
    sheet.setRowCount(6);
    sheet.setColumnCount(4);
    // Each line sets up one extreme: a 20000-character single line, a 10000-character wrapped cell
    // with a line break, a zero-height row, a zero-width column, a row taller than a page,
    // 400-point text in a merge, and a negative line width.
    sheet.setText(0, 0, QString(20000, u'长'));
    sheet.setText(1, 1, QString(5000, u'x') + u"\r\n"_s + QString(5000, u'字'));
    sheet.setWordWrap(CellRange(1, 1), true);
    sheet.setRowHeight(2, 0);
    sheet.setColumnWidth(3, 0);
    sheet.setRowHeight(3, 100000); // taller than any page: a page of its own, cut at its foot
    sheet.setFontSize(CellRange(4, 0, 4, 3), 400);
    sheet.setText(4, 2, u"大"_s);
    sheet.setLineWidth(-3);
    sheet.merge(CellRange(4, 0, 5, 3));

    const QString pdf = m_dir->filePath(u"odd.pdf"_s);
    QVERIFY(designer.writePdf(pdf));
    // Three pages: the rows before the tall row 3, row 3 alone, and the merged rows 4 and 5 after
    // it.
    QCOMPARE(ReadPdf(pdf).pages, 3);
    const QImage page = RenderFirstPage(pdf, u"odd"_s);
    QVERIFY(!page.isNull());
    // The long single-line text stays in its cell: the page's right half is paper white.
    QCOMPARE(qGray(page.pixel(page.width() * 3 / 4, page.height() / 100 + 5)), 255);
    QVERIFY(boxes.texts().isEmpty());
}

void TestPrintDesigner::popupMenuRowsAndColumns()
{
    MessageRecorder boxes;
    PrintDesignerWindow designer(m_context, SheetKind::Order);
    BuildOrderSheet(designer.sheet(), SampleOrder(5));
    designer.finishOpening();
    SheetGrid &sheet = designer.sheet();
    CellGrid *grid = designer.grid();

    QStringList items;
    // Separators are written as "-", so the list shows the menu's grouping as well as its order
    // and shortcut letters.
    for (QAction *a : designer.popupMenu()->actions())
        items << (a->isSeparator() ? u"-"_s : a->text());
    QCOMPARE(items, (QStringList{u"&F.调整字体属性"_s, u"&E.修改单元格样式"_s, u"-"_s, u"&H.合并单元格"_s,
                                 u"&U.拆分单元格"_s, u"-"_s, u"&W.调整行高"_s, u"&K.调整列宽"_s, u"-"_s,
                                 u"&A.添加行"_s, u"&J.添加列"_s, u"&I.插入行"_s, u"&N.插入列"_s, u"-"_s,
                                 u"&R.删除行..."_s, u"&L.删除列..."_s}));

    // "&I.插入行" with 3 on focus row 4: three new rows of height 30, the former row 4 at row 7.
    const QString row4 = sheet.text(4, 0);
    const int rows = sheet.rowCount();
    grid->setCurrentCell(4, 2);
    // The responder stays installed until replaced, answering every row-count dialog the next menu
    // item opens.
    SetModalDialogResponder(AnswerRowCount(3));
    designer.menuItem(u"&I.插入行"_s)->trigger();
    QCOMPARE(sheet.rowCount(), rows + 3);
    for (int r = 4; r <= 6; ++r) {
        QCOMPARE(sheet.rowHeight(r), 30);
        QCOMPARE(sheet.text(r, 0), QString());
    }
    QCOMPARE(sheet.text(7, 0), row4);

    // "&A.添加行": rows of height 80 at the end, aligned and wrapped as the last row.
    const int last = sheet.rowCount() - 1;
    // Right alignment on the last row lets the check below see that added rows copy that row's
    // alignment and wrapping.
    sheet.setAlignment(CellRange(last, 3), CellAlign::Right);
    SetModalDialogResponder(AnswerRowCount(2));
    designer.menuItem(u"&A.添加行"_s)->trigger();
    QCOMPARE(sheet.rowCount(), last + 3);
    QCOMPARE(sheet.rowHeight(last + 2), 80);
    QCOMPARE(sheet.alignment(last + 2, 3), int(CellAlign::Right));
    QCOMPARE(sheet.wordWrap(last + 2, 0), sheet.wordWrap(last, 0));

    // Cancelled or closed: nothing added.
    SetModalDialogResponder(AnswerRowCount(0));
    designer.menuItem(u"&A.添加行"_s)->trigger();
    SetModalDialogResponder(AnswerRowCount(-1));
    designer.menuItem(u"&J.添加列"_s)->trigger();
    QCOMPARE(sheet.rowCount(), last + 3);
    QCOMPARE(sheet.columnCount(), 11);

    // "&J.添加列" and "&N.插入列".
    SetModalDialogResponder(AnswerRowCount(1));
    designer.menuItem(u"&J.添加列"_s)->trigger();
    QCOMPARE(sheet.columnCount(), 12);
    QCOMPARE(sheet.columnWidth(11), 80);
    grid->setCurrentCell(8, 2);
    // Insert column at focus column 2 puts an 80-wide empty column there, moving column 2's text
    // to column 3.
    const QString column2 = sheet.text(8, 2);
    designer.menuItem(u"&N.插入列"_s)->trigger();
    QCOMPARE(sheet.columnWidth(2), 80);
    QCOMPARE(sheet.text(8, 3), column2);

    // "&R.删除行..." over rows 3 to 5 deletes them, from the last up.
    const QString row6 = sheet.text(6, 0);
    const QString row2 = sheet.text(2, 0);
    const int before = sheet.rowCount();
    // Only the selection's rows count: rows 3 to 5 go, whatever columns are selected, and old row
    // 6 moves up to row 3.
    grid->setSelectedRange(CellRange(3, 1, 5, 2));
    designer.menuItem(u"&R.删除行..."_s)->trigger();
    QCOMPARE(sheet.rowCount(), before - 3);
    QCOMPARE(sheet.text(2, 0), row2);
    QCOMPARE(sheet.text(3, 0), row6);
    // Columns 2 and 3 go, taking the count from 13 back to 11.
    grid->setSelectedRange(CellRange(8, 2, 8, 3));
    designer.menuItem(u"&L.删除列..."_s)->trigger();
    QCOMPARE(sheet.columnCount(), 11);

    // Deleting everything keeps one row.
    grid->setSelectedRange(CellRange(0, 0, sheet.rowCount() - 1, 0));
    designer.menuItem(u"&R.删除行..."_s)->trigger();
    QCOMPARE(sheet.rowCount(), 1);
    QVERIFY(boxes.texts().isEmpty());
}

void TestPrintDesigner::popupMenuSizesAndMerges()
{
    MessageRecorder boxes;
    PrintDesignerWindow designer(m_context, SheetKind::Order);
    BuildOrderSheet(designer.sheet(), SampleOrder(5));
    designer.finishOpening();
    SheetGrid &sheet = designer.sheet();
    CellGrid *grid = designer.grid();

    // The selection covers rows 6 to 8 and columns 1 to 3; the answer 66 applies to all selected
    // rows, then, from the same responder, to all selected columns.
    grid->setSelectedRange(CellRange(6, 1, 8, 3));
    SetModalDialogResponder(AnswerRowCount(66));
    designer.menuItem(u"&W.调整行高"_s)->trigger();
    for (int r = 6; r <= 8; ++r)
        QCOMPARE(sheet.rowHeight(r), 66);
    // Row 9, outside the selection, keeps its height of 40.
    QCOMPARE(sheet.rowHeight(9), 40);
    designer.menuItem(u"&K.调整列宽"_s)->trigger();
    for (int c = 1; c <= 3; ++c)
        QCOMPARE(sheet.columnWidth(c), 66);

    // Closed with the close box: every selected row takes the first one's height.
    sheet.setRowHeight(7, 20);
    SetModalDialogResponder(AnswerRowCount(-1));
    designer.menuItem(u"&W.调整行高"_s)->trigger();
    QCOMPARE(sheet.rowHeight(7), 66);

    // The selection is still rows 6 to 8 and columns 1 to 3, so the merge covers it and an inner
    // cell reports the whole rectangle.
    designer.menuItem(u"&H.合并单元格"_s)->trigger();
    QCOMPARE(sheet.cells().mergedRange(7, 2), CellRange(6, 1, 8, 3));
    // Split with the focus on the merge's top-left cell returns every cell to a range of itself.
    grid->setCurrentCell(6, 1);
    designer.menuItem(u"&U.拆分单元格"_s)->trigger();
    QCOMPARE(sheet.cells().mergedRange(7, 2), CellRange(7, 2));
    QVERIFY(boxes.texts().isEmpty());
}

void TestPrintDesigner::fontDialog()
{
    MessageRecorder boxes;
    PrintDesignerWindow designer(m_context, SheetKind::Order);
    BuildOrderSheet(designer.sheet(), SampleOrder(3));
    designer.finishOpening();
    SheetGrid &sheet = designer.sheet();
    CellGrid *grid = designer.grid();

    // Size 45 is not in the list: nothing selected, and "确定(&O)" writes size 0 (the default).
    sheet.setFontSize(CellRange(6, 1, 7, 2), 45);
    sheet.setFontStyle(CellRange(6, 1, 7, 2), CellFontStyle::Bold | CellFontStyle::StrikeOut);
    grid->setSelectedRange(CellRange(6, 1, 7, 2));
    int opened = 0;
    SetModalDialogResponder([&](QDialog &dialog) {
        auto *font = qobject_cast<CellFontDialog *>(&dialog);
        if (!font)
            return int(QDialog::Rejected);
        ++opened;
        [&] {
            QCOMPARE(font->windowTitle(), u"单元格字体属性"_s);
            QCOMPARE(font->sizeChoice()->currentIndex(), -1);
            QCOMPARE(font->sizeList()->currentRow(), -1);
            // Seventeen sizes are offered; the font drop-down and the font list hold the same
            // number of entries.
            QCOMPARE(font->sizeChoice()->count(), 17);
            QCOMPARE(font->fontChoice()->count(), font->fontList()->count());
            // Strike-out set: no box checked.
            QVERIFY(!font->boldBox()->isChecked());
            QCOMPARE(font->preview()->text(), u"CorvanaABC"_s);
        }();
        // Confirming with no size selected and no box checked writes size 0 and clears the style,
        // dropping the bold and strike-out set above.
        font->confirm();
        return font->result();
    });
    designer.menuItem(u"&F.调整字体属性"_s)->trigger();
    QCOMPARE(opened, 1);
    for (int r = 6; r <= 7; ++r) {
        for (int c = 1; c <= 2; ++c) {
            QCOMPARE(sheet.cells().format(r, c).fontSize, 0);
            QCOMPARE(sheet.fontStyle(r, c), 0);
        }
    }

    // Choosing "96" in the drop-down selects it in the list too; bold and underline apply.
    const QString face = QFontDatabase::families().value(0);
    SetModalDialogResponder([&](QDialog &dialog) {
        auto *font = qobject_cast<CellFontDialog *>(&dialog);
        font->sizeChoice()->setCurrentIndex(font->sizeChoice()->findText(u"96"_s));
        [&] { QCOMPARE(font->sizeList()->currentItem()->text(), u"96"_s); }();
        font->fontList()->setCurrentRow(0);
        [&] { QCOMPARE(font->fontChoice()->currentText(), face); }();
        font->boldBox()->click();
        font->underlineBox()->click();
        [&] {
            QVERIFY(font->preview()->font().bold());
            QCOMPARE(font->preview()->font().pointSize(), 96);
        }();
        font->confirm();
        return font->result();
    });
    designer.menuItem(u"&F.调整字体属性"_s)->trigger();
    QCOMPARE(sheet.fontSize(7, 2), 96);
    QCOMPARE(sheet.fontFace(6, 1), face);
    QCOMPARE(sheet.fontStyle(6, 2), CellFontStyle::Bold | CellFontStyle::Underline);
    // Row 8 lies outside the selection and keeps the template's 12 points.
    QCOMPARE(sheet.fontSize(8, 2), 12);

    // Reopened on those cells it shows them; cancel changes nothing.
    const QStringList before = Snapshot(sheet);
    SetModalDialogResponder([&](QDialog &dialog) {
        auto *font = qobject_cast<CellFontDialog *>(&dialog);
        [&] {
            QCOMPARE(font->sizeChoice()->currentText(), u"96"_s);
            QVERIFY(font->boldBox()->isChecked());
            QVERIFY(font->underlineBox()->isChecked());
            QVERIFY(!font->italicBox()->isChecked());
        }();
        font->italicBox()->click();
        font->reject();
        return font->result();
    });
    designer.menuItem(u"&F.调整字体属性"_s)->trigger();
    QCOMPARE(Snapshot(sheet), before);
    QVERIFY(boxes.texts().isEmpty());
}

void TestPrintDesigner::styleDialog()
{
    MessageRecorder boxes;
    PrintDesignerWindow designer(m_context, SheetKind::Order);
    BuildOrderSheet(designer.sheet(), SampleOrder(3));
    designer.finishOpening();
    SheetGrid &sheet = designer.sheet();
    CellGrid *grid = designer.grid();

    // Different backgrounds at the focus cell (6,1) and inside the selection show which one the
    // dialog reads and writes.
    sheet.setBackColor(CellRange(6, 1), RgbNumber(250, 240, 200));
    sheet.setBackColor(CellRange(7, 2), RgbNumber(10, 20, 30));
    grid->setSelectedRange(CellRange(6, 1, 7, 3));
    const int picked = RgbNumber(200, 0, 0);
    // The colour picker hook returns the chosen colour number for any request, so clicking the
    // line colour button sets it.
    SetColorPickResponder([&](QWidget *, int) { return picked; });
    SetModalDialogResponder([&](QDialog &dialog) {
        auto *style = qobject_cast<CellStyleDialog *>(&dialog);
        if (!style)
            return int(QDialog::Rejected);
        [&] {
            QCOMPARE(style->windowTitle(), u"单元格样式设置"_s);
            QCOMPARE(style->lineWidthEdit()->text(), u"1"_s);
            QCOMPARE(style->lineColorButton()->color(), RgbNumber(64, 64, 64));
            QCOMPARE(style->backColorButton()->color(), RgbNumber(250, 240, 200));
        }();
        // Only the leading number of the typed text counts: "3像素" gives a line width of 3.
        style->lineWidthEdit()->setText(u"3像素"_s);
        style->lineColorButton()->click();
        style->confirm();
        return style->result();
    });
    designer.menuItem(u"&E.修改单元格样式"_s)->trigger();
    QCOMPARE(sheet.lineWidth(), 3);
    QCOMPARE(sheet.lineColor(), picked);
    // The focus cell's background spreads over the whole selection, untouched as it was.
    for (int r = 6; r <= 7; ++r)
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(sheet.backColor(r, c), RgbNumber(250, 240, 200));
    // Row 8 lies outside the selection and keeps its white background.
    QCOMPARE(sheet.backColor(8, 1), RgbNumber(255, 255, 255));

    // A cancelled colour picker keeps the colour shown.
    SetColorPickResponder([](QWidget *, int) { return -1; });
    SetModalDialogResponder([&](QDialog &dialog) {
        auto *style = qobject_cast<CellStyleDialog *>(&dialog);
        style->textColorButton()->click();
        [&] { QCOMPARE(style->textColorButton()->color(), RgbNumber(0, 0, 0)); }();
        style->reject();
        return style->result();
    });
    designer.menuItem(u"&E.修改单元格样式"_s)->trigger();
    QCOMPARE(sheet.lineWidth(), 3);
    QVERIFY(boxes.texts().isEmpty());
}

void TestPrintDesigner::templateFilesFromTheWindow()
{
    MessageRecorder boxes;
    const QString saved = m_dir->filePath(u"PrintTemplate/mine.prnttp"_s);
    QString chosen;
    FileDialogRequest lastRequest;
    // The hook records each request and returns `chosen`, which starts empty and so reads as
    // cancelled until a test sets a path.
    SetFileDialogResponder([&](const FileDialogRequest &request) {
        lastRequest = request;
        return chosen;
    });
    QStringList restyled;
    {
        // The designer lives only in this block, so the later opening is a fresh window reading
        // the default template from disk.
        PrintDesignerWindow designer(m_context, SheetKind::Order);
        BuildOrderSheet(designer.sheet(), SampleOrder(3));
        designer.finishOpening();
        SheetGrid &sheet = designer.sheet();
        // Grey bold row 5 makes the saved and default templates recognisable later.
        sheet.setBackColor(CellRange(5, 0, 5, 10), RgbNumber(230, 230, 230));
        sheet.setFontStyle(CellRange(5, 0, 5, 10), CellFontStyle::Bold);

        // Cancelled save dialog: nothing.
        designer.saveStyle();
        QCOMPARE(lastRequest.directory, TemplateFolder(m_dir->path()));
        QCOMPARE(lastRequest.defaultSuffix, u"prnttp"_s);
        QVERIFY(lastRequest.save);
        QVERIFY(boxes.texts().isEmpty());

        // Saved with adjustment mode on: the heading row and column are not saved.
        designer.button(PrintDesignerWindow::Adjust)->trigger();
        chosen = saved;
        designer.button(PrintDesignerWindow::SaveStyle)->trigger();
        QCOMPARE(boxes.lastText(), u"保存到："_s + saved + u"成功！"_s);
        QCOMPARE(boxes.lastStyle(), int(MsgStyle::InformationOk));
        QVERIFY(!designer.button(PrintDesignerWindow::Adjust)->isChecked());
        // The saved file, read back with DefaultTemplateKey, splits into the sheet's row count
        // plus 2 CRLF-separated parts; the heading row is not among them.
        QCOMPARE(SplitTextList(*ReadTemplateFile(saved, DefaultTemplateKey), u"\r\n"_s).size(), sheet.rowCount() + 2);

        // A path in folders that do not exist fails to save and gives an exclamation box naming
        // it.
        chosen = m_dir->filePath(u"no/such/dir/x.prnttp"_s);
        designer.saveStyle();
        QCOMPARE(boxes.lastText(), u"保存到："_s + chosen + u"失败！"_s);
        QCOMPARE(boxes.lastStyle(), int(MsgStyle::ExclamationOk));

        // "设为默认样式": No keeps the old default; Yes replaces it.
        const QByteArray shipped = [&] {
            QFile f(DefaultTemplatePath(m_dir->path()));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        boxes.clear();
        // Queues answers for the next boxes in order: No to the question here; later Yes to it and
        // Ok to the success box.
        boxes.answer({MsgAnswer::No});
        designer.button(PrintDesignerWindow::SetDefaultStyle)->trigger();
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(boxes.texts()[0].startsWith(u"是否保存当前表格样式为默认样式？\r\n*提示："_s));
        QCOMPARE(boxes.lastStyle(), int(MsgStyle::QuestionYesNo));
        QFile def(DefaultTemplatePath(m_dir->path()));
        QVERIFY(def.open(QIODevice::ReadOnly));
        QCOMPARE(def.readAll(), shipped);
        def.close();
        boxes.answer({MsgAnswer::Yes, MsgAnswer::Ok});
        designer.button(PrintDesignerWindow::SetDefaultStyle)->trigger();
        QCOMPARE(boxes.lastText(), u"设置默认样式成功！"_s);
        restyled = Snapshot(sheet);
    }

    // The next opening shows the new default's look.
    boxes.clear();
    PrintDesignerWindow next(m_context, SheetKind::Order);
    BuildOrderSheet(next.sheet(), SampleOrder(3));
    next.finishOpening();
    QVERIFY(boxes.texts().isEmpty());
    // Row 5's grey bold look comes from the new default, and the whole sheet matches the one that
    // was saved.
    QCOMPARE(next.sheet().backColor(5, 4), RgbNumber(230, 230, 230));
    QCOMPARE(next.sheet().fontStyle(5, 4), int(CellFontStyle::Bold));
    QCOMPARE(Snapshot(next.sheet()), restyled);

    // "加载样式": a damaged file is refused and changes nothing; a good one applies, also onto
    // the heading row and column of adjustment mode.
    const QString damaged = m_dir->filePath(u"PrintTemplate/damaged.prnttp"_s);
    QFile bad(damaged);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // 24 bytes of 'x', not a valid template.
    bad.write(QByteArray(24, 'x'));
    bad.close();
    chosen = damaged;
    const QStringList before = Snapshot(next.sheet());
    next.button(PrintDesignerWindow::LoadStyle)->trigger();
    QCOMPARE(boxes.texts(), QStringList{u"打印模版文件错误！"_s});
    QCOMPARE(boxes.lastStyle(), int(MsgStyle::StopOk));
    QCOMPARE(Snapshot(next.sheet()), before);
    // Loading asks through an open dialog, not a save one.
    QVERIFY(!lastRequest.save);

    next.button(PrintDesignerWindow::Adjust)->trigger();
    chosen = saved;
    next.loadStyle();
    QVERIFY(next.button(PrintDesignerWindow::Adjust)->isChecked());
    QCOMPARE(next.sheet().columnWidth(0), 50); // the template's first column, not the handle's 55
    // With adjustment mode on the template's rows and columns start at the heading row and column,
    // so its row 5 lands on sheet row 5.
    QCOMPARE(next.sheet().backColor(5, 1), RgbNumber(230, 230, 230));
}

void TestPrintDesigner::previewWindow()
{
    MessageRecorder boxes;
    PrintDesignerWindow designer(m_context, SheetKind::Order);
    // Sixty lines give at least two pages; adjustment mode is on so the preview can be seen to
    // leave it.
    BuildOrderSheet(designer.sheet(), SampleOrder(60));
    designer.finishOpening();
    designer.button(PrintDesignerWindow::Adjust)->trigger();
    int previews = 0;
    // The preview opens further modal dialogs of its own, so this responder handles the margins
    // dialog, the page-number dialog (answered 2) and the preview itself.
    SetModalDialogResponder([&](QDialog &dialog) {
        if (auto *margins = qobject_cast<SheetMarginsDialog *>(&dialog)) {
            [&] { QCOMPARE(margins->windowTitle(), u"页边距设置(单位: 0.1毫米)"_s); }();
            // Clicks the button that restores the default margins, then accepts; the defaults are
            // checked on the sheet after the preview closes.
            for (QPushButton *b : margins->findChildren<QPushButton *>())
                if (b->text() == u"默认值"_s)
                    b->click();
            margins->accept();
            return int(QDialog::Accepted);
        }
        if (auto *ask = qobject_cast<RowCountDialog *>(&dialog)) {
            ask->numberEdit()->setText(u"2"_s);
            ask->confirm();
            return ask->result();
        }
        auto *preview = qobject_cast<SheetPreviewWindow *>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        ++previews;
        // Shown and refreshed so the preview has laid out its pages before pageCount and the page
        // buttons are used.
        preview->show();
        preview->view()->updatePreview();
        QStringList texts;
        for (QPushButton *b : preview->findChildren<QPushButton *>())
            texts << b->text();
        [&] {
            QCOMPARE(preview->windowTitle(), u"打印预览"_s);
            QCOMPARE(texts, (QStringList{u"打印(&P)"_s, u"页边距(&M)"_s, u"打印设置(&S)"_s, u"上页(&U)"_s, u"下页(&N)"_s,
                                         u"到指定页(&G)"_s, u"放大(&I)"_s, u"缩小(&O)"_s, u"等宽(&W)"_s, u"等高(&H)"_s,
                                         u"退出(&X)"_s}));
            QVERIFY(preview->pageCount() >= 2);
            // The heading row of adjustment mode is gone before the preview.
            QVERIFY(!designer.button(PrintDesignerWindow::Adjust)->isChecked());
        }();
        // What the preview paints is what prints: the code included.
        QPrinter pdfPrinter(QPrinter::HighResolution);
        pdfPrinter.setOutputFormat(QPrinter::PdfFormat);
        pdfPrinter.setOutputFileName(m_dir->filePath(u"preview.pdf"_s));
        pdfPrinter.setFullPage(true);
        pdfPrinter.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        emit preview->view()->paintRequested(&pdfPrinter);
        [&] { QCOMPARE(DecodeFirstPage(m_dir->filePath(u"preview.pdf"_s)), QStringList{u"SD-YGHY-0001"_s}); }();
        // Next goes to page 2; previous twice stops at page 1; go-to-page takes the 2 answered
        // above.
        preview->button(u"下页"_s)->click();
        [&] { QCOMPARE(preview->currentPage(), 2); }();
        preview->button(u"上页"_s)->click();
        preview->button(u"上页"_s)->click();
        [&] { QCOMPARE(preview->currentPage(), 1); }();
        preview->button(u"到指定页"_s)->click();
        [&] { QCOMPARE(preview->currentPage(), 2); }();
        // The margins button opens the margins dialog branch above; exit then closes the preview
        // with its result.
        preview->button(u"页边距"_s)->click();
        preview->button(u"退出"_s)->click();
        return preview->result();
    });
    designer.button(PrintDesignerWindow::Preview)->trigger();
    QCOMPARE(previews, 1);
    // The margins chosen in the preview stay in the sheet's page settings after it closes.
    QCOMPARE(designer.sheet().pageSettings(), (SheetPageSettings{40, 40, 20, 20, 60, 60, 20}));
    QVERIFY(boxes.texts().isEmpty());
}

// QTEST_MAIN creates the application and runs every test slot; the moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestPrintDesigner)
#include "tst_printdesigner.moc"
