// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>

namespace garrison {
namespace {

bool isInvalidName(std::string host)
{
    // A trailing dot is dropped so "x.invalid." matches as well.
    if (host.ends_with('.'))
        host.pop_back();
    // Passing unsigned char to tolower keeps bytes above 127 defined.
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return host == "invalid" || host.ends_with(".invalid");
}

} // namespace

std::optional<std::uint32_t> resolveIpv4(const std::string &host)
{
    in_addr dotted{};
    // A dotted address needs no lookup; s_addr is already in network order.
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1)
        return dotted.s_addr;
    // An empty name is not sent to getaddrinfo.
    if (host.empty() || isInvalidName(host))
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // SOCK_DGRAM keeps getaddrinfo from listing each address once per socket type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    // Only the first result is used; its address is copied out before freeaddrinfo releases the
    // list.
    const auto address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
}

std::string dottedAddress(std::uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr value{};
    value.s_addr = address;
    // INET_ADDRSTRLEN holds the longest dotted address and its terminating zero.
    inet_ntop(AF_INET, &value, text, sizeof text);
    return text;
}

} // namespace garrison
