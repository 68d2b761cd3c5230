// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/CentralProtocol.h"

#include "common/ByteReader.h"
#include "common/LittleEndian.h"
#include "monitor/AutoAddonPackets.h"

#include <algorithm>

namespace garrison {

namespace {

// Text goes out as its bytes followed by a zero byte.
void appendText(std::vector<std::uint8_t> &out, const std::string &text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

} // namespace

// Exactly 8 bytes as four 16-bit fields: the protocol version, the session, a second field, and a
// check computed from the other three. A wrong check rejects the datagram.
std::optional<std::uint16_t> newsRequestSession(std::span<const std::uint8_t> datagram)
{
    const ByteReader reader(datagram);
    if (datagram.size() != 8 || reader.at<std::uint16_t>(0) != kProtocolVersion)
        return std::nullopt;
    const auto session = reader.at<std::uint16_t>(2);
    const auto high = reader.at<std::uint16_t>(4);
    const auto check = static_cast<std::uint16_t>(((session + high + kProtocolVersion) * 5) ^ 0xAAAA);
    if (reader.at<std::uint16_t>(6) != check)
        return std::nullopt;
    return session;
}

// Exactly 6 bytes: the request code, the protocol version, then the cookie that is echoed at the
// head of every answer datagram.
std::optional<std::uint16_t> browserRequestCookie(std::span<const std::uint8_t> datagram)
{
    const ByteReader reader(datagram);
    if (datagram.size() != 6 || reader.at<std::uint16_t>(0) != kBrowserListRequest ||
        reader.at<std::uint16_t>(2) != kProtocolVersion)
        return std::nullopt;
    return reader.at<std::uint16_t>(4);
}

// The session, a 16-bit zero, then the picture URL, the news text and the link, each ending in a
// zero byte.
std::vector<std::uint8_t> newsAnswer(std::uint16_t session, const NewsContent &news)
{
    std::vector<std::uint8_t> answer;
    appendLittleEndian(answer, session);
    appendLittleEndian(answer, std::uint16_t{0});
    appendText(answer, news.pictureUrl);
    appendText(answer, news.newsText);
    appendText(answer, news.link);
    return answer;
}

// Bytes from 0x80 up are kept, and the limit counts bytes rather than characters.
std::string browserName(const std::string &name)
{
    std::string clean;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F && clean.size() < kMaxBrowserName)
            clean += c;
    }
    return clean;
}

std::vector<std::vector<std::uint8_t>> browserAnswers(std::uint16_t cookie, const std::vector<BrowserEntry> &entries,
                                                      std::size_t perDatagram)
{
    std::vector<std::vector<std::uint8_t>> answers;
    // A perDatagram of 0 is treated as 1.
    const std::size_t most = std::max<std::size_t>(1, perDatagram);
    std::vector<std::uint8_t> answer;
    std::size_t inAnswer = 0;
    for (const auto &entry : entries) {
        std::vector<std::uint8_t> bytes;
        // Each entry holds the address's four bytes as they are stored in memory, then the port,
        // players, flags and the cleaned name ending in zero.
        const auto *raw = reinterpret_cast<const std::uint8_t *>(&entry.address);
        bytes.insert(bytes.end(), raw, raw + 4);
        appendLittleEndian(bytes, entry.port);
        bytes.push_back(entry.players);
        bytes.push_back(entry.flags);
        appendText(bytes, browserName(entry.name));
        // A datagram is closed only once it holds an entry, so an entry larger than
        // kMaxBrowserDatagram still goes out, alone in its own datagram.
        if (inAnswer > 0 && (inAnswer == most || answer.size() + bytes.size() > kMaxBrowserDatagram)) {
            answers.push_back(std::move(answer));
            inAnswer = 0;
        }
        if (inAnswer == 0) {
            answer.clear();
            appendLittleEndian(answer, cookie);
        }
        answer.insert(answer.end(), bytes.begin(), bytes.end());
        ++inAnswer;
    }
    // An empty entry list gives no datagrams at all.
    if (inAnswer > 0)
        answers.push_back(std::move(answer));
    return answers;
}

} // namespace garrison
