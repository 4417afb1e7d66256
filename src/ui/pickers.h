#pragma once

#include <functional>

#include <QString>

class QPrinter;
class QWidget;

// The standard pickers the program opens (file, colour, print and page setup dialogs). Each goes
// through one function here, so that a test can answer it instead of waiting on it.

struct FileDialogRequest
{
    QWidget *owner = nullptr;
    bool save = false;          ///< a save dialog (asks before replacing a file), otherwise an open dialog
    QString directory;          ///< where the dialog starts
    QString filter;             ///< Qt filter text, e.g. "打印模版 (*.prnttp)"
    QString defaultSuffix;      ///< appended to a typed name without one
};

/// The file chosen, or an empty text when the dialog was cancelled.
QString PickFile(const FileDialogRequest &request);
using FileDialogResponder = std::function<QString(const FileDialogRequest &)>;
void SetFileDialogResponder(FileDialogResponder responder);

/// The colour picker: returns the chosen colour number (red + green * 256 + blue * 65536), or
/// -1 when the picker was cancelled.
int PickColor(QWidget *owner, int color);
using ColorPickResponder = std::function<int(QWidget *owner, int color)>;
void SetColorPickResponder(ColorPickResponder responder);

/// The system's print dialog and page setup dialog for a printer; true when accepted.
enum class PrinterDialogKind { Print, PageSetup };
bool RunPrinterDialog(PrinterDialogKind kind, QPrinter &printer, QWidget *owner);
using PrinterDialogResponder = std::function<bool(PrinterDialogKind, QPrinter &, QWidget *owner)>;
void SetPrinterDialogResponder(PrinterDialogResponder responder);

/// True when the system names a default printer.
bool HasDefaultPrinter();
