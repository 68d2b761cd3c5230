// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OfferedCommands.h"

#include "addondb/Activation.h"
#include "addondb/DatabaseFile.h"
#include "addondb/FileTree.h"
#include "addondb/ModRecommendation.h"
#include "addondb/OfferedBlock.h"
#include "autoaddon/OfferedModel.h"
#include "cli/DatabaseLoading.h"
#include "cli/GameTextOption.h"
#include "cli/JsonText.h"
#include "cli/SecondsOption.h"
#include "cli/ServerQuery.h"
#include "common/DisplayText.h"
#include "common/SizeText.h"
#include "common/TextCompare.h"
#include "lang/LanguageLoader.h"
#include "monitor/AddonServerText.h"
#include "servers/ModList.h"
#include "servers/SettingsFile.h"

#include <nlohmann/json.hpp>

#include <iostream>

namespace garrison::cli {

namespace {

using Json = nlohmann::ordered_json;

// Filled by the "offered" subcommand's options and read by runOffered.
struct OfferedOptions {
    std::string address;
    std::string password;
    std::string gameFolder;
    double seconds = 8;
    bool json = false;
};

// Both --package and paths may be given; runActivation joins the nodes of both.
struct ActivationOptions {
    std::string package;
    std::vector<std::string> paths;
    std::string gameFolder;
};

// Folders are skipped. A file's state is "installed" for Present, "installed elsewhere" for
// DiffPath, and "missing" for any other status. The localised priority, status and default folder
// texts come from offeredRow.
Json packageJson(const OfferedPackage &package, const LanguageTable &language)
{
    Json files = Json::array();
    for (const auto &file : package.files) {
        if (file->isFolder())
            continue;
        files.push_back({{"path", displayText(file->relativePath())},
                         {"size", file->size},
                         {"crc", file->crcText()},
                         {"state", file->status == NodeStatus::Present    ? "installed"
                                   : file->status == NodeStatus::DiffPath ? "installed elsewhere"
                                                                          : "missing"}});
    }
    const OfferedRow row = offeredRow(package, language);
    return {{"name", displayText(package.name)},
            {"priority", package.priority},
            {"priority_text", displayText(row.priority)},
            {"status", static_cast<int>(package.status)},
            {"status_text", displayText(row.status)},
            {"zip_size", package.zipSize},
            {"url", displayText(package.url)},
            {"default_folder", displayText(row.defaultTo)},
            {"flagged", package.flagged},
            {"files", files}};
}

// Exits with 2 when the address cannot be resolved and 1 when the database, the list or the
// settings cannot be read. The list is evaluated against the database in memory, and nothing is
// saved on this path, which is why a shared lock is enough. Text mode prints from the same JSON
// that --json would print.
int runOffered(const OfferedOptions &options)
{
    const auto target = resolveAddressArgument(options.address, 0);
    if (!target)
        return 2;
    const LanguageTable language = loadLanguageTable();
    AddonDatabase database(language);
    // The lock lives until this function returns, so it covers both the load and the evaluation.
    FolderLock lock(DatabaseFile::kLockName);
    if (!loadDatabase(database, options.gameFolder, lock, FolderLock::Mode::Shared))
        return 1;
    if (!receiveOfferedList(database, *target, options.password, options.seconds))
        return 1;
    OfferedList &offered = database.offered();

    const auto read = loadSettings();
    if (!read)
        return 1;
    const Settings &settings = *read;
    std::vector<std::string> manual;
    // A selectedIndex of -1, or one past the end of the list, leaves manual empty, so the mods are
    // recommended without any manual mods.
    if (settings.selectedIndex >= 0 && static_cast<std::size_t>(settings.selectedIndex) < settings.servers.size())
        manual = splitModList(settings.servers[static_cast<std::size_t>(settings.selectedIndex)].manualMods);

    Json packages = Json::array();
    for (const auto &package : offered.packages)
        packages.push_back(packageJson(package, language));
    Json deactivations = Json::array();
    for (const auto &entry : offered.deactivations)
        deactivations.push_back({{"name", displayText(entry.name)}, {"size", entry.size}, {"crc", crcText(entry.crc)}});
    // serverTexts is read in a fixed order: name, info, admin, comserver.
    const Json out = {
        {"server",
         {{"name", displayText(offered.serverTexts[0])},
          {"info", displayText(offered.serverTexts[1])},
          {"admin", displayText(offered.serverTexts[2])},
          {"comserver", displayText(offered.serverTexts[3])}}},
        {"deactivations", deactivations},
        {"packages", packages},
        {"planned_download_text", displayText(plannedDownloadText(plannedDownloadSize(offered), language))},
        {"recommended_mods", displayText(recommendMods(database, manual))},
    };
    if (options.json) {
        std::cout << jsonText(out) << "\n";
        return 0;
    }
    // Names go through terminalText before they reach the terminal.
    std::cout << "Server: " << terminalText(out["server"]["name"].get<std::string>()) << "\n\n";
    for (const auto &p : packages) {
        std::cout << (p["flagged"].get<bool>() ? "[x] " : "[ ] ") << terminalText(p["name"].get<std::string>()) << "  ("
                  << p["priority_text"].get<std::string>() << ", " << p["status_text"].get<std::string>() << ", "
                  << p["zip_size"].get<std::uint32_t>() << " bytes)\n";
    }
    std::cout << "\n"
              << out["planned_download_text"].get<std::string>()
              << "\nRecommended mods: " << terminalText(out["recommended_mods"].get<std::string>()) << "\n";
    return 0;
}

// Needs an exclusive lock because files are renamed and the database is saved. Exits with 1 on any
// unknown package or path, before anything is renamed.
int runActivation(const ActivationOptions &options, bool activate)
{
    const LanguageTable language = loadLanguageTable();
    AddonDatabase database(language);
    FolderLock lock(DatabaseFile::kLockName);
    if (!loadDatabase(database, options.gameFolder, lock, FolderLock::Mode::Exclusive))
        return 1;
    std::vector<FileNode *> nodes;
    if (!options.package.empty()) {
        auto packaged = packageNodes(database, options.package);
        if (!packaged)
            return 1;
        nodes = std::move(*packaged);
    }
    const auto all = flatten(*database.root());
    // Each path is compared without case against every file; folders are skipped. A path that
    // matches nothing ends the command. A file named both by its package and by a path is added to
    // nodes twice.
    for (const auto &path : options.paths) {
        const auto before = nodes.size();
        for (FileNode *node : all) {
            if (!node->isFolder() && equalsNoCase(node->relativePath(), path))
                nodes.push_back(node);
        }
        if (nodes.size() == before) {
            std::cerr << "garrison-cli: no file \"" << path << "\" in the database\n";
            return 1;
        }
    }
    // activate picks the direction: true renames files to their own names, false to their inactive
    // names.
    if (activate)
        Activation(database).activateAll(nodes);
    else
        Activation(database).deactivateAll(nodes);
    for (FileNode *node : nodes) {
        if (!node->isFolder())
            std::cout << displayText(node->relativePath()) << "  "
                      << (node->statusText()[0] ? node->statusText() : "Active") << "  ("
                      << displayText(node->diskName()) << ")\n";
    }
    // The save comes after the renames, so a failed save still leaves the files renamed on disk.
    if (const Failure failed = DatabaseFile::save(database)) {
        std::cerr << "garrison-cli: cannot write " << failed.why() << "\n";
        return 1;
    }
    return 0;
}

// Builds either activate or deactivate, which differ only in the activate flag passed through to
// runActivation.
void addActivationCommand(CLI::App &app, const char *name, const char *description, int &exitCode, bool activate)
{
    auto options = std::make_shared<ActivationOptions>();
    auto *command = app.add_subcommand(name, description);
    command->add_option("--package", options->package, "every file of this package");
    command->add_option("path", options->paths, "files by their path in the game folder, as addons\\x.pbo");
    command->add_option("--game-folder", options->gameFolder, "the game folder (default: from garrison.sav)");
    command->callback([options, activate, command, &exitCode] {
        // Throwing ValidationError from the callback lets CLI11 report a usage error instead of
        // running with nothing to do.
        if (options->package.empty() && options->paths.empty())
            throw CLI::ValidationError(command->get_name(), "give --package NAME or the paths of files");
        exitCode = runActivation(*options, activate);
    });
}

} // namespace

// Registers offered, activate and deactivate on the same app, all writing the same exitCode.
void addOfferedCommands(CLI::App &app, int &exitCode)
{
    auto options = std::make_shared<OfferedOptions>();
    auto *command = app.add_subcommand(
        "offered", "What the Auto-Addon server of a game server offers, against the database of this folder");
    command->add_option("address", options->address, "HOST[:PORT] of the game server")->required();
    // The password is turned into game text before it is sent.
    command->add_option("--password", options->password, "the server's password")->transform(gameText());
    command->add_option("--game-folder", options->gameFolder, "the game folder (default: from garrison.sav)");
    command->add_option("--seconds", options->seconds, "how long to wait for the list")
        ->check(waitSeconds())
        ->capture_default_str();
    command->add_flag("--json", options->json, "print JSON");
    command->callback([options, &exitCode] { exitCode = runOffered(*options); });
    addActivationCommand(app, "activate", "Switch files on (rename them to their own names) and save", exitCode, true);
    addActivationCommand(app, "deactivate", "Switch files off (rename them to their inactive names) and save", exitCode,
                         false);
}

} // namespace garrison::cli
