// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace garrison {

// An IPv4 address in network order: the dotted form first, else the first
// address a host-name lookup gives. Blocks while the lookup runs. Names
// under "invalid." never resolve and are not asked for (RFC 6761).
std::optional<std::uint32_t> resolveIpv4(const std::string &host);

// How a host name becomes an address: resolveIpv4 unless the caller (a test
// that must not ask DNS) gives another.
using HostResolver = std::function<std::optional<std::uint32_t>(const std::string &host)>;
std::string dottedAddress(std::uint32_t address);

} // namespace garrison
