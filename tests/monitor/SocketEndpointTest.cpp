// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/SocketEndpoint.h"

#include "monitor/EndpointMessage.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace garrison;
using namespace std::chrono_literals;

namespace {

const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// Records every handler call in order. A datagram "post N" makes the read
// handler post message N, as a UI thread might while the read runs.
class RecordingEndpoint final : public BasicSocketEndpoint<EndpointMessage> {
public:
    // Stopping here ends the loop while m_events and m_lock still exist; a base class destructor
    // would run only after these members are destroyed, too late for handlers that record into
    // them.
    ~RecordingEndpoint() override { stop(); }

    // Returns a copy made under the lock, so a test can inspect it while the loop thread keeps
    // recording.
    std::vector<std::string> events() const
    {
        std::lock_guard lock(m_lock);
        return m_events;
    }
    // Counts in a snapshot taken through events, so the result reflects only what was recorded up
    // to that moment.
    int count(const std::string &event) const
    {
        const auto all = events();
        return static_cast<int>(std::count(all.begin(), all.end(), event));
    }
    // m_ticks is atomic, so the test thread reads it without taking m_lock.
    int ticks() const { return m_ticks; }
    // Written by onStart on the loop thread; tests read it only after stop.
    std::thread::id startThread;

protected:
    void onStart() override
    {
        startThread = std::this_thread::get_id();
        record("start");
    }
    void onStop() override { record("stop"); }
    void onTick() override { ++m_ticks; }
    // A 64-byte buffer holds every datagram these tests send. A negative length means nothing was
    // waiting, and then nothing is recorded.
    void onRead(int error) override
    {
        char buffer[64];
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        const long length = receive(buffer, sizeof buffer, address, port);
        if (length < 0)
            return;
        const std::string text(buffer, static_cast<std::size_t>(length));
        record("read " + text + (error ? " error" : ""));
        // rfind at position 0 is a prefix test; "post 7" makes stoi parse "7" and posts
        // BrowserRequest{0, 7}, which onMessage then records as "message 7".
        if (text.rfind("post ", 0) == 0)
            post(BrowserRequest{0, static_cast<std::uint16_t>(std::stoi(text.substr(5)))});
    }
    // The port of a browser request numbers the message.
    void onMessage(const EndpointMessage &message) override
    {
        // std::get throws if the message holds another alternative; every message these tests post
        // is a BrowserRequest.
        record("message " + std::to_string(std::get<BrowserRequest>(message).port));
    }

private:
    // Called from the loop thread, so it takes the same lock that events takes.
    void record(const std::string &event)
    {
        std::lock_guard lock(m_lock);
        m_events.push_back(event);
    }

    mutable std::mutex m_lock;
    std::vector<std::string> m_events;
    std::atomic<int> m_ticks{0};
};

// Polls every 5 ms until the predicate holds, returning false once the limit (2 s by default) has
// passed. A failing ASSERT then ends the test instead of letting it hang.
template <typename Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds limit = 2s)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

struct Peer {
    SocketEndpoint socket; // used only for its socket here, never started
    // Binding to port 0 lets the system pick a free port, and tests learn it through localPort.
    Peer() { socket.create(0, kLoopback); }
    void send(const std::string &text, std::uint16_t port) { socket.sendTo(kLoopback, port, text.data(), text.size()); }
};

TEST(SocketEndpoint, ExchangesDatagramsAndReportsTheSender)
{
    SocketEndpoint a;
    SocketEndpoint b;
    ASSERT_TRUE(a.create(0, kLoopback));
    ASSERT_TRUE(b.create(0, kLoopback));
    // sendTo returns the number of bytes sent: 5 for "hello".
    EXPECT_EQ(a.sendTo(kLoopback, b.localPort(), "hello", 5), 5);
    char buffer[16];
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    // Loopback delivery need not be immediate, so receive is retried until it returns the full
    // length of 5.
    ASSERT_TRUE(eventually([&] { return b.receive(buffer, sizeof buffer, address, port) == 5; }));
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(address, kLoopback);
    // The reported port is a's bound port, which shows that receive names the sender.
    EXPECT_EQ(port, a.localPort());
    EXPECT_EQ(b.receive(buffer, sizeof buffer, address, port), -1); // nothing waits: no blocking
}

TEST(SocketEndpoint, CreateFailsOnATakenPortAndLeavesTheSocketInvalid)
{
    SocketEndpoint first;
    ASSERT_TRUE(first.create(0, kLoopback));
    SocketEndpoint second;
    // The port is still held by first, so binding a second socket to it fails.
    EXPECT_FALSE(second.create(first.localPort(), kLoopback));
    EXPECT_FALSE(second.isValid());
    // A socket whose create failed reports -1 from sendTo instead of sending.
    EXPECT_EQ(second.sendTo(kLoopback, first.localPort(), "x", 1), -1);
}

TEST(SocketEndpoint, CommandPostedDuringAReadRunsAfterIt)
{
    RecordingEndpoint endpoint;
    ASSERT_TRUE(endpoint.create(0, kLoopback));
    ASSERT_TRUE(endpoint.start());
    Peer peer;
    peer.send("post 7", endpoint.localPort());
    ASSERT_TRUE(eventually([&] { return endpoint.count("message 7") == 1; }));
    const auto events = endpoint.events();
    const auto read = std::find(events.begin(), events.end(), "read post 7");
    const auto command = std::find(events.begin(), events.end(), "message 7");
    // Both iterators point into the same vector, so comparing them compares positions: the message
    // posted inside onRead ran only after onRead returned.
    EXPECT_LT(read, command);
}

