// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DatabaseLoading.h"

#include "addondb/DatabaseFile.h"
#include "addondb/DatabaseLoad.h"
#include "addondb/JournalRecovery.h"
#include "common/DisplayText.h"
#include "platform/FileSystem.h"
#include "servers/LinuxSettings.h"
#include "servers/SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace garrison::cli {

// An empty problem means the read succeeded. Any problem leaves the file untouched and yields
// nothing.
std::optional<Settings> loadSettings()
{
    auto read = SettingsFile::read(SettingsFile::kFileName);
    if (read.problem.empty())
        return std::move(read.settings);
    std::cerr << "garrison-cli: " << SettingsFile::kFileName << " cannot be read (" << read.problem
              << "); it is left as it is\n";
    return std::nullopt;
}

// The game folder of garrison.sav, checked; discovered when it is no game folder.
std::optional<FoundGameFolder> gameFolderOf(const std::string &given)
{
    if (!given.empty()) {
        // A given folder is made absolute and normalized and ends in '/'. For example,
        // "games/x/../y" from /home/p becomes "/home/p/games/y/". A folder given this way never
        // falls back to discovery.
        std::string folder = std::filesystem::absolute(given).lexically_normal().string();
        if (folder.back() != '/')
            folder += '/';
        if (isGameFolder(folder))
            return FoundGameFolder{folder, "--game-folder"};
        std::cerr << "garrison-cli: no game executable in \"" << given << "\"\n";
        return std::nullopt;
    }
    const auto settings = loadSettings();
    if (!settings)
        return std::nullopt;
    // The Wine prefix from the Linux settings widens the places discovery looks when
    // garrison.sav's folder no longer holds the game.
    const LinuxSettings linuxSettings = LinuxSettings::load();
    auto found = checkGameFolderAtStart(settings->options.gameFolder,
                                        DiscoveryPlaces::fromEnvironment(linuxSettings.winePrefix));
    if (!found)
        std::cerr << "garrison-cli: game folder not found (give --game-folder, or set it in garrison.sav)\n";
    return found;
}

// A true result means the lock is held with the mode asked for.
bool lockWorkFolder(FolderLock &lock, FolderLock::Mode mode)
{
    // Long enough for another command's save, short enough for a script to see why.
    constexpr std::chrono::seconds kWait{5};
    if (lock.take(mode, kWait))
        return true;
    // The errno left by take() tells the cases apart: EWOULDBLOCK means someone else still held
    // the lock after the wait. Anything else is reported as the system's error text.
    if (errno == EWOULDBLOCK)
        std::cerr << "garrison-cli: " << lock.busyText() << "\n";
    else
        std::cerr << "garrison-cli: cannot lock " << DatabaseFile::kLockName << ": " << std::strerror(errno) << "\n";
    return false;
}

// Loads garrison.dat for the game folder; false (with a message) without one.
bool loadDatabase(AddonDatabase &database, const std::string &gameFolderOption, FolderLock &lock, FolderLock::Mode mode)
{
    // The game folder is checked before locking, so a command with no game folder fails without
    // waiting on the lock.
    const auto folder = gameFolderOf(gameFolderOption);
    if (!folder || !lockWorkFolder(lock, mode))
        return false;
    // A journal seen under a shared lock is a crash's: no owner is alive.
    if (mode == FolderLock::Mode::Shared && pathExists(kJournalFileName) &&
        !lockWorkFolder(lock, FolderLock::Mode::Exclusive))
        return false;
    // The folder is set before loading, so the file is read against that game folder.
    database.setGameFolder(folder->folder);
    const DatabaseLoad load = loadDatabaseFile(database, DatabaseFile::kFileName, false);
    if (!load.loaded) {
        std::cerr << "garrison-cli: no readable " << DatabaseFile::kFileName
                  << " here; run garrison-cli scan first (it keeps a damaged one aside)\n";
        return false;
    }
    for (const auto &note : load.notes)
        std::cerr << "garrison-cli: " << displayText(note) << "\n";
    // Deriving fills in what the commands read afterwards, such as mod folders and executables.
    database.derive();
    return true;
}

// The returned pointers belong to the package's file list, so they stay valid only while the
// database lives. A negative packageIndex means no package matched.
std::optional<std::vector<FileNode *>> packageNodes(const AddonDatabase &database, const std::string &name)
{
    const int index = database.packageIndex(name);
    if (index < 0) {
        std::cerr << "garrison-cli: no package named \"" << name << "\"\n";
        return std::nullopt;
    }
    std::vector<FileNode *> nodes;
    for (const auto &node : database.packages()[static_cast<std::size_t>(index)].files)
        nodes.push_back(node.get());
    return nodes;
}

} // namespace garrison::cli
