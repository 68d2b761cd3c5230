// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/CentralServer.h"
#include "central/CentralSettings.h"
#include "monitor/MonitorEndpoint.h"

#include "autoaddon/AutoAddonPeer.h"
#include "common/ByteReader.h"
#include "gameserver/GameServerPeer.h"
#include "monitor/CentralAnswers.h"
#include "platform/HostLookup.h"
#include "support/Loopback.h"
#include "support/TempFolder.h"
#include "support/UdpClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <mutex>

using namespace garrison;
using test::eventually;

namespace {

// The [browser] section can repeat `poll`. An `entry` is split into address, port, two numeric
// fields and a name, and the name keeps any further colons.
TEST(CentralSettings, ReadsTheFileAndItsBrowserEntries)
{
    test::TempFolder temp;
    temp.write("central.ini", "[server]\nbind = 127.0.0.1\nport = 48200\n[news]\npicture_url = http://x/b.gif\n"
                              "text = Garrison 1.24\nlink = http://x/\n[browser]\npoll = 192.0.2.1:2302\n"
                              "poll = coop.example\nentry = 192.0.2.2:2402:12:1:Coop: every evening\n");
    CentralSettings settings;
    std::string error;
    ASSERT_TRUE(loadCentralSettings(temp / "central.ini", settings, error)) << error;
    EXPECT_EQ(settings.port, 48200);
    EXPECT_EQ(settings.news.newsText, "Garrison 1.24");
    EXPECT_EQ(settings.polled, (std::vector<std::string>{"192.0.2.1:2302", "coop.example"}));
    ASSERT_EQ(settings.entries.size(), 1u);
    EXPECT_EQ(settings.entries[0], (BrowserEntry{0x020200c0, 2402, 12, 1, "Coop: every evening"}));

    // Each of these is rejected: an empty name, a field of 300, port 99999, a host name instead of
    // a dotted address, and too few fields.
    for (const char *bad : {"192.0.2.2:2402:12:1:", "192.0.2.2:2402:300:1:X", "192.0.2.2:99999:1:1:X", "host:1:1:1:X",
                            "192.0.2.2:2402:1:X"}) {
        BrowserEntry entry;
        EXPECT_FALSE(parseBrowserEntry(bad, entry)) << bad;
    }
    temp.write("bad.ini", "[news]\ntext = fine\n[browser]\nentry = 192.0.2.2\n");
    EXPECT_FALSE(loadCentralSettings(temp / "bad.ini", settings, error));
    EXPECT_NE(error.find("line 4: \"entry = 192.0.2.2\""), std::string::npos) << error;
}

TEST(CentralSettings, TheShippedExampleReads)
{
    CentralSettings settings;
    std::string error;
    // GARRISON_EXAMPLES is the build's path to the example files. The shipped file must load and
    // must also pass the problem check.
    ASSERT_TRUE(loadCentralSettings(GARRISON_EXAMPLES "/central.ini", settings, error)) << error;
    EXPECT_EQ(settings.polled, std::vector<std::string>{"127.0.0.1:2302"});
    EXPECT_FALSE(settings.news.link.empty());
    EXPECT_TRUE(centralSettingsProblems(settings).empty());
}

// A setting can be refused either while loading or later by centralSettingsProblems. The test
// joins both sources, so it holds whichever stage catches the value.
TEST(CentralSettings, ACheckRefusesWhatTheServerWouldRefuse)
{
    test::TempFolder temp;
    const struct {
        const char *file;
        const char *error;
    } bad[] = {
        {"[server]\nport = 0\n", "line 2: \"port = 0\""},
        {"[server]\nper_datagram = 0\n", "line 2: \"per_datagram = 0\""},
        {"[server]\nper_datagram = 2000\n", "line 2: \"per_datagram = 2000\""},
        {"[server]\nrate_limit = -1\n", "line 2: \"rate_limit = -1\""},
        {"[server]\ntotal_rate_limit = 0\n", "line 2: \"total_rate_limit = 0\""},
        {"[server]\nbind = 999.1.1.1\n", "bind = 999.1.1.1: no IPv4 address"},
        {"[browser]\npoll = 192.0.2.1:99999\n", "poll = 192.0.2.1:99999: \"99999\" is no port number"},
        {"[browser]\npoll = :2302\n", "poll = :2302: no host name"},
    };
    for (const auto &c : bad) {
        temp.write("central.ini", c.file);
        CentralSettings settings;
        std::string error;
        std::string all;
        if (loadCentralSettings(temp / "central.ini", settings, error)) {
            for (const auto &problem : centralSettingsProblems(settings))
                all += problem + "\n";
        } else {
            all = error;
        }
        EXPECT_NE(all.find(c.error), std::string::npos) << c.file << " gave: " << all;
    }
}

// A polled server chooses its own name: it must not take the list's room, nor write on a terminal.
TEST(CentralProtocol, EveryDatagramStaysSmallAndEveryNameClean)
{
    std::vector<BrowserEntry> entries;
    // Every third name is 8000 bytes long, and every name carries CR, LF and an escape character.
    // The shifted address wraps after 256 entries, but the port, 2302 + i, keeps each entry
    // distinct.
    for (std::uint32_t i = 0; i < 1500; ++i) {
        std::string name = "Server " + std::to_string(i) + "\r\n\x1b[31m" + std::string(i % 3 == 0 ? 8000 : 10, 'x');
        entries.push_back({0x010200c0 + (i << 24), static_cast<std::uint16_t>(2302 + i), 1, 0, name});
    }
    // Every limit, from one entry per datagram to 1000, must keep each datagram within
    // kMaxBrowserDatagram and echo the request id in its first two bytes.
    for (const std::size_t perDatagram : {std::size_t{1}, std::size_t{20}, std::size_t{200}, std::size_t{1000}}) {
        const auto answers = browserAnswers(0x1234, entries, perDatagram);
        std::vector<BrowserEntry> received;
        std::unordered_set<std::uint64_t> seen;
        for (const auto &answer : answers) {
            EXPECT_LE(answer.size(), kMaxBrowserDatagram);
            EXPECT_EQ(ByteReader(answer).at<std::uint16_t>(0), 0x1234);
            appendBrowserEntries(answer, received, seen);
        }
        ASSERT_EQ(received.size(), entries.size()) << perDatagram;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(received[i].port, entries[i].port);
            // CR, LF and ESC are removed and the rest is cut to 255 bytes. Entry 0 becomes "Server
            // 0" (8) + "[31m" (4) + 243 x's.
            const std::string expected =
                ("Server " + std::to_string(i) + "[31m" + std::string(i % 3 == 0 ? 8000 : 10, 'x')).substr(0, 255);
            ASSERT_EQ(received[i].name, expected) << i;
        }
    }
    // An empty list produces no datagram at all.
    EXPECT_TRUE(browserAnswers(1, {}, 20).empty());
}