TEST(SocketEndpoint, MessagesRunInPostingOrderAndStopEndsTheLoopOnce)
{
    RecordingEndpoint endpoint;
    ASSERT_TRUE(endpoint.create(0, kLoopback));
    // Queued before the thread exists, so the first pass takes them all.
    for (const std::uint16_t number : {3, 1, 2})
        endpoint.post(BrowserRequest{0, number});
    // All three messages were queued before this start, and they run in the order they were
    // posted.
    ASSERT_TRUE(endpoint.start());
    endpoint.post(BrowserRequest{0, 4});
    // Message 4 was posted before stop, so it still runs. onStop is recorded once and last, and
    // ticks leave no entries.
    endpoint.stop();
    // The stop is queued: what came before it still runs, and the loop ends once.
    EXPECT_EQ(endpoint.events(),
              (std::vector<std::string>{"start", "message 3", "message 1", "message 2", "message 4", "stop"}));
}

TEST(SocketEndpoint, StartTwiceRunsOneThread)
{
    RecordingEndpoint endpoint;
    ASSERT_TRUE(endpoint.create(0, kLoopback));
    ASSERT_TRUE(endpoint.start());
    // A second start while the loop runs returns false and starts no second thread.
    EXPECT_FALSE(endpoint.start());
    endpoint.stop();
    EXPECT_EQ(endpoint.count("start"), 1);
    EXPECT_EQ(endpoint.count("stop"), 1);
    // onStart ran on the loop thread, not on the thread that called start.
    EXPECT_NE(endpoint.startThread, std::this_thread::get_id());
}

TEST(SocketEndpoint, EveryDatagramOfABurstIsRead)
{
    RecordingEndpoint endpoint;
    ASSERT_TRUE(endpoint.create(0, kLoopback));
    ASSERT_TRUE(endpoint.start());
    Peer peer;
    for (int i = 0; i < 50; ++i)
        peer.send("d" + std::to_string(i), endpoint.localPort());
    // Waits for the last datagram sent; each of the 50 must then appear exactly once, so none was
    // dropped or read twice.
    ASSERT_TRUE(eventually([&] { return endpoint.count("read d49") == 1; }));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(endpoint.count("read d" + std::to_string(i)), 1);
}

// Whether a socket may be given this much room: up to net.core.rmem_max for
// anyone, past it with CAP_NET_ADMIN.
bool systemAllowsRoom(int bytes)
{
    // If the file cannot be read, limit stays 0 and only the capability can allow the room.
    long limit = 0;
    std::ifstream("/proc/sys/net/core/rmem_max") >> limit;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("CapEff:"))
            return limit >= bytes || (std::stoull(line.substr(7), nullptr, 16) >> 12 & 1) != 0;
    }
    // Without a CapEff line, only the system limit decides.
    return limit >= bytes;
}

// A thousand clients asking within a moment, while the daemon is still busy
// with the first: each request waits its turn instead of being dropped.
TEST(SocketEndpoint, ADaemonKeepsEveryRequestOfABurstWhileBusy)
{
    RecordingEndpoint endpoint;
    ASSERT_TRUE(endpoint.create(0, kLoopback));
    // Skipping instead of failing keeps the test meaningful only where the kernel can grant the
    // room.
    if (!systemAllowsRoom(SocketEndpoint::kDaemonReceiveRoom))
        GTEST_SKIP() << "net.core.rmem_max is lower and there is no CAP_NET_ADMIN to pass it";
    // reserveReceiveRoom reports the room it obtained, which must reach the requested amount.
    EXPECT_GE(endpoint.reserveReceiveRoom(SocketEndpoint::kDaemonReceiveRoom), SocketEndpoint::kDaemonReceiveRoom);
    Peer peer;
    // All datagrams are sent before the loop starts, so every one must wait in the socket's
    // receive buffer at once.
    constexpr int kRequests = 2000;
    for (int i = 0; i < kRequests; ++i)
        peer.send("r" + std::to_string(i), endpoint.localPort());
    ASSERT_TRUE(endpoint.start());
    const std::string last = "read r" + std::to_string(kRequests - 1);
    ASSERT_TRUE(eventually([&] { return endpoint.count(last) == 1; }));
    // 2000 reads plus "start" make 2001 events. No datagram begins with "post ", so no message
    // events appear.
    EXPECT_EQ(endpoint.events().size(), static_cast<std::size_t>(kRequests) + 1); // and "start"
}

double processCpuSeconds()
{
    timespec now{};
    // CLOCK_PROCESS_CPUTIME_ID counts CPU time of every thread in the process, including the
    // endpoint's loop thread.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // Seconds plus nanoseconds scaled down: 1 s and 500000000 ns give 1.5.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST(SocketEndpoint, IdleEndpointSleepsInItsWaitAndTicksEvery100Ms)
{
    RecordingEndpoint endpoint;
    ASSERT_TRUE(endpoint.create(0, kLoopback));
    ASSERT_TRUE(endpoint.start());
    // Lets the loop settle so the counted window starts with a running loop.
    std::this_thread::sleep_for(100ms);
    const int ticksBefore = endpoint.ticks();
    const double cpuBefore = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1s);
    const double cpuUsed = processCpuSeconds() - cpuBefore;
    const int ticks = endpoint.ticks() - ticksBefore;
    // A busy machine may let the thread wake late, never early: at most one
    // tick per 100 ms that really passed, and some ticks all the same.
    const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Less than 50 ms of CPU over a second of idling.
    EXPECT_LT(cpuUsed, 0.05) << "an idle endpoint must not spin";
    EXPECT_GE(ticks, 2);
    // For example, 1003 ms passed allows at most 1003 / 100 + 2 = 12 ticks.
    EXPECT_LE(ticks, passed.count() / 100 + 2);
}

} // namespace
