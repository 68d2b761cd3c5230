// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/ServerSurvey.h"

#include "gameserver/GameServerPeer.h"
#include "monitor/SurveyTargets.h"
#include "support/Loopback.h"
#include "support/SilentServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace garrison;

namespace {

// Every served game shares this fixture's single loopback address, and the peers are held in games
// so that they keep answering until the test ends.
class ServerSurveyTest : public ::testing::Test {
protected:
    // A loopback game server; the master would list its query port.
    ListedServer serve(peers::GameServerConfig config)
    {
        config.address = address;
        games.push_back(std::make_unique<peers::GameServerPeer>(config));
        EXPECT_TRUE(games.back()->start());
        // Returns game port + 1, the port where the peers take the status query.
        return {address, static_cast<std::uint16_t>(config.gamePort + 1)};
    }

    const std::uint32_t address = test::uniqueLoopbackAddress();
    std::vector<std::unique_ptr<peers::GameServerPeer>> games;
};

TEST_F(ServerSurveyTest, AnswersInManyFragmentsLostOnesAndSilentServers)
{
    peers::GameServerConfig reversed;
    reversed.gamePort = 2302;
    reversed.fragmentSize = 40; // a datagram a pair or two, sent last first
    reversed.order = peers::FragmentOrder::Reverse;
    reversed.players = {{"Ann", "1", "0", 0, -1}, {"Bob", "2", "0", 0, -1}};
    // A copy of reversed, moved to its own port, sending in order and losing fragment 3.
    peers::GameServerConfig lossy = reversed;
    lossy.gamePort = 2312;
    lossy.order = peers::FragmentOrder::InOrder;
    lossy.dropFragments = {3};
    // Nothing listens at 2323, so that row never answers.
    const std::vector<ListedServer> listed = {serve(reversed), serve(lossy), {address, 2323}};

    SurveyLimits limits;
    limits.wait = std::chrono::milliseconds(300);
    std::size_t lastDone = 0;
    // The callback must see done rise by exactly one on each call and total stay 3; lastDone then
    // shows that it was called once per server.
    const auto rows = surveyServers(listed, limits, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(done, lastDone + 1);
        EXPECT_EQ(total, 3u);
        lastDone = done;
    });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(lastDone, 3u);
    EXPECT_EQ(rows[0].listed, listed[0]) << "in the list's order";
    EXPECT_TRUE(rows[0].answered);
    EXPECT_EQ(rows[0].maxPlayers, 32u) << "every fragment, whatever the order";
    EXPECT_EQ(rows[0].roster, (std::vector<SurveyedPlayer>{{"Ann", 1, 0}, {"Bob", 2, 0}}));
    EXPECT_EQ(rows[0].name, "Garrison loopback server") << "from the info answer";
    EXPECT_EQ(rows[0].mission, "CTF Eden");
    // The lossy server still counts as answered, with its player count kept despite the lost
    // fragment.
    EXPECT_TRUE(rows[1].answered) << "what came is kept";
    EXPECT_EQ(rows[1].players, 2u);
    EXPECT_FALSE(rows[2].answered);

    // Shuffled, the first and the last fragment often come before one in the middle: the row waits for it.
    peers::GameServerConfig shuffled = reversed;
    shuffled.gamePort = 2332;
    shuffled.order = peers::FragmentOrder::Shuffle;
    const std::vector<ListedServer> one = {serve(shuffled)};
    // Twenty runs because the shuffled order changes from run to run; every run must wait for the
    // whole answer.
    for (int run = 0; run < 20; ++run) {
        const auto again = surveyServers(one, limits);
        ASSERT_EQ(again[0].maxPlayers, 32u) << "run " << run;
        ASSERT_EQ(again[0].roster.size(), 2u) << "run " << run;
    }
}

