/*
 * Builds the registration dialog and runs its two commands. The availability check tests the typed
 * id's length and words, then looks the stored form up through AccountStore; when the id is free
 * it locks the id box, so the checked id is the one registered. Registering tests every field
 * through RegistrationRefusal, looks the id up again, hashes the password and security code, and
 * inserts the account. On success it keeps the stored id and typed password for the caller and
 * accepts.
 */
#include "registerwindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/passwordhash.h"
#include "accounts/registration.h"
#include "ui/appcontext.h"
#include "ui/modal.h"
#include "db/dbsession.h"
#include "ui/query.h"
#include "accounts/accountstore.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

namespace {

// First line of every registration failure message; the database error or the reason follows
// beneath it.
const QString RegistrationFailed = u"注册失败！\r\n"_s;

} // namespace

RegisterWindow::RegisterWindow(AppContext &context, QWidget *owner)
    : QDialog(owner)
    , m_context(context)
{
    setObjectName(u"RegisterWindow"_s);
    setWindowTitle(u"注册新帐号..."_s);
    resize(510, 450);

    auto *outer = new QVBoxLayout(this);
    auto *group = new QGroupBox(u"注册新用户"_s, this);
    outer->addWidget(group, 1);
    auto *grid = new QGridLayout(group);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 2);
    grid->setVerticalSpacing(4);

    int row = 0;
    // Adds a labelled field on one grid row and a greyed hint spanning columns 1 and 2 on the row
    // beneath, so row advances by two per call; an optional widget takes column 2 of the field's
    // row.
    auto addField = [&](const QString &label, const QString &name, const QString &hint, bool secret,
                        QWidget *besides = nullptr) {
        auto *edit = new QLineEdit(group);
        edit->setObjectName(name);
        if (secret)
            edit->setEchoMode(QLineEdit::Password);
        auto *caption = new QLabel(label, group);
        caption->setBuddy(edit);
        // The label without its colon names the box for screen readers, e.g. "用户名:" becomes "用户名".
        edit->setAccessibleName(QString(label).remove(u':'));
        grid->addWidget(caption, row, 0, Qt::AlignRight);
        grid->addWidget(edit, row, 1);
        if (besides)
            grid->addWidget(besides, row, 2);
        ++row;
        auto *hintLabel = new QLabel(hint, group);
        hintLabel->setObjectName(name + u"Hint"_s);
        hintLabel->setWordWrap(true);
        hintLabel->setProperty("hint", true); // greyed by every skin
        QPalette p = hintLabel->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
        hintLabel->setPalette(p);
        grid->addWidget(hintLabel, row, 1, 1, 2);
        ++row;
        return edit;
    };

    m_checkButton = new QPushButton(u"检测帐号是否可用"_s, group);
    m_checkButton->setObjectName(u"checkButton"_s);
    // Not auto-default, so focusing it does not make it the button that Enter in a line edit
    // presses.
    m_checkButton->setAutoDefault(false);
    // Enabled only once the id holds something other than spaces, by the textChanged connection
    // below.
    m_checkButton->setEnabled(false);
    m_account = addField(u"用户名:"_s, u"accountEdit"_s, u"用户名仅限5~20英数字，不能包含特殊符号。"_s, false,
                         m_checkButton);
    m_password = addField(u"密码:"_s, u"passwordEdit"_s, PasswordHintText, true);
    m_repeatedPassword = addField(u"重复密码:"_s, u"repeatedPasswordEdit"_s, u"请再次确认输入的密码。"_s, true);
    m_name = addField(u"姓名:"_s, u"nameEdit"_s, u"请输入姓名，仅限4~12字符。"_s, false);
    m_code = addField(u"安全码:"_s, u"codeEdit"_s, u"请输入6位安全码，用于找回密码。"_s, true);
    m_repeatedCode = addField(u"重复安全码:"_s, u"repeatedCodeEdit"_s, u"请再次确认输入安全码。"_s, true);

    auto *registerButton = new QPushButton(u"立即注册"_s, group);
    registerButton->setObjectName(u"registerButton"_s);
    registerButton->setAutoDefault(false);
    grid->addWidget(registerButton, row, 1);
    grid->setRowStretch(row + 1, 1);

    // An id of only spaces counts as empty, matching AccountIdForStorage, which removes every
    // space.
    connect(m_account, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_checkButton->setEnabled(!QString(text).remove(u' ').isEmpty()); });
    // The check button sits beside the id: Tab goes there from the id, then on to the password.
    setTabOrder(m_account, m_checkButton);
    setTabOrder(m_checkButton, m_password);
    ClickFocusedButtonOnEnter(*this);
    connect(m_checkButton, &QPushButton::clicked, this, &RegisterWindow::checkAvailability);
    connect(registerButton, &QPushButton::clicked, this, &RegisterWindow::registerAccount);
}

