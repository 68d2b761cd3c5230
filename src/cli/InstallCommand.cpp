// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/InstallCommand.h"

#include "addondb/DatabaseFile.h"
#include "addondb/PackageArchive.h"
#include "app/AfterInstall.h"
#include "autoaddon/OfferedModel.h"
#include "cli/DatabaseLoading.h"
#include "common/DisplayText.h"
#include "lang/LanguageLoader.h"

#include <iostream>

namespace garrison::cli {

namespace {

// installFolder and gameFolder stay empty unless they are given, and empty means the database's
// own choices.
struct InstallOptions {
    std::string archive;
    std::string installFolder;
    std::string gameFolder;
};

// Loads the database under the exclusive lock, then optionally sets a redirect, installs the zip,
// and settles the database afterwards. Exit 2 means a bad install folder and exit 1 any other
// failure.
int runInstall(const InstallOptions &options)
{
    const LanguageTable language = loadLanguageTable();
    AddonDatabase database(language);
    FolderLock lock(DatabaseFile::kLockName);
    if (!loadDatabase(database, options.gameFolder, lock, FolderLock::Mode::Exclusive))
        return 1;
    // Without --install-folder, the redirect stays whatever the loaded database already holds.
    if (!options.installFolder.empty()) {
        const auto redirect = installRedirectFor(options.installFolder, language);
        if (!redirect) {
            std::cerr << "garrison-cli: " << displayText(language.resolve("DSTR_MANAGER_AA_INVFOL")) << ": \""
                      << options.installFolder << "\"\n";
            return 2;
        }
        database.offered().installRedirect = *redirect;
    }
    // install() updates these counters. Only total is read afterwards, as the byte count in the
    // success line.
    std::atomic<std::uint64_t> done{0}, total{0};
    PackageArchive archive(database, options.archive);
    // installed is only tested after settleAfterInstall has run, so the database gets settled
    // whether or not installation worked.
    const bool installed = archive.install(done, total, nullptr);
    // What an installation that failed midway wrote is kept in the database too.
    const Failure notSaved = settleAfterInstall(database, DatabaseFile::kFileName);
    if (!installed) {
        std::cerr << "garrison-cli: " << options.archive << " not installed: " << archive.failure() << "\n";
        return 1;
    }
    std::cout << "installed " << displayText(archive.packageName()) << " (" << total.load() << " bytes)\n";
    if (notSaved) {
        std::cerr << "garrison-cli: cannot write " << notSaved.why() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

// CLI11 rejects an archive path that names no existing file before runInstall is reached.
void addInstallCommand(CLI::App &app, int &exitCode)
{
    auto options = std::make_shared<InstallOptions>();
    auto *command = app.add_subcommand("install", "Install an add-on zip into the game folder and the database");
    command->add_option("archive", options->archive, "the zip")->required()->check(CLI::ExistingFile);
    command->add_option("--install-folder", options->installFolder,
                        "<default>, <addons>, <res> or a mod folder to install add-ons into");
    command->add_option("--game-folder", options->gameFolder, "the game folder (default: from garrison.sav)");
    command->callback([options, &exitCode] { exitCode = runInstall(*options); });
}

} // namespace garrison::cli
