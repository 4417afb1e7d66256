// fenestrix-board under slow clients, and its static folder's boundary. Loopback only, bounded.

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include "boardserverfixture.h"
#include "support/windows.h"

using namespace Qt::StringLiterals;

namespace {

struct Reply
{
    int status = 0;
    QByteArray body;
};

/// One GET over a fresh connection; status 0 when no answer came within the bound.
Reply get(quint16 port, const QByteArray &path)
{
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, port);
    if (!socket.waitForConnected(10000))
        return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray all;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000))
        all += socket.readAll();
    all += socket.readAll();
    const qsizetype split = all.indexOf("\r\n\r\n");
    if (!all.startsWith("HTTP/1.1 ") || split < 0)
        return {};
    return {all.mid(9, 3).toInt(), all.mid(split + 4)};
}

quint16 portOf(const BoardServer &server)
{
    return quint16(QUrl(server.baseUrl).port());
}

} // namespace

class BoardServerTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void halfSentRequestsDoNotStallOthers();
    void staticFilesStayInsideTheirFolder();
};

void BoardServerTest::halfSentRequestsDoNotStallOthers()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    BoardServer server;
    QVERIFY2(server.start(db), qPrintable(server.failure));
    server.publish(u"hello.txt"_s, "hello");
    const quint16 port = portOf(server);

    // Sixty clients that start a request and never finish it.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 60; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(u"127.0.0.1"_s, port);
        QVERIFY(socket->waitForConnected(10000));
        socket->write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        QVERIFY(socket->waitForBytesWritten(10000));
        idle.push_back(std::move(socket));
    }

    // A normal request is answered while the server still holds every one of them that was
    // open when it was sent: beside them, not after the server gave up on some of them.
    const auto openOnes = [&] {
        QCoreApplication::processEvents();
        std::vector<const QTcpSocket *> open;
        for (const auto &socket : idle) {
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0)
                open.push_back(socket.get());
        }
        return open;
    };
    const std::vector<const QTcpSocket *> before = openOnes();
    QVERIFY2(before.size() > 16, "the idle clients were dropped before the request could be tried");
    const Reply reply = get(port, "/static/hello.txt");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, QByteArray("hello"));
    QCOMPARE(openOnes(), before);

    // The half-sent requests are dropped by the server in the end.
    const auto allClosed = [&] {
        for (const auto &socket : idle) {
            if (socket->state() == QAbstractSocket::ConnectedState)
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allClosed(), 60000);
}

void BoardServerTest::staticFilesStayInsideTheirFolder()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    BoardServer server;
    QVERIFY2(server.start(db), qPrintable(server.failure));
    const quint16 port = portOf(server);
    server.publish(u"version.txt"_s, "1.2.3");
    QFile secret(server.dir.filePath(u"secret.txt"_s));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("the board's database password");
    secret.close();
    QDir(server.dir.path()).mkpath(u"outside"_s);
    QFile::copy(secret.fileName(), server.dir.filePath(u"outside/secret.txt"_s));
    QVERIFY(QFile::link(secret.fileName(), server.staticDir() + u"/link.txt"_s));
    QVERIFY(QFile::link(server.dir.filePath(u"outside"_s), server.staticDir() + u"/folder"_s));
    QDir(server.staticDir()).mkpath(u"inner"_s);
    QVERIFY(QFile::link(server.staticDir() + u"/version.txt"_s, server.staticDir() + u"/inner/same.txt"_s));

    QCOMPARE(get(port, "/static/version.txt").body, QByteArray("1.2.3"));
    // A link that stays inside the folder is served.
    const Reply inner = get(port, "/static/inner/same.txt");
    QCOMPARE(inner.status, 200);
    QCOMPARE(inner.body, QByteArray("1.2.3"));
    for (const QByteArray &path : {QByteArray("/static/link.txt"), QByteArray("/static/folder/secret.txt"),
                                  QByteArray("/static/%2e%2e/secret.txt"), QByteArray("/static/../secret.txt")}) {
        const Reply refused = get(port, path);
        QVERIFY2(refused.status == 404 || refused.status == 400, path.constData());
        QVERIFY2(!refused.body.contains("password"), path.constData());
    }
}

QTEST_MAIN(BoardServerTest)
#include "tst_boardserver.moc"
