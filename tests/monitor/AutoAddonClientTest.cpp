// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/AutoAddonClient.h"
#include "autoaddon/AutoAddonPeer.h"
#include "common/ByteReader.h"
#include "common/LittleEndian.h"
#include "lang/LanguageLoader.h"
#include "monitor/AddonServerText.h"
#include "monitor/AutoAddonPackets.h"
#include "monitor/ListCache.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <future>
#include <string>
#include <vector>

using namespace garrison;

namespace {

// The only address any client here is aimed at; RecordingSender expects every datagram to go
// there.
constexpr std::uint32_t kAddonServer = 0x0600007f;
// The port the peer's announcements and chunks arrive from in these tests, and the first of the
// two ports a list request for game port 2302 is sent to.
constexpr std::uint16_t kAddonPort = 2322;

// Names what the client sent: "list PASSWORD PORT", "send-list PORT",
// "re-request N PORT".
class RecordingSender : public DatagramSender {
public:
    std::vector<std::string> sent;

    // Reads each datagram as a 16-bit version at offset 0 and a 16-bit code at offset 2. A list
    // request carries its password text from offset 4. Any code other than the list and send-list
    // codes is read as a re-request, with a 16-bit chunk number at offset 4. The destination port
    // is appended so the tests can tell which ports were tried.
    void send(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes) override
    {
        EXPECT_EQ(address, kAddonServer);
        const ByteReader reader(bytes);
        EXPECT_EQ(reader.at<std::uint16_t>(0), kProtocolVersion);
        const auto code = reader.at<std::uint16_t>(2);
        std::string name = code == kListRequest       ? "list " + reader.textAt(4)
                           : code == kSendListRequest ? "send-list"
                                                      : "re-request " + std::to_string(reader.at<std::uint16_t>(4));
        if (code == kListRequest) {
            // A list request is the 4 header bytes, the password text and one byte more, so "pw"
            // gives 7 bytes.
            EXPECT_EQ(bytes.size(), reader.textAt(4).size() + 5);
        }
        sent.push_back(name + " " + std::to_string(port));
    }

    // Returns everything recorded so far and leaves the record empty, so each expectation sees
    // only what was sent since the previous take.
    std::vector<std::string> take() { return std::exchange(sent, {}); }
};

// Builds the short announcement of code, chunk count and list id, which is 12 bytes. With
// withElapsed it builds the long form, which adds a 32-bit elapsed value and a 16-bit state;
// AnnouncementForms reads these back as 754000 and 13.
std::vector<std::uint8_t> announcement(std::uint16_t count, std::uint64_t id, bool withElapsed = false)
{
    std::vector<std::uint8_t> bytes;
    appendLittleEndian(bytes, kListAnnouncement);
    appendLittleEndian(bytes, count);
    appendLittleEndian(bytes, id);
    if (withElapsed) {
        appendLittleEndian(bytes, std::uint32_t{754000});
        appendLittleEndian(bytes, std::uint16_t{13});
    }
    return bytes;
}

// Appends numbered lines until the text reaches at least the given size, so it may overshoot by up
// to one line. The output depends only on the size, so a later call can be compared with what the
// client assembled.
std::string listOf(std::size_t bytes)
{
    std::string list;
    for (std::size_t i = 0; list.size() < bytes; ++i)
        list += "package" + std::to_string(i * 7919 % 100003) + " http://example.org/p" + std::to_string(i) + ".zip\n";
    return list;
}

class AutoAddonClientTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so folder, peer, sender and status exist before
    // client takes references to them.
    AutoAddonClientTest() : peer(makeConfig()), client(sender, status, folder.path())
    {
        client.setTarget(kAddonServer);
        client.restart();
        // Set after restart so the tests' list requests go out; ListRequestsThenNoServer clears it
        // to show that nothing is sent otherwise.
        status.addonDatabaseReady = true;
        status.password = "pw";
    }

