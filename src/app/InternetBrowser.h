// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/BuddyList.h"
#include "app/MasterSurvey.h"
#include "lang/LanguageTable.h"
#include "servers/LinuxSettings.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace garrison {

enum class InternetColumn {
    Name,
    Players,
    Friends,
    Map,
    Mission,
    State,
    Ping,
    Version,
    Mods,
    Password,
    AutoAddon,
    Count
};

struct InternetFilter {
    enum class Game { Any, Flashpoint, Resistance };
    Game game = Game::Any;
    bool notFull = false;
    bool notEmpty = false;
    bool noPassword = false;
    std::string version;        // part of the version
    std::string mod;            // part of the mod list, any letter case
    std::string search;         // part of the name, map, mission or address, any letter case
    bool favourites = false;    // only the player's own servers
    bool recent = false;        // only servers played on lately
    bool friendsOnline = false; // only servers with a buddy on them
};

// What the player brings to the browser: the server list of garrison.sav
// (their favourites, shown whether a master lists them or not), the
// servers last played on, and their buddies.
struct PlayerCircle {
    std::vector<std::string> favourites; // server entries, "HOST[:PORT]"
    std::vector<std::string> recent;     // "a.b.c.d:port"
    BuddyList buddies;
};

// The browser's "Internet" source without its window: every configured
// master asked for both games, then every listed server, on a thread of its
// own; the rows filtered and sorted for the view.
class InternetBrowser {
public:
    struct Progress {
        bool running = false;
        std::size_t done = 0;              // servers asked and answered or given up
        std::size_t total = 0;             // servers listed
        std::vector<std::string> failures; // one line a master that gave no list
    };

    // The masters of settings.masterHosts ("HOST[:PORT], ..."), each game's
    // challenge answered with settings.masterKeyFor.
    InternetBrowser(const LinuxSettings &settings, const LanguageTable &language, PlayerCircle circle = {},
                    HostResolver resolve = resolveIpv4);
    // A run still going is told to stop and left to end on its own.
    ~InternetBrowser();
    InternetBrowser(const InternetBrowser &) = delete;
    InternetBrowser &operator=(const InternetBrowser &) = delete;

    bool hasMasters() const { return m_survey->hasMasters(); }
    // Something to ask: masters, or favourites to ask directly.
    bool canRefresh() const { return hasMasters() || !m_circle.favourites.empty(); }
    // Masters written so that they cannot be asked, as the settings hold them.
    const std::vector<std::string> &badMasters() const { return m_survey->badMasters(); }
    const BuddyList &buddies() const { return m_circle.buddies; }
    // The buddies changed: the Friends column follows.
    void setBuddies(BuddyList buddies);
    void refresh(); // nothing while a run goes on
    Progress progress() const;
    // True once when a run has ended: its rows replace the shown ones.
    bool takeEndedRun();
    const std::vector<InternetRow> &rows() const { return m_rows; }
    // The addresses the central server lists ("a.b.c.d:port"): those rows have an Auto-Addon server.
    void markAutoAddon(const std::set<std::string> &addresses);

    // The rows that pass the filter, in the order of the column.
    std::vector<std::size_t> visible(const InternetFilter &filter, InternetColumn column, bool ascending) const;
    std::string cell(const InternetRow &row, InternetColumn column) const;

private:
    struct Run;
    void markRows();

    // Shared with a run's thread, which may outlive the browser.
    std::shared_ptr<const MasterSurvey> m_survey;
    const LanguageTable &m_language;
    PlayerCircle m_circle;
    HostResolver m_resolve;
    std::shared_ptr<Run> m_run;
    std::vector<InternetRow> m_rows;
    std::set<std::string> m_autoAddon;
};

} // namespace garrison
