// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/LaunchCommand.h"

#include "addondb/DatabaseFile.h"
#include "addondb/OfferedBlock.h"
#include "autoaddon/OfferedModel.h"
#include "cli/AddressArgument.h"
#include "cli/CliLaunchView.h"
#include "cli/DatabaseLoading.h"
#include "cli/SecondsOption.h"
#include "cli/ServerQuery.h"
#include "common/DisplayText.h"
#include "lang/LanguageLoader.h"
#include "platform/FileSystem.h"
#include "servers/RecentServers.h"
#include "servers/SettingsFile.h"

#include <iostream>
#include <limits>

namespace garrison::cli {

namespace {

// entry -1 means no --entry was given, so garrison.sav's selected index is used. The Range check
// on --entry keeps given values at 0 or above.
struct LaunchOptions {
    int entry = -1;
    bool dryRun = false;
    bool acceptServerMods = false;
    bool keepMyMods = false;
    bool connectAnyway = false;
    std::string gameFolder;
    double seconds = 6;
};

// The server's status and, when its Auto-Addon server sent one, its package
// list evaluated against the database. False when the server never answered.
bool queryEntry(const ServerEntry &entry, double seconds, ServerStatus &status, AddonDatabase *database)
{
    // Returning false here means nothing gets launched. Implementation::Unknown in the returned
    // status marks a server that never answered.
    const auto target = resolveAddressArgument(entry.address, 0);
    if (!target)
        return false;
    const QueryResult query = queryServer(*target, entry.password, seconds);
    status = query.record;
    if (status.implementation == Implementation::Unknown) {
        std::cerr << "garrison-cli: " << displayText(entry.address) << " did not answer; nothing started\n";
        return false;
    }
    // The offered list is parsed and evaluated only when a database was passed in. Without one,
    // that list is ignored.
    if (database && query.offeredList) {
        parseOfferedBlock(*query.offeredList, database->offered());
        evaluateArrivedList(database->offered(), *database);
    }
    return true;
}

int runLaunch(const LaunchOptions &options)
{
    auto read = loadSettings();
    if (!read)
        return 1;
    Settings &settings = *read;
    // --entry wins over the selected index. For example, with 3 entries, --entry 3 or a selected
    // index of -1 ends the run with exit code 2.
    const int index = options.entry >= 0 ? options.entry : settings.selectedIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= settings.servers.size()) {
        std::cerr << "garrison-cli: no server entry " << index << " in " << SettingsFile::kFileName << " ("
                  << settings.servers.size() << " entries; --entry N chooses one)\n";
        return 2;
    }
    ServerEntry &entry = settings.servers[static_cast<std::size_t>(index)];
    const auto folder = gameFolderOf(options.gameFolder);
    if (!folder)
        return 1;
    // This changes only the in-memory settings. They are written back only when Play now reports a
    // change and this is not a dry run.
    settings.options.gameFolder = folder->folder;

    const LanguageTable language = loadLanguageTable();
    AddonDatabase database(language);
    database.setGameFolder(folder->folder);
    // Without a database (Auto-Addon off, or never scanned) only the top-level folders count.
    FolderLock lock(DatabaseFile::kLockName);
    // The conditions short-circuit, so with Auto-Addon off or no garrison.dat, no lock is taken
    // and the database falls back to the folder listing. loadDatabase looks up the game folder a
    // second time, through the same option.
    const bool ready = settings.options.autoAddonEnabled && pathExists(DatabaseFile::kFileName) &&
                       loadDatabase(database, options.gameFolder, lock, FolderLock::Mode::Exclusive);
    if (!ready)
        database.useListing();

    ServerStatus status;
    // Local entries skip the query, so Play now sees a default-constructed status for them.
    if (!entry.local && !queryEntry(entry, options.seconds, status, ready ? &database : nullptr))
        return 1;

    CliLaunchView::Choices choices;
    // --accept-server-mods wins over --keep-my-mods in this chain. The two flags cannot both be
    // given, because accept->excludes(keep) forbids it.
    choices.equalMods = options.acceptServerMods ? CliLaunchView::EqualMods::Accept
                        : options.keepMyMods     ? CliLaunchView::EqualMods::Keep
                                                 : CliLaunchView::EqualMods::Ask;
    choices.connectAnyway = options.connectAnyway;
    choices.dryRun = options.dryRun;
    CliLaunchView view(choices, GameRunner::load(), language);
    LaunchSituation situation;
    situation.entry = &entry;
    situation.options = &settings.options;
    situation.status = &status;
    situation.database = ready ? &database : nullptr;
    situation.databaseReady = ready;
    // A dry run neither activates anything nor records the server among the recent ones.
    situation.activate = !options.dryRun;
    if (!options.dryRun)
        situation.recentFile = RecentServers::kFileName;
    situation.listedFolders = database.extraFolders();
    playNow(situation, view);

    if (!options.dryRun && view.changedSettings()) {
        if (const Failure failed = SettingsFile::save(settings))
            std::cerr << "garrison-cli: cannot write " << failed.why() << "\n";
    }
    // The database is written only if it was loaded and the game was started. Settings and
    // database failures are reported but do not change the exit code.
    if (!options.dryRun && ready && view.started()) {
        if (const Failure failed = DatabaseFile::save(database))
            std::cerr << "garrison-cli: cannot write " << failed.why() << "\n";
    }
    if (!view.started() && !view.failed())
        std::cerr << "garrison-cli: nothing started\n";
    // Exit code 0 needs the view to report a start and no failure. A dry run reaches 0 the same
    // way, through whatever start() reports.
    return view.started() && !view.failed() ? 0 : 1;
}

} // namespace

void addLaunchCommand(CLI::App &app, int &exitCode)
{
    auto options = std::make_shared<LaunchOptions>();
    auto *command =
        app.add_subcommand("launch", "Start the game onto a server entry of garrison.sav, as Play now does");
    // Range(0, max) rejects negative values, so the default of -1 can only mean that --entry was
    // not given.
    command->add_option("--entry", options->entry, "the entry's index (default: the selected one)")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    command->add_flag("--dry-run", options->dryRun,
                      "print the command line, the executable, the arguments and the working folder; start nothing");
    auto *accept = command->add_flag("--accept-server-mods", options->acceptServerMods,
                                     "when the server requires equal mods: load the server's mods");
    auto *keep =
        command->add_flag("--keep-my-mods", options->keepMyMods, "when the server requires equal mods: keep yours");
    accept->excludes(keep);
    command->add_flag("--connect-anyway", options->connectAnyway,
                      "start even when packages the server needs are missing");
    command->add_option("--game-folder", options->gameFolder, "the game folder (default: from garrison.sav)");
    command->add_option("--seconds", options->seconds, "how long to wait for the server")
        ->check(waitSeconds())
        ->capture_default_str();
    command->callback([options, &exitCode] { exitCode = runLaunch(*options); });
}

} // namespace garrison::cli
