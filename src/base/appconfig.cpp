/*
 * Reads and writes the program's three INI files, SysConfig.ini, Skin.cfg and Config.Login.cfg,
 * through IniFile. Each function opens its file afresh from a folder path, and the ConfigFiles
 * helpers join the file name to that folder. SettingsDirFor picks such a folder and seeds it.
 * Passwords are stored through ScramblePassword and read back through UnscramblePassword. Writes
 * to SysConfig.ini and Config.Login.cfg pass true as setValue's last argument; the Skin.cfg write
 * does not. Booleans are compared after upper-casing, against "TRUE", or against "FALSE" for
 * TrayTips.
 */
#include "appconfig.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "base/inifile.h"
#include "base/scramble.h"
#include "base/texthelpers.h"

namespace {

const QString ConfigSection = QStringLiteral("Config");
const QString SkinSection = QStringLiteral("Skin");
const QString True = QStringLiteral("TRUE");
// The text the program has always written for "false" in Config.Login.cfg.
const QString False = QStringLiteral("FLASE");

/// "TrayTips" names the hiding of reminders: "FALSE" in any letter case shows them.
bool remindersShown(const IniFile &sysConfig)
{
    // A missing key reads as "FALSE", so reminders are shown by default. Any other value hides
    // them, for example "TRUE" or "FLASE".
    return sysConfig.value(ConfigSection, QStringLiteral("TrayTips"), QStringLiteral("FALSE")).toUpper()
           == QStringLiteral("FALSE");
}

} // namespace

QString SettingsDirFor(const QString &programDir)
{
    // Without the marker file beside the binary, the settings stay in the program directory.
    if (!QFileInfo::exists(programDir + u'/' + PerUserSettingsMarker))
        return programDir;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return programDir;
    const QString dir = base + QStringLiteral("/fenestrix");
    // Permissions are set only when this call creates the folder. An existing folder is left as it
    // is.
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkpath(dir))
            return programDir;
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Remembered logins are never shared: only the server settings and the skin are seeded.
    const QStringList systemDirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // Only these two files are seeded. Config.Login.cfg is always left to start empty per user.
    for (const QString &name : {QStringLiteral("SysConfig.ini"), QStringLiteral("Skin.cfg")}) {
        const QString target = dir + u'/' + name;
        // A file the user already has is never overwritten from the system folders.
        if (QFileInfo::exists(target))
            continue;
        for (const QString &systemDir : systemDirs) {
            const QString source = systemDir + QStringLiteral("/fenestrix/") + name;
            // The user's own config location is skipped, because its source path would be the
            // target itself.
            if (systemDir == base || !QFileInfo(source).isFile())
                continue;
            if (QFile::copy(source, target))
                QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // The loop stops at the first system folder that has the file, even when the copy
            // fails, so later folders are not tried.
            break;
        }
    }
    return dir;
}

QString ConfigFiles::sysConfigPath(const QString &programDir)
{
    return programDir + QStringLiteral("/SysConfig.ini");
}

QString ConfigFiles::skinPath(const QString &programDir)
{
    return programDir + QStringLiteral("/Skin.cfg");
}

QString ConfigFiles::loginPath(const QString &programDir)
{
    return programDir + QStringLiteral("/Config.Login.cfg");
}

