// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ServerWatch.h"

#include "gameserver/GameServerPeer.h"
#include "platform/HostLookup.h"
#include "support/Loopback.h"
#include "support/MasterPeerProcess.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

// Every player gets score and deaths 0, the player count is the roster size, and 32 places give
// the "/32" in the news texts.
InternetRow row(const std::string &address, const std::string &name, std::vector<std::string> players,
                bool answered = true)
{
    InternetRow row;
    row.address = address;
    row.server.answered = answered;
    row.server.name = name;
    row.server.maxPlayers = 32;
    for (auto &player : players)
        row.server.roster.push_back({std::move(player), 0, 0});
    row.server.players = static_cast<std::uint32_t>(row.server.roster.size());
    return row;
}

std::vector<std::string> texts(const std::vector<WatchEvent> &events)
{
    std::vector<std::string> said;
    for (const auto &event : events)
        said.push_back(event.text());
    return said;
}

} // namespace

// WatchNews remembers what it has told between calls to take, so each survey's news depends on the
// surveys before it.
TEST(WatchNews, ABuddyIsNewsOncePerAppearance)
{
    WatchTargets targets;
    // The pattern "ali*" matches both Alice and Alina.
    targets.buddies = BuddyList({"ali*"});
    WatchNews news;
    const std::string a = "127.0.0.1:2302", b = "127.0.0.1:2304";
    const struct {
        const char *what;
        std::vector<InternetRow> rows;
        std::vector<std::string> said;
    } surveys[] = {
        {"nobody", {row(a, "Night Ops", {"Zed"})}, {}},
        {"Alice comes", {row(a, "Night Ops", {"Zed", "Alice"})}, {"Alice is on Night Ops (2/32)"}},
        {"still there", {row(a, "Night Ops", {"Alice", "Zed"})}, {}},
        {"the server was silent", {row(a, "", {}, false)}, {}},
        {"there after the silence", {row(a, "Night Ops", {"Alice"})}, {}},
        {"the master left it out", {}, {}},
        {"listed again", {row(a, "Night Ops", {"Alice"})}, {}},
        {"Alice left", {row(a, "Night Ops", {"Zed"})}, {}},
        {"Alice back, and Alina on another",
         {row(a, "Night Ops", {"Alice"}), row(b, "Desert", {"Alina"})},
         {"Alice is on Night Ops (1/32)", "Alina is on Desert (1/32)"}},
        {"Alice moves over",
         {row(a, "Night Ops", {}), row(b, "Desert", {"Alina", "Alice"})},
         {"Alice is on Desert (2/32)"}},
    };
    // The surveys run in order on one WatchNews, so their order matters.
    for (const auto &survey : surveys)
        EXPECT_EQ(texts(news.take(survey.rows, targets)), survey.said) << survey.what;
}

TEST(WatchNews, AFavouriteIsNewsWhenItReachesTheCount)
{
    WatchTargets targets;
    // News comes when a favourite reaches 3 players from below: 5 after 3 is silent, while 4 after
    // a drop to 2 is news again. The non-favourite row with 4 players is never told.
    targets.players = 3;
    WatchNews news;
    const auto favourite = [](int players) {
        std::vector<std::string> names;
        for (int i = 0; i < players; ++i)
            names.push_back("P" + std::to_string(i));
        InternetRow shown = row("127.0.0.1:2302", "Night Ops", names);
        shown.favourite = true;
        return shown;
    };
    const InternetRow crowded = row("127.0.0.1:2304", "Not mine", {"A", "B", "C", "D"});
    const struct {
        int players;
        std::vector<std::string> said;
    } surveys[] = {{2, {}}, {3, {"Night Ops has 3/32 players"}}, {5, {}}, {2, {}}, {4, {"Night Ops has 4/32 players"}}};
    for (const auto &survey : surveys)
        EXPECT_EQ(texts(news.take({favourite(survey.players), crowded}, targets)), survey.said) << survey.players;
    // A count of 0 turns this kind of news off.
    targets.players = 0;
    EXPECT_TRUE(news.take({favourite(1), crowded}, targets).empty());
    EXPECT_TRUE(news.take({favourite(9), crowded}, targets).empty()) << "0 is never";
}

// A survey of the master's list and of a favourite that no master lists:
// the buddy is found on the right server, wherever it came from.
TEST(ServerWatch, FindsABuddyOnAListedServerAndOnAFavouriteOnlyOnce)
{
    // A loopback address of its own keeps these servers apart from those of other tests.
    const std::uint32_t address = test::uniqueLoopbackAddress();
    const std::string host = dottedAddress(address);
    std::vector<std::unique_ptr<peers::GameServerPeer>> games;
    for (const auto &[port, name, player] : std::vector<std::tuple<std::uint16_t, std::string, std::string>>{
             {2502, "Listed", "Zed"}, {2504, "Listed too", "alice"}, {2506, "Mine alone", "ALICE"}}) {
        peers::GameServerConfig config;
        config.address = address;
        config.gamePort = port;
        config.name = name;
        config.players.push_back({player, "3", "1", 0, -1});
        games.push_back(std::make_unique<peers::GameServerPeer>(config));
        ASSERT_TRUE(games.back()->start());
    }
    // The master lists only the two servers named "Listed", at 2503 and 2505, each one above their
    // game ports; 2506 is known only as a favourite.
    const test::MasterPeerProcess master({"--bind", host, "--port", "28940", "--key", "Y3k7x1", "--games", "opflashr",
                                          "--server", host + ":2503:opflashr", "--server", host + ":2505:opflashr"});
    ASSERT_TRUE(master.listening());
    LinuxSettings settings;
    settings.masterHosts = host + ":28940";
    WatchTargets targets;
    targets.buddies = BuddyList({"Alice"});
    targets.favourites = {host + ":2506"};
    // With an interval of 0 the watch is only surveyed by hand through surveyNow.
    ServerWatch watch(settings, targets, std::chrono::seconds(0));
    const WatchSurvey first = watch.surveyNow();
    EXPECT_EQ(first.mastersAnswered, 1u) << "the master carries Resistance alone";
    // Buddy names match case-insensitively, and the favourite comes up once even though it is
    // surveyed outside the master's list.
    EXPECT_EQ(texts(first.events),
              (std::vector<std::string>{"alice is on Listed too (1/32)", "ALICE is on Mine alone (1/32)"}));
    // The event for the favourite carries the address as the favourites name it.
    EXPECT_EQ(first.events[1].address, host + ":2506");
    // A second survey finds the same players and so has nothing new to tell.
    EXPECT_TRUE(watch.surveyNow().events.empty()) << "told once";
    EXPECT_FALSE(watch.tick(std::chrono::steady_clock::now(), false)) << "an interval of 0 is no watch";
}
