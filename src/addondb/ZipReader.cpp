// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/ZipReader.h"

#include "addondb/ZipLayout.h"

#include "addondb/Crc32.h"
#include "addondb/ZipInflateDecoder.h"
#include "addondb/ZipLibrary.h"
#include "addondb/ZipLzmaDecoder.h"

#include <libdeflate.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace garrison {

namespace {

// Stored and deflated members up to this size are read in one call, and
// deflated ones inflated in one call by libdeflate: several times faster
// than a stream. Larger ones go through the stream.
constexpr std::uint64_t kAtOnceLimit = 64ull * 1024 * 1024;
// The size of each read from libzip, of each unpacked block handed on, and of the largest buffer
// checkStored uses.
constexpr std::size_t kBlock = 1024 * 1024;

// Loaded before any archive is open, and every call below is on an open one.
const ZipLibrary &libzip()
{
    // The outcome is cached, so this repeats no loading and yields the same table the constructor
    // checked.
    std::string why;
    return *zipLibrary(why);
}

struct Closer {
    // Lets OpenMember close a member on every return path, including the early failures of the
    // unpack functions.
    void operator()(zip_file_t *file) const { libzip().closeMember(file); }
};
using OpenMember = std::unique_ptr<zip_file_t, Closer>;

std::string quoted(const std::string &name)
{
    return "\"" + name + "\"";
}

std::string damagedText(const ZipReader::Member &member)
{
    return quoted(member.name) + " is damaged in the archive (its size or CRC-32 does not match)";
}

std::string unreadableText(const ZipReader::Member &member, const char *why)
{
    return quoted(member.name) + " cannot be read from the archive: " + why;
}

// Counts and CRCs what goes to the sink; more bytes than the directory
// states are damage, whatever follows.
class Delivery {
public:
    Delivery(const ZipReader::Member &member, const ZipReader::Sink &sink) : m_member(member), m_sink(sink) {}
    // False, with why(), when the block is too much or the sink stopped.
    bool deliver(std::vector<char> &&block)
    {
        // The total is checked before the CRC and the sink, so no byte past the stated size
        // reaches the sink. For example, with size 10 and blocks of 8 and 8, the second block
        // makes 16 and is refused.
        m_total += block.size();
        if (m_total > m_member.size) {
            m_why = damagedText(m_member);
            return false;
        }
        m_crc = updateCrc32(m_crc, block.data(), block.size());
        if (m_sink(std::move(block)))
            return true;
        m_why = quoted(m_member.name) + " was not taken";
        return false;
    }
    // Both must match. A member that ends short passes deliver() every time and is caught only
    // here.
    bool whole() const { return m_total == m_member.size && m_crc == m_member.crc; }
    const std::string &why() const { return m_why; }

private:
    const ZipReader::Member &m_member;
    const ZipReader::Sink &m_sink;
    std::uint64_t m_total = 0;
    std::uint32_t m_crc = 0;
    std::string m_why;
};

// Feeds the member's packed bytes through a stream decoder; empty when it
// came out whole, else why not.
template <typename Decoder>
std::string decodeMember(zip_file_t *file, Decoder &decoder, const ZipReader::Member &member,
                         const ZipReader::Sink &sink)
{
    using Status = typename Decoder::Status;
    Delivery delivery(member, sink);
    // packed is reused for every read. A read happens only after the decoder reports NeedInput,
    // when it no longer holds the previous bytes.
    std::vector<char> packed(kBlock);
    while (true) {
        std::vector<char> block;
        const Status status = decoder.take(block);
        if (status == Status::NeedInput) {
            const zip_int64_t read = libzip().readMember(file, packed.data(), packed.size());
            if (read < 0)
                return unreadableText(member, libzip().memberErrorText(file));
            // A read of 0 means the packed bytes are used up, so it is given as the last, letting
            // the decoder finish or report a cut stream.
            decoder.give(packed.data(), static_cast<std::size_t>(read), read == 0);
        } else if (status == Status::Output) {
            if (!delivery.deliver(std::move(block)))
                return delivery.why();
        } else if (status == Status::TooMuchMemory) {
            return quoted(member.name) + " needs more memory to unpack than Garrison allows";
        } else {
            // End and Damaged both land here; End still fails when the delivered size or CRC does
            // not match the directory.
            return status == Status::End && delivery.whole() ? std::string() : damagedText(member);
        }
    }
}

} // namespace