    peers::AutoAddonConfig makeConfig()
    {
        peers::AutoAddonConfig config;
        // A list of 20,000 bytes cut into 1200-byte pieces of data gives at least the three chunks
        // that ChunksAssembleIntoTheList asserts.
        config.list = listOf(20000);
        config.chunkData = 1200;
        return config;
    }

    // The list request, the announcement, and the client's answer to it.
    void announce(std::uint32_t now = 1000)
    {
        client.requestList(2302);
        // Drops the list requests so the next take sees only the client's reply to the
        // announcement.
        sender.take();
        client.onDatagram(announcement(static_cast<std::uint16_t>(peer.chunkCount()), peer.listId()), kAddonPort, now);
    }
    void deliver(std::size_t number, std::uint32_t now) { client.onDatagram(peer.chunk(number), kAddonPort, now); }
    std::string shown()
    {
        // The path does not exist, so the expected texts are those the table holds without a
        // language file; it is loaded once for all tests.
        static const LanguageTable language = loadLanguageTable("/nonexistent/garrisonlanguage.ini");
        return addonServerText(status.snapshot(), true, language);
    }

    test::TempFolder folder;
    peers::AutoAddonPeer peer;
    RecordingSender sender;
    StatusStore status;
    AutoAddonClient client;
};

TEST_F(AutoAddonClientTest, ListRequestsThenNoServer)
{
    status.addonDatabaseReady = false;
    client.requestList(2302);
    // With the database not ready, requestList sends nothing at all.
    EXPECT_TRUE(sender.take().empty()); // only once the database is ready
    status.addonDatabaseReady = true;

    client.checkProgress(0);
    client.requestList(2302);
    // For game port 2302 the request goes to two ports, 2322 and 2342: the game port plus 20 and
    // plus 40.
    EXPECT_EQ(sender.take(), (std::vector<std::string>{"list pw 2322", "list pw 2342"}));
    client.checkProgress(2000);
    client.requestList(0);
    // At tick 2000 the expected sends repeat the 2302 pair before the pair that requestList(0)
    // produces.
    EXPECT_EQ(sender.take(),
              (std::vector<std::string>{"list pw 2322", "list pw 2342", "list pw 2254", "list pw 2274"}));
    EXPECT_EQ(shown(), "Querying");
    // By tick 4000 the client has given up: a further requestList sends nothing, and the text
    // changes from "Querying" to "No".
    client.checkProgress(4000);
    client.requestList(2302);
    EXPECT_TRUE(sender.take().empty());
    EXPECT_EQ(shown(), "No");
}

TEST_F(AutoAddonClientTest, ChunksAssembleIntoTheList)
{
    // The reverse-order, duplicate and out-of-range cases below need at least three chunks.
    ASSERT_GE(peer.chunkCount(), 3u);
    announce();
    // The announcement is answered by one send-list to the port it came from, and that port
    // becomes the client's port.
    EXPECT_EQ(sender.take(), std::vector<std::string>{"send-list 2322"});
    EXPECT_EQ(client.port(), kAddonPort);

    // In any order; a chunk whose number is out of range, a duplicate, a bad
    // CRC and a runt are ignored.
    for (std::size_t number = peer.chunkCount(); number-- > 1;)
        deliver(number, 1100);
    // Chunk 1 again, a duplicate, after chunks count-1 down to 1 have already arrived.
    deliver(1, 1100);
    auto corrupt = peer.chunk(0);
    // Flipping one bit inside the chunk makes its CRC check fail.
    corrupt[3] ^= 1;
    client.onDatagram(corrupt, kAddonPort, 1100);
    client.onDatagram(std::vector<std::uint8_t>{0, 0, 1, 2, 3}, kAddonPort, 1100);
    auto beyond = peer.chunk(0);
    // Sets the low byte of the chunk number to chunkCount, one past the last valid number.
    beyond[0] = static_cast<std::uint8_t>(peer.chunkCount());
    client.onDatagram(beyond, kAddonPort, 1100);
    // Only the count-1 genuine chunks are counted, and no list is offered until chunk 0 arrives.
    EXPECT_EQ(status.snapshot().receivedChunks, static_cast<int>(peer.chunkCount()) - 1);
    EXPECT_FALSE(status.offeredList);

    deliver(0, 1200);
    const auto record = status.snapshot();
    EXPECT_EQ(record.receivedChunks, record.expectedChunks);
    EXPECT_EQ(shown(), "Yes");
    ASSERT_TRUE(status.offeredList);
    const std::string list(status.offeredList->begin(), status.offeredList->end());
    EXPECT_EQ(list, listOf(20000));
    // Completing the list also writes it to the cache folder, under a name derived from the list
    // id.
    EXPECT_TRUE(pathExists(folder / listCacheFileName(peer.listId())));
}

