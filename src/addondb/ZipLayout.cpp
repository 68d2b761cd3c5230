// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/ZipLayout.h"

#include "common/ByteReader.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace garrison {

namespace {

// Record signatures, each compared with the first 32-bit value read at the start of a record.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEnd64Signature = 0x06064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// The end record's fixed part is 22 bytes and its comment length is a 16-bit field, so the whole
// record lies within the last 22 + 65535 bytes of the file.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kLongestComment = 0xFFFF;

// Where the central directory starts in the file, and how many bytes it spans.
struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// One member's bytes in the file, from its local header to the end of its packed data; the name is
// kept only for messages.
struct Span {
    std::uint64_t start = 0; // the local header
    std::uint64_t data = 0;
    std::uint64_t end = 0; // just past the data
    std::string name;
};

std::optional<std::vector<std::uint8_t>> bytesAt(const ArchiveBytes &read, std::uint64_t offset, std::uint64_t length,
                                                 std::uint64_t size)
{
    // Compares length with size - offset so that offset + length cannot overflow. For example,
    // size 100, offset 90 and length 20 is refused before any read or allocation.
    if (offset > size || length > size - offset)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (!read(offset, bytes))
        return std::nullopt;
    return bytes;
}

std::optional<Directory> findDirectory(const ArchiveBytes &read, std::uint64_t size)
{
    if (size < kEndSize)
        return std::nullopt;
    // At most the last 65557 bytes are read, in one call; a smaller file is read whole.
    const std::uint64_t tailStart = size - std::min<std::uint64_t>(size, kEndSize + kLongestComment);
    const auto tail = bytesAt(read, tailStart, size - tailStart, size);
    if (!tail)
        return std::nullopt;
    const ByteReader bytes(*tail);
    // The last record that says its comment ends the file, as readers search.
    for (std::size_t at = tail->size() - kEndSize + 1; at-- > 0;) {
        // For example, a 1000-byte file with no comment: the scan starts at 978, and there 978 +
        // 22 + 0 equals the tail's 1000 bytes, so that record is taken.
        if (bytes.at<std::uint32_t>(at) != kEndSignature ||
            at + kEndSize + bytes.at<std::uint16_t>(at + 20) != tail->size())
            continue;
        Directory directory{bytes.at<std::uint32_t>(at + 16), bytes.at<std::uint32_t>(at + 12)};
        // Either field holding 0xFFFFFFFF sends the search on to the zip64 records.
        if (directory.offset != 0xFFFFFFFF && directory.size != 0xFFFFFFFF)
            return directory;
        // end is the record's position in the file; the 20-byte zip64 locator must sit just before
        // it.
        const std::uint64_t end = tailStart + at;
        if (end < 20)
            return std::nullopt;
        const auto locator = bytesAt(read, end - 20, 20, size);
        if (!locator || ByteReader(*locator).at<std::uint32_t>(0) != kEnd64LocatorSignature)
            return std::nullopt;
        // The locator's 64-bit field at 8 gives the zip64 end record's position; that record's
        // fixed 56 bytes hold the directory size at 40 and its offset at 48.
        const auto record = bytesAt(read, ByteReader(*locator).at<std::uint64_t>(8), 56, size);
        if (!record || ByteReader(*record).at<std::uint32_t>(0) != kEnd64Signature)
            return std::nullopt;
        return Directory{ByteReader(*record).at<std::uint64_t>(48), ByteReader(*record).at<std::uint64_t>(40)};
    }
    return std::nullopt;
}

// The zip64 values of an entry's extra field, in their fixed order, for the fields that say 0xFFFFFFFF.
void readZip64(std::span<const std::uint8_t> extra, std::uint64_t &compressed, std::uint64_t &offset,
               bool uncompressedFollows)
{
    ByteReader fields(extra);
    // Each field is a 16-bit id and a 16-bit length. next is reckoned before any value is read, so
    // fields with other ids are skipped by their own length.
    while (fields.remaining() >= 4) {
        std::uint16_t id = 0, length = 0;
        fields.read(id);
        fields.read(length);
        const std::size_t next = fields.position() + length;
        if (id == 0x0001) {
            std::uint64_t value = 0;
            // The uncompressed size comes first when present, and is read only to step past it.
            if (uncompressedFollows)
                fields.read(value);
            if (compressed == 0xFFFFFFFF && fields.read(value))
                compressed = value;
            if (offset == 0xFFFFFFFF && fields.read(value))
                offset = value;
            // Only the first 0x0001 field counts; a value cut short leaves the 32-bit one in
            // place.
            return;
        }
        // A length that runs past the extra field ends the search.
        if (!fields.seek(next))
            return;
    }
}

std::optional<std::vector<Span>> memberSpans(const ArchiveBytes &read, std::uint64_t size, const Directory &directory)
{
    const auto central = bytesAt(read, directory.offset, directory.size, size);
    if (!central)
        return std::nullopt;
    std::vector<Span> spans;
    ByteReader entries(*central);
    // 46 is the fixed size of a central header; fewer bytes left ends the list.
    while (entries.remaining() >= 46) {
        const std::size_t at = entries.position();
        // A record without the signature ends the list, and the entries before it are still
        // returned.
        if (entries.at<std::uint32_t>(at) != kCentralSignature)
            break;
        std::uint64_t compressed = entries.at<std::uint32_t>(at + 20);
        const bool uncompressedFollows = entries.at<std::uint32_t>(at + 24) == 0xFFFFFFFF;
        const std::size_t nameLength = entries.at<std::uint16_t>(at + 28);
        const std::size_t extraLength = entries.at<std::uint16_t>(at + 30);
        const std::size_t commentLength = entries.at<std::uint16_t>(at + 32);
        std::uint64_t offset = entries.at<std::uint32_t>(at + 42);
        // A name, extra field or comment that runs past the directory makes the whole list
        // unreadable.
        if (entries.remaining() < 46 + nameLength + extraLength + commentLength)
            return std::nullopt;
        const auto name = std::span<const std::uint8_t>(*central).subspan(at + 46, nameLength);
        readZip64(std::span<const std::uint8_t>(*central).subspan(at + 46 + nameLength, extraLength), compressed,
                  offset, uncompressedFollows);
        const auto local = bytesAt(read, offset, 30, size);
        if (!local || ByteReader(*local).at<std::uint32_t>(0) != kLocalSignature)
            return std::nullopt;
        // The data start uses the local header's own name and extra lengths, at 26 and 28, which
        // may differ from the central header's.
        const std::uint64_t start =
            offset + 30 + ByteReader(*local).at<std::uint16_t>(26) + ByteReader(*local).at<std::uint16_t>(28);
        // Enough of the name to find the member; the rest may be any length.
        spans.push_back({offset, start, start + compressed,
                         std::string(name.begin(), name.begin() + std::min<std::size_t>(nameLength, 80))});
        entries.seek(at + 46 + nameLength + extraLength + commentLength);
    }
    return spans;
}

} // namespace

