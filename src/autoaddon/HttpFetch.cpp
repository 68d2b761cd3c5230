// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/HttpFetch.h"

#include "autoaddon/CurlLibrary.h"
#include "common/TextCompare.h"

namespace garrison {

namespace {

// Fixed slack added by announcedLimit on top of one percent.
constexpr std::uint64_t kLimitSlack = 64 * 1024;

using Clock = std::chrono::steady_clock;

// State shared by the header, data and progress callbacks through curl's user pointer. It lives on
// fetchUrlTo's stack while easyPerform runs. The abort flags record which callback stopped the
// transfer and why, so fetchUrlTo can pick the message.
struct Transfer {
    const FetchSink *sink;
    const FetchBegin *begin;
    const CurlLibrary *curlApi = nullptr;
    CURL *curl = nullptr;
    const std::atomic<bool> *cancel;
    std::uint64_t maxBytes = 0;
    std::chrono::seconds stallLimit{30};
    std::uint64_t minRate = 0;
    std::chrono::seconds slowLimit{60};
    std::uint64_t rangeFrom = 0; // the part asked for; 0: the whole file
    std::uint64_t written = 0;   // of the whole file: the answer's offset and its bytes
    bool begun = false;
    bool sinkFailed = false;
    bool tooLarge = false;
    bool stalled = false;
    bool tooSlow = false;
    // Starts at -1, so the first progress call always counts as a change and starts the stall
    // clock.
    curl_off_t lastCount = -1;
    Clock::time_point lastChange = Clock::now();
    // The rate is measured over windows of slowLimit.
    curl_off_t windowCount = 0;
    Clock::time_point windowStart = Clock::now();
    // Headers of the answer being read; a redirect or an interim answer starts them again.
    std::string etag{};
    std::string lastModified{};
    std::string contentRange{};
};

// Header lines arrive with their line ending, so CR and LF are cut only from the end. Leading
// space and tab come from after the colon.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Curl calls this for each header line, status lines included. A line starting "HTTP/" begins a
// new answer (after a redirect or an interim answer), so earlier validators are dropped. Returning
// the full length tells curl the line was taken.
std::size_t onHeader(char *data, std::size_t size, std::size_t count, void *context)
{
    auto &transfer = *static_cast<Transfer *>(context);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        transfer.etag.clear();
        transfer.lastModified.clear();
        transfer.contentRange.clear();
        return line.size();
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return line.size();
    const std::string_view name = line.substr(0, colon);
    const std::string value(trimmed(line.substr(colon + 1)));
    if (equalsNoCase(name, "ETag"))
        transfer.etag = value;
    else if (equalsNoCase(name, "Last-Modified"))
        transfer.lastModified = value;
    else if (equalsNoCase(name, "Content-Range"))
        transfer.contentRange = value;
    return line.size();
}

// "bytes FIRST-LAST/LENGTH" (LENGTH may be "*"); false when it is not that.
bool parseContentRange(std::string_view text, std::uint64_t &first, std::optional<std::uint64_t> &length)
{
    if (!text.starts_with("bytes "))
        return false;
    text.remove_prefix(6);
    // Reads one run of digits. It fails on no digit, or before a multiplication that could
    // overflow.
    const auto number = [&](std::uint64_t &value) {
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return false;
        value = 0;
        while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
            if (value > (UINT64_MAX - 9) / 10)
                return false;
            value = value * 10 + static_cast<std::uint64_t>(text.front() - '0');
            text.remove_prefix(1);
        }
        return true;
    };
    std::uint64_t last = 0;
    if (!number(first) || text.empty() || text.front() != '-')
        return false;
    text.remove_prefix(1);
    if (!number(last) || last < first || text.empty() || text.front() != '/')
        return false;
    text.remove_prefix(1);
    if (text == "*")
        return true;
    std::uint64_t whole = 0;
    if (!number(whole) || !text.empty() || whole <= last)
        return false;
    length = whole;
    return true;
}

// Tells the begin callback what the answer says; false when it refused it.
bool beginAnswer(Transfer &transfer)
{
    // Set first, so the begin callback runs at most once per transfer, whether from onData or
    // after easyPerform.
    transfer.begun = true;
    FetchResponse response;
    transfer.curlApi->easyGetinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &response.status);
    // A weak ETag may not be used to ask for a part: then only the date serves.
    response.validator =
        !transfer.etag.empty() && !transfer.etag.starts_with("W/") ? transfer.etag : transfer.lastModified;
    const char *scheme = nullptr;
    transfer.curlApi->easyGetinfo(transfer.curl, CURLINFO_SCHEME, &scheme);
    // When the 206 range cannot be read, rangeUnderstood is false and offset stays 0, leaving the
    // begin callback to refuse.
    if (response.status == 206) {
        response.contentRange = transfer.contentRange;
        response.rangeUnderstood = parseContentRange(transfer.contentRange, response.offset, response.length);
    } else if (transfer.rangeFrom > 0 && scheme && equalsNoCase(scheme, "file")) {
        // A local file has no status line: curl seeks to the part asked for and sends only that.
        response.status = 206;
        response.offset = transfer.rangeFrom;
        response.contentRange = "bytes " + std::to_string(transfer.rangeFrom) + "- of a local file";
    } else {
        // A whole answer starts at offset 0. Curl reports -1 when no Content-Length came, and then
        // length stays unset.
        curl_off_t announced = -1;
        transfer.curlApi->easyGetinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced >= 0)
            response.length = static_cast<std::uint64_t>(announced);
    }
    // written counts from the body's offset in the whole file, so maxBytes is checked against the
    // file position. Resuming at 900 with maxBytes 1000, a 200-byte block gives 1100, which is too
    // large.
    transfer.written = response.offset;
    // An empty begin function accepts every answer.
    return !*transfer.begin || (*transfer.begin)(response);
}

