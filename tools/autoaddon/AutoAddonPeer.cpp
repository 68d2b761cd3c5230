// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/AutoAddonPeer.h"

#include "aaserver/ServerRequest.h"

namespace garrison::peers {

// m_config is declared before m_list, so it is built first, and the span points into the moved-in
// list string, not into the parameter.
AutoAddonPeer::AutoAddonPeer(AutoAddonConfig config)
    : RequestLogPeer(config.address, config.port), m_config(std::move(config)),
      m_list(std::span(reinterpret_cast<const std::uint8_t *>(m_config.list.data()), m_config.list.size()),
             m_config.chunkData, m_config.listId)
{
    // Writes the id actually in use back into the config, so a listId of 0 now holds the derived
    // value.
    m_config.listId = m_list.id();
}

AutoAddonPeer::~AutoAddonPeer()
{
    stop();
}

void AutoAddonPeer::handle(UdpPort &port, std::span<const std::uint8_t> datagram, std::uint32_t address,
                           std::uint16_t sourcePort)
{
    const ServerRequest request = parseServerRequest(datagram);
    switch (request.kind) {
    case ServerRequest::Kind::List: {
        record("list " + request.password);
        // Only with elapsedMs set does the announcement carry the elapsed time and game state,
        // giving the long form.
        const auto elapsed =
            m_config.elapsedMs ? std::optional(std::pair(*m_config.elapsedMs, m_config.gameState)) : std::nullopt;
        // A wrong password gets a refusal instead of the chunk count and list id.
        port.reply(address, sourcePort,
                   request.password == m_config.password ? listAnnouncement(m_list.chunkCount(), m_list.id(), elapsed)
                                                         : passwordRefusal());
        break;
    }
    case ServerRequest::Kind::SendList:
        record("send-list");
        // Every chunk goes out with first true, so dropOnce and corruptOnce apply to this sending.
        for (std::size_t number = 0; number < m_list.chunkCount(); ++number)
            sendChunk(port, address, sourcePort, static_cast<int>(number), true);
        break;
    case ServerRequest::Kind::ReRequest:
        record("re-request " + std::to_string(request.chunk));
        // A chunk number past the end is ignored; a re-sent chunk has first false, so only
        // dropAlways can still hold it back.
        if (request.chunk < m_list.chunkCount())
            sendChunk(port, address, sourcePort, request.chunk, false);
        break;
    case ServerRequest::Kind::Unknown:
        record("unknown");
        break;
    }
}

void AutoAddonPeer::sendChunk(UdpPort &port, std::uint32_t address, std::uint16_t sourcePort, int number, bool first)
{
    // dropAlways holds a chunk back on every sending; dropOnce holds it back only on the first.
    if (m_config.dropAlways.count(number) || (first && m_config.dropOnce.count(number)))
        return;
    // auto declares a copy, so flipping a byte below leaves the stored chunk whole for later
    // re-requests.
    auto chunk = m_list.chunk(static_cast<std::size_t>(number));
    // Flipping every bit of the last byte makes the datagram no longer match its CRC on the first
    // sending only.
    if (first && m_config.corruptOnce.count(number))
        chunk.back() ^= 0xFF;
    port.reply(address, sourcePort, chunk);
}

} // namespace garrison::peers
