// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "servers/LinuxSettings.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace garrison {

// How the Windows game runs here: through a runner with the Wine prefix
// discovery found. Kept in "garrison-linux.conf" beside garrison.sav (lines
// "runner = ..." and "wine_prefix = ..."), so that the settings file stays
// as the game's tools know it.
struct GameRunner {
    static constexpr const char *kFileName = LinuxSettings::kFileName;

    // Empty: chosen by the game folder, Steam for the Steam edition's folder, else wine.
    std::vector<std::string> runner;
    std::string winePrefix;

    static GameRunner load(const std::string &path = kFileName);
};

// Exactly what is run for a launch.
struct GameStart {
    std::vector<std::string> argv;
    std::string workingFolder;
    std::vector<std::pair<std::string, std::string>> variables;
    std::string executable; // native path of what the game starts as
    std::string runnerNote; // how the runner was chosen when the settings name none
    bool throughSteam = false;
};

// The runner's words, the executable as a native path (its spelling on disk),
// then the parameters as the game's runtime splits a Windows command line,
// each turned from the game's code page into UTF-8. The Steam client takes
// the app id in place of the executable: it starts the game's own.
GameStart planGameStart(const GameRunner &runner, const std::string &gameFolder, const std::string &executable,
                        const std::string &parameters);
// Starts the game in the game folder. Empty when it started, else why not:
// the runner named, what is wrong with it and where it is set.
// ended is called (on a thread of its own) when what was started has ended.
std::string startGame(const GameRunner &runner, const std::string &gameFolder, const std::string &executable,
                      const std::string &parameters, std::function<void()> ended = {});

} // namespace garrison
