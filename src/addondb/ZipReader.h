// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileHandle.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct zip;
struct zip_error;

namespace garrison {

// Reads zip archives as every common writer makes them: zip64 sizes and
// offsets, names of any length, stored, deflated, BZip2 and LZMA members.
// Member data comes out in capped blocks, counted and CRC-checked against
// the central directory: a member whose bytes differ is never reported whole.
class ZipReader {
public:
    struct Member {
        std::string name; // as stored, "/" between folders
        std::uint64_t size = 0;
        std::uint64_t compressedSize = 0;
        std::uint32_t crc = 0;
        std::uint16_t method = 0;
        bool encrypted = false;
        std::time_t time = 0;       // the archive's date, taken as local time
        std::uint32_t unixMode = 0; // permission bits when a Unix writer made it, else 0
        std::uint64_t index = 0;
        // Where its data starts in the archive file, when that is known.
        std::optional<std::uint64_t> dataStart;
        bool folder() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
    };

    // Receives the unpacked bytes in order, block by block, and may keep
    // each block; false stops the unpacking.
    using Sink = std::function<bool(std::vector<char> &&block)>;

    explicit ZipReader(const std::string &path);
    // An archive held in memory; the bytes must outlive the reader.
    explicit ZipReader(std::span<const std::uint8_t> bytes);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // False, with failure(), when the file is no zip or its directory is damaged.
    bool isOpen() const { return m_zip != nullptr; }
    const std::string &failure() const { return m_failure; }
    const std::vector<Member> &members() const { return m_members; }

    // Why this member cannot be unpacked (encrypted, a method we lack), or empty.
    static std::string unpackProblem(const Member &member);

    // Hands the member's bytes to sink. False, with failure(), when the
    // member cannot be read, is damaged (size or CRC differ from the
    // directory) or the sink stopped.
    bool unpack(const Member &member, const Sink &sink);

    // A stored member of an archive file can be copied file to file, its
    // size bytes of file() from its dataStart, rather than unpacked: no
    // copy through this process.
    bool canCopyStored(const Member &member) const;
    const FileHandle &file() const { return m_file; }
    // Reads a stored member's bytes where such a copy takes them from and
    // checks them against the directory, while they are copied. False,
    // with failure(), when they are damaged or cannot be read; stop() ends it.
    bool checkStored(const Member &member, const std::function<bool()> &stop);

private:
    bool fail(std::string reason);
    void failToOpen(zip_error *why);
    void readDirectory();
    bool unpackAtOnce(const Member &member, const Sink &sink);
    bool unpackStreamed(const Member &member, const Sink &sink);
    // LZMA and large deflated members, through a decoder of our own.
    bool unpackDecoded(const Member &member, const Sink &sink);

    zip *m_zip = nullptr;
    FileHandle m_file; // the archive file, when it is one
    std::uint64_t m_fileSize = 0;
    std::vector<std::uint64_t> m_dataStarts;
    std::vector<Member> m_members;
    std::string m_failure;
};

// The name of a zip compression method, for messages.
std::string zipMethodName(std::uint16_t method);

} // namespace garrison
