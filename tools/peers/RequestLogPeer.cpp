// SPDX-License-Identifier: GPL-3.0-or-later
#include "peers/RequestLogPeer.h"

namespace garrison::peers {

// A new UdpPort is made on each call, and its handler forwards every datagram to the subclass's
// handle(). The port begins reading only after create() has bound it.
bool RequestLogPeer::start()
{
    m_socket =
        std::make_unique<UdpPort>([this](UdpPort &port, std::span<const std::uint8_t> datagram, std::uint32_t address,
                                         std::uint16_t sourcePort) { handle(port, datagram, address, sourcePort); });
    if (!m_socket->create(m_port, m_address))
        return false;
    m_socket->start();
    return true;
}

void RequestLogPeer::stop()
{
    // Destroying the UdpPort runs its destructor, which calls stop(); the recorded requests are
    // kept.
    m_socket.reset();
}

std::vector<std::string> RequestLogPeer::receivedRequests() const
{
    std::lock_guard guard(m_lock);
    // Copied under the lock, since record() runs from handle() on the port's worker thread.
    return m_requests;
}

void RequestLogPeer::record(const std::string &request)
{
    std::lock_guard guard(m_lock);
    m_requests.push_back(request);
}

} // namespace garrison::peers
