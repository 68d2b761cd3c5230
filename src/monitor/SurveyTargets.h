// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/MasterList.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace garrison {

// The servers of a master's list that may be asked, and how many were left
// out and why: a master chooses the addresses, and must not aim the survey
// at a victim's loopback, a multicast group, the broadcast address or a
// LAN other than its own.
struct SurveyTargets {
    std::vector<ListedServer> servers;
    std::map<std::string, std::size_t> skipped; // by reason: "loopback", "multicast", ...
};

// Hosts that run many servers run a few dozen at most: more at one address is a victim's.
constexpr std::size_t kMaxServersPerAddress = 32;

// master: the address the list came from (network order). Loopback is
// asked only when the master is on loopback, private ranges only when the
// master is in one, and no address but loopback's (a fleet on one machine)
// more than kMaxServersPerAddress times.
SurveyTargets surveyTargets(const std::vector<ListedServer> &listed, std::uint32_t master);

// "3 servers not asked (2 at loopback addresses, 1 multicast)"; empty when none was skipped.
std::string skippedText(const std::map<std::string, std::size_t> &skipped);

} // namespace garrison