AppConfig LoadAppConfig(const QString &programDir)
{
    const IniFile ini(ConfigFiles::sysConfigPath(programDir));
    // Every key is read from the Config section, with its default when missing.
    auto read = [&](const char *key, const QString &def) { return ini.value(ConfigSection, QLatin1String(key), def); };
    AppConfig c;
    c.MySQLAddr = read("MySQLAddr", QStringLiteral("127.0.0.1"));
    c.MySQLPort = static_cast<int>(ReadLeadingInt(read("MySQLPort", QStringLiteral("3306"))));
    c.MySQLUser = read("MySQLUser", DefaultMySQLUser);
    c.MySQLPwd = UnscramblePassword(read("MySQLPwd", {}));
    c.MySQLDBName = read("MySQLDBName", {});
    c.ConnectTimes = static_cast<int>(ReadLeadingInt(read("ConnectTimes", QStringLiteral("30"))));
    // Upper-cased here, so "sd" in the file reads as "SD".
    c.OrderPID = read("OrderPID", QStringLiteral("SD")).toUpper();
    c.LtdName = read("LtdName", {});
    c.MessageBoardAddr = read("MessageBoardAddr", DefaultMessageBoardAddr);
    c.UpdateAddr = read("UpdateAddr", {});
    c.HelpAddr = read("HelpAddr", {});
    // Uses the same rule as ReadShowReminders, so both agree on what a TrayTips value means.
    c.ShowReminders = remindersShown(ini);
    c.TemplateKey = read("TemplateKey", DefaultTemplateKey);
    // The value is clamped as a 64-bit integer before narrowing to int. For example, 7 becomes 2
    // and -1 becomes 0.
    c.MySQLSSL = int(std::clamp<qint64>(ReadLeadingInt(read("MySQLSSL", QStringLiteral("0"))), 0, 2));
    c.MySQLSSLCA = read("MySQLSSLCA", {});
    return c;
}

void SaveTlsSettings(const QString &programDir, int mode, const QString &caFile)
{
    const IniFile ini(ConfigFiles::sysConfigPath(programDir));
    // Clamped like LoadAppConfig, so this never writes a mode outside 0 to 2. The CA file is
    // written as given, whatever the mode.
    ini.setValue(ConfigSection, QStringLiteral("MySQLSSL"), QString::number(std::clamp(mode, 0, 2)), true);
    ini.setValue(ConfigSection, QStringLiteral("MySQLSSLCA"), caFile, true);
}

ServerSettingsFit CheckServerSettingsFit(const QStringList &fields, const QString &password)
{
    // The password is checked first, so PasswordDoesNot wins even when a field also fails. With no
    // fields, only the password decides.
    if (!FitsGbk(password))
        return ServerSettingsFit::PasswordDoesNot;
    for (const QString &field : fields) {
        if (!FitsGbk(field))
            return ServerSettingsFit::FieldDoesNot;
    }
    return ServerSettingsFit::Fits;
}

void SaveServerSettings(const QString &programDir, const QString &address, const QString &port,
                        const QString &user, const QString &password, const QString &database,
                        const QString &connectTimes)
{
    // Nothing is checked here. Port and interval are stored as typed text, so LoadAppConfig's
    // parsing decides what they mean.
    const IniFile ini(ConfigFiles::sysConfigPath(programDir));
    // The file holds a scrambled password, so every write keeps it private to its owner.
    ini.setValue(ConfigSection, QStringLiteral("MySQLAddr"), address, true);
    ini.setValue(ConfigSection, QStringLiteral("MySQLPort"), port, true);
    ini.setValue(ConfigSection, QStringLiteral("MySQLUser"), user, true);
    ini.setValue(ConfigSection, QStringLiteral("MySQLPwd"), ScramblePassword(password), true);
    ini.setValue(ConfigSection, QStringLiteral("MySQLDBName"), database, true);
    ini.setValue(ConfigSection, QStringLiteral("ConnectTimes"), connectTimes, true);
}

void SaveAddresses(const QString &programDir, const QString &messageBoardAddr, const QString &updateAddr,
                   const QString &helpAddr)
{
    const IniFile ini(ConfigFiles::sysConfigPath(programDir));
    ini.setValue(ConfigSection, QStringLiteral("MessageBoardAddr"), messageBoardAddr, true);
    ini.setValue(ConfigSection, QStringLiteral("UpdateAddr"), updateAddr, true);
    ini.setValue(ConfigSection, QStringLiteral("HelpAddr"), helpAddr, true);
}

bool ReadShowReminders(const QString &programDir)
{
    return remindersShown(IniFile(ConfigFiles::sysConfigPath(programDir)));
}

