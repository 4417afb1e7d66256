/*
 * Runs the unlock dialog: only a typed password equal to the one in the context's current user
 * accepts it. Escape and the close box go through reject, which asks first and records a Yes so
 * the caller can end the program.
 */
#include "unlockwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/appcontext.h"
#include "ui/modal.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

UnlockWindow::UnlockWindow(AppContext &context, QWidget *owner)
    : QDialog(owner)
    , m_context(context)
{
    setObjectName(u"UnlockWindow"_s);
    setWindowTitle(u"解除软件锁定"_s);
    resize(370, 121);

    auto *layout = new QVBoxLayout(this);
    auto *notice = new QLabel(u"当前软件已被锁定，请输入密码解锁！"_s, this);
    layout->addWidget(notice, 1);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(u"密码："_s, this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"passwordEdit"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(u"密码"_s);
    label->setBuddy(m_password);
    auto *button = new QPushButton(u"解锁(&U)"_s, this);
    button->setObjectName(u"unlockButton"_s);
    button->setAutoDefault(false);
    row->addWidget(label);
    row->addWidget(m_password, 3);
    row->addWidget(button, 1);
    layout->addLayout(row, 1);

    // Both the button and Enter in the box reach unlockClicked.
    ClickFocusedButtonOnEnter(*this);
    connect(button, &QPushButton::clicked, this, &UnlockWindow::unlockClicked);
    connect(m_password, &QLineEdit::returnPressed, this, &UnlockWindow::unlockClicked);
}

UnlockWindow::~UnlockWindow() = default;

void UnlockWindow::unlockClicked()
{
    const QString typed = m_password->text();
    // Only spaces counts as empty, but a non-empty password is compared untrimmed, so surrounding
    // spaces must match too.
    if (typed.trimmed().isEmpty()) {
        ShowMessageBox(this, u"请输入密码解锁！"_s, MsgStyle::ExclamationOk);
        return;
    }
    if (typed != m_context.user.Password) {
        ShowMessageBox(this, u"密码错误！"_s, MsgStyle::StopOk);
        return;
    }
    accept();
}

bool UnlockWindow::confirmExit()
{
    if (ShowMessageBox(this, u"是否要关闭并退出软件？"_s, MsgStyle::ExclamationYesNo) != MsgAnswer::Yes)
        return false;
    // Set before reject closes the dialog, so exitRequested is already true when RunModalDialog
    // returns.
    m_exitRequested = true;
    return true;
}

void UnlockWindow::reject()
{
    if (confirmExit())
        QDialog::reject();
}
