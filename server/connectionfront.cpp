/*
 * Gathers HTTP requests on one epoll thread and hands each complete one to a worker of httplib's
 * thread pool, then takes the connection back for its next request. accept() registers new sockets
 * through watch(). receive() reads whatever is available, and requestArrival() decides whether the
 * header block and its Content-Length body are all there. handOver() moves the connection out of
 * m_waiting into a pool task; serve() runs the Serve callback over a DeadlineStream and pushes the
 * connection onto m_returned under a mutex, and the eventfd then wakes run() to call takeBack(). A
 * connection is held in one place at a time: m_waiting, a queued task, or m_returned.
 * closeExpired() enforces the idle and request deadlines on each pass of the loop, and
 * m_perAddress counts open sockets per client address until close() drops them.
 */
#include "connectionfront.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

/// Whole milliseconds until `deadline`, rounded up; 0 when it has passed.
int millisecondsUntil(Clock::time_point deadline)
{
    // Rounds up, so a deadline 0.3 ms away gives 1 rather than 0, which poll and epoll_wait would
    // treat as "do not wait"; a deadline already passed gives a negative count, and the clamp
    // turns it into 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The upper clamp keeps a far deadline within int: at most one day, 86,400,000 ms.
    return int(std::clamp<long long>(left, 0, 24 * 3600 * 1000));
}

// Gives the numeric address text with no name lookup. It is empty when getnameinfo fails, and then
// `port` is left as it was.
std::string numericHost(const sockaddr *address, socklen_t length, int *port = nullptr)
{
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(address, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV)
        != 0)
        return {};
    if (port)
        *port = std::atoi(service);
    return host;
}

/// Closes a socket the way httplib does: both directions shut first.
void closeSocket(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

/// A short answer written without waiting, for a connection about to be closed; lost if the
/// client does not take it at once.
void sayAndForget(int fd, const char *statusLine)
{
    const std::string answer = std::string("HTTP/1.1 ") + statusLine
                               + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    // MSG_DONTWAIT keeps the event thread from blocking on a client that does not read, and
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
    [[maybe_unused]] const ssize_t ignored = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Strips spaces and tabs from both ends and a trailing CR, so a line cut at LF from a CRLF request
// yields the bare value: " 12\r" becomes "12".
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

enum class Arrival { Incomplete, Complete, TooLarge };

/// Whether `received` holds a whole request: its header block, and as many bytes of body as its
/// Content-Length says. A request whose body comes in chunks, or only after "100 Continue",
/// counts as arrived with its headers: its body is read by the worker, within the same deadline.
Arrival requestArrival(const std::string &received, size_t headerBytes, size_t bodyBytes)
{
    // The header block ends at the first blank line, written with CRLF or with bare LF line ends.
    const size_t crlf = received.find("\r\n\r\n");
    const size_t lf = received.find("\n\n");
    // end is the offset just past that blank line. npos is the largest size_t, so min picks
    // whichever terminator was found, or the earlier one when both were. Example: in "GET /
    // HTTP/1.1\r\n\r\n", crlf is 14 and end is 18.
    const size_t end = std::min(crlf == std::string::npos ? crlf : crlf + 4, lf == std::string::npos ? lf : lf + 2);
    // With no blank line yet, the request is too large once more than headerBytes have arrived;
    // otherwise it is still coming.
    if (end == std::string::npos)
        return received.size() > headerBytes ? Arrival::TooLarge : Arrival::Incomplete;
    // A header block longer than headerBytes is refused even when it is complete.
    if (end > headerBytes)
        return Arrival::TooLarge;

    unsigned long long contentLength = 0;
    const std::string_view head(received.data(), end);
    size_t from = head.find('\n'); // the request line is httplib's to read
    // Each pass takes the text between this LF and the next one. The check from + 1 < size stops
    // at the block's final LF, and the blank line has no colon, so it is skipped.
    while (from != std::string_view::npos && from + 1 < head.size()) {
        const size_t next = head.find('\n', from + 1);
        const std::string_view line = head.substr(from + 1, next == std::string_view::npos ? next : next - from - 1);
        from = next;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        // Returns before any later Content-Length is looked at, so a request that carries both
        // headers counts as arrived with its headers.
        if (equalsIgnoringCase(name, "Transfer-Encoding"))
            return Arrival::Complete;
        if (equalsIgnoringCase(name, "Expect") && equalsIgnoringCase(value, "100-continue"))
            return Arrival::Complete;
        if (equalsIgnoringCase(name, "Content-Length"))
            contentLength = std::strtoull(std::string(value).c_str(), nullptr, 10);
    }
    // A body larger than the server takes is refused by httplib without being read.
    if (contentLength > bodyBytes)
        return Arrival::Complete;
    // Example: end 40 and Content-Length 10 need at least 50 bytes received. Any bytes beyond that
    // are the start of a pipelined next request.
    return received.size() >= end + contentLength ? Arrival::Complete : Arrival::Incomplete;
}

} // namespace

// ---------------------------------------------------------------------------------------------

DeadlineStream::DeadlineStream(int fd, std::string received, Clock::time_point readDeadline,
                               std::chrono::milliseconds writeTime)
    : m_fd(fd)
    , m_received(std::move(received))
    , m_readDeadline(readDeadline)
    , m_writeTime(writeTime)
{
}

bool DeadlineStream::is_readable() const
{
    // Buffered bytes are readable at once; otherwise the wait lasts only until the request's
    // deadline, not for a fresh interval on each call.
    if (m_offset < m_received.size())
        return true;
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, millisecondsUntil(m_readDeadline)) > 0;
}

