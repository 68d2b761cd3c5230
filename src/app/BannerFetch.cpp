// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BannerFetch.h"

#include "autoaddon/HttpFetch.h"

namespace garrison {

BannerFetch::BannerFetch(const std::string &url)
{
    // The thread captures this, which stays valid because the destructor joins it; it is started
    // in the body, after every member has been built.
    m_thread = std::thread([this, url] {
        std::vector<std::uint8_t> bytes;
        // Each block is appended and true keeps the transfer going; the size cap is applied by the
        // fetch through limits.maxBytes.
        const auto keep = [&](const char *data, std::size_t size, std::uint64_t) {
            bytes.insert(bytes.end(), data, data + size);
            return true;
        };
        FetchLimits limits;
        limits.maxBytes = kMaxBytes;
        FetchResult result = fetchUrlTo(url, keep, {}, m_cancel, limits);
        // An oversized banner gets its own message: 8 MiB / 1024 / 1024 gives "larger than 8 MiB".
        if (result.tooLarge)
            result.error = "the banner is larger than " + std::to_string(kMaxBytes / 1024 / 1024) + " MiB";
        else if (result.ok && bytes.empty())
            result.error = "the banner is empty";
        // Bytes, error and the ended flag are set under one lock, so a reader that sees ended()
        // true also sees the final bytes and error.
        std::lock_guard guard(m_lock);
        if (result.ok)
            m_bytes = std::move(bytes);
        m_error = result.error;
        m_ended = true;
    });
}

BannerFetch::~BannerFetch()
{
    // Cancel is set before the join, so the join waits only until the transfer notices it between
    // blocks.
    m_cancel = true;
    m_thread.join();
}

bool BannerFetch::ended() const
{
    std::lock_guard guard(m_lock);
    return m_ended;
}

std::vector<std::uint8_t> BannerFetch::takeBytes()
{
    std::lock_guard guard(m_lock);
    // The bytes are moved out, so the picture is handed over once rather than copied.
    return std::move(m_bytes);
}

std::string BannerFetch::error() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

} // namespace garrison