// A directory or entry list that cannot be read gives a layout with neither damage nor starts.
ZipLayout readZipLayout(const ArchiveBytes &read, std::uint64_t size)
{
    ZipLayout layout;
    const auto directory = findDirectory(read, size);
    if (!directory)
        return layout;
    auto spans = memberSpans(read, size, *directory);
    if (!spans)
        return layout;
    // The starts are copied before sorting so they stay in directory order, the order
    // readDirectory pairs with libzip's index.
    for (const Span &span : *spans)
        layout.dataStarts.push_back(span.data);
    // Once sorted by local header, each span needs comparing only with the next. For example, two
    // entries at offset 100 with data ending at 5000: the second starts at 100 < 5000, so they
    // share bytes.
    std::stable_sort(spans->begin(), spans->end(), [](const Span &a, const Span &b) { return a.start < b.start; });
    for (std::size_t i = 0; i < spans->size(); ++i) {
        const Span &span = (*spans)[i];
        if (i + 1 < spans->size() && (*spans)[i + 1].start < span.end)
            layout.damage = "the archive is damaged: the members \"" + span.name + "\" and \"" + (*spans)[i + 1].name +
                            "\" share their bytes";
        else if (span.end > directory->offset)
            layout.damage = "the archive is damaged: the member \"" + span.name + "\" runs into its list of files";
        // Only the first damage found is reported.
        if (!layout.damage.empty())
            break;
    }
    return layout;
}

} // namespace garrison
