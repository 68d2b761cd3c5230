// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/ResumingFetch.h"

#include <thread>

namespace garrison {

namespace {

// The pause sleeps in slices no longer than this, so a cancel is noticed within about 50 ms.
constexpr std::chrono::milliseconds kCancelCheck{50};

// False when cancelled during the pause.
bool pauseFor(std::chrono::milliseconds pause, const std::atomic<bool> &cancel)
{
    // cancel is checked before each slice, and the last slice is cut to the time still left.
    const auto until = std::chrono::steady_clock::now() + pause;
    while (!cancel) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kCancelCheck, until - now));
    }
    return false;
}

} // namespace

RetryPauses defaultRetryPauses()
{
    using namespace std::chrono_literals;
    // Five pauses give up to six tries in a row that do not move the part on.
    return {1s, 2s, 4s, 8s, 16s};
}

FetchResult fetchResuming(const std::string &url, PartialDownload &partial, const FetchLimits &limits,
                          const RetryPauses &pauses, const std::atomic<bool> &cancel, const ResumingFetchEvents &events)
{
    const auto told = [&] {
        if (events.held)
            events.held(partial.held());
    };
    // Reset whenever a try leaves more held than the position it asked from.
    int failures = 0; // tries in a row that did not move the part on
    while (true) {
        const FetchResume asked = partial.resume();
        const std::uint64_t before = asked.from;
        PartialDownload::Answer answer = PartialDownload::Answer::Take;
        const auto begin = [&](const FetchResponse &response) {
            answer = partial.begin(response, asked);
            told();
            return answer == PartialDownload::Answer::Take;
        };
        const auto sink = [&](const char *data, std::size_t size, std::uint64_t) {
            if (!partial.write(data, size))
                return false;
            told();
            return true;
        };
        FetchResult result = fetchUrlTo(url, sink, "cannot write " + partial.path(), cancel, limits, asked, begin);
        // Success or a cancel returns at once, with whatever fetchUrlTo reported.
        if (result.ok || cancel)
            return result;
        if (answer == PartialDownload::Answer::Failed) {
            result.error = partial.refusal();
            return result;
        }
        // The part is no part of the file any more: it starts again at once.
        const bool startAgain = answer == PartialDownload::Answer::Mismatch || (result.status == 416 && asked.from > 0);
        if (startAgain) {
            if (answer != PartialDownload::Answer::Mismatch)
                partial.restart();
            told();
            result.retryable = true;
            result.error = answer == PartialDownload::Answer::Mismatch ? partial.refusal()
                                                                       : "the server has no such part any more";
        }
        if (!result.retryable)
            return result;
        if (partial.held() > before)
            failures = 0;
        // With the default pauses, failures 0 to 4 wait 1, 2, 4, 8 and 16 s, and at 5 it stops
        // with "gave up after 6 tries". With no pauses it stops after the first failure and adds
        // no such text.
        if (static_cast<std::size_t>(failures) >= pauses.size()) {
            if (failures > 0)
                result.error += " (gave up after " + std::to_string(failures + 1) + " tries)";
            return result;
        }
        RetryNotice notice;
        notice.retry = ++failures;
        notice.retries = static_cast<int>(pauses.size());
        notice.why = result.error;
        // failures has just been incremented, so the first try again waits pauses[0].
        notice.pause = startAgain ? std::chrono::milliseconds(0) : pauses[static_cast<std::size_t>(failures - 1)];
        notice.from = partial.resume().from;
        if (events.retrying)
            events.retrying(notice);
        if (!pauseFor(notice.pause, cancel)) {
            result.error = "cancelled";
            return result;
        }
    }
}

} // namespace garrison
