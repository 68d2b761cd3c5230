// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/BuddyList.h"
#include "app/MasterSurvey.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace garrison {

// Whom and what the watch looks out for.
struct WatchTargets {
    BuddyList buddies;
    std::vector<std::string> favourites; // server entries, "HOST[:PORT]"
    std::uint32_t players = 0;           // a favourite with this many players is news; 0: never
};

struct WatchEvent {
    enum class Kind { Buddy, Crowd };
    Kind kind = Kind::Buddy;
    std::string player;  // the buddy as the server names them (UTF-8); empty for Crowd
    std::string server;  // the server's name (UTF-8)
    std::string address; // "a.b.c.d:port"
    std::uint32_t players = 0;
    std::uint32_t maxPlayers = 0;

    // "Alice is on Night Ops (12/32)", "Night Ops has 12/32 players".
    std::string text() const;
};

// What is news in a survey: a buddy who was not on that server at the last
// one, a favourite that has reached the count since. A server that did not
// answer this time keeps what it had, so a lost datagram tells nothing twice.
class WatchNews {
public:
    std::vector<WatchEvent> take(const std::vector<InternetRow> &rows, const WatchTargets &targets);

private:
    std::set<std::pair<std::string, std::string>> m_present; // address, buddy as named there
    std::set<std::string> m_crowded;                         // addresses at or above the count
};

struct WatchSurvey {
    std::vector<WatchEvent> events;
    std::vector<std::string> failures;
    std::size_t mastersAnswered = 0;
};

// The watch for friends and favourites: the masters' servers and the
// favourites surveyed, the news told once. garrison-cli surveys on its own
// thread; for the window tick() starts each survey on a thread of its own,
// which a survey under way at the end is left to finish alone (a master may
// take seconds to give up), as the browser's does.
class ServerWatch {
public:
    ServerWatch(const LinuxSettings &settings, WatchTargets targets, std::chrono::seconds interval,
                HostResolver resolve = resolveIpv4);
    // A survey still going is cancelled.
    ~ServerWatch();
    ServerWatch(const ServerWatch &) = delete;
    ServerWatch &operator=(const ServerWatch &) = delete;

    bool hasMasters() const { return m_shared->masters.hasMasters(); }
    void setTargets(WatchTargets targets);
    // One survey, on the caller's thread.
    WatchSurvey surveyNow();
    // The window's timer: the first survey at once, then one every interval,
    // none while the game is running (one under way then is cancelled); an
    // interval of 0 is no watch. True when a survey was started.
    bool tick(std::chrono::steady_clock::time_point now, bool gameRunning);
    // The news of surveys that ended since the last call.
    std::vector<WatchEvent> takeEvents();

private:
    struct Shared {
        Shared(const LinuxSettings &settings, WatchTargets watched, HostResolver resolver);
        WatchSurvey runSurvey();

        const MasterSurvey masters;
        const HostResolver resolve;
        std::mutex lock;
        WatchTargets targets;
        WatchNews news;
        std::vector<WatchEvent> events;
        std::atomic<bool> cancel{false};
        std::atomic<bool> running{false};
    };

    std::shared_ptr<Shared> m_shared;
    std::chrono::seconds m_interval;
    std::optional<std::chrono::steady_clock::time_point> m_last;
};

} // namespace garrison
