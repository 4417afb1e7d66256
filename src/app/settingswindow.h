#pragma once

#include <QDialog>

#include "base/workerthread.h"

struct AppContext;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

/// "系统参数设置": the reminder switch and sound, the initial order number, and the server
/// parameters of SysConfig.ini. Accounts below level 9 see the initial order number locked, and
/// the server fields too once the window was opened from the main menu or opened before.
/// Opened before a login (the login window, the start-up prompt) it shows the page "参数配置",
/// where the connection is set; each page says when its settings take effect.
class SettingsWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsWindow)

public:
    enum class Opening { FromMenu, FromLogin, FromStartPrompt };

    SettingsWindow(AppContext &context, Opening opening, QWidget *owner);
    ~SettingsWindow() override;

    /// "测试(&T)": plays the chosen sound once.
    void testSound();
    /// "修改(&E)": resets the order table's auto-increment start.
    void resetInitialOrderNumber();
    /// "测试连接(&T)": opens and closes a separate connection with the typed parameters.
    void testConnection();
    /// "保存配置(&S)".
    void saveSettings();
    /// Whether "保存配置(&S)" wrote the server settings while the window was open.
    bool hasSaved() const { return m_saved; }

private:
    void soundChosen(int index);
    QString soundPath(const QString &fileName) const;

    AppContext &m_context;
    QCheckBox *m_hideReminders = nullptr;
    QComboBox *m_sound = nullptr;
    QPushButton *m_testSound = nullptr;
    QLineEdit *m_initialNumber = nullptr;
    QPushButton *m_resetNumber = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_database = nullptr;
    QPushButton *m_testConnection = nullptr;
    QLineEdit *m_connectTimes = nullptr;
    QComboBox *m_tlsMode = nullptr;   ///< "MySQLSSL"
    QLineEdit *m_tlsCa = nullptr;     ///< "MySQLSSLCA"
    QLineEdit *m_boardAddress = nullptr;
    QLineEdit *m_updateAddress = nullptr;
    QLineEdit *m_helpAddress = nullptr;
    /// The connection test ("测试连接(&T)") with the fields' values, on a session of its own.
    WorkerThread m_probe{QStringLiteral("connectionTest")};
    bool m_saved = false;
};
