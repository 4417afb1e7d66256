// The administrator's guide (docs/admin-guide.md), run as it is written: each shell block after a
// "guide-step" marker runs with bash in order, against a MariaDB server of the test's own and the
// project installed into a folder that stands for the server's "/" (cmake --install). Only paths,
// the server's names and addresses and the ports are changed in a block's text (adapt()); sudo,
// mariadb and systemctl are the stand-ins of tests/admin/shims/. After each step the program's own
// code checks what the step is for: encryption, the accounts' rights, three workstations' settings,
// the first administrator's login, the board, a dump and its restore.
// The board's log naming the cause of a failed connection is checked here too, one case a row.

#include <array>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "accounts/accountstore.h"
#include "accounts/login.h"
#include "accounts/passwordhash.h"
#include "app/programtables.h"
#include "background/messageboardstore.h"
#include "base/appconfig.h"
#include "base/texthelpers.h"
#include "db/dbsession.h"

using namespace Qt::StringLiterals;

namespace {

const QString SourceDir = QStringLiteral(FENESTRIX_SOURCE_DIR);
const QString WorkstationPassword = u"GuideWorkstation2026"_s;
const QString AdminPassword = u"wang888"_s;

/// One fenced shell block of the guide and the marker before it.
struct GuideBlock
{
    QString step;  ///< the name of its "guide-step" marker; empty for a block the test does not run
    QString text;
    int line = 0;  ///< where it starts in the file
};

/// The guide's shell blocks in order; `problems` names every sh block without a marker.
QList<GuideBlock> readGuide(const QString &path, QStringList &problems)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problems << u"cannot read "_s + path;
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    static const QRegularExpression fence(uR"(^(\s*)```(\w*)\s*$)"_s);
    static const QRegularExpression stepMarker(uR"(^\s*<!-- guide-step: ([a-z0-9-]+) -->\s*$)"_s);
    static const QRegularExpression notRunMarker(uR"(^\s*<!-- not run: .+ -->\s*$)"_s);
    QList<GuideBlock> blocks;
    QString previous; // the last line before a fence that is not blank
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch open = fence.match(lines[i]);
        if (!open.hasMatch() || open.captured(2).isEmpty()) {
            if (!lines[i].trimmed().isEmpty())
                previous = lines[i];
            continue;
        }
        const QString indent = open.captured(1);
        GuideBlock block;
        block.line = i + 1;
        QStringList body;
        for (++i; i < lines.size() && !fence.match(lines[i]).hasMatch(); ++i)
            body << (lines[i].startsWith(indent) ? lines[i].mid(indent.size()) : lines[i]);
        block.text = body.join(u'\n') + u'\n';
        if (open.captured(2) == u"sh"_s) {
            if (const QRegularExpressionMatch m = stepMarker.match(previous); m.hasMatch())
                block.step = m.captured(1);
            else if (!notRunMarker.match(previous).hasMatch())
                problems << u"line %1: a shell block without \"guide-step\" or \"not run\" marker"_s.arg(block.line);
            blocks << block;
        }
        previous.clear();
    }
    return blocks;
}

/// The status of GET on an http://127.0.0.1:PORT/ address and its body.
std::pair<int, QString> getPage(const QString &address)
{
    const QUrl url(address);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    if (!socket.waitForConnected(10000))
        return {0, {}};
    socket.write("GET " + url.path().toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray all;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000))
        all += socket.readAll();
    all += socket.readAll();
    const qsizetype split = all.indexOf("\r\n\r\n");
    if (!all.startsWith("HTTP/1.1 ") || split < 0)
        return {0, {}};
    return {all.mid(9, 3).toInt(), QString::fromUtf8(all.mid(split + 4))};
}

/// The file's mode bits as QFile gives them for owner, group and others.
QFileDevice::Permissions modeOf(const QString &path)
{
    constexpr auto bits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFileInfo(path).permissions() & bits;
}
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

/// Connects as a workstation does with its settings.
bool connectWithSettings(DbSession &db, const AppConfig &config)
{
    db.setTls(config.MySQLSSL, config.MySQLSSLCA);
    return db.Connect(config.MySQLAddr, config.MySQLUser, config.MySQLPwd, config.MySQLDBName, config.MySQLPort);
}

} // namespace

class AdminGuideTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyShellBlockIsMarked();
    void walksTheGuideFromABareServer();
    void boardLogNamesTheCause_data();
    void boardLogNamesTheCause();

