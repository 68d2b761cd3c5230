// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Failure.h"
#include "monitor/MasterExchange.h"
#include "monitor/MasterList.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace garrison {

struct MasterRequest {
    static constexpr std::uint16_t kDefaultPort = 28900;

    std::string host;
    std::uint16_t port = kDefaultPort;
    std::string game = "opflashr"; // "opflash" or "opflashr"
    std::string gameKey;           // answers the challenge (LinuxSettings::masterKeyFor); empty: not answered
    std::chrono::milliseconds timeout{10000};
    // Not set: the encrypted exchange first, the plain one when the master
    // closes without a byte after the mixed validate.
    std::optional<MasterExchange> exchange;
};

struct MasterReply {
    Failure failure;
    std::vector<ListedServer> servers;
    std::uint32_t master = 0; // the address the list came from (network order)
    // The master turned the game down (a refusal, or a close after the
    // validate): asking again in this session gets the same.
    bool refused = false;
    // The exchange the list came by: the one to ask this master with again.
    std::optional<MasterExchange> exchange;
};

// The whole exchange with a GameSpy master over TCP: its challenge, our
// answer and the list request, then the list. Blocks until the list has
// come, the master failed or the timeout passed (for each connection: a
// fall-back to the plain exchange makes a second one).
MasterReply fetchMasterList(const MasterRequest &request);

} // namespace garrison
