// scripts/backup.sh and scripts/restore.sh against the test server: a dump taken while a
// workstation stores 1 000 order lines holds exactly the rows committed up to its moment, and
// loads into a new database; an existing database is never overwritten unless asked; replacing
// swaps the dump's tables and triggers in, and a damaged or foreign dump changes nothing.
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "db/dbsession.h"
#include "support/seed.h"
#include "support/stationrun.h"
#include "support/testdatabase.h"
#include "support/windows.h"

using namespace Qt::StringLiterals;

class BackupRestoreTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void dumpTakenDuringASubmissionRestoresItsMoment();
    void restoreNeverOverwritesUnlessAsked();
    void replaceSwapsTheDumpIn();
    void damagedDumpChangesNothing_data();
    void damagedDumpChangesNothing();
    void keepsTheNewestDumps();
};

namespace {

/// A client option file with the administrating account (mode 0600): no password on a command line.
QString writeClientConfig(const QTemporaryDir &dir, const TestServer &server)
{
    const QString path = dir.filePath(u"client.cnf"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write((u"[client]\nhost="_s + server.host + u"\nport="_s + QString::number(server.port) + u"\nuser="_s
                + server.adminUser + u"\npassword="_s + server.adminPassword + u"\n"_s)
                   .toUtf8());
    return path;
}

struct ScriptRun
{
    int exitCode = -1;
    QString output;
};

ScriptRun runScript(const QString &script, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(u"bash"_s, QStringList{SourcePath(u"scripts/"_s + script)} + arguments);
    ScriptRun run;
    if (p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit)
        run.exitCode = p.exitCode();
    run.output = QString::fromUtf8(p.readAll()).trimmed();
    return run;
}

/// Every table of the database, by name.
QStringList tablesOf(TestDatabase &db)
{
    ResultSet rs;
    QStringList names;
    if (!db.session().Query(u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA='"_s + db.name()
                                + u"' ORDER BY TABLE_NAME"_s,
                            &rs))
        return names;
    for (quint64 i = 0; i < rs.RowCount(); ++i, rs.NextRow())
        names << rs.text(u"TABLE_NAME"_s);
    return names;
}

/// Row count and a checksum over every column of the rows of `schema`.`table` that match `where`.
QString fingerprint(TestDatabase &db, const QString &schema, const QString &table, const QString &where)
{
    ResultSet columns;
    if (!db.session().Query(u"SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='"_s + db.name()
                                + u"' AND TABLE_NAME='"_s + table + u"' ORDER BY ORDINAL_POSITION"_s,
                            &columns))
        return u"<no columns>"_s;
    QStringList cells;
    for (quint64 i = 0; i < columns.RowCount(); ++i, columns.NextRow())
        cells << u"IFNULL(HEX(`"_s + columns.text(u"COLUMN_NAME"_s) + u"`),'-')"_s;
    return db.scalar(u"SELECT CONCAT(COUNT(*), ':', IFNULL(BIT_XOR(CRC32(CONCAT_WS('|',"_s + cells.join(u',')
                     + u"))),0)) FROM `"_s + schema + u"`.`"_s + table + u"` WHERE "_s + where);
}


/// A session of the administrating account, which sees every database and trigger.
bool connectAdmin(DbSession &admin, const TestServer &server, const QString &database)
{
    return admin.Connect(server.host, server.adminUser, server.adminPassword, database, server.port);
}

QString adminScalar(DbSession &admin, const QString &sql)
{
    ResultSet rs;
    if (!admin.Query(sql, &rs) || rs.RowCount() == 0)
        return u"<failed>"_s;
    return rs.textAt(0);
}

/// What a restore may change in `schema`, a line each: every table with its row count and a
/// checksum over every column of its rows, and every trigger with its table, event, order and body.
QString databaseState(DbSession &admin, const QString &schema)
{
    ResultSet tables;
    if (!admin.Query(u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA='"_s + schema
                         + u"' ORDER BY TABLE_NAME"_s,
                     &tables))
        return u"<no tables>"_s;
    QStringList names;
    for (quint64 i = 0; i < tables.RowCount(); ++i, tables.NextRow())
        names << tables.textAt(0);
    QStringList lines;
    for (const QString &table : names) {
        ResultSet columns;
        if (!admin.Query(u"SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='"_s + schema
                             + u"' AND TABLE_NAME='"_s + table + u"' ORDER BY ORDINAL_POSITION"_s,
                         &columns))
            return u"<no columns>"_s;
        QStringList cells;
        for (quint64 i = 0; i < columns.RowCount(); ++i, columns.NextRow())
            cells << u"IFNULL(HEX(`"_s + columns.textAt(0) + u"`),'-')"_s;
        lines << table + u' '
                     + adminScalar(admin, u"SELECT CONCAT(COUNT(*), ':', IFNULL(BIT_XOR(CRC32(CONCAT_WS('|',"_s
                                              + cells.join(u',') + u"))),0)) FROM `"_s + schema + u"`.`"_s + table
                                              + u"`"_s);
    }
    ResultSet triggers;
    if (!admin.Query(u"SELECT CONCAT_WS(' ', TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, "
                     u"ACTION_ORDER, MD5(ACTION_STATEMENT)) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA='"_s
                         + schema + u"' ORDER BY TRIGGER_NAME"_s,
                     &triggers))
        return u"<no triggers>"_s;
    for (quint64 i = 0; i < triggers.RowCount(); ++i, triggers.NextRow())
        lines << triggers.textAt(0);
    return lines.join(u'\n');
}

/// The databases whose names start with `name` and "_": a restore's scratch databases.
QString databasesAfter(DbSession &admin, const QString &name)
{
    return adminScalar(admin, u"SELECT IFNULL(GROUP_CONCAT(SCHEMA_NAME ORDER BY SCHEMA_NAME), '') FROM "
                              u"information_schema.SCHEMATA WHERE LOCATE('"_s
                                  + name + u"_', SCHEMA_NAME) = 1"_s);
}

QByteArray gzipTool(const QStringList &arguments, const QByteArray &input)
{
    QProcess p;
    p.start(u"gzip"_s, arguments);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

QByteArray gzipped(const QByteArray &text) { return gzipTool({u"-c"_s}, text); }
QByteArray gunzipped(const QByteArray &data) { return gzipTool({u"-dc"_s}, data); }

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

enum class Damage {
    CutGzip,
    CutInAStatement,
    CutAtALine,
    CutBetweenTables,
    CutBetweenTablesLastLineKept,
    NoSql,
    NoSqlEndingLikeADump,
    BrokenStatementInside,
    WithoutTriggers,
    OtherProgram,
    ChoosesTheDatabase,
    EmptyFile,
    EmptyGzip,
};

/// Where `marker` starts in the dump text, table names compared as a server with lower-case
/// table names writes them; -1 when it is missing.
qsizetype placeOf(const QByteArray &text, const QByteArray &marker, qsizetype from = 0)
{
    return text.toLower().indexOf(marker.toLower(), from);
}

/// The dump text up to (not including) `marker`, or empty when the marker is missing.
QByteArray upTo(const QByteArray &text, const QByteArray &marker, qsizetype extra = 0)
{
    const qsizetype at = placeOf(text, marker);
    return at < 0 ? QByteArray() : text.left(at + extra);
}

/// The file a damage makes of a good dump (`dumpGz`, its text `text`). `otherGz` is a complete dump
/// of another program's database; `live` the database the restore is pointed at.
QByteArray damagedFile(Damage damage, const QByteArray &dumpGz, const QByteArray &text, const QByteArray &otherGz,
                       const QString &live)
{
    const QByteArray lastLine = text.mid(text.lastIndexOf("\n-- Dump completed") + 1);
    switch (damage) {
    case Damage::CutGzip:
        return dumpGz.left(dumpGz.size() / 2);
    case Damage::CutInAStatement:
        return gzipped(upTo(text, "INSERT INTO `House_TblOrderInfo` VALUES", 60));
    case Damage::CutAtALine: {
        // After the first line of a statement that spans several.
        const qsizetype at = placeOf(text, "CREATE TABLE `House_TblOrderInfo`");
        return at < 0 ? QByteArray() : gzipped(text.left(text.indexOf('\n', at) + 1));
    }
    case Damage::CutBetweenTables:
        return gzipped(upTo(text, "-- Table structure for table `House_TblOrderInfo`"));
    case Damage::CutBetweenTablesLastLineKept:
        return gzipped(upTo(text, "-- Table structure for table `House_TblOrderInfo`") + lastLine);
    case Damage::NoSql:
        return gzipped("这不是数据库转储。\nJust a letter.\n");
    case Damage::NoSqlEndingLikeADump:
        return gzipped("这不是数据库转储。\nJust a letter.\n" + lastLine);
    case Damage::BrokenStatementInside: {
        const QByteArray marker = "INSERT INTO `House_TblOrderId` VALUES";
        const qsizetype at = placeOf(text, marker);
        return at < 0 ? QByteArray() : gzipped(QByteArray(text).insert(at + marker.size(), " ("));
    }
    case Damage::WithoutTriggers: {
        QByteArray stripped = text;
        qsizetype at = 0;
        while ((at = stripped.indexOf("\nDELIMITER ;;\n")) >= 0) {
            const qsizetype end = stripped.indexOf("\nDELIMITER ;\n", at);
            if (end < 0)
                return {};
            stripped.remove(at, end - at);
        }
        return stripped == text ? QByteArray() : gzipped(stripped);
    }
    case Damage::OtherProgram:
        return otherGz;
    case Damage::ChoosesTheDatabase: {
        // What a dump of several databases (mariadb-dump --databases) says before its tables: loaded
        // as it is, it would drop and refill the running database's tables itself.
        const qsizetype firstTable = text.indexOf("-- Table structure");
        if (firstTable < 0)
            return {};
        QByteArray named = text;
        named.insert(firstTable, "USE `" + live.toUtf8() + "`;\n");
        return gzipped(named);
    }
    case Damage::EmptyFile:
        return QByteArray("");
    case Damage::EmptyGzip:
        return gzipped({});
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Damage)

void BackupRestoreTest::dumpTakenDuringASubmissionRestoresItsMoment()
{
    constexpr int Lines = 1000;
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const AppContext seeded = Seed::LoggedIn(db, 2);
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-BK-1"_s}));
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-BK-2"_s, .text = u"它's \\ 😀"_s}));
    QVERIFY(db.exec(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('早班<br />注意')"_s));
    QTemporaryDir dir;
    const QString config = writeClientConfig(dir, db.server());
    QVERIFY(!config.isEmpty());

    // The workstation stores its lines on a connection of its own, on a thread of its own; the
    // dump starts after line 300, and line 600 waits until it is written, so the dump's moment
    // falls inside the run.
    DbSession station;
    const TestServer &server = db.server();
    QVERIFY(station.Connect(server.host, server.user, server.password, db.name(), server.port));
    AppContext ctx = seeded;
    ctx.db = &station;
    std::mutex mutex;
    std::condition_variable changed;
    bool dumpMayStart = false;
    bool dumpWritten = false;
    StationReport report;
    std::thread worker([&] {
        report = SubmitOnThisThread(ctx, u"SD-BK-1"_s, StationGridRows(Lines, u"BK-"_s), [&](int row) {
            std::unique_lock lock(mutex);
            if (row == 300) {
                dumpMayStart = true;
                changed.notify_all();
            } else if (row == 600) {
                changed.wait_for(lock, std::chrono::minutes(3), [&] { return dumpWritten; });
            }
        });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::minutes(3), [&] { return dumpMayStart; });
    }
    const ScriptRun backup =
        runScript(u"backup.sh"_s, {u"--config"_s, config, u"--database"_s, db.name(), u"--dir"_s, dir.filePath(u"dumps"_s)});
    {
        std::lock_guard lock(mutex);
        dumpWritten = true;
        changed.notify_all();
    }
    worker.join();
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.output));
    QVERIFY(report.finished);
    QCOMPARE(report.summary.succeeded, Lines);
    const QString dump = backup.output.section(u'\n', -1);
    QVERIFY2(dump.startsWith(dir.filePath(u"dumps/"_s) + db.name() + u"-"_s) && dump.endsWith(u".sql.gz"_s),
             qPrintable(dump));
    QVERIFY(QFile::exists(dump));
    QVERIFY(!QFile::exists(dump + u".part"_s));

    const QString restored = db.name() + u"_r"_s;
    const QString reader = u" TO '"_s + server.user + u"'@'"_s + server.host + u"'"_s;
    const auto dropRestored = qScopeGuard([&] {
        db.adminExec(u"DROP DATABASE IF EXISTS "_s + restored);
        if (server.separateAdmin())
            db.adminExec(u"REVOKE SELECT ON "_s + restored + u".*"_s + QString(reader).replace(u" TO "_s, u" FROM "_s));
    });
    const ScriptRun restore =
        runScript(u"restore.sh"_s, {u"--config"_s, config, u"--file"_s, dump, u"--database"_s, restored});
    QVERIFY2(restore.exitCode == 0, qPrintable(restore.output));
    // The checks read both databases through the test's own connection.
    if (server.separateAdmin())
        QVERIFY(db.adminExec(u"GRANT SELECT ON "_s + restored + u".*"_s + reader));

    // The dump's moment: the newest line it holds. Every table holds exactly the rows the
    // running database held then; the lines after it came later.
    const QString point = db.scalar(u"SELECT IFNULL(MAX(cNo),0) FROM "_s + restored + u".House_TblOrderInfo"_s);
    const int linesAtPoint = db.scalar(u"SELECT COUNT(*) FROM "_s + restored + u".House_TblOrderInfo"_s).toInt();
    QVERIFY2(linesAtPoint >= 300 && linesAtPoint <= 600, qPrintable(QString::number(linesAtPoint)));
    const QStringList tables = tablesOf(db);
    QCOMPARE(tables.size(), 10);
    // The lines, and the search rows and per-order sums their triggers write, grew during the run.
    const QString sums = db.tableName(u"House_TblOrderOpen"_s);
    const QStringList grown = {db.tableName(u"House_TblOrderInfo"_s), db.tableName(u"House_TblOrderInfoSearch"_s), sums};
    const auto grew = [&](const QString &table) { return grown.contains(table); };
    // The sums the dump holds are those of the lines it holds.
    const QString sumsDisagreeing =
        u"SELECT COUNT(*) FROM (SELECT cOrderId, SUM(GREATEST(cItemNum+cAttachNum-cToNum,0)) n, "
        u"SUM(cItemNum+cAttachNum>cToNum) a, SUM(cToNum>cItemNum+cAttachNum) b FROM %1.House_TblOrderInfo "
        u"GROUP BY cOrderId) c LEFT JOIN %1.House_TblOrderOpen s ON s.cOrderId=c.cOrderId "
        u"WHERE NOT (s.cOpenNum<=>c.n AND s.cOpenLines<=>c.a AND s.cOverLines<=>c.b)"_s.arg(restored);
    QCOMPARE(db.scalar(sumsDisagreeing), u"0"_s);
    for (const QString &table : tables) {
        if (table == sums)
            continue;
        const QString where = grew(table) ? u"cNo <= "_s + point : u"1"_s;
        QCOMPARE(fingerprint(db, restored, table, where), fingerprint(db, db.name(), table, where));
    }
    // The server's own checksum agrees for the tables the run did not add to.
    for (const QString &table : tables) {
        if (grew(table))
            continue;
        ResultSet a, b;
        QVERIFY(db.session().Query(u"CHECKSUM TABLE "_s + restored + u"."_s + table, &a));
        QVERIFY(db.session().Query(u"CHECKSUM TABLE "_s + db.name() + u"."_s + table, &b));
        QCOMPARE(a.text(u"Checksum"_s), b.text(u"Checksum"_s));
    }
    // The triggers came with the dump, so the restored database goes on filling its search table.
    QVERIFY(db.adminExec(u"INSERT INTO "_s + restored
                         + u".House_TblOrderInfo (cOrderId,cItemId,cItemName,cText) VALUES ('SD-BK-2','TR-1','后来','')"_s));
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM "_s + restored + u".House_TblOrderInfoSearch WHERE cSearchText LIKE '%TR-1后来%'"_s),
             u"1"_s);
    // ... and its per-order sums.
    QVERIFY(db.adminExec(u"INSERT INTO "_s + restored
                         + u".House_TblOrderInfo (cOrderId,cItemName,cItemNum,cItemId,cText) VALUES ('SD-BK-9','后来',5,'','')"_s));
    QCOMPARE(db.scalar(u"SELECT cOpenNum FROM "_s + restored + u".House_TblOrderOpen WHERE cOrderId='SD-BK-9'"_s),
             u"5"_s);
    QCOMPARE(db.scalar(sumsDisagreeing), u"0"_s);
    QCOMPARE(db.scalar(u"SELECT cText FROM "_s + restored + u".House_TblOrderId WHERE cOrderId='SD-BK-2'"_s),
             u"它's \\ 😀"_s);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfo"_s), QString::number(Lines));
}

void BackupRestoreTest::restoreNeverOverwritesUnlessAsked()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-BK-3"_s}));
    QTemporaryDir dir;
    const QString config = writeClientConfig(dir, db.server());
    const ScriptRun backup =
        runScript(u"backup.sh"_s, {u"--config"_s, config, u"--database"_s, db.name(), u"--dir"_s, dir.path()});
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.output));
    const QString dump = backup.output.section(u'\n', -1);
    DbSession admin;
    QVERIFY(connectAdmin(admin, db.server(), db.name()));

