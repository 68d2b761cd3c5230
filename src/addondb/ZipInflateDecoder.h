// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace garrison {

// Unpacks a deflated zip member as a stream, block by block, for members
// too large to inflate in one call. The reader checks size and CRC itself,
// so nothing is checked twice here.
class ZipInflateDecoder {
public:
    enum class Status { NeedInput, Output, End, Damaged, TooMuchMemory };

    ZipInflateDecoder();
    ~ZipInflateDecoder();
    ZipInflateDecoder(const ZipInflateDecoder &) = delete;
    ZipInflateDecoder &operator=(const ZipInflateDecoder &) = delete;

    // Packed bytes, valid until take() asks for more; last: nothing follows.
    void give(const char *data, std::size_t size, bool last);
    // Unpacks up to one block into out (resized to what it holds).
    Status take(std::vector<char> &out);

private:
    static constexpr std::size_t kBlock = 1024 * 1024;

    struct Stream;
    std::unique_ptr<Stream> m_stream;
    Status m_state = Status::NeedInput;
    bool m_last = false;
};

} // namespace garrison
