/*
 * Runs the login dialog. It fills the account box from the remembered logins in the config
 * directory and loads the saved password and check boxes for the chosen id. A login first checks
 * the server, then the account through CheckLogin. On success the row's values go into
 * m_context.user, the login is remembered, and the dialog is accepted. A disabled or level-0
 * account ends the dialog by rejecting it, with m_ending set to Refused. On the first show,
 * auto-login may run logIn through a zero-delay timer.
 */
#include "loginwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "accounts/login.h"
#include "accounts/registerwindow.h"
#include "base/appconfig.h"
#include "ui/appcontext.h"
#include "ui/modal.h"
#include "ui/resources.h"
#include "db/dbsession.h"
#include "db/servercheck.h"
#include "ui/messagebox.h"

using namespace Qt::StringLiterals;

namespace {

// Only the ASCII space is removed, so a password made only of spaces counts as empty, while one
// made of tabs does not.
QString withoutSpaces(const QString &text)
{
    return QString(text).remove(u' ');
}

// The text is HTML-escaped, so it shows literally. The "#" href only makes the label a link that
// emits linkActivated, and the accessible name stays the plain text.
QLabel *makeLink(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(u"<a href=\"#\">"_s + text.toHtmlEscaped() + u"</a>"_s, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setAccessibleName(text);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

LoginWindow::LoginWindow(AppContext &context, QWidget *owner)
    : QDialog(owner)
    , m_context(context)
{
    setObjectName(u"LoginWindow"_s);
    setWindowTitle(u"登录..."_s);
    resize(364, 263);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);

    m_banner = new QLabel(this);
    m_banner->setObjectName(u"banner"_s);
    InitFenestrixResources();
    m_banner->setPixmap(QPixmap(u":/login/banner.png"_s));
    m_banner->setScaledContents(true);
    m_banner->setMinimumHeight(70);
    // With the Ignored policy and scaled contents, the pixmap stretches to the share that the
    // stretch factor 70 gives it, out of 70, 60, 20, 30 and 20, instead of setting the window's
    // size.
    m_banner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(m_banner, 70);

    auto *form = new QFormLayout;
    form->setContentsMargins(40, 12, 40, 0);
    m_account = new QComboBox(this);
    m_account->setObjectName(u"accountBox"_s);
    m_account->setEditable(true);
    // Typed ids never become items; the list holds only remembered logins.
    m_account->setInsertPolicy(QComboBox::NoInsert);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"passwordBox"_s);
    m_password->setEchoMode(QLineEdit::Password);
    auto *accountLabel = new QLabel(u"用户名:"_s, this);
    accountLabel->setBuddy(m_account);
    auto *passwordLabel = new QLabel(u"口令:"_s, this);
    passwordLabel->setBuddy(m_password);
    m_account->setAccessibleName(u"用户名"_s);
    m_password->setAccessibleName(u"口令"_s);
    form->addRow(accountLabel, m_account);
    form->addRow(passwordLabel, m_password);
    layout->addLayout(form, 60);

    auto *checks = new QHBoxLayout;
    checks->setContentsMargins(40, 0, 40, 0);
    m_savePassword = new QCheckBox(u"保存密码"_s, this);
    m_savePassword->setObjectName(u"savePasswordCheck"_s);
    m_autoLogin = new QCheckBox(u"自动登录"_s, this);
    m_autoLogin->setObjectName(u"autoLoginCheck"_s);
    checks->addWidget(m_savePassword);
    checks->addStretch(1);
    checks->addWidget(m_autoLogin);
    layout->addLayout(checks, 20);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(40, 0, 40, 0);
    m_loginButton = new QPushButton(u"登录(&E)"_s, this);
    m_loginButton->setObjectName(u"loginButton"_s);
    // Not auto-default, so a focused button does not take Enter on its own; Enter is routed by the
    // connections below.
    m_loginButton->setAutoDefault(false);
    m_loginButton->setMinimumWidth(120);
    buttons->addStretch(1);
    buttons->addWidget(m_loginButton, 2);
    buttons->addStretch(1);
    layout->addLayout(buttons, 30);

    auto *links = new QHBoxLayout;
    links->setContentsMargins(16, 0, 16, 0);
    auto *registerLink = makeLink(u"注册新帐号"_s, u"registerLink"_s, this);
    auto *settingsLink = makeLink(u"服务器参数设置"_s, u"settingsLink"_s, this);
    links->addWidget(registerLink);
    links->addStretch(1);
    links->addWidget(settingsLink);
    layout->addLayout(links, 20);

    connect(m_loginButton, &QPushButton::clicked, this, &LoginWindow::loginClicked);
    connect(m_account->lineEdit(), &QLineEdit::returnPressed, this, &LoginWindow::loginClicked);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginWindow::loginClicked);
    // Fires when a remembered id is picked from the list, not when text is typed. An index of -1
    // (no item) loads nothing.
    connect(m_account, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            loadRemembered(m_account->itemText(index));
    });
    ClickFocusedButtonOnEnter(*this, [this] { loginClicked(); });
    connect(registerLink, &QLabel::linkActivated, this, &LoginWindow::openRegistration);
    connect(settingsLink, &QLabel::linkActivated, this, &LoginWindow::openSettings);

    // Every remembered section in file order, duplicates and empty ids included.
    const QList<RememberedLogin> remembered = ListRememberedLogins(m_context.configDir());
    {
        // Blocks currentIndexChanged while filling, so that loadRemembered runs once, at the end
        // of the constructor, instead of once per item.
        const QSignalBlocker blocker(m_account);
        for (const RememberedLogin &login : remembered)
            m_account->addItem(login.account);
        m_account->setCurrentIndex(remembered.isEmpty() ? -1 : 0);
        // With no remembered logins, the box is left blank, and the call below loads whatever
        // LoadRememberedLogin returns for an empty id.
        if (remembered.isEmpty())
            m_account->setEditText(QString());
    }
    loadRemembered(m_account->currentText());
}