TEST_F(AutoAddonClientTest, CachedListNeedsNoTransfer)
{
    announce();
    for (std::size_t number = 0; number < peer.chunkCount(); ++number)
        deliver(number, 1100);
    ASSERT_TRUE(status.offeredList);

    // A fresh client and status that share only the cache folder with the first client.
    StatusStore second;
    second.addonDatabaseReady = true;
    RecordingSender quiet;
    AutoAddonClient again(quiet, second, folder.path());
    again.setTarget(kAddonServer);
    again.restart();
    again.onDatagram(announcement(static_cast<std::uint16_t>(peer.chunkCount()), peer.listId()), kAddonPort, 50);
    // A cached list id is answered from the file: no send-list and no chunk requests, yet the list
    // is offered with every chunk counted.
    EXPECT_TRUE(quiet.sent.empty());
    ASSERT_TRUE(second.offeredList);
    EXPECT_EQ(*second.offeredList, *status.offeredList);
    EXPECT_EQ(second.record.receivedChunks, second.record.expectedChunks);
}

TEST_F(AutoAddonClientTest, DamagedOrForeignCacheIsFetchedAgain)
{
    const std::string cache = folder / listCacheFileName(peer.listId());
    // Writes a valid cache through writeListCache, reads its bytes back, spoils them in the way
    // chosen by how, and writes them over the file.
    const auto damage = [&](int how) {
        ListChunks chunks;
        chunks.reset(peer.chunkCount());
        for (std::size_t number = 0; number < peer.chunkCount(); ++number)
            chunks.store(peer.chunk(number));
        // how 3: planted by another server that announced the same list id.
        const ListSource source = how == 3   ? ListSource{0x0700007f, kAddonPort}
                                  : how == 4 ? ListSource{kAddonServer, 2342}
                                             : ListSource{kAddonServer, kAddonPort};
        ASSERT_TRUE(writeListCache(cache, chunks, source));
        auto bytes = folder.read(listCacheFileName(peer.listId()));
        if (how == 0)
            bytes.resize(bytes.size() - 10); // cut short
        else if (how == 1)
            bytes[12] ^= 0x40; // a chunk fails its CRC
        else if (how == 2)
            bytes[0] = static_cast<char>(bytes[0] + 1); // another chunk count
        else if (how == 5)
            bytes.resize(bytes.size() - 6); // says not where it came from
        folder.write(listCacheFileName(peer.listId()), bytes);
    };
    for (int how = 0; how < 6; ++how) {
        damage(how);
        // restart drops the previous round's transfer so each round begins at the announcement.
        // The status is left as it is, and no round delivers any chunks.
        client.restart();
        announce();
        EXPECT_EQ(sender.take(), std::vector<std::string>{"send-list 2322"}) << how;
        // Each rejected cache is deleted and the whole list is requested again.
        EXPECT_FALSE(pathExists(cache)) << how;
        EXPECT_FALSE(status.offeredList) << how;
        EXPECT_EQ(status.snapshot().receivedChunks, 0) << how;
    }
}

