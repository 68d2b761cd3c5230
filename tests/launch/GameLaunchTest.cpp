// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/GameLaunch.h"
#include "lang/LanguageLoader.h"
#include "launch/GameStarter.h"
#include "launch/SteamGame.h"
#include "support/Loopback.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace garrison;

namespace {

// Answers from a script; records what the launch did.
class ScriptedView : public LaunchView {
public:
    // Each answer field is what the matching ask method returns; the defaults let a launch run on
    // without any prompt stopping it.
    EqualModAnswer equalMods = EqualModAnswer::Force;
    MissingAnswer missing = MissingAnswer::Force;
    bool missingModOk = true;
    // Every callback appends here in call order, so tests compare whole sequences and a missing,
    // extra or reordered step fails.
    std::vector<std::string> log;
    std::string commandLine;
    bool startWorks = true;

    // The comma operator records the question before returning the scripted answer.
    EqualModAnswer askEqualMods() override { return log.push_back("ask equal mods"), equalMods; }
    MissingAnswer askMissingPackages(const std::vector<std::string> &packages) override
    {
        std::string names;
        for (const auto &package : packages)
            names += " " + package;
        return log.push_back("ask missing packages:" + names), missing;
    }
    bool confirmMissingMod(const std::string &folder) override
    {
        log.push_back("missing mod " + folder);
        return missingModOk;
    }
    void openManager() override { log.push_back("manager"); }
    void clearLaunchAndAlarm() override { log.push_back("clear launch and alarm"); }
    void clearLaunchBox() override { log.push_back("clear launch"); }
    void showError(const std::string &label) override { log.push_back("error " + label); }
    bool start(const std::string &gameFolder, const std::string &executable, const std::string &parameters) override
    {
        // Nothing is run: start stores the command line gameCommandLine builds from the same
        // arguments, and startWorks decides whether the launch sees success.
        commandLine = gameCommandLine(gameFolder, executable, parameters);
        log.push_back("start");
        return startWorks;
    }
    // A true keepRunning is logged as "minimise", false as "close".
    void launched(bool keepRunning) override { log.push_back(keepRunning ? "minimise" : "close"); }
    void settingsChanged() override { log.push_back("save settings"); }
};

class GameLaunchTest : public ::testing::Test {
protected:
    GameLaunchTest()
    {
        options.gameFolder = game.path();
        entry.address = "192.0.2.1:2302";
        status.implementation = Implementation::Sockets;
        status.version = 199;
        status.port = 2302;
        // The situation holds the addresses of the fixture's entry, options and status, so a test
        // changes those members and the next launch sees the change; it starts with no addon
        // database.
        situation = {&entry, &options, &status, nullptr, false, {}, true, {}};
    }
    std::string launch()
    {
        // Cleared first so a launch that never reaches start returns an empty string instead of
        // the previous command line.
        view.commandLine.clear();
        launchGame(situation, view, "192.0.2.1", "2302");
        return view.commandLine;
    }
    std::string quoted(const std::string &executable) { return "\"" + game.path() + executable + "\" "; }

