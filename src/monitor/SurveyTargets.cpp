// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/SurveyTargets.h"

#include <arpa/inet.h>

#include <unordered_map>

namespace garrison {

namespace {

// Compares only the top bits. For example, within(host, 0xC0A80000, 16) shifts both values right
// by 16 and compares the remaining 16 bits.
bool within(std::uint32_t host, std::uint32_t network, int bits)
{
    return (host >> (32 - bits)) == (network >> (32 - bits));
}

bool isLoopback(std::uint32_t host)
{
    return within(host, 0x7F000000, 8);
}

bool isPrivate(std::uint32_t host)
{
    // Five prefixes count as private; a host in any of them passes only if the master is in one as
    // well.
    return within(host, 0x0A000000, 8) || within(host, 0xAC100000, 12) || within(host, 0xC0A80000, 16) ||
           within(host, 0x64400000, 10) || within(host, 0xA9FE0000, 16);
}

// Why an address (host order) is not asked, or nothing.
const char *skipReason(std::uint32_t host, std::uint32_t master)
{
    // The first matching reason is the one counted, so the all-ones address is reported as
    // broadcast rather than reserved.
    if (within(host, 0, 8))
        return "in 0.0.0.0/8";
    if (host == 0xFFFFFFFF)
        return "broadcast";
    if (within(host, 0xE0000000, 4))
        return "multicast";
    if (within(host, 0xF0000000, 4))
        return "reserved";
    if (isLoopback(host) && !isLoopback(master))
        return "at loopback addresses";
    if (isPrivate(host) && !isPrivate(master))
        return "at private addresses";
    return nullptr;
}

} // namespace

SurveyTargets surveyTargets(const std::vector<ListedServer> &listed, std::uint32_t master)
{
    SurveyTargets targets;
    std::unordered_map<std::uint32_t, std::size_t> perAddress;
    for (const auto &server : listed) {
        // The checks run on host order, because the constants are written that way. perAddress
        // counts the raw network-order value, and that is consistent because the same value is
        // always the key.
        if (const char *why = skipReason(ntohl(server.address), ntohl(master)))
            ++targets.skipped[why];
        else if (!isLoopback(ntohl(server.address)) && ++perAddress[server.address] > kMaxServersPerAddress)
            ++targets.skipped["beyond " + std::to_string(kMaxServersPerAddress) + " at one address"];
        else
            targets.servers.push_back(server);
    }
    return targets;
}

std::string skippedText(const std::map<std::string, std::size_t> &skipped)
{
    std::size_t total = 0;
    std::string reasons;
    for (const auto &[why, count] : skipped) {
        total += count;
        // std::map iterates reasons alphabetically, so the text is the same for the same counts.
        reasons += (reasons.empty() ? "" : ", ") + std::to_string(count) + " " + why;
    }
    if (total == 0)
        return {};
    return std::to_string(total) + (total == 1 ? " server" : " servers") + " not asked (" + reasons + ")";
}

} // namespace garrison
