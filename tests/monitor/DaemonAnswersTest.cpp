// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/DaemonAnswers.h"

#include "platform/Tick.h"

#include "support/Loopback.h"
#include "support/UdpClient.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

// 127.0.NETWORK.HOST in network order.
std::uint32_t loopback(std::uint32_t network, std::uint32_t host)
{
    return 0x7f | network << 16 | host << 24;
}

struct Receiver {
    explicit Receiver(std::uint32_t at) : address(at), client(at) {}
    std::uint32_t address;
    test::UdpClient client;
    // The bytes that came, from the port the client sends from (it answers a request on that port).
    std::size_t bytes()
    {
        std::size_t total = 0;
        for (const auto &datagram : client.drain())
            total += datagram.size();
        return total;
    }
};

class DaemonAnswersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(socket.create(0, 0x0100007f)); }
    // What one answer of size bytes at tick now brings to the receiver.
    std::size_t answer(DaemonAnswers &answers, Receiver &to, std::size_t size, std::uint32_t now)
    {
        answers.send(to.address, port(to), {std::vector<std::uint8_t>(size, 0x42)}, now);
        return to.client.receive(200) ? size : 0;
    }
    std::uint16_t port(Receiver &to)
    {
        // The receiver's port, learnt from a datagram it sends the daemon.
        to.client.send(0x0100007f, socket.localPort(), {1});
        std::array<std::uint8_t, 16> buffer;
        std::optional<SocketEndpoint::Datagram> got;
        EXPECT_TRUE(test::eventually([&] { return (got = socket.receiveInto(buffer)).has_value(); }));
        return got ? got->port : 0;
    }

    SocketEndpoint socket;
    std::string log;
    std::function<void(const std::string &)> logLine = [this](const std::string &line) {
        log += line + "\n";
    };
};

// A /24 that refuses must not spend the address's own budget: the network
// refills faster than the address, so a wrongly charged address would still
// be short when the network has room again.
TEST_F(DaemonAnswersTest, ARefusedAnswerCostsNoBudget)
{
    DaemonAnswers answers(socket, logLine, AnswerLimits{1000, 2000, 1'000'000});
    Receiver first(loopback(31, 1)), second(loopback(31, 2)), third(loopback(31, 3));
    EXPECT_EQ(answer(answers, first, 1000, 0), 1000u);
    EXPECT_EQ(answer(answers, second, 1000, 0), 1000u);
    EXPECT_EQ(answer(answers, third, 1000, 0), 0u) << "the /24 is spent";
    EXPECT_EQ(answer(answers, third, 1000, 1), 0u);
    // Half a minute: the /24 has 1000 bytes again, the third address its whole budget.
    EXPECT_EQ(answer(answers, third, 1000, 30'000), 1000u);
}

TEST_F(DaemonAnswersTest, TheTotalBudgetHoldsForManyNetworksAndIsLogged)
{
    DaemonAnswers answers(socket, logLine, AnswerLimits{1000, 1000, 3000});
    std::size_t sent = 0;
    for (std::uint32_t network = 40; network < 50; ++network) {
        Receiver forged(loopback(network, 9));
        sent += answer(answers, forged, 1000, 5);
    }
    EXPECT_EQ(sent, 3000u) << "ten networks, each within its own budget";
    answers.tick(tickCount() + 60'000); // the tally counts from the real tick
    EXPECT_NE(log.find("7 answers withheld by the total rate limit"), std::string::npos) << log;
}

} // namespace