std::size_t onData(char *data, std::size_t size, std::size_t count, void *context)
{
    auto &transfer = *static_cast<Transfer *>(context);
    const std::size_t bytes = size * count;
    // Returning fewer bytes than offered makes curl abort the transfer with a write error. The
    // flags tell the causes apart afterwards.
    if (*transfer.cancel)
        return 0;
    if (!transfer.begun && !beginAnswer(transfer)) {
        transfer.sinkFailed = true;
        return 0;
    }
    if (transfer.maxBytes != 0 && transfer.written + bytes > transfer.maxBytes) {
        transfer.tooLarge = true;
        return 0;
    }
    // The sink gets 0 when curl knows no length, or when the length is zero.
    curl_off_t announced = -1;
    transfer.curlApi->easyGetinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (!(*transfer.sink)(data, bytes, announced > 0 ? static_cast<std::uint64_t>(announced) : 0)) {
        transfer.sinkFailed = true;
        return 0;
    }
    transfer.written += bytes;
    return bytes;
}

// Called about once a second even when nothing arrives: the stall clock.
int onProgress(void *context, curl_off_t, curl_off_t now, curl_off_t, curl_off_t)
{
    auto &transfer = *static_cast<Transfer *>(context);
    if (*transfer.cancel)
        return 1;
    const auto time = Clock::now();
    // The stall clock restarts only when the count moves, so stallLimit measures time since the
    // last byte.
    if (now != transfer.lastCount) {
        transfer.lastCount = now;
        transfer.lastChange = time;
    } else if (time - transfer.lastChange >= transfer.stallLimit) {
        transfer.stalled = true;
        return 1;
    }
    // Each window of slowLimit must bring minRate × seconds bytes. With minRate 1000 and slowLimit
    // 60, a window needs 60000 bytes: 50000 fails, and 70000 starts a new window at the current
    // count.
    if (transfer.minRate > 0 && time - transfer.windowStart >= transfer.slowLimit) {
        const auto floor = transfer.minRate * static_cast<std::uint64_t>(transfer.slowLimit.count());
        if (static_cast<std::uint64_t>(std::max<curl_off_t>(now - transfer.windowCount, 0)) < floor) {
            transfer.tooSlow = true;
            return 1;
        }
        transfer.windowCount = now;
        transfer.windowStart = time;
    }
    return 0;
}

// Transport faults where a later attempt may get through.
bool retryableCode(CURLcode code)
{
    switch (code) {
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return true;
    default:
        return false;
    }
}

// Request timeout, too many requests, and the transient server errors 500 and 502 to 504.
bool retryableStatus(long status)
{
    return status == 408 || status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

} // namespace

std::optional<std::string> refusedUrl(std::string_view url, bool allowFile)
{
    // The scheme is the text before "://". Without "://", the scheme is empty and refused.
    // Comparison ignores case.
    const auto colon = url.find("://");
    const std::string_view scheme = url.substr(0, colon == std::string_view::npos ? 0 : colon);
    for (const char *allowed : {"http", "https", "ftp"}) {
        if (!scheme.empty() && equalsNoCase(scheme, allowed))
            return std::nullopt;
    }
    if (allowFile && equalsNoCase(scheme, "file"))
        return std::nullopt;
    if (scheme.empty())
        return "the URL names no scheme (http, https or ftp)";
    return "URLs of the scheme \"" + std::string(scheme) + "\" are not fetched (only http, https and ftp" +
           (equalsNoCase(scheme, "file") ? "; file needs the option for local files)" : ")");
}

std::uint64_t announcedLimit(std::uint64_t announcedSize)
{
    // Example: 1,000,000 announced gives 1,000,000 + 10,000 + 65,536 = 1,075,536 bytes.
    return announcedSize + announcedSize / 100 + kLimitSlack;
}

