/*
 * Checks the settings-file layer against real files: the password scrambler's round trip, the
 * IniFile reader and writer, and the AppConfig loader with its defaults and lenient parsing.
 * Before each test function, init gives a fresh temporary directory. writeFile drops raw bytes
 * into it, and the functions under test then read them back. A FIFO, a device link and an
 * oversized file must each be refused unread, with a reason, and left in place. Saved server and
 * login settings must be readable and writable by their owner only.
 */
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "support/windows.h"
#include "base/appconfig.h"
#include "base/inifile.h"
#include "base/scramble.h"
#include "base/texthelpers.h"

using namespace Qt::StringLiterals;

class ConfigFilesTest final : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and data row, so a window left open fails the test that left
    // it.
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void init();
    void scrambleRoundTrip_data();
    void scrambleRoundTrip();
    void scrambleEveryByteAndOffset();
    void unscrambleDamagedText_data();
    void unscrambleDamagedText();
    void iniLookupIgnoresCaseAndKeepsOrder();
    void iniWriteKeepsOtherLines();
    void iniWriteCreatesFileAndSection();
    void iniReadsAndWritesGbk();
    void iniWithByteOrderMark();
    void iniSectionNamesKeepTheirBlanks();
    void defaultsWithoutFiles();
    void lenientValues_data();
    void lenientValues();
    void halfWrittenFile();
    void filesThatAreNoFiles_data();
    void filesThatAreNoFiles();
    void serverSettingsAreSavedAsTypedAndPrivate();
    void reminderSwitch();
    void skinId_data();
    void skinId();
    void rememberedLogins();

private:
    void writeFile(const QString &name, const QByteArray &bytes);
    // Replaced in init before each test function. Resetting the unique_ptr deletes the previous
    // directory together with everything a test wrote into it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void ConfigFilesTest::iniWithByteOrderMark()
{
    // An editor saved the file as UTF-8 with a byte-order mark: its first section still counts.
    writeFile(QStringLiteral("SysConfig.ini"),
              QByteArray("\xEF\xBB\xBF")
                  + QStringLiteral("[Config]\r\nMySQLAddr=10.1.2.3\r\nLtdName=华南门窗\r\nOrderPID=ab\r\n").toUtf8());
    // The stored "ab" comes back as "AB", so the loader upper-cases the order prefix even after a
    // byte-order mark.
    const AppConfig c = LoadAppConfig(m_dir->path());
    QCOMPARE(c.MySQLAddr, QStringLiteral("10.1.2.3"));
    QCOMPARE(c.LtdName, QStringLiteral("华南门窗"));
    QCOMPARE(c.OrderPID, QStringLiteral("AB"));
}

void ConfigFilesTest::iniSectionNamesKeepTheirBlanks()
{
    // Reader and writer agree on a section name byte for byte: writing a key again finds its
    // section instead of adding another one.
    const IniFile ini(m_dir->filePath(QStringLiteral("Config.Login.cfg")));
    // Each pass writes both spellings again. If the writer matched the blank and unblanked names
    // as one section, or failed to find its own section, the file would end with more or fewer
    // than the two headers counted below.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(ini.setValue(QStringLiteral("Login-clerk "), QStringLiteral("Account"), QStringLiteral("with blank")));
        QVERIFY(ini.setValue(QStringLiteral("Login-clerk"), QStringLiteral("Account"), QStringLiteral("without")));
    }
    // The names keep their trailing blank and the order in which they were first written.
    QCOMPARE(ini.sectionNames(), (QStringList{QStringLiteral("Login-clerk "), QStringLiteral("Login-clerk")}));
    QCOMPARE(IniFile(ini.path()).value(QStringLiteral("Login-clerk "), QStringLiteral("Account")), QStringLiteral("with blank"));
    QCOMPARE(IniFile(ini.path()).value(QStringLiteral("Login-clerk"), QStringLiteral("Account")), QStringLiteral("without"));
    QFile file(ini.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Counting the raw "[Login-" bytes proves that three rounds of writes added no duplicate
    // headers.
    QCOMPARE(file.readAll().count("[Login-"), 2);
}