class CentralServerTest : public ::testing::Test {
protected:
    // The server calls the log callback from its own threads, so every append happens under
    // logLock. The lookup callback is the fixture's, so no DNS is used.
    std::unique_ptr<CentralServer> serve(const CentralSettings &settings)
    {
        auto server = std::make_unique<CentralServer>(
            settings,
            [this](const std::string &line) {
                std::lock_guard guard(logLock);
                log += line + "\n";
            },
            [this](const std::string &host) { return lookUp(host); });
        EXPECT_TRUE(server->open());
        // open() must succeed before start(); both are only checked, so a failure shows up as a
        // test failure rather than an abort.
        EXPECT_TRUE(server->start());
        return server;
    }
    // What a Garrison gets from the central server at address.
    NewsAnswer news(std::uint32_t address)
    {
        StatusStore status;
        MonitorEndpoint client(status);
        // Each call uses a fresh client and status store. It waits for newsAnswers to rise above
        // zero, so it returns the first answer from address.
        EXPECT_TRUE(client.create() && client.start());
        client.post(NewsRequest{address, 48124});
        EXPECT_TRUE(eventually([&] {
            std::lock_guard guard(status.lock);
            return status.newsAnswers > 0;
        }));
        std::lock_guard guard(status.lock);
        return status.news;
    }

    // Dotted addresses and the host names the test knows, without asking DNS; any other cannot be found.
    std::optional<std::uint32_t> lookUp(const std::string &host) const
    {
        // inet_pton writes s_addr in network byte order, the same form the settings and entries
        // use.
        if (in_addr dotted{}; inet_pton(AF_INET, host.c_str(), &dotted) == 1)
            return dotted.s_addr;
        const auto found = names.find(host);
        // A name missing from `names` yields nullopt, which is why gone.example:2302 is logged as
        // not polled.
        return found == names.end() ? std::nullopt : std::optional(found->second);
    }

