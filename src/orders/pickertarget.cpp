/*
 * Reads and writes the text of a field that a picker dialog edits, for combo boxes, line edits and
 * plain text edits. It also moves such a dialog onto its field while keeping it inside the
 * available area of the field's screen.
 */
#include "pickertarget.h"

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>

// Returns an empty string for any other widget type and for a null target, since every
// qobject_cast then yields null.
QString ReadPickerTarget(const QWidget *target)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(target))
        return combo->currentText();
    if (const auto *edit = qobject_cast<const QLineEdit *>(target))
        return edit->text();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(target))
        return plain->toPlainText();
    return {};
}

// Leaves any other widget type, and a null target, untouched.
void WritePickerTarget(QWidget *target, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(target)) {
        // An editable combo takes any text into its edit line; a non-editable one can only select
        // an item whose text matches.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentText(text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(target)) {
        edit->setText(text);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(target)) {
        plain->setPlainText(text);
    }
}

void PlaceNearTarget(QWidget *dialog, const QWidget *target, int offsetY)
{
    if (!dialog || !target)
        return;
    QPoint place = target->mapToGlobal(QPoint(0, offsetY));
    if (const QScreen *screen = target->screen()) {
        const QRect area = screen->availableGeometry();
        // Takes the larger of frame and client size in each dimension, so the clamp never reserves
        // less than the dialog's own size.
        const QSize size = dialog->frameSize().expandedTo(dialog->size());
        // std::max keeps the upper bound from falling below the lower one, which std::clamp needs
        // when the dialog is wider than the area. Example: area 0..1919, dialog 400 wide, x 1800
        // becomes 1519.
        place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    }
    dialog->move(place);
}
