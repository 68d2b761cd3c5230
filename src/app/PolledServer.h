// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/MonitorEndpoint.h"
#include "monitor/ServerStatus.h"

#include <cstdint>
#include <string>

namespace garrison {

// Which server the network thread polls, the same for the window and the
// command line. Each choice has a generation of its own, which the record
// and the network thread's target carry: an answer of an earlier choice,
// however late, never lands in the record of the next.
class PolledServer {
public:
    PolledServer(MonitorEndpoint &endpoint, StatusStore &status) : m_endpoint(endpoint), m_status(status) {}

    // Another server chosen (or none): polling stops, the record is emptied
    // for it; password goes to its Auto-Addon server.
    void choose(const std::string &password);
    // The chosen server's address is known: it is polled from now on.
    void poll(std::uint32_t address, std::uint16_t port);
    bool polling() const { return m_polling; }

private:
    MonitorEndpoint &m_endpoint;
    StatusStore &m_status;
    std::uint32_t m_generation = 0;
    bool m_polling = false;
};

} // namespace garrison
