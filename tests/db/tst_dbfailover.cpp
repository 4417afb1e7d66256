// A session given several servers: it connects to the first that answers, reports a lost
// server like any failure and goes on with the next server at the next statement (a reading at
// once), without ever storing half a transaction. A single address connects again to its server.
#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include "support/windows.h"
#include "db/dbsession.h"
#include "support/testdatabase.h"

using namespace Qt::StringLiterals;

class DbFailoverTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void connectsToFirstServerThatAnswers_data();
    void connectsToFirstServerThatAnswers();
    void nothingAnswers();
    void lostServerFailsOneStatementThenNextServerServes();
    void singleAddressConnectsAgain();
    void transactionLostWithItsServerIsNeverCommitted();
    void failsOverToAnotherClusterNode();
    void survivesKilledClusterNode();
};

namespace {

/// A loopback port on which nothing listens.
int deadPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    return probe.serverPort();
}

QString entry(int port)
{
    return u"127.0.0.1:"_s + QString::number(port);
}

qint64 connectionId(DbSession &s)
{
    ResultSet rs;
    if (!s.Query(u"SELECT CONNECTION_ID() AS id"_s, &rs))
        return -1;
    return rs.integer(u"id"_s);
}

/// Ends `victim`'s connection from the fixture's session, as a server going away would.
bool killConnection(TestDatabase &db, DbSession &victim)
{
    const qint64 id = connectionId(victim);
    return id > 0 && db.exec(u"KILL "_s + QString::number(id));
}

} // namespace

void DbFailoverTest::connectsToFirstServerThatAnswers_data()
{
    QTest::addColumn<QString>("pattern"); // %D a dead port, %L the live server, %P the live port
    QTest::addColumn<int>("index");
    QTest::newRow("dead first") << u"%D,%L"_s << 1;
    QTest::newRow("live first") << u"%L,%D"_s << 0;
    QTest::newRow("blanks and an empty entry") << u" %D , ,%L "_s << 1;
    QTest::newRow("bare host takes the configured port") << u"%D,127.0.0.1"_s << 1;
}

void DbFailoverTest::connectsToFirstServerThatAnswers()
{
    QFETCH(QString, pattern);
    QFETCH(int, index);
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const TestServer &server = db.server();
    const QString address =
        QString(pattern).replace(u"%D"_s, entry(deadPort())).replace(u"%L"_s, entry(server.port));
    DbSession s;
    QVERIFY2(s.Connect(address, server.user, server.password, db.name(), server.port), qPrintable(s.LastDbError()));
    QCOMPARE(s.currentServerIndex(), index);
    ResultSet rs;
    QVERIFY(s.Query(u"SELECT DATABASE() AS d"_s, &rs));
    QCOMPARE(rs.text(u"d"_s), db.name());
}

void DbFailoverTest::nothingAnswers()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const TestServer &server = db.server();
    DbSession s;
    QVERIFY(!s.Connect(entry(deadPort()) + u',' + entry(deadPort()), server.user, server.password, db.name(),
                       server.port));
    QVERIFY(!s.isOpen());
    QVERIFY2(s.LastDbError().contains(u"connect"_s, Qt::CaseInsensitive), qPrintable(s.LastDbError()));
}

