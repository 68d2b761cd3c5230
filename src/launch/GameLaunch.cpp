// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/GameLaunch.h"

#include "addondb/Activation.h"
#include "addondb/ModRecommendation.h"
#include "autoaddon/OfferedModel.h"
#include "common/TextCompare.h"
#include "common/WindowsArguments.h"
#include "common/WordSplit.h"
#include "platform/FileSystem.h"
#include "platform/HostLookup.h"
#include "platform/NativePath.h"
#include "servers/ModList.h"
#include "servers/RecentServers.h"
#include "servers/ServerAddress.h"

#include <algorithm>

namespace garrison {

namespace {

bool fileInGame(const std::string &gameFolder, const std::string &relative)
{
    // When nativePath cannot map the relative path, the file counts as absent.
    const auto path = nativePath(gameFolder, relative);
    return path && pathExists(*path);
}

std::vector<std::string> existingModFolders(const LaunchSituation &situation)
{
    // With no database, or in listing mode, the folders handed in are used. Otherwise each
    // database mod folder's name is used without its final character.
    if (!situation.database || situation.database->listingMode())
        return situation.listedFolders;
    std::vector<std::string> names;
    for (const FileNode *folder : situation.database->modFolders())
        names.emplace_back(folder->name().substr(0, folder->name().size() - 1));
    return names;
}

std::string betaFallback(const std::string &gameFolder)
{
    // The betas are tried in this order, and the first that exists wins. If neither exists, the
    // Resistance name is returned whether or not that file exists.
    for (const char *beta : {"FLASHPOINTBETA.EXE", "FLASHPOINT192BETA.EXE"}) {
        if (fileInGame(gameFolder, beta))
            return beta;
    }
    return "FLASHPOINTRESISTANCE.EXE";
}

std::string bestExecutable(const AddonDatabase *database, int versionClass)
{
    if (!database)
        return {};
    const int slot = database->bestExecutable(versionClass);
    // A negative slot means the database found no executable for that class. The caller then picks
    // its own fallback.
    return slot < 0 ? std::string() : database->executables()[static_cast<std::size_t>(slot)];
}

// The executable by the server's version; "ColdWarAssault.exe" of the Steam
// and GOG edition when none of the retail ones is there.
std::string executableFor(const LaunchSituation &situation, const std::string &gameFolder, bool &vbs1)
{
    const ServerEntry &entry = *situation.entry;
    // An executable set on the entry wins outright. It skips the VBS1 detection and the Cold War
    // Assault check at the end.
    if (!entry.executable.empty())
        return entry.executable;
    std::string chosen;
    if (entry.local) {
        if (fileInGame(gameFolder, "BIN\\VBS1.BIN")) {
            vbs1 = true;
            return "rb.exe";
        }
        chosen = bestExecutable(situation.database, 9);
        if (chosen.empty())
            chosen = "FLASHPOINTRESISTANCE.EXE";
    } else if (situation.status->implementation == Implementation::Vbs1) {
        vbs1 = true;
        return "rb.exe";
    } else {
        const std::uint32_t version = situation.status->version;
        // The server version picks the choice. Below 175 it is the original executable. From 175
        // to 191 it is class 0. From 192 to 194 it is class 3, and from 195 upward it is class 5.
        // For example, version 196 asks for class 5 and falls back to a beta.
        if (version < 175) {
            chosen = "OPERATIONFLASHPOINT.EXE";
        } else if (version <= 191) {
            chosen = bestExecutable(situation.database, 0);
            if (chosen.empty())
                chosen = "FLASHPOINTRESISTANCE.EXE";
        } else {
            chosen = bestExecutable(situation.database, version <= 194 ? 3 : 5);
            if (chosen.empty())
                chosen = betaFallback(gameFolder);
        }
    }
    // Cold War Assault replaces the choice only when the chosen file is absent and
    // "ColdWarAssault.exe" exists. The rb.exe returns never reach this.
    if (!fileInGame(gameFolder, chosen) && fileInGame(gameFolder, "ColdWarAssault.exe"))
        return "ColdWarAssault.exe";
    return chosen;
}

} // namespace

std::string gameCommandLine(const std::string &gameFolder, const std::string &executable, const std::string &parameters)
{
    // The folder must already end in "/", as launchGame ensures. Empty parameters still leave the
    // trailing space.
    return "\"" + gameFolder + executable + "\" " + parameters;
}

bool launchGame(LaunchSituation &situation, LaunchView &view, const std::string &connectAddress,
                const std::string &connectPort)
{
    // Without an entry or a game folder nothing is started, and false is returned.
    if (!situation.entry || situation.options->gameFolder.empty())
        return false;
    ServerEntry &entry = *situation.entry;
    const Options &options = *situation.options;
    const ServerStatus &status = *situation.status;

    // Each switch one argument, whatever its value holds: a password with a space or a quote stays whole.
    std::string parameters = entry.local ? "-nosplash"
                                         : "-nosplash " + quoteWindowsArgument("-connect=" + connectAddress) + " " +
                                               quoteWindowsArgument("-port=" + connectPort);
    // A password is added only when the server asks for one and the entry has one.
    if (!entry.local && status.passwordRequired && !entry.password.empty())
        parameters += " " + quoteWindowsArgument("-password=" + entry.password);
    if (options.alwaysNoMap)
        parameters += " -nomap";

    std::string mods;
    // The server's mod list is copied part by part. "RES" is skipped in any case, so a list naming
    // RES and @X gives "@X". A refused missing folder abandons the launch before any activation or
    // start.
    if (!entry.local && entry.loadServerMods) {
        const auto existing = existingModFolders(situation);
        for (const auto &part : splitModList(status.mod)) {
            if (equalsNoCase(part, "RES"))
                continue;
            if (!mods.empty())
                mods += ';';
            mods += part;
            const bool present = std::any_of(existing.begin(), existing.end(),
                                             [&](const std::string &folder) { return equalsNoCase(folder, part); });
            if (!present && !view.confirmMissingMod(part))
                return false;
        }
    } else if (situation.databaseReady && situation.database && !entry.local && entry.automaticModSelection) {
        if (!situation.database->offered().packages.empty()) {
            // Split as the Manager splits them, so that both recommend the same folders.
            entry.automaticMods = recommendMods(*situation.database, splitModList(entry.manualMods));
            view.settingsChanged();
        }
        mods = entry.automaticMods;
    }
    // Manual mods always go after the server's or the automatic ones.
    if (!entry.manualMods.empty()) {
        if (!mods.empty())
            mods += ';';
        mods += entry.manualMods;
    }
    // Activation renames add-ons before the game is started, so it has already happened even when
    // start later fails. A dry run (activate false) skips it.
    if (situation.databaseReady && situation.database && situation.activate)
        Activation(*situation.database)
            .activateForServer(mods, options.noAutomaticActivation, situation.database->offered());
    if (!mods.empty())
        parameters += " " + quoteWindowsArgument("-mod=" + mods);
    if (!entry.startupParameters.empty())
        parameters = entry.startupParameters + " " + parameters;

    std::string gameFolder = options.gameFolder;
    // The folder is non-empty here because of the check at the top, so back() reads a real
    // character.
    if (gameFolder.back() != '/')
        gameFolder += '/';
    bool vbs1 = false;
    const std::string executable = executableFor(situation, gameFolder, vbs1);
    // The VBS1 binary is put first unless the parameters already begin with "BIN\" in any case. An
    // entry's own startup parameters starting that way keep their path.
    if (vbs1 && !startsWithNoCase(parameters, "BIN\\"))
        parameters = "BIN\\VBS1.BIN " + parameters;
    return view.start(gameFolder, executable, parameters);
}

void playNow(LaunchSituation &situation, LaunchView &view)
{
    if (!situation.entry)
        return;
    ServerEntry &entry = *situation.entry;
    const ServerStatus &status = *situation.status;
    // The question is asked only when the server requires equal mods and the entry would not send
    // exactly the server's list. Accept rewrites the entry to do that. Force launches with the
    // entry unchanged.
    if (status.equalModRequired && (!entry.loadServerMods || !entry.manualMods.empty())) {
        switch (view.askEqualMods()) {
        case LaunchView::EqualModAnswer::Accept:
            entry.loadServerMods = true;
            entry.automaticModSelection = false;
            entry.manualMods.clear();
            view.settingsChanged();
            break;
        case LaunchView::EqualModAnswer::Cancel:
            return;
        case LaunchView::EqualModAnswer::Force:
            break;
        }
    } else if (situation.databaseReady && situation.database && !situation.database->offered().packages.empty()) {
        // Asked once, naming every package that is missing.
        std::vector<std::string> missing;
        for (auto &package : situation.database->offered().packages) {
            // The install status is computed first, because neededAndMissing reads it.
            computeInstallStatus(package, *situation.database);
            if (neededAndMissing(package))
                missing.push_back(package.name);
        }
        if (!missing.empty()) {
            const auto answer = view.askMissingPackages(missing);
            if (answer == LaunchView::MissingAnswer::Cancel)
                return;
            // Manager opens the Manager with the launch and alarm cleared. It does not launch and
            // does not clear the launch box.
            if (answer == LaunchView::MissingAnswer::Manager) {
                view.clearLaunchAndAlarm();
                view.openManager();
                return;
            }
        }
    }

    std::string address, port;
    if (!entry.local) {
        // An unknown implementation returns silently, with no message.
        if (status.implementation == Implementation::Unknown)
            return;
        const auto split = splitServerAddress(entry.address);
        // The status port is used only when the address has neither a port nor a colon. For
        // example, "host" with status port 2302 gives "2302". "host:2400" gives "2400". "host:"
        // gives whatever splitServerAddress left as port text, never the status port.
        port = split.portText.empty() && entry.address.find(':') == std::string::npos ? std::to_string(status.port)
                                                                                      : split.portText;
        // On a failed lookup the error names the address, and the launch box is not cleared.
        const auto resolved = situation.resolve(split.host);
        if (!resolved) {
            view.showError("DSTR_MAIN_LAUNCHERR_ADDR");
            return;
        }
        address = dottedAddress(*resolved);
    }
    // A local entry launches with an empty address and port, which launchGame does not use.
    if (launchGame(situation, view, address, port)) {
        // Only a list for the browser: a failed save costs the player nothing else.
        if (!entry.local && !situation.recentFile.empty())
            static_cast<void>(RecentServers::remember({address + ":" + port, entry.name}, situation.recentFile));
        view.launched(situation.options->keepRunningAfterLaunch);
    } else
        view.showError(status.version < 175 ? "DSTR_MAIN_LAUNCHERR_OFP" : "DSTR_MAIN_LAUNCHERR_OFPR");
    // The launch box is cleared after a start attempt, whether it succeeded or failed, but not
    // after the early returns above.
    view.clearLaunchBox();
}

} // namespace garrison
