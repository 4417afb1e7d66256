#pragma once

#include <functional>

class QDialog;

/// Runs a window of ours modally and returns its result (QDialog::Accepted / Rejected). Every
/// modal window the shell opens (login, registration, unlock, settings) goes through here, so
/// that a test can drive it instead of waiting on it.
int RunModalDialog(QDialog &dialog);

/// Tests install a responder that receives the dialog (already constructed and filled), drives
/// its widgets and returns its result; an empty one restores QDialog::exec().
using ModalDialogResponder = std::function<int(QDialog &)>;
void SetModalDialogResponder(ModalDialogResponder responder);