void DbFailoverTest::lostServerFailsOneStatementThenNextServerServes()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const TestServer &server = db.server();
    // The same server listed twice stands for two nodes: each entry is a connection of its own.
    DbSession s;
    QVERIFY(s.Connect(entry(server.port) + u',' + entry(server.port), server.user, server.password, db.name(),
                      server.port));
    const qint64 first = connectionId(s);
    QVERIFY(killConnection(db, s));

    QString error;
    QVERIFY(!s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('lost')"_s, nullptr, &error));
    QVERIFY2(!error.isEmpty(), "the lost server is reported with the library's text");
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblMessageBoard"_s), u"0"_s);

    QVERIFY2(s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('next')"_s), qPrintable(s.LastDbError()));
    QCOMPARE(s.currentServerIndex(), 1);
    const qint64 second = connectionId(s);
    QVERIFY(second > 0 && second != first);
    QCOMPARE(db.scalar(u"SELECT GROUP_CONCAT(cMessageText) FROM House_TblMessageBoard"_s), u"next"_s);
    // Escaping goes on by the same rules while the connection is replaced: the server's mode's.
    const bool noBackslashEscapes =
        db.scalar(u"SELECT FIND_IN_SET('NO_BACKSLASH_ESCAPES', @@SESSION.sql_mode) > 0"_s) == u"1"_s;
    QCOMPARE(s.noBackslashEscapes(), noBackslashEscapes);
    QCOMPARE(s.Quote(u"it's\\"_s), noBackslashEscapes ? u"'it''s\\'"_s : u"'it\\'s\\\\'"_s);

    // Round the list: losing the second server brings the first back; a reading is sent again
    // there at once instead of failing.
    QVERIFY(killConnection(db, s));
    QVERIFY2(s.Query(u"SELECT 1"_s), qPrintable(s.LastDbError()));
    QCOMPARE(s.currentServerIndex(), 0);
}

void DbFailoverTest::singleAddressConnectsAgain()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const TestServer &server = db.server();
    DbSession s;
    QVERIFY(s.Connect(server.host, server.user, server.password, db.name(), server.port));
    const qint64 first = connectionId(s);
    QVERIFY(killConnection(db, s));
    // A change is never sent twice: the one that met the loss fails, the next one connects again.
    QVERIFY(!s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('lost')"_s));
    QVERIFY(!s.LastDbError().isEmpty());
    QVERIFY2(s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('next')"_s), qPrintable(s.LastDbError()));
    QCOMPARE(db.scalar(u"SELECT GROUP_CONCAT(cMessageText) FROM House_TblMessageBoard"_s), u"next"_s);
    const qint64 second = connectionId(s);
    QVERIFY(second > 0 && second != first);
    QCOMPARE(s.currentServerIndex(), 0);
    // A reading that meets the loss is sent again on a new connection.
    QVERIFY(killConnection(db, s));
    QVERIFY2(s.Query(u"SELECT 1"_s), qPrintable(s.LastDbError()));
    QVERIFY(connectionId(s) != second);
}

void DbFailoverTest::transactionLostWithItsServerIsNeverCommitted()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const TestServer &server = db.server();
    DbSession s;
    QVERIFY(s.Connect(entry(server.port) + u',' + entry(server.port), server.user, server.password, db.name(),
                      server.port));
    const auto insert = [&s](const QString &text) {
        return s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('"_s + text + u"')"_s);
    };
    QVERIFY(s.Query(u"START TRANSACTION"_s));
    QVERIFY(insert(u"a"_s));
    QVERIFY(killConnection(db, s));
    QVERIFY(!insert(u"b"_s)); // the loss itself

    // The rest of the lost transaction is refused, its COMMIT above all.
    QVERIFY(!insert(u"c"_s));
    QCOMPARE(s.LastDbError(), DbSession::LostTransactionText());
    QVERIFY(!s.Query(u"COMMIT"_s));
    QCOMPARE(s.LastDbError(), DbSession::LostTransactionText());
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM House_TblMessageBoard"_s), u"0"_s);

    // ROLLBACK ends it; a new transaction on the next server then stores normally.
    QVERIFY(s.Query(u"ROLLBACK"_s));
    QVERIFY(s.Query(u"BEGIN"_s));
    QVERIFY(insert(u"d"_s));
    QVERIFY(s.Query(u"COMMIT"_s));
    QCOMPARE(db.scalar(u"SELECT GROUP_CONCAT(cMessageText) FROM House_TblMessageBoard"_s), u"d"_s);

    // A transaction started again (without ROLLBACK) after a loss is accepted as well.
    QVERIFY(s.Query(u"BEGIN"_s));
    QVERIFY(insert(u"e"_s));
    QVERIFY(killConnection(db, s));
    QVERIFY(!insert(u"f"_s));
    QVERIFY(s.Query(u"BEGIN"_s));
    QVERIFY(insert(u"g"_s));
    QVERIFY(s.Query(u"COMMIT"_s));
    QCOMPARE(db.scalar(u"SELECT GROUP_CONCAT(cMessageText ORDER BY cMessageText) FROM House_TblMessageBoard"_s), u"d,g"_s);
}

void DbFailoverTest::failsOverToAnotherClusterNode()
{
    // scripts/test.sh --cluster names the three nodes; against a single server there are none.
    const QString nodes = qEnvironmentVariable("FENESTRIX_TEST_CLUSTER_NODES");
    if (nodes.isEmpty())
        QSKIP("not run against a cluster");
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const TestServer &server = db.server();
    // Every node must have applied the database the fixture just made on node 1.
    for (const QString &node : nodes.split(u',')) {
        DbSession probe;
        const qsizetype colon = node.lastIndexOf(u':');
        bool connected = false;
        for (int attempt = 0; attempt < 50 && !connected; ++attempt) {
            connected = probe.Connect(node.left(colon), server.user, server.password, db.name(),
                                      node.mid(colon + 1).toInt());
            if (!connected)
                QTest::qWait(100);
        }
        QVERIFY2(connected, qPrintable(node));
    }
    DbSession s;
    QVERIFY(s.Connect(nodes, server.user, server.password, db.name(), server.port));
    ResultSet rs;
    QVERIFY(s.Query(u"SELECT @@wsrep_node_name AS n"_s, &rs));
    const QString firstNode = rs.text(u"n"_s);
    QVERIFY(s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('before')"_s));
    QVERIFY(killConnection(db, s));
    QVERIFY(!s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('lost')"_s));
    QVERIFY(s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('after')"_s));
    QVERIFY(s.Query(u"SELECT @@wsrep_node_name AS n, GROUP_CONCAT(cMessageText ORDER BY cNo) AS t "
                    u"FROM House_TblMessageBoard"_s,
                    &rs));
    QVERIFY(rs.text(u"n"_s) != firstNode);
    QCOMPARE(rs.text(u"t"_s), u"before,after"_s);
}

void DbFailoverTest::survivesKilledClusterNode()
{
    // Node 3 of the throw-away cluster is killed and brought back; the rest of the suite works on
    // node 1 meanwhile (its writers only wait while the cluster notices the loss).
    const QString clusterDir = qEnvironmentVariable("FENESTRIX_TEST_CLUSTER_DIR");
    const QStringList nodes = qEnvironmentVariable("FENESTRIX_TEST_CLUSTER_NODES").split(u',');
    if (clusterDir.isEmpty() || nodes.size() != 3)
        QSKIP("not run against a cluster");
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const TestServer &server = db.server();
    const auto cluster = [&](const QString &command) {
        QProcess p;
        p.start(u"bash"_s, {SourcePath(u"scripts/cluster.sh"_s), command, clusterDir, u"3"_s});
        return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // Node 3 may take a moment to apply the database the fixture just made on node 1.
    DbSession s;
    for (int attempt = 0; attempt < 50; ++attempt) {
        QVERIFY(s.Connect(nodes[2] + u',' + nodes[0], server.user, server.password, db.name(), server.port));
        if (s.currentServerIndex() == 0)
            break;
        QTest::qWait(100);
    }
    QCOMPARE(s.currentServerIndex(), 0);
    ResultSet rs;
    QVERIFY(s.Query(u"SELECT @@wsrep_node_name AS n"_s, &rs));
    QCOMPARE(rs.text(u"n"_s), u"node3"_s);
    QVERIFY(s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('on node 3')"_s));
    QVERIFY(cluster(u"kill"_s));
    QString error;
    QVERIFY(!s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('lost')"_s, nullptr, &error));
    QVERIFY2(!error.isEmpty(), "the lost node is reported");
    QVERIFY2(s.Query(u"INSERT INTO House_TblMessageBoard (cMessageText) VALUES ('on node 1')"_s),
             qPrintable(s.LastDbError()));
    QCOMPARE(s.currentServerIndex(), 1);
    QCOMPARE(db.scalar(u"SELECT GROUP_CONCAT(cMessageText ORDER BY cNo) FROM House_TblMessageBoard"_s),
             u"on node 3,on node 1"_s);
    QVERIFY2(cluster(u"rejoin"_s), "node 3 rejoins the cluster");
}

QTEST_GUILESS_MAIN(DbFailoverTest)
#include "tst_dbfailover.moc"