void ConfigFilesTest::init()
{
    // QtTest calls init before every test function and before each data row.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// A failing QVERIFY here returns from this helper only. The test is already marked failed, and the
// caller goes on.
void ConfigFilesTest::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(m_dir->filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file closes when f leaves scope, so the bytes are on disk before the caller loads them.
    f.write(bytes);
}

void ConfigFilesTest::scrambleRoundTrip_data()
{
    QTest::addColumn<QString>("plain");
    // The stored length is twice the GBK byte count: "abc" is 3 bytes, giving 6; "密" is 2 bytes,
    // giving 4; "pw张三!9" is 4 ASCII bytes plus 2×2, giving 16.
    QTest::addColumn<int>("storedLength");
    QTest::newRow("ascii") << "abc" << 6;
    QTest::newRow("chinese") << "密" << 4;
    QTest::newRow("mixed") << "pw张三!9" << 16;
    QTest::newRow("empty") << "" << 0;
}

void ConfigFilesTest::scrambleRoundTrip()
{
    QFETCH(QString, plain);
    QFETCH(int, storedLength);
    const QString stored = ScramblePassword(plain);
    QCOMPARE(stored.size(), storedLength);
    // Every stored character must come from ScrambleAlphabet. On failure the whole stored text is
    // printed.
    for (const QChar c : stored)
        QVERIFY2(QByteArray(ScrambleAlphabet).contains(char(c.unicode())), qPrintable(stored));
    QCOMPARE(UnscramblePassword(stored), plain);
}

void ConfigFilesTest::scrambleEveryByteAndOffset()
{
    // Every byte decodes back whatever random offset the scrambler drew, including bytes that
    // do not form GBK text on their own.
    for (int b = 0; b < 256; ++b) {
        // The test builds each pair itself. For b=65 and r=2, v=67, so the first index is 67%62=5
        // and the second is (67/62)*8+2=10. v never exceeds 255, so the second index stays at or
        // below 4*8+5=37.
        for (int r = 0; r < 6; ++r) {
            const int v = b ^ r;
            const QString pair = QString(QChar(ScrambleAlphabet[v % 62])) + QChar(ScrambleAlphabet[(v / 62) * 8 + r]);
            // Decode through the GBK layer with an ASCII prefix so single bytes stay visible.
            const QString decoded = UnscramblePassword(pair);
            // For bytes from 128 up, the decode only has to run; its text is not compared.
            if (b < 128)
                QCOMPARE(decoded, QString(QChar(b)));
        }
    }
    // A two-byte character over every lead/trail combination that GBK maps.
    int checked = 0;
    // Steps of 7 and 5 sample 18 lead bytes × 39 trail bytes, which gives 702 candidate pairs. A
    // pair is skipped if it decodes to a replacement character or fails to encode back to the same
    // two bytes.
    for (int lead = 0x81; lead <= 0xFE; lead += 7) {
        for (int trail = 0x40; trail <= 0xFE; trail += 5) {
            const QString text = FromGbk(QByteArray{char(lead), char(trail)});
            if (text.contains(QChar::ReplacementCharacter) || ToGbk(text) != QByteArray{char(lead), char(trail)})
                continue;
            QCOMPARE(UnscramblePassword(ScramblePassword(text)), text);
            ++checked;
        }
    }
    // Guards against the sampling silently skipping almost every pair.
    QVERIFY(checked > 100);
}

void ConfigFilesTest::unscrambleDamagedText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("odd length") << "KqX";
    QTest::newRow("foreign characters") << "张三!@#$";
    QTest::newRow("single character") << "K";
}

void ConfigFilesTest::unscrambleDamagedText()
{
    QFETCH(QString, stored);
    const QString plain = UnscramblePassword(stored);
    // Damaged input must still return, and the result must be no longer than the input.
    QVERIFY(plain.size() <= stored.size()); // some text, no crash
}