private:
    /// A block's text as it runs here: paths into `root`, the test server's socket, names and
    /// addresses 127.0.0.1, the test's ports.
    QString adapt(QString text, const QString &root) const;
    /// Runs the guide's step `name` with bash in `workDir` (default: the test's folder), `input`
    /// on its standard input; its output, or a failed check naming the step.
    bool runStep(const QString &name, QString &output, const QString &root, const QByteArray &input = {},
                 const QString &workDir = {});
    QString rootSql(const QString &sql) const;
    QProcessEnvironment stepEnvironment(const QString &root) const;
    QString serverRoot() const { return m_dir.path() + u"/server"_s; }
    QString programDir() const { return serverRoot() + u"/usr/lib/fenestrix"_s; }
    QString caFile() const { return serverRoot() + u"/etc/mysql/tls/ca.pem"_s; }
    int dbPort() const;
    bool script(const QStringList &arguments, QString *output = nullptr);

    QTemporaryDir m_dir;
    QList<GuideBlock> m_blocks;
    QStringList m_problems;
    int m_boardPort = 0;
    bool m_serverStarted = false;
};

void AdminGuideTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_blocks = readGuide(SourceDir + u"/docs/admin-guide.md"_s, m_problems);
    QVERIFY2(!m_blocks.isEmpty(), qPrintable(m_problems.join(u'\n')));

    // The project as the packages lay it out, under a folder that stands for the server's "/".
    const QString buildDir = QDir(QCoreApplication::applicationDirPath() + u"/.."_s).canonicalPath();
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(u"cmake"_s, {u"--install"_s, buildDir, u"--prefix"_s, serverRoot() + u"/usr"_s});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    QVERIFY(QFile::exists(programDir() + u'/' + PerUserSettingsMarker));

    // What the board package's postinst makes (its service user aside).
    QDir root(serverRoot());
    for (const QString &folder : {u"etc/fenestrix"_s, u"etc/mysql/mariadb.conf.d"_s, u"var/lib/fenestrix-board/static"_s,
                                  u"var/backups/fenestrix"_s, u"root"_s, u"run"_s})
        QVERIFY(root.mkpath(folder));
    for (const auto &[from, to] : {std::pair{u"fenestrix-board.ini"_s, u"etc/fenestrix-board.ini"_s},
                                   std::pair{u"backup.cnf"_s, u"etc/fenestrix/backup.cnf"_s}}) {
        const QString target = root.filePath(to);
        QVERIFY(QFile::copy(serverRoot() + u"/usr/share/fenestrix-board/"_s + from, target));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

    // Debian's server, freshly installed: root through the socket, nothing else.
    QVERIFY(script({u"start"_s, m_dir.path() + u"/db"_s}));
    m_serverStarted = true;
    m_boardPort = freePort();
    QVERIFY(m_boardPort > 0);
}

void AdminGuideTest::cleanupTestCase()
{
    QFile pid(serverRoot() + u"/run/fenestrix-board.pid"_s);
    if (pid.open(QIODevice::ReadOnly)) {
        const QByteArray number = pid.readAll().trimmed();
        if (!number.isEmpty())
            QProcess::execute(u"kill"_s, {QString::fromLatin1(number)});
    }
    if (m_serverStarted)
        script({u"stop"_s, m_dir.path() + u"/db"_s});
}

bool AdminGuideTest::script(const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"bash"_s, QStringList{SourceDir + u"/scripts/db-local.sh"_s} + arguments);
    if (!process.waitForFinished(240000))
        return false;
    const QString text = QString::fromUtf8(process.readAll());
    if (output)
        *output = text;
    if (process.exitCode() != 0)
        qWarning("%s", qPrintable(text));
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

int AdminGuideTest::dbPort() const
{
    QFile file(m_dir.path() + u"/db/port"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

QString AdminGuideTest::adapt(QString text, const QString &root) const
{
    text.replace(u"/run/mysqld/mysqld.sock"_s, m_dir.path() + u"/db/mysqld.sock"_s);
    static const QRegularExpression systemPath(uR"((^|[\s='"(:<>])/(etc|usr|var|root)/)"_s,
                                               QRegularExpression::MultilineOption);
    text.replace(systemPath, u"\\1"_s + root + u"/\\2/"_s);
    text.replace(u"192.168.1.%"_s, u"127.0.0.%"_s);
    text.replace(u"192.168.1.10"_s, u"127.0.0.1"_s);
    text.replace(u"db.workshop.lan"_s, u"127.0.0.1"_s);
    text.replace(u"0.0.0.0"_s, u"127.0.0.1"_s);
    text.replace(QRegularExpression(u"\\b3306\\b"_s), QString::number(dbPort()));
    text.replace(QRegularExpression(u"\\b8080\\b"_s), QString::number(m_boardPort));
    return text;
}

