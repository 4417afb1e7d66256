// scripts/backup.sh and scripts/restore.sh against the test server: a dump taken while a
// workstation stores 1 000 order lines holds exactly the rows committed up to its moment, and
// loads into a new database; an existing database is never overwritten unless asked.
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QDir>
#include <QFile>
#include <QProcess>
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

} // namespace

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
                         + u".House_TblOrderInfo (cOrderId,cItemId,cItemName) VALUES ('SD-BK-2','TR-1','后来')"_s));
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM "_s + restored + u".House_TblOrderInfoSearch WHERE cSearchText LIKE '%TR-1后来%'"_s),
             u"1"_s);
    // ... and its per-order sums.
    QVERIFY(db.adminExec(u"INSERT INTO "_s + restored
                         + u".House_TblOrderInfo (cOrderId,cItemName,cItemNum) VALUES ('SD-BK-9','后来',5)"_s));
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

    // The running database itself: refused, nothing changed.
    QVERIFY(db.exec(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('after the dump')"_s));
    const ScriptRun refused =
        runScript(u"restore.sh"_s, {u"--config"_s, config, u"--file"_s, dump, u"--database"_s, db.name()});
    QCOMPARE(refused.exitCode, 3);
    QVERIFY2(refused.output.contains(u"exists"_s), qPrintable(refused.output));
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblMessageBoard"_s), u"1"_s);

    // A name that would change the statement is refused before anything runs.
    const ScriptRun badName = runScript(
        u"restore.sh"_s, {u"--config"_s, config, u"--file"_s, dump, u"--database"_s, u"x`; DROP DATABASE y"_s});
    QCOMPARE(badName.exitCode, 2);

    // Asked to replace: the database is the dump's again.
    const ScriptRun replaced = runScript(
        u"restore.sh"_s, {u"--config"_s, config, u"--file"_s, dump, u"--database"_s, db.name(), u"--replace"_s});
    QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.output));
    QVERIFY(db.exec(u"USE "_s + db.name()));
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblMessageBoard"_s), u"0"_s);
    QCOMPARE(db.scalar(u"SELECT cOrderId FROM House_TblOrderId"_s), u"SD-BK-3"_s);

    // A damaged dump loads nothing and leaves no database behind.
    QFile damaged(dir.filePath(u"damaged.sql.gz"_s));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    QFile whole(dump);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    damaged.write(whole.read(whole.size() / 2));
    damaged.close();
    const QString other = db.name() + u"_d"_s;
    const auto dropOther = qScopeGuard([&] { db.adminExec(u"DROP DATABASE IF EXISTS "_s + other); });
    const ScriptRun failed =
        runScript(u"restore.sh"_s, {u"--config"_s, config, u"--file"_s, damaged.fileName(), u"--database"_s, other});
    QVERIFY(failed.exitCode != 0);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='"_s + other + u"'"_s),
             u"0"_s);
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
