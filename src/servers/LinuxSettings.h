// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Failure.h"

#include <map>
#include <string>

namespace garrison {

// What only Linux needs, kept in "garrison-linux.conf" beside "garrison.sav"
// so that the settings file stays as the game's tools know it. Lines
// "key = value"; "#" starts a comment, also after a value; the last line of
// a key counts.
struct LinuxSettings {
    static constexpr const char *kFileName = "garrison-linux.conf";

    std::string runner;                    // what starts the game; empty: Steam for its library, else wine
    std::string winePrefix;                // empty: WINEPREFIX, else ~/.wine
    std::string codePage = "Windows-1252"; // of texts from servers and game files
    std::string centralHost;               // HOST[:PORT] of the news and browser service; empty: none
    std::string masterHosts;               // "HOST[:PORT], ..." of GameSpy masters; empty: none
    std::string masterKey;                 // a key for a master's challenge, for every game; empty: the game's own
    std::map<std::string, std::string> gameMasterKeys; // "master_key_GAME": a key for that game alone
    int parallelDownloads = 3;                         // package transfers at once, 1 to 8
    int downloadStallSeconds = 30;                     // nothing received for this long breaks a transfer, 5 to 3600
    int downloadMinRate = 1024; // bytes a second; slower for a minute breaks a transfer; 0: never
    int surveySeconds = 120;    // the longest a survey of the masters' servers takes, 10 to 3600
    int watchMinutes = 5;       // between the watch's surveys for friends and favourites, 0 (off) to 1440
    int watchPlayers = 0;       // a favourite with this many players is told of; 0: never
    std::string language;       // "de", ...; empty: the desktop's

    bool operator==(const LinuxSettings &) const = default;

    // The key that answers a master's challenge for game: its own setting,
    // else master_key, else the key the game itself carries.
    std::string masterKeyFor(const std::string &game) const;

    // A missing or unreadable file gives the defaults.
    static LinuxSettings load(const std::string &path = kFileName);
    // Rewrites the keys in place (the line that counts, its comment kept) and
    // keeps every other line (comments, keys of other versions). The failure
    // names the file and the reason.
    static Failure save(const LinuxSettings &settings, const std::string &path = kFileName);
};

} // namespace garrison