    // The running database itself: refused, nothing changed.
    QVERIFY(db.exec(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('after the dump')"_s));
    const QString before = databaseState(admin, db.name());
    const ScriptRun refused =
        runScript(u"restore.sh"_s, {u"--config"_s, config, u"--file"_s, dump, u"--database"_s, db.name()});
    QCOMPARE(refused.exitCode, 3);
    QVERIFY2(refused.output.contains(u"已存在"_s), qPrintable(refused.output));
    QCOMPARE(databaseState(admin, db.name()), before);
    QCOMPARE(databasesAfter(admin, db.name()), QString());

    // A name that would change the statement is refused before anything runs.
    const ScriptRun badName = runScript(
        u"restore.sh"_s, {u"--config"_s, config, u"--file"_s, dump, u"--database"_s, u"x`; DROP DATABASE y"_s});
    QCOMPARE(badName.exitCode, 2);
}

void BackupRestoreTest::replaceSwapsTheDumpIn()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-BK-3"_s}));
    const qint64 first = Seed::AddLine(db, {.number = u"SD-BK-3"_s, .name = u"窗框"_s, .code = u"GC60"_s, .itemNum = 5});
    QVERIFY(first);
    QVERIFY(Seed::AddLine(db, {.number = u"SD-BK-3"_s, .name = u"玻璃"_s, .itemNum = 2}));
    QVERIFY(db.exec(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('早班')"_s));
    QTemporaryDir dir;
    const QString config = writeClientConfig(dir, db.server());
    const ScriptRun backup =
        runScript(u"backup.sh"_s, {u"--config"_s, config, u"--database"_s, db.name(), u"--dir"_s, dir.path()});
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.output));
    const QString dump = backup.output.section(u'\n', -1);
    DbSession admin;
    QVERIFY(connectAdmin(admin, db.server(), db.name()));
    const QString atDump = databaseState(admin, db.name());

    // The database moves on: rows added and deleted, and a table the dump does not have.
    QVERIFY(db.exec(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('after the dump')"_s));
    QVERIFY(db.exec(u"DELETE FROM House_TblOrderInfo WHERE cNo="_s + QString::number(first)));
    QVERIFY(Seed::AddLine(db, {.number = u"SD-BK-3"_s, .name = u"五金"_s, .itemNum = 9}));
    QVERIFY(db.adminExec(u"CREATE TABLE House_TblScratchpad (cNo INT PRIMARY KEY)"_s));
    QVERIFY(databaseState(admin, db.name()) != atDump);

    const ScriptRun replaced = runScript(
        u"restore.sh"_s, {u"--config"_s, config, u"--file"_s, dump, u"--database"_s, db.name(), u"--replace"_s});
    QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.output));
    // The row counts it read back from the loaded tables.
    for (const QString &count : {u"House_TblOrderInfo +2 行"_s, u"House_TblMessageBoard +1 行"_s})
        QVERIFY2(replaced.output.contains(QRegularExpression(count, QRegularExpression::CaseInsensitiveOption)),
                 qPrintable(replaced.output));
    // Exactly the dump's tables, rows and triggers; the old tables and the scratch databases are gone.
    QCOMPARE(databaseState(admin, db.name()), atDump);
    QCOMPARE(databasesAfter(admin, db.name()), QString());

    // The workstation's connection, open since before the restore, goes on: its rights name the
    // database and its tables, and the triggers fill the search table and the sums again.
    QVERIFY(db.exec(u"INSERT INTO House_TblOrderInfo (cOrderId,cItemId,cItemName,cItemNum,cText) VALUES "
                    u"('SD-BK-3','TR-2','后来',7,'')"_s));
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblOrderInfoSearch WHERE cSearchText LIKE '%TR-2后来%'"_s), u"1"_s);
    QCOMPARE(db.scalar(u"SELECT cOpenNum FROM House_TblOrderOpen WHERE cOrderId='SD-BK-3'"_s), u"14"_s);
    QVERIFY(db.exec(u"UPDATE House_TblOrderInfo SET cToNum=5 WHERE cNo="_s + QString::number(first)));
    QCOMPARE(db.scalar(u"SELECT cOpenNum FROM House_TblOrderOpen WHERE cOrderId='SD-BK-3'"_s), u"9"_s);
    QVERIFY(db.exec(u"ALTER TABLE House_TblOrderId AUTO_INCREMENT=100"_s));
}

void BackupRestoreTest::damagedDumpChangesNothing_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("gzip cut short") << Damage::CutGzip << 4;
    QTest::newRow("cut inside a statement, compressed again") << Damage::CutInAStatement << 5;
    QTest::newRow("cut at a line inside a statement") << Damage::CutAtALine << 5;
    QTest::newRow("cut between two tables") << Damage::CutBetweenTables << 5;
    QTest::newRow("cut between two tables, last line kept") << Damage::CutBetweenTablesLastLineKept << 8;
    QTest::newRow("gzip of text that is no SQL") << Damage::NoSql << 5;
    QTest::newRow("no SQL, ending like a dump") << Damage::NoSqlEndingLikeADump << 7;
    QTest::newRow("a statement broken inside") << Damage::BrokenStatementInside << 7;
    QTest::newRow("without its triggers") << Damage::WithoutTriggers << 8;
    QTest::newRow("another program's database") << Damage::OtherProgram << 8;
    QTest::newRow("chooses the running database") << Damage::ChoosesTheDatabase << 6;
    QTest::newRow("empty file") << Damage::EmptyFile << 4;
    QTest::newRow("empty gzip") << Damage::EmptyGzip << 5;
}

