#pragma once

#include <QDialog>

struct AppContext;
class QLineEdit;
class QPushButton;

/// "注册新帐号...": creates an account in House_TblAccount. The password and the security
/// code are stored as Argon2id hashes. Accepted after a successful registration; the id and
/// password then go back to the login window.
class RegisterWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegisterWindow)

public:
    RegisterWindow(AppContext &context, QWidget *owner);
    ~RegisterWindow() override;

    QString registeredAccount() const { return m_registeredAccount; }
    QString registeredPassword() const { return m_registeredPassword; }

    /// "检测帐号是否可用".
    void checkAvailability();
    /// "立即注册".
    void registerAccount();

private:
    AppContext &m_context;
    QLineEdit *m_account = nullptr;
    QPushButton *m_checkButton = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_repeatedPassword = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_repeatedCode = nullptr;
    QString m_registeredAccount;
    QString m_registeredPassword;
};
