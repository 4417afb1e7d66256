/*
 * Shows the program's message boxes as a QMessageBox built from a Windows-style number, or passes
 * the request to an installed test responder; the answer comes back in Windows button numbers.
 */
#include "messagebox.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

MessageBoxResponder &responder()
{
    static MessageBoxResponder instance;
    return instance;
}

} // namespace

void SetMessageBoxResponder(MessageBoxResponder r)
{
    responder() = std::move(r);
}

int ShowMessageBox(QWidget *owner, const QString &text, int style, const QString &caption)
{
    // A responder answers in place of the box; nothing is shown.
    if (responder())
        return responder()({owner, text, style, caption});

    QMessageBox box(owner);
    box.setWindowTitle(caption);
    // Windows boxes show "\r\n" as one line break.
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // With an owner, only the owner's window hierarchy is blocked; without one, the whole
    // application is.
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);

    // The high four bits choose the icon and the low four the buttons: ExclamationYesNo, 52, is 48
    // (warning) plus 4 (Yes and No).
    const int icon = style & 0xF0;
    switch (icon) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (style & 0x0F) {
    case 1: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case 3: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case 4: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    // Any other result counts as Cancel.
    default: return MsgAnswer::Cancel;
    }
}