void BackupRestoreTest::damagedDumpChangesNothing()
{
    QFETCH(Damage, damage);
    QFETCH(int, exitCode);
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QVERIFY(Seed::AddOrder(db, {.number = u"SD-BK-4"_s}));
    for (int i = 0; i < 3; ++i)
        QVERIFY(Seed::AddLine(db, {.number = u"SD-BK-4"_s, .name = u"窗扇"_s, .itemNum = 3 + i}));
    QTemporaryDir dir;
    const QString config = writeClientConfig(dir, db.server());
    const ScriptRun backup =
        runScript(u"backup.sh"_s, {u"--config"_s, config, u"--database"_s, db.name(), u"--dir"_s, dir.path()});
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.output));
    const QByteArray dumpGz = fileBytes(backup.output.section(u'\n', -1));
    const QByteArray text = gunzipped(dumpGz);
    QVERIFY(text.endsWith("\n") && text.contains("\n-- Dump completed"));
    DbSession admin;
    QVERIFY(connectAdmin(admin, db.server(), db.name()));

    QByteArray otherGz;
    if (damage == Damage::OtherProgram) {
        const QString other = db.name() + u"_other"_s;
        QVERIFY(db.adminExec(u"CREATE DATABASE "_s + other));
        const auto dropOther = qScopeGuard([&] { db.adminExec(u"DROP DATABASE IF EXISTS "_s + other); });
        QVERIFY(db.adminExec(u"CREATE TABLE "_s + other + u".invoices (id INT PRIMARY KEY, total DECIMAL(10,2))"_s));
        QVERIFY(db.adminExec(u"INSERT INTO "_s + other + u".invoices VALUES (1, 9.50)"_s));
        const ScriptRun otherBackup = runScript(
            u"backup.sh"_s, {u"--config"_s, config, u"--database"_s, other, u"--dir"_s, dir.filePath(u"other"_s)});
        QVERIFY2(otherBackup.exitCode == 0, qPrintable(otherBackup.output));
        otherGz = fileBytes(otherBackup.output.section(u'\n', -1));
    }
    const QByteArray damaged = damagedFile(damage, dumpGz, text, otherGz, db.name());
    QVERIFY(!damaged.isEmpty() || damage == Damage::EmptyFile);
    const QString path = dir.filePath(u"damaged.sql.gz"_s);
    QVERIFY(writeFile(path, damaged));

    // The database has moved on since the dump, so a restore that did anything would show.
    QVERIFY(db.exec(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('after the dump')"_s));
    QVERIFY(db.exec(u"UPDATE House_TblOrderInfo SET cToNum=1"_s));
    const QString before = databaseState(admin, db.name());

    const ScriptRun replaced = runScript(
        u"restore.sh"_s, {u"--config"_s, config, u"--file"_s, path, u"--database"_s, db.name(), u"--replace"_s});
    QCOMPARE(databaseState(admin, db.name()), before);
    QCOMPARE(databasesAfter(admin, db.name()), QString());
    QCOMPARE(replaced.exitCode, exitCode);
    QVERIFY2(replaced.output.contains(u"未做任何改动"_s), qPrintable(replaced.output));

    // Under a new name: refused alike, and no database of that name or any scratch one is left.
    const QString fresh = db.name() + u"_fresh"_s;
    const auto dropFresh = qScopeGuard([&] { db.adminExec(u"DROP DATABASE IF EXISTS "_s + fresh); });
    const ScriptRun created =
        runScript(u"restore.sh"_s, {u"--config"_s, config, u"--file"_s, path, u"--database"_s, fresh});
    QCOMPARE(databasesAfter(admin, db.name()), QString());
    QCOMPARE(created.exitCode, exitCode);
}

void BackupRestoreTest::keepsTheNewestDumps()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    QTemporaryDir dir;
    const QString config = writeClientConfig(dir, db.server());
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        const ScriptRun backup = runScript(u"backup.sh"_s, {u"--config"_s, config, u"--database"_s, db.name(),
                                                           u"--dir"_s, dir.path(), u"--keep"_s, u"2"_s});
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.output));
        made << QFileInfo(backup.output.section(u'\n', -1)).fileName();
    }
    QStringList kept = QDir(dir.path()).entryList({u"*.sql.gz"_s}, QDir::Files, QDir::Name);
    QCOMPARE(kept, made.mid(1));
    // A dump of a database that does not exist fails and leaves nothing.
    const ScriptRun missing = runScript(u"backup.sh"_s, {u"--config"_s, config, u"--database"_s, u"fx_missing_db"_s,
                                                        u"--dir"_s, dir.path()});
    QVERIFY(missing.exitCode != 0);
    QCOMPARE(QDir(dir.path()).entryList({u"fx_missing_db*"_s}, QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(BackupRestoreTest)
#include "tst_backuprestore.moc"