std::string zipMethodName(std::uint16_t method)
{
    switch (method) {
    case ZIP_CM_STORE:
        return "Store";
    case ZIP_CM_SHRINK:
        return "Shrink";
    case ZIP_CM_REDUCE_1:
    case ZIP_CM_REDUCE_2:
    case ZIP_CM_REDUCE_3:
    case ZIP_CM_REDUCE_4:
        return "Reduce";
    case ZIP_CM_IMPLODE:
        return "Implode";
    case ZIP_CM_DEFLATE:
        return "Deflate";
    case ZIP_CM_DEFLATE64:
        return "Deflate64";
    case ZIP_CM_PKWARE_IMPLODE:
        return "PKWARE Implode";
    case ZIP_CM_BZIP2:
        return "BZip2";
    case ZIP_CM_LZMA:
        return "LZMA";
    case ZIP_CM_LZMA2:
        return "LZMA2";
    case 93:
        return "Zstandard";
    case ZIP_CM_XZ:
        return "XZ";
    case ZIP_CM_JPEG:
        return "JPEG";
    case ZIP_CM_WAVPACK:
        return "WavPack";
    case ZIP_CM_PPMD:
        return "PPMd";
    default:
        return "method " + std::to_string(method);
    }
}

ZipReader::ZipReader(const std::string &path)
{
    if (std::string why; !zipLibrary(why)) {
        fail(why);
        return;
    }
    // Without O_NONBLOCK a pipe put in a zip's place would hold open() for good.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    // Anything but a regular file is refused; fstat on the opened descriptor judges what the path
    // is now.
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        fail(fd < 0 ? std::string("the archive cannot be read: ") + std::strerror(errno)
                    : std::string("it is no regular file"));
        if (fd >= 0)
            close(fd);
        return;
    }
    // pread may return fewer bytes than asked, so the loop repeats until the span is full. End of
    // file (0) or an error counts as a read that is not all there.
    const auto readAt = [fd](std::uint64_t offset, std::span<std::uint8_t> into) {
        for (std::size_t done = 0; done < into.size();) {
            const ssize_t got = pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
            if (got <= 0)
                return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    };
    // The layout is checked before libzip sees the file, so members that overlap or reach into the
    // directory are refused with that reason.
    ZipLayout layout = readZipLayout(readAt, static_cast<std::uint64_t>(info.st_size));
    if (!layout.damage.empty()) {
        fail(layout.damage);
        close(fd);
        return;
    }
    m_dataStarts = std::move(layout.dataStarts);
    m_fileSize = static_cast<std::uint64_t>(info.st_size);
    // m_file gets a descriptor of its own, since fd goes to libzip below; it serves the direct
    // reads of stored members.
    m_file = FileHandle::adopt(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    int error = 0;
    m_zip = libzip().openFd(fd, 0, &error);
    if (!m_zip) {
        // On failure the descriptor is still this code's to close.
        close(fd);
        zip_error_t why;
        libzip().errorInitWithCode(&why, error);
        failToOpen(&why);
        libzip().errorFini(&why);
        return;
    }
    readDirectory();
}

ZipReader::ZipReader(std::span<const std::uint8_t> bytes)
{
    if (std::string why; !zipLibrary(why)) {
        fail(why);
        return;
    }
    // The span is captured as a view, so the bytes must outlive the layout check. The buffer
    // source below is given freep 0, so libzip will not free them.
    const auto readAt = [bytes](std::uint64_t offset, std::span<std::uint8_t> into) {
        if (offset > bytes.size() || into.size() > bytes.size() - offset)
            return false;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
        return true;
    };
    // Only the damage verdict is kept. With no data starts and no open m_file, members of an
    // in-memory archive never qualify for canCopyStored.
    if (const auto layout = readZipLayout(readAt, bytes.size()); !layout.damage.empty()) {
        fail(layout.damage);
        return;
    }
    zip_error_t why;
    libzip().errorInit(&why);
    zip_source_t *source = libzip().bufferSource(bytes.data(), bytes.size(), 0, &why);
    if (source)
        m_zip = libzip().openSource(source, ZIP_RDONLY, &why);
    if (!m_zip) {
        // A source that failed to open as an archive is still owned here and must be freed.
        if (source)
            libzip().freeSource(source);
        failToOpen(&why);
        libzip().errorFini(&why);
        return;
    }
    libzip().errorFini(&why);
    readDirectory();
}

void ZipReader::failToOpen(zip_error_t *why)
{
    // A file that is no zip at all gets its own plain message; every other libzip code is reported
    // with libzip's text.
    fail(libzip().errorCode(why) == ZIP_ER_NOZIP
             ? std::string("it is no zip archive")
             : std::string("the archive cannot be read: ") + libzip().errorText(why));
}

void ZipReader::readDirectory()
{
    // A negative count is an error from libzip; reserve is then given 0 and the loop does not run.
    const zip_int64_t count = libzip().entryCount(m_zip, 0);
    m_members.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        libzip().statInit(&stat);
        const auto at = static_cast<zip_uint64_t>(index);
        // ZIP_FL_ENC_RAW leaves names as their stored bytes. One unreadable entry discards the
        // whole archive, so later unpack() calls return false.
        if (libzip().statIndex(m_zip, at, ZIP_FL_ENC_RAW, &stat) != 0 || !stat.name) {
            fail("the archive's list of files cannot be read");
            libzip().discard(m_zip);
            m_zip = nullptr;
            m_members.clear();
            return;
        }
        Member member;
        member.name = stat.name;
        member.size = stat.size;
        member.compressedSize = stat.comp_size;
        member.crc = stat.crc;
        member.method = stat.comp_method;
        member.encrypted = stat.encryption_method != ZIP_EM_NONE;
        member.time = stat.mtime;
        // index is libzip's entry number and, when the counts match, the position in m_dataStarts.
        // An empty list, or one of a different length, leaves dataStart unset.
        member.index = at;
        // libzip numbers the members in the directory's order.
        if (m_dataStarts.size() == static_cast<std::size_t>(count))
            member.dataStart = m_dataStarts[member.index];
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // Only entries made on Unix carry a mode in the upper 16 bits. The mask keeps the
        // permission, setuid, setgid and sticky bits; for example, 0100644 << 16 gives 0644.
        if (libzip().externalAttributes(m_zip, at, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX)
            member.unixMode = (attributes >> 16) & 07777;
        m_members.push_back(std::move(member));
    }
}

ZipReader::~ZipReader()
{
    if (m_zip)
        libzip().discard(m_zip);
}

// Returning false lets callers write return fail(...) or ok || fail(...); the latest reason
// overwrites any earlier one.
bool ZipReader::fail(std::string reason)
{
    m_failure = std::move(reason);
    return false;
}

std::string ZipReader::unpackProblem(const Member &member)
{
    if (member.encrypted)
        return quoted(member.name) + " is password-protected";
    // Stored and LZMA members are unpacked by this code itself, so libzip is asked only about the
    // other methods.
    if (member.method != ZIP_CM_STORE && member.method != ZIP_CM_LZMA && !libzip().methodSupported(member.method, 0))
        return quoted(member.name) + " is packed with " + zipMethodName(member.method) +
               ", which Garrison cannot unpack";
    return {};
}

bool ZipReader::unpack(const Member &member, const Sink &sink)
{
    if (!m_zip)
        return false;
    if (const std::string problem = unpackProblem(member); !problem.empty())
        return fail(problem);
    // For example, a 10 MiB deflated member goes at once; a 200 MiB deflated one, or any LZMA
    // member, goes through this code's decoders; bzip2, or a stored member over the limit, goes
    // through libzip's own stream.
    if ((member.method == ZIP_CM_DEFLATE || member.method == ZIP_CM_STORE) && member.size <= kAtOnceLimit &&
        member.compressedSize <= kAtOnceLimit)
        return unpackAtOnce(member, sink);
    if (member.method == ZIP_CM_LZMA || member.method == ZIP_CM_DEFLATE)
        return unpackDecoded(member, sink);
    return unpackStreamed(member, sink);
}

bool ZipReader::canCopyStored(const Member &member) const
{
    // The range is checked by subtraction so that dataStart + size cannot overflow. For example,
    // with file 1000, start 900 and size 200, 200 > 100, so it is refused.
    return m_file.isOpen() && member.method == ZIP_CM_STORE && !member.encrypted && member.dataStart &&
           member.compressedSize == member.size && *member.dataStart <= m_fileSize &&
           member.size <= m_fileSize - *member.dataStart;
}

bool ZipReader::checkStored(const Member &member, const std::function<bool()> &stop)
{
    if (!canCopyStored(member))
        return fail(damagedText(member));
    // Checks the bytes without handing them on. A member of size 0 gets an empty buffer, skips the
    // loop, and compares CRC 0 with the directory's.
    std::vector<char> block(std::min<std::uint64_t>(member.size, kBlock));
    std::uint32_t crc = 0;
    for (std::uint64_t done = 0; done < member.size;) {
        // stop is asked before each block, so a caller can end a long check between reads.
        if (stop())
            return fail(quoted(member.name) + " was not taken");
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), member.size - done));
        const std::int64_t got = m_file.readAt(*member.dataStart + done, block.data(), want);
        if (got < 0)
            return fail(unreadableText(member, std::strerror(errno)));
        // 0 means the file ended before size bytes were read.
        if (got == 0)
            return fail(damagedText(member));
        crc = updateCrc32(crc, block.data(), static_cast<std::size_t>(got));
        done += static_cast<std::uint64_t>(got);
    }
    return crc == member.crc || fail(damagedText(member));
}

