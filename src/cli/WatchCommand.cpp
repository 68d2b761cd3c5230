// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/WatchCommand.h"

#include "app/CentralHost.h"
#include "app/ServerWatch.h"
#include "cli/JsonText.h"
#include "monitor/MasterClient.h"
#include "servers/SettingsFile.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

namespace garrison::cli {

namespace {

// Filled in by CLI11 while it parses and read once by runWatch in the subcommand's callback.
struct WatchOptions {
    std::vector<std::string> masters;
    std::vector<std::string> buddies;
    std::vector<std::string> servers;
    // 0 means no count to watch for; the Range check on --players keeps any given value between 1
    // and 256.
    unsigned players = 0;
    double every = 0; // 0: watch_minutes of garrison-linux.conf
    bool once = false;
    bool json = false;
};

// Straight to the terminal or the pipe, past --json's gathering of the
// output: a script reads each event when it happens.
void printEvent(const WatchEvent &event, bool json)
{
    // The whole line is built before the single write, so one event goes out as one piece.
    std::string line;
    if (json) {
        line = jsonText(nlohmann::ordered_json{{"event", event.kind == WatchEvent::Kind::Buddy ? "buddy" : "players"},
                                               {"player", event.player},
                                               {"server", event.server},
                                               {"address", event.address},
                                               {"players", event.players},
                                               {"max_players", event.maxPlayers},
                                               {"text", event.text()}},
                        -1);
    } else {
        line = event.text() + "  " + event.address;
    }
    line += "\n";
    // Written through C stdio rather than std::cout, so the stream buffer that main swaps into
    // std::cout for --json never sees it. The flush makes a reading pipe get each event at once.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Returns 2 for bad or missing targets and 1 when no master answers the first survey. It returns 0
// only with --once after an event; otherwise it loops until the process is stopped.
int runWatch(const WatchOptions &options)
{
    LinuxSettings settings = LinuxSettings::load();
    // Any --master replaces every configured master, not adding to them. Each one is checked
    // against the default port, then joined with a trailing comma; "m1" and "m2:2000" give
    // "m1,m2:2000,".
    if (!options.masters.empty()) {
        settings.masterHosts.clear();
        for (const auto &master : options.masters) {
            if (!parseHostAndPort(master, MasterRequest::kDefaultPort)) {
                std::cerr << "garrison-cli: \"" << master << "\" is no HOST[:PORT]\n";
                return 2;
            }
            settings.masterHosts += master + ",";
        }
    }
    WatchTargets targets;
    // Without --buddy the saved list is used. With it, the saved list is ignored, and a single
    // refused name stops the command before any survey.
    if (options.buddies.empty()) {
        targets.buddies = BuddyList::load();
    } else {
        for (const auto &name : options.buddies) {
            if (const std::string refused = BuddyList::refusal(name); !refused.empty()) {
                std::cerr << "garrison-cli: \"" << name << "\" is refused: " << refused << "\n";
                return 2;
            }
            targets.buddies.add(name);
        }
    }
    // Given --server entries replace the window's favourites. Otherwise favourites are read only
    // when watch_players is above 0; with neither, targets.players stays 0 and only buddies are
    // watched.
    if (!options.servers.empty()) {
        targets.favourites = options.servers;
        targets.players = options.players;
    } else if (settings.watchPlayers > 0) {
        // The window's favourites and count, when none are given.
        for (const auto &entry : SettingsFile::read().settings.servers)
            targets.favourites.push_back(entry.address);
        targets.players = static_cast<std::uint32_t>(settings.watchPlayers);
    }
    // --every seconds wins, then watch_minutes times 60, then 300 s; for example, watch_minutes 2
    // gives 120 s. ServerWatch receives whole seconds (1.5 becomes 1), while the sleep below uses
    // the full value.
    const auto every = options.every > 0           ? std::chrono::duration<double>(options.every)
                       : settings.watchMinutes > 0 ? std::chrono::duration<double>(settings.watchMinutes * 60.0)
                                                   : std::chrono::duration<double>(300);
    ServerWatch watch(settings, targets, std::chrono::duration_cast<std::chrono::seconds>(every));
    // Favourites are asked directly, so having no master is accepted as long as there is a server
    // to ask.
    if (!watch.hasMasters() && targets.favourites.empty()) {
        std::cerr << "garrison-cli: no master to ask: give --master HOST[:PORT] or set master_hosts\n";
        return 2;
    }
    if (targets.buddies.names().empty() && targets.players == 0) {
        std::cerr << "garrison-cli: nothing to watch for: give --buddy NAME, or --server ADDR with --players N, "
                     "or add buddies\n";
        return 2;
    }
    // first holds only for the first pass: a silent master then ends the run, but later only the
    // failures are printed and watching goes on.
    for (bool first = true;; first = false) {
        const auto started = std::chrono::steady_clock::now();
        const WatchSurvey survey = watch.surveyNow();
        for (const auto &failure : survey.failures)
            std::cerr << "garrison-cli: " << failure << "\n";
        if (first && watch.hasMasters() && survey.mastersAnswered == 0) {
            std::cerr << "garrison-cli: no master answered\n";
            return 1;
        }
        for (const auto &event : survey.events) {
            printEvent(event, options.json);
            // With --once, any further events from the same survey are not printed.
            if (options.once)
                return 0;
        }
        // The wait is measured from the start of the survey, so the interval runs start to start;
        // a survey longer than the interval makes the next one begin at once.
        std::this_thread::sleep_until(started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(every));
    }
}

} // namespace

// The options sit in a shared_ptr because both the CLI11 bindings and the callback use them after
// this function returns. exitCode must outlive parsing, since the callback writes to it then.
void addWatchCommand(CLI::App &app, int &exitCode)
{
    auto options = std::make_shared<WatchOptions>();
    auto *command = app.add_subcommand(
        "watch",
        "Survey the masters again and again and tell when a buddy comes onto a server or a favourite fills up");
    command->add_option("--master", options->masters,
                        "HOST[:PORT] of a master (repeatable; default: master_hosts in garrison-linux.conf)");
    command->add_option("--buddy", options->buddies,
                        "a friend's name, * and ? allowed (repeatable; default: the buddies of garrison-cli buddies)");
    auto *server = command->add_option("--server", options->servers,
                                       "HOST[:PORT] of a server to tell of when it has --players players "
                                       "(repeatable; asked whether a master lists it or not)");
    auto *players = command->add_option("--players", options->players, "how many players a --server must have")
                        ->check(CLI::Range(1u, 256u));
    // Each needs the other: --server without --players, or --players alone, is a parse error,
    // which main turns into exit status 2.
    server->needs(players);
    players->needs(server);
    command
        ->add_option("--every", options->every,
                     "seconds between surveys (default: watch_minutes in garrison-linux.conf, 5 minutes)")
        ->check(CLI::Range(1.0, 86400.0));
    command->add_flag("--once", options->once, "end with status 0 at the first event");
    command->add_flag("--json", options->json, "print each event as a line of JSON");
    command->callback([options, &exitCode] { exitCode = runWatch(*options); });
}

} // namespace garrison::cli
