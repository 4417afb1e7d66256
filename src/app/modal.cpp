/*
 * Keeps one process-wide responder; while it is non-empty, it answers each modal dialog in place
 * of QDialog::exec().
 */
#include "modal.h"

#include <QDialog>

namespace {

ModalDialogResponder &responder()
{
    static ModalDialogResponder instance;
    return instance;
}

} // namespace

int RunModalDialog(QDialog &dialog)
{
    if (responder())
        return responder()(dialog);
    return dialog.exec();
}

void SetModalDialogResponder(ModalDialogResponder r)
{
    responder() = std::move(r);
}
