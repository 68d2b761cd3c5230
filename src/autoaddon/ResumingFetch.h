// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "autoaddon/HttpFetch.h"
#include "autoaddon/PartialDownload.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace garrison {

// The pauses before each try again after a break, growing; one try more
// than there are pauses. A try that moved the part on starts them again.
using RetryPauses = std::vector<std::chrono::milliseconds>;
RetryPauses defaultRetryPauses();

struct RetryNotice {
    int retry = 0; // 1 for the first try again
    int retries = 0;
    std::string why;
    std::chrono::milliseconds pause{0};
    std::uint64_t from = 0; // bytes held, asked again from there
};

struct ResumingFetchEvents {
    std::function<void(std::uint64_t held)> held; // after every block, and when the part starts again
    std::function<void(const RetryNotice &)> retrying;
};

// Fetches url onto the part: from where it ends when the server can say the
// file is the same, else whole; after a break (reset, time-out, early close,
// a busy server) it pauses and tries again from what it has. The part is
// left as it is for the caller to keep, install or discard.
FetchResult fetchResuming(const std::string &url, PartialDownload &partial, const FetchLimits &limits,
                          const RetryPauses &pauses, const std::atomic<bool> &cancel,
                          const ResumingFetchEvents &events);

} // namespace garrison
