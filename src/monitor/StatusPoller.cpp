// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/StatusPoller.h"

#include "monitor/GameSpyAnswer.h"
#include "monitor/InfoAnswer.h"
#include "monitor/QueryPackets.h"

#include <string_view>

namespace garrison {

StatusPoller::StatusPoller(DatagramSender &sender, StatusStore &status, std::uint32_t pollInterval)
    : m_sender(sender), m_status(status), m_pollInterval(pollInterval)
{
}

// Forgets the status port, so the new target's GameSpy port is learnt afresh. A game port of 0
// means unknown, and sendPoll then probes the default ports. The implementation is kept until
// startPolling resets it.
void StatusPoller::setTarget(std::uint32_t address, std::uint16_t gamePort, std::uint32_t generation)
{
    m_generation = generation;
    m_serverAddress = address;
    m_gamePort = gamePort;
    m_statusPort = 0;
}

void StatusPoller::startPolling(std::uint32_t now, std::uint32_t generation)
{
    m_generation = generation;
    m_polling = true;
    m_pollCount = 0;
    // Back to Unknown, so the next sendPoll sends the full set of probes.
    m_implementation = Implementation::Unknown;
    // As if the last poll were long past, whatever the clock reads.
    m_lastPollTime = now - m_pollInterval;
}

bool StatusPoller::pollDue(std::uint32_t now) const
{
    // The unsigned difference stays right when the millisecond clock wraps past zero.
    return m_polling && now - m_lastPollTime >= m_pollInterval;
}

void StatusPoller::send(std::uint16_t port, std::span<const std::uint8_t> bytes)
{
    m_sender.send(m_serverAddress, port, bytes);
}

void StatusPoller::sendPoll(std::uint32_t now)
{
    // The implementation is not known yet, so every kind of query is sent and whichever answers
    // decides.
    if (m_implementation == Implementation::Unknown) {
        // No game port yet: the default ports get the info probes, and four fixed ports get the
        // status query.
        if (m_gamePort == 0) {
            send(kDefaultGamePort, kSocketsInfoQuery);
            send(kSecondGamePort, kSocketsInfoQuery);
            send(kDefaultGamePort, kVbs1InfoQuery);
            send(kDefaultGamePort, kDirectPlayEnumQuery);
            send(kSecondGamePort, kDirectPlayEnumQuery);
            for (const std::uint16_t port : {2303, 2304, 2235, 2236})
                send(port, kGameSpyStatusQuery);
        } else {
            send(m_gamePort, kSocketsInfoQuery);
            send(m_gamePort, kDirectPlayEnumQuery);
            send(m_gamePort, kVbs1InfoQuery);
            // The status port is not learnt yet, so both of the next two ports are asked.
            send(static_cast<std::uint16_t>(m_gamePort + 1), kGameSpyStatusQuery);
            send(static_cast<std::uint16_t>(m_gamePort + 2), kGameSpyStatusQuery);
        }
    } else {
        // The implementation is known, so each poll sends only its own info query.
        switch (m_implementation) {
        case Implementation::DirectPlay:
            send(m_gamePort, kDirectPlayEnumQuery);
            break;
        case Implementation::Vbs1:
            send(m_gamePort, kVbs1InfoQuery);
            break;
        default:
            send(m_gamePort, kSocketsInfoQuery);
            break;
        }
        // The status query goes out every fourth poll. m_pollCount is raised only after sending,
        // so the first poll after startPolling (count 0) includes it, then counts 4, 8, and so on.
        // A VBS1 server is never sent the status query.
        if (m_pollCount % 4 == 0 && m_implementation != Implementation::Vbs1) {
            if (m_statusPort != 0) {
                // Once a complete status answer has named its source port, only that port is
                // asked.
                send(m_statusPort, kGameSpyStatusQuery);
            } else {
                send(static_cast<std::uint16_t>(m_gamePort + 1), kGameSpyStatusQuery);
                send(static_cast<std::uint16_t>(m_gamePort + 2), kGameSpyStatusQuery);
            }
        }
    }
    m_lastPollTime = now;
    // Marks the send time; the first info answer to arrive turns it into the ping and clears it.
    m_pingMark = now;
    ++m_pollCount;
}

void StatusPoller::onSocketsInfo(std::span<const std::uint8_t> datagram, std::uint16_t sourcePort, std::uint32_t now)
{
    applyInfoAnswer(parseSocketsInfoAnswer(datagram), false, sourcePort, now);
}

void StatusPoller::onDirectPlayInfo(std::span<const std::uint8_t> datagram, std::uint16_t sourcePort, std::uint32_t now)
{
    // A parsed DirectPlay answer fixes the implementation to DirectPlay in applyInfoAnswer.
    applyInfoAnswer(parseDirectPlayInfoAnswer(datagram), true, sourcePort, now);
}

void StatusPoller::applyInfoAnswer(const InfoAnswer &answer, bool directPlay, std::uint16_t sourcePort,
                                   std::uint32_t now)
{
    std::lock_guard guard(m_status.lock);
    // The store's generation moves on when another target is chosen. An answer that arrives late
    // from the old target is dropped here, before anything is written.
    if (m_status.generation != m_generation)
        return;
    ServerStatus &record = m_status.record;
    if (directPlay) {
        m_implementation = Implementation::DirectPlay;
        record.implementation = Implementation::DirectPlay;
    }
    // When probing defaults, the port of the first answer becomes the game port, so later polls go
    // only there.
    if (m_gamePort == 0)
        m_gamePort = sourcePort;
    record.description = answer.description;
    record.mission = answer.mission;
    record.version = answer.version;
    record.requiredVersion = answer.requiredVersion;
    record.gameState = answer.gameState;
    record.passwordRequired = answer.passwordRequired;
    // An answer without a player list leaves the previous list in the record.
    if (answer.players)
        record.players = *answer.players;
    // A VBS1 server stays one even when a sockets-layout answer says otherwise.
    if (!directPlay && answer.implementation && record.implementation != Implementation::Vbs1) {
        record.implementation = *answer.implementation;
        m_implementation = *answer.implementation;
    }
    // Unsigned difference: right across the tick's wrap.
    if (m_pingMark) {
        // Example: a mark of 4294967000 and now 200 give a ping of 496. The reset means later
        // answers to the same poll do not change the ping.
        record.ping = now - *m_pingMark;
        m_pingMark.reset();
    }
    record.port = m_gamePort;
    ++record.infoAnswers;
}

void StatusPoller::onGameSpyFragment(std::span<const std::uint8_t> datagram, std::uint16_t sourcePort)
{
    // Fragments accumulate in m_fragments; nothing is applied until a whole answer has been
    // joined.
    const auto answer =
        m_fragments.add(std::string_view(reinterpret_cast<const char *>(datagram.data()), datagram.size()));
    if (!answer)
        return;
    std::lock_guard guard(m_status.lock);
    if (m_status.generation != m_generation)
        return;
    // The first complete answer fixes the status port that sendPoll asks from then on.
    if (m_statusPort == 0)
        m_statusPort = sourcePort;
    applyGameSpyAnswer(*answer, m_status.record);
    ++m_status.record.statusAnswers;
}

} // namespace garrison