TEST_F(AutoAddonClientTest, LostChunksAreReRequestedTwiceThenTimeOut)
{
    announce(1000);
    sender.take();
    // Only chunk 1 arrives, at tick 1500; the silence is measured from then.
    deliver(1, 1500);
    client.checkProgress(5500); // 4000 ms of silence is not yet more than 4000
    EXPECT_TRUE(sender.take().empty());
    // One millisecond later every missing chunk is requested, in number order, from the announcing
    // port.
    client.checkProgress(5501);
    std::vector<std::string> wanted;
    for (std::size_t number = 0; number < peer.chunkCount(); ++number) {
        if (number != 1)
            wanted.push_back("re-request " + std::to_string(number) + " 2322");
    }
    EXPECT_EQ(sender.take(), wanted);
    deliver(0, 6000);
    // This is 4001 ms after chunk 0 came at 6000, so the second round asks again for every chunk
    // except 0 and 1.
    client.checkProgress(10001);
    wanted.erase(wanted.begin());
    EXPECT_EQ(sender.take(), wanted);
    // Two chunks are held, and the percentage uses integer division: with 10 chunks it would be
    // 2*100/10, giving "20%".
    EXPECT_EQ(shown(), std::to_string(2 * 100 / peer.chunkCount()) + "%");
    // No third round is sent; after two rounds the transfer ends in "Timeout".
    client.checkProgress(16000);
    EXPECT_TRUE(sender.take().empty());
    EXPECT_EQ(shown(), "Timeout");
    // Late chunks do not bring it back.
    for (std::size_t number = 0; number < peer.chunkCount(); ++number)
        deliver(number, 16100);
    client.checkProgress(18000);
    EXPECT_EQ(shown(), "Timeout");
}

// Tells whether the status lock was held at any send, asking from another
// thread (a mutex may not be tried by the thread that holds it).
class LockProbe : public DatagramSender {
public:
    explicit LockProbe(StatusStore &status) : m_status(status) {}
    std::size_t sent = 0;
    // Once any send finds the lock held, this stays true.
    bool lockHeld = false;

    void send(std::uint32_t, std::uint16_t, std::span<const std::uint8_t>) override
    {
        ++sent;
        // get() waits for the probe thread, so the lock is tried while send is still running on
        // the calling thread.
        lockHeld = lockHeld || std::async(std::launch::async, [this] {
                                   if (!m_status.lock.try_lock())
                                       return true;
                                   m_status.lock.unlock();
                                   return false;
                               }).get();
    }

private:
    StatusStore &m_status;
};

TEST_F(AutoAddonClientTest, AHugeSpoofedAnnouncementSendsFewReRequests)
{
    LockProbe probe(status);
    // A second client on the fixture's status, so shown() reports this client's state.
    AutoAddonClient target(probe, status, folder.path());
    target.setTarget(kAddonServer);
    target.restart();
    // Twelve bytes claiming 65,535 chunks, and not one chunk after them.
    target.onDatagram(announcement(65535, 0x1234), kAddonPort, 1000);
    // Forgets the send that answered the announcement and counts only re-requests.
    probe.sent = 0;
    // 591 calls, one every 100 ms from tick 1000 to tick 60000.
    for (std::uint32_t now = 1000; now <= 60000; now += 100)
        target.checkProgress(now);
    EXPECT_GT(probe.sent, 0u);
    // At most two rounds, each capped at kMaxReRequestsPerRound requests, however many chunks the
    // announcement claims.
    EXPECT_LE(probe.sent, 2u * AutoAddonClient::kMaxReRequestsPerRound);
    // No datagram went out while the status lock was held.
    EXPECT_FALSE(probe.lockHeld);
    EXPECT_EQ(shown(), "Timeout");
}

