// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/AutoAddonClient.h"

#include "common/ByteReader.h"
#include "common/LittleEndian.h"
#include "monitor/AutoAddonPackets.h"
#include "monitor/ListCache.h"
#include "platform/FileSystem.h"

namespace garrison {

namespace {

// Every request starts with the protocol version and then the request code, each a little-endian
// 16-bit word; callers append any argument after these four bytes.
std::vector<std::uint8_t> request(std::uint16_t code)
{
    std::vector<std::uint8_t> bytes;
    appendLittleEndian(bytes, kProtocolVersion);
    appendLittleEndian(bytes, code);
    return bytes;
}

} // namespace

AutoAddonClient::AutoAddonClient(DatagramSender &sender, StatusStore &status, std::string cacheFolder, Fetch fetch)
    : m_sender(sender), m_status(status), m_cacheFolder(std::move(cacheFolder)), m_fetch(fetch)
{
}

// Clears the offered list under the status lock, so the previous server's list is not shown
// against the new target; the generation is what recordIsOurs later compares with the store's.
void AutoAddonClient::setTarget(std::uint32_t serverAddress, std::uint32_t generation)
{
    m_serverAddress = serverAddress;
    m_generation = generation;
    std::lock_guard guard(m_status.lock);
    m_status.offeredList.reset();
}

// Port 0 makes requestList ask again and makes checkProgress judge list requests; an empty chunk
// set means onDatagram takes no chunk until a new announcement arrives.
void AutoAddonClient::restart(std::uint32_t generation)
{
    m_generation = generation;
    m_port = 0;
    m_attempts = 0;
    m_chunks.reset(0);
}

void AutoAddonClient::send(std::uint16_t port, std::span<const std::uint8_t> bytes)
{
    m_sender.send(m_serverAddress, port, bytes);
}

// Called on each poll. While no port is known, m_attempts counts list requests; once an
// announcement has arrived it counts re-request rounds, since onAnnouncement resets it to 0.
void AutoAddonClient::checkProgress(std::uint32_t now)
{
    {
        std::lock_guard guard(m_status.lock);
        if (!recordIsOurs())
            return;
        ServerStatus &record = m_status.record;
        // No announcement yet: after kMaxListAttempts (2) unanswered requests the server counts as
        // absent; before that, requestList keeps asking.
        if (m_port == 0) {
            if (m_attempts == kMaxListAttempts)
                record.addonServerState = AddonServerState::Absent;
            return;
        }
        // Two re-request rounds have passed without the list becoming whole.
        if (m_attempts == kMaxListAttempts) {
            record.addonServerState = AddonServerState::TimedOut;
            return;
        }
        // Re-requests go out only during a transfer with chunks missing, after more than 4000 ms
        // without a chunk, and at least 1000 ms after the last round. Unsigned subtraction keeps
        // these differences right across a wrap of the tick.
        if (record.addonServerState != AddonServerState::Transferring || m_chunks.complete() ||
            now - m_lastChunkTime <= kReRequestSilenceMs || now - m_lastReRequestRound < kReRequestRoundGapMs)
            return;
    }
    // Sent without the lock, and a round at most kMaxReRequestsPerRound: a
    // spoofed announcement of 65,535 chunks must not turn us into a flood.
    int sent = 0;
    // Missing chunks are asked for lowest number first. With more than 128 missing, the rest wait
    // for the next round, and since the second round ends in TimedOut, at most 256 are ever
    // re-requested.
    for (std::size_t number = 0; number < m_chunks.expected() && sent < kMaxReRequestsPerRound; ++number) {
        if (m_chunks.has(number))
            continue;
        auto reRequest = request(kChunkReRequest);
        // The chunk number follows the request header as a 16-bit word; expected() comes from the
        // 16-bit announced count, so the cast loses nothing.
        appendLittleEndian(reRequest, static_cast<std::uint16_t>(number));
        send(m_port, reRequest);
        ++sent;
    }
    // Restarts the silence clock and counts the round: the second round sets m_attempts to 2, and
    // the next checkProgress then reports TimedOut.
    m_lastChunkTime = now;
    m_lastReRequestRound = now;
    ++m_attempts;
}

// Does nothing before the add-on database is ready, once a port is known, or after two attempts.
// The password is copied under the lock because it lives in the shared store.
void AutoAddonClient::requestList(std::uint16_t gamePort)
{
    std::vector<std::uint8_t> listRequest = request(kListRequest);
    {
        std::lock_guard guard(m_status.lock);
        if (!recordIsOurs() || !m_status.addonDatabaseReady || m_port != 0 || m_attempts >= kMaxListAttempts)
            return;
        listRequest.insert(listRequest.end(), m_status.password.begin(), m_status.password.end());
    }
    // The password is followed by a NUL, so an empty password still sends the terminator.
    listRequest.push_back(0);
    // With a known game port, the request goes to game port + 20 and game port + 40, each sum cast
    // to 16 bits; without one, each of the four default ports is tried.
    if (gamePort != 0) {
        for (const std::uint16_t offset : kAddonPortOffsets)
            send(static_cast<std::uint16_t>(gamePort + offset), listRequest);
    } else {
        for (const std::uint16_t port : kDefaultAddonPorts)
            send(port, listRequest);
    }
    // One attempt per call, however many ports were asked.
    ++m_attempts;
}

void AutoAddonClient::onDatagram(std::span<const std::uint8_t> datagram, std::uint16_t sourcePort, std::uint32_t now)
{
    const std::uint16_t first = ByteReader(datagram).at<std::uint16_t>(0);
    // Announcements and refusals are recognised by code and exact length (12 or 18, and 4).
    // Anything else from the answering port whose first word is below the chunk count is a chunk
    // numbered by that word.
    if (first == kListAnnouncement &&
        (datagram.size() == kShortAnnouncementLength || datagram.size() == kLongAnnouncementLength))
        onAnnouncement(datagram, sourcePort, now);
    else if (first == kPasswordRefused && datagram.size() == kPasswordRefusedLength)
        onPasswordRefused(sourcePort);
    else if (m_port != 0 && sourcePort == m_port && first < m_chunks.expected())
        onChunk(datagram, now);
}

void AutoAddonClient::onAnnouncement(std::span<const std::uint8_t> datagram, std::uint16_t sourcePort,
                                     std::uint32_t now)
{
    // The second request port answering too.
    if (m_port != 0)
        return;
    // Announcement layout: code at offset 0, chunk count at 2, an eight-byte list id at 4, and in
    // the long form a 32-bit elapsed base at 12 and a 16-bit state at 16.
    const ByteReader reader(datagram);
    const std::uint16_t count = reader.at<std::uint16_t>(2);
    // Set before the lock and the generation check, so a second announcement from the other
    // request port is ignored even when the record has moved to another generation.
    m_port = sourcePort;
    m_attempts = 0;
    m_listId = reader.at<std::uint64_t>(4);
    m_chunks.reset(count);
    {
        std::lock_guard guard(m_status.lock);
        if (!recordIsOurs())
            return;
        ServerStatus &record = m_status.record;
        record.addonServerState = AddonServerState::Transferring;
        record.expectedChunks = count;
        record.receivedChunks = 0;
        if (datagram.size() == kLongAnnouncementLength) {
            record.elapsedBase = reader.at<std::uint32_t>(12);
            record.elapsedState = reader.at<std::uint16_t>(16);
            record.elapsedStart = now;
            record.elapsedKnown = true;
        }
    }
    // The port stays set, so requestList stops asking; the empty chunk set makes onDatagram take
    // no chunk.
    if (m_fetch == Fetch::AnnouncementOnly) {
        // Nothing more is wanted: no chunk is stored, none re-requested.
        m_chunks.reset(0);
        return;
    }
    // A cached list needs no network; otherwise one whole-list request is sent, and checkProgress
    // re-requests the gaps.
    if (!takeListFromCache())
        requestWholeList(now);
}

bool AutoAddonClient::takeListFromCache()
{
    const std::string path = cachePath();
    if (!pathExists(path))
        return false;
    // A cache that is damaged or does not unpack is thrown away and the list
    // fetched again, never trusted.
    std::optional<std::vector<std::uint8_t>> list;
    if (readListCache(path, m_chunks, {m_serverAddress, m_port}))
        list = m_chunks.assemble();
    if (!list) {
        deleteFile(path);
        // Emptied to the announced count, so the network fetch starts with no chunk from the
        // discarded file.
        m_chunks.reset(m_chunks.expected());
        return false;
    }
    publish(std::move(list));
    return true;
}

void AutoAddonClient::requestWholeList(std::uint32_t now)
{
    // Setting m_lastChunkTime here makes the 4000 ms silence count from the request rather than
    // from an old time.
    send(m_port, request(kSendListRequest));
    m_lastChunkTime = now;
}

void AutoAddonClient::onPasswordRefused(std::uint16_t sourcePort)
{
    // Taking the port stops further list requests; checkProgress then leaves PasswordRefused in
    // place because the state is not Transferring.
    m_port = sourcePort;
    m_attempts = 0;
    std::lock_guard guard(m_status.lock);
    if (recordIsOurs())
        m_status.record.addonServerState = AddonServerState::PasswordRefused;
}

void AutoAddonClient::onChunk(std::span<const std::uint8_t> datagram, std::uint32_t now)
{
    // Any datagram taken as a chunk restarts the silence clock, even one that store declines.
    m_lastChunkTime = now;
    // When store declines the datagram the received count is unchanged, so nothing is published.
    if (!m_chunks.store(datagram))
        return;
    std::optional<std::vector<std::uint8_t>> list;
    if (m_chunks.complete()) {
        // The cache is written from the same complete chunk set that assemble then reads, under
        // the list id's file name.
        writeListCache(cachePath(), m_chunks, {m_serverAddress, m_port});
        list = m_chunks.assemble();
    }
    publish(std::move(list));
}

void AutoAddonClient::publish(std::optional<std::vector<std::uint8_t>> list)
{
    // Together, so a reader that sees every chunk in also sees the list.
    std::lock_guard guard(m_status.lock);
    if (!recordIsOurs())
        return;
    // receivedChunks is what addonServerText turns into the percentage.
    m_status.record.receivedChunks = static_cast<int>(m_chunks.received());
    if (list)
        m_status.offeredList = std::move(list);
}

// The folder ends with "/" or is empty, so the file name is simply appended.
std::string AutoAddonClient::cachePath() const
{
    return m_cacheFolder + listCacheFileName(m_listId);
}

} // namespace garrison
