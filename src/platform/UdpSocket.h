// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace garrison {

// The few UDP calls every socket of the program makes. Addresses are IPv4
// in network order.

// A datagram socket bound to address:port (0 and 0: any address, a port the
// system chooses); -1 when none can be had.
int openUdpSocket(std::uint16_t port = 0, std::uint32_t address = 0, bool nonBlocking = false);
// One datagram; the count sent, or -1.
long sendDatagram(int socket, std::uint32_t address, std::uint16_t port, const void *data, std::size_t size);
// One waiting datagram with its sender, or -1 when none waits. Never blocks.
long receiveDatagram(int socket, void *buffer, std::size_t size, std::uint32_t &address, std::uint16_t &port);

} // namespace garrison
