/*
 * Provides the two dialogs used to print a SheetGrid: a margins editor over SheetPageSettings and
 * a print preview window. The preview repaints the sheet through PaintSheet on each
 * paintRequested, from the sheet's current cells, page settings and code pictures. Changes from
 * the margins and page setup dialogs therefore show after updatePreview(). The window holds
 * references to the sheet and the printer, which must outlive it, and leaves printing itself to
 * the caller's callback. Buttons are found by their caption with the mnemonic removed.
 */
#include "sheetpreview.h"

#include <algorithm>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "base/texthelpers.h"
#include "orders/rowcountdialog.h"
#include "printing/sheetgrid.h"
#include "ui/modal.h"
#include "ui/pickers.h"

using namespace Qt::StringLiterals;

namespace {

/// "打印(&P)" without "(&P)".
QString CaptionWithoutLetter(const QString &text)
{
    // Static, so the pattern is compiled once; every match is removed, not only a trailing one.
    static const QRegularExpression letter(u"\\(&.\\)"_s);
    return QString(text).remove(letter);
}

QPushButton *MakeButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // With autoDefault off, a button does not become the dialog's default just by taking focus.
    button->setAutoDefault(false);
    button->setAccessibleName(CaptionWithoutLetter(text));
    return button;
}

} // namespace

// --- SheetMarginsDialog -------------------------------------------------------------------------

SheetMarginsDialog::SheetMarginsDialog(const SheetPageSettings &settings, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(u"SheetMarginsDialog"_s);
    setWindowTitle(u"页边距设置(单位: 0.1毫米)"_s);
    // Both arrays follow the order of SheetPageSettings and of setPageSetting kinds 1 to 7: left,
    // right, top, bottom, header, footer, gap.
    const QString labels[7] = {u"左边距:"_s, u"右边距:"_s, u"上边距:"_s, u"下边距:"_s,
                               u"页眉:"_s,   u"页脚:"_s,   u"页眉与表格间距:"_s};
    const int values[7] = {settings.left, settings.right, settings.top, settings.bottom,
                           settings.header, settings.footer, settings.gap};
    auto *form = new QFormLayout;
    for (int i = 0; i < 7; ++i) {
        auto *edit = new QLineEdit(QString::number(values[i]), this);
        // The validator still lets empty or partial text stand while typing, which is why
        // settings() clamps again.
        edit->setValidator(new QIntValidator(0, 9999, edit));
        edit->setAccessibleName(QString(labels[i]).remove(u':'));
        form->addRow(labels[i], edit);
        m_fields[size_t(i)] = edit;
    }
    QPushButton *defaults = MakeButton(u"默认值"_s, this);
    QPushButton *ok = MakeButton(u"确定"_s, this);
    QPushButton *cancel = MakeButton(u"取消"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(defaults, &QPushButton::clicked, this, &SheetMarginsDialog::fillDefaults);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ClickFocusedButtonOnEnter(*this);
}

SheetMarginsDialog::~SheetMarginsDialog() = default;

SheetPageSettings SheetMarginsDialog::settings() const
{
    // The reading is clamped as qint64 before narrowing, so a huge number becomes 9999 instead of
    // wrapping to another int.
    const auto value = [this](int i) { return int(std::clamp<qint64>(ReadLeadingInt(m_fields[size_t(i)]->text()), 0, 9999)); };
    return {value(0), value(1), value(2), value(3), value(4), value(5), value(6)};
}

void SheetMarginsDialog::fillDefaults()
{
    // Defaults only fill the edits; the sheet changes only when the dialog is accepted and its
    // caller reads settings().
    const int defaults[7] = {40, 40, 20, 20, 60, 60, 20};
    for (int i = 0; i < 7; ++i)
        m_fields[size_t(i)]->setText(QString::number(defaults[i]));
}

// --- SheetPreviewWindow -------------------------------------------------------------------------

SheetPreviewWindow::SheetPreviewWindow(SheetGrid &sheet, QPrinter &printer, std::function<void()> print,
                                       QWidget *owner)
    : QDialog(owner)
    , m_sheet(sheet)
    , m_printer(printer)
{
    setObjectName(u"SheetPreviewWindow"_s);
    setWindowTitle(u"打印预览"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // The preview draws on the caller's printer, so page setup changes made on it reach the
    // preview directly.
    m_view = new QPrintPreviewWidget(&m_printer, this);
    m_view->setObjectName(u"previewView"_s);
    connect(m_view, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *target) {
        // pictures() encodes the code again on each repaint, so the preview always shows the
        // current number.
        PaintSheet(*target, m_sheet.cells(), m_sheet.pageSettings(), m_sheet.pictures());
    });

    auto *bar = new QHBoxLayout;
    const auto add = [&](const QString &text, auto action) {
        QPushButton *button = MakeButton(text, this);
        connect(button, &QPushButton::clicked, this, action);
        bar->addWidget(button);
        m_buttons.append(button);
    };
    // The callback is copied into the lambda, so it lives as long as the connection.
    add(u"打印(&P)"_s, [print] { print(); });
    add(u"页边距(&M)"_s, [this] { editMargins(); });
    add(u"打印设置(&S)"_s, [this] { editPageSetup(); });
    // Pages count from 1; both buttons clamp, so they stop at the first and last page.
    add(u"上页(&U)"_s, [this] { m_view->setCurrentPage(std::max(1, currentPage() - 1)); });
    add(u"下页(&N)"_s, [this] { m_view->setCurrentPage(std::min(pageCount(), currentPage() + 1)); });
    add(u"到指定页(&G)"_s, [this] { goToPage(); });
    add(u"放大(&I)"_s, [this] { m_view->zoomIn(); });
    add(u"缩小(&O)"_s, [this] { m_view->zoomOut(); });
    add(u"等宽(&W)"_s, [this] { m_view->fitToWidth(); });
    add(u"等高(&H)"_s, [this] { m_view->fitInView(); });
    add(u"退出(&X)"_s, [this] { reject(); });
    bar->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    m_view->fitToWidth();
}

SheetPreviewWindow::~SheetPreviewWindow() = default;

QPushButton *SheetPreviewWindow::button(const QString &text) const
{
    // Captions are compared without their mnemonic, so "打印" finds "打印(&P)"; nullptr when no button
    // matches.
    for (QPushButton *b : m_buttons) {
        if (CaptionWithoutLetter(b->text()) == text)
            return b;
    }
    return nullptr;
}

int SheetPreviewWindow::pageCount() const
{
    return m_view->pageCount();
}

int SheetPreviewWindow::currentPage() const
{
    return m_view->currentPage();
}

void SheetPreviewWindow::editMargins()
{
    SheetMarginsDialog dialog(m_sheet.pageSettings(), this);
    // Cancelling leaves the sheet's page settings as they were.
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    m_sheet.setPageSettings(dialog.settings());
    m_view->updatePreview();
}

void SheetPreviewWindow::editPageSetup()
{
    if (!RunPrinterDialog(PrinterDialogKind::PageSetup, m_printer, this))
        return;
    // The sheet places itself inside its own margins: the printer's stay 0.
    m_printer.setFullPage(true);
    m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    m_view->updatePreview();
}

void SheetPreviewWindow::goToPage()
{
    // The row count dialog is reused to ask for a page, opening at the current one; a result of 0
    // or less changes nothing, and a page past the end goes to the last page.
    const int page = RowCountDialog::ask(this, currentPage());
    if (page > 0)
        m_view->setCurrentPage(std::min(page, pageCount()));
}
