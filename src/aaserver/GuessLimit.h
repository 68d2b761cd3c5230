// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/SendBudget.h"

#include <cstdint>

namespace garrison {

// How many wrong passwords one address, and one /24 network, may send: a
// few at once, then one every few seconds. Past that its list requests are
// ignored, right password or not, so a guesser learns nothing faster.
class GuessLimit {
public:
    static constexpr std::uint64_t kPerAddress = 10; // a minute
    static constexpr std::uint64_t kPerNetwork = 30;

    // address in network order.
    bool mayTry(std::uint32_t address, std::uint32_t now);
    void wrong(std::uint32_t address);

private:
    // The budgets count guesses where a daemon's answers count bytes.
    SendBudget m_address{kPerAddress, 32};
    SendBudget m_network{kPerNetwork, 24};
};

} // namespace garrison
