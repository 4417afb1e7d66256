/*
 * Reads the board server's INI settings into a BoardConfig, whose existing field values serve as
 * defaults. The parser first collects every key as lowercase "section.key" text. It then copies
 * the known keys into the config, converting numbers strictly and clamping them to ranges, and
 * ignores keys it does not know. The static folder and CA file paths are resolved relative to the
 * settings file's folder.
 */
#include "boardconfig.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>

namespace {

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Only a whole-string number counts. "80x" or an out-of-range value gives the fallback, so
// toInt("80x", 8080) returns 8080.
int toInt(const std::string &text, int fallback)
{
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        return used == text.size() ? value : fallback;
    } catch (...) {
        return fallback;
    }
}

/// The file's folder, and a path in it for one that is not absolute.
std::string besideFile(const std::string &file, const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    const auto slash = file.find_last_of('/');
    // For example, "conf/board.ini" with "static" gives "conf/static", and a bare "board.ini"
    // gives "./static".
    return (slash == std::string::npos ? std::string(".") : file.substr(0, slash)) + "/" + path;
}

} // namespace

bool LoadBoardConfig(const std::string &path, BoardConfig &config, std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::map<std::string, std::string> values; // "section.key" in small letters
    std::string section, line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        // Lines starting with ';' or '#' are comments.
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // Section names are trimmed and lowercased, so "[ Database ]" and "[database]" name
            // the same section.
            section = lower(trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // A key that appears before any section header gets a leading "." and matches no known
        // key. A repeated key keeps its last value.
        values[section + "." + lower(trimmed(line.substr(0, equals)))] = trimmed(line.substr(equals + 1));
    }
    auto text = [&](const char *key, std::string &target) {
        if (auto it = values.find(key); it != values.end())
            target = it->second;
    };
    text("database.host", config.dbHost);
    text("database.user", config.dbUser);
    text("database.password", config.dbPassword);
    text("database.name", config.dbName);
    text("server.listen", config.listenAddress);
    if (auto it = values.find("database.port"); it != values.end())
        config.dbPort = unsigned(std::max(0, toInt(it->second, int(config.dbPort))));
    if (auto it = values.find("server.port"); it != values.end())
        config.listenPort = toInt(it->second, config.listenPort);
    if (auto it = values.find("server.pagesize"); it != values.end())
        config.pageSize = std::clamp(toInt(it->second, config.pageSize), 1, 500);
    if (auto it = values.find("server.requesttimeout"); it != values.end())
        config.requestTimeoutSeconds = std::clamp(toInt(it->second, config.requestTimeoutSeconds), 1, 300);
    if (auto it = values.find("server.maxconnectionsperaddress"); it != values.end())
        config.maxConnectionsPerAddress = std::clamp(toInt(it->second, config.maxConnectionsPerAddress), 1, 100000);
    // Read as the program reads its own "MySQLSSL": the leading number, kept within 0..2.
    if (auto it = values.find("database.mysqlssl"); it != values.end())
        config.dbTlsMode = int(std::clamp(std::atoll(it->second.c_str()), 0LL, 2LL));
    // An empty MySQLSSLCA leaves dbTlsCa as it was.
    if (auto it = values.find("database.mysqlsslca"); it != values.end() && !it->second.empty())
        config.dbTlsCa = besideFile(path, it->second);

    std::string staticDir = "static";
    text("server.staticdir", staticDir);
    // staticDir is always resolved, so without a StaticDir key it becomes the "static" folder
    // beside the settings file.
    config.staticDir = besideFile(path, staticDir);
    return true;
}
