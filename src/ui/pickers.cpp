/*
 * Opens the file, colour and printer dialogs, each through a function that first hands the request
 * to its own test responder when one is installed. The three responders are independent, each kept
 * in a function-local static that stays empty until its setter fills it.
 */
#include "pickers.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "ui/cellgridmodel.h"

namespace {

FileDialogResponder &fileResponder()
{
    static FileDialogResponder instance;
    return instance;
}

ColorPickResponder &colorResponder()
{
    static ColorPickResponder instance;
    return instance;
}

PrinterDialogResponder &printerResponder()
{
    static PrinterDialogResponder instance;
    return instance;
}

} // namespace

QString PickFile(const FileDialogRequest &request)
{
    if (fileResponder())
        return fileResponder()(request);
    QFileDialog dialog(request.owner, QString(), request.directory, request.filter);
    // Saving accepts a name that does not exist yet; opening needs an existing file.
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The suffix is added to a typed name that has none.
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Cancel, or acceptance with no selection, gives an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void SetFileDialogResponder(FileDialogResponder responder)
{
    fileResponder() = std::move(responder);
}

int PickColor(QWidget *owner, int color)
{
    if (colorResponder())
        return colorResponder()(owner, color);
    const QColor chosen = QColorDialog::getColor(ColorFromNumber(color), owner);
    // Cancelling gives an invalid colour, returned as -1; a chosen colour is turned back into the
    // program's colour number.
    return chosen.isValid() ? ColorNumber(chosen) : -1;
}

void SetColorPickResponder(ColorPickResponder responder)
{
    colorResponder() = std::move(responder);
}

bool RunPrinterDialog(PrinterDialogKind kind, QPrinter &printer, QWidget *owner)
{
    if (printerResponder())
        return printerResponder()(kind, printer, owner);
    // Only PageSetup shows the page setup dialog; every other kind shows the print dialog.
    if (kind == PrinterDialogKind::PageSetup) {
        QPageSetupDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    }
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

void SetPrinterDialogResponder(PrinterDialogResponder responder)
{
    printerResponder() = std::move(responder);
}

bool HasDefaultPrinter()
{
    // A null printer info means the system has no default printer.
    return !QPrinterInfo::defaultPrinter().isNull();
}
