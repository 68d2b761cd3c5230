// SPDX-License-Identifier: GPL-3.0-or-later
#include "aaserver/GuessLimit.h"

namespace garrison {

bool GuessLimit::mayTry(std::uint32_t address, std::uint32_t now)
{
    // One guess must fit both the address budget and its /24 budget. Checking does not charge
    // either of them.
    return m_address.fits(address, 1, now) && m_network.fits(address, 1, now);
}

void GuessLimit::wrong(std::uint32_t address)
{
    // Only a wrong password costs anything, and it is charged to both budgets.
    m_address.charge(address, 1);
    m_network.charge(address, 1);
}

} // namespace garrison
