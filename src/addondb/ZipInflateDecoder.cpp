// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/ZipInflateDecoder.h"

#include <zlib.h>

namespace garrison {

struct ZipInflateDecoder::Stream {
    z_stream zlib{};
    bool open = false;
    ~Stream()
    {
        if (open)
            inflateEnd(&zlib);
    }
};

ZipInflateDecoder::ZipInflateDecoder() : m_stream(std::make_unique<Stream>())
{
    // Raw deflate: a zip member has no zlib header or trailer.
    const int started = inflateInit2(&m_stream->zlib, -MAX_WBITS);
    m_stream->open = started == Z_OK;
    if (!m_stream->open)
        m_state = started == Z_MEM_ERROR ? Status::TooMuchMemory : Status::Damaged;
}

ZipInflateDecoder::~ZipInflateDecoder() = default;

void ZipInflateDecoder::give(const char *data, std::size_t size, bool last)
{
    m_last = last;
    m_stream->zlib.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    m_stream->zlib.avail_in = static_cast<uInt>(size);
}

ZipInflateDecoder::Status ZipInflateDecoder::take(std::vector<char> &out)
{
    out.clear();
    if (m_state != Status::NeedInput)
        return m_state;
    out.resize(kBlock);
    z_stream &zlib = m_stream->zlib;
    zlib.next_out = reinterpret_cast<Bytef *>(out.data());
    zlib.avail_out = static_cast<uInt>(out.size());
    int result = Z_OK;
    // With the last bytes given, inflate is asked even without input: it may still hold the end.
    while (zlib.avail_out > 0 && result == Z_OK && (zlib.avail_in > 0 || m_last))
        result = inflate(&zlib, Z_NO_FLUSH);
    out.resize(out.size() - zlib.avail_out);
    if (result == Z_STREAM_END)
        m_state = Status::End;
    else if (result == Z_MEM_ERROR)
        m_state = Status::TooMuchMemory;
    // Z_BUF_ERROR after the last bytes: the stream was cut short.
    else if (result != Z_OK && (result != Z_BUF_ERROR || m_last))
        m_state = Status::Damaged;
    if (m_state != Status::NeedInput)
        return out.empty() ? m_state : Status::Output;
    return out.empty() ? Status::NeedInput : Status::Output;
}

} // namespace garrison