QProcessEnvironment AdminGuideTest::stepEnvironment(const QString &root) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PATH"_s, SourceDir + u"/tests/admin/shims:"_s + serverRoot() + u"/usr/sbin:"_s + serverRoot()
                              + u"/usr/bin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"_s);
    env.insert(u"GUIDE_ROOT"_s, root);
    env.insert(u"GUIDE_SOCKET"_s, m_dir.path() + u"/db/mysqld.sock"_s);
    env.insert(u"GUIDE_DBDIR"_s, m_dir.path() + u"/db"_s);
    env.insert(u"GUIDE_SCRIPTS"_s, SourceDir + u"/scripts"_s);
    return env;
}

bool AdminGuideTest::runStep(const QString &name, QString &output, const QString &root, const QByteArray &input,
                             const QString &workDir)
{
    const auto block = std::find_if(m_blocks.cbegin(), m_blocks.cend(),
                                    [&](const GuideBlock &b) { return b.step == name; });
    if (block == m_blocks.cend()) {
        output = u"the guide has no step "_s + name;
        return false;
    }
    const QString file = m_dir.path() + u"/step-"_s + name + u".sh"_s;
    QFile script(file);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write(adapt(block->text, root).toUtf8());
    script.close();
    QProcess process;
    process.setProcessEnvironment(stepEnvironment(root));
    process.setWorkingDirectory(workDir.isEmpty() ? m_dir.path() : workDir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"bash"_s, {u"-e"_s, u"-o"_s, u"pipefail"_s, file});
    process.write(input);
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(240000);
    output = QString::fromUtf8(process.readAll());
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The whole output goes to the log: a failed check's message is cut short.
        qWarning("%s", qPrintable(output));
        output = u"step %1 (docs/admin-guide.md line %2) failed (exit status %3); its output is above"_s.arg(name)
                     .arg(block->line)
                     .arg(finished ? process.exitCode() : -1);
        return false;
    }
    return true;
}

QString AdminGuideTest::rootSql(const QString &sql) const
{
    QProcess process;
    process.setProcessEnvironment(stepEnvironment(serverRoot()));
    process.start(SourceDir + u"/tests/admin/shims/mariadb"_s, {u"-N"_s, u"-B"_s, u"-e"_s, sql});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void AdminGuideTest::everyShellBlockIsMarked()
{
    QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(u'\n')));
    // Every step the guide marks is one this test runs, and the other way round.
    QStringList marked;
    for (const GuideBlock &b : std::as_const(m_blocks)) {
        if (!b.step.isEmpty())
            marked << b.step;
    }
    QCOMPARE(marked, (QStringList{u"server-settings"_s, u"database"_s, u"workstation-account"_s, u"board"_s,
                                  u"workstation"_s, u"first-admin"_s, u"backups"_s, u"admin-cnf"_s,
                                  u"restore-check"_s, u"restore-replace"_s, u"schema-update"_s}));
}

