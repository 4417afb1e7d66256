#pragma once

#include <array>
#include <vector>

#include <QDialog>

#include "accounts/accountadmin.h"
#include "accounts/levelrules.h"

struct AppContext;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportList;

/// "帐号管理": the accounts of the shop, for an administrator (level 9). Lists every account
/// with its id, name, level, state and registration date; gives the selected one a level
/// (1 to 9, each with a line on what it may do), enables or disables it, or sets a new password.
/// Every change reads the administrator's own account again first (VerifyCurrentAccount) and is
/// refused by the store when it would leave no enabled account of level 9.
class AccountsWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountsWindow)

public:
    explicit AccountsWindow(AppContext &context, QWidget *owner = nullptr);
    ~AccountsWindow() override;

    /// The result columns, one "header width" entry a line.
    static const QString ColumnLayout;

    /// "刷新(&R)": reads the accounts again; the account selected stays selected. False (after
    /// its box) when the list could not be read.
    bool refresh();
    /// The id of the account selected in the list; empty when none is.
    QString selectedAccount() const;
    /// Selects the listed account with that id; false when it is not listed.
    bool selectAccount(const QString &id);
    /// The level whose button is checked, 0 when none is.
    int chosenLevel() const;
    void chooseLevel(int level);

    /// "设置权限(&L)", "启用帐号(&E)", "禁用帐号(&D)" (after its question), "重设密码(&P)".
    void setLevel();
    void enableAccount();
    void disableAccount();
    void resetPassword();

    ReportList *accountList() const { return m_list; }
    QRadioButton *levelButton(int level) const { return m_levels.at(size_t(level - 1)); }
    QPushButton *setLevelButton() const { return m_setLevel; }
    QPushButton *enableButton() const { return m_enable; }
    QPushButton *disableButton() const { return m_disable; }
    QLineEdit *newPasswordBox() const { return m_newPassword; }
    QLineEdit *repeatedPasswordBox() const { return m_repeatedPassword; }
    QPushButton *resetPasswordButton() const { return m_resetPassword; }

private:
    void showSelection();
    const AccountAdmin::AccountEntry *selectedEntry() const;
    AccountAdmin::ChangeRequest requestFor(const QString &id) const;
    /// Maps a change's outcome to its box and lists the accounts again after it; true when the
    /// change was stored.
    bool settle(const AccountAdmin::Change &change, const QString &id, const QString &failedText,
                const QString &doneText, const QString &unchangedText);
    void changeState(bool enable);

    AppContext &m_context;
    std::vector<AccountAdmin::AccountEntry> m_accounts; ///< as read; the list shows them in any order
    ReportList *m_list = nullptr;
    QLabel *m_selected = nullptr;
    QButtonGroup *m_levelGroup = nullptr;
    std::array<QRadioButton *, HighestAccountLevel> m_levels{};
    QPushButton *m_setLevel = nullptr;
    QLabel *m_state = nullptr;
    QPushButton *m_enable = nullptr;
    QPushButton *m_disable = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLineEdit *m_repeatedPassword = nullptr;
    QPushButton *m_resetPassword = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_close = nullptr;
};

/// "&A.帐号管理": refuses an account below level 9 (remembered at login, then read again), lists
/// the accounts and runs the window modally.
void OpenAccountsWindow(AppContext &context, QWidget *owner);
