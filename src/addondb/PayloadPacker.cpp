// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/PayloadPacker.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace garrison {

namespace {

// The least the output buffer grows by on each deflate call.
constexpr std::size_t kOutputStep = 64 * 1024;

} // namespace

std::optional<std::vector<std::uint8_t>> PayloadPacker::packAtOnce(std::span<const std::uint8_t> payload)
{
    // compressBound is the worst case, so one compress2 call always has room; length then holds
    // the size it really made.
    uLongf length = compressBound(static_cast<uLong>(payload.size()));
    std::vector<std::uint8_t> packed(length);
    if (compress2(packed.data(), &length, payload.data(), static_cast<uLong>(payload.size()), kLevel) != Z_OK)
        return std::nullopt;
    packed.resize(length);
    return packed;
}

PayloadPacker::PayloadPacker()
{
    // The same stream compress2 starts.
    m_started = deflateInit(&m_stream, kLevel) == Z_OK;
    m_streamOk = m_started;
    if (m_started)
        m_thread = std::thread([this] { run(); });
}

PayloadPacker::~PayloadPacker()
{
    // Drops what is still queued so the destructor does not wait for packing; deflateEnd runs only
    // after the thread is joined, as the stream is the thread's own.
    stop(false);
    if (m_started)
        deflateEnd(&m_stream);
}

void PayloadPacker::feed(std::vector<std::uint8_t> piece)
{
    {
        std::lock_guard guard(m_lock);
        // Pieces after stop or after a zlib error are ignored; m_fed keeps every byte queued so
        // pack() can compare it with the payload.
        if (m_closing || m_dropping || !m_streamOk)
            return;
        m_fed.insert(m_fed.end(), piece.begin(), piece.end());
        m_queue.push_back(std::move(piece));
    }
    m_changed.notify_all();
}

void PayloadPacker::stop(bool finishQueued)
{
    {
        std::lock_guard guard(m_lock);
        m_closing = true;
        m_dropping = m_dropping || !finishQueued;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void PayloadPacker::run()
{
    std::unique_lock guard(m_lock);
    while (true) {
        // When closing with pieces left, the loop keeps packing them and returns only once the
        // queue is empty.
        m_changed.wait(guard, [&] { return m_closing || m_dropping || !m_queue.empty(); });
        if (m_dropping || m_queue.empty())
            return;
        const std::vector<std::uint8_t> piece = std::move(m_queue.front());
        m_queue.pop_front();
        // The lock is let go while deflating so that feed() is not held up.
        guard.unlock();
        const bool packed = deflateMore(piece, Z_NO_FLUSH);
        guard.lock();
        if (!packed) {
            m_streamOk = false;
            return;
        }
    }
}

bool PayloadPacker::deflateMore(std::span<const std::uint8_t> input, int flush)
{
    // zlib counts in 32 bits; a payload's length is stored in 32 bits too.
    m_stream.next_in = const_cast<Bytef *>(input.data());
    m_stream.avail_in = static_cast<uInt>(input.size());
    while (true) {
        const std::size_t used = m_packed.size();
        // Grows by a quarter of the input still waiting, but at least 64 KiB: with 1 MiB waiting,
        // 256 KiB.
        m_packed.resize(used + std::max(kOutputStep, static_cast<std::size_t>(m_stream.avail_in) / 4));
        m_stream.next_out = m_packed.data() + used;
        m_stream.avail_out = static_cast<uInt>(m_packed.size() - used);
        const int result = deflate(&m_stream, flush);
        m_packed.resize(m_packed.size() - m_stream.avail_out);
        if (result == Z_STREAM_END)
            return true;
        // Z_BUF_ERROR only means no progress was possible; the loop gives more room and tries
        // again.
        if (result != Z_OK && result != Z_BUF_ERROR)
            return false;
        // Without Z_FINISH, done once all input is taken and output room was left over.
        if (flush == Z_NO_FLUSH && m_stream.avail_in == 0 && m_stream.avail_out > 0)
            return true;
    }
}

std::optional<std::vector<std::uint8_t>> PayloadPacker::pack(std::span<const std::uint8_t> payload)
{
    stop(true);
    m_packedAhead = 0;
    const std::size_t fed = m_fed.size();
    const bool fits =
        m_streamOk && fed > 0 && fed <= payload.size() && std::memcmp(m_fed.data(), payload.data(), fed) == 0;
    m_fed = {};
    // Spent even on success, so a second pack() goes to packAtOnce.
    m_streamOk = false; // spent
    if (fits && deflateMore(payload.subspan(fed), Z_FINISH)) {
        m_packedAhead = fed;
        return std::exchange(m_packed, {});
    }
    return packAtOnce(payload);
}

} // namespace garrison