void WriteShowReminders(const QString &programDir, bool show)
{
    // "TrayTips" names the hiding of reminders: "False" shows them.
    IniFile(ConfigFiles::sysConfigPath(programDir))
        .setValue(ConfigSection, QStringLiteral("TrayTips"), show ? QStringLiteral("False") : QStringLiteral("True"),
                  true);
}

QString ReadReminderSound(const QString &programDir)
{
    return IniFile(ConfigFiles::sysConfigPath(programDir)).value(ConfigSection, QStringLiteral("Sound"), {});
}

void WriteReminderSound(const QString &programDir, const QString &path)
{
    IniFile(ConfigFiles::sysConfigPath(programDir)).setValue(ConfigSection, QStringLiteral("Sound"), path, true);
}

int ReadSkinId(const QString &programDir)
{
    const IniFile ini(ConfigFiles::skinPath(programDir));
    return static_cast<int>(ReadLeadingInt(ini.value(SkinSection, QStringLiteral("SkinID"), QStringLiteral("5"))));
}

void WriteSkinId(const QString &programDir, int skinId)
{
    // Written without the last argument that the other files' writes pass as true.
    IniFile(ConfigFiles::skinPath(programDir)).setValue(SkinSection, QStringLiteral("SkinID"), QString::number(skinId));
}

QList<RememberedLogin> ListRememberedLogins(const QString &programDir)
{
    const IniFile ini(ConfigFiles::loginPath(programDir));
    QList<RememberedLogin> logins;
    // Takes every section, whatever its name. Password, remember and autoLogin keep the struct's
    // defaults here.
    for (const QString &section : ini.sectionNames()) {
        RememberedLogin login;
        login.section = section;
        login.account = ini.value(section, QStringLiteral("Account"), {});
        logins << login;
    }
    return logins;
}

// For a missing section, account and password come back empty, remember comes back true and
// autoLogin false.
RememberedLogin LoadRememberedLogin(const QString &programDir, const QString &accountId)
{
    const IniFile ini(ConfigFiles::loginPath(programDir));
    const QString section = QStringLiteral("Login-") + accountId;
    RememberedLogin login;
    login.section = section;
    login.account = ini.value(section, QStringLiteral("Account"), {});
    login.password = UnscramblePassword(ini.value(section, QStringLiteral("Password"), {}));
    // Only a value that upper-cases to "TRUE" counts. The "FLASE" this file writes therefore reads
    // as false.
    login.remember = ini.value(section, QStringLiteral("Remember"), True).toUpper() == True;
    login.autoLogin = ini.value(section, QStringLiteral("AutoLogin"), QStringLiteral("FALSE")).toUpper() == True;
    return login;
}

bool SaveRememberedLogin(const QString &programDir, const QString &accountId, const QString &password,
                         bool savePassword, bool autoLogin)
{
    // Checked before the file is opened, so a failing id or kept password leaves the file as it
    // was. The password is not checked when it will not be kept.
    if (!FitsGbk(accountId) || (savePassword && !FitsGbk(password)))
        return false;
    const IniFile ini(ConfigFiles::loginPath(programDir));
    const QString section = QStringLiteral("Login-") + accountId;
    ini.setValue(section, QStringLiteral("Account"), accountId, true);
    // The password and both flags are reset first, so unticking "remember" clears a password kept
    // earlier. For example, savePassword false with autoLogin true ends as an empty password,
    // Remember "FLASE" and AutoLogin "TRUE".
    ini.setValue(section, QStringLiteral("Password"), QString(), true);
    ini.setValue(section, QStringLiteral("Remember"), False, true);
    ini.setValue(section, QStringLiteral("AutoLogin"), False, true);
    if (savePassword) {
        ini.setValue(section, QStringLiteral("Password"), ScramblePassword(password), true);
        ini.setValue(section, QStringLiteral("Remember"), True, true);
    }
    if (autoLogin)
        ini.setValue(section, QStringLiteral("AutoLogin"), True, true);
    return true;
}
