// fenestrix-board under slow clients, and its static folder's boundary. Loopback only (the
// clients come from several addresses of 127.0.0.0/8), every wait bounded.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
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

/// Status and body of an answer as received; status 0 when there is none.
Reply parseReply(const QByteArray &all)
{
    const qsizetype split = all.indexOf("\r\n\r\n");
    if (!all.startsWith("HTTP/1.1 ") || split < 0)
        return {};
    return {all.mid(9, 3).toInt(), all.mid(split + 4)};
}

/// One GET over a fresh connection from `from` (any loopback address when null); status 0 when
/// no answer came within `boundMs`.
Reply get(quint16 port, const QByteArray &path, int boundMs = 30000, const QHostAddress &from = {})
{
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    if (!from.isNull() && !socket.bind(from))
        return {};
    socket.connectToHost(u"127.0.0.1"_s, port);
    if (!socket.waitForConnected(boundMs))
        return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray all;
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < boundMs
           && socket.waitForReadyRead(int(std::max<qint64>(1, boundMs - timer.elapsed()))))
        all += socket.readAll();
    all += socket.readAll();
    return parseReply(all);
}

quint16 portOf(const BoardServer &server)
{
    return quint16(QUrl(server.baseUrl).port());
}

QHostAddress loopback(int last)
{
    return QHostAddress(u"127.0.0.%1"_s.arg(last));
}

/// Clients that start a request and never finish it: each sends its request line, then one header
/// line every `interval`, from a thread of their own so that they go on while the test waits
/// for other answers. Plain sockets, each bound to its loopback address before connecting.
class SlowClients final
{
public:
    explicit SlowClients(std::chrono::milliseconds interval)
        : m_interval(interval)
    {
    }
    ~SlowClients()
    {
        {
            std::lock_guard guard(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        for (const int fd : m_sockets)
            ::close(fd);
    }
    SlowClients(const SlowClients &) = delete;
    SlowClients &operator=(const SlowClients &) = delete;

    /// Connects `count` clients from 127.0.0.`address` and sends the start of their requests;
    /// false when one could not connect.
    bool open(int address, int count, quint16 port)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return false;
            m_sockets.push_back(fd);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl((127u << 24) | unsigned(address));
            sockaddr_in server{};
            server.sin_family = AF_INET;
            server.sin_port = htons(port);
            server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
                || ::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0)
                return false;
            // A connection the server refused may be closed already: it just does not count as held.
            const char start[] = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            ::send(fd, start, sizeof start - 1, MSG_NOSIGNAL);
        }
        return true;
    }

    /// Starts sending a header line on every connection each interval.
    void trickle()
    {
        m_thread = std::thread([this] {
            std::unique_lock lock(m_mutex);
            for (int line = 0; !m_wake.wait_for(lock, m_interval, [this] { return m_stop; }); ++line) {
                const std::string text = "X-Slow-" + std::to_string(line) + ": still sending\r\n";
                for (const int fd : m_sockets)
                    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                m_linesSent = line + 1;
            }
        });
    }

    /// How many connections the server still holds: nothing came back on them, not even the end.
    int held() const
    {
        int count = 0;
        for (const int fd : m_sockets) {
            pollfd p{fd, POLLIN | POLLRDHUP, 0};
            if (::poll(&p, 1, 0) == 0)
                ++count;
        }
        return count;
    }

    int size() const { return int(m_sockets.size()); }
    int linesSent() const { return m_linesSent; }

private:
    std::chrono::milliseconds m_interval;
    std::vector<int> m_sockets;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<int> m_linesSent{0};
};

} // namespace

class BoardServerTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VERIFY_NO_WINDOW_LEFT_OPEN(); }
    void slowClientsDoNotStallOthers();
    void connectionsBeyondTheLimitOfAnAddressAreClosed();
    void requestsMustArriveByTheDeadline_data();
    void requestsMustArriveByTheDeadline();
    void staticFilesStayInsideTheirFolder();
};

void BoardServerTest::slowClientsDoNotStallOthers()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    BoardServer server;
    // A deadline long enough that every slow client is still held while the others are answered.
    QVERIFY2(server.start(db, 20, u"[Server]\nRequestTimeout=15\n"_s), qPrintable(server.failure));
    server.publish(u"hello.txt"_s, "hello");
    const quint16 port = portOf(server);

    // Three hundred clients, fifteen from each of twenty addresses (under the limit of sixteen),
    // each sending one header line every 1.5 s and never the end of its request.
    SlowClients slow(std::chrono::milliseconds(1500));
    for (int address = 2; address < 22; ++address)
        QVERIFY2(slow.open(address, 15, port), "a slow client could not connect");
    slow.trickle();
    QCOMPARE(slow.size(), 300);
    QCOMPARE(slow.held(), 300);

    // Normal requests are answered beside them, from the database and from the static folder,
    // each within a generous bound; the figures are printed, not judged.
    QList<qint64> times;
    for (int i = 0; i < 10; ++i) {
        const QByteArray path = i % 2 ? QByteArray("/static/hello.txt") : QByteArray("/");
        QElapsedTimer timer;
        timer.start();
        const Reply reply = get(port, path, 5000);
        times << timer.elapsed();
        QVERIFY2(reply.status == 200, path.constData());
        if (i % 2)
            QCOMPARE(reply.body, QByteArray("hello"));
        else
            QVERIFY(reply.body.contains("还没有留言"));
    }
    std::sort(times.begin(), times.end());
    qInfo("normal requests beside 300 slow clients: median %lld ms, slowest %lld ms", times[times.size() / 2],
          times.last());
    // Answered while the server held every slow client, not after it gave up on some of them.
    QCOMPARE(slow.held(), 300);

    // However regularly they send, the slow clients are cut off at their deadline.
    QTRY_VERIFY_WITH_TIMEOUT(slow.held() == 0, 60000);
    qInfo("each slow client had sent %d header lines when it was cut off", slow.linesSent());
}

