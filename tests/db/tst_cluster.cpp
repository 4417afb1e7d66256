// Two workstations on two nodes of a Galera cluster (scripts/test.sh --cluster): the unique order
// number still refuses a second equal number, whether the second station writes after the first
// or at the same moment, and what one node stores every node reads, the per-order sums that the
// lines' triggers keep included.
#include <QTest>

#include "support/windows.h"
#include "db/dbsession.h"
#include "db/sql.h"
#include "support/testdatabase.h"

using namespace Qt::StringLiterals;

class ClusterTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Without a cluster the whole program is skipped (ctest reports it so).
        if (qEnvironmentVariable("FENESTRIX_TEST_CLUSTER_NODES").split(u',', Qt::SkipEmptyParts).size() != 3)
            QSKIP("not run against a cluster");
    }
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void equalOrderNumbersFromTwoNodes_data();
    void equalOrderNumbersFromTwoNodes();
    void lineSumsAgreeOnEveryNode();
};

namespace {

/// Connects to one node ("host:port") as a workstation configured with that node alone.
bool connectTo(DbSession &s, const QString &node, const TestServer &server, const QString &database)
{
    const qsizetype colon = node.lastIndexOf(u':');
    // A node may take a moment to apply the database the fixture just made on node 1.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (s.Connect(node.left(colon), server.user, server.password, database, node.mid(colon + 1).toInt()))
            return true;
        QTest::qWait(100);
    }
    return false;
}

QString insertOrder(DbSession &s, const QString &number, const QString &project)
{
    return Sql(s,
               u"INSERT INTO House_TblOrderId (cOrderId,cProjectName,cProductName,cManufactor,cStatus,cContacts,"
               u"cAddress,cColor,cHandle,cMakePeople,cText) VALUES (%1,%2,'','','','','','','','','');"_s,
               {number, project});
}

} // namespace

void ClusterTest::equalOrderNumbersFromTwoNodes_data()
{
    QTest::addColumn<bool>("together");
    QTest::newRow("one after the other") << false;
    QTest::newRow("both open at once") << true;
}

void ClusterTest::equalOrderNumbersFromTwoNodes()
{
    QFETCH(bool, together);
    const QStringList nodes = qEnvironmentVariable("FENESTRIX_TEST_CLUSTER_NODES").split(u',', Qt::SkipEmptyParts);
    if (nodes.size() != 3)
        QSKIP("not run against a cluster");
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const TestServer &server = db.server();
    DbSession a, b;
    QVERIFY(connectTo(a, nodes[0], server, db.name()));
    QVERIFY(connectTo(b, nodes[1], server, db.name()));
    ResultSet rs;
    // The second node must see the database the fixture made on the first before it is used.
    QVERIFY(b.Query(u"SET SESSION wsrep_sync_wait=1"_s));

    QString errorB;
    if (!together) {
        QVERIFY(a.Query(insertOrder(a, u"SD-GAL-1"_s, u"甲站"_s)));
        QVERIFY(!b.Query(insertOrder(b, u"SD-GAL-1"_s, u"乙站"_s), nullptr, &errorB));
        QVERIFY2(errorB.contains(u"Duplicate entry"_s) || errorB.contains(u"Deadlock"_s), qPrintable(errorB));
    } else {
        QVERIFY(a.Query(u"START TRANSACTION"_s));
        QVERIFY(b.Query(u"START TRANSACTION"_s));
        QVERIFY(a.Query(insertOrder(a, u"SD-GAL-1"_s, u"甲站"_s)));
        QVERIFY(b.Query(insertOrder(b, u"SD-GAL-1"_s, u"乙站"_s))); // each node sees only its own row
        QVERIFY(a.Query(u"COMMIT"_s));
        // The cluster's certification refuses the later commit as a deadlock.
        QVERIFY(!b.Query(u"COMMIT"_s, nullptr, &errorB));
        QVERIFY2(errorB.contains(u"Deadlock"_s), qPrintable(errorB));
        QVERIFY(b.Query(u"ROLLBACK"_s));
    }

    // Both stations' nodes read the one row (node 3 is left to the node-kill test of tst_dbfailover).
    for (const QString &node : nodes.mid(0, 2)) {
        DbSession reader;
        QVERIFY2(connectTo(reader, node, server, db.name()), qPrintable(reader.LastDbError()));
        QVERIFY(reader.Query(u"SET SESSION wsrep_sync_wait=1"_s));
        QVERIFY(reader.Query(u"SELECT COUNT(*) AS n, MAX(cProjectName) AS p FROM House_TblOrderId "
                             u"WHERE cOrderId='SD-GAL-1'"_s,
                             &rs));
        QCOMPARE(rs.integer(u"n"_s), 1);
        QCOMPARE(rs.text(u"p"_s), u"甲站"_s);
    }
}