FetchResult fetchUrlTo(const std::string &url, const FetchSink &sink, const std::string &sinkError,
                       const std::atomic<bool> &cancel, const FetchLimits &limits, const FetchResume &resume,
                       const FetchBegin &begin)
{
    FetchResult result;
    const auto failWith = [&](std::string error) {
        result.error = std::move(error);
        return result;
    };
    // The scheme is checked before curl is loaded, so a refused URL never needs the library.
    if (const auto refused = refusedUrl(url, limits.allowFile))
        return failWith(*refused);
    std::string unloaded;
    // A null result means curl could not be loaded. unloaded then holds the reason shown to the
    // user.
    const CurlLibrary *api = curlLibrary(unloaded);
    if (!api)
        return failWith(unloaded);
    Transfer transfer{&sink,          &begin,          api, nullptr, &cancel, limits.maxBytes, limits.stallLimit,
                      limits.minRate, limits.slowLimit};
    CURL *curl = api->easyInit();
    if (!curl)
        return failWith("cannot start a transfer");
    transfer.curl = curl;
    // file is allowed only for the first URL. Redirects are held to http, https and ftp by the
    // next option.
    const std::string protocols = limits.allowFile ? "http,https,ftp,file" : "http,https,ftp";
    api->easySetopt(curl, CURLOPT_URL, url.c_str());
    api->easySetopt(curl, CURLOPT_PROTOCOLS_STR, protocols.c_str());
    api->easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    api->easySetopt(curl, CURLOPT_USERAGENT, "Garrison, Auto-Addon Client");
    api->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api->easySetopt(curl, CURLOPT_MAXREDIRS, 10L);
    // An HTTP status of 400 or more ends the transfer with CURLE_HTTP_RETURNED_ERROR, before its
    // body reaches the sink.
    api->easySetopt(curl, CURLOPT_FAILONERROR, 1L);
    api->easySetopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
    // Keeps curl from using signals for timeouts, which matters when fetching off the main thread.
    api->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Lets curl refuse early when the server announces more than maxBytes. That shows up as
    // CURLE_FILESIZE_EXCEEDED.
    if (limits.maxBytes != 0)
        api->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    api->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.stallLimit.count()));
    curl_slist *headers = nullptr;
    // An open range such as "900-" asks for everything from that offset.
    const std::string range = std::to_string(resume.from) + "-";
    if (resume.from > 0) {
        transfer.rangeFrom = resume.from;
        api->easySetopt(curl, CURLOPT_RANGE, range.c_str());
        // With If-Range, a file that changed comes back whole with 200, which the begin callback
        // sees as offset 0.
        if (!resume.validator.empty())
            headers = api->slistAppend(headers, ("If-Range: " + resume.validator).c_str());
        api->easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    api->easySetopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    api->easySetopt(curl, CURLOPT_HEADERDATA, &transfer);
    // Large blocks on a fast link: a sixteenth of the calls and writes of the 16 KB default.
    api->easySetopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    api->easySetopt(curl, CURLOPT_WRITEFUNCTION, onData);
    api->easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    api->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    api->easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Without this, curl would never call the progress callback, and the stall and rate checks
    // would not run.
    api->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    CURLcode code = api->easyPerform(curl);
    long status = 0;
    api->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    result.status = status;
    // An answer without a body still says what it is.
    if (code == CURLE_OK && !transfer.begun && !cancel && !beginAnswer(transfer)) {
        transfer.sinkFailed = true;
        code = CURLE_WRITE_ERROR;
    }
    // The header list is freed only after the handle that uses it is cleaned up.
    api->easyCleanup(curl);
    api->slistFreeAll(headers);
    // A cancel that lands after a complete transfer still counts as cancelled.
    if (code == CURLE_OK && !cancel) {
        result.ok = true;
        return result;
    }
    // Cancel and sink failures come first. A callback abort also leaves curl's code on an abort,
    // so stall and slowness must be checked before the generic codes.
    if (cancel)
        return failWith("cancelled");
    if (transfer.sinkFailed)
        return failWith(sinkError);
    // Set before the messages are chosen. Cancel and sink failures return earlier with retryable
    // false.
    result.retryable = transfer.stalled || transfer.tooSlow || retryableCode(code) ||
                       (code == CURLE_HTTP_RETURNED_ERROR && retryableStatus(status));
    if (transfer.stalled)
        return failWith("nothing received for " + std::to_string(limits.stallLimit.count()) + " seconds");
    if (transfer.tooSlow)
        return failWith("fewer than " + std::to_string(limits.minRate) + " bytes a second for " +
                        std::to_string(limits.slowLimit.count()) + " seconds");
    result.tooLarge = transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    if (result.tooLarge)
        return failWith("more than " + std::to_string(limits.maxBytes) + " bytes");
    if (code == CURLE_HTTP_RETURNED_ERROR)
        return failWith("the server answered " + std::to_string(status));
    // Also reached through the connect timeout, which reuses stallLimit.
    if (code == CURLE_OPERATION_TIMEDOUT)
        return failWith("nothing received for " + std::to_string(limits.stallLimit.count()) + " seconds");
    // A redirect to a scheme outside the redirect list ends here.
    if (code == CURLE_UNSUPPORTED_PROTOCOL)
        return failWith("a redirect led to a scheme that is not fetched (only http, https and ftp)");
    return failWith(api->easyStrerror(code));
}

} // namespace garrison
