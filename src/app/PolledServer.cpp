// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PolledServer.h"

namespace garrison {

void PolledServer::choose(const std::string &password)
{
    // StopPolling is posted only while polling, so choosing again without a poll posts nothing.
    if (m_polling) {
        m_endpoint.post(StopPolling{});
        m_polling = false;
    }
    std::lock_guard guard(m_status.lock);
    m_status.password = password;
    m_status.record = ServerStatus{};
    // poll() sends this incremented generation with both the target and the start message.
    m_status.generation = ++m_generation;
}

void PolledServer::poll(std::uint32_t address, std::uint16_t port)
{
    m_endpoint.post(SetTarget{address, port, m_generation});
    m_endpoint.post(StartPolling{m_generation});
    m_polling = true;
}

} // namespace garrison
