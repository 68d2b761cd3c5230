// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/GameStarter.h"

#include "common/GameCodePage.h"
#include "common/TextCompare.h"
#include "common/WindowsArguments.h"
#include "common/WordSplit.h"
#include "launch/SteamGame.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/ProcessStart.h"
#include "servers/LinuxSettings.h"

#include <cerrno>
#include <system_error>

namespace garrison {

// The runner setting is split into words, so a runner with arguments becomes argv's leading words.
// An empty setting leaves runner empty, and planGameStart then chooses.
GameRunner GameRunner::load(const std::string &path)
{
    const LinuxSettings settings = LinuxSettings::load(path);
    GameRunner runner;
    runner.runner = splitWords(settings.runner);
    runner.winePrefix = settings.winePrefix;
    return runner;
}

GameStart planGameStart(const GameRunner &runner, const std::string &gameFolder, const std::string &executable,
                        const std::string &parameters)
{
    GameStart start;
    start.workingFolder = gameFolder;
    // If the path cannot be matched to its spelling on disk, the plain joined path is used.
    start.executable = nativePath(gameFolder, executable).value_or(gameFolder + executable);
    const auto steam = steamGameOf(gameFolder);
    // Steam starts only the app's own executable; another one (a beta, an
    // entry's own) runs through wine in the prefix Steam made for the game.
    const bool steamsOwn = equalsNoCase(executable, kSteamExecutable);
    std::string prefix = runner.winePrefix;
    // The order of precedence is as follows. A configured runner comes first; it goes through
    // Steam when its last word names the client. Next is the Steam client, for Steam's own
    // executable in a Steam library folder. Otherwise wine is used.
    if (!runner.runner.empty()) {
        start.argv = runner.runner;
        start.throughSteam = isSteamClient(runner.runner);
    } else if (steam && steamsOwn) {
        start.argv = steamClient(*steam);
        start.throughSteam = true;
        start.runnerNote = "the game folder is in the Steam library " + steam->library;
    } else {
        start.argv = {"wine"};
        start.runnerNote = "wine is the default";
        if (steam) {
            start.runnerNote =
                "Steam starts only " + std::string(kSteamExecutable) + ", so " + executable + " runs through wine";
            // A configured prefix wins. Steam's compatdata prefix is used only when it exists on
            // disk.
            if (prefix.empty() && pathExists(steamPrefix(*steam)))
                prefix = steamPrefix(*steam);
        }
    }
    // Through Steam, the app id replaces the executable, and no WINEPREFIX is set, since Steam
    // picks its own.
    if (start.throughSteam) {
        start.argv.push_back("-applaunch");
        start.argv.push_back(kSteamAppId);
    } else {
        start.argv.push_back(start.executable);
        if (!prefix.empty())
            start.variables.emplace_back("WINEPREFIX", prefix);
    }
    // Read as the game's runtime reads its command line, and handed over as UTF-8, which Wine expects.
    for (const auto &word : splitWindowsArguments(parameters))
        start.argv.push_back(gameTextToUtf8(word));
    return start;
}

std::string startGame(const GameRunner &runner, const std::string &gameFolder, const std::string &executable,
                      const std::string &parameters, std::function<void()> ended)
{
    const GameStart start = planGameStart(runner, gameFolder, executable, parameters);
    int error = 0;
    // An empty result means started, and ended has been handed to startProcess.
    if (startProcess(start.argv, start.workingFolder, start.variables, &error, std::move(ended)))
        return {};
    const std::string &name = start.argv.front();
    std::string why;
    // A name without "/" was looked up in PATH, which is why the message says so.
    if (error == ENOENT)
        why = name.find('/') == std::string::npos ? "was not found in PATH" : "was not found";
    else if (error == EACCES)
        why = "is not executable";
    else
        why = "could not be started: " + std::error_code(error, std::generic_category()).message();
    const std::string setting = std::string("\"runner\" in ") + LinuxSettings::kFileName;
    const std::string where =
        start.runnerNote.empty() ? setting : start.runnerNote + "; " + setting + " chooses another";
    // The Wine hint is left out when Steam was the runner. For example, a missing wine gives: the
    // runner "wine" was not found in PATH (wine is the default; "runner" in the settings file
    // chooses another; is Wine installed?).
    return "the runner \"" + name + "\" " + why + " (" + where + (start.throughSteam ? "" : "; is Wine installed?") +
           ")";
}

} // namespace garrison
