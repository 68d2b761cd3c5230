// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/ServerPoll.h"

#include "monitor/DatagramKind.h"

namespace garrison {

// The status poller and the Auto-Addon client share one sender and one status store, so they send
// over the same socket and write the same record.
ServerPoll::ServerPoll(DatagramSender &sender, StatusStore &status, std::uint32_t pollInterval, std::string cacheFolder,
                       AutoAddonClient::Fetch fetch)
    : m_poller(sender, status, pollInterval), m_autoAddon(sender, status, std::move(cacheFolder), fetch)
{
}

void ServerPoll::setTarget(std::uint32_t address, std::uint16_t gamePort, std::uint32_t generation)
{
    m_poller.setTarget(address, gamePort, generation);
    m_autoAddon.setTarget(address, generation);
}

void ServerPoll::start(std::uint32_t now, std::uint32_t generation)
{
    m_poller.startPolling(now, generation);
    m_autoAddon.restart(generation);
    // Ticking right away sends the first poll at start rather than one interval later.
    tick(now);
}

void ServerPoll::stop()
{
    m_poller.stopPolling();
    // The generation is kept and the address is zeroed, so classifyDatagram matches no late answer
    // from the old server.
    setTarget(0, 0, m_poller.generation());
}

void ServerPoll::requestList()
{
    // A list request is made only while polling; otherwise there is no game port to ask for.
    if (m_poller.polling())
        m_autoAddon.requestList(m_poller.gamePort());
}

void ServerPoll::tick(std::uint32_t now)
{
    if (!m_poller.pollDue(now))
        return;
    // Auto-Addon progress checks and list requests run only on due ticks, so that exchange
    // advances at the poll rate.
    m_autoAddon.checkProgress(now);
    // The list request follows the probes while the server is unknown, and
    // goes ahead of the info query once it is known.
    if (m_poller.implementation() == Implementation::Unknown) {
        m_poller.sendPoll(now);
        m_autoAddon.requestList(m_poller.gamePort());
    } else {
        m_autoAddon.requestList(m_poller.gamePort());
        m_poller.sendPoll(now);
    }
}

void ServerPoll::take(std::span<const std::uint8_t> datagram, std::uint32_t address, std::uint16_t port,
                      std::uint32_t now)
{
    // Once polling stops, every datagram is dropped before it is classified.
    if (!m_poller.polling())
        return;
    // The kind depends on the polled server's address and the Auto-Addon port. Anything that
    // matches neither falls to default and is dropped.
    switch (classifyDatagram(datagram, address, port, m_poller.serverAddress(), m_autoAddon.port())) {
    case DatagramKind::SocketsInfo:
        m_poller.onSocketsInfo(datagram, port, now);
        break;
    case DatagramKind::DirectPlayInfo:
        m_poller.onDirectPlayInfo(datagram, port, now);
        break;
    case DatagramKind::GameSpyFragment:
        m_poller.onGameSpyFragment(datagram, port);
        break;
    case DatagramKind::AutoAddon:
        m_autoAddon.onDatagram(datagram, port, now);
        break;
    default:
        break;
    }
}

} // namespace garrison
