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

/// Enter on a focused push button of the dialog clicks it, as a user of desktop dialogs
/// expects (our buttons are not auto-default, so that Enter in a field runs only the field's
/// own action). With `onCheckBox`, Enter on a focused check box runs it instead of nothing.
void ClickFocusedButtonOnEnter(QDialog &dialog, std::function<void()> onCheckBox = {});