bool ZipReader::unpackAtOnce(const Member &member, const Sink &sink)
{
    // ZIP_FL_COMPRESSED yields the packed bytes, so libdeflate does the inflating and libzip
    // checks no CRC; Delivery does that.
    const OpenMember file(libzip().openMember(m_zip, member.index, ZIP_FL_COMPRESSED));
    if (!file)
        return fail(unreadableText(member, libzip().archiveErrorText(m_zip)));
    std::vector<char> packed(member.compressedSize);
    std::uint64_t have = 0;
    while (have < packed.size()) {
        const zip_int64_t read = libzip().readMember(file.get(), packed.data() + have, packed.size() - have);
        // A read of 0 before compressedSize bytes means the packed data ends early.
        if (read <= 0)
            return fail(read < 0 ? unreadableText(member, libzip().memberErrorText(file.get())) : damagedText(member));
        have += static_cast<std::uint64_t>(read);
    }
    std::vector<char> data;
    if (member.method == ZIP_CM_STORE) {
        data = std::move(packed);
    } else {
        const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
            libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
        if (!inflater)
            return fail("there is not enough memory to unpack " + quoted(member.name));
        // The output buffer is exactly the stated size, so a stream that would produce more fails
        // in libdeflate instead of growing. One that produces less is trimmed, then caught by
        // whole().
        data.resize(member.size);
        std::size_t produced = 0;
        if (libdeflate_deflate_decompress(inflater.get(), packed.data(), packed.size(), data.data(), data.size(),
                                          &produced) != LIBDEFLATE_SUCCESS)
            return fail(damagedText(member));
        data.resize(produced);
    }
    Delivery delivery(member, sink);
    // The whole member goes to the sink as one block.
    if (!delivery.deliver(std::move(data)))
        return fail(delivery.why());
    return delivery.whole() || fail(damagedText(member));
}