bool DeadlineStream::is_writable() const
{
    pollfd p{m_fd, POLLOUT, 0};
    // Each check may wait the full writeTime, whatever earlier writes took.
    return ::poll(&p, 1, int(m_writeTime.count())) > 0;
}

// Serves the bytes gathered by the event thread first, then refills m_received from the socket one
// recv at a time. A deadline reached before data arrives sets m_timedOut, and serve() then closes
// the connection rather than reusing it.
ssize_t DeadlineStream::read(char *ptr, size_t size)
{
    while (m_offset >= m_received.size()) {
        const int wait = millisecondsUntil(m_readDeadline);
        pollfd p{m_fd, POLLIN, 0};
        // When the deadline has already passed, no poll is made: ready 0 counts as a timeout.
        const int ready = wait > 0 ? ::poll(&p, 1, wait) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            m_timedOut = true;
        // A poll error other than EINTR returns -1 without setting m_timedOut.
        if (ready <= 0)
            return -1;
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        // 0 is the client's end of stream and is passed on as it is; a recv error returns -1.
        if (n <= 0)
            return n;
        // Replaces rather than appends: everything before m_offset has already been read.
        m_received.assign(buffer, size_t(n));
        m_offset = 0;
    }
    const size_t n = std::min(size, m_received.size() - m_offset);
    std::memcpy(ptr, m_received.data() + m_offset, n);
    m_offset += n;
    return ssize_t(n);
}

ssize_t DeadlineStream::write(const char *ptr, size_t size)
{
    // The deadline covers the whole call, not each send. A client that takes a few bytes at a time
    // still has only writeTime in total to take them all.
    const Clock::time_point deadline = Clock::now() + m_writeTime;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(m_fd, ptr + done, size - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{m_fd, POLLOUT, 0};
            const int wait = millisecondsUntil(deadline);
            const int ready = wait > 0 ? ::poll(&p, 1, wait) : 0;
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready > 0)
                continue;
        }
        // Any other send error, a zero return, or a deadline passed while polling ends the write
        // with -1, and the count of bytes already sent is not reported.
        return -1;
    }
    return ssize_t(size);
}

void DeadlineStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // ip and port stay as they were when getpeername fails.
    if (::getpeername(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        ip = numericHost(reinterpret_cast<sockaddr *>(&address), length, &port);
}

void DeadlineStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        ip = numericHost(reinterpret_cast<sockaddr *>(&address), length, &port);
}

std::string DeadlineStream::takeUnread()
{
    // What httplib left unread is the beginning of a pipelined next request. It goes back into the
    // Connection so that watch() can test it before reading more.
    std::string rest = m_received.substr(std::min(m_offset, m_received.size()));
    m_received.clear();
    m_offset = 0;
    return rest;
}