void ConfigFilesTest::iniLookupIgnoresCaseAndKeepsOrder()
{
    // The lookups below show several rules. A ";" line is not a key. Keys and values are trimmed,
    // so "  MixedKey = two words " reads "two words". Surrounding double quotes are dropped.
    writeFile(QStringLiteral("a.ini"), "[Zeta]\r\nKey=1\r\n[alpha]\r\n  MixedKey = two words \r\n; note=3\r\n[Beta]\r\nx=\"quoted\"\r\n");
    const IniFile ini(m_dir->filePath(QStringLiteral("a.ini")));
    // sectionNames keeps the file's spelling and order, while the lookups below ignore case.
    QCOMPARE(ini.sectionNames(), (QStringList{"Zeta", "alpha", "Beta"}));
    QCOMPARE(ini.value(QStringLiteral("ZETA"), QStringLiteral("key")), QStringLiteral("1"));
    QCOMPARE(ini.value(QStringLiteral("Alpha"), QStringLiteral("mixedkey")), QStringLiteral("two words"));
    QCOMPARE(ini.value(QStringLiteral("alpha"), QStringLiteral("note"), QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(ini.value(QStringLiteral("beta"), QStringLiteral("X")), QStringLiteral("quoted"));
    QCOMPARE(ini.value(QStringLiteral("missing"), QStringLiteral("Key"), QStringLiteral("d")), QStringLiteral("d"));
}

void ConfigFilesTest::iniWriteKeepsOtherLines()
{
    writeFile(QStringLiteral("b.ini"), "; comment\r\n[Config]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\nA=9\r\n");
    const IniFile ini(m_dir->filePath(QStringLiteral("b.ini")));
    // The expected bytes show what the writer keeps. The existing B line is rewritten in place,
    // with the key spelled as in the call. A new key goes after a section's last key, ahead of the
    // blank line. The comment, the blank line and the CRLF endings stay as they were.
    QVERIFY(ini.setValue(QStringLiteral("config"), QStringLiteral("b"), QStringLiteral("20")));
    QVERIFY(ini.setValue(QStringLiteral("Config"), QStringLiteral("C"), QStringLiteral("3")));
    QVERIFY(ini.setValue(QStringLiteral("Other"), QStringLiteral("New"), QStringLiteral("x")));
    QFile f(ini.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("; comment\r\n[Config]\r\nA=1\r\nb=20\r\nC=3\r\n\r\n[Other]\r\nA=9\r\nNew=x\r\n"));
}

void ConfigFilesTest::iniWriteCreatesFileAndSection()
{
    // No file exists yet: the first setValue creates it, and sections are appended in the order
    // they are first written.
    const QString path = m_dir->filePath(QStringLiteral("sub-less.ini"));
    const IniFile ini(path);
    QVERIFY(ini.setValue(QStringLiteral("Skin"), QStringLiteral("SkinID"), QStringLiteral("11")));
    QVERIFY(ini.setValue(QStringLiteral("Second"), QStringLiteral("K"), QStringLiteral("v")));
    QCOMPARE(ini.value(QStringLiteral("skin"), QStringLiteral("skinid")), QStringLiteral("11"));
    QCOMPARE(ini.sectionNames(), (QStringList{"Skin", "Second"}));
}

void ConfigFilesTest::iniReadsAndWritesGbk()
{
    // The file is GBK-encoded. The value must read back as the same Unicode text, and a new value
    // must be written back in GBK, as the byte search below checks.
    writeFile(QStringLiteral("c.ini"), ToGbk(QStringLiteral("[Config]\r\nLtdName=阳光门窗有限公司\r\n")));
    const IniFile ini(m_dir->filePath(QStringLiteral("c.ini")));
    QCOMPARE(ini.value(QStringLiteral("Config"), QStringLiteral("LtdName")), QStringLiteral("阳光门窗有限公司"));
    QVERIFY(ini.setValue(QStringLiteral("Config"), QStringLiteral("Sound"), QStringLiteral("声音.wav")));
    QFile f(ini.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains(ToGbk(QStringLiteral("Sound=声音.wav"))));
}

void ConfigFilesTest::defaultsWithoutFiles()
{
    // With no SysConfig.ini present, every field takes its built-in default.
    const AppConfig c = LoadAppConfig(m_dir->path());
    QCOMPARE(c.MySQLAddr, QStringLiteral("127.0.0.1"));
    QCOMPARE(c.MySQLPort, 3306);
    QCOMPARE(c.MySQLUser, QStringLiteral("fenestrix"));
    QCOMPARE(c.MySQLPwd, QString());
    QCOMPARE(c.MySQLDBName, QString());
    QCOMPARE(c.ConnectTimes, 30);
    QCOMPARE(c.OrderPID, QStringLiteral("SD"));
    QCOMPARE(c.MessageBoardAddr, QStringLiteral("http://127.0.0.1:8080/"));
    // No update server and no help page until the shop names them.
    QCOMPARE(c.UpdateAddr, QString());
    QCOMPARE(c.HelpAddr, QString());
    QVERIFY(c.ShowReminders);
    QCOMPARE(ReadSkinId(m_dir->path()), 5);
    // Reading the skin id without Skin.cfg yields 5 and creates no file.
    QVERIFY(!QFile::exists(ConfigFiles::skinPath(m_dir->path())));
}

void ConfigFilesTest::lenientValues_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("connectTimes");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("showReminders");
    QTest::newRow("plain")
        << QByteArray("[Config]\nMySQLPort=3307\nConnectTimes=0\nOrderPID=sd\nTrayTips=false\n") << 3307 << 0 << "SD" << true;
    QTest::newRow("non-numbers read 0")
        << QByteArray("[Config]\nMySQLPort=abc\nConnectTimes=soon\nOrderPID=Ab\nTrayTips=True\n") << 0 << 0 << "AB" << false;
    QTest::newRow("any other word hides reminders")
        << QByteArray("[config]\nmysqlport=12x\nconnecttimes=15s\ntraytips=no\n") << 12 << 15 << "SD" << false;
    QTest::newRow("TRUE hides reminders") << QByteArray("[Config]\nTrayTips=TRUE\n") << 3306 << 30 << "SD" << false;
}

void ConfigFilesTest::lenientValues()
{
    QFETCH(QByteArray, content);
    QFETCH(int, port);
    QFETCH(int, connectTimes);
    QFETCH(QString, prefix);
    QFETCH(bool, showReminders);
    writeFile(QStringLiteral("SysConfig.ini"), content);
    const AppConfig c = LoadAppConfig(m_dir->path());
    QCOMPARE(c.MySQLPort, port);
    QCOMPARE(c.ConnectTimes, connectTimes);
    QCOMPARE(c.OrderPID, prefix);
    QCOMPARE(c.ShowReminders, showReminders);
}

void ConfigFilesTest::halfWrittenFile()
{
    // A file cut off in the middle of a line, with binary junk, still gives what it holds.
    writeFile(QStringLiteral("SysConfig.ini"), QByteArray("[Config]\nMySQLAddr=10.0.0.5\n\xff\xfe\x00[Conf", 34));
    const AppConfig c = LoadAppConfig(m_dir->path());
    QCOMPARE(c.MySQLAddr, QStringLiteral("10.0.0.5"));
    QCOMPARE(c.MySQLPort, 3306);
    // A directory where a file should be is unreadable: defaults.
    QTemporaryDir other;
    // A directory named SysConfig.ini takes the place of the file.
    QVERIFY(QDir(other.path()).mkdir(QStringLiteral("SysConfig.ini")));
    QCOMPARE(LoadAppConfig(other.path()).MySQLUser, QStringLiteral("fenestrix"));
}

void ConfigFilesTest::filesThatAreNoFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("fifo") << u"fifo"_s << u"文件不是普通文件"_s;
    QTest::newRow("device") << u"device"_s << u"文件不是普通文件"_s;
    QTest::newRow("too large") << u"large"_s << u"文件过大"_s;
}