bool ZipReader::unpackStreamed(const Member &member, const Sink &sink)
{
    // Stored bytes are read raw: the delivery checks their CRC, libzip need not do it again.
    const zip_flags_t raw = member.method == ZIP_CM_STORE ? ZIP_FL_COMPRESSED : 0;
    const OpenMember file(libzip().openMember(m_zip, member.index, raw));
    if (!file)
        return fail(unreadableText(member, libzip().archiveErrorText(m_zip)));
    Delivery delivery(member, sink);
    while (true) {
        std::vector<char> block(kBlock);
        const zip_int64_t read = libzip().readMember(file.get(), block.data(), block.size());
        if (read < 0) {
            // These codes mean the data itself is wrong and are reported as damage; any other
            // error keeps libzip's text.
            const int code = libzip().errorCode(libzip().memberError(file.get()));
            if (code == ZIP_ER_CRC || code == ZIP_ER_INCONS || code == ZIP_ER_COMPRESSED_DATA)
                return fail(damagedText(member));
            return fail(unreadableText(member, libzip().memberErrorText(file.get())));
        }
        if (read == 0)
            break;
        // Each block is shrunk to what was read. A fresh vector is made on each pass because
        // deliver() takes it by move.
        block.resize(static_cast<std::size_t>(read));
        if (!delivery.deliver(std::move(block)))
            return fail(delivery.why());
    }
    // After libzip reports the end of the data, the delivered size and CRC still have to match.
    return delivery.whole() || fail(damagedText(member));
}

bool ZipReader::unpackDecoded(const Member &member, const Sink &sink)
{
    // Packed bytes are read raw; the decoder chosen below unpacks them, and decodeMember checks
    // the result.
    const OpenMember file(libzip().openMember(m_zip, member.index, ZIP_FL_COMPRESSED));
    if (!file)
        return fail(unreadableText(member, libzip().archiveErrorText(m_zip)));
    std::string why;
    if (member.method == ZIP_CM_LZMA) {
        ZipLzmaDecoder decoder(member.size);
        why = decodeMember(file.get(), decoder, member, sink);
    } else {
        ZipInflateDecoder decoder;
        why = decodeMember(file.get(), decoder, member, sink);
    }
    return why.empty() || fail(why);
}

} // namespace garrison