    // Settings for a server at central whose browser list takes a few datagrams.
    static CentralSettings longList(std::uint32_t central)
    {
        CentralSettings settings;
        settings.bind = dottedAddress(central);
        // 200 entries push the answer past a single datagram at the default per-datagram count,
        // which the rate tests need.
        for (std::uint32_t i = 0; i < 200; ++i)
            settings.entries.push_back({0x010200c0 + (i << 24), 2302, 1, 1, "Server " + std::to_string(i)});
        return settings;
    }

    std::map<std::string, std::uint32_t> names;
    std::mutex logLock;
    std::string log;
};

TEST_F(CentralServerTest, ListsFixedEntriesAndPolledServersThatRunAutoAddon)
{
    const std::uint32_t withAddons = test::uniqueLoopbackAddress();
    const std::uint32_t without = test::uniqueLoopbackAddress();
    peers::GameServerConfig coop;
    coop.address = withAddons;
    coop.name = "Evening coop";
    coop.players = {{"Alice", "5", "1", 0, -1}, {"Bob", "2", "3", 0, -1}};
    // This server has an Auto-Addon peer beside it at the same address. The plain one below has
    // none and must stay off the list.
    peers::GameServerPeer coopServer(coop);
    ASSERT_TRUE(coopServer.start());
    peers::AutoAddonConfig addons;
    addons.address = withAddons;
    addons.password = "secret";
    addons.list = "the list";
    peers::AutoAddonPeer addonServer(addons);
    ASSERT_TRUE(addonServer.start());
    peers::GameServerConfig plain;
    plain.address = without;
    plain.gameName = "opflash";
    peers::GameServerPeer plainServer(plain);
    ASSERT_TRUE(plainServer.start());

    CentralSettings settings;
    settings.bind = dottedAddress(test::uniqueLoopbackAddress());
    settings.news = {"http://x/banner.gif", "Garrison 1.24", "http://x/"};
    settings.entries = {{*resolveIpv4("192.0.2.10"), 2402, 3, 0, "Fixed"}};
    names["coop.example"] = withAddons;
    settings.polled = {"coop.example:2302", dottedAddress(without), "gone.example:2302"};
    const auto server = serve(settings);
    const std::uint32_t central = *resolveIpv4(settings.bind);

    // A refused password still shows an Auto-Addon server.
    ASSERT_TRUE(eventually([&] { return server->browserList().size() == 2; }, std::chrono::seconds(10)));
    const auto entries = server->browserList();
    EXPECT_EQ(entries[0].name, "Fixed");
    EXPECT_EQ(entries[1], (BrowserEntry{withAddons, 2302, 2, 1, "Evening coop"}));

    // A Garrison asking gets the same list.
    StatusStore status;
    MonitorEndpoint client(status);
    ASSERT_TRUE(client.create() && client.start());
    client.post(BrowserRequest{central, 48124});
    ASSERT_TRUE(eventually([&] {
        std::lock_guard guard(status.lock);
        return status.browserList.size() == 2;
    }));
    EXPECT_EQ(news(central), (NewsAnswer{"http://x/banner.gif", "Garrison 1.24", "http://x/", false}));

    // New news without a restart; the dropped poll leaves the list.
    settings.news.newsText = "Garrison 1.25";
    settings.news.link = "http://x/garrison125.ozp";
    settings.polled.clear();
    // reload() replaces news and polls in the running server: the news changes and the dropped
    // poll's entry disappears.
    server->reload(settings);
    EXPECT_EQ(news(central), (NewsAnswer{"http://x/banner.gif", "Garrison 1.25", "http://x/garrison125.ozp", true}));
    EXPECT_EQ(server->browserList().size(), 1u);
    std::lock_guard guard(logLock);
    EXPECT_NE(log.find("not polled: gone.example:2302"), std::string::npos) << log;
    // This log line comes from the Garrison's browser request above: two entries fitted in one
    // datagram.
    EXPECT_NE(log.find("browser list: 2 servers in 1 datagrams"), std::string::npos) << log;
    // The polled Auto-Addon server was asked for its list, never sent for it.
    for (const auto &request : addonServer.receivedRequests())
        EXPECT_EQ(request.rfind("list ", 0), 0u) << request;
}

