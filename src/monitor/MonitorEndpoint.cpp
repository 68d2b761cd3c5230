// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MonitorEndpoint.h"

#include "common/Overloaded.h"
#include "monitor/QueryPackets.h"
#include "platform/Tick.h"

#include <array>
#include <random>

namespace garrison {

// Both m_poll and m_central get this endpoint as their DatagramSender, so every datagram they send
// leaves through send() on the one socket this endpoint owns.
MonitorEndpoint::MonitorEndpoint(StatusStore &status, std::uint32_t pollInterval, std::string cacheFolder,
                                 AutoAddonClient::Fetch fetch)
    : m_poll(*this, status, pollInterval, std::move(cacheFolder), fetch), m_central(*this, status)
{
}

MonitorEndpoint::~MonitorEndpoint()
{
    // The worker is stopped here, while m_poll and m_central still exist, because its read, tick
    // and message handlers all call into them.
    stop();
}

void MonitorEndpoint::send(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes)
{
    sendTo(address, port, bytes.data(), bytes.size());
}

void MonitorEndpoint::onMessage(const EndpointMessage &message)
{
    // Each command from the UI thread maps to one call on the worker thread; the generation
    // carried by SetTarget and StartPolling reaches the poll, so answers written to the status
    // store belong to the selection that sent them.
    std::visit(
        Overloaded{
            [&](const SetTarget &target) { m_poll.setTarget(target.address, target.gamePort, target.generation); },
            [&](const StartPolling &start) { m_poll.start(tickCount(), start.generation); },
            [&](const StopPolling &) { m_poll.stop(); },
            [&](const AddonListWanted &) { m_poll.requestList(); },
            // Random, not the tick: a spoofer must not guess which answer will be taken.
            [&](const NewsRequest &news) { m_central.requestNews(news.address, news.port, std::random_device{}()); },
            [&](const BrowserRequest &browser) {
                m_central.requestBrowserList(browser.address, browser.port, std::random_device{}());
            },
        },
        message);
}

void MonitorEndpoint::onTick()
{
    // Runs after idle waits and after activity alike; ServerPoll::tick itself checks whether a
    // poll is due, so extra ticks send nothing.
    m_poll.tick(tickCount());
}

void MonitorEndpoint::onRead(int)
{
    std::array<std::uint8_t, kMaxDatagramBytes> buffer;
    // The datagram span points into buffer, so it is handed on before this function returns; a
    // failed read yields nothing and is dropped.
    const auto received = receiveInto(buffer);
    if (!received)
        return;
    const auto [datagram, address, port] = *received;
    // Only datagrams from the central server's own address and port go to m_central; everything
    // else goes to the poll, which drops what is not from its target.
    if (m_central.isFrom(address, port))
        m_central.onDatagram(datagram, address, port);
    else
        m_poll.take(datagram, address, port, tickCount());
}

} // namespace garrison
