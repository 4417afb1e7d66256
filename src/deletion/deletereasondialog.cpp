/*
 * Builds the deletion-reason dialog in code: a reason box above a centred row with the confirm and
 * cancel buttons. The confirm button is enabled only while the box holds more than blanks.
 * Confirming stores the full text and accepts; cancelling clears the stored reason and rejects.
 */
#include "deletereasondialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

DeleteReasonDialog::DeleteReasonDialog(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(u"DeleteReasonDialog"_s);
    setWindowTitle(u"删除原因..."_s);
    resize(422, 232);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(u"删除原因"_s);
    m_edit->setAccessibleName(u"删除原因"_s);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus to the buttons instead of typing a tab into the reason.
    m_edit->setTabChangesFocus(true);
    layout->addWidget(m_edit, 1);
    auto *buttons = new QHBoxLayout;
    m_confirm = new QPushButton(u"确认删除(&O)"_s, this);
    m_confirm->setObjectName(u"确认删除"_s);
    // The button starts disabled because the box starts empty; the textChanged handler below keeps
    // it in step with the box.
    m_confirm->setEnabled(false);
    // With autoDefault off, neither button becomes the default when it gets the focus.
    m_confirm->setAutoDefault(false);
    m_cancel = new QPushButton(u"取消(&Q)"_s, this);
    m_cancel->setObjectName(u"取消"_s);
    m_cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    buttons->addSpacing(20);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_edit, &QPlainTextEdit::textChanged, this,
            [this] { m_confirm->setEnabled(!m_edit->toPlainText().trimmed().isEmpty()); });
    connect(m_confirm, &QPushButton::clicked, this, &DeleteReasonDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_reason.clear();
        reject();
    });
}

DeleteReasonDialog::~DeleteReasonDialog() = default;

void DeleteReasonDialog::confirm()
{
    const QString text = m_edit->toPlainText();
    // The blank test is repeated because confirm() is public and can be called while the button is
    // disabled.
    if (text.trimmed().isEmpty()) {
        ShowMessageBox(this, u"请输入删除原因！"_s, MsgStyle::ExclamationOk);
        return;
    }
    // The text is stored untrimmed; only the test ignores blanks.
    m_reason = text;
    accept();
}
