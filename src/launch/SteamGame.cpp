// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/SteamGame.h"

#include "common/TextCompare.h"

namespace garrison {

namespace {

constexpr std::string_view kCommonFolder = "steamapps/common/ARMA Cold War Assault/";
constexpr std::string_view kFlathubSteam = "com.valvesoftware.Steam";

} // namespace

std::optional<SteamGame> steamGameOf(const std::string &gameFolder)
{
    std::string folder = gameFolder;
    // A trailing "/" is added so the folder can be compared with or without one.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // The folder must be strictly longer than the common path, so some library part is left. The
    // comparison ignores case.
    if (folder.size() <= kCommonFolder.size() || !endsWithNoCase(folder, kCommonFolder))
        return std::nullopt;
    SteamGame game;
    game.library = folder.substr(0, folder.size() - kCommonFolder.size());
    // The library must end in "/", which rejects a folder such as "/dataxsteamapps/common/…". For
    // "/data/Steam/steamapps/common/ARMA Cold War Assault" the library is "/data/Steam/".
    if (game.library.back() != '/')
        return std::nullopt;
    // A library under a ".var/app" folder of the Flathub Steam belongs to the Flatpak install,
    // which is started through flatpak.
    game.flatpak = game.library.find("/.var/app/" + std::string(kFlathubSteam) + "/") != std::string::npos;
    return game;
}

std::vector<std::string> steamClient(const SteamGame &game)
{
    if (game.flatpak)
        return {"flatpak", "run", std::string(kFlathubSteam)};
    return {"steam"};
}

bool isSteamClient(const std::vector<std::string> &runner)
{
    if (runner.empty())
        return false;
    const std::string &last = runner.back();
    const auto slash = last.rfind('/');
    // Only the base name of the last word counts, so "/usr/bin/steam" and "flatpak run
    // com.valvesoftware.Steam" are both recognised.
    const std::string name = slash == std::string::npos ? last : last.substr(slash + 1);
    return name == "steam" || name == kFlathubSteam;
}

std::string steamPrefix(const SteamGame &game)
{
    // For library "/data/Steam/" this gives "/data/Steam/steamapps/compatdata/" followed by the
    // app id and "/pfx".
    return game.library + "steamapps/compatdata/" + kSteamAppId + "/pfx";
}

} // namespace garrison