void BoardServerTest::connectionsBeyondTheLimitOfAnAddressAreClosed()
{
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    BoardServer server;
    // The default limit of sixteen per address; a deadline that outlasts the test.
    QVERIFY2(server.start(db, 20, u"[Server]\nRequestTimeout=60\n"_s), qPrintable(server.failure));
    server.publish(u"hello.txt"_s, "hello");
    const quint16 port = portOf(server);

    auto slow = std::make_unique<SlowClients>(std::chrono::milliseconds(1500));
    QVERIFY(slow->open(2, 20, port));
    // The four beyond the limit are closed at once; the sixteen stay.
    QTRY_VERIFY_WITH_TIMEOUT(slow->held() == 16, 10000);

    // The address can open no more, while another is served.
    QCOMPARE(get(port, "/static/hello.txt", 5000, loopback(2)).status, 0);
    const Reply other = get(port, "/static/hello.txt", 5000, loopback(3));
    QCOMPARE(other.status, 200);
    QCOMPARE(other.body, QByteArray("hello"));
    QCOMPARE(slow->held(), 16);

    // Once its connections are gone, the address is served again.
    slow.reset();
    QTRY_COMPARE_WITH_TIMEOUT(get(port, "/static/hello.txt", 5000, loopback(2)).status, 200, 10000);
}

void BoardServerTest::requestsMustArriveByTheDeadline_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<bool>("repeatLast"); ///< the last piece again and again, until the server ends it
    QTest::addColumn<int>("status");      ///< of the answer, 0 for none

    QTest::newRow("a request in pieces within the deadline")
        << QByteArrayList{"GET /static/hello.txt HTTP/1.1\r\n", "Host: 127.0.0.1\r\n", "Connection: close\r\n", "\r\n"}
        << false << 200;
    QTest::newRow("a header line every half second")
        << QByteArrayList{"GET /static/hello.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n", "X-Slow: 1\r\n"} << true << 408;
    QTest::newRow("a byte of the request line every half second")
        << QByteArrayList{"G", "E"} << true << 408;
    QTest::newRow("a body byte every half second")
        << QByteArrayList{"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n", "x"} << true << 408;
    // The chunks are read by the worker, within the same deadline; httplib answers the cut
    // body as a bad request.
    QTest::newRow("a chunk every half second")
        << QByteArrayList{"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n", "1\r\nx\r\n"}
        << true << 400;
    QTest::newRow("silence") << QByteArrayList{} << false << 0;
}

void BoardServerTest::requestsMustArriveByTheDeadline()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(bool, repeatLast);
    QFETCH(int, status);
    TestDatabase db;
    REQUIRE_TEST_DB(db);
    BoardServer server;
    QVERIFY2(server.start(db, 20, u"[Server]\nRequestTimeout=2\n"_s), qPrintable(server.failure));
    server.publish(u"hello.txt"_s, "hello");

    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, portOf(server));
    QVERIFY(socket.waitForConnected(10000));
    QElapsedTimer timer;
    timer.start();
    // Sent at the client's own pace; a trickle goes on for twenty seconds unless the server ends it.
    int sent = 0;
    const int toSend = repeatLast ? 40 : int(pieces.size());
    while (sent < toSend && socket.state() == QAbstractSocket::ConnectedState) {
        if (sent > 0)
            QTest::qWait(repeatLast ? 500 : 200);
        socket.write(pieces[std::min<qsizetype>(sent, pieces.size() - 1)]);
        socket.flush();
        ++sent;
    }
    QTRY_VERIFY_WITH_TIMEOUT(socket.state() != QAbstractSocket::ConnectedState, 15000);
    const Reply reply = parseReply(socket.readAll());
    qInfo("closed after %lld ms and %d pieces", timer.elapsed(), sent);
    QCOMPARE(reply.status, status);
    if (status == 200)
        QCOMPARE(reply.body, QByteArray("hello"));
    if (repeatLast)
        QVERIFY2(sent < toSend, "the server let the trickle go on");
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
