#pragma once

#include <QList>
#include <QString>

/// The password print template files are encrypted with, unless "TemplateKey" names another;
/// every template written so far uses it.
inline const QString DefaultTemplateKey = QStringLiteral("LKEFTPMDOC DBPV.");

/// What a workstation without SysConfig.ini connects to: the server on this machine, with the
/// account the server setup makes for the program (never the server's administrator), and the
/// message-board server on its own port there.
inline const QString DefaultMySQLUser = QStringLiteral("fenestrix");
inline const QString DefaultMessageBoardAddr = QStringLiteral("http://127.0.0.1:8080/");

/// The SysConfig.ini values read once at start; changes made in the program take effect at
/// the next start.
struct AppConfig
{
    QString MySQLAddr = QStringLiteral("127.0.0.1");
    int MySQLPort = 3306;
    QString MySQLUser = DefaultMySQLUser;
    QString MySQLPwd;      ///< unscrambled
    QString MySQLDBName;
    int ConnectTimes = 30; ///< keep-alive interval in seconds; 0 switches it off
    QString OrderPID = QStringLiteral("SD"); ///< upper-cased
    QString LtdName;
    QString MessageBoardAddr = DefaultMessageBoardAddr;
    QString UpdateAddr;       ///< empty: no update server, the check after login is skipped
    QString HelpAddr;         ///< the help page "&H.帮助" opens; empty when the shop has none
    bool ShowReminders = true;
    QString TemplateKey = DefaultTemplateKey; ///< password of the print template files
    int MySQLSSL = 0;      ///< 0 no TLS, 1 TLS required, 2 required and the server's certificate verified
    QString MySQLSSLCA;    ///< the CA file that verifies the server's certificate (MySQLSSL 2)
};

/// The folder holding a run's configuration files. A copy run from its build folder keeps them
/// in its program directory. An installed copy, marked by the file PerUserSettingsMarker beside
/// the binary, keeps them per user in $XDG_CONFIG_HOME/fenestrix (~/.config/fenestrix): the
/// folder is made on first use (owner only) and SysConfig.ini and Skin.cfg missing there are
/// copied from the first system folder that has them (/etc/xdg/fenestrix), so a shop can give
/// every account the same server. Falls back to the program directory when no folder can be made.
QString SettingsDirFor(const QString &programDir);
inline const QString PerUserSettingsMarker = QStringLiteral("PerUserSettings.txt");

/// The configuration files in the settings folder.
namespace ConfigFiles {
QString sysConfigPath(const QString &programDir);
QString skinPath(const QString &programDir);
QString loginPath(const QString &programDir);
}

/// Reads every SysConfig.ini key but "Sound", each with its default.
AppConfig LoadAppConfig(const QString &programDir);
/// Writes "MySQLSSL" and "MySQLSSLCA" (the settings window's encryption fields).
void SaveTlsSettings(const QString &programDir, int mode, const QString &caFile);

/// Whether the server settings can be written exactly: the file is GBK text.
enum class ServerSettingsFit { Fits, PasswordDoesNot, FieldDoesNot };
ServerSettingsFit CheckServerSettingsFit(const QStringList &fields, const QString &password);

/// Writes the server settings as typed, in the settings window's order; the password scrambled.
void SaveServerSettings(const QString &programDir, const QString &address, const QString &port,
                        const QString &user, const QString &password, const QString &database,
                        const QString &connectTimes);

/// The addresses of the message board, the version file and the help page, as typed. Check them
/// with CheckServerSettingsFit first: the file is GBK text.
void SaveAddresses(const QString &programDir, const QString &messageBoardAddr, const QString &updateAddr,
                   const QString &helpAddr);

/// "TrayTips": "FALSE" in any letter case means reminders are shown.
bool ReadShowReminders(const QString &programDir);
void WriteShowReminders(const QString &programDir, bool show);
QString ReadReminderSound(const QString &programDir);
void WriteReminderSound(const QString &programDir, const QString &path);

/// Skin.cfg "SkinID" as an integer (default 5); below 1 means no skin.
int ReadSkinId(const QString &programDir);
void WriteSkinId(const QString &programDir, int skinId);

/// One remembered login of Config.Login.cfg.
struct RememberedLogin
{
    QString section;
    QString account;
    QString password; ///< unscrambled
    bool remember = true;
    bool autoLogin = false;
};

/// Every section of Config.Login.cfg with its "Account" value, in file order.
QList<RememberedLogin> ListRememberedLogins(const QString &programDir);
/// The section "Login-" + id, with the defaults for missing keys.
RememberedLogin LoadRememberedLogin(const QString &programDir, const QString &accountId);
/// Written after a successful login, in the order the login window has always used. Nothing is
/// written, and false returned, when the id or the password to keep cannot be stored exactly
/// (a character outside GBK, the files' encoding).
bool SaveRememberedLogin(const QString &programDir, const QString &accountId, const QString &password,
                         bool savePassword, bool autoLogin);
