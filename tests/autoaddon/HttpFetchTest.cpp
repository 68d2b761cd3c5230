// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/HttpFetch.h"
#include "autoaddon/ResumingFetch.h"
#include "peers/HttpPeer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

// Failures say why, and whether trying again may help: a break of the line
// or a busy server may pass, a refusal will not.
TEST(HttpFetch, FailuresSayWhyAndWhetherToTryAgain)
{
    peers::HttpPeer http;
    const std::string body(20000, 'b');
    http.route("/whole.zip", {200, body, {}, std::string::npos, {}});
    http.route("/cut.zip", {200, body, {}, std::string::npos, {}, false, 8192});
    http.route("/loop.zip", {302, {}, http.url("/loop.zip"), std::string::npos, {}});
    http.route("/busy.zip", {503, {}, {}, std::string::npos, {}});
    const struct {
        const char *path;
        bool sinkRefuses;
        const char *error;
        bool retryable;
    } cases[] = {
        // A sink that takes no writes: the disk's failure, not the server's.
        {"/whole.zip", true, "cannot write", false},
        {"/cut.zip", false, "Transferred a partial file", true},
        {"/loop.zip", false, "Number of redirects hit maximum amount", false},
        {"/missing.zip", false, "the server answered 404", false},
        {"/busy.zip", false, "the server answered 503", true},
    };
    const std::atomic<bool> cancel{false};
    for (const auto &c : cases) {
        const auto sink = [&](const char *, std::size_t, std::uint64_t) {
            return !c.sinkRefuses;
        };
        const FetchResult result = fetchUrlTo(http.url(c.path), sink, "cannot write", cancel);
        EXPECT_FALSE(result.ok) << c.path;
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << c.path << ": " << result.error;
        EXPECT_EQ(result.retryable, c.retryable) << c.path;
    }
    // A byte every fifth of a second never stalls, but is far below the floor.
    http.route("/trickle.zip", [&] {
        auto route = peers::HttpPeer::Route{200, body, {}, std::string::npos, std::chrono::milliseconds(200)};
        route.blockSize = 1;
        return route;
    }());
    FetchLimits floor;
    floor.minRate = 100;
    floor.slowLimit = std::chrono::seconds(1);
    const FetchResult slow = fetchUrlTo(
        http.url("/trickle.zip"), [](const char *, std::size_t, std::uint64_t) { return true; }, "cannot write", cancel,
        floor);
    EXPECT_FALSE(slow.ok);
    EXPECT_EQ(slow.error, "fewer than 100 bytes a second for 1 seconds");
    EXPECT_TRUE(slow.retryable);
    std::string got;
    const auto keep = [&](const char *data, std::size_t size, std::uint64_t) {
        got.append(data, size);
        return true;
    };
    const FetchResult whole = fetchUrlTo(http.url("/whole.zip"), keep, "cannot write", cancel);
    EXPECT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(got, body);
}

// A part is asked for with the validator it must still have; the answer's
// range is read as the server sends it.
TEST(HttpFetch, APartIsAskedForWithItsValidator)
{
    peers::HttpPeer http;
    std::string body(10000, 'x');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + i % 26);
    http.route("/part.zip", {200, body, {}, std::string::npos, {}, false, std::string::npos, "\"v1\"", true});
    const std::atomic<bool> cancel{false};
    std::string got;
    FetchResponse seen;
    const auto keep = [&](const char *data, std::size_t size, std::uint64_t) {
        got.append(data, size);
        return true;
    };
    const auto begin = [&](const FetchResponse &response) {
        seen = response;
        return true;
    };
    ASSERT_TRUE(fetchUrlTo(http.url("/part.zip"), keep, "", cancel, {}, {4000, "\"v1\""}, begin).ok);
    EXPECT_EQ(seen.status, 206);
    EXPECT_EQ(seen.offset, 4000u);
    EXPECT_EQ(seen.length, 10000u);
    EXPECT_EQ(seen.validator, "\"v1\"");
    EXPECT_EQ(got, body.substr(4000));
    EXPECT_EQ(http.requestLog().back().range, "bytes=4000-");
    EXPECT_EQ(http.requestLog().back().ifRange, "\"v1\"");

    // Another validator: the whole file comes.
    got.clear();
    ASSERT_TRUE(fetchUrlTo(http.url("/part.zip"), keep, "", cancel, {}, {4000, "\"v0\""}, begin).ok);
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.offset, 0u);
    EXPECT_EQ(got, body);
}

