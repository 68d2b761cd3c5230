// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/DaemonAnswers.h"

#include "platform/HostLookup.h"
#include "platform/Tick.h"

#include <cerrno>
#include <cstring>

namespace garrison {

// The three budgets take the per-address, per-network and total limits; the tally starts its
// minute at the current tick.
DaemonAnswers::DaemonAnswers(SocketEndpoint &socket, std::function<void(const std::string &)> log, AnswerLimits limits)
    : m_socket(socket), m_log(std::move(log)), m_addressBudget(limits.perAddress, 32),
      m_networkBudget(limits.perNetwork, 24), m_totalBudget(limits.inAll, 0, 1), m_tally(tickCount())
{
}

void DaemonAnswers::reserveRoom()
{
    // The returned room is what the socket reports back. Below the 4 MiB asked, the log gives the
    // room in KiB and the setting to raise.
    const int room = m_socket.reserveReceiveRoom(SocketEndpoint::kDaemonReceiveRoom);
    if (room < SocketEndpoint::kDaemonReceiveRoom)
        m_log("the system leaves room for only " + std::to_string(room / 1024) +
              " KiB of waiting requests: many clients at once may lose some (raise net.core.rmem_max to " +
              std::to_string(SocketEndpoint::kDaemonReceiveRoom) + ")");
}

void DaemonAnswers::send(std::uint32_t address, std::uint16_t port,
                         const std::vector<std::vector<std::uint8_t>> &datagrams, std::uint32_t now)
{
    // The size is the sum of all the datagrams, so every budget is checked against the whole
    // answer at once.
    std::size_t bytes = 0;
    for (const auto &datagram : datagrams)
        bytes += datagram.size();
    // Charged only when every budget allows: a refused answer costs no budget.
    if (!m_addressBudget.fits(address, bytes, now) || !m_networkBudget.fits(address, bytes, now)) {
        // Both the answer and its bytes are counted for the minute's summary.
        m_tally.count("answers withheld by the rate limit");
        m_tally.count("bytes withheld", bytes);
        return;
    }
    // Tested after the per-source budgets, so an answer refused because of its source is counted
    // apart from one refused for the daemon as a whole.
    if (!m_totalBudget.fits(address, bytes, now)) {
        m_tally.count("answers withheld by the total rate limit");
        m_tally.count("bytes withheld", bytes);
        return;
    }
    // All three budgets are charged the full size before any send; a send that fails later keeps
    // its charge.
    m_addressBudget.charge(address, bytes);
    m_networkBudget.charge(address, bytes);
    m_totalBudget.charge(address, bytes);
    for (const auto &datagram : datagrams) {
        // A failed datagram ends the answer and the rest are not sent; errno is read right after
        // the failing call.
        if (m_socket.sendTo(address, port, datagram.data(), datagram.size()) < 0) {
            m_tally.count("failed sends");
            note("sending " + std::to_string(datagram.size()) + " bytes to " + dottedAddress(address) + ":" +
                 std::to_string(port) + " failed: " + std::strerror(errno));
            return;
        }
    }
}

// Detail lines reach the log only while the tally allows more in this minute, so a flood of
// failures cannot fill the log.
void DaemonAnswers::note(const std::string &line)
{
    if (m_tally.mayLog())
        m_log(line);
}

void DaemonAnswers::tick(std::uint32_t now)
{
    // due yields a summary once the minute is over, and nothing otherwise.
    if (const auto summary = m_tally.due(now))
        m_log(*summary);
}

} // namespace garrison
