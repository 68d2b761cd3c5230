// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace garrison {

struct FetchResult {
    bool ok = false;
    bool tooLarge = false;  // ran past the byte limit
    bool retryable = false; // a break of the line or a busy server: trying again may work
    long status = 0;        // the HTTP status of the last answer, 0 without one
    std::string error;      // why it failed, for the user
};

struct FetchLimits {
    // A transfer that runs past this many bytes fails as "larger than
    // announced"; 0: no limit.
    std::uint64_t maxBytes = 0;
    // file:// URLs, for local mirrors and tests; never reached by a redirect.
    bool allowFile = false;
    // Receiving nothing for this long fails the transfer.
    std::chrono::seconds stallLimit{30};
    // Receiving fewer than minRate bytes a second over slowLimit fails it
    // too: a server that trickles a byte at a time never stalls. 0: no floor.
    std::uint64_t minRate = 0;
    std::chrono::seconds slowLimit{60};
};

// The rest of a file asked for: bytes from this offset, but only while the
// file still has this validator (If-Range); otherwise the server sends it whole.
struct FetchResume {
    std::uint64_t from = 0;
    std::string validator;
};

// What the answer that carries the body says about it.
struct FetchResponse {
    long status = 0;
    std::uint64_t offset = 0;            // where the body starts in the whole file
    std::optional<std::uint64_t> length; // of the whole file, when the server says
    std::string validator;               // a strong ETag, else Last-Modified; empty: none to resume with
    std::string contentRange;            // as sent, for a 206
    bool rangeUnderstood = true;         // false: a 206 whose range could not be read
};

// Why url must not be fetched, or nothing when it may: package URLs come
// from lists anyone can serve, so only http, https and ftp (and file with
// allowFile) are ever opened.
std::optional<std::string> refusedUrl(std::string_view url, bool allowFile);

// The byte limit for a zip announced at this size: a little slack for
// servers that count differently, no more.
std::uint64_t announcedLimit(std::uint64_t announcedSize);

// Takes a block and the size the server announced (0: none); false fails the fetch.
using FetchSink = std::function<bool(const char *data, std::size_t size, std::uint64_t announced)>;
// Told of the answer before its first block (or at its end when it has no
// body); false fails the fetch with the sink's error.
using FetchBegin = std::function<bool(const FetchResponse &response)>;

// Fetches url over HTTP, HTTPS or FTP (passive), redirects followed between
// those, as "Garrison, Auto-Addon Client", handing block after block to
// sink; a sink that answers false fails the fetch with sinkError. An HTTP
// error status is a failed fetch; cancel is seen between blocks. The limit
// counts the bytes of this answer.
FetchResult fetchUrlTo(const std::string &url, const FetchSink &sink, const std::string &sinkError,
                       const std::atomic<bool> &cancel, const FetchLimits &limits = {}, const FetchResume &resume = {},
                       const FetchBegin &begin = {});

} // namespace garrison