// A weak ETag never proves two files the same: with one, the part is asked
// for on the Last-Modified date.
TEST(HttpFetch, AWeakEtagIsNeverTheValidator)
{
    peers::HttpPeer http;
    const std::string body(10000, 'w');
    const std::string date = "Tue, 01 Dec 2026 10:00:00 GMT";
    auto route =
        peers::HttpPeer::Route{200, body, {}, std::string::npos, {}, false, std::string::npos, "W/\"v1\"", true};
    route.lastModified = date;
    http.route("/weak.zip", route);
    const std::atomic<bool> cancel{false};
    FetchResponse seen;
    const auto begin = [&](const FetchResponse &response) {
        seen = response;
        return true;
    };
    const auto keep = [](const char *, std::size_t, std::uint64_t) {
        return true;
    };
    ASSERT_TRUE(fetchUrlTo(http.url("/weak.zip"), keep, "", cancel, {}, {}, begin).ok);
    EXPECT_EQ(seen.validator, date);
    ASSERT_TRUE(fetchUrlTo(http.url("/weak.zip"), keep, "", cancel, {}, {4000, seen.validator}, begin).ok);
    EXPECT_EQ(http.requestLog().back().ifRange, date);
    EXPECT_EQ(seen.status, 206);
}

// The size cap counts from the start of the file, not of the answer: a
// resumed rest that runs past the announced size is cut there.
TEST(HttpFetch, AResumedAnswerIsCutAtTheCapCountedFromTheFileStart)
{
    peers::HttpPeer http;
    http.route("/grown.zip",
               {200, std::string(10000, 'g'), {}, std::string::npos, {}, false, std::string::npos, "\"v1\"", true});
    const std::atomic<bool> cancel{false};
    std::size_t received = 0;
    const auto count = [&](const char *, std::size_t size, std::uint64_t) {
        received += size;
        return true;
    };
    FetchLimits cap;
    cap.maxBytes = 8000;
    const FetchResult result = fetchUrlTo(http.url("/grown.zip"), count, "", cancel, cap, {4000, "\"v1\""});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.tooLarge);
    EXPECT_LE(received, 4000u) << "the rest went past the cap of the whole file";
}

// A local file has no status line, yet answers a range with that part only:
// a part kept from a run that died goes on to the very bytes of the file.
TEST(HttpFetch, ALocalFileGivesThePartAskedFor)
{
    test::TempFolder folder;
    std::string body(10000, 'x');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + i * 7 % 26);
    const std::string url = "file://" + folder.write("pack.zip", body);
    FetchLimits local;
    local.allowFile = true;
    const std::atomic<bool> cancel{false};
    {
        auto first = PartialDownload::claim(folder.path(), url, 0, body.size());
        ASSERT_TRUE(first);
        bool cut = false;
        const auto sink = [&](const char *data, std::size_t size, std::uint64_t) {
            cut = size >= 4000 && first->write(data, 4000);
            return false;
        };
        const auto begin = [&](const FetchResponse &response) {
            return first->begin(response, {}) == PartialDownload::Answer::Take;
        };
        fetchUrlTo(url, sink, "", cancel, local, {}, begin);
        ASSERT_TRUE(cut);
        first->keep();
    }
    auto partial = PartialDownload::claim(folder.path(), url, 0, body.size());
    ASSERT_TRUE(partial);
    ASSERT_EQ(partial->resume().from, 4000u);
    const FetchResult result = fetchResuming(url, *partial, local, {}, cancel, {});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(partial->held(), body.size());
    partial->keep();
    EXPECT_TRUE(folder.read(partial->path().substr(folder.path().size())) == body) << "the file differs";

    // Whole already: the last byte comes again, and the file stays as it is.
    auto again = PartialDownload::claim(folder.path(), url, 0, body.size());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->resume().from, body.size() - 1);
    ASSERT_TRUE(fetchResuming(url, *again, local, {}, cancel, {}).ok);
    again->keep();
    EXPECT_TRUE(folder.read(again->path().substr(folder.path().size())) == body) << "the file differs";
}

} // namespace