LoginWindow::~LoginWindow() = default;

void LoginWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Auto-login is tried only on the first show. It is skipped while switching accounts.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (!m_context.switchingAccount && m_autoLogin->isChecked()) {
        // Deferred until the event loop runs. The lambda checks again that the window is still
        // visible and has not ended before it logs in.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && m_ending == Ending::Closed)
                logIn(m_account->currentText(), m_password->text());
        });
    }
}

void LoginWindow::loadRemembered(const QString &account)
{
    // Overwrites the password and both check boxes, even for an id that was never remembered.
    const RememberedLogin login = LoadRememberedLogin(m_context.configDir(), account);
    m_password->setText(login.password);
    m_savePassword->setChecked(login.remember);
    m_autoLogin->setChecked(login.autoLogin);
}

void LoginWindow::loginClicked()
{
    const QString account = m_account->currentText();
    const QString password = m_password->text();
    if (withoutSpaces(account).isEmpty()) {
        ShowMessageBox(this, LoginTexts::EnterAccount, MsgStyle::ExclamationOk);
        return;
    }
    if (withoutSpaces(password).isEmpty()) {
        ShowMessageBox(this, LoginTexts::EnterPassword, MsgStyle::ExclamationOk);
        return;
    }
    // The texts are passed on as typed, spaces included.
    logIn(account, password);
}

void LoginWindow::logIn(const QString &account, const QString &password)
{
    // Without a database session, the click does nothing and shows no box.
    if (!m_context.db)
        return;
    // A server the program cannot work with is named before any account is read; the window
    // stays, so that the settings can point at another server or the login be tried again.
    const QString serverProblem = ServerProblem(*m_context.db, m_context.programTables);
    if (!serverProblem.isEmpty()) {
        ShowMessageBox(this, serverProblem, MsgStyle::StopOk);
        return;
    }
    const LoginCheck check = CheckLogin(*m_context.db, account, password);
    switch (check.outcome) {
    case LoginOutcome::QueryFailed:
        // A failed statement leaves the window as it was; the user may try again.
        return;
    case LoginOutcome::NoMatch:
        ShowMessageBox(this, LoginTexts::NoMatch, MsgStyle::ExclamationOk);
        return;
    case LoginOutcome::Disabled:
    case LoginOutcome::LevelZero: {
        // The box is parented to the main window when one exists, since this dialog closes right
        // after it.
        QWidget *owner = m_context.mainWindow ? m_context.mainWindow : this;
        ShowMessageBox(owner,
                       check.outcome == LoginOutcome::Disabled ? LoginTexts::Disabled : LoginTexts::LevelZero,
                       MsgStyle::StopOk);
        // Refused lets the caller tell a refusal apart from the dialog simply being closed.
        m_ending = Ending::Refused;
        reject();
        return;
    }
    case LoginOutcome::Success:
        break;
    }
    // From here on the account is the row's own id, whatever variant the server's collation
    // matched (a trailing blank, another letter case): caption, remembered login, re-checks.
    const QString storedId = check.accountId.isEmpty() ? account : check.accountId;
    CurrentUser &user = m_context.user;
    user.AccountId = storedId;
    // Both the typed password and the stored hash are kept; LoginCheck says the hash spares later
    // re-verifications from hashing again.
    user.Password = password;
    user.PasswordHash = check.passwordHash;
    user.Name = check.name;
    user.Level = check.level;
    // A failed save only informs the user; the login still completes.
    if (!SaveRememberedLogin(m_context.configDir(), storedId, password, m_savePassword->isChecked(),
                             m_autoLogin->isChecked()))
        ShowMessageBox(this, u"帐号或密码含有无法保存的字符，本次登录信息不会被记住。"_s, MsgStyle::InformationOk);
    m_ending = Ending::LoggedIn;
    accept();
}

void LoginWindow::openRegistration()
{
    RegisterWindow window(m_context, this);
    // A completed registration only fills in the boxes and does not log in; the user still presses
    // 登录.
    if (RunModalDialog(window) == QDialog::Accepted) {
        m_account->setEditText(window.registeredAccount());
        m_password->setText(window.registeredPassword());
    }
}

void LoginWindow::openSettings()
{
    // The settings window comes from the context's callback; when none is set, the link does
    // nothing.
    if (m_context.openSettingsFromLogin)
        m_context.openSettingsFromLogin(this);
}
