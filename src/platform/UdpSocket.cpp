// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace garrison {

int openUdpSocket(std::uint16_t port, std::uint32_t address, bool nonBlocking)
{
    // Close-on-exec keeps the socket out of started processes; nonBlocking affects sends and any
    // other use of the descriptor, since receives never block anyway.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0)
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    // Only the port is converted, because address is already in network order.
    local.sin_addr.s_addr = address;
    if (bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        // The socket is closed on a bind failure, so -1 is the only thing the caller must handle.
        close(fd);
        return -1;
    }
    return fd;
}

long sendDatagram(int socket, std::uint32_t address, std::uint16_t port, const void *data, std::size_t size)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = address;
    return sendto(socket, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&target), sizeof target);
}

long receiveDatagram(int socket, void *buffer, std::size_t size, std::uint32_t &address, std::uint16_t &port)
{
    sockaddr_in source{};
    socklen_t length = sizeof source;
    // MSG_DONTWAIT makes this one call non-blocking even on a blocking socket; a datagram longer
    // than size is cut off to size.
    const auto count = recvfrom(socket, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&source), &length);
    // On -1 the source stays zeroed, so address and port come out 0.
    address = source.sin_addr.s_addr;
    port = ntohs(source.sin_port);
    return count;
}

} // namespace garrison
