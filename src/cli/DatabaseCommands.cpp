// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DatabaseCommands.h"

#include "addondb/DatabaseFile.h"
#include "addondb/DatabaseWorker.h"
#include "addondb/FileTree.h"
#include "addondb/PayloadPacker.h"
#include "cli/DatabaseLoading.h"
#include "cli/JsonText.h"
#include "common/DisplayText.h"
#include "gamefolder/GameFolder.h"
#include "lang/LanguageLoader.h"
#include "platform/FileSystem.h"
#include "servers/SettingsFile.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iomanip>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace garrison::cli {

namespace {

using Json = nlohmann::ordered_json;

// Filled by CLI11 for one subcommand and handed to its run function. package is only ever set for
// "files", because addCommand adds --package for that command alone.
struct DatabaseOptions {
    std::string gameFolder;
    std::string package;
    bool json = false;
};

// One object per package, built from summarize(). Both the table and --json read these same
// objects, so the two outputs never disagree. state is the raw enum as an int, and state_text is
// its text from the database's language table.
Json packagesJson(const AddonDatabase &database)
{
    Json packages = Json::array();
    for (const auto &package : database.packages()) {
        const auto summary = summarize(package);
        packages.push_back({
            {"name", displayText(package.name)},
            {"state", static_cast<int>(summary.state)},
            {"state_text", displayText(packageStateText(summary.state, database.language()))},
            {"files", summary.files},
            {"folders", summary.folders},
            {"shared", summary.shared},
            {"size", summary.totalSize},
            {"size_text", displayText(packageSizeText(summary.totalSize, database.language()))},
            {"install_date", packageDateText(package.installDate)},
            {"comment", displayText(package.comment)},
        });
    }
    return packages;
}

// setw pads to a minimum width but does not truncate. A name longer than 32 characters therefore
// pushes the rest of its row to the right instead of being cut.
void printPackages(const Json &packages)
{
    for (const auto &p : packages) {
        std::cout << std::left << std::setw(32) << p["name"].get<std::string>() << std::right << std::setw(7)
                  << p["files"].get<int>() << " files " << std::setw(5) << p["folders"].get<int>() << " folders "
                  << std::setw(14) << p["size_text"].get<std::string>() << "  " << p["state_text"].get<std::string>()
                  << "\n";
    }
}

// Holds what derive() worked out from the scan. scan merges it into its JSON with update(), so any
// key here that matched one of scan's own keys would overwrite that key.
Json derivedJson(const AddonDatabase &database)
{
    Json mods = Json::array();
    for (const auto *folder : database.modFolders())
        mods.push_back(displayText(folder->name()));
    Json executables = Json::array();
    for (const auto &name : database.executables())
        executables.push_back(displayText(name));
    return {{"mod_folders", mods},
            {"executables", executables},
            {"extra_executable", displayText(database.extraExecutable())}};
}

// Keeps folder as garrison.sav's game folder: whether it changed, nothing
// (said on stderr) when the file cannot be read or written.
std::optional<bool> keepGameFolder(const std::string &folder)
{
    // Per loadSettings' contract, a missing garrison.sav yields defaults, so this path can create
    // the file. Only an unreadable one ends here.
    auto settings = loadSettings();
    if (!settings)
        return std::nullopt;
    // When the folder is already stored, nothing is written and false is returned, so the caller
    // does not claim to have kept it.
    if (settings->options.gameFolder == folder)
        return false;
    settings->options.gameFolder = folder;
    if (const Failure failed = SettingsFile::save(*settings, SettingsFile::kFileName)) {
        std::cerr << "garrison-cli: cannot write " << failed.why() << "\n";
        return std::nullopt;
    }
    return true;
}

// Locates the folder with gameFolderOf, stores it in garrison.sav, and reports where it was found.
// Both failure paths have already written to stderr, so exit code 1 alone is enough here.
int runDiscover(const DatabaseOptions &options)
{
    const auto found = gameFolderOf(options.gameFolder);
    if (!found)
        return 1;
    const auto changed = keepGameFolder(found->folder);
    if (!changed)
        return 1;
    if (options.json) {
        std::cout << jsonText(Json{{"game_folder", found->folder}, {"source", found->source}, {"saved", *changed}})
                  << "\n";
    } else {
        // When the folder is new, prints e.g. "/games/x/", then "  found in --game-folder", then "
        // kept in garrison.sav". When it was already stored, the last line is left out.
        std::cout << found->folder << "\n  found in " << found->source << (*changed ? "\n  kept in garrison.sav" : "")
                  << "\n";
    }
    return 0;
}

int runScan(const DatabaseOptions &options)
{
    const auto folder = gameFolderOf(options.gameFolder);
    if (!folder)
        return 1;
    // A folder given here is the one the next commands work on.
    if (!options.gameFolder.empty() && !keepGameFolder(folder->folder))
        return 1;
    // Exclusive, because scan replaces garrison.dat. The lock object lives until runScan returns,
    // so it covers both the scan and the save.
    FolderLock lock(DatabaseFile::kLockName);
    if (!lockWorkFolder(lock, FolderLock::Mode::Exclusive))
        return 1;
    const LanguageTable language = loadLanguageTable();
    AddonDatabase database(language);
    // The game folder is set before the worker starts, because the worker scans whatever folder
    // the database holds.
    database.setGameFolder(folder->folder);
    // Timing starts before the worker, so seconds covers the scan and the waiting but not the save
    // below.
    const auto started = std::chrono::steady_clock::now();
    // Nothing changes the database between the scan and the save: most of it is packed while the scan goes on.
    PayloadPacker packer;
    DatabaseWorker worker(database);
    // The packer is handed to the worker before start(), so packing runs alongside the scan. The
    // same packer goes to save() afterwards.
    worker.packAhead(packer);
    worker.start();
    // A progress line only where someone watches it.
    const bool terminal = isatty(STDERR_FILENO);
    // waitFor returns false on each 200 ms timeout until the scan is done, and each timeout
    // redraws the line. "\r" returns to the start of the line, and padding the text to 56 makes a
    // shorter text cover a longer one.
    while (!worker.waitFor(std::chrono::milliseconds(200))) {
        if (terminal)
            std::cerr << "\rScanning " << std::left << std::setw(56) << database.progressText() << std::flush;
    }
    worker.join();
    if (terminal)
        std::cerr << "\r" << std::string(66, ' ') << "\r";
    // Notes are printed only after the progress line is cleared, so they never share a line with
    // it.
    for (const auto &note : worker.notes())
        std::cerr << "garrison-cli: " << displayText(note) << "\n";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A Failure tests true only when the save failed. The packer carries what was packed during
    // the scan.
    if (const Failure failed =
            DatabaseFile::save(database, DatabaseFile::kFileName, DatabaseFile::kTemporaryName, &packer)) {
        std::cerr << "garrison-cli: cannot write " << failed.why() << "\n";
        return 1;
    }
    // Built only after a successful save, so the summary describes exactly what garrison.dat now
    // holds.
    const Json packages = packagesJson(database);
    const Json derived = derivedJson(database);
    if (options.json) {
        // nodes counts every file and folder node that flatten() yields from the root.
        Json out = {{"game_folder", folder->folder},
                    {"seconds", seconds},
                    {"nodes", flatten(*database.root()).size()},
                    {"packages", packages}};
        out.update(derived);
        std::cout << jsonText(out) << "\n";
        return 0;
    }
    std::cout << "Scanned " << folder->folder << " in " << std::fixed << std::setprecision(2) << seconds << " s, "
              << flatten(*database.root()).size() << " files and folders\n\n";
    printPackages(packages);
    // An indent of -1 makes jsonText print each array on one line, e.g. ["a","b"].
    std::cout << "\nMod folders: " << jsonText(derived["mod_folders"], -1)
              << "\nExecutables by slot: " << jsonText(derived["executables"], -1) << "\n";
    return 0;
}

// A shared lock, because listing only reads garrison.dat and so can run next to other readers.
int runPackages(const DatabaseOptions &options)
{
    const LanguageTable language = loadLanguageTable();
    AddonDatabase database(language);
    FolderLock lock(DatabaseFile::kLockName);
    if (!loadDatabase(database, options.gameFolder, lock, FolderLock::Mode::Shared))
        return 1;
    const Json packages = packagesJson(database);
    if (options.json)
        std::cout << jsonText(packages) << "\n";
    else
        printPackages(packages);
    return 0;
}

int runFiles(const DatabaseOptions &options)
{
    const LanguageTable language = loadLanguageTable();
    AddonDatabase database(language);
    FolderLock lock(DatabaseFile::kLockName);
    if (!loadDatabase(database, options.gameFolder, lock, FolderLock::Mode::Shared))
        return 1;
    // Without --package, every node of the tree is listed. Only packageNodes can return nothing,
    // and it does so when no package has the given name.
    auto nodes =
        options.package.empty() ? std::optional(flatten(*database.root())) : packageNodes(database, options.package);
    if (!nodes)
        return 1;
    Json files = Json::array();
    for (const FileNode *node : *nodes) {
        // Every package is asked about every node, so a file held by several packages lists all of
        // them.
        Json packages = Json::array();
        for (const auto &package : database.packages()) {
            if (package.holds(node))
                packages.push_back(displayText(package.name));
        }
        files.push_back({{"path", displayText(node->relativePath())},
                         {"disk_name", displayText(node->diskName())},
                         {"status", displayText(node->statusText())},
                         {"folder", node->isFolder()},
                         {"size", node->size},
                         {"crc", node->crcText()},
                         {"packages", packages}});
    }
    if (options.json) {
        std::cout << jsonText(files) << "\n";
        return 0;
    }
    for (const auto &f : files) {
        // The size is read back as uint32, matching the node's size field that was stored above.
        std::cout << std::left << std::setw(48) << f["path"].get<std::string>() << std::setw(9)
                  << f["status"].get<std::string>() << std::right << std::setw(11) << f["size"].get<std::uint32_t>()
                  << "  " << f["crc"].get<std::string>() << "  " << jsonText(f["packages"], -1) << "\n";
    }
    return 0;
}

// The options sit in a shared_ptr because CLI11 writes parsed values into them long after
// addCommand returns, and the callback holds the pointer. exitCode is captured by reference, so
// the caller's int must outlive parsing.
void addCommand(CLI::App &app, const char *name, const char *description, int &exitCode,
                int (*run)(const DatabaseOptions &), bool takesPackage)
{
    auto options = std::make_shared<DatabaseOptions>();
    auto *command = app.add_subcommand(name, description);
    command->add_option("--game-folder", options->gameFolder, "the game folder (default: from garrison.sav)");
    if (takesPackage)
        command->add_option("--package", options->package, "only the files of this package");
    command->add_flag("--json", options->json, "print JSON");
    // CLI11 calls this only when the subcommand was given on the command line, and the return
    // value of run becomes the exit code.
    command->callback([options, run, &exitCode] { exitCode = run(*options); });
}

} // namespace

// Registers four commands through addCommand. Only "files" gets --package.
void addDatabaseCommands(CLI::App &app, int &exitCode)
{
    addCommand(app, "discover", "Find the game folder (garrison.sav, the Wine registry, Steam) and keep it", exitCode,
               runDiscover, false);
    addCommand(app, "scan", "Scan the game folder into garrison.dat and sum up its packages", exitCode, runScan, false);
    addCommand(app, "packages", "List the packages of garrison.dat", exitCode, runPackages, false);
    addCommand(app, "files", "List the files of garrison.dat, or of one package", exitCode, runFiles, true);
}

} // namespace garrison::cli
