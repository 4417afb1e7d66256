#pragma once

#include <QString>

class QWidget;

// The field a picker dialog (TextInputDialog, CalendarPopup) reads its starting text from and
// writes its result into: a combo box (its edit text), a line edit or a plain text edit.

QString ReadPickerTarget(const QWidget *target);
void WritePickerTarget(QWidget *target, const QString &text);

/// Moves a dialog so that its top-left corner lands at offset from the target's top-left
/// corner, kept inside the target's screen.
void PlaceNearTarget(QWidget *dialog, const QWidget *target, int offsetY);