// A polled server that falls silent leaves the list once the silence has
// lasted its limit, though its Auto-Addon server was seen.
TEST_F(CentralServerTest, APolledServerThatFallsSilentLeavesTheList)
{
    const std::uint32_t address = test::uniqueLoopbackAddress();
    peers::GameServerConfig coop;
    coop.address = address;
    peers::GameServerPeer game(coop);
    ASSERT_TRUE(game.start());
    peers::AutoAddonConfig addons;
    addons.address = address;
    addons.password = "secret";
    peers::AutoAddonPeer addonServer(addons);
    ASSERT_TRUE(addonServer.start());
    CentralSettings settings;
    settings.bind = dottedAddress(test::uniqueLoopbackAddress());
    settings.polled = {dottedAddress(address) + ":2302"};
    const auto server = serve(settings);
    ASSERT_TRUE(eventually([&] { return server->browserList().size() == 1; }, std::chrono::seconds(10)));

    game.stop();
    const auto silent = std::chrono::steady_clock::now();
    // The server must remove the silent entry within kSilentMs plus 10 s of slack.
    ASSERT_TRUE(eventually([&] { return server->browserList().empty(); },
                           std::chrono::milliseconds(CentralServer::kSilentMs + 10000)))
        << "still listed long after it fell silent";
    // The entry must also not leave earlier than kSilentMs minus 3 s, so a single missed answer is
    // not taken as silence.
    EXPECT_GE(std::chrono::steady_clock::now() - silent, std::chrono::milliseconds(CentralServer::kSilentMs - 3000))
        << "one lost answer is no silence";
}

std::size_t threadsOfThisProcess()
{
    // /proc/self/task has one entry per thread, so this count works only on Linux.
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// Hundreds of polled servers are polled all the same, by a few threads: a
// thread each would run into the system's limits long before two thousand.
TEST_F(CentralServerTest, ManyPolledServersShareAFewThreads)
{
    CentralSettings settings;
    settings.bind = dottedAddress(test::uniqueLoopbackAddress());
    const std::string host = dottedAddress(test::uniqueLoopbackAddress());
    // 900 even ports from 20000 to 21798 on one loopback address with nothing listening, so every
    // poll goes unanswered.
    for (int i = 0; i < 900; ++i)
        settings.polled.push_back(host + ":" + std::to_string(20000 + 2 * i));
    const std::size_t before = threadsOfThisProcess();
    const auto server = serve(settings);
    // The serving thread and two polling threads, and what a sanitizer's runtime may add: far from one a server.
    EXPECT_LE(threadsOfThisProcess(), before + 8);
    std::lock_guard guard(logLock);
    // No "not polled" line means every one of the 900 addresses was taken up.
    EXPECT_EQ(log.find("not polled"), std::string::npos) << log;
}

TEST_F(CentralServerTest, AHostilePolledServerGetsACleanShortEntryAndItsListIsNeverFetched)
{
    const std::uint32_t hostile = test::uniqueLoopbackAddress();
    peers::GameServerConfig game;
    game.address = hostile;
    // The name is 3000 bytes long, ends in CR, LF and an escape sequence, and comes from the
    // polled server itself.
    game.name = std::string(3000, 'N') + "\r\n\x1b[31mforged line";
    peers::GameServerPeer gameServer(game);
    ASSERT_TRUE(gameServer.start());
    peers::AutoAddonConfig addons;
    addons.address = hostile;
    addons.list = std::string(2 << 20, 'L');
    peers::AutoAddonPeer addonServer(addons);
    ASSERT_TRUE(addonServer.start());

    CentralSettings settings;
    settings.bind = dottedAddress(test::uniqueLoopbackAddress());
    for (std::uint32_t i = 0; i < 30; ++i)
        settings.entries.push_back({0x010200c0 + (i << 24), 2302, 1, 1, "Honest " + std::to_string(i)});
    settings.polled = {dottedAddress(hostile) + ":2302"};
    const auto server = serve(settings);
    // 30 fixed entries plus the one polled server make 31.
    ASSERT_TRUE(eventually([&] { return server->browserList().size() == 31; }, std::chrono::seconds(10)));
    const std::string name = server->browserList().back().name;
    EXPECT_LE(name.size(), kMaxBrowserName);
    EXPECT_EQ(name.find_first_of("\r\n\x1b"), std::string::npos) << name;

    // A Garrison gets every honest entry.
    StatusStore status;
    MonitorEndpoint client(status);
    ASSERT_TRUE(client.create() && client.start());
    client.post(BrowserRequest{*resolveIpv4(settings.bind), 48124});
    ASSERT_TRUE(eventually([&] {
        std::lock_guard guard(status.lock);
        return status.browserList.size() == 31;
    }));
    // The peer saw only "list " requests, none other, so the 2 MiB list it would send was never
    // requested.
    EXPECT_EQ(addonServer.receivedRequests(), std::vector<std::string>(addonServer.receivedRequests().size(), "list "))
        << "no send-list, so the 2 MiB list never came";
}

TEST_F(CentralServerTest, AFloodIsHeldToTheBudgetOfAnAddressAndOfItsNetwork)
{
    const std::uint32_t central = test::uniqueLoopbackAddress();
    CentralSettings settings = longList(central);
    // Limits of 8 KiB for one address and 12 KiB for its network.
    settings.rateLimitKib = 8;
    settings.networkRateLimitKib = 12;
    const auto server = serve(settings);
    // With s_addr in network order, the low three bytes are the first three octets, so this keeps
    // the /24. Victim and neighbour differ only in the last octet (.40 and .41).
    const std::uint32_t network = central & 0x00FFFFFF;
    test::UdpClient victim(network | 40u << 24);
    test::UdpClient neighbour(network | 41u << 24);
    test::UdpClient marker(0x0100007f);
    const std::vector<std::uint8_t> browserRequest{0xFD, 0xFF, 0xC6, 0x04, 0x34, 0x12};
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) {
        victim.send(central, 48124, browserRequest);
        neighbour.send(central, 48124, browserRequest);
    }
    // Answers leave in the order the requests came.
    marker.send(central, 48124, browserRequest);
    // The marker's answer comes after every flood answer, so once it arrives all flood answers
    // have already been sent and can be drained.
    ASSERT_TRUE(marker.receive());
    std::size_t toVictim = 0, toNeighbour = 0;
    for (const auto &datagram : victim.drain())
        toVictim += datagram.size();
    for (const auto &datagram : neighbour.drain())
        toNeighbour += datagram.size();
    const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
    // Each bound allows a full budget at the start plus one budget per elapsed minute; the extra 1
    // absorbs rounding.
    EXPECT_LE(toVictim, 8 * 1024 * (1 + minutes) + 1);
    EXPECT_LE(toVictim + toNeighbour, 12 * 1024 * (1 + minutes) + 1) << "one /24 shares its budget";
    EXPECT_GT(toVictim, 0u);
    EXPECT_GT(toNeighbour, 0u);
    std::cout << "200 browser requests (1200 bytes) from one /24: " << toVictim + toNeighbour << " bytes sent\n";
}