RegisterWindow::~RegisterWindow() = default;

void RegisterWindow::checkAvailability()
{
    // The same length rule registration applies, so a refused id never reaches the database.
    if (!AccountIdLengthOk(m_account->text())) {
        ShowMessageBox(this, u"帐号长度不符合！"_s, MsgStyle::ExclamationOk);
        return;
    }
    if (ContainsSensitiveWords(m_account->text())) {
        ShowMessageBox(this, u"帐号有特殊字符，请修改后再试！"_s, MsgStyle::ExclamationOk);
        return;
    }
    // Looked up by the stored form, so "ab cde" and "abcde" are the same account.
    const AccountStore::AccountRecord existing =
        AccountStore::ReadAccount(*m_context.db, AccountIdForStorage(m_account->text()));
    if (!existing.queryOk) {
        ReportDbError(this, RegistrationFailed, existing.error);
        return;
    }
    if (existing.found) {
        ShowMessageBox(this, u"此帐号已被占用，请重新选择一个新帐号。"_s, MsgStyle::ExclamationOk);
        return;
    }
    ShowMessageBox(this, u"恭喜！此帐号可用！"_s, MsgStyle::InformationOk);
    // Disabling both keeps the id from being edited away from what was just checked.
    m_checkButton->setEnabled(false);
    m_account->setEnabled(false);
}

void RegisterWindow::registerAccount()
{
    const RegistrationInput input{m_account->text(), m_password->text(), m_repeatedPassword->text(),
                                  m_name->text(),    m_code->text(),     m_repeatedCode->text()};
    // The first broken rule wins and its text is shown as is; nothing reaches the database.
    const QString refusal = RegistrationRefusal(input);
    if (!refusal.isEmpty()) {
        ShowMessageBox(this, refusal, MsgStyle::ExclamationOk);
        return;
    }
    DbSession &db = *m_context.db;
    const QString id = AccountIdForStorage(input.account);
    // Looked up again even after a successful check, since registering does not require the check
    // button to have been used.
    const AccountStore::AccountRecord existing = AccountStore::ReadAccount(db, id);
    if (!existing.queryOk) {
        ReportDbError(this, RegistrationFailed, existing.error, MsgStyle::StopOk);
        return;
    }
    if (existing.found) {
        ShowMessageBox(this, u"此帐号已存在，请重试！"_s, MsgStyle::ExclamationOk);
        return;
    }
    // The password and the security code are kept only as hashes.
    const QString passwordHash = HashPassword(input.password);
    const QString codeHash = HashPassword(input.securityCode);
    // HashPassword returns empty when libsodium fails; then nothing is stored.
    if (passwordHash.isEmpty() || codeHash.isEmpty()) {
        ShowMessageBox(this, RegistrationFailed + u"无法生成密码摘要。"_s, MsgStyle::ExclamationOk);
        return;
    }
    const AccountStore::Registering stored =
        AccountStore::InsertAccount(db, id, passwordHash, input.name, codeHash, m_context.timestamp());
    if (stored.outcome == AccountStore::Registering::AlreadyExists) {
        // Another workstation registered the same id since the check above.
        ShowMessageBox(this, u"此帐号已存在，请重试！"_s, MsgStyle::ExclamationOk);
        return;
    }
    if (stored.outcome == AccountStore::Registering::Failed) {
        ReportDbError(this, RegistrationFailed, stored.error);
        return;
    }
    ShowMessageBox(this, RegisteredText, MsgStyle::InformationOk);
    // The stored id (spaces removed) and the password as typed are kept before accept, so the
    // caller can read them after the dialog returns.
    m_registeredAccount = id;
    m_registeredPassword = input.password;
    accept();
}
