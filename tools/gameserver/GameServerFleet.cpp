// SPDX-License-Identifier: GPL-3.0-or-later
#include "gameserver/GameServerFleet.h"

#include "monitor/QueryPackets.h"

#include <algorithm>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace garrison::peers {

namespace {

// Opens a non-blocking UDP socket bound to address and port. It returns the descriptor, or -1 when
// either the socket or the bind fails, closing the socket in the second case. Being non-blocking
// is what lets serve drain a socket until recvfrom fails.
int boundSocket(std::uint32_t address, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = address;
    at.sin_port = htons(port);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

GameServerFleet::GameServerFleet(std::vector<GameServerConfig> servers)
{
    for (auto &config : servers)
        m_servers.push_back(std::make_unique<GameServerPeer>(std::move(config)));
}

GameServerFleet::~GameServerFleet()
{
    stop();
}

bool GameServerFleet::start()
{
    // Two descriptors a server: thousands are more than the usual soft limit.
    rlimit files{};
    // Raises the soft descriptor limit to the hard limit. A failure here is ignored and shows up
    // later as a socket that cannot be opened.
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    for (const auto &server : m_servers) {
        const GameServerConfig &config = server->config();
        for (const std::uint16_t port : {config.gamePort, config.queryPort}) {
            // The descriptor is stored before the check, so a failed -1 stays in m_sockets; stop
            // skips negative entries and closes the ones already bound. serve relies on each
            // server pushing its game port and then its query port.
            m_sockets.push_back(boundSocket(config.address, port));
            if (m_sockets.back() < 0)
                return false;
        }
    }
    // The thread starts only once every socket is bound, so m_sockets does not change while serve
    // reads it.
    m_thread = std::thread([this] { serve(); });
    return true;
}

void GameServerFleet::stop()
{
    // serve reads this flag at least every 100 ms, its poll timeout, so the join waits about that
    // long at most. Sockets close only after the join, so the thread never polls a closed
    // descriptor.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (const int fd : m_sockets) {
        if (fd >= 0)
            ::close(fd);
    }
    m_sockets.clear();
}

void GameServerFleet::serve()
{
    std::vector<pollfd> watched;
    for (const int fd : m_sockets)
        watched.push_back({fd, POLLIN, 0});
    // One counter serves the whole fleet, so query ids rise across all servers rather than per
    // server.
    int queryId = 1;
    std::uint8_t datagram[kMaxDatagramBytes];
    while (!m_stop) {
        if (::poll(watched.data(), watched.size(), 100) <= 0)
            continue;
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (!(watched[i].revents & POLLIN))
                continue;
            // An even index i is the game port of server i/2 and an odd one is its query port;
            // watched[5], for example, is the query port of m_servers[2].
            const GameServerPeer &server = *m_servers[i / 2];
            // Reads until recvfrom fails, which on these non-blocking sockets happens once the
            // queue is empty.
            for (;;) {
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t count = ::recvfrom(watched[i].fd, datagram, sizeof datagram, 0,
                                                 reinterpret_cast<sockaddr *>(&from), &length);
                if (count < 0)
                    break;
                const std::span<const std::uint8_t> query(datagram, static_cast<std::size_t>(count));
                const bool gamePort = i % 2 == 0;
                // Only the exact sockets info query and the exact status query get answers. The
                // config's answer flags, fragment order and drops are not consulted here, and
                // other datagrams are dropped without being recorded.
                if (gamePort && std::ranges::equal(query, kSocketsInfoQuery)) {
                    const auto answer = server.socketsAnswer(false);
                    ::sendto(watched[i].fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr *>(&from),
                             length);
                } else if (!gamePort && std::ranges::equal(query, kGameSpyStatusQuery)) {
                    for (const auto &fragment : server.statusAnswer(queryId++))
                        ::sendto(watched[i].fd, fragment.data(), fragment.size(), 0,
                                 reinterpret_cast<sockaddr *>(&from), length);
                }
            }
        }
    }
}

} // namespace garrison::peers