// ---------------------------------------------------------------------------------------------

struct ConnectionFront::Connection
{
    int fd = -1;
    // The numeric client address, the key under which the connection is counted in m_perAddress.
    std::string address;
    std::string received;         ///< bytes of the coming request(s) not served yet
    Clock::time_point waitStart;  ///< when the server began to wait for the current request
    // Requests answered on this connection so far, compared with requestsPerConnection in serve().
    size_t served = 0;
};

// epoll_create1 and eventfd may fail and leave -1; run() checks for that before it uses them.
ConnectionFront::ConnectionFront(const FrontLimits &limits, Serve serve)
    : m_limits(limits)
    , m_serve(std::move(serve))
    , m_epoll(epoll_create1(EPOLL_CLOEXEC))
    , m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

ConnectionFront::~ConnectionFront()
{
    // Shutting the pool down first lets the queued tasks finish and push their connections onto
    // m_returned, which the loop below closes.
    if (m_workers)
        m_workers->shutdown();
    for (auto &[fd, connection] : m_waiting)
        closeSocket(fd);
    for (auto &[connection, keep] : m_returned)
        closeSocket(connection->fd);
    for (const int fd : {m_listen, m_epoll, m_wake}) {
        if (fd >= 0)
            ::close(fd);
    }
}

int ConnectionFront::bind(const std::string &host, int port, std::string &error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    // An empty host passes null, which together with AI_PASSIVE yields the wildcard address.
    if (const int failed = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found)) {
        error = gai_strerror(failed);
        return -1;
    }
    // The loop stops at the first address that both binds and listens, because m_listen is then
    // set.
    for (addrinfo *a = found; a && m_listen < 0; a = a->ai_next) {
        // Non-blocking, so accept() can drain the backlog until EAGAIN without stalling the loop.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0)
            m_listen = fd;
        else
            ::close(fd);
    }
    freeaddrinfo(found);
    if (m_listen < 0) {
        error = std::strerror(errno);
        return -1;
    }
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // Reads back the port actually bound, so a request for port 0 returns the port the system
    // chose; -1 when it cannot be read.
    int bound = -1;
    if (::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        numericHost(reinterpret_cast<sockaddr *>(&address), length, &bound);
    return bound;
}

bool ConnectionFront::run()
{
    if (m_listen < 0 || m_epoll < 0 || m_wake < 0)
        return false;
    // Only the listening socket and the eventfd are registered here; client sockets join through
    // watch().
    for (const int fd : {m_listen, m_wake}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0)
            return false;
    }
    // At least one worker, so a limit of 0 still serves.
    m_workers = std::make_unique<httplib::ThreadPool>(std::max<size_t>(1, m_limits.workers));

    bool acceptPaused = false;
    bool failed = false;
    epoll_event events[256];
    while (!m_stopping) {
        // Each pass first closes the connections whose deadlines have passed and learns the next
        // deadline.
        const Clock::time_point next = closeExpired();
        if (acceptPaused && Clock::now() >= m_acceptPausedUntil) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.fd = m_listen;
            // A failed re-enable leaves acceptPaused true, and it is tried again on the next pass.
            acceptPaused = epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_listen, &event) != 0;
        }
        // Example: the next deadline 250 ms away and a pause ending in 80 ms give an 80 ms wait;
        // any wait beyond a second is capped at 1000 ms.
        const int timeout = std::min(millisecondsUntil(acceptPaused ? std::min(next, m_acceptPausedUntil) : next), 1000);
        const int count = epoll_wait(m_epoll, events, int(std::size(events)), timeout);
        // EINTR, as from the signal that calls stop(), just runs the loop again, where m_stopping
        // ends it.
        if (count < 0 && errno != EINTR) {
            std::cerr << "fenestrix-board: " << std::strerror(errno) << std::endl;
            failed = true;
            break;
        }
        for (int i = 0; i < count && !m_stopping; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_listen) {
                accept();
                if (m_acceptPausedUntil > Clock::now() && !acceptPaused) {
                    // Out of file descriptors: the waiting clients stay queued until some close.
                    epoll_event event{};
                    event.data.fd = m_listen;
                    // With events left at 0 the socket stays registered but asks for nothing, so
                    // the backlog is left alone until the pause ends.
                    acceptPaused = epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_listen, &event) == 0;
                }
            } else if (fd == m_wake) {
                takeBack();
            } else if (auto it = m_waiting.find(fd); it != m_waiting.end()) {
                receive(*it->second);
            }
        }
    }

    // Requests already handed over are answered; then every connection goes.
    m_workers->shutdown();
    m_workers.reset();
    // With m_stopping set, takeBack() closes every returned connection instead of watching it
    // again.
    takeBack();
    // The keys are copied first, because extracting from m_waiting while iterating over it would
    // invalidate the loop.
    std::vector<int> waiting;
    for (const auto &[fd, connection] : m_waiting)
        waiting.push_back(fd);
    for (const int fd : waiting) {
        auto node = m_waiting.extract(fd);
        close(std::move(node.mapped()));
    }
    ::close(m_listen);
    m_listen = -1;
    return !failed;
}

