#include "boardconfig.h"

#include <algorithm>
#include <cctype>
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
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = lower(trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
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

    std::string staticDir = "static";
    text("server.staticdir", staticDir);
    const auto slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    config.staticDir = !staticDir.empty() && staticDir[0] == '/' ? staticDir : base + "/" + staticDir;
    return true;
}