TEST_F(ServerSurveyTest, TheRateCapHoldsAndACancelEndsAtOnce)
{
    std::vector<ListedServer> listed;
    // Game ports 2402, 2404 and so on up to 2420, so the query ports at + 1 never collide.
    for (std::uint16_t i = 0; i < 10; ++i) {
        peers::GameServerConfig config;
        config.gamePort = static_cast<std::uint16_t>(2402 + 2 * i);
        listed.push_back(serve(config));
    }
    SurveyLimits limits;
    limits.packetsPerSecond = 20; // two a server: ten servers take a second at least
    const auto start = std::chrono::steady_clock::now();
    const auto rows = surveyServers(listed, limits);
    // 850 ms leaves a margin under the one second the cap implies.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(850));
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const SurveyedServer &r) { return r.answered; }), 10);

    // Set before the call, so the survey is cancelled from the start.
    const std::atomic<bool> cancel{true};
    limits.cancel = &cancel;
    const auto cancelled = surveyServers(listed, limits);
    // A cancelled survey still returns a row for each listed server; the last one is unanswered.
    ASSERT_EQ(cancelled.size(), 10u);
    EXPECT_FALSE(cancelled[9].answered);
}

// A listed server that answers the query with an endless flood of
// fragments, about 1400 bytes each, until told to stop.
class FragmentFlood {
public:
    // bind() failing is only a non-fatal expectation. m_thread is declared after m_socket and
    // m_stop, so both are ready before the thread starts.
    explicit FragmentFlood(std::uint32_t address) : m_socket(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = address;
        at.sin_port = htons(2501);
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
        m_thread = std::thread([this] { run(); });
    }
    // Stops and joins the thread before closing the socket, so run() never uses a closed
    // descriptor.
    ~FragmentFlood()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }
    ListedServer listed(std::uint32_t address) const { return {address, 2501}; }
    std::atomic<bool> flooding{false};

private:
    // Waits up to 10 s for a single query, then floods whoever sent it; on timeout or a read error
    // it returns without flooding.
    void run()
    {
        char query[64];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        pollfd ready{m_socket, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0 ||
            ::recvfrom(m_socket, query, sizeof query, 0, reinterpret_cast<sockaddr *>(&from), &length) < 0)
            return;
        flooding = true;
        // The number after "1." cycles from 2 to 251, so consecutive datagrams differ.
        const std::string filler = "\\x\\" + std::string(1350, 'y') + "\\queryid\\1.";
        // Capped at 20 s, so the flood ends even if the destructor never sets m_stop.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; !m_stop && std::chrono::steady_clock::now() < until; ++i) {
            const std::string datagram = filler + std::to_string(2 + i % 250);
            ::sendto(m_socket, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&from), length);
        }
        flooding = false;
    }

    int m_socket;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(ServerSurveyTest, AFloodingServerDoesNotHoldTheSurveyAndTheDeadlineEndsIt)
{
    FragmentFlood flood(address);
    SurveyLimits limits;
    limits.wait = std::chrono::milliseconds(500);
    auto started = std::chrono::steady_clock::now();
    const auto rows = surveyServers({flood.listed(address)}, limits);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The flood was still going when the survey returned, so the survey ended on its own.
    EXPECT_TRUE(flood.flooding) << "the flood outlasted the survey";
    EXPECT_FALSE(rows[0].answered);
    EXPECT_LT(seconds, 5.0);
    std::cout << "a server flooding fragments: the survey took " << seconds << " s\n";

    // A list of silent servers: the survey's deadline ends it, and says how many were never asked.
    std::vector<std::unique_ptr<test::SilentServer>> silent;
    std::vector<ListedServer> listed;
    for (int i = 0; i < 20; ++i) {
        silent.push_back(std::make_unique<test::SilentServer>());
        listed.push_back({silent.back()->address(), 2303});
    }
    // Two in flight, a 1 s wait and a 300 ms deadline: the first two servers are asked, and the
    // deadline passes before their wait ends, so the other 18 never are.
    limits.inFlight = 2;
    limits.wait = std::chrono::milliseconds(1000);
    limits.deadline = std::chrono::milliseconds(300);
    started = std::chrono::steady_clock::now();
    const auto late = surveyServers(listed, limits);
    // Under the 1 s wait, so the deadline, not the wait, ended the survey.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
    ASSERT_EQ(late.size(), 20u);
    EXPECT_TRUE(late[1].asked);
    EXPECT_FALSE(late[2].asked);
    // 18 = 20 - 2; the 7 s given here is the figure the text reports.
    EXPECT_EQ(unaskedText(late, std::chrono::seconds(7)), "the survey's 7 s passed before 18 servers were asked");
}