    test::TempFolder game;
    Options options;
    ServerEntry entry;
    ServerStatus status;
    LaunchSituation situation;
    ScriptedView view;
};

TEST_F(GameLaunchTest, CommandLines)
{
    // A local entry gets only -nosplash, with no -connect or -port.
    entry.local = true;
    EXPECT_EQ(launch(), quoted("FLASHPOINTRESISTANCE.EXE") + "-nosplash");
    entry.local = false;

    entry.startupParameters = "-name=X";
    options.alwaysNoMap = true;
    // Order traced: the entry's startup parameters come first, then -nosplash, -connect, -port,
    // and -nomap last when alwaysNoMap is set.
    EXPECT_EQ(launch(), quoted("FLASHPOINTRESISTANCE.EXE") + "-name=X -nosplash -connect=192.0.2.1 -port=2302 -nomap");
    entry.startupParameters.clear();
    options.alwaysNoMap = false;

    entry.password = "pw";
    // A stored password is left out while the server status does not ask for one; once it does,
    // -password precedes -mod.
    EXPECT_EQ(launch(), quoted("FLASHPOINTRESISTANCE.EXE") + "-nosplash -connect=192.0.2.1 -port=2302");
    status.passwordRequired = true;
    entry.manualMods = "m";
    EXPECT_EQ(launch(),
              quoted("FLASHPOINTRESISTANCE.EXE") + "-nosplash -connect=192.0.2.1 -port=2302 -password=pw -mod=m");

    // The version picks the executable: 150 gives another one, and 194 picks the beta file once it
    // exists in the folder; an entry's own executable overrides both, and only the quoted prefix
    // is compared.
    status.version = 150;
    EXPECT_EQ(launch().substr(0, quoted("OPERATIONFLASHPOINT.EXE").size()), quoted("OPERATIONFLASHPOINT.EXE"));
    status.version = 194;
    game.write("FLASHPOINT192BETA.EXE", "beta");
    EXPECT_EQ(launch().substr(0, quoted("FLASHPOINT192BETA.EXE").size()), quoted("FLASHPOINT192BETA.EXE"));
    entry.executable = "Custom.exe";
    EXPECT_EQ(launch().substr(0, quoted("Custom.exe").size()), quoted("Custom.exe"));
}

TEST_F(GameLaunchTest, Vbs1AndTheSteamEdition)
{
    status.implementation = Implementation::Vbs1;
    // This implementation runs rb.exe with a default BIN argument, and startup parameters replace
    // that argument rather than being added in front of it.
    EXPECT_EQ(launch(), quoted("rb.exe") + "BIN\\VBS1.BIN -nosplash -connect=192.0.2.1 -port=2302");
    entry.startupParameters = "bin\\other.bin";
    EXPECT_EQ(launch(), quoted("rb.exe") + "bin\\other.bin -nosplash -connect=192.0.2.1 -port=2302");

    status.implementation = Implementation::Sockets;
    entry.startupParameters.clear();
    // Once this file exists in the game folder it is chosen for a Sockets server at version 199
    // instead of the default executable.
    game.write("ColdWarAssault.exe", "steam");
    EXPECT_EQ(launch(), quoted("ColdWarAssault.exe") + "-nosplash -connect=192.0.2.1 -port=2302");
}

TEST_F(GameLaunchTest, ModLists)
{
    entry.loadServerMods = true;
    status.mod = "RES;abc;def";
    situation.listedFolders = {"ABC"};
    // Server mods "RES;abc;def": RES is left out, abc matches the listed "ABC" regardless of case
    // so nothing is asked, and only def is confirmed before start; the mods keep the server's
    // spelling.
    EXPECT_EQ(launch(), quoted("FLASHPOINTRESISTANCE.EXE") + "-nosplash -connect=192.0.2.1 -port=2302 -mod=abc;def");
    EXPECT_EQ(view.log, (std::vector<std::string>{"missing mod def", "start"}));
    view.missingModOk = false;
    // Declining the missing mod makes launchGame return false.
    EXPECT_FALSE(launchGame(situation, view, "192.0.2.1", "2302"));

    // Automatic mods first, then the manual ones.
    const LanguageTable language = loadLanguageTable("/nonexistent/garrisonlanguage.ini");
    AddonDatabase database(language);
    database.setGameFolder(game.path());
    database.makeRoot();
    situation.database = &database;
    // With a ready database the entry's automatic mods are used and placed before its manual ones
    // in -mod.
    situation.databaseReady = true;
    entry.loadServerMods = false;
    entry.automaticMods = "a";
    entry.manualMods = "b";
    EXPECT_EQ(launch(), quoted("FLASHPOINTRESISTANCE.EXE") + "-nosplash -connect=192.0.2.1 -port=2302 -mod=a;b");
}

TEST_F(GameLaunchTest, PlayNowChecks)
{
    options.keepRunningAfterLaunch = false;
    status.equalModRequired = 1;
    entry.manualMods = "mine";
    view.equalMods = LaunchView::EqualModAnswer::Cancel;
    // With equal mods required and manual mods set, playNow asks first; Cancel stops before
    // anything else happens.
    playNow(situation, view);
    EXPECT_EQ(view.log, std::vector<std::string>{"ask equal mods"});

    view.log.clear();
    view.equalMods = LaunchView::EqualModAnswer::Accept;
    entry.address = "127.0.0.1";
    entry.name = "Night Ops";
    situation.recentFile = game / "garrison-recent.txt";
    // Accept switches the entry to server mods and drops its manual mods, saves the settings,
    // starts, then closes because keepRunningAfterLaunch is false; the port is appended to an
    // address given without one.
    playNow(situation, view);
    EXPECT_EQ(game.read("garrison-recent.txt"), "127.0.0.1:2302\tNight Ops\n") << "a server played on is recent";
    EXPECT_TRUE(entry.loadServerMods);
    EXPECT_TRUE(entry.manualMods.empty());
    EXPECT_EQ(view.log,
              (std::vector<std::string>{"ask equal mods", "save settings", "start", "close", "clear launch"}));
    EXPECT_EQ(view.commandLine, quoted("FLASHPOINTRESISTANCE.EXE") + "-nosplash -connect=127.0.0.1 -port=2302");

    view.log.clear();
    status.equalModRequired = 0;
    entry.address = "no-such-host.invalid:2302";
    // An address that does not resolve only shows DSTR_MAIN_LAUNCHERR_ADDR, with no start.
    playNow(situation, view);
    EXPECT_EQ(view.log, std::vector<std::string>{"error DSTR_MAIN_LAUNCHERR_ADDR"});

    view.log.clear();
    status.implementation = Implementation::Unknown;
    // With an unknown implementation a non-local entry is not launched and no error is shown.
    playNow(situation, view);
    EXPECT_TRUE(view.log.empty()); // the server never answered

    view.log.clear();
    entry.local = true;
    view.startWorks = false;
    // A local entry still starts despite the unknown implementation; a failed start shows
    // DSTR_MAIN_LAUNCHERR_OFPR, clears the launch box and leaves the recent file as it was.
    playNow(situation, view);
    EXPECT_EQ(view.log, (std::vector<std::string>{"start", "error DSTR_MAIN_LAUNCHERR_OFPR", "clear launch"}));
    EXPECT_EQ(game.read("garrison-recent.txt"), "127.0.0.1:2302\tNight Ops\n") << "no game, nothing recent";
}

TEST(GameStarter, RunsTheRunnerInTheGameFolder)
{
    test::TempFolder folder;
    folder.write("Game Folder/OperationFlashpoint.exe", "exe");
    const std::string record = folder / "argv.txt";
    const std::string script =
        folder.write("runner.sh", "#!/bin/sh\n{ pwd; echo \"$WINEPREFIX\"; for a in \"$@\"; do "
                                  "echo \"[$a]\"; done; } > '" +
                                      record + ".tmp'\nmv '" + record + ".tmp' '" + record + "'\n");
    // Without the execute bit startGame would refuse the script, as the not-executable case below
    // shows.
    std::filesystem::permissions(script, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    const GameRunner runner{{script, "--flag"}, "/prefix"};
    // As launchGame writes it, in the game's code page: a typed name, a password with a space and a quote,
    // a mod folder with an umlaut.
    ASSERT_EQ("", startGame(runner, folder / "Game Folder/", "OPERATIONFLASHPOINT.EXE",
                            "-nosplash -name=\"J\xf6rg \xdc\" \"-password=p w\\\"x\" -mod=@M\xfcll"));
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(record); }));
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Expected: the canonical game folder as working folder, the runner's prefix, its extra word,
    // the executable path in the file's real letter case, then the parameters split as a shell
    // would, with quotes removed and backslash-quote kept as a quote; the name and mod arguments
    // arrive in different bytes than were passed, so startGame re-encodes them.
    const std::vector<std::string> wanted = {
        std::filesystem::canonical(folder / "Game Folder").string(),
        "/prefix",
        "[--flag]",
        "[" + folder / "Game Folder/OperationFlashpoint.exe]",
        "[-nosplash]",
        "[-name=J\xc3\xb6rg \xc3\x9c]",
        "[-password=p w\"x]",
        "[-mod=@M\xc3\xbcll]",
    };
    EXPECT_EQ(lines, wanted);
    // A runner given as a path is checked for existence, a bare name is searched in PATH, and an
    // existing file without execute permission is reported as not executable.
    EXPECT_EQ(
        startGame(GameRunner{{"/nonexistent/runner"}, {}}, folder.path(), "x.exe", ""),
        "the runner \"/nonexistent/runner\" was not found (\"runner\" in garrison-linux.conf; is Wine installed?)");
    EXPECT_EQ(startGame(GameRunner{{"wine-not-here"}, {}}, folder.path(), "x.exe", ""),
              "the runner \"wine-not-here\" was not found in PATH (\"runner\" in garrison-linux.conf; is Wine "
              "installed?)");
    const std::string notExecutable = folder.write("not-a-program", "text");
    EXPECT_EQ(startGame(GameRunner{{notExecutable}, {}}, folder.path(), "x.exe", ""),
              "the runner \"" + notExecutable +
                  "\" is not executable (\"runner\" in garrison-linux.conf; "
                  "is Wine installed?)");

    // Lines starting with '#' are skipped, the runner value is split into words at spaces, and
    // wine_prefix keeps its inner space.
    folder.write("garrison-linux.conf", "# how to run the game\nrunner = proton run\nwine_prefix = /p x\n");
    const auto loaded = GameRunner::load(folder / "garrison-linux.conf");
    EXPECT_EQ(loaded.runner, (std::vector<std::string>{"proton", "run"}));
    EXPECT_EQ(loaded.winePrefix, "/p x");
    // A missing settings file gives an empty runner.
    EXPECT_TRUE(GameRunner::load(folder / "missing").runner.empty());
}

