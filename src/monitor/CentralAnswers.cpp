// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/CentralAnswers.h"

#include "common/ByteReader.h"
#include "common/TextCompare.h"

namespace garrison {

namespace {

// At least this many bytes must remain before another entry is read; the name after them may still
// be cut off.
constexpr std::size_t kEntryHeader = 8;

} // namespace

NewsAnswer parseNewsAnswer(std::span<const std::uint8_t> datagram)
{
    ByteReader reader(datagram);
    NewsAnswer news;
    // Skips the session id and the two unread bytes; a datagram shorter than four bytes yields an
    // empty answer.
    if (!reader.seek(4))
        return news;
    reader.readText(news.pictureUrl);
    reader.readText(news.newsText);
    reader.readText(news.link);
    // Only a link ending in ".ozp", in any letter case, counts as an upgrade.
    news.upgradeAvailable = endsWithNoCase(news.link, ".ozp");
    return news;
}

void appendBrowserEntries(std::span<const std::uint8_t> datagram, std::vector<BrowserEntry> &list,
                          std::unordered_set<std::uint64_t> &seen)
{
    ByteReader reader(datagram);
    // Skips the two-byte cookie that marked this datagram as a list answer.
    reader.seek(2);
    // The cap is tested on seen, not on list, so it counts every entry taken for this request
    // across all its datagrams.
    while (reader.remaining() >= kEntryHeader && seen.size() < kMaxBrowserEntries) {
        BrowserEntry entry;
        reader.readBytes(&entry.address, sizeof entry.address);
        reader.read(entry.port);
        reader.read(entry.players);
        reader.read(entry.flags);
        const bool whole = reader.readText(entry.name);
        // The key puts the address above the 16-bit port, so a repeated address and port is
        // dropped while entries differing in either are kept.
        if (seen.insert(std::uint64_t{entry.address} << 16 | entry.port).second)
            list.push_back(std::move(entry));
        // A name ended by the datagram's end rather than by a NUL makes this the last entry read.
        if (!whole)
            break;
    }
}

} // namespace garrison
