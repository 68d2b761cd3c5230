// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/MinuteTally.h"
#include "common/SendBudget.h"
#include "monitor/SocketEndpoint.h"

#include <functional>
#include <string>
#include <vector>

namespace garrison {

// Bytes a minute a daemon may send to one address, to one /24 network, and in all.
struct AnswerLimits {
    std::uint64_t perAddress;
    std::uint64_t perNetwork;
    std::uint64_t inAll;
};

// What a daemon's answers go through on the open Internet: a byte budget for
// each source address, its /24 network and the daemon as a whole, failed
// sends counted and named, and a log that a flood cannot drown. Used on the
// socket's own thread only.
class DaemonAnswers {
public:
    DaemonAnswers(SocketEndpoint &socket, std::function<void(const std::string &)> log, AnswerLimits limits);

    // Once the socket is bound: room for a burst of requests, or a line in
    // the log saying how little the system allows.
    void reserveRoom();
    // The datagrams as one answer, sent whole or not at all.
    void send(std::uint32_t address, std::uint16_t port, const std::vector<std::vector<std::uint8_t>> &datagrams,
              std::uint32_t now);
    // A line of detail, while the minute's allowance lasts.
    void note(const std::string &line);
    void count(const std::string &what, std::uint64_t times = 1) { m_tally.count(what, times); }
    // Logs the minute's counts once a minute.
    void tick(std::uint32_t now);

private:
    SocketEndpoint &m_socket;
    std::function<void(const std::string &)> m_log;
    SendBudget m_addressBudget;
    SendBudget m_networkBudget;
    SendBudget m_totalBudget;
    MinuteTally m_tally;
};

} // namespace garrison
