// SPDX-License-Identifier: GPL-3.0-or-later
#include "peers/UdpPort.h"

#include "monitor/QueryPackets.h"

#include <array>

namespace garrison::peers {

void UdpPort::onRead(int)
{
    std::array<std::uint8_t, kMaxDatagramBytes> buffer;
    // One datagram per call. When receiveInto yields nothing, the handler is not called.
    if (const auto received = receiveInto(buffer))
        m_handler(*this, received->bytes, received->address, received->port);
}

} // namespace garrison::peers