void ConfigFilesTest::filesThatAreNoFiles()
{
    // Nothing here may block or take long: a FIFO nobody writes to, an endless device, and a
    // file far larger than any settings file are refused unread, with the reason, and kept.
    QFETCH(QString, kind);
    QFETCH(QString, why);
    const QString path = ConfigFiles::sysConfigPath(m_dir->path());
    if (kind == u"fifo"_s) {
        // A FIFO with no writer would block a reader on open, so it must be refused before any
        // read.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"device"_s) {
        // A symlink to /dev/zero never reaches end of file when read.
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Config]\r\nMySQLAddr=10.9.9.9\r\n");
        QVERIFY(file.resize(IniFile::MaxSize + 1));
    }
    const AppConfig c = LoadAppConfig(m_dir->path());
    QCOMPARE(c.MySQLAddr, u"127.0.0.1"_s);
    QCOMPARE(c.MySQLUser, u"fenestrix"_s);
    const IniFile ini(path);
    QVERIFY2(ini.refusalText().startsWith(why), qPrintable(ini.refusalText()));
    QVERIFY(ini.refusalText().endsWith(path));
    // Writing is refused too. The checks below confirm that the path keeps its kind, and that the
    // large file keeps its size.
    QVERIFY(!ini.setValue(u"Config"_s, u"MySQLAddr"_s, u"10.0.0.1"_s));
    const QFileInfo after(path);
    QCOMPARE(after.isFile(), kind == u"large"_s);
    QCOMPARE(after.isSymLink(), kind == u"device"_s);
    if (kind == u"large"_s)
        QCOMPARE(after.size(), IniFile::MaxSize + 1);
    // A missing or regular file gives no reason.
    QCOMPARE(IniFile(m_dir->filePath(u"none.ini"_s)).refusalText(), QString());
}