// Steam's library folder is found whatever the letter case of its folders,
// as older clients and copied libraries write them.
TEST(SteamGame, TheLibraryIsFoundInAnyLetterCase)
{
    const struct {
        const char *folder;
        const char *library; // nullptr: not the Steam edition
    } cases[] = {
        {"/home/p/.local/share/Steam/steamapps/common/ARMA Cold War Assault/", "/home/p/.local/share/Steam/"},
        {"/home/p/.steam/steam/SteamApps/common/ARMA Cold War Assault/", "/home/p/.steam/steam/"},
        {"/mnt/games/SteamLibrary/STEAMAPPS/COMMON/arma cold war assault", "/mnt/games/SteamLibrary/"},
        {"/mnt/games/SteamLibrary/steamapps/Common/Arma Cold War Assault/", "/mnt/games/SteamLibrary/"},
        {"/home/p/Games/OFP/", nullptr},
        {"/mnt/games/SteamLibrary/steamapps/common/ARMA Cold War Assault Beta/", nullptr},
        {"steamapps/common/ARMA Cold War Assault/", nullptr},
    };
    // Traced: steamapps/common and the game folder match in any letter case, with or without a
    // trailing slash; the library is everything before steamapps, ending in a slash, while an
    // extra word in the folder name or a relative path gives no match.
    for (const auto &c : cases) {
        const auto steam = steamGameOf(c.folder);
        if (!c.library) {
            EXPECT_FALSE(steam.has_value()) << c.folder;
            continue;
        }
        ASSERT_TRUE(steam) << c.folder;
        EXPECT_EQ(steam->library, c.library) << c.folder;
    }
}

