// fenestrix-board: the message-board web page of the shop's server.
//
//     fenestrix-board [--config FILE]
//
// Without --config the settings are read from fenestrix-board.ini beside the program.

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

#include <httplib.h>
#include <mysql.h>

#include "boardconfig.h"
#include "boardpage.h"
#include "connectionfront.h"
#include "dbfailure.h"

namespace {

std::string programDirectory(const char *argv0)
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path = length > 0 ? std::string(buffer, size_t(length)) : std::string(argv0);
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

struct Connection
{
    MYSQL *mysql = nullptr;
    ~Connection()
    {
        if (mysql)
            mysql_close(mysql);
    }
};

/// Logs the library's text of a failure and, where the settings can be named, what to look at:
/// the page itself only says that the messages cannot be read.
void logDatabaseFailure(MYSQL *mysql, const BoardConfig &config)
{
    std::cerr << "fenestrix-board: " << mysql_error(mysql) << std::endl;
    const std::string hint = ExplainDatabaseFailure(mysql_errno(mysql), config);
    if (!hint.empty())
        std::cerr << "fenestrix-board: " << hint << std::endl;
}

/// Connects to the board's database with the settings' encryption; null after logging why not.
MYSQL *connectDatabase(const BoardConfig &config)
{
    if (config.dbTlsMode == 2 && config.dbTlsCa.empty()) {
        std::cerr << "fenestrix-board: MySQLSSL=2 needs the CA file MySQLSSLCA" << std::endl;
        return nullptr;
    }
    MYSQL *mysql = mysql_init(nullptr);
    if (!mysql)
        return nullptr;
    if (config.dbTlsMode > 0) {
        const my_bool required = 1;
        const my_bool verify = config.dbTlsMode == 2;
        mysql_options(mysql, MYSQL_OPT_SSL_ENFORCE, &required);
        mysql_options(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
        if (config.dbTlsMode == 2)
            mysql_options(mysql, MYSQL_OPT_SSL_CA, config.dbTlsCa.c_str());
    }
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    unsigned int timeout = 10;
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &timeout);
    if (!mysql_real_connect(mysql, config.dbHost.c_str(), config.dbUser.c_str(), config.dbPassword.c_str(),
                            config.dbName.c_str(), config.dbPort, nullptr, 0)) {
        logDatabaseFailure(mysql, config);
        mysql_close(mysql);
        return nullptr;
    }
    // Without verification the library falls back to a plain connection when the server offers
    // no TLS; a connection that must be encrypted is refused here instead.
    if (config.dbTlsMode > 0 && !mysql_get_ssl_cipher(mysql)) {
        std::cerr << "fenestrix-board: the database server offers no encrypted connection (MySQLSSL)" << std::endl;
        mysql_close(mysql);
        return nullptr;
    }
    return mysql;
}

/// Reads one page of messages, newest first; false when the database cannot be read.
bool readMessages(const BoardConfig &config, const std::string &requestedPage, std::vector<BoardMessage> &messages,
                  BoardPaging &paging)
{
    Connection connection;
    connection.mysql = connectDatabase(config);
    if (!connection.mysql)
        return false;
    auto query = [&](const std::string &sql) -> MYSQL_RES * {
        if (mysql_real_query(connection.mysql, sql.c_str(), sql.size()) != 0) {
            logDatabaseFailure(connection.mysql, config);
            return nullptr;
        }
        return mysql_store_result(connection.mysql);
    };

    MYSQL_RES *count = query("SELECT COUNT(*) FROM House_TblMessageBoard;");
    if (!count)
        return false;
    MYSQL_ROW countRow = mysql_fetch_row(count);
    const long long total = countRow && countRow[0] ? std::atoll(countRow[0]) : 0;
    mysql_free_result(count);
    paging = MakePaging(total, config.pageSize, requestedPage);

    // Numbers only: the page comes from the paging rule, never from the request's text.
    const long long offset = (long long)(paging.page - 1) * config.pageSize;
    MYSQL_RES *rows = query("SELECT cName, cDateReg, cMessageText FROM House_TblMessageBoard "
                            "ORDER BY cDateReg DESC, cNo DESC LIMIT "
                            + std::to_string(config.pageSize) + " OFFSET " + std::to_string(offset) + ";");
    if (!rows)
        return false;
    while (MYSQL_ROW row = mysql_fetch_row(rows)) {
        unsigned long *lengths = mysql_fetch_lengths(rows);
        auto cell = [&](int i) { return row[i] ? std::string(row[i], lengths[i]) : std::string(); };
        messages.push_back({cell(0), cell(1), cell(2)});
    }
    mysql_free_result(rows);
    return true;
}

/// The real path of an existing file, or empty.
std::string realPath(const std::string &path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

/// Whether a request under /static/ names a file whose real path stays inside the static
/// folder: a symbolic link (or a link's folder) pointing out of it is refused, as is anything
/// that does not exist. The file is served from the path the request names, as the library
/// resolves it, so the check follows the same sub-path.
bool staticPathAllowed(const std::string &folderRealPath, const std::string &folder, const std::string &requestPath)
{
    static const std::string prefix = "/static/";
    // The request's path arrives decoded ("%2e" is already ".").
    std::string sub = requestPath.substr(prefix.size());
    if (sub.empty() || sub.back() == '/')
        sub += "index.html";
    const std::string target = realPath(folder + "/" + sub);
    return !folderRealPath.empty() && target.size() > folderRealPath.size() + 1
           && target.compare(0, folderRealPath.size() + 1, folderRealPath + "/") == 0;
}

/// httplib's request handling, fed by ConnectionFront instead of httplib's own accept loop.
class BoardHttp final : public httplib::Server
{
public:
    bool serve(httplib::Stream &stream, bool lastRequest)
    {
        bool clientCloses = false;
        return process_request(stream, lastRequest, clientCloses, nullptr) && !clientCloses;
    }
};

ConnectionFront *runningFront = nullptr;

void stopOnSignal(int)
{
    if (runningFront)
        runningFront->stop();
}

} // namespace

int main(int argc, char **argv)
{
    std::string configPath = programDirectory(argv[0]) + "/fenestrix-board.ini";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--config" && i + 1 < argc) {
            configPath = argv[++i];
        } else {
            std::cerr << "usage: fenestrix-board [--config FILE]" << std::endl;
            return 2;
        }
    }
    BoardConfig config;
    std::string error;
    if (!LoadBoardConfig(configPath, config, error)) {
        std::cerr << "fenestrix-board: " << error << std::endl;
        return 1;
    }
    if (mysql_library_init(0, nullptr, nullptr) != 0) {
        std::cerr << "fenestrix-board: the MySQL client library did not start" << std::endl;
        return 1;
    }

    // Slow clients must not hold the server: a request is gathered without a worker and must
    // have arrived within RequestTimeout, an idle kept-alive connection goes after two seconds,
    // and one address holds at most MaxConnectionsPerAddress connections.
    FrontLimits limits;
    limits.requestTime = std::chrono::seconds(config.requestTimeoutSeconds);
    limits.connectionsPerAddress = config.maxConnectionsPerAddress;
    BoardHttp server;
    server.set_payload_max_length(limits.bodyBytes);
    // What the answers' Keep-Alive header announces.
    server.set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.idleTime).count());
    server.set_keep_alive_max_count(limits.requestsPerConnection);
    server.Get("/", [&config](const httplib::Request &request, httplib::Response &response) {
        std::vector<BoardMessage> messages;
        BoardPaging paging;
        const std::string page = request.has_param("page") ? request.get_param_value("page") : std::string();
        if (readMessages(config, page, messages, paging)) {
            response.set_content(RenderBoardPage(messages, paging), "text/html; charset=utf-8");
        } else {
            response.status = 503;
            response.set_content(RenderBoardFailure(), "text/html; charset=utf-8");
        }
        response.set_header("Cache-Control", "no-store");
        response.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    });
    if (!server.set_mount_point("/static", config.staticDir))
        std::cerr << "fenestrix-board: no static folder at " << config.staticDir << std::endl;
    const std::string staticRealPath = realPath(config.staticDir);
    server.set_pre_routing_handler([&](const httplib::Request &request, httplib::Response &response) {
        if (request.path.rfind("/static/", 0) != 0
            || staticPathAllowed(staticRealPath, config.staticDir, request.path))
            return httplib::Server::HandlerResponse::Unhandled;
        response.status = 404;
        response.set_content("Not Found", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });

    ConnectionFront front(limits, [&server](httplib::Stream &stream, bool lastRequest) {
        return server.serve(stream, lastRequest);
    });
    std::string bindError;
    const int port = front.bind(config.listenAddress, config.listenPort, bindError);
    if (port <= 0) {
        std::cerr << "fenestrix-board: cannot listen on " << config.listenAddress << ":" << config.listenPort << ": "
                  << bindError << std::endl;
        return 1;
    }
    runningFront = &front;
    std::signal(SIGTERM, stopOnSignal);
    std::signal(SIGINT, stopOnSignal);
    std::cout << "fenestrix-board listening on http://" << config.listenAddress << ":" << port << "/" << std::endl;
    const bool ok = front.run();
    runningFront = nullptr;
    mysql_library_end();
    return ok ? 0 : 1;
}
