// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InternetBrowser.h"

#include "gameserver/GameServerPeer.h"
#include "lang/LanguageLoader.h"
#include "platform/HostLookup.h"
#include "support/Loopback.h"
#include "support/MasterPeerProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace garrison;

namespace {

// Builds a game server config on the test's loopback address. Each generated player is named after
// the server plus its index, so "Full house" with 4 gets "Full house0" to "Full house3". The buddy
// pattern "FULL HOUSE2" in the favourites test matches one of these.
peers::GameServerConfig server(std::uint32_t address, std::uint16_t port, const char *name, int players)
{
    peers::GameServerConfig config;
    config.address = address;
    config.gamePort = port;
    config.name = name;
    config.maxPlayers = 6; // 4 to join, as the window counts
    for (int i = 0; i < players; ++i)
        config.players.push_back({name + std::to_string(i), "0", "0", 0, -1});
    return config;
}

// Three game servers answer on the game ports 2402, 2404 and 2406. The master lists the query port
// one above each, plus 2409, which has no game server behind it. That is the silent server the
// tests count as listed but never answering.
class InternetBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Four players make this the fullest row, so it comes first in the default
        // Players-descending order and shows "4/4".
        auto full = server(address, 2402, "Full house", 4);
        full.mod = "RES;@WW2";
        // One player and a password: "not full" keeps it and "no password" drops it.
        auto locked = server(address, 2404, "Locked coop", 1);
        locked.password = true;
        // The master lists 2407 under opflash and 2403/2405 under opflashr. This server is the
        // only answering one the Flashpoint filter keeps.
        auto classic = server(address, 2406, "Classic CTF", 2);
        classic.gameName = "opflash";
        classic.map = "abel";
        for (const auto &config : {full, locked, classic}) {
            games.push_back(std::make_unique<peers::GameServerPeer>(config));
            // An assert here ends SetUp before the master starts, so a server that cannot start
            // stops the test early.
            ASSERT_TRUE(games.back()->start());
        }
        const std::string host = dottedAddress(address);
        // Each --server is host:queryPort:game. 2409 gets no GameServerPeer, so the master lists a
        // server that never answers.
        master = std::make_unique<test::MasterPeerProcess>(std::vector<std::string>{
            "--bind", host, "--port", "28930", "--key", "Zm4x2P", "--server", host + ":2403:opflashr", "--server",
            host + ":2405:opflashr", "--server", host + ":2407:opflash", "--server", host + ":2409:opflash"});
        ASSERT_TRUE(master->listening());
    }

    // Builds settings with a master host list and key. Hosts are comma-separated, e.g. "a:28930,
    // a:1, ::", where "::" ends up in badMasters().
    static LinuxSettings masters(const std::string &hosts, const std::string &key)
    {
        LinuxSettings settings;
        settings.masterHosts = hosts;
        settings.masterKey = key;
        return settings;
    }

    // A refresh run to its end. A run with nothing to ask may end before
    // refresh() returns, so only the caller knows whether it can be seen running.
    void refreshed(InternetBrowser &browser)
    {
        // takeEndedRun() turns true once after the run ends. The wait allows up to 20 seconds
        // because the silent server holds the survey for its whole wait.
        browser.refresh();
        ASSERT_TRUE(test::eventually([&] { return browser.takeEndedRun(); }, std::chrono::seconds(20)));
        // A second take right after must be false, which shows the end flag is consumed by the
        // first.
        EXPECT_FALSE(browser.takeEndedRun()) << "taken once";
    }

    // visible() returns indices into rows() in the order chosen by column and direction. This maps
    // them to names, by default Players descending.
    std::vector<std::string> names(const InternetBrowser &browser, const InternetFilter &filter,
                                   InternetColumn column = InternetColumn::Players, bool ascending = false)
    {
        std::vector<std::string> shown;
        for (const std::size_t i : browser.visible(filter, column, ascending))
            shown.push_back(browser.rows()[i].server.name);
        return shown;
    }

    // The servers and the master of one test all bind this one address.
    const std::uint32_t address = test::uniqueLoopbackAddress();
    // The path does not exist. The English cell texts the tests expect ("Playing", "yes") come
    // from this table as loaded.
    const LanguageTable language = loadLanguageTable("/nonexistent/garrisonlanguage.ini");
    std::vector<std::unique_ptr<peers::GameServerPeer>> games;
    std::unique_ptr<test::MasterPeerProcess> master;
};