void ClusterTest::lineSumsAgreeOnEveryNode()
{
    const QStringList nodes = qEnvironmentVariable("FENESTRIX_TEST_CLUSTER_NODES").split(u',', Qt::SkipEmptyParts);
    if (nodes.size() != 3)
        QSKIP("not run against a cluster");
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    const TestServer &server = db.server();
    DbSession a, b;
    QVERIFY(connectTo(a, nodes[0], server, db.name()));
    QVERIFY(connectTo(b, nodes[1], server, db.name()));
    // Station B's changes wait, as its reads do, for what node 1 has committed to arrive: an
    // UPDATE run before A's lines reached node 2 would find none of them (1 = reads, 2 = UPDATE
    // and DELETE).
    QVERIFY(b.Query(u"SET SESSION wsrep_sync_wait=3"_s));

    // Station A submits lines on node 1; station B, on node 2, books arrivals on them (one line
    // over), adds one and deletes one: the triggers run on the node of each statement.
    QVERIFY(a.Query(insertOrder(a, u"SD-GAL-2"_s, u"甲站"_s)));
    QVERIFY(a.Query(u"INSERT INTO House_TblOrderInfo (cOrderId,cItemName,cItemNum,cAttachNum,cItemId,cText) VALUES "
                    u"('SD-GAL-2','窗框',10,2,'',''),('SD-GAL-2','中梃',5,0,'',''),('SD-GAL-2','压线',3,0,'','');"_s));
    QVERIFY(b.Query(u"UPDATE House_TblOrderInfo SET cToNum=4 WHERE cOrderId='SD-GAL-2' AND cItemName='窗框';"_s));
    QVERIFY(b.Query(u"UPDATE House_TblOrderInfo SET cToNum=9 WHERE cOrderId='SD-GAL-2' AND cItemName='压线';"_s));
    QVERIFY(b.Query(u"INSERT INTO House_TblOrderInfo (cOrderId,cItemName,cItemNum,cItemId,cText) "
                    u"VALUES ('SD-GAL-2','执手',7,'','');"_s));
    QVERIFY(b.Query(u"DELETE FROM House_TblOrderInfo WHERE cOrderId='SD-GAL-2' AND cItemName='中梃';"_s));

    // Both stations' nodes hold the sums of what the lines now are: 8 + 7 still to arrive on two
    // lines, one line over (node 3 is left to the node-kill test of tst_dbfailover).
    for (const QString &node : nodes.mid(0, 2)) {
        DbSession reader;
        QVERIFY2(connectTo(reader, node, server, db.name()), qPrintable(reader.LastDbError()));
        QVERIFY(reader.Query(u"SET SESSION wsrep_sync_wait=1"_s));
        ResultSet rs;
        QVERIFY(reader.Query(u"SELECT cOpenNum, cOpenLines, cOverLines FROM House_TblOrderOpen "
                             u"WHERE cOrderId='SD-GAL-2'"_s,
                             &rs));
        QCOMPARE(rs.RowCount(), quint64(1));
        QCOMPARE(rs.integer(u"cOpenNum"_s), 15);
        QCOMPARE(rs.integer(u"cOpenLines"_s), 2);
        QCOMPARE(rs.integer(u"cOverLines"_s), 1);
    }
}

QTEST_GUILESS_MAIN(ClusterTest)
#include "tst_cluster.moc"