void AdminGuideTest::walksTheGuideFromABareServer()
{
    const QString root = serverRoot();
    QString out;

    // 2. Encryption and the server's settings: the server offers TLS after its restart.
    QVERIFY2(runStep(u"server-settings"_s, out, root), qPrintable(out));
    QVERIFY2(out.contains(u"have_ssl\tYES"_s), qPrintable(out));
    QCOMPARE(rootSql(u"SELECT @@have_ssl"_s), u"YES"_s);
    QVERIFY(QFile::exists(caFile()));

    // 3. Every table the program looks for at its login.
    QVERIFY2(runStep(u"database"_s, out, root), qPrintable(out));
    const QStringList tables =
        rootSql(u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA='fenestrix'"_s).split(u'\n');
    for (const QString &table : ProgramTableNames())
        QVERIFY2(tables.contains(table), qPrintable(table));

    // 4. The workstation account: a password that is too short makes nothing; the right one makes
    // an account that connects only encrypted, may store rows and may not drop a table.
    QVERIFY2(runStep(u"workstation-account"_s, out, root, "short\n"), qPrintable(out));
    QVERIFY2(out.contains(u"Use 16 or more letters and digits."_s), qPrintable(out));
    QCOMPARE(rootSql(u"SELECT COUNT(*) FROM mysql.user WHERE User='fenestrix'"_s), u"0"_s);
    QVERIFY2(runStep(u"workstation-account"_s, out, root, (WorkstationPassword + u'\n').toUtf8()), qPrintable(out));
    AppConfig server;
    server.MySQLAddr = u"127.0.0.1"_s;
    server.MySQLPort = dbPort();
    server.MySQLUser = u"fenestrix"_s;
    server.MySQLPwd = WorkstationPassword;
    server.MySQLDBName = u"fenestrix"_s;
    {
        DbSession plain;
        QVERIFY(!connectWithSettings(plain, server));
        server.MySQLSSL = 2;
        server.MySQLSSLCA = caFile();
        DbSession verified;
        QVERIFY(connectWithSettings(verified, server));
        QVERIFY(verified.Query(u"SELECT COUNT(*) FROM House_TblAccount"_s));
        QVERIFY(!verified.Query(u"DROP TABLE House_TblMessageBoard"_s));
        QVERIFY(verified.LastDbError().contains(u"DROP command denied"_s));
    }

    // 5. The board, over TLS with its own account, answers its page.
    QVERIFY2(runStep(u"board"_s, out, root), qPrintable(out));
    QVERIFY2(out.contains(u"还没有留言。"_s), qPrintable(out));
    QCOMPARE(modeOf(root + u"/etc/fenestrix-board.ini"_s), OwnerOnly);

    // 6. Three workstations, each a "/" of its own with one person: the first start copies the
    // shop's settings, which connect verified and name the board.
    std::array<std::unique_ptr<DbSession>, 3> stations;
    for (int i = 0; i < 3; ++i) {
        const QString station = m_dir.path() + u"/ws%1"_s.arg(i + 1);
        QVERIFY(QDir().mkpath(station + u"/home/user"_s));
        QVERIFY(QFile::link(root + u"/usr"_s, station + u"/usr"_s));
        QVERIFY(QFile::copy(caFile(), station + u"/home/user/ca.pem"_s));
        QVERIFY2(runStep(u"workstation"_s, out, station, (WorkstationPassword + u'\n').toUtf8(),
                         station + u"/home/user"_s),
                 qPrintable(out));
        const QFileInfo shared(station + u"/etc/xdg/fenestrix/SysConfig.ini"_s);
        QCOMPARE(shared.group(), u"users"_s);
        QCOMPARE(modeOf(shared.filePath()), OwnerOnly | QFileDevice::ReadGroup);

        qputenv("XDG_CONFIG_DIRS", (station + u"/etc/xdg"_s).toUtf8());
        qputenv("XDG_CONFIG_HOME", (station + u"/home/user/.config"_s).toUtf8());
        const QString settings = SettingsDirFor(programDir());
        QCOMPARE(settings, station + u"/home/user/.config/fenestrix"_s);
        const AppConfig config = LoadAppConfig(settings);
        QCOMPARE(config.MySQLAddr, u"127.0.0.1"_s);
        QCOMPARE(config.MySQLUser, u"fenestrix"_s);
        QCOMPARE(config.MySQLPwd, WorkstationPassword);
        QCOMPARE(config.MySQLSSL, 2);
        QCOMPARE(config.MySQLSSLCA, station + u"/etc/fenestrix/ca.pem"_s);
        QCOMPARE(config.MessageBoardAddr, u"http://127.0.0.1:%1/"_s.arg(m_boardPort));
        stations[i] = std::make_unique<DbSession>();
        QVERIFY2(connectWithSettings(*stations[i], config), qPrintable(stations[i]->LastDbError()));
        const auto [status, page] = getPage(config.MessageBoardAddr);
        QCOMPARE(status, 200);
        QVERIFY(page.contains(u"还没有留言。"_s));
    }
    qunsetenv("XDG_CONFIG_DIRS");
    qunsetenv("XDG_CONFIG_HOME");

    // 7. Registered on the first workstation, wang waits for a level; after the step wang logs
    // in with level 9 on all three.
    const auto registered = AccountStore::InsertAccount(*stations[0], u"wang"_s, HashPassword(AdminPassword),
                                                        u"王经理"_s, HashPassword(u"2468"_s), MakeTimestampText());
    QCOMPARE(registered.outcome, AccountStore::Registering::Stored);
    QCOMPARE(CheckLogin(*stations[0], u"wang"_s, AdminPassword).outcome, LoginOutcome::LevelZero);
    QVERIFY2(runStep(u"first-admin"_s, out, root), qPrintable(out));
    QVERIFY2(out.contains(u"wang\t王经理\t9\t1"_s), qPrintable(out));
    for (const auto &station : stations) {
        const LoginCheck login = CheckLogin(*station, u"wang"_s, AdminPassword);
        QCOMPARE(login.outcome, LoginOutcome::Success);
        QCOMPARE(login.level, 9);
    }
    QString error;
    QVERIFY2(StoreBoardMessage(*stations[1], u"王经理"_s, MakeTimestampText(), u"备份之前的留言"_s, &error),
             qPrintable(error));
    const QString board = u"http://127.0.0.1:%1/"_s.arg(m_boardPort);
    QVERIFY(getPage(board).second.contains(u"备份之前的留言"_s));

    // 8. One dump now, the timer on.
    QVERIFY2(runStep(u"backups"_s, out, root), qPrintable(out));
    const QStringList dumps =
        QDir(root + u"/var/backups/fenestrix"_s).entryList({u"fenestrix-*.sql.gz"_s}, QDir::Files);
    QCOMPARE(dumps.size(), 1);
    QVERIFY(QFile::exists(root + u"/run/fenestrix-backup.timer.enabled"_s));
    QCOMPARE(modeOf(root + u"/etc/fenestrix/backup.cnf"_s), OwnerOnly);

    // 9. Restored under a new name: the same accounts; then removed.
    QVERIFY2(StoreBoardMessage(*stations[2], u"王经理"_s, MakeTimestampText(), u"备份之后的留言"_s, &error),
             qPrintable(error));
    QVERIFY2(runStep(u"admin-cnf"_s, out, root), qPrintable(out));
    QCOMPARE(modeOf(root + u"/root/admin.cnf"_s), OwnerOnly);
    QVERIFY2(runStep(u"restore-check"_s, out, root), qPrintable(out));
    QVERIFY2(out.contains(u"accounts_now\taccounts_restored\n1\t1"_s), qPrintable(out));
    QCOMPARE(rootSql(u"SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'fenestrix%'"_s),
             u"1"_s);

    // The dump in the running database's place: the message written after it is gone, the
    // accounts' rights hold, the board reads the restored table.
    QVERIFY2(runStep(u"restore-replace"_s, out, root), qPrintable(out));
    {
        DbSession again;
        QVERIFY(connectWithSettings(again, server));
        const LoginCheck login = CheckLogin(again, u"wang"_s, AdminPassword);
        QCOMPARE(login.outcome, LoginOutcome::Success);
        QCOMPARE(login.level, 9);
    }
    const auto [status, page] = getPage(board);
    QCOMPARE(status, 200);
    QVERIFY(page.contains(u"备份之前的留言"_s));
    QVERIFY(!page.contains(u"备份之后的留言"_s));

    // 10. The schema again over a working database.
    QVERIFY2(runStep(u"schema-update"_s, out, root), qPrintable(out));
    DbSession after;
    QVERIFY(connectWithSettings(after, server));
    QCOMPARE(CheckLogin(after, u"wang"_s, AdminPassword).outcome, LoginOutcome::Success);
}

void AdminGuideTest::boardLogNamesTheCause_data()
{
    QTest::addColumn<QString>("accountSql");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("logSays");

    // The test server runs with skip-name-resolve, as many do.
    QTest::newRow("an account for 'localhost'")
        << u"CREATE USER 'board_local'@'localhost' IDENTIFIED BY 'pw-Local1';"
           "GRANT SELECT ON fenestrix.House_TblMessageBoard TO 'board_local'@'localhost';"_s
        << u"User=board_local\nPassword=pw-Local1\nName=fenestrix\n"_s
        << QStringList{u"Access denied for user 'board_local'@'127.0.0.1'"_s, u"skip-name-resolve"_s,
                       u"CREATE USER 'board_local'@'127.0.0.1'"_s,
                       u"GRANT SELECT ON fenestrix.House_TblMessageBoard TO 'board_local'@'127.0.0.1'"_s};
    QTest::newRow("a wrong password")
        << u"CREATE USER 'board_pw'@'127.0.0.1' IDENTIFIED BY 'pw-Right1';"_s
        << u"User=board_pw\nPassword=pw-Wrong1\nName=fenestrix\n"_s
        << QStringList{u"Access denied"_s, u"check the password"_s};
    QTest::newRow("no right on the board's table")
        << u"CREATE USER 'board_nogrant'@'127.0.0.1' IDENTIFIED BY 'pw-Grant1';"
           "GRANT SELECT ON fenestrix.House_TblAccount TO 'board_nogrant'@'127.0.0.1';"_s
        << u"User=board_nogrant\nPassword=pw-Grant1\nName=fenestrix\n"_s
        << QStringList{u"may not read the board's table"_s, u"GRANT SELECT ON fenestrix.House_TblMessageBoard"_s};
    QTest::newRow("a database of another name")
        << u"CREATE USER 'board_name'@'127.0.0.1' IDENTIFIED BY 'pw-Name1';"
           "GRANT SELECT ON fenestrix.House_TblMessageBoard TO 'board_name'@'127.0.0.1';"_s
        << u"User=board_name\nPassword=pw-Name1\nName=fenestrix_shop\n"_s
        << QStringList{u"Name=fenestrix_shop"_s};
    QTest::newRow("a database without the board's table")
        << u"CREATE DATABASE board_empty; CREATE USER 'board_empty'@'127.0.0.1' IDENTIFIED BY 'pw-Empty1';"
           "GRANT SELECT ON board_empty.* TO 'board_empty'@'127.0.0.1';"_s
        << u"User=board_empty\nPassword=pw-Empty1\nName=board_empty\n"_s
        << QStringList{u"has no table House_TblMessageBoard"_s, u"schema.sql"_s};
    QTest::newRow("nobody at the port")
        << QString() << u"User=nobody\nPassword=pw\nName=fenestrix\nPort=PORT\n"_s
        << QStringList{u"no database server answers at [Database] Host=127.0.0.1 Port=PORT"_s};
}

void AdminGuideTest::boardLogNamesTheCause()
{
    QFETCH(QString, accountSql);
    QFETCH(QString, settings);
    QFETCH(QStringList, logSays);
    const QString closedPort = QString::number(freePort());
    if (rootSql(u"SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='fenestrix'"_s) != u"1"_s)
        QVERIFY(!rootSql(u"CREATE DATABASE fenestrix; USE fenestrix; SELECT 'made'"_s).isEmpty());
    if (!accountSql.isEmpty())
        rootSql(accountSql);
    if (!settings.contains(u"Port="_s))
        settings += u"Port=%1\n"_s.arg(dbPort());
    settings.replace(u"PORT"_s, closedPort);

    QTemporaryDir dir;
    const QString config = dir.path() + u"/board.ini"_s;
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((u"[Database]\nHost=127.0.0.1\n"_s + settings + u"[Server]\nListen=127.0.0.1\nPort=0\n"_s).toUtf8());
    file.close();
    QProcess boardProcess;
    boardProcess.setProcessChannelMode(QProcess::MergedChannels);
    boardProcess.start(QCoreApplication::applicationDirPath() + u"/fenestrix-board"_s, {u"--config"_s, config});
    QVERIFY(boardProcess.waitForStarted(10000));
    QByteArray log;
    while (!log.contains("listening on") && boardProcess.waitForReadyRead(10000))
        log += boardProcess.readAll();
    const QRegularExpressionMatch address =
        QRegularExpression(u"listening on (http://\\S+)"_s).match(QString::fromUtf8(log));
    QVERIFY2(address.hasMatch(), log.constData());
    QCOMPARE(getPage(address.captured(1)).first, 503);
    boardProcess.terminate();
    QVERIFY(boardProcess.waitForFinished(10000));
    log += boardProcess.readAll();
    for (QString expected : std::as_const(logSays)) {
        expected.replace(u"PORT"_s, closedPort);
        QVERIFY2(QString::fromUtf8(log).contains(expected), qPrintable(expected + u"\nnot in:\n"_s + log));
    }
}

QTEST_GUILESS_MAIN(AdminGuideTest)
#include "tst_adminguide.moc"