TEST_F(InternetBrowserTest, ListsBothGamesFiltersSortsAndMarksAutoAddonServers)
{
    const std::string host = dottedAddress(address);
    // Three masters: a working one, one on port 1 where nothing listens, and "::", which is
    // refused as a bad master before any run.
    InternetBrowser browser(masters(host + ":28930, " + host + ":1, ::", "Zm4x2P"), language);
    ASSERT_TRUE(browser.hasMasters());
    EXPECT_EQ(browser.badMasters(), std::vector<std::string>{"::"});
    browser.refresh();
    EXPECT_TRUE(browser.progress().running) << "the silent server holds the survey for its whole wait";
    refreshed(browser);
    // Four rows: the three answering servers and 2409, which the master listed but which never
    // answered.
    ASSERT_EQ(browser.rows().size(), 4u) << "the silent server is listed too";
    const auto failures = browser.progress().failures;
    // The master on port 1 is asked once per game, opflashr and opflash, so it fails twice.
    ASSERT_EQ(failures.size(), 2u) << "the master on port 1, once per game";
    EXPECT_NE(failures[0].find("cannot connect"), std::string::npos) << failures[0];

    InternetFilter filter;
    // The default view hides the row that never answered, although rows() still holds it.
    EXPECT_EQ(names(browser, filter), (std::vector<std::string>{"Full house", "Classic CTF", "Locked coop"}))
        << "the fullest first; no row for a server that never answered";
    // Each case sets one field on a fresh filter, so the filters are tested one at a time.
    // Resistance keeps the two opflashr-listed rows; ":2404" matches by address; version "2.0"
    // matches none.
    const struct {
        const char *what;
        void (*set)(InternetFilter &);
        std::vector<std::string> shown;
    } cases[] = {
        {"Resistance",
         [](InternetFilter &f) { f.game = InternetFilter::Game::Resistance; },
         {"Full house", "Locked coop"}},
        {"Flashpoint", [](InternetFilter &f) { f.game = InternetFilter::Game::Flashpoint; }, {"Classic CTF"}},
        {"not full", [](InternetFilter &f) { f.notFull = true; }, {"Classic CTF", "Locked coop"}},
        {"no password", [](InternetFilter &f) { f.noPassword = true; }, {"Full house", "Classic CTF"}},
        {"mod, any case", [](InternetFilter &f) { f.mod = "ww2"; }, {"Full house"}},
        {"search the map", [](InternetFilter &f) { f.search = "ABEL"; }, {"Classic CTF"}},
        {"search the address", [](InternetFilter &f) { f.search = ":2404"; }, {"Locked coop"}},
        {"version", [](InternetFilter &f) { f.version = "2.0"; }, {}},
    };
    for (const auto &c : cases) {
        InternetFilter one;
        c.set(one);
        EXPECT_EQ(names(browser, one), c.shown) << c.what;
    }
    // Ascending by name is alphabetical. Ascending by players gives 1, 2, 4: Locked coop, Classic
    // CTF, Full house.
    EXPECT_EQ(names(browser, filter, InternetColumn::Name, true),
              (std::vector<std::string>{"Classic CTF", "Full house", "Locked coop"}));
    EXPECT_EQ(names(browser, filter, InternetColumn::Players, true),
              (std::vector<std::string>{"Locked coop", "Classic CTF", "Full house"}));

    // Index 0 of the default order is the fullest row, Full house.
    const InternetRow &full = browser.rows()[browser.visible(filter, InternetColumn::Players, false)[0]];
    EXPECT_EQ(full.address, host + ":2402") << "the game port, one below the listed query port";
    EXPECT_EQ(browser.cell(full, InternetColumn::Players), "4/4");
    EXPECT_EQ(browser.cell(full, InternetColumn::Mods), "RES;@WW2");
    EXPECT_EQ(browser.cell(full, InternetColumn::State), "Playing");
    EXPECT_EQ(browser.cell(full, InternetColumn::AutoAddon), "");
    // markAutoAddon takes addresses in game-port form, the same form as the row's address.
    browser.markAutoAddon({host + ":2402"});
    EXPECT_EQ(browser.cell(full, InternetColumn::AutoAddon), "yes");
}

