// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SilentServer.h"

#include "support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace garrison::test {

// A fresh loopback address per server lets several silent servers bind the same ports side by
// side.
SilentServer::SilentServer(std::uint16_t gamePort) : m_address(uniqueLoopbackAddress()), m_gamePort(gamePort)
{
    // The game port and the port after it, the status port, are bound; the addition wraps at 65535
    // because of the cast.
    for (const std::uint16_t port : {gamePort, static_cast<std::uint16_t>(gamePort + 1)}) {
        // SOCK_CLOEXEC keeps processes started by the test from inheriting these sockets.
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = m_address;
        local.sin_port = htons(port);
        // A failed socket or bind throws, which fails the test with the address in the message.
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
            throw std::runtime_error("a silent server cannot bind " + text());
        m_sockets.push_back(fd);
    }
}

SilentServer::~SilentServer()
{
    for (const int fd : m_sockets)
        close(fd);
}

std::string SilentServer::text(bool withPort) const
{
    // Turns the network-order address into dotted text; with withPort it adds ":" and the game
    // port.
    char dotted[INET_ADDRSTRLEN] = {};
    in_addr value{};
    value.s_addr = m_address;
    inet_ntop(AF_INET, &value, dotted, sizeof dotted);
    return withPort ? std::string(dotted) + ":" + std::to_string(m_gamePort) : std::string(dotted);
}

} // namespace garrison::test
