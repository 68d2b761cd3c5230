// SPDX-License-Identifier: GPL-3.0-or-later
#include "aaserver/ClientSessions.h"

#include <arpa/inet.h>

namespace garrison {

namespace {

// Packs an address and a port into one key: the address fills bits 16 to 47 and the port the low
// 16, so each address:port pair gets its own key. For example, address 0x0A000001 with port 0x1234
// gives 0x0A0000011234.
std::uint64_t key(std::uint32_t address, std::uint16_t port)
{
    return std::uint64_t{address} << 16 | port;
}

std::uint32_t addressOf(std::uint64_t key)
{
    // Shifting back by 16 drops the port and leaves the address as it was packed.
    return static_cast<std::uint32_t>(key >> 16);
}

std::uint32_t networkOf(std::uint32_t address)
{
    return ntohl(address) >> 8;
}

} // namespace

void ClientSessions::admit(std::uint32_t address, std::uint16_t port, std::uint32_t now)
{
    // Expired sessions go first, so they do not count against the per-address, per-network and
    // total limits below.
    dropExpired(now);
    const std::uint64_t client = key(address, port);
    // Asked again: the session starts over as the youngest.
    if (const auto found = m_sessions.find(client); found != m_sessions.end())
        drop(found->second.order);
    // The client's own old session is already gone, so this drops at most one other session of its
    // address. That keeps the group at kPerAddress; the next line does the same for its /24.
    makeRoom(m_ofAddress, address, kPerAddress);
    makeRoom(m_ofNetwork, networkOf(address), kPerNetwork);
    // The lowest order in m_byAge is the oldest session, so a full table evicts that one.
    if (m_sessions.size() >= kMaxClients)
        drop(m_byAge.begin()->first);
    const std::uint64_t order = m_nextOrder++;
    m_sessions.emplace(client, Session{now, order});
    m_byAge.emplace(order, client);
    m_ofAddress[address].insert(order);
    m_ofNetwork[networkOf(address)].insert(order);
}

bool ClientSessions::admitted(std::uint32_t address, std::uint16_t port, std::uint32_t now) const
{
    const auto found = m_sessions.find(key(address, port));
    // Unsigned subtraction keeps the age right across a wrap of the millisecond clock.
    return found != m_sessions.end() && now - found->second.since < kLifetimeMs;
}

void ClientSessions::dropExpired(std::uint32_t now)
{
    // Sessions are aged in admission order, so the loop stops at the first one still alive, as
    // long as now never goes back.
    while (!m_byAge.empty() && now - m_sessions.at(m_byAge.begin()->second).since >= kLifetimeMs)
        drop(m_byAge.begin()->first);
}

void ClientSessions::makeRoom(std::unordered_map<std::uint32_t, std::set<std::uint64_t>> &groups, std::uint32_t group,
                              std::size_t limit)
{
    const auto found = groups.find(group);
    // One drop is enough, because every admission passes here and no group ever grows past limit.
    if (found != groups.end() && found->second.size() >= limit)
        drop(*found->second.begin());
}

void ClientSessions::drop(std::uint64_t order)
{
    // Each order lives in m_byAge, m_sessions and both group maps at once; drop removes it from
    // all four.
    const auto aged = m_byAge.find(order);
    const std::uint64_t client = aged->second;
    m_byAge.erase(aged);
    m_sessions.erase(client);
    const auto forget = [order](auto &groups, std::uint32_t group) {
        const auto found = groups.find(group);
        found->second.erase(order);
        // An empty group is erased, so the group maps shrink along with the table.
        if (found->second.empty())
            groups.erase(found);
    };
    forget(m_ofAddress, addressOf(client));
    forget(m_ofNetwork, networkOf(addressOf(client)));
}

} // namespace garrison