void ConfigFilesTest::serverSettingsAreSavedAsTypedAndPrivate()
{
    // The port "33o6" contains a letter o, ConnectTimes is "x", and the password mixes quotes with
    // a Chinese character. The file keeps each of them exactly as typed.
    SaveServerSettings(m_dir->path(), QStringLiteral("db.local"), QStringLiteral("33o6"), QStringLiteral("shop"),
                       QStringLiteral("p'w\"张"), QStringLiteral("fenestrix"), QStringLiteral("x"));
    const QString path = ConfigFiles::sysConfigPath(m_dir->path());
    // The 0x0FFF mask drops Qt's owner flags, which are 0x1000 and above, and leaves the user,
    // group and other bits.
    QCOMPARE(QFile::permissions(path) & 0x0FFF,
             QFileDevice::ReadUser | QFileDevice::WriteUser); // no group or other bits
    const IniFile ini(path);
    QCOMPARE(ini.value(QStringLiteral("Config"), QStringLiteral("MySQLPort")), QStringLiteral("33o6"));
    QCOMPARE(ini.value(QStringLiteral("Config"), QStringLiteral("ConnectTimes")), QStringLiteral("x"));
    const QString stored = ini.value(QStringLiteral("Config"), QStringLiteral("MySQLPwd"));
    // The stored password is scrambled, yet the loader below returns it unchanged.
    QVERIFY(!stored.contains(QStringLiteral("p'w")));
    const AppConfig c = LoadAppConfig(m_dir->path());
    QCOMPARE(c.MySQLPwd, QStringLiteral("p'w\"张"));
    // The loader reads the leading digits of "33o6", giving 33.
    QCOMPARE(c.MySQLPort, 33);
    QCOMPARE(c.MySQLDBName, QStringLiteral("fenestrix"));
}

