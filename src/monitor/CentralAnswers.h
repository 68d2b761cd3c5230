// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/ServerStatus.h"

#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

namespace garrison {

// The news answer: session id, two unread bytes, then picture URL, news text
// and link, each ended by a NUL (or by the end of the datagram).
NewsAnswer parseNewsAnswer(std::span<const std::uint8_t> datagram);
// More than any real central server lists: a hostile one cannot grow the list without end.
constexpr std::size_t kMaxBrowserEntries = 10000;

// Appends the entries of a browser list answer (after its cookie) whose
// address and port are not in seen (all those taken for this request), up
// to kMaxBrowserEntries in all. A cut-off entry ends the list.
void appendBrowserEntries(std::span<const std::uint8_t> datagram, std::vector<BrowserEntry> &list,
                          std::unordered_set<std::uint64_t> &seen);

} // namespace garrison
