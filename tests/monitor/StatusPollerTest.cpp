// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/StatusPoller.h"
#include "monitor/QueryPackets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace garrison;

namespace {

// The only address RecordingSender accepts; any send to another address fails the test.
constexpr std::uint32_t kPolledServer = 0x0500007f;

// Names what was sent, as "<query> <port>".
class RecordingSender : public DatagramSender {
public:
    std::vector<std::string> sent;

    void send(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes) override
    {
        // EXPECT (not ASSERT) keeps recording, so a wrong address still shows up in the list of
        // sends.
        EXPECT_EQ(address, kPolledServer);
        sent.push_back(name(bytes) + " " + std::to_string(port));
    }

    // std::exchange hands back the recorded sends and leaves the list empty, so each check sees
    // only sends since the last take.
    std::vector<std::string> take() { return std::exchange(sent, {}); }

private:
    static std::string name(std::span<const std::uint8_t> bytes)
    {
        // std::equal with four iterators also requires equal lengths, so a prefix of a query or a
        // longer packet does not match it.
        const auto is = [&](auto &query) {
            return std::equal(bytes.begin(), bytes.end(), query.begin(), query.end());
        };
        if (is(kSocketsInfoQuery))
            return "sockets";
        if (is(kVbs1InfoQuery))
            return "vbs";
        if (is(kDirectPlayEnumQuery))
            return "dplay";
        if (is(kGameSpyStatusQuery))
            return "status";
        return "unknown";
    }
};

// Builds a zero-filled answer whose first two bytes hold its length low byte first: 434 gives 0xB2
// then 0x01. Callers pass at least 344 bytes, so index 332 is inside.
std::vector<std::uint8_t> socketsAnswer(std::size_t length, bool vbs)
{
    std::vector<std::uint8_t> out(length, 0);
    out[0] = static_cast<std::uint8_t>(length);
    out[1] = static_cast<std::uint8_t>(length >> 8);
    out[332] = 14;
    if (length > 352 && vbs)
        std::memcpy(&out[352], "VBS", std::min<std::size_t>(3, length - 352));
    return out;
}

std::vector<std::uint8_t> directPlayAnswer()
{
    std::vector<std::uint8_t> out(146, 0);
    out[2] = 0xC4;
    out[3] = 0xE2;
    out[24] = 6;
    return out;
}

std::span<const std::uint8_t> text(const std::string &s)
{
    // The span views the string's bytes without copying. Callers pass temporaries that live until
    // the end of the call expression.
    return {reinterpret_cast<const std::uint8_t *>(s.data()), s.size()};
}

using Sends = std::vector<std::string>;

// The poller sends through sender and writes into status; now is the tick that the helpers
// advance.
struct PollerTest : testing::Test {
    RecordingSender sender;
    StatusStore status;
    StatusPoller poller{sender, status};
    std::uint32_t now = 50000;