void ConnectionFront::stop()
{
    // The eventfd write wakes epoll_wait, so the loop sees m_stopping without waiting out its
    // timeout.
    m_stopping = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(m_wake, &one, sizeof one);
}

void ConnectionFront::accept()
{
    // Accepts until the backlog is empty. The listening socket is level-triggered, and one event
    // may stand for many clients.
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(m_listen, reinterpret_cast<sockaddr *>(&address), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                m_acceptPausedUntil = Clock::now() + std::chrono::milliseconds(100);
            return;
        }
        std::string host = numericHost(reinterpret_cast<sockaddr *>(&address), length);
        // operator[] starts a new address at a count of zero.
        int &open = m_perAddress[host];
        // Over the limit, the socket is closed without an answer and the count stays the same.
        if (open >= m_limits.connectionsPerAddress) {
            ::close(fd);
            continue;
        }
        ++open;
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->address = std::move(host);
        watch(std::move(connection));
    }
}

// Reads everything available, then decides: a complete request goes to a worker, an oversize one
// gets 431 and is closed, and an incomplete one waits for more bytes or for its deadline.
void ConnectionFront::receive(Connection &connection)
{
    const int fd = connection.fd;
    const size_t most = m_limits.headerBytes + m_limits.bodyBytes;
    bool ended = false;
    // Stops reading once more than headerBytes + bodyBytes have come; requestArrival then judges
    // the header and body sizes.
    while (connection.received.size() <= most) {
        char buffer[16384];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            connection.received.append(buffer, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Either the peer closed (0) or recv failed with something other than "nothing more for
        // now".
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    switch (requestArrival(connection.received, m_limits.headerBytes, m_limits.bodyBytes)) {
    case Arrival::Complete:
        // Served even when the client has closed its side after sending it.
        handOver(fd);
        return;
    case Arrival::TooLarge:
        sayAndForget(fd, "431 Request Header Fields Too Large");
        ended = true;
        break;
    case Arrival::Incomplete:
        break;
    }
    // An incomplete request on an ended connection means the client left mid-request, so the
    // connection is closed without an answer.
    if (ended) {
        auto node = m_waiting.extract(fd);
        close(std::move(node.mapped()));
    }
}

void ConnectionFront::handOver(int fd)
{
    auto node = m_waiting.extract(fd);
    // Removing the socket from epoll before the worker starts keeps this thread from reading bytes
    // that the worker reads.
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    // A task of the pool is a copyable std::function: the connection travels as a pointer and
    // is owned again by serve(), which every queued task reaches, shutdown included.
    Connection *connection = node.mapped().release();
    m_workers->enqueue([this, connection] { serve(std::unique_ptr<Connection>(connection)); });
}

// Runs on a worker thread; besides its own Connection it touches only m_limits, m_serve and, under
// the mutex, m_returned.
void ConnectionFront::serve(std::unique_ptr<Connection> connection)
{
    // served counts earlier requests. With requestsPerConnection at 100, the request that finds
    // served at 99 is the last, and httplib is told to close after it.
    const bool last = connection->served + 1 >= m_limits.requestsPerConnection;
    // The read deadline runs from waitStart, which watch() set, so the time spent gathering on the
    // event thread counts against requestTime.
    DeadlineStream stream(connection->fd, std::move(connection->received), connection->waitStart + m_limits.requestTime,
                          m_limits.writeTime);
    bool keep = false;
    try {
        // The connection is kept only when httplib allows it, this was not the last request, and
        // no read ran out of time.
        keep = m_serve(stream, last) && !last && !stream.timedOut();
    } catch (const std::exception &e) {
        std::cerr << "fenestrix-board: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "fenestrix-board: a request ended in an unknown exception" << std::endl;
    }
    ++connection->served;
    // Unread bytes, which form a pipelined next request, travel back with the connection.
    connection->received = stream.takeUnread();
    {
        std::lock_guard guard(m_returnedMutex);
        m_returned.emplace_back(std::move(connection), keep);
    }
    const std::uint64_t one = 1;
    // Wakes the event thread to call takeBack().
    [[maybe_unused]] const ssize_t ignored = ::write(m_wake, &one, sizeof one);
}

void ConnectionFront::takeBack()
{
    std::uint64_t count = 0;
    // Reading resets the eventfd's counter so that epoll stops reporting it. One read covers any
    // number of returns, because the whole list is taken under the lock.
    [[maybe_unused]] const ssize_t ignored = ::read(m_wake, &count, sizeof count);
    std::vector<std::pair<std::unique_ptr<Connection>, bool>> returned;
    {
        std::lock_guard guard(m_returnedMutex);
        returned.swap(m_returned);
    }
    for (auto &[connection, keep] : returned) {
        // During shutdown every returned connection is closed, kept or not.
        if (keep && !m_stopping)
            watch(std::move(connection));
        else
            close(std::move(connection));
    }
}

void ConnectionFront::watch(std::unique_ptr<Connection> connection)
{
    const int fd = connection->fd;
    // Restarts the idle and request deadlines for each new request.
    connection->waitStart = Clock::now();
    epoll_event event{};
    // EPOLLRDHUP lets a half-closed peer wake receive(), where recv's 0 ends the connection unless
    // a complete request is already there.
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = fd;
    // A socket that cannot be registered is closed, which also drops its address count.
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        close(std::move(connection));
        return;
    }
    // Tested before inserting and handed over after, because handOver() takes the connection out
    // of m_waiting.
    const bool arrived = requestArrival(connection->received, m_limits.headerBytes, m_limits.bodyBytes)
                         == Arrival::Complete;
    m_waiting.emplace(fd, std::move(connection));
    if (arrived) // the next request came with the previous one
        handOver(fd);
}

void ConnectionFront::close(std::unique_ptr<Connection> connection)
{
    if (!connection)
        return;
    closeSocket(connection->fd);
    // The count is dropped, and the entry is removed at zero, so an address stays in m_perAddress
    // while it still has open connections.
    if (auto it = m_perAddress.find(connection->address); it != m_perAddress.end() && --it->second <= 0)
        m_perAddress.erase(it);
}

ConnectionFront::Clock::time_point ConnectionFront::closeExpired()
{
    const Clock::time_point now = Clock::now();
    // The earliest remaining deadline, or one second from now when none is sooner, sets run()'s
    // wait.
    Clock::time_point next = now + std::chrono::seconds(1);
    std::vector<int> expired;
    for (const auto &[fd, connection] : m_waiting) {
        // Silence before a request ends sooner than a request that is under way.
        const auto allowed = connection->received.empty() ? std::min(m_limits.idleTime, m_limits.requestTime)
                                                          : m_limits.requestTime;
        const Clock::time_point deadline = connection->waitStart + allowed;
        if (deadline <= now)
            expired.push_back(fd);
        else
            next = std::min(next, deadline);
    }
    for (const int fd : expired) {
        auto node = m_waiting.extract(fd);
        // Only a client that had begun a request gets 408; an idle one is closed silently.
        if (!node.mapped()->received.empty())
            sayAndForget(fd, "408 Request Timeout");
        close(std::move(node.mapped()));
    }
    return next;
}
