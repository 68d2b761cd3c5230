// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/PartialDownload.h"

#include "autoaddon/DownloadTemporary.h"
#include "platform/FileSystem.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <span>

namespace garrison {

namespace {

// Caps the names claim() tries: attempt 0 uses the plain name and attempts 1 to 999 use numbered
// ones, so after 1000 names claim() gives up with errno set to EEXIST.
constexpr int kMaxNames = 1000;
// parse() rejects any record whose first line differs, so a record in another layout is never
// misread as this one.
constexpr std::string_view kFirstLine = "garrison partial download 1";
// readRecord() reads into a buffer of this size and treats a record that fills it exactly as too
// long to trust.
constexpr std::size_t kMaxRecord = 16 * 1024;

// The record sits beside its part: "x.tmp" has the record "x.tmp.resume".
std::string recordPath(const std::string &path)
{
    return path + ".resume";
}

// Takes only a non-empty run of decimal digits with nothing after it. "42" gives 42, while "42a",
// "", "-1" and a number too big for 64 bits all fail.
bool parseNumber(std::string_view text, std::uint64_t &value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Nothing comes back when the record is missing, empty, too long or unreadable, and claim() then
// passes over the existing part.
std::optional<PartialRecord> readRecord(const std::string &path)
{
    FileHandle file(recordPath(path), FileHandle::Mode::ReadRegular);
    if (!file.isOpen())
        return std::nullopt;
    std::string text(kMaxRecord, '\0');
    const std::int64_t count = file.read(text.data(), text.size());
    // A read that fills the whole buffer may have stopped mid-record, so it counts as no record at
    // all.
    if (count <= 0 || static_cast<std::size_t>(count) == text.size())
        return std::nullopt;
    text.resize(static_cast<std::size_t>(count));
    return PartialRecord::parse(text);
}

// Only texts without control characters (below 0x20, or DEL) may go into the line-based record,
// because a newline inside a value would split its line.
bool clean(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

} // namespace

// Each field goes on its own "key value" line, and every line ends in a newline, which parse()
// needs: a last line without one counts as cut short. A missing length is written as "unknown".
std::string PartialRecord::text() const
{
    return std::string(kFirstLine) + "\nannounced " + std::to_string(announced) + "\nlength " +
           (length ? std::to_string(*length) : "unknown") + "\nvalidator " + validator + "\nurl " + url + "\n";
}

// The first line must be kFirstLine. Unknown keys are skipped, and a repeated key overwrites the
// earlier value. The result needs a non-empty url and a valid announced; "length unknown" leaves
// the length empty, and the validator may be empty.
std::optional<PartialRecord> PartialRecord::parse(std::string_view text)
{
    PartialRecord record;
    bool first = true;
    bool hasUrl = false;
    bool hasAnnounced = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt; // cut short
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            if (line != kFirstLine)
                return std::nullopt;
            first = false;
            continue;
        }
        const auto space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        // A line without a space gives an empty value, so a bare "url" line leaves hasUrl false.
        const std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (key == "announced") {
            hasAnnounced = parseNumber(value, record.announced);
            if (!hasAnnounced)
                return std::nullopt;
        } else if (key == "length" && value != "unknown") {
            std::uint64_t length = 0;
            if (!parseNumber(value, length))
                return std::nullopt;
            record.length = length;
        } else if (key == "validator") {
            record.validator = std::string(value);
        } else if (key == "url") {
            record.url = std::string(value);
            hasUrl = !value.empty();
        }
    }
    // If first is still true, the text was empty.
    if (first || !hasUrl || !hasAnnounced)
        return std::nullopt;
    return record;
}

// A name that can be created is fresh. A name that already exists is taken over only when its
// record names the same URL and its file can be opened for appending and locked; any other name is
// passed over.
std::optional<PartialDownload> PartialDownload::claim(const std::string &folder, const std::string &url,
                                                      std::size_t index, std::uint64_t announced)
{
    const std::string name = temporaryName(url, index);
    // Drops the last four characters, so "a.tmp" gives the numbered names "a-1.tmp", "a-2.tmp" and
    // so on.
    const std::string stem = name.substr(0, name.size() - 4);
    for (int attempt = 0; attempt < kMaxNames; ++attempt) {
        PartialDownload partial;
        partial.m_path = folder + (attempt == 0 ? name : stem + "-" + std::to_string(attempt) + ".tmp");
        partial.m_record.url = url;
        partial.m_record.announced = announced;
        if (partial.m_file.open(partial.m_path, FileHandle::Mode::CreateNew)) {
            // A record left without its part belongs to nobody.
            deleteFile(recordPath(partial.m_path));
            if (partial.m_file.tryLock())
                return partial;
            continue;
        }
        // Any failure to create other than an existing file ends claim() at once, with errno left
        // as it was.
        if (errno != EEXIST)
            return std::nullopt;
        // Ours from an earlier run only when its record says so; another run busy with it holds its lock.
        const auto record = readRecord(partial.m_path);
        if (!record || record->url != url)
            continue;
        if (!partial.m_file.open(partial.m_path, FileHandle::Mode::AppendExisting) || !partial.m_file.tryLock())
            continue;
        // A negative size from the file counts as nothing held.
        partial.m_held = static_cast<std::uint64_t>(std::max<std::int64_t>(partial.m_file.size(), 0));
        // The old length and validator are taken over only for the same announced size; otherwise
        // the record keeps just the url and announced set above.
        if (record->announced == announced)
            partial.m_record = *record;
        // Another size announced, or longer than the file it is part of: the package changed.
        const bool stale = record->announced != announced || (record->length && partial.m_held > *record->length);
        if (stale && !partial.restart())
            continue;
        return partial;
    }
    errno = EEXIST;
    return std::nullopt;
}

FetchResume PartialDownload::resume() const
{
    if (!resumable())
        return {};
    FetchResume resume;
    // Example: with a length of 1000 and 1000 bytes held, it asks from 999, so the server sends
    // one byte back together with its validator. With 400 bytes held it asks from 400.
    resume.from = m_record.length && m_held >= *m_record.length ? m_held - 1 : m_held;
    resume.validator = m_record.validator;
    return resume;
}

// The record is deleted before the file is truncated, so a failed truncation still leaves no
// record to resume from. The result is truncate's.
bool PartialDownload::restart()
{
    m_held = 0;
    m_record.length.reset();
    m_record.validator.clear();
    deleteFile(recordPath(m_path));
    return m_file.truncate(0);
}

PartialDownload::Answer PartialDownload::begin(const FetchResponse &response, const FetchResume &asked)
{
    m_refusal.clear();
    // A 206 is taken only if the validator matches or is absent, the range was understood, the
    // offset is exactly asked.from, asked.from is not beyond what is held, and the lengths agree
    // wherever both are known. A 206 to a request from 0 is refused as well.
    if (response.status == 206) {
        const bool sameFile = response.validator.empty() || response.validator == asked.validator;
        const bool fits = response.rangeUnderstood && response.offset == asked.from && asked.from <= m_held &&
                          (!response.length || !m_record.length || *response.length == *m_record.length);
        if (asked.from == 0 || !sameFile || !fits) {
            m_refusal = "the server sent another part (" + response.contentRange + ") than the one asked for (from " +
                        std::to_string(asked.from) + ")";
            return restart() ? Answer::Mismatch : Answer::Failed;
        }
        // Asked again for the last byte of a whole file: it comes again.
        if (asked.from < m_held) {
            // Example: with 1000 bytes held and a request from 999, the file is cut to 999, so the
            // repeated last byte is stored once.
            if (!m_file.truncate(asked.from)) {
                m_refusal = "cannot go on with " + m_path;
                return Answer::Failed;
            }
            m_held = asked.from;
        }
    } else if (!restart()) {
        m_refusal = "cannot empty " + m_path;
        return Answer::Failed;
    }
    // A part that does not repeat what the file is stays with what it had.
    if (response.status != 206 || response.length)
        m_record.length = response.length;
    // A validator with control characters is dropped, and the part then cannot be resumed.
    if (response.status != 206 || !response.validator.empty())
        m_record.validator = clean(response.validator) ? response.validator : std::string();
    // The record is on disk before the first byte: a run that dies leaves a part the next one can use.
    if (clean(m_record.url) && !m_record.validator.empty()) {
        // Runs only when both url and validator can go into the line format.
        const std::string text = m_record.text();
        if (replaceFile(recordPath(m_path), recordPath(m_path) + ".new",
                        std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()))) {
            m_refusal = "cannot write " + recordPath(m_path);
            return Answer::Failed;
        }
    } else {
        // An old record would describe another answer, so it goes.
        deleteFile(recordPath(m_path));
    }
    return Answer::Take;
}

// held grows only when the whole block was written; a short write returns false and leaves held
// unchanged.
bool PartialDownload::write(const char *data, std::size_t size)
{
    if (m_file.write(data, size) != static_cast<std::int64_t>(size))
        return false;
    m_held += size;
    return true;
}

// A part that could never be resumed is removed along with its record rather than left behind.
void PartialDownload::keep()
{
    if (!resumable()) {
        discard();
        return;
    }
    m_file.close();
}

// held drops to zero, so resumable() is false afterwards.
void PartialDownload::discard()
{
    m_file.close();
    deleteFile(m_path);
    deleteFile(recordPath(m_path));
    m_held = 0;
}

} // namespace garrison
