// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/RecentServers.h"

#include "platform/LineFile.h"

#include <algorithm>

namespace garrison {

namespace {

// A name holds no line break or tab: the file's lines stay its lines.
std::string flattened(std::string text)
{
    // Tabs and line breaks become spaces, so each entry stays one ADDRESS<TAB>NAME line.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

} // namespace

std::vector<RecentServer> RecentServers::load(const std::string &path)
{
    std::vector<RecentServer> servers;
    for (const auto &line : readLines(path)) {
        // The line is cut at its first tab. A line without a tab gives the whole line as the
        // address and an empty name.
        const auto tab = line.find('\t');
        RecentServer server{line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)};
        // A line is dropped when its address is empty, when kKept entries are already taken, or
        // when its address repeats an earlier one. The first line, the latest, wins.
        if (!server.address.empty() && servers.size() < kKept &&
            std::none_of(servers.begin(), servers.end(),
                         [&](const RecentServer &kept) { return kept.address == server.address; }))
            servers.push_back(std::move(server));
    }
    return servers;
}

Failure RecentServers::remember(const RecentServer &server, const std::string &path)
{
    // The file is read again just before the write, so entries another program saved since are
    // kept.
    std::vector<RecentServer> servers = load(path);
    // The server's old entry goes before it is put first, so it appears once.
    std::erase_if(servers, [&](const RecentServer &kept) { return kept.address == server.address; });
    servers.insert(servers.begin(), {flattened(server.address), flattened(server.name)});
    // With more than kKept entries, the oldest ones at the end are dropped.
    if (servers.size() > kKept)
        servers.resize(kKept);
    std::vector<std::string> lines;
    for (const auto &kept : servers)
        lines.push_back(kept.address + "\t" + kept.name);
    return writeLines(path, lines);
}

} // namespace garrison
