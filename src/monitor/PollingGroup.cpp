// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/PollingGroup.h"

#include "monitor/QueryPackets.h"
#include "platform/Tick.h"
#include "platform/UdpSocket.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <array>

namespace garrison {

namespace {

// The wait used once every member has started; while starts are still being spread out, the loop
// waits kTickGapMs instead.
constexpr int kWaitMilliseconds = 100;
// Ticks of all members at most this often while answers keep the thread awake.
constexpr std::uint32_t kTickGapMs = 10;

} // namespace

// One socket and one ServerPoll per server, the poll sending on that socket; no cache folder is
// given. Copying is deleted because the destructor closes fd, and two copies would close it twice.
struct PollingGroup::Member final : DatagramSender {
    Member(StatusStore &status, std::uint32_t pollInterval, AutoAddonClient::Fetch fetch, int socket)
        : fd(socket), poll(*this, status, pollInterval, std::string(), fetch)
    {
    }
    ~Member() override { close(fd); }
    Member(const Member &) = delete;
    Member &operator=(const Member &) = delete;

    void send(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes) override
    {
        sendDatagram(fd, address, port, bytes.data(), bytes.size());
    }

    int fd;
    ServerPoll poll;
};

// epoll_create1 returns -1 on failure; add() then refuses every server and run() returns at once.
PollingGroup::PollingGroup(std::uint32_t pollInterval)
    : m_pollInterval(pollInterval), m_waits(epoll_create1(EPOLL_CLOEXEC))
{
}

PollingGroup::~PollingGroup()
{
    stop();
    if (m_waits >= 0)
        close(m_waits);
}

bool PollingGroup::add(StatusStore &status, std::uint32_t address, std::uint16_t gamePort, AutoAddonClient::Fetch fetch)
{
    if (m_waits < 0)
        return false;
    const int fd = openUdpSocket(0, 0, true);
    if (fd < 0)
        return false;
    auto member = std::make_unique<Member>(status, m_pollInterval, fetch, fd);
    // Watched from here on, so a server whose answers could never wake the thread is refused now, not left silent.
    epoll_event event{};
    event.events = EPOLLIN;
    // The epoll tag is the index this member will have after the push_back below, which lets run()
    // find it by index. If epoll_ctl fails, the unique_ptr is destroyed and its socket closed.
    event.data.u64 = m_members.size();
    if (epoll_ctl(m_waits, EPOLL_CTL_ADD, fd, &event) != 0)
        return false;
    member->poll.setTarget(address, gamePort);
    m_members.push_back(std::move(member));
    return true;
}

void PollingGroup::postStop()
{
    requestStop();
    signalQueueEvent();
}

void PollingGroup::readAll(Member &member, std::uint32_t now)
{
    std::array<std::uint8_t, kMaxDatagramBytes> buffer;
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    long count = 0;
    // Reads until receiveDatagram reports nothing more (a negative count), so one wakeup hands
    // every queued answer to the poll.
    while ((count = receiveDatagram(member.fd, buffer.data(), buffer.size(), address, port)) >= 0)
        member.poll.take(std::span(buffer).first(static_cast<std::size_t>(count)), address, port, now);
}

void PollingGroup::run()
{
    if (m_waits < 0)
        return;
    // Without it a stop is still seen within one wait.
    epoll_event stopEvent{};
    stopEvent.events = EPOLLIN;
    // The tag m_members.size() matches no member, so the index check in the loop skips it; its
    // readiness only wakes the wait.
    stopEvent.data.u64 = m_members.size();
    epoll_ctl(m_waits, EPOLL_CTL_ADD, queueEventHandle(), &stopEvent);
    const std::uint32_t begun = tickCount();
    std::size_t started = 0;
    std::uint32_t lastTicks = begun;
    std::array<epoll_event, 256> events;
    while (!stopRequested()) {
        std::uint32_t now = tickCount();
        // Started one after another over the first interval: two thousand servers are not asked in one burst.
        while (started < m_members.size() &&
               std::uint64_t{now - begun} * m_members.size() >= std::uint64_t{started} * m_pollInterval)
            m_members[started++]->poll.start(now);
        const int ready = epoll_wait(m_waits, events.data(), static_cast<int>(events.size()),
                                     started < m_members.size() ? kTickGapMs : kWaitMilliseconds);
        now = tickCount();
        for (int i = 0; i < ready; ++i) {
            const std::size_t index = events[static_cast<std::size_t>(i)].data.u64;
            if (index < m_members.size())
                readAll(*m_members[index], now);
        }
        // Started members are ticked at most every kTickGapMs while answers keep waking the loop,
        // and after any wait that timed out. The unsigned subtraction stays correct when the tick
        // count wraps.
        if (now - lastTicks >= kTickGapMs || ready == 0) {
            lastTicks = now;
            for (std::size_t index = 0; index < started; ++index)
                m_members[index]->poll.tick(now);
        }
    }
}

} // namespace garrison
