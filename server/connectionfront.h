#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <httplib.h>

/// How long and how much a client may take, and how many connections it may hold.
struct FrontLimits
{
    /// A request's headers and body must have arrived this long after the server began to wait
    /// for it, however regularly the client sends its bytes.
    std::chrono::milliseconds requestTime{5000};
    /// How long a connection may stay silent before the first byte of a request.
    std::chrono::milliseconds idleTime{2000};
    /// How long one write of an answer may wait for the client to take it.
    std::chrono::milliseconds writeTime{5000};
    /// Connections one client address may hold at once; more are closed as they are accepted.
    int connectionsPerAddress = 16;
    size_t headerBytes = 16 * 1024;
    size_t bodyBytes = 64 * 1024;
    /// Requests one connection may make before the server closes it.
    size_t requestsPerConnection = 100;
    size_t workers = 128;
};

/// A connection's socket as httplib reads and writes it, beginning with the bytes that already
/// arrived. Reading waits until `readDeadline` at the latest, each write `writeTime` at most.
class DeadlineStream final : public httplib::Stream
{
public:
    using Clock = std::chrono::steady_clock;

    DeadlineStream(int fd, std::string received, Clock::time_point readDeadline, std::chrono::milliseconds writeTime);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, size_t size) override;
    ssize_t write(const char *ptr, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    int socket() const override { return m_fd; }

    /// The bytes received and not read yet (the start of a next request).
    std::string takeUnread();
    /// Whether a read found the deadline passed: the request was cut off.
    bool timedOut() const { return m_timedOut; }

private:
    int m_fd;
    std::string m_received;
    size_t m_offset = 0;
    Clock::time_point m_readDeadline;
    std::chrono::milliseconds m_writeTime;
    bool m_timedOut = false;
};

/// Accepts the connections of the server's port and gathers each request on one thread, with no
/// worker held while a client sends: a request is handed to a worker once its headers and body
/// have arrived, and a connection whose request has not arrived by its deadline is closed. The
/// connections of one client address are counted; those beyond the limit are closed at once.
class ConnectionFront final
{
public:
    /// Answers one request read from `stream` (httplib's Server::process_request); whether the
    /// connection may carry another request. `lastRequest` says it may not.
    using Serve = std::function<bool(httplib::Stream &stream, bool lastRequest)>;

    ConnectionFront(const FrontLimits &limits, Serve serve);
    ~ConnectionFront();
    ConnectionFront(const ConnectionFront &) = delete;
    ConnectionFront &operator=(const ConnectionFront &) = delete;

    /// Listens on `host` (a name or numeric address) and `port`, 0 for any free port; the port,
    /// or -1 with `error`.
    int bind(const std::string &host, int port, std::string &error);
    /// Serves until stop(); false when it could not start or failed.
    bool run();
    /// Ends run(); safe in a signal handler.
    void stop();

private:
    struct Connection;
    using Clock = std::chrono::steady_clock;

    void accept();
    void receive(Connection &connection);
    bool requestArrived(const Connection &connection) const;
    void handOver(int fd);
    void serve(std::unique_ptr<Connection> connection);
    void takeBack();
    void watch(std::unique_ptr<Connection> connection);
    void close(std::unique_ptr<Connection> connection);
    Clock::time_point closeExpired();

    const FrontLimits m_limits;
    const Serve m_serve;
    int m_listen = -1;
    int m_epoll = -1;
    int m_wake = -1; ///< eventfd: a connection came back, or stop()
    std::atomic<bool> m_stopping{false};
    std::unordered_map<int, std::unique_ptr<Connection>> m_waiting; ///< by socket, while a request arrives
    std::map<std::string, int> m_perAddress;                       ///< every open connection, by address
    Clock::time_point m_acceptPausedUntil{};

    std::mutex m_returnedMutex;
    std::vector<std::pair<std::unique_ptr<Connection>, bool>> m_returned; ///< from workers: keep it open?

    std::unique_ptr<httplib::ThreadPool> m_workers; ///< last: its threads end before the rest goes
};