TEST_F(AutoAddonClientTest, AnnouncementForms)
{
    client.requestList(2302);
    // The answer comes from 2342, the second port asked. elapsedStart records tick 5000, when the
    // long announcement arrived.
    client.onDatagram(announcement(7, 0xABC, true), 2342, 5000);
    auto record = status.snapshot();
    EXPECT_TRUE(record.elapsedKnown);
    EXPECT_EQ(record.elapsedBase, 754000u);
    EXPECT_EQ(record.elapsedState, 13);
    EXPECT_EQ(record.elapsedStart, 5000u);
    EXPECT_EQ(record.expectedChunks, 7);

    // The other port answering as well changes nothing.
    client.onDatagram(announcement(3, 0xDEF), kAddonPort, 6000);
    // The first announcement fixes the port; the later one from 2322 is ignored.
    EXPECT_EQ(client.port(), 2342);
    EXPECT_EQ(status.snapshot().expectedChunks, 7);

    client.restart();
    status.clear();
    client.onDatagram(announcement(7, 0xABC), 2342, 7000);
    // A short announcement leaves the elapsed clock unknown.
    EXPECT_FALSE(status.snapshot().elapsedKnown);

    // 3 of 7 chunks.
    status.record.receivedChunks = 3;
    // 3*100/7 is 42 in integer division, so the text is "42%".
    EXPECT_EQ(shown(), "42%");
}

TEST_F(AutoAddonClientTest, PasswordRefused)
{
    client.requestList(2302);
    // This four-byte datagram is taken as the server refusing the password.
    client.onDatagram(std::vector<std::uint8_t>{0x01, 0x80, 0x55, 0x66}, kAddonPort, 1000);
    EXPECT_EQ(shown(), "Psw fail");
    client.onDatagram(std::vector<std::uint8_t>{0x01, 0x80, 0x55}, kAddonPort, 1000); // wrong length: not a refusal
    client.checkProgress(9000);
    client.requestList(2302);
    // Later list requests still go to both ports, and the refusal text stays.
    EXPECT_EQ(sender.take(), (std::vector<std::string>{"list pw 2322", "list pw 2342"}));
    EXPECT_EQ(shown(), "Psw fail");
}

TEST_F(AutoAddonClientTest, HugeAnnouncedListIsRefused)
{
    // A list that claims more than the cap is never allocated.
    ListChunks chunks;
    chunks.reset(1);
    std::vector<std::uint8_t> chunk;
    // The chunk is a 16-bit number, a 32-bit size the list claims, the compressed data, and a
    // CRC-32 of all the bytes before it.
    appendLittleEndian(chunk, std::uint16_t{0});
    appendLittleEndian(chunk, std::uint32_t{0xFFFFFFF0});
    chunk.insert(chunk.end(), {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    // zlib's crc32, started from 0 over every preceding byte, is appended little-endian.
    appendLittleEndian(chunk, static_cast<std::uint32_t>(crc32(0, chunk.data(), static_cast<uInt>(chunk.size()))));
    // The chunk itself is well formed, so store accepts it; the claimed size is refused only by
    // assemble.
    ASSERT_TRUE(chunks.store(chunk));
    EXPECT_FALSE(chunks.assemble());
}

TEST(ListCache, SweepDeletesOldHexCachesOnly)
{
    test::TempFolder folder;
    // Takes "now" from a freshly written file's modification time, so the ages below follow the
    // file system's own clock.
    const FileTime now = *fileModificationTime(folder.write("probe", ""));
    // A day in FileTime units: 86,400 seconds of 100-nanosecond ticks.
    const FileTime day = 864000000000ull;
    // Only files with a hex name and a .tmp extension, in any case, are deleted, and only when
    // older than seven days; a file exactly seven days old is kept.
    const struct {
        const char *name;
        FileTime age;
        bool kept;
    } cases[] = {
        {"5a17ff.tmp", 8 * day, false}, {"5A17FF.TMP", 8 * day, false}, {"5a17fe.tmp", 6 * day, true},
        {"notes.tmp", 8 * day, true},   {"5a17.txt", 8 * day, true},    {".tmp", 8 * day, true},
        {"5a17fd.tmp", 7 * day, true},
    };
    for (const auto &c : cases)
        setFileModificationTime(folder.write(c.name, "x"), now - c.age);
    sweepListCaches(folder.path(), now);
    for (const auto &c : cases)
        EXPECT_EQ(pathExists(folder / c.name), c.kept) << c.name;
}

} // namespace
