// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/CentralAnswers.h"
#include "monitor/CentralServerClient.h"

#include <gtest/gtest.h>

#include <string>

using namespace garrison;

namespace {

// Copies every character, NULs included.
std::vector<std::uint8_t> bytes(const std::string &text)
{
    return {text.begin(), text.end()};
}

// A literal with its NULs, without the one that ends it.
template <std::size_t N>
std::string raw(const char (&text)[N])
{
    return std::string(text, N - 1);
}

TEST(CentralAnswers, News)
{
    // Picture, text and link follow the first four bytes, separated by NULs. The flag is true only
    // for a link ending in .ozp in either of the cases shown; a bare "ozp" does not count. A
    // missing final NUL is tolerated, and a datagram of only two bytes gives an empty answer.
    const struct {
        std::string datagram;
        NewsAnswer news;
    } cases[] = {
        {raw("\x01\x02xxpic\0text\0http://x/up.ozp\0"), {"pic", "text", "http://x/up.ozp", true}},
        {raw("\x01\x02xxpic\0text\0http://x/UP.OZP"), {"pic", "text", "http://x/UP.OZP", true}},
        {raw("\x01\x02xx\0\0http://x/page.html\0"), {"", "", "http://x/page.html", false}},
        {raw("\x01\x02xxpic\0tex"), {"pic", "tex", "", false}},
        {raw("\x01\x02"), {}},
        {raw("\x01\x02xx\0\0ozp\0"), {"", "", "ozp", false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseNewsAnswer(bytes(c.datagram)), c.news) << c.datagram;
}

TEST(CentralAnswers, BrowserEntries)
{
    const std::string a("\x0a\x00\x00\x01\xfe\x08\x00\x01"
                        "Alpha\0",
                        14);
    const std::string b("\x0a\x00\x00\x02\xfe\x08\x01\x00"
                        "Bravo\0",
                        14);
    std::vector<BrowserEntry> list;
    std::unordered_set<std::uint64_t> seen;
    // Two header bytes come first, then entries of eight fixed bytes and a NUL-ended name. The
    // repeat of a is dropped through seen.
    appendBrowserEntries(bytes("\x34\x12" + a + b + a), list, seen);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].port, 2302);
    EXPECT_EQ(list[0].flags, 1);
    EXPECT_EQ(list[1].name, "Bravo");
    // The address bytes are read little-endian: 0a 00 00 02 gives 0x0200000a.
    EXPECT_EQ(list[1].address, 0x0200000au);

    // Entries already listed from an earlier datagram are not repeated; a
    // cut-off entry ends the list, its name running to the end.
    const std::string c("\x0a\x00\x00\x03\xfe\x08\x00\x00"
                        "Char",
                        12);
    std::vector<BrowserEntry> next;
    // b is already in seen, so only c is added.
    appendBrowserEntries(bytes("\x34\x12" + b + c), next, seen);
    ASSERT_EQ(next.size(), 1u);
    list.push_back(next[0]);
    EXPECT_EQ(list[2].name, "Char");
    // An entry of seven bytes, short of the eight fixed ones, adds nothing.
    appendBrowserEntries(bytes("\x34\x12" + raw("\x0a\x00\x00\x04\xfe\x08\x00")), list, seen);
    EXPECT_EQ(list.size(), 3u);
}

// A hostile central server sends ever more entries: the list stops at its cap.
TEST(CentralAnswers, TheBrowserListHasACap)
{
    std::vector<BrowserEntry> list;
    std::unordered_set<std::uint64_t> seen;
    std::uint32_t address = 1;
    // 1100 datagrams of 10 entries give 11,000 distinct addresses, counting up from 1.
    for (int datagram = 0; datagram < 1100; ++datagram) {
        std::string answer("\x34\x12", 2);
        for (int i = 0; i < 10; ++i, ++address)
            answer += std::string(reinterpret_cast<const char *>(&address), 4) + raw("\xfe\x08\x00\x00x\0");
        appendBrowserEntries(bytes(answer), list, seen);
    }
    EXPECT_EQ(list.size(), kMaxBrowserEntries);
    // Addresses count up from 1, so the last entry kept carries the cap itself.
    EXPECT_EQ(list.back().address, kMaxBrowserEntries);
}

// Throws away everything the client sends.
struct NullSender : DatagramSender {
    void send(std::uint32_t, std::uint16_t, std::span<const std::uint8_t>) override {}
};

TEST(CentralServerClient, HearsOnlyTheCentralServerItAsked)
{
    constexpr std::uint32_t kCentral = 0x0a00007f, kGameServer = 0x0b00007f;
    NullSender sender;
    StatusStore status;
    CentralServerClient client(sender, status);
    client.requestNews(kCentral, 48124, 0x00120034); // session id 0x0034
    const auto upgrade = bytes(raw("\x34\x00xxpic\0Upgrade\0http://evil/garrison.ozp\0"));
    // Right port but wrong address: ignored.
    client.onDatagram(upgrade, kGameServer, 48124);
    // Right address but wrong port: ignored.
    client.onDatagram(upgrade, kCentral, 2302);
    EXPECT_EQ(status.newsAnswers, 0u);
    EXPECT_EQ(status.news, NewsAnswer{});
    // It starts with the session id's two bytes, little-endian, and comes from the address and
    // port asked, so it is accepted.
    client.onDatagram(bytes(raw("\x34\x00xxpic\0News\0http://x/page.html\0")), kCentral, 48124);
    EXPECT_EQ(status.newsAnswers, 1u);
    EXPECT_EQ(status.news, (NewsAnswer{"pic", "News", "http://x/page.html", false}));
    // A second answer with the same id, even from the right place, replaces nothing.
    client.onDatagram(upgrade, kCentral, 48124);
    EXPECT_EQ(status.newsAnswers, 1u);
    EXPECT_EQ(status.news, (NewsAnswer{"pic", "News", "http://x/page.html", false}));
}

} // namespace