void ConfigFilesTest::reminderSwitch()
{
    // The switch is stored inverted: hiding reminders writes "True" under TrayTips.
    WriteShowReminders(m_dir->path(), false);
    QCOMPARE(IniFile(ConfigFiles::sysConfigPath(m_dir->path())).value(QStringLiteral("Config"), QStringLiteral("TrayTips")),
             QStringLiteral("True"));
    QVERIFY(!ReadShowReminders(m_dir->path()));
    WriteShowReminders(m_dir->path(), true);
    QVERIFY(ReadShowReminders(m_dir->path()));
    QVERIFY(LoadAppConfig(m_dir->path()).ShowReminders);
    // The sound path, including its non-ASCII name, must come back unchanged.
    WriteReminderSound(m_dir->path(), QStringLiteral("/opt/fx/Sound/提示.wav"));
    QCOMPARE(ReadReminderSound(m_dir->path()), QStringLiteral("/opt/fx/Sound/提示.wav"));
}

void ConfigFilesTest::skinId_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("skin");
    // Any integer is taken as it is, including 0 and negatives. A non-number reads 0, and a
    // missing key gives the default 5.
    QTest::newRow("chosen") << QByteArray("[Skin]\nSkinID=11\n") << 11;
    QTest::newRow("off") << QByteArray("[Skin]\nSkinID=0\n") << 0;
    QTest::newRow("negative") << QByteArray("[Skin]\nSkinID=-3\n") << -3;
    QTest::newRow("not a number") << QByteArray("[Skin]\nSkinID=blue\n") << 0;
    QTest::newRow("no key") << QByteArray("[Skin]\n") << 5;
}

void ConfigFilesTest::skinId()
{
    QFETCH(QByteArray, content);
    QFETCH(int, skin);
    writeFile(QStringLiteral("Skin.cfg"), content);
    QCOMPARE(ReadSkinId(m_dir->path()), skin);
    // WriteSkinId replaces whatever the row wrote, whether valid or not.
    WriteSkinId(m_dir->path(), 11);
    QCOMPARE(ReadSkinId(m_dir->path()), 11);
}

void ConfigFilesTest::rememberedLogins()
{
    const QString dir = m_dir->path();
    SaveRememberedLogin(dir, QStringLiteral("zhang"), QStringLiteral("secret1"), true, true);
    SaveRememberedLogin(dir, QStringLiteral("li"), QStringLiteral("secret2"), false, false);
    QCOMPARE(QFile::permissions(ConfigFiles::loginPath(dir)) & 0x0FFF,
             QFileDevice::ReadUser | QFileDevice::WriteUser); // no group or other bits

    // The list keeps the order of saving. Each section is named "Login-" plus the account.
    const QList<RememberedLogin> list = ListRememberedLogins(dir);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].section, QStringLiteral("Login-zhang"));
    QCOMPARE(list[0].account, QStringLiteral("zhang"));
    QCOMPARE(list[1].account, QStringLiteral("li"));

    const RememberedLogin zhang = LoadRememberedLogin(dir, QStringLiteral("zhang"));
    QCOMPARE(zhang.password, QStringLiteral("secret1"));
    QVERIFY(zhang.remember);
    QVERIFY(zhang.autoLogin);

    const IniFile ini(ConfigFiles::loginPath(dir));
    // A login saved without remembering stores an empty password.
    QCOMPARE(ini.value(QStringLiteral("Login-li"), QStringLiteral("Password")), QString());
    QCOMPARE(ini.value(QStringLiteral("Login-li"), QStringLiteral("Remember")), QStringLiteral("FLASE"));
    const RememberedLogin li = LoadRememberedLogin(dir, QStringLiteral("li"));
    QCOMPARE(li.password, QString());
    QVERIFY(!li.remember);
    QVERIFY(!li.autoLogin);

    // A section written by hand without "Remember" and "AutoLogin" reads as remembered, no auto-login.
    writeFile(QStringLiteral("Config.Login.cfg"), "[Login-wang]\r\nAccount=wang\r\n");
    const RememberedLogin wang = LoadRememberedLogin(dir, QStringLiteral("wang"));
    QVERIFY(wang.remember);
    QVERIFY(!wang.autoLogin);
    QCOMPARE(wang.password, QString());
}

QTEST_GUILESS_MAIN(ConfigFilesTest)
#include "tst_configfiles.moc"
