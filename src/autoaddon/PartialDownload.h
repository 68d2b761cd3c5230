// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "autoaddon/HttpFetch.h"
#include "platform/FileHandle.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace garrison {

// What a kept part of a download needs to go on: where it came from, the
// size the list announced, the whole file's length and the validator the
// server gave, so that a changed file is never glued to an old part.
struct PartialRecord {
    std::string url;
    std::uint64_t announced = 0;
    std::optional<std::uint64_t> length;
    std::string validator;

    std::string text() const;
    static std::optional<PartialRecord> parse(std::string_view text);
};

// The temporary file of one download in the working folder, with its record
// beside it ("NAME.tmp.resume") once the server has said what it sends. A
// part left by a cancelled or broken download of the same URL and announced
// size is taken up again; anything else gets a fresh name, never another's
// file. The file is locked while it is ours.
class PartialDownload {
public:
    // Nothing when no file can be created; errno tells why.
    static std::optional<PartialDownload> claim(const std::string &folder, const std::string &url, std::size_t index,
                                                std::uint64_t announced);

    const std::string &path() const { return m_path; }
    std::uint64_t held() const { return m_held; }
    // Where to ask from, or nothing to resume: a part without a validator
    // cannot be asked for safely. A whole file asks again for its last byte,
    // so that the server still says whether it is the same file.
    FetchResume resume() const;
    enum class Answer {
        Take,     // the body goes on the part
        Mismatch, // another part than the one asked for: the part starts again, for the next try
        Failed,   // the disk refused; refusal() says why
    };
    // Takes the answer's start: a whole file starts the part again; a part
    // must go on exactly where ours ends, from the same file.
    Answer begin(const FetchResponse &response, const FetchResume &asked);
    bool write(const char *data, std::size_t size);
    // After a break: what is held stays for the next try or the next run.
    void keep();
    // Closes the file for the installer; the record stays until discard().
    void close() { m_file.close(); }
    // Removes the part and its record.
    void discard();
    // Whether a later run could go on from what is held.
    bool resumable() const { return m_held > 0 && !m_record.validator.empty(); }
    // Why the last begin() did not take the answer.
    const std::string &refusal() const { return m_refusal; }

    // Empties the part and forgets its record: the file starts again.
    bool restart();

private:
    std::string m_path;
    FileHandle m_file;
    std::uint64_t m_held = 0;
    PartialRecord m_record;
    std::string m_refusal;
};

} // namespace garrison
