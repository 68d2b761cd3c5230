// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/ListCache.h"

#include "common/ByteReader.h"
#include "common/LittleEndian.h"
#include "common/TextCompare.h"
#include "monitor/QueryPackets.h"
#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace garrison {

namespace {

// Seven days of 604,800 seconds, counted in ticks of 10,000,000 per second.
constexpr FileTime kCacheLifetime = 604800ull * 10'000'000ull;

// "1a2b.tmp" and "FF.TMP" match; ".tmp" alone, or a name with any non-hex character before the
// extension, does not.
bool isListCacheName(const std::string &name)
{
    if (name.size() <= 4 || !endsWithNoCase(name, ".tmp"))
        return false;
    return std::all_of(name.begin(), name.end() - 4, [](unsigned char c) { return std::isxdigit(c) != 0; });
}

} // namespace

std::string listCacheFileName(std::uint64_t listId)
{
    char name[24];
    // Lower-case hex with at most 16 digits plus ".tmp" and the NUL fits in 24 bytes; listId 255
    // gives "ff.tmp".
    std::snprintf(name, sizeof name, "%llx.tmp", static_cast<unsigned long long>(listId));
    return name;
}

bool writeListCache(const std::string &path, const ListChunks &chunks, ListSource source)
{
    std::vector<std::uint8_t> bytes;
    // The layout is a u32 chunk count, then each chunk as a u32 length followed by its bytes, then
    // the u32 address and u16 port, all little-endian. readListCache expects exactly this order.
    appendLittleEndian(bytes, static_cast<std::uint32_t>(chunks.expected()));
    for (std::size_t i = 0; i < chunks.expected(); ++i) {
        const auto &chunk = chunks.chunk(i);
        appendLittleEndian(bytes, static_cast<std::uint32_t>(chunk.size()));
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    appendLittleEndian(bytes, source.address);
    appendLittleEndian(bytes, source.port);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // False when the file could not be opened or the write failed.
    return static_cast<bool>(file);
}

bool readListCache(const std::string &path, ListChunks &chunks, ListSource source)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::size_t count = chunks.expected();
    ByteReader reader(bytes);
    std::uint32_t storedCount = 0;
    // A file written for another chunk count is rejected before any chunk is read.
    bool trusted = reader.read(storedCount) && storedCount == count;
    for (std::size_t number = 0; trusted && number < count; ++number) {
        std::uint32_t length = 0;
        // The length must fit both in what is left of the file and within one datagram before the
        // chunk buffer is sized from it.
        trusted = reader.read(length) && length <= reader.remaining() && length <= kMaxDatagramBytes;
        if (!trusted)
            break;
        std::vector<std::uint8_t> chunk(length);
        reader.readBytes(chunk.data(), length);
        // A chunk's own number must equal its place in the file, and store() must accept it, which
        // checks its CRC, its slot and the byte cap.
        trusted = chunk.size() >= 2 && ByteReader(chunk).at<std::uint16_t>(0) == number && chunks.store(chunk);
    }
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    // The trailer must follow the last chunk and end the file, so a file with trailing bytes or a
    // different server is rejected.
    if (trusted && reader.read(address) && reader.read(port) && reader.atEnd() && address == source.address &&
        port == source.port)
        return true;
    // Chunks already stored from a rejected file are dropped, leaving count empty slots.
    chunks.reset(count);
    return false;
}

void sweepListCaches(const std::string &folder, FileTime now)
{
    // entry.name is appended to folder with no separator, so a non-empty folder must end with one;
    // an empty folder lists and deletes relative to the working directory.
    const auto entries = listDirectory(folder.empty() ? "." : folder);
    if (!entries)
        return;
    for (const auto &entry : *entries) {
        // Folders and other names are skipped; a cache is deleted only when its time plus seven
        // days is strictly before now.
        if (!entry.folder && isListCacheName(entry.name) && entry.time + kCacheLifetime < now)
            deleteFile(folder + entry.name);
    }
}

} // namespace garrison