// A master that turned a game down is not asked for it again while
// Garrison runs: the next refresh says why at once.
TEST_F(InternetBrowserTest, AWrongKeyIsReportedOnceAndNoMastersMeansNoRun)
{
    // The master's key is "Zm4x2P", so "wrong1" makes it refuse both games.
    InternetBrowser browser(masters(dottedAddress(address) + ":28930", "wrong1"), language);
    refreshed(browser);
    EXPECT_TRUE(browser.rows().empty());
    auto failures = browser.progress().failures;
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("the master refused: validate failed (opflashr)"), std::string::npos) << failures[0];
    // With the master gone, any connection attempt would give "cannot connect". Two refusal
    // failures instead show that both games were answered from the remembered refusal, without
    // asking.
    master.reset(); // gone: a question now would fail to connect
    refreshed(browser);
    failures = browser.progress().failures;
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[1].find("the master refused: validate failed (opflash; not asked again)"), std::string::npos)
        << failures[1];

    // Default LinuxSettings name no master.
    InternetBrowser none(LinuxSettings{}, language);
    EXPECT_FALSE(none.hasMasters());
}

// Counts occurrences; matches may overlap because the search resumes one past each hit. So "aaa"
// holds "aa" 2 times, and an empty part counts text.size()+1 times.
std::size_t count(const std::string &text, const std::string &part)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// With no key configured: a master that speaks only the encrypted exchange
// (the community's), and one that knows only the plain exchange and closes
// on a validate it does not understand. The second is asked in clear again
// at once, and from then on only in clear.
TEST_F(InternetBrowserTest, EncryptedAndPlainMastersAreReadWithTheGamesOwnKeys)
{
    const std::string host = dottedAddress(address);
    const test::TempFolder folder;
    // Needs the encrypted exchange and closes on a validate it does not accept. It serves only
    // opflashr and lists 2403, Full house.
    const test::MasterPeerProcess encryptedOnly({"--bind", host, "--port", "28931", "--key", "Y3k7x1", "--enctype",
                                                 "required", "--bad-validate", "close", "--games", "opflashr",
                                                 "--server", host + ":2403"});
    // Ignores encryption and lists 2407, Classic CTF. It logs every request so the test can count
    // how each game was asked.
    const test::MasterPeerProcess plainOnly({"--bind", host, "--port", "28932", "--key", "h28Doi", "--enctype",
                                             "ignore", "--bad-validate", "close", "--server", host + ":2407", "--log",
                                             folder / "plain.log"});
    ASSERT_TRUE(encryptedOnly.listening() && plainOnly.listening());
    // The key is empty, so the browser must use each game's own key to read both masters.
    InternetBrowser browser(masters(host + ":28931," + host + ":28932", ""), language);
    refreshed(browser);
    EXPECT_EQ(names(browser, InternetFilter{}), (std::vector<std::string>{"Full house", "Classic CTF"}));
    auto failures = browser.progress().failures;
    ASSERT_EQ(failures.size(), 2u);
    // The plain master closed on the opflashr validate. The encrypted master refused opflash as
    // unsupported.
    EXPECT_NE(failures[0].find("closed the connection after the validate (wrong key for opflashr?) (opflashr)"),
              std::string::npos)
        << failures[0];
    EXPECT_NE(failures[1].find(":28931: the master refused: Game not supported (opflash)"), std::string::npos)
        << failures[1];

    // A second refresh shows the same two rows, and the plain master's log now covers both runs.
    refreshed(browser);
    EXPECT_EQ(names(browser, InternetFilter{}), (std::vector<std::string>{"Full house", "Classic CTF"}));
    const std::string log = folder.read("plain.log");
    // Over both refreshes, opflash was asked encrypted once, in clear right after in the first
    // run, and in clear directly in the second.
    EXPECT_EQ(count(log, "enctype 2 opflash\n"), 1u) << log;
    EXPECT_EQ(count(log, "enctype 0 opflash\n"), 2u) << "the plain exchange remembered:\n" << log;
    EXPECT_EQ(count(log, "opflashr"), 4u) << "the other game asked both ways once, then not again:\n" << log;
}

