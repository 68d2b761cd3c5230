// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <variant>

namespace garrison {

// What other threads ask of a network worker. Addresses in network order.
// A selection's generation travels with its target: answers are written
// into the record only while the record is of the same generation.
struct SetTarget {
    std::uint32_t address = 0;
    std::uint16_t gamePort = 0; // 0: not known, found by the probes
    std::uint32_t generation = 0;
};
struct StartPolling {
    std::uint32_t generation = 0;
};
// The target is forgotten too: nothing it sends later is taken.
struct StopPolling {};
// The database became ready: the Auto-Addon list is asked for now, not at the next poll.
struct AddonListWanted {};
struct NewsRequest {
    std::uint32_t address = 0; // the central server's
    std::uint16_t port = 0;
};
struct BrowserRequest {
    std::uint32_t address = 0; // the central server's
    std::uint16_t port = 0;
};

using EndpointMessage =
    std::variant<SetTarget, StartPolling, StopPolling, AddonListWanted, NewsRequest, BrowserRequest>;

} // namespace garrison