// network order, for the table below.
std::uint32_t ip(const char *dotted)
{
    // If inet_pton fails, the address stays zero.
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return address.s_addr;
}

TEST(SurveyTargets, AMasterCannotAimTheSurveyAnywhere)
{
    const struct {
        const char *server;
        const char *master;
        const char *skipped; // nullptr: asked
    } cases[] = {
        {"198.51.100.7", "192.0.2.1", nullptr},
        {"0.0.0.0", "192.0.2.1", "in 0.0.0.0/8"},
        {"0.1.2.3", "127.0.0.1", "in 0.0.0.0/8"},
        {"127.0.0.1", "192.0.2.1", "at loopback addresses"},
        {"127.3.4.5", "127.0.0.1", nullptr},
        {"224.0.0.1", "192.0.2.1", "multicast"},
        {"239.255.255.250", "127.0.0.1", "multicast"},
        {"240.0.0.1", "192.0.2.1", "reserved"},
        {"255.255.255.255", "10.0.0.1", "broadcast"},
        {"10.1.2.3", "192.0.2.1", "at private addresses"},
        {"192.168.1.9", "127.0.0.1", "at private addresses"},
        {"172.20.0.5", "192.0.2.1", "at private addresses"},
        {"172.32.0.5", "192.0.2.1", nullptr},
        {"169.254.1.1", "192.0.2.1", "at private addresses"},
        {"100.64.0.1", "192.0.2.1", "at private addresses"},
        {"10.1.2.3", "192.168.0.2", nullptr},
        {"127.0.0.1", "10.0.0.1", "at loopback addresses"},
    };
    for (const auto &c : cases) {
        const auto targets = surveyTargets({{ip(c.server), 2303}}, ip(c.master));
        if (c.skipped) {
            EXPECT_TRUE(targets.servers.empty()) << c.server << " from " << c.master;
            // skipped maps each reason to a count, so the reason given must appear exactly once.
            EXPECT_EQ(targets.skipped.count(c.skipped), 1u) << c.server << " from " << c.master;
        } else {
            EXPECT_EQ(targets.servers.size(), 1u) << c.server << " from " << c.master;
        }
    }
    const auto many =
        surveyTargets({{ip("224.0.0.1"), 1}, {ip("127.0.0.1"), 1}, {ip("127.0.0.2"), 1}}, ip("192.0.2.1"));
    // Both loopback servers fall under one reason with a count of 2.
    EXPECT_EQ(skippedText(many.skipped), "3 servers not asked (2 at loopback addresses, 1 multicast)");
    // Two thousand ports at one address, plus one server elsewhere.
    std::vector<ListedServer> oneVictim;
    for (std::uint16_t port = 1; port <= 2000; ++port)
        oneVictim.push_back({ip("198.51.100.7"), port});
    oneVictim.push_back({ip("198.51.100.8"), 2303});
    const auto aimed = surveyTargets(oneVictim, ip("192.0.2.1"));
    // Only kMaxServersPerAddress of the first address are kept (32, per the text below), so 2000 -
    // 32 = 1968 are skipped, while the other address is still asked, last.
    EXPECT_EQ(aimed.servers.size(), kMaxServersPerAddress + 1);
    EXPECT_EQ(aimed.servers.back().address, ip("198.51.100.8"));
    EXPECT_EQ(skippedText(aimed.skipped), "1968 servers not asked (1968 beyond 32 at one address)");
    // No skipped servers gives an empty text.
    EXPECT_EQ(skippedText({}), "");
}

} // namespace
