// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/DatagramKind.h"

#include "common/ByteReader.h"
#include "monitor/QueryPackets.h"

namespace garrison {

DatagramKind classifyDatagram(std::span<const std::uint8_t> datagram, std::uint32_t sourceAddress,
                              std::uint16_t sourcePort, std::uint32_t serverAddress, std::uint16_t autoAddonPort)
{
    // The central server is known by its port alone, so it is heard from any address.
    if (sourcePort == kCentralServerPort)
        return DatagramKind::CentralServer;
    if (sourceAddress != serverAddress)
        return DatagramKind::Foreign;
    // Once the Auto-Addon port is known, everything from it belongs to that client; while the port
    // is 0, only a source port of 0 would match.
    if (sourcePort == autoAddonPort)
        return DatagramKind::AutoAddon;
    // The layout tests below run only on datagrams from the monitored server's address.
    const ByteReader reader(datagram);
    // The length word must be there: an empty datagram is not an answer of length 0.
    if (datagram.size() >= 2 && reader.at<std::uint16_t>(0) == datagram.size())
        return DatagramKind::SocketsInfo;
    // The bytes 0xC4 and 0xE2 at offsets 2 and 3 mark a DirectPlay answer.
    if (reader.at<std::uint8_t>(2) == 0xC4 && reader.at<std::uint8_t>(3) == 0xE2)
        return DatagramKind::DirectPlayInfo;
    if (reader.at<std::uint8_t>(0) == '\\')
        return DatagramKind::GameSpyFragment;
    // Whatever matches no layout goes to the Auto-Addon client, which checks codes and lengths
    // itself.
    return DatagramKind::AutoAddon;
}

} // namespace garrison
