// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Failure.h"

#include <cstddef>
#include <string>
#include <vector>

namespace garrison {

struct RecentServer {
    std::string address; // "a.b.c.d:port", as the game was told to connect
    std::string name;    // the entry's name then

    bool operator==(const RecentServer &) const = default;
};

// The servers last played on, the latest first, kept in the data folder as
// "ADDRESS<TAB>NAME" lines.
class RecentServers {
public:
    static constexpr const char *kFileName = "garrison-recent.txt";
    static constexpr std::size_t kKept = 20;

    static std::vector<RecentServer> load(const std::string &path = kFileName);
    // Puts the server first (once), drops what passes kKept and saves; read
    // again first, so that two programs on one folder keep both their games.
    static Failure remember(const RecentServer &server, const std::string &path = kFileName);
};

} // namespace garrison
