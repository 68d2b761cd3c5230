// SPDX-License-Identifier: GPL-3.0-or-later
#include "aaserver/ServerRequest.h"

#include "common/ByteReader.h"
#include "common/LittleEndian.h"
#include "monitor/AutoAddonPackets.h"

namespace garrison {

ServerRequest parseServerRequest(std::span<const std::uint8_t> datagram)
{
    ServerRequest request;
    const ByteReader reader(datagram);
    // Anything shorter than the 4-byte header, or of another version, stays Unknown.
    if (datagram.size() < 4 || reader.at<std::uint16_t>(0) != kProtocolVersion)
        return request;
    const auto code = reader.at<std::uint16_t>(2);
    if (code == kListRequest && datagram.size() >= 5) {
        request.kind = ServerRequest::Kind::List;
        // A list request needs at least one byte after the header; its password is the text read
        // from offset 4.
        request.password = reader.textAt(4);
    } else if (code == kSendListRequest && datagram.size() == 4) {
        request.kind = ServerRequest::Kind::SendList;
    } else if (code == kChunkReRequest && datagram.size() == 6) {
        request.kind = ServerRequest::Kind::ReRequest;
        request.chunk = reader.at<std::uint16_t>(4);
    }
    return request;
}

std::vector<std::uint8_t> listAnnouncement(std::size_t chunkCount, std::uint64_t listId,
                                           std::optional<std::pair<std::uint32_t, std::uint16_t>> elapsedAndState)
{
    std::vector<std::uint8_t> answer;
    appendLittleEndian(answer, kListAnnouncement);
    // The count is 16 bits wide, the same width as the chunk numbers ServedList writes.
    appendLittleEndian(answer, static_cast<std::uint16_t>(chunkCount));
    appendLittleEndian(answer, listId);
    // Without the game server's state, the answer ends after the id and is 6 bytes shorter.
    if (elapsedAndState) {
        appendLittleEndian(answer, elapsedAndState->first);
        appendLittleEndian(answer, elapsedAndState->second);
    }
    return answer;
}

std::vector<std::uint8_t> passwordRefusal()
{
    std::vector<std::uint8_t> answer;
    appendLittleEndian(answer, kPasswordRefused);
    // A refusal is the code followed by a zero 16-bit field.
    appendLittleEndian(answer, std::uint16_t{0});
    return answer;
}

} // namespace garrison
