// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/MasterClient.h"
#include "monitor/SurveyedServer.h"
#include "platform/HostLookup.h"
#include "servers/LinuxSettings.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace garrison {

// One server of a survey, as the browser and the watch see it.
struct InternetRow {
    SurveyedServer server;
    bool resistance = false;          // listed for opflashr
    bool listed = true;               // a master listed it; false: a favourite asked directly
    bool autoAddon = false;           // the central server lists it too
    bool favourite = false;           // in the player's server list
    bool recent = false;              // played on lately
    std::vector<std::string> friends; // the buddies on it, as it names them (UTF-8)
    std::string address;              // dotted, ":" and the game port: what Select hands back
};

// The names of the players on a server, from the game's code page to UTF-8,
// as buddies are written.
std::vector<std::string> utf8PlayerNames(const SurveyedServer &server);

struct MasterSurveyResult {
    std::vector<InternetRow> rows;
    std::vector<std::string> failures; // one line a master that gave no list, or servers left unasked
    std::size_t mastersAnswered = 0;   // lists received, of any length
};

// Every configured master asked for both games, then every listed server and
// every favourite that no master listed: the browser's refresh and
// the watch's survey alike. What a master refused or which exchange it took
// is remembered for the life of this object, across runs and threads.
class MasterSurvey {
public:
    // The masters of settings.masterHosts ("HOST[:PORT], ..."), each game's
    // challenge answered with settings.masterKeyFor.
    explicit MasterSurvey(const LinuxSettings &settings);

    bool hasMasters() const { return !m_masters.empty(); }
    // Masters written so that they cannot be asked, as the settings hold them.
    const std::vector<std::string> &badMasters() const { return m_badMasters; }

    // favourites: server entries ("HOST[:PORT]", the game port; 2302 when none),
    // asked whether a master lists them or not, their rows marked. done and
    // total count servers as they are asked.
    MasterSurveyResult run(const std::vector<std::string> &favourites, const std::atomic<bool> &cancel,
                           std::atomic<std::size_t> &done, std::atomic<std::size_t> &total,
                           const HostResolver &resolve = resolveIpv4) const;

private:
    struct Memory {
        std::mutex lock;
        std::map<std::string, std::string> refusals; // "HOST:PORT GAME": the reason; not asked again
        std::map<std::string, MasterExchange> exchanges;
    };

    std::vector<MasterRequest> m_masters;
    std::map<std::string, std::string> m_gameKeys;
    std::vector<std::string> m_badMasters;
    std::chrono::seconds m_surveyTime;
    std::shared_ptr<Memory> m_memory = std::make_shared<Memory>();
};

// The "a.b.c.d:port" a server entry stands for, its host looked up; nothing
// for an entry that names no server.
std::optional<std::string> entryServerAddress(const std::string &entry, const HostResolver &resolve);

} // namespace garrison