// The Steam edition runs through Steam unless the settings name a runner;
// what Steam cannot start runs through wine in the prefix Steam made.
TEST(GameStarter, TheSteamEditionStartsThroughSteam)
{
    test::TempFolder folder;
    const std::string library = folder / "home/.local/share/Steam/";
    const std::string steamGame = library + "steamapps/common/ARMA Cold War Assault/";
    const std::string flatpakGame =
        folder / "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/ARMA Cold War Assault/";
    const std::string retail = folder / "Games/OFP/";
    // This folder gives the beta case below a prefix inside the library to set as WINEPREFIX.
    std::filesystem::create_directories(library + "steamapps/compatdata/65790/pfx");
    const std::string parameters = "-nosplash -connect=192.0.2.5 -port=2302 \"-password=a b\"";
    const std::vector<std::string> game = {"-nosplash", "-connect=192.0.2.5", "-port=2302", "-password=a b"};
    // Copies the leading words and appends the tail, so each case builds its argv without changing
    // the shared game arguments.
    const auto with = [&](std::vector<std::string> words, const std::vector<std::string> &tail) {
        words.insert(words.end(), tail.begin(), tail.end());
        return words;
    };
    struct Case {
        const char *what;
        std::vector<std::string> runner;
        std::string prefix;
        std::string folder;
        std::string executable;
        std::vector<std::string> argv;
        std::string winePrefix; // empty: none set
        bool throughSteam;
    };
    const Case cases[] = {
        {"Steam's library",
         {},
         "",
         steamGame,
         "ColdWarAssault.exe",
         with({"steam", "-applaunch", "65790"}, game),
         "",
         true},
        {"any letter case",
         {},
         "",
         steamGame,
         "COLDWARASSAULT.EXE",
         with({"steam", "-applaunch", "65790"}, game),
         "",
         true},
        {"Flathub's Steam",
         {},
         "",
         flatpakGame,
         "ColdWarAssault.exe",
         with({"flatpak", "run", "com.valvesoftware.Steam", "-applaunch", "65790"}, game),
         "",
         true},
        {"a runner of the settings wins",
         {"wine"},
         "/mine",
         steamGame,
         "ColdWarAssault.exe",
         with({"wine", steamGame + "ColdWarAssault.exe"}, game),
         "/mine",
         false},
        {"a beta Steam cannot start",
         {},
         "",
         steamGame,
         "FLASHPOINTBETA.EXE",
         with({"wine", steamGame + "FLASHPOINTBETA.EXE"}, game),
         library + "steamapps/compatdata/65790/pfx",
         false},
        {"elsewhere wine",
         {},
         "/p",
         retail,
         "ColdWarAssault.exe",
         with({"wine", retail + "ColdWarAssault.exe"}, game),
         "/p",
         false},
        {"steam named for another folder",
         {"/usr/games/steam"},
         "/p",
         retail,
         "ColdWarAssault.exe",
         with({"/usr/games/steam", "-applaunch", "65790"}, game),
         "",
         true},
    };
    for (const auto &c : cases) {
        // Traced: with no runner a library game starts through steam by number whatever the
        // executable's case, a library under .var/app starts through flatpak, a configured runner
        // wins with its prefix, an executable Steam cannot start runs under wine with the
        // library's prefix, and a runner named steam uses -applaunch even outside a library.
        const GameStart start = planGameStart(GameRunner{c.runner, c.prefix}, c.folder, c.executable, parameters);
        EXPECT_EQ(start.argv, c.argv) << c.what;
        // In every case the working folder is the game folder passed in.
        EXPECT_EQ(start.workingFolder, c.folder) << c.what;
        EXPECT_EQ(start.throughSteam, c.throughSteam) << c.what;
        const std::vector<std::pair<std::string, std::string>> variables =
            c.winePrefix.empty() ? std::vector<std::pair<std::string, std::string>>{}
                                 : std::vector<std::pair<std::string, std::string>>{{"WINEPREFIX", c.winePrefix}};
        // Only WINEPREFIX is ever set, and never for a start that goes through Steam.
        EXPECT_EQ(start.variables, variables) << c.what;
    }
}

} // namespace
