// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/AutoAddonClient.h"
#include "monitor/DatagramSender.h"
#include "monitor/StatusPoller.h"

#include <cstdint>
#include <span>
#include <string>

namespace garrison {

// The polling of one game server and its Auto-Addon server, over whatever
// socket sends for it: what a tick sends and where an answer goes. The
// monitor's endpoint drives one; a polling group drives many.
class ServerPoll {
public:
    ServerPoll(DatagramSender &sender, StatusStore &status, std::uint32_t pollInterval, std::string cacheFolder,
               AutoAddonClient::Fetch fetch);

    void setTarget(std::uint32_t address, std::uint16_t gamePort, std::uint32_t generation = 0);
    // Everything learnt is forgotten and the first poll goes out now.
    void start(std::uint32_t now, std::uint32_t generation = 0);
    // The target is forgotten as well: a late answer of it finds no one.
    void stop();
    // The Auto-Addon list, asked for now rather than at the next poll.
    void requestList();

    // Sends the poll when it is due.
    void tick(std::uint32_t now);
    // An answer from the polled server or its Auto-Addon server; anything else is ignored.
    void take(std::span<const std::uint8_t> datagram, std::uint32_t address, std::uint16_t port, std::uint32_t now);

private:
    StatusPoller m_poller;
    AutoAddonClient m_autoAddon;
};

} // namespace garrison