// Forged requests from many networks, each within its own budgets: the total holds them all.
TEST_F(CentralServerTest, ForgedSourcesInManyNetworksStopAtTheTotalBudget)
{
    const std::uint32_t central = test::uniqueLoopbackAddress();
    CentralSettings settings = longList(central);
    settings.totalRateLimitKib = 32;
    const auto server = serve(settings);
    const std::vector<std::uint8_t> browserRequest{0xFD, 0xFF, 0xC6, 0x04, 0x34, 0x12};
    std::vector<std::unique_ptr<test::UdpClient>> victims;
    const auto started = std::chrono::steady_clock::now();
    for (std::uint32_t network = 0; network < 100; ++network) {
        // The first two octets are kept, the third runs 100 to 199 and the last is 7, so each
        // victim sits in its own /24 and stays within that network's budget.
        victims.push_back(std::make_unique<test::UdpClient>((central & 0x0000FFFF) | (100 + network) << 16 | 7u << 24));
        victims.back()->send(central, 48124, browserRequest);
    }
    // Answers leave in the order the requests came; the marker's waits for the budget.
    test::UdpClient marker(0x0100007f);
    // The marker's request is re-sent every 500 ms for up to 60 s, because its answer may wait
    // behind the total budget.
    ASSERT_TRUE(eventually(
        [&] {
            marker.send(central, 48124, browserRequest);
            return marker.receive(500).has_value();
        },
        std::chrono::seconds(60)));
    std::size_t sent = 0;
    for (const auto &victim : victims)
        for (const auto &datagram : victim->drain())
            sent += datagram.size();
    const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
    // Only the total limit of 32 KiB (plus 32 KiB per minute) can hold these 100 separate
    // networks.
    EXPECT_LE(sent, 32 * 1024 * (1 + minutes) + 1);
    EXPECT_GT(sent, 0u);
    std::cout << "100 networks, one browser request each: " << sent << " bytes sent\n";
}

} // namespace
