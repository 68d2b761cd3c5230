// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/CentralServerClient.h"

#include "common/ByteReader.h"
#include "common/LittleEndian.h"
#include "monitor/AutoAddonPackets.h"
#include "monitor/CentralAnswers.h"

namespace garrison {

CentralServerClient::CentralServerClient(DatagramSender &sender, StatusStore &status)
    : m_sender(sender), m_status(status)
{
}

// Sends the version, the session id, the seed's high word and a check word; the answer is then
// recognised by its first word equalling the session id.
void CentralServerClient::requestNews(std::uint32_t address, std::uint16_t port, std::uint32_t seed)
{
    m_address = address;
    m_port = port;
    m_sessionId = static_cast<std::uint16_t>(seed);
    // A session id of 0 means no request is pending in onDatagram, so a seed whose low word is 0
    // takes 1.
    if (m_sessionId == 0)
        m_sessionId = 1;
    const auto high = static_cast<std::uint16_t>(seed >> 16);
    // Check word: (id + high + 1222) * 5, XOR 0xAAAA, kept to 16 bits. For seed 0x00020003, id 3
    // and high 2 give 1227 * 5 = 6135 = 0x17F7, and 0x17F7 XOR 0xAAAA = 0xBD5D.
    const auto check = static_cast<std::uint16_t>(((m_sessionId + high + kProtocolVersion) * 5) ^ 0xAAAA);
    std::vector<std::uint8_t> bytes;
    appendLittleEndian(bytes, kProtocolVersion);
    appendLittleEndian(bytes, m_sessionId);
    appendLittleEndian(bytes, high);
    appendLittleEndian(bytes, check);
    m_sender.send(address, port, bytes);
}

void CentralServerClient::requestBrowserList(std::uint32_t address, std::uint16_t port, std::uint32_t seed)
{
    m_address = address;
    m_port = port;
    // The cookie is the seed's low 16 bits plus 4660, wrapping at 16 bits; each list answer starts
    // with it.
    m_listCookie = static_cast<std::uint16_t>(seed + 4660);
    m_browserRequested = true;
    // A new request forgets the entries of the last one, so the same servers can be taken again.
    m_listed.clear();
    std::vector<std::uint8_t> bytes;
    appendLittleEndian(bytes, kBrowserListRequest);
    appendLittleEndian(bytes, kProtocolVersion);
    appendLittleEndian(bytes, m_listCookie);
    m_sender.send(address, port, bytes);
}

bool CentralServerClient::isFrom(std::uint32_t address, std::uint16_t port) const
{
    // Port 0 before any request keeps every datagram out.
    return m_port != 0 && address == m_address && port == m_port;
}

void CentralServerClient::onDatagram(std::span<const std::uint8_t> datagram, std::uint32_t address, std::uint16_t port)
{
    if (datagram.size() < 2 || !isFrom(address, port))
        return;
    const std::uint16_t first = ByteReader(datagram).at<std::uint16_t>(0);
    // The cookie is tested first, so when cookie and session id happen to be equal the datagram
    // goes to the browser list.
    if (m_browserRequested && first == m_listCookie) {
        std::lock_guard guard(m_status.lock);
        appendBrowserEntries(datagram, m_status.browserList, m_listed);
    } else if (m_sessionId != 0 && first == m_sessionId) {
        // Parsed before taking the lock; newsAnswers is counted so that a reader can tell a new
        // answer arrived.
        auto news = parseNewsAnswer(datagram);
        m_sessionId = 0; // one answer per request: a later one with the same id is not taken
        std::lock_guard guard(m_status.lock);
        m_status.news = std::move(news);
        ++m_status.newsAnswers;
    }
}

} // namespace garrison
