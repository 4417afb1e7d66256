#pragma once

#include <QDialog>

struct AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// "登录...": the gate of the program. Offers the logins remembered on this workstation, logs
/// in by itself when asked to (unless the user is switching account), and on success fills
/// the run's CurrentUser and remembers the login. How it ended tells the main window whether
/// the program goes on.
class LoginWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginWindow)

public:
    enum class Ending {
        Closed,   ///< closed without logging in: the program ends
        LoggedIn, ///< CurrentUser is filled and the login remembered
        Refused,  ///< disabled account or level 0, already told: the program ends
    };

    LoginWindow(AppContext &context, QWidget *owner);
    ~LoginWindow() override;

    Ending ending() const { return m_ending; }

    /// "登录(&E)" and Enter in either box.
    void loginClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadRemembered(const QString &account);
    void logIn(const QString &account, const QString &password);
    void openRegistration();
    void openSettings();

    AppContext &m_context;
    Ending m_ending = Ending::Closed;
    bool m_shownOnce = false;
    QLabel *m_banner = nullptr;
    QComboBox *m_account = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_savePassword = nullptr;
    QCheckBox *m_autoLogin = nullptr;
    QPushButton *m_loginButton = nullptr;
};