    void startAt(std::uint16_t port)
    {
        poller.setTarget(kPolledServer, port);
        poller.startPolling(now);
    }
    // One idle tick; true when it sent a poll.
    bool tick(std::uint32_t elapsed)
    {
        // Unsigned addition wraps past 0xFFFFFFFF, which the wrap tests rely on.
        now += elapsed;
        if (!poller.pollDue(now))
            return false;
        poller.sendPoll(now);
        return true;
    }
};

TEST_F(PollerTest, WithoutAPortTheFirstPollProbesTheDefaultPorts)
{
    // With no port given, the first poll sends nine queries over the default ports 2302 and 2234
    // and their status ports.
    startAt(0);
    ASSERT_TRUE(tick(0)); // due at once after start
    EXPECT_EQ(sender.take(), (Sends{"sockets 2302", "sockets 2234", "vbs 2302", "dplay 2302", "dplay 2234",
                                    "status 2303", "status 2304", "status 2235", "status 2236"}));
}

TEST_F(PollerTest, PollsEveryTwoSecondsByUnsignedDifference)
{
    now = 0xFFFFFF00; // the tick wraps during this test
    startAt(2302);
    EXPECT_TRUE(tick(0));
    // From 0xFFFFFF00, 2000 ticks later is 1744 after the wrap. Only then is the unsigned
    // difference 2000, so 1999 is not yet due.
    EXPECT_FALSE(tick(1999));
    EXPECT_TRUE(tick(1));
    EXPECT_FALSE(tick(100));
    // After stopPolling nothing becomes due, however long the gap.
    poller.stopPolling();
    EXPECT_FALSE(tick(5000));
}

TEST_F(PollerTest, TheFirstInfoAnswerFixesTheGamePortAndTheProbes)
{
    startAt(0);
    tick(0);
    // The answer arrives 20 ticks after the poll, giving a ping of 20, and its port 2234 becomes
    // the game port.
    poller.onSocketsInfo(socketsAnswer(434, false), 2234, now + 20);
    // Discards the nine probes of the first poll.
    sender.take();
    const auto record = status.snapshot();
    EXPECT_EQ(record.port, 2234u);
    EXPECT_EQ(record.implementation, Implementation::Sockets);
    EXPECT_EQ(record.ping, 20u);
    EXPECT_EQ(record.infoAnswers, 1u);
    // Polls 1 to 3 ask only for the info; poll 4 adds the status query on both candidate ports.
    for (int poll = 1; poll <= 3; ++poll) {
        ASSERT_TRUE(tick(2000));
        EXPECT_EQ(sender.take(), Sends{"sockets 2234"});
    }
    ASSERT_TRUE(tick(2000));
    EXPECT_EQ(sender.take(), (Sends{"sockets 2234", "status 2235", "status 2236"}));
    // Once a complete status answer named its port, only that port is asked.
    poller.onGameSpyFragment(text("\\gamename\\x\\final\\\\queryid\\1.1"), 2236);
    for (int poll = 5; poll <= 8; ++poll)
        tick(2000);
    // Polls 5 to 7 ask only for the info. Poll 8 adds the status query on 2236 alone.
    EXPECT_EQ(sender.take(), (Sends{"sockets 2234", "sockets 2234", "sockets 2234", "sockets 2234", "status 2236"}));
}

TEST_F(PollerTest, EachImplementationGetsOnlyItsOwnInfoQuery)
{
    struct Case {
        std::vector<std::uint8_t> answer;
        bool directPlay;
        Implementation implementation;
        Sends fourthPoll;
    };
    const Case cases[] = {
        {socketsAnswer(434, false), false, Implementation::Sockets, {"sockets 2302", "status 2303", "status 2304"}},
        {socketsAnswer(434, true), false, Implementation::Vbs1, {"vbs 2302"}}, // VBS1 is never asked for status
        {directPlayAnswer(), true, Implementation::DirectPlay, {"dplay 2302", "status 2303", "status 2304"}},
    };
    for (const auto &c : cases) {
        startAt(2302);
        tick(0);
        // With port 2302 given, the first poll asks each info query once and sends status to 2303
        // and 2304, the next two ports.
        EXPECT_EQ(sender.take(), (Sends{"sockets 2302", "dplay 2302", "vbs 2302", "status 2303", "status 2304"}));
        if (c.directPlay)
            poller.onDirectPlayInfo(c.answer, 2302, now);
        else
            poller.onSocketsInfo(c.answer, 2302, now);
        EXPECT_EQ(poller.implementation(), c.implementation);
        EXPECT_EQ(status.snapshot().implementation, c.implementation);
        tick(2000);
        tick(2000);
        tick(2000);
        // Drops polls 1 to 3 so that only the fourth poll is compared.
        sender.take();
        tick(2000);
        EXPECT_EQ(sender.take(), c.fourthPoll);
    }
}

TEST_F(PollerTest, ShortSocketsAnswersLeaveFieldsAsTheyWere)
{
    startAt(2302);
    tick(0);
    {
        // Seeds a player count under the store's lock, so a short answer can be seen to leave it
        // alone.
        std::lock_guard guard(status.lock);
        status.record.players = 9;
    }
    poller.onSocketsInfo(socketsAnswer(344, false), 2302, now);
    EXPECT_EQ(status.snapshot().players, 9u); // 344 bytes: no player count
    poller.onSocketsInfo(socketsAnswer(352, true), 2302, now);
    EXPECT_EQ(status.snapshot().implementation, Implementation::Unknown); // 352 bytes: not fixed
    sender.take();
    tick(2000);
    // The implementation stayed unknown, so the next poll probes everything again.
    EXPECT_EQ(sender.take().size(), 5u) << "all probes again";
}

TEST_F(PollerTest, AVbs1ServerStaysOneWhateverASocketsAnswerSays)
{
    startAt(2302);
    tick(0);
    poller.onSocketsInfo(socketsAnswer(434, true), 2302, now);
    // A later answer without "VBS" does not move the implementation away from Vbs1.
    poller.onSocketsInfo(socketsAnswer(434, false), 2302, now);
    EXPECT_EQ(status.snapshot().implementation, Implementation::Vbs1);
    EXPECT_EQ(poller.implementation(), Implementation::Vbs1);
}

TEST_F(PollerTest, PingIsMeasuredOncePerPollAgainstTheFirstAnswer)
{
    startAt(2302);
    tick(0);
    const std::uint32_t polled = now;
    poller.onSocketsInfo(socketsAnswer(434, false), 2302, polled + 30);
    // Only the first answer to a poll sets the ping; the later one at 400 is ignored.
    poller.onSocketsInfo(socketsAnswer(434, false), 2302, polled + 400);
    EXPECT_EQ(status.snapshot().ping, 30u);
    tick(2000);
    // A new poll starts a new measurement: 7 ticks.
    poller.onSocketsInfo(socketsAnswer(434, false), 2302, now + 7);
    EXPECT_EQ(status.snapshot().ping, 7u);

    // Across the tick's wrap, and from a poll at the tick 0 itself.
    for (const auto &[pollTick, ping] : {std::pair{0u, 40u}, std::pair{0xFFFFFFF0u, 25u}}) {
        // Starting 2000 ticks earlier makes the poll go out exactly at pollTick. For 0xFFFFFFF0
        // the answer arrives at tick 9 after the wrap, and 9 minus 0xFFFFFFF0 in unsigned
        // arithmetic is 25.
        now = pollTick - 2000;
        tick(2000);
        poller.onSocketsInfo(socketsAnswer(434, false), 2302, pollTick + ping);
        EXPECT_EQ(status.snapshot().ping, ping) << pollTick;
    }
}

TEST_F(PollerTest, GivenPortsWrapAtSixteenBits)
{
    startAt(65535);
    tick(0);
    // 65535 + 1 and + 2 wrap to 0 and 1 as 16-bit ports.
    EXPECT_EQ(sender.take(), (Sends{"sockets 65535", "dplay 65535", "vbs 65535", "status 0", "status 1"}));
}

TEST_F(PollerTest, StartPollingForgetsTheImplementationButNotTheTarget)
{
    startAt(2302);
    tick(0);
    poller.onDirectPlayInfo(directPlayAnswer(), 2302, now);
    EXPECT_EQ(status.snapshot().players, 4u);
    // Restarting forgets the implementation, so the next poll sends all five probes. The target
    // port stays.
    poller.startPolling(now);
    sender.take();
    tick(0);
    EXPECT_EQ(sender.take().size(), 5u);
    EXPECT_EQ(poller.gamePort(), 2302);
}

TEST_F(PollerTest, CompleteStatusAnswerReplacesThePlayerList)
{
    startAt(2302);
    // This fragment is marked final but is part 4.2, so nothing counts until part 4.1 arrives. The
    // assembled answer then sets the player list.
    poller.onGameSpyFragment(text("\\player_0\\Bob\\team_0\\\\score_0\\1\\deaths_0\\0\\final\\\\queryid\\4.2"), 2303);
    EXPECT_EQ(status.snapshot().statusAnswers, 0u);
    poller.onGameSpyFragment(text("\\gamename\\opflash\\queryid\\4.1"), 2303);
    auto record = status.snapshot();
    EXPECT_EQ(record.statusAnswers, 1u);
    ASSERT_EQ(record.playerList.size(), 1u);
    EXPECT_EQ(record.playerList[0].name, "Bob");
    EXPECT_EQ(poller.statusPort(), 2303);
    // A complete answer without players empties the list. It came from 2304, yet the status port
    // stays at the first answer's 2303.
    poller.onGameSpyFragment(text("\\gamename\\opflash\\final\\\\queryid\\5.1"), 2304);
    record = status.snapshot();
    EXPECT_TRUE(record.playerList.empty());
    EXPECT_EQ(poller.statusPort(), 2303); // the first answer's port stays
}

} // namespace
