// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DownloadCommand.h"

#include "addondb/DatabaseFile.h"
#include "addondb/OfferedBlock.h"
#include "app/PackageDownload.h"
#include "autoaddon/DownloadEngine.h"
#include "autoaddon/OfferedModel.h"
#include "cli/DatabaseLoading.h"
#include "cli/GameTextOption.h"
#include "cli/SecondsOption.h"
#include "cli/ServerQuery.h"
#include "common/DisplayText.h"
#include "common/TextCompare.h"
#include "lang/LanguageLoader.h"
#include "monitor/AddonServerText.h"

#include <iostream>
#include <thread>
#include <unistd.h>

namespace garrison::cli {

namespace {

// seconds is how long to wait for the server's list, and 8 is the default. installExisting stays
// empty unless --install-existing gave "yes" or "no".
struct DownloadOptions {
    std::string address;
    bool allowFileUrls = false;
    std::string password;
    std::vector<std::string> flags;
    std::string installFolder;
    std::string installExisting; // "yes", "no", or "": as garrison.sav says
    std::string gameFolder;
    double seconds = 8;
};

// Redraws one stderr line in place without a newline. Names pass through terminalText before they
// are printed.
void showProgress(const DownloadDisplay &d)
{
    std::cerr << "\r"
              << "Downloading: " << terminalText(displayText(d.downloading))
              << "  Installing: " << terminalText(displayText(d.installing)) << "  " << d.speed << "  " << d.totalText
              << " KB (" << d.percent << ")  left " << d.timeLeft << "  elapsed " << d.elapsed << "   " << std::flush;
}

// Exit 2 is for bad input: address, package name or install folder. Exit 1 is for anything that
// failed along the way. The exclusive lock is taken before the list is received and covers the
// whole download.
int runDownload(const DownloadOptions &options)
{
    const auto target = resolveAddressArgument(options.address, 0);
    if (!target)
        return 2;
    // The player's "Install existing files", as the Manager keeps it.
    const auto settings = loadSettings();
    if (!settings)
        return 1;
    const LanguageTable language = loadLanguageTable();
    AddonDatabase database(language);
    FolderLock lock(DatabaseFile::kLockName);
    if (!loadDatabase(database, options.gameFolder, lock, FolderLock::Mode::Exclusive))
        return 1;
    if (!receiveOfferedList(database, *target, options.password, options.seconds))
        return 1;
    OfferedList &offered = database.offered();
    // Each --flag is matched without regard to case. An unknown name ends the run with 2 before
    // anything is downloaded, and naming a package twice just flags it again.
    for (const auto &name : options.flags) {
        const auto found =
            std::find_if(offered.packages.begin(), offered.packages.end(),
                         [&](const OfferedPackage &package) { return equalsNoCase(package.name, name); });
        if (found == offered.packages.end()) {
            std::cerr << "garrison-cli: the server offers no package named \"" << name << "\"\n";
            return 2;
        }
        found->flagged = true;
    }
    PackageDownload run(database, language, DownloadPlace{"", DatabaseFile::kFileName, options.allowFileUrls});
    // Without --install-folder, the resolved text of DSTR_MANAGER_AA_DEFAULT is what gets passed
    // as the folder choice. The error then quotes the option as typed, which may be empty.
    if (!run.chooseInstallFolder(options.installFolder.empty() ? language.resolve("DSTR_MANAGER_AA_DEFAULT")
                                                               : options.installFolder)) {
        std::cerr << "garrison-cli: " << displayText(language.resolve("DSTR_MANAGER_AA_INVFOL")) << ": \""
                  << options.installFolder << "\"\n";
        return 2;
    }

    // The packages still unflagged at this point are what the final report lists as skipped.
    std::vector<std::string> skipped;
    for (const auto &package : offered.packages) {
        if (!package.flagged)
            skipped.push_back(package.name);
    }
    // An empty option takes the player's setting from garrison.sav. Otherwise "yes" gives true and
    // "no" gives false.
    DownloadEngine &engine = run.start(options.installExisting.empty() ? settings->options.installExisting
                                                                       : options.installExisting == "yes");
    const bool terminal = isatty(STDERR_FILENO);
    bool progressShown = false;
    // If a progress line is on screen, a newline goes to stderr first, so the notice starts on its
    // own line. exchange clears the flag at the same time. endl flushes stdout to keep the notice
    // in order with stderr output.
    const auto printNotices = [&] {
        for (const auto &notice : engine.takeNotices()) {
            if (std::exchange(progressShown, false))
                std::cerr << "\n";
            std::cout << (notice.kind == DownloadEngine::Notice::Kind::Resume ? "resume     " : "retry      ")
                      << terminalText(displayText(notice.package) + ": " + notice.text) << std::endl;
        }
    };
    // The engine is polled every 100 ms: notices are printed each time, and the progress line only
    // on a terminal.
    while (!engine.finished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        printNotices();
        if (terminal) {
            showProgress(engine.display(currentFileTime()));
            progressShown = true;
        }
    }
    // finish() returns the save result. Notices are printed once more after it, to catch any that
    // arrived after the last poll.
    const Failure notSaved = run.finish();
    printNotices();
    if (progressShown)
        std::cerr << "\n";

    // Each outcome prints one line, and every failure also counts toward exit code 1.
    int failures = 0;
    for (const auto &outcome : engine.outcomes()) {
        if (outcome.installed) {
            std::cout << "installed  " << terminalText(displayText(outcome.package)) << "\n";
        } else {
            std::cout << "failed     " << terminalText(displayText(outcome.package) + ": " + outcome.problem) << "\n";
            ++failures;
        }
    }
    for (const auto &name : skipped)
        std::cout << "skipped    " << terminalText(displayText(name)) << "\n";
    // Reports the status of every package on the server's list after the run, flagged or not.
    for (const auto &package : offered.packages)
        std::cout << "now        " << terminalText(displayText(package.name)) << ": "
                  << displayText(installStatusText(package.status, language)) << "\n";
    // A failed save is reported after the full listing, and it also makes the exit code 1.
    if (notSaved) {
        std::cerr << "garrison-cli: cannot write " << notSaved.why() << "\n";
        return 1;
    }
    return failures ? 1 : 0;
}

} // namespace

// CLI11 checks and converts values before the callback runs. --install-existing accepts only yes
// or no, the password is converted to the game's code page, and --seconds must pass waitSeconds.
void addDownloadCommand(CLI::App &app, int &exitCode)
{
    auto options = std::make_shared<DownloadOptions>();
    auto *command = app.add_subcommand(
        "download", "Download and install what a server's Auto-Addon server offers and this game folder misses");
    command->add_option("address", options->address, "HOST[:PORT] of the game server")->required();
    command->add_option("--password", options->password, "the server's password")->transform(gameText());
    command->add_option("--flag", options->flags, "also download this package (repeatable)");
    command->add_option("--install-folder", options->installFolder,
                        "<default>, <addons>, <res> or a mod folder to install add-ons into");
    command
        ->add_option("--install-existing", options->installExisting,
                     "yes: a file the game folder holds elsewhere is installed anew; no: it is taken into the "
                     "package as it is (default: the Manager's \"Install existing files\" in garrison.sav)")
        ->check(CLI::IsMember({"yes", "no"}));
    command->add_option("--game-folder", options->gameFolder, "the game folder (default: from garrison.sav)");
    command->add_option("--seconds", options->seconds, "how long to wait for the list")
        ->check(waitSeconds())
        ->capture_default_str();
    command->add_flag("--allow-file-urls", options->allowFileUrls,
                      "also fetch file:// package URLs (a local mirror); only http, https and ftp otherwise");
    command->callback([options, &exitCode] { exitCode = runDownload(*options); });
}

} // namespace garrison::cli