// The player's favourites (one no master lists, one that never answers),
// the server last played on and the buddies mark the rows and filter them.
TEST_F(InternetBrowserTest, FavouritesRecentServersAndFriendsMarkTheRows)
{
    const std::string host = dottedAddress(address);
    // Night Ops on 2410 is not listed by the master and is reached only as a favourite.
    auto mine = server(address, 2410, "Night Ops", 2);
    mine.players = {{"Alice", "7", "2", 0, -1}, {"Zed", "1", "5", 0, -1}};
    games.push_back(std::make_unique<peers::GameServerPeer>(mine));
    ASSERT_TRUE(games.back()->start());
    PlayerCircle circle;
    // Four favourites: 2410 (unlisted, answers), 2402 (listed), 2412 (nothing there), and a host
    // name that cannot be resolved. Only the first three give rows, so 4 listed + 2 = 6.
    circle.favourites = {host + ":2410", host + ":2402", host + ":2412", "no such host name.invalid"};
    circle.recent = {host + ":2406"};
    // "ali*" matches Alice by prefix; "FULL HOUSE2" matches player "Full house2" regardless of
    // case. The Friends cell shows the player's own spelling.
    circle.buddies = BuddyList({"ali*", "FULL HOUSE2"});
    InternetBrowser browser(masters(host + ":28930", "Zm4x2P"), language, circle);
    refreshed(browser);
    ASSERT_EQ(browser.rows().size(), 6u) << "the listed four, the unlisted favourite and the silent one";

    InternetFilter all;
    // The blank name is 2412, a silent favourite. The silent listed 2409 stays hidden.
    EXPECT_EQ(names(browser, all),
              (std::vector<std::string>{"Full house", "Classic CTF", "Night Ops", "Locked coop", ""}))
        << "a silent favourite stays in sight; a silent stranger does not";
    const struct {
        const char *what;
        void (*set)(InternetFilter &);
        std::vector<std::string> shown;
    } cases[] = {
        {"favourites", [](InternetFilter &f) { f.favourites = true; }, {"Full house", "Night Ops", ""}},
        {"recent", [](InternetFilter &f) { f.recent = true; }, {"Classic CTF"}},
        {"friends online", [](InternetFilter &f) { f.friendsOnline = true; }, {"Full house", "Night Ops"}},
        {"favourites not empty",
         [](InternetFilter &f) { f.favourites = f.notEmpty = true; },
         {"Full house", "Night Ops"}},
    };
    for (const auto &c : cases) {
        InternetFilter one;
        c.set(one);
        EXPECT_EQ(names(browser, one, InternetColumn::Players), c.shown) << c.what;
    }
    // Finds a row by its address in game-port form.
    const auto rowAt = [&](const std::string &at) -> const InternetRow & {
        const auto found = std::find_if(browser.rows().begin(), browser.rows().end(),
                                        [&](const InternetRow &row) { return row.address == at; });
        EXPECT_NE(found, browser.rows().end()) << at;
        return *found;
    };
    const InternetRow &night = rowAt(host + ":2410");
    EXPECT_FALSE(night.listed);
    EXPECT_EQ(browser.cell(night, InternetColumn::State), "Playing, not listed");
    EXPECT_EQ(browser.cell(night, InternetColumn::Friends), "Alice");
    // The roster holds the two string fields of each player parsed into numbers.
    EXPECT_EQ(night.server.roster, (std::vector<SurveyedPlayer>{{"Alice", 7, 2}, {"Zed", 1, 5}}));
    EXPECT_EQ(browser.cell(rowAt(host + ":2402"), InternetColumn::Friends), "Full house2");
    EXPECT_TRUE(rowAt(host + ":2402").listed && rowAt(host + ":2402").favourite);
    const InternetRow &silent = rowAt(host + ":2412");
    // A row with no answer has no server name, so the Name cell falls back to its address.
    EXPECT_EQ(browser.cell(silent, InternetColumn::Name), host + ":2412");
    EXPECT_EQ(browser.cell(silent, InternetColumn::State), "not listed, no answer");
    EXPECT_EQ(browser.cell(silent, InternetColumn::Players), "");

    // Replacing the buddies takes effect in the next visible() call, with no refresh.
    browser.setBuddies(BuddyList({"zed"}));
    InternetFilter friends;
    friends.friendsOnline = true;
    EXPECT_EQ(names(browser, friends), std::vector<std::string>{"Night Ops"}) << "the new buddies, at once";
    // Night Ops, with Zed, is the only row with a friend under the new list, so it sorts first.
    EXPECT_EQ(names(browser, all, InternetColumn::Friends),
              (std::vector<std::string>{"Night Ops", "Full house", "Locked coop", "Classic CTF", ""}))
        << "sorted by friends, the most first";
}

} // namespace
