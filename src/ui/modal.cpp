/*
 * Runs every modal dialog through RunModalDialog, which a test responder can take over.
 * ClickFocusedButtonOnEnter adds a filter to a dialog that turns Enter on a focused button, or on
 * a focused check box when a callback is given, into that control's action.
 */
#include "modal.h"

#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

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

namespace {

class EnterOnButton final : public QObject
{
public:
    // Parented to the dialog, so the filter is deleted with it.
    EnterOnButton(QDialog &dialog, std::function<void()> onCheckBox)
        : QObject(&dialog)
        , m_dialog(dialog)
        , m_onCheckBox(std::move(onCheckBox))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key the focused control ignored comes up to the dialog itself.
        if (watched != &m_dialog || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries the keypad modifier and still counts; Enter with Shift, Ctrl or Alt
        // is left alone.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QWidget *focus = m_dialog.focusWidget();
        if (auto *button = qobject_cast<QPushButton *>(focus)) {
            if (button->isEnabled())
                button->click();
            // The key is consumed even on a disabled button, so it goes no further.
            return true;
        }
        if (m_onCheckBox && qobject_cast<QCheckBox *>(focus)) {
            m_onCheckBox();
            return true;
        }
        // Any other focused widget leaves the key to its normal handling.
        return false;
    }

private:
    QDialog &m_dialog;
    std::function<void()> m_onCheckBox;
};

} // namespace

void ClickFocusedButtonOnEnter(QDialog &dialog, std::function<void()> onCheckBox)
{
    dialog.installEventFilter(new EnterOnButton(dialog, std::move(onCheckBox)));
}
