// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MasterList.h"

#include "platform/HostLookup.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <optional>
#include <set>

namespace garrison {

namespace {

// Every plain entry begins with this tag, and a plain list is told from a compact one only by its
// first bytes matching it.
constexpr std::string_view kPlainStart = "\\ip\\";
constexpr std::string_view kRefusal = "\\error\\";
constexpr std::string_view kFatal = "\\fatal\\"; // OpenSpy's: "\fatal\1\error\TEXT", with no "\final\"
// Longest refusal text kept, counted in bytes before unprintable ones are dropped.
constexpr std::size_t kMaxReason = 200;

// Feeds the caller's vector: drops port 0 and repeats, and fails once the vector already holds
// kMaxListedServers servers.
class Collector {
public:
    explicit Collector(std::vector<ListedServer> &servers) : m_servers(servers) {}

    Failure add(std::uint32_t address, std::uint16_t port)
    {
        if (port == 0 || !m_seen.insert(std::uint64_t{address} << 16 | port).second)
            return {};
        // Checked after de-duplication, so only distinct servers count: the 65537th distinct one
        // fails the list.
        if (m_servers.size() == kMaxListedServers)
            return Failure::because("the master listed more than " + std::to_string(kMaxListedServers) + " servers");
        m_servers.push_back({address, port});
        return {};
    }

private:
    std::vector<ListedServer> &m_servers;
    std::set<std::uint64_t> m_seen;
};

// The refusal's text, printable ASCII only: its "error" value, else the
// "fatal" one; whole when a backslash ends it, or atClose, when the master
// has said all it will.
std::optional<std::string> refusalText(std::string_view reply, bool atClose)
{
    // The "\error\" value wins; while the reply may still grow, a "\fatal\" reply whose "\error\"
    // has not come yet is not finished.
    std::size_t at = reply.find(kRefusal);
    if (at == std::string_view::npos && !atClose)
        return std::nullopt; // "\fatal\1\" comes before its "\error\"
    // With no "\error\" at the close, the text starts right after the leading "\fatal\", which
    // isMasterRefusal found at the front.
    at = at == std::string_view::npos ? kFatal.size() : at + kRefusal.size();
    // The text runs to the next backslash or the reply's end: "\error\Bad game\" gives "Bad game".
    const std::size_t end = std::min(reply.find('\\', at), reply.size());
    if (end == reply.size() && !atClose)
        return std::nullopt;
    std::string text;
    // Cut to kMaxReason bytes first, then control and non-ASCII bytes are dropped, so the result
    // can be shorter.
    for (const char c : reply.substr(at, std::min(end - at, kMaxReason))) {
        if (c >= 0x20 && c < 0x7F)
            text += c;
    }
    return text;
}

bool isPlain(std::string_view reply)
{
    return reply.substr(0, kPlainStart.size()) == kPlainStart;
}

Failure parsePlain(std::string_view body, Collector &collector)
{
    // "\ip\1.2.3.4:2303\ip\..." up to the final pair, which is cut off already.
    std::size_t at = 0;
    while (at < body.size()) {
        // Any other key or stray byte between entries fails the whole list, not just that entry.
        if (body.substr(at, kPlainStart.size()) != kPlainStart)
            return Failure::because("the master's list holds something other than servers");
        at += kPlainStart.size();
        const std::size_t end = std::min(body.find('\\', at), body.size());
        const std::string_view entry = body.substr(at, end - at);
        at = end;
        const std::size_t colon = entry.rfind(':');
        in_addr address{};
        unsigned port = 0;
        const char *portEnd = entry.data() + entry.size();
        // from_chars must reach the entry's end, so "2303x" or an empty port is rejected, as is
        // any port above 65535.
        if (colon == std::string_view::npos ||
            inet_pton(AF_INET, std::string(entry.substr(0, colon)).c_str(), &address) != 1 ||
            std::from_chars(entry.data() + colon + 1, portEnd, port).ptr != portEnd || port > 65535)
            return Failure::because("the master listed a server as \"" + std::string(entry.substr(0, 40)) + "\"");
        // Port 0 and repeats are skipped quietly; only the server limit stops the parse.
        if (Failure full = collector.add(address.s_addr, static_cast<std::uint16_t>(port)))
            return full;
    }
    return {};
}

// Six bytes a server: address bytes in wire order, the first landing in the lowest bits, then a
// big-endian port; bytes 01 02 03 04 08 FF give port 0x08FF, 2303.
Failure parseCompact(std::string_view body, Collector &collector)
{
    // A trailing partial entry fails the list rather than being dropped.
    if (body.size() % 6 != 0)
        return Failure::because("the master's list is not whole servers (" + std::to_string(body.size()) + " bytes)");
    for (std::size_t at = 0; at < body.size(); at += 6) {
        const auto byte = [&](std::size_t i) {
            return static_cast<std::uint8_t>(body[at + i]);
        };
        std::uint32_t address = 0;
        for (std::size_t i = 0; i < 4; ++i)
            address |= std::uint32_t{byte(i)} << (8 * i);
        if (Failure full = collector.add(address, static_cast<std::uint16_t>(byte(4) << 8 | byte(5))))
            return full;
    }
    return {};
}

} // namespace

// A refusal is recognised only at the very start of the reply.
bool isMasterRefusal(std::string_view reply)
{
    return reply.starts_with(kRefusal) || reply.starts_with(kFatal);
}

// Meant for bytes still arriving: a refusal is complete once a backslash follows its text, a list
// once it ends in "\final\".
bool masterListComplete(std::string_view reply)
{
    if (isMasterRefusal(reply))
        return refusalText(reply, false).has_value();
    if (!reply.ends_with(kMasterListEnd))
        return false;
    // Six bytes of a compact entry may end in "\final\" by chance: whole entries must lie before it.
    return isPlain(reply) || (reply.size() - kMasterListEnd.size()) % 6 == 0;
}

// The vector is emptied first; on a later failure it keeps the servers read before the bad entry.
Failure parseMasterList(std::string_view reply, std::vector<ListedServer> &servers)
{
    servers.clear();
    if (isMasterRefusal(reply)) {
        // Read as at the close, so a "\fatal\" reply without "\error\" still yields its own text.
        const std::string why = refusalText(reply, true).value_or("");
        return Failure::because(why.empty() ? "the master refused the request" : "the master refused: " + why);
    }
    // Without "\final\" the reply was cut short; an empty one means the master closed having sent
    // nothing.
    if (!reply.ends_with(kMasterListEnd))
        return Failure::because(reply.empty() ? "the master closed the connection without a list"
                                              : "the master's list ended early (no \\final\\)");
    const std::string_view body = reply.substr(0, reply.size() - kMasterListEnd.size());
    Collector collector(servers);
    // A body not starting with "\ip\", the empty one included, is read as compact; an empty body
    // gives no servers and no failure.
    return isPlain(body) ? parsePlain(body, collector) : parseCompact(body, collector);
}

std::string listedServerText(std::uint32_t address, std::uint16_t port)
{
    return dottedAddress(address) + ":" + std::to_string(port);
}

} // namespace garrison
