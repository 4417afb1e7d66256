/*
 * Prompts modally for a number and checks the typed text with CheckRowCountText on OK or Enter.
 * Through dialogNumber() the opener reads back the accepted number, 0 after cancel, or the
 * untouched starting value. A refused text raises a message box and keeps the dialog open with the
 * text selected for retyping.
 */
#include "rowcountdialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/modal.h"
#include "base/texthelpers.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

RowCountCheck CheckRowCountText(const QString &text)
{
    const qint64 number = ReadLeadingInt(text);
    // Anything the leading integer reads as zero or less gets the first message; a text starting
    // with 1001 gets the second, and 1000 passes.
    if (number <= 0)
        return {0, u"请输入大于0的数字。"_s};
    if (number > RowCountMaximum)
        return {0, u"每次输入数字不可大于1000行。"_s};
    return {int(number), QString()};
}

RowCountDialog::RowCountDialog(int dialogNumber, QWidget *owner)
    : QDialog(owner)
    , m_dialogNumber(dialogNumber)
    , m_edit(new QLineEdit(QString::number(dialogNumber), this))
    , m_ok(new QPushButton(u"确定(&O)"_s, this))
    , m_cancel(new QPushButton(u"取消(&C)"_s, this))
{
    setObjectName(u"RowCountDialog"_s);
    setWindowTitle(u"请输入数字"_s);
    m_edit->setObjectName(u"编辑框"_s);
    m_edit->setAccessibleName(u"数字"_s);
    // Selected so that typing replaces the starting value outright.
    m_edit->selectAll();
    m_ok->setObjectName(u"确定"_s);
    m_cancel->setObjectName(u"取消"_s);
    // Enter is handled by the box itself, so that it always runs the check.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    // The box spans the client width less 10 on each side; the buttons sit either side of the
    // middle, 20 pixels apart.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 16, 10, 12);
    layout->addWidget(m_edit);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(339, 126);

    connect(m_ok, &QPushButton::clicked, this, &RowCountDialog::confirm);
    connect(m_edit, &QLineEdit::returnPressed, this, &RowCountDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &RowCountDialog::cancel);
}

RowCountDialog::~RowCountDialog() = default;

void RowCountDialog::confirm()
{
    const RowCountCheck check = CheckRowCountText(m_edit->text());
    if (!check.message.isEmpty()) {
        ShowMessageBox(this, check.message, MsgStyle::ExclamationOk);
        m_edit->setFocus();
        // Focus and selection return to the box so the user can retype at once after dismissing
        // the message.
        m_edit->selectAll();
        return;
    }
    m_dialogNumber = check.number;
    accept();
}

void RowCountDialog::cancel()
{
    // 0 tells the opener there is nothing to do; Esc or the title bar's close go through
    // QDialog::reject without this, so they leave the starting value.
    m_dialogNumber = 0;
    reject();
}

int RowCountDialog::ask(QWidget *owner, int dialogNumber)
{
    // The dialog lives on the stack for the whole modal run, so its number can still be read after
    // it has closed.
    RowCountDialog dialog(dialogNumber, owner);
    RunModalDialog(dialog);
    return dialog.dialogNumber();
}
