// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace garrison::test {

// A game server that never answers: the game port and the status port bound
// on a loopback address of its own and never read, so that polling it sends
// nothing off this machine and draws no "port unreachable" either.
class SilentServer {
public:
    explicit SilentServer(std::uint16_t gamePort = 2302);
    ~SilentServer();
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    std::uint32_t address() const { return m_address; } // network order
    // "127.b.c.9:2302", or without the port for the game's default one.
    std::string text(bool withPort = true) const;

private:
    std::uint32_t m_address;
    std::uint16_t m_gamePort;
    std::vector<int> m_sockets;
};

} // namespace garrison::test
