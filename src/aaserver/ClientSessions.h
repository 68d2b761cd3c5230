// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

namespace garrison {

// The clients that asked for the list with the right password lately. Only
// they are sent the list: the list request is the one datagram that proves
// anything, and a spoofer who cannot pass it gets no list sent to its victim.
// One address, and one /24 network, holds only a few sessions: a password
// holder who floods the table with ports or neighbours evicts only its own.
class ClientSessions {
public:
    static constexpr std::uint32_t kLifetimeMs = 60000;
    static constexpr std::size_t kMaxClients = 8192;
    static constexpr std::size_t kPerAddress = 8;
    static constexpr std::size_t kPerNetwork = 32;

    // address in network order.
    void admit(std::uint32_t address, std::uint16_t port, std::uint32_t now);
    bool admitted(std::uint32_t address, std::uint16_t port, std::uint32_t now) const;
    std::size_t size() const { return m_sessions.size(); }

private:
    struct Session {
        std::uint32_t since;
        std::uint64_t order; // admissions are numbered: the lowest is the oldest
    };

    void dropExpired(std::uint32_t now);
    // Drops the oldest session of a group when it holds limit already.
    void makeRoom(std::unordered_map<std::uint32_t, std::set<std::uint64_t>> &groups, std::uint32_t group,
                  std::size_t limit);
    void drop(std::uint64_t order);

    std::unordered_map<std::uint64_t, Session> m_sessions;                  // address:port
    std::map<std::uint64_t, std::uint64_t> m_byAge;                         // order -> address:port
    std::unordered_map<std::uint32_t, std::set<std::uint64_t>> m_ofAddress; // orders of each address
    std::unordered_map<std::uint32_t, std::set<std::uint64_t>> m_ofNetwork; // orders of each /24
    std::uint64_t m_nextOrder = 0;
};

} // namespace garrison
