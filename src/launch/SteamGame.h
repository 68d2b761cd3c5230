// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace garrison {

// Cold War Assault as Steam installs it: app 65790 in a library's
// steamapps/common folder, started by Steam through its own compatibility
// layer and prefix.
inline constexpr const char *kSteamAppId = "65790";
inline constexpr const char *kSteamExecutable = "ColdWarAssault.exe";

struct SteamGame {
    std::string library;  // the library folder, ending in "/"
    bool flatpak = false; // the library of Flathub's Steam
};

// The library the game folder lies in, when it is the Steam edition's folder.
std::optional<SteamGame> steamGameOf(const std::string &gameFolder);

// The words that start the Steam client this library belongs to.
std::vector<std::string> steamClient(const SteamGame &game);

// Whether runner words start the Steam client (steam, or Flathub's), which
// takes an app id rather than an executable.
bool isSteamClient(const std::vector<std::string> &runner);

// The prefix Steam's compatibility layer keeps for the game in its library.
std::string steamPrefix(const SteamGame &game);

} // namespace garrison
