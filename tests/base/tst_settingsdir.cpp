// Where a run keeps its configuration files: beside the binary when run from its build folder,
// per user when installed (the program folder then stays untouched).
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/windows.h"
#include "base/appconfig.h"

using namespace Qt::StringLiterals;

// Each test gets a fresh temporary root holding a program folder and the two folders that
// XDG_CONFIG_HOME and XDG_CONFIG_DIRS are pointed at.
class SettingsDirTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buildFolderKeepsItsFiles();
    void installedCopyUsesUserFolderSeededFromSystem();
    void installedCopyKeepsUserFiles();

private:
    // Creates any missing parent folders before writing; a failed QVERIFY here ends the current
    // test function.
    void write(const QString &path, const QByteArray &text)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Held by pointer so that init can make a new, empty root for every test and cleanup can
    // delete it.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_program, m_home, m_system;
};

void SettingsDirTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_program = m_root->path() + u"/program"_s;
    m_home = m_root->path() + u"/home-config"_s;
    m_system = m_root->path() + u"/etc-xdg"_s;
    QVERIFY(QDir().mkpath(m_program));
    // SettingsDirFor and the loaders are expected to find the user's and the system's folders
    // through these two variables.
    qputenv("XDG_CONFIG_HOME", m_home.toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", m_system.toLocal8Bit());
    // The system folder is given a configuration, a skin and a remembered login, so each test can
    // see which of them get copied.
    write(m_system + u"/fenestrix/SysConfig.ini"_s, "[Config]\nMySQLAddr=db.shop\n");
    write(m_system + u"/fenestrix/Skin.cfg"_s, "[Skin]\nSkinID=7\n");
    write(m_system + u"/fenestrix/Config.Login.cfg"_s, "[Login-boss]\nAccount=boss\n");
}

void SettingsDirTest::cleanup()
{
    // Unset so that later tests in the same process do not see the temporary folders.
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_DIRS");
    m_root.reset();
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

void SettingsDirTest::buildFolderKeepsItsFiles()
{
    // Without the marker file the program folder itself is the settings folder, and no user folder
    // gets created.
    QCOMPARE(SettingsDirFor(m_program), m_program);
    QVERIFY(!QFileInfo::exists(m_home + u"/fenestrix"_s));
}

void SettingsDirTest::installedCopyUsesUserFolderSeededFromSystem()
{
    // The marker file in the program folder makes this run count as an installed copy.
    write(m_program + u'/' + PerUserSettingsMarker, "installed\n");
    const QString dir = SettingsDirFor(m_program);
    QCOMPARE(dir, m_home + u"/fenestrix"_s);
    // The new user folder must be readable by neither group nor others.
    QCOMPARE(QFile::permissions(dir) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    QCOMPARE(LoadAppConfig(dir).MySQLAddr, u"db.shop"_s);
    QCOMPARE(ReadSkinId(dir), 7);
    QCOMPARE(QFile::permissions(ConfigFiles::sysConfigPath(dir)) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    // Remembered logins belong to one user and are never copied from the system folder.
    QVERIFY(!QFileInfo::exists(ConfigFiles::loginPath(dir)));
    // What the program writes goes to the user's folder, never to the program folder.
    WriteSkinId(dir, 12);
    SaveRememberedLogin(dir, u"clerk"_s, u"pw"_s, false, false);
    // After the writes the program folder still holds only the marker.
    QCOMPARE(QDir(m_program).entryList(QDir::Files), QStringList{PerUserSettingsMarker});
    QCOMPARE(ListRememberedLogins(dir).size(), 1);
}

void SettingsDirTest::installedCopyKeepsUserFiles()
{
    write(m_program + u'/' + PerUserSettingsMarker, "installed\n");
    // A configuration the user already has is kept instead of the system's.
    write(m_home + u"/fenestrix/SysConfig.ini"_s, "[Config]\nMySQLAddr=my.own\n");
    const QString dir = SettingsDirFor(m_program);
    QCOMPARE(LoadAppConfig(dir).MySQLAddr, u"my.own"_s);
    QCOMPARE(ReadSkinId(dir), 7); // a missing file is still seeded
    // A second call must not replace the user's file with the system's copy.
    QCOMPARE(LoadAppConfig(SettingsDirFor(m_program)).MySQLAddr, u"my.own"_s);
}

QTEST_GUILESS_MAIN(SettingsDirTest)
#include "tst_settingsdir.moc"
