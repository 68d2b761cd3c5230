// SPDX-License-Identifier: GPL-3.0-or-later
#include "gameserver/GameServerPeer.h"

#include "monitor/QueryPackets.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <zlib.h>

namespace garrison::peers {

namespace {

// Size of the sockets answer when infoLength is 0; every field written in socketsAnswer lies below
// it.
constexpr std::size_t kRetailInfoLength = 434;

// Writes value little-endian at byte offset at; the caller keeps at + 4 within the buffer.
void put32(std::vector<std::uint8_t> &out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

void put16(std::vector<std::uint8_t> &out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Copies at most field - 1 bytes, so on the zero-filled buffer the field always ends in a NUL.
// Longer text is cut: a 300-character name keeps 255 characters.
void putText(std::vector<std::uint8_t> &out, std::size_t at, const std::string &text, std::size_t field)
{
    std::memcpy(out.data() + at, text.data(), std::min(text.size(), field - 1));
}

// True only when length and bytes match exactly.
bool matches(std::span<const std::uint8_t> datagram, std::span<const std::uint8_t> query)
{
    return std::equal(datagram.begin(), datagram.end(), query.begin(), query.end());
}

// The parts a GameSpy query asks for, read as key/value pairs as a real
// server reads them: \status\xserverquery asks for the status, \basic\\info\ for
// two parts. Keys that name no part are let be.
std::vector<std::string> gameSpySections(std::span<const std::uint8_t> datagram)
{
    // For "\basic\\info\" the loop reads key basic with an empty value, then key info, giving
    // {basic, info}. Words in value positions are never checked, so "\info\basic" yields only
    // info.
    const std::string text(datagram.begin(), datagram.end());
    std::vector<std::string> sections;
    // Without a leading backslash nothing counts as GameSpy, and handle records the datagram as
    // unknown.
    if (!text.starts_with('\\'))
        return sections;
    std::size_t at = 1;
    while (at < text.size()) {
        const std::size_t keyEnd = std::min(text.find('\\', at), text.size());
        const std::string key = text.substr(at, keyEnd - at);
        // A key with no backslash after it has no value, and the loop ends after it.
        const std::size_t valueEnd = keyEnd < text.size() ? std::min(text.find('\\', keyEnd + 1), text.size()) : keyEnd;
        if (key == "basic" || key == "info" || key == "rules" || key == "players" || key == "status")
            sections.push_back(key);
        at = valueEnd + 1;
    }
    return sections;
}

} // namespace

GameServerPeer::GameServerPeer(GameServerConfig config) : m_config(std::move(config))
{
    // Zero means game port + 1, resolved here so that config() and the fleet see the real query
    // port.
    if (m_config.queryPort == 0)
        m_config.queryPort = static_cast<std::uint16_t>(m_config.gamePort + 1);
}

GameServerPeer::~GameServerPeer()
{
    stop();
}

bool GameServerPeer::start()
{
    // Script times count from this moment, not from construction.
    m_started = std::chrono::steady_clock::now();
    const auto handler = [this](UdpPort &port, std::span<const std::uint8_t> datagram, std::uint32_t address,
                                std::uint16_t sourcePort) {
        handle(port, datagram, address, sourcePort);
    };
    m_game = std::make_unique<UdpPort>(handler);
    m_query = std::make_unique<UdpPort>(handler);
    // Both ports share one handler; handle tells them apart by the UdpPort it is passed.
    if (!m_game->create(m_config.gamePort, m_config.address) || !m_query->create(m_config.queryPort, m_config.address))
        return false;
    m_game->start();
    m_query->start();
    return true;
}

void GameServerPeer::stop()
{
    // Both threads end before either port goes: each handler looks at both.
    if (m_game)
        m_game->stop();
    if (m_query)
        m_query->stop();
    m_game.reset();
    m_query.reset();
}

double GameServerPeer::elapsedSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
}

std::uint32_t GameServerPeer::currentState() const
{
    // The last step in list order whose time has come wins, so steps are meant to be in time
    // order. With {0,14},{5,7} the state is 14 before 5 s and 7 after; before any step it is 0.
    const double now = elapsedSeconds();
    std::uint32_t state = 0;
    for (const auto &step : m_config.states) {
        if (step.atSeconds <= now)
            state = step.state;
    }
    return state;
}

std::vector<ScriptedPlayer> GameServerPeer::currentPlayers() const
{
    const double now = elapsedSeconds();
    std::vector<ScriptedPlayer> present;
    for (const auto &player : m_config.players) {
        // A player is present from joinSeconds inclusive to leaveSeconds exclusive. A negative
        // leave time means the player never leaves, and a join time equal to the leave time means
        // the player is never present.
        if (player.joinSeconds <= now && (player.leaveSeconds < 0 || player.leaveSeconds > now))
            present.push_back(player);
    }
    return present;
}

std::vector<std::string> GameServerPeer::receivedQueries() const
{
    // The lock is needed because record runs from the port handlers while tests read the list.
    std::lock_guard guard(m_lock);
    return m_queries;
}

void GameServerPeer::record(const std::string &query)
{
    std::lock_guard guard(m_lock);
    m_queries.push_back(query);
}

std::vector<std::uint8_t> GameServerPeer::socketsAnswer(bool vbs) const
{
    // Builds the retail info reply: fixed little-endian fields at fixed offsets on a zero buffer,
    // then the length and the checksum.
    std::vector<std::uint8_t> out(kRetailInfoLength, 0);
    put32(out, 24, 0xEEE191AE); // magic
    putText(out, 28, m_config.name, 256);
    put32(out, 284, m_config.version);
    put32(out, 288, m_config.requiredVersion);
    putText(out, 292, m_config.mission, 40);
    put32(out, 332, currentState());
    put32(out, 336, m_config.maxPlayers);
    put16(out, 340, m_config.password ? 1 : 0);
    put16(out, 342, m_config.gamePort);
    put32(out, 344, static_cast<std::uint32_t>(currentPlayers().size()));
    // The VBS reply differs only in this mod text.
    putText(out, 352, vbs ? "VBS" : m_config.mod, 80);
    put16(out, 432, static_cast<std::uint16_t>(m_config.equalModRequired));
    // The resize happens after the fields are written, so it cuts them off or pads with zeros;
    // infoLength 300 drops the mod text and everything after byte 300.
    if (m_config.infoLength)
        out.resize(m_config.infoLength, 0);
    // The first two bytes carry the final length, written before the checksum so that the checksum
    // covers them.
    if (out.size() >= 2)
        put16(out, 0, static_cast<std::uint16_t>(out.size()));
    if (out.size() >= 8) {
        // CRC-32 over the whole reply with bytes 4 to 7 still zero, then stored there. A reply
        // shorter than 8 bytes gets no checksum.
        const auto crc = crc32(0, out.data(), static_cast<uInt>(out.size()));
        put32(out, 4, static_cast<std::uint32_t>(crc));
    }
    return out;
}

std::vector<std::uint8_t> GameServerPeer::directPlayAnswer(std::span<const std::uint8_t> query) const
{
    // A fixed 144-byte part, plus the name in two-byte units and a two-byte zero terminator. A
    // name "ab" gives 150 bytes, with its characters at 144 and 146.
    std::vector<std::uint8_t> out(144 + 2 * (m_config.name.size() + 1), 0);
    out[1] = 0x03; // enumeration response
    // Bytes 2 and 3 of the request are echoed back, or 0 when the request is too short.
    out[2] = query.size() > 2 ? query[2] : 0;
    out[3] = query.size() > 3 ? query[3] : 0;
    out[16] = m_config.password ? 0x80 : 0;
    // The count reported is the number of present players plus two.
    put32(out, 24, static_cast<std::uint32_t>(currentPlayers().size() + 2));
    put32(out, 92, m_config.version);
    put32(out, 96, m_config.requiredVersion);
    putText(out, 100, m_config.mission, 40);
    put32(out, 140, currentState());
    for (std::size_t i = 0; i < m_config.name.size(); ++i)
        put16(out, 144 + 2 * i, static_cast<unsigned char>(m_config.name[i]));
    return out;
}

std::vector<std::string> GameServerPeer::queryAnswer(const std::vector<std::string> &sections, int queryId) const
{
    const auto players = currentPlayers();
    const auto &c = m_config;
    // Units that are never split over two datagrams: a pair, or a player's
    // four pairs, since clients read a player's fields by position.
    const auto pair = [](const std::string &key, const std::string &value) {
        return "\\" + key + "\\" + value;
    };
    std::vector<std::string> units;
    const auto add = [&](const std::string &section) {
        if (section == "basic") {
            units.insert(units.end(), {pair("gamename", c.gameName), pair("gamever", "1.99"), pair("groupid", "261")});
        } else if (section == "info") {
            units.insert(units.end(),
                         {pair("hostname", c.name), pair("hostport", std::to_string(c.gamePort)),
                          pair("mapname", c.map), pair("gametype", c.mission),
                          pair("numplayers", std::to_string(players.size())),
                          pair("maxplayers", std::to_string(c.maxPlayers)), pair("gamemode", "openplaying")});
        } else if (section == "rules") {
            units.insert(units.end(),
                         {pair("timeleft", c.timeLeft), pair("param1", c.param1), pair("param2", c.param2),
                          pair("actver", std::to_string(c.version)), pair("reqver", std::to_string(c.requiredVersion)),
                          pair("mod", c.mod), pair("equalModRequired", std::to_string(c.equalModRequired)),
                          pair("password", c.password ? "1" : "0"), pair("gstate", std::to_string(currentState())),
                          pair("impl", c.answerDirectPlay && !c.answerSockets ? "dplay" : "sockets"),
                          pair("platform", c.platform)});
        } else if (section == "players") {
            for (std::size_t i = 0; i < players.size(); ++i) {
                const auto n = std::to_string(i);
                // The team value is always empty.
                units.push_back(pair("player_" + n, players[i].name) + pair("team_" + n, "") +
                                pair("score_" + n, players[i].score) + pair("deaths_" + n, players[i].deaths));
            }
        }
    };
    // Sections are added in request order, and a repeated section repeats its units; "status"
    // expands to basic, info, rules and players.
    for (const auto &section : sections) {
        if (section == "status") {
            for (const char *part : {"basic", "info", "rules", "players"})
                add(part);
        } else {
            add(section);
        }
    }
    std::vector<std::string> fragments(1);
    for (const auto &unit : units) {
        // A unit opens a new fragment only when the current fragment already holds something and
        // would grow past fragmentSize. A unit larger than fragmentSize therefore still goes out
        // whole, in a fragment of its own.
        if (!fragments.back().empty() && fragments.back().size() + unit.size() > c.fragmentSize)
            fragments.emplace_back();
        fragments.back() += unit;
    }
    // Appended after packing, so the last fragment may exceed fragmentSize. With no units the
    // answer is one fragment holding only final and its query id.
    fragments.back() += "\\final\\";
    for (std::size_t i = 0; i < fragments.size(); ++i)
        fragments[i] += "\\queryid\\" + std::to_string(queryId) + "." + std::to_string(i + 1);
    return fragments;
}

std::vector<std::string> GameServerPeer::statusAnswer(int queryId) const
{
    return queryAnswer({"status"}, queryId);
}

void GameServerPeer::sendAnswer(const std::vector<std::string> &sections, UdpPort &endpoint, std::uint32_t address,
                                std::uint16_t port)
{
    // Every answer takes the next id from this server's counter, which starts at 1.
    const auto fragments = queryAnswer(sections, m_nextQueryId++);
    std::vector<std::size_t> order(fragments.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Ordering is applied to indices so that each fragment keeps its tagged number; with three
    // fragments, Reverse sends 3, 2, 1.
    if (m_config.order == FragmentOrder::Reverse)
        std::reverse(order.begin(), order.end());
    else if (m_config.order == FragmentOrder::Shuffle)
        std::shuffle(order.begin(), order.end(), std::mt19937(std::random_device{}()));
    for (const std::size_t i : order) {
        // Drops go by the fragment number in the queryid tag, not by send position. Dropping 1
        // under Reverse skips the fragment that would have been sent last.
        if (m_config.dropFragments.count(static_cast<int>(i + 1)))
            continue;
        endpoint.sendTo(address, port, fragments[i].data(), fragments[i].size());
    }
}

void GameServerPeer::handle(UdpPort &endpoint, std::span<const std::uint8_t> datagram, std::uint32_t address,
                            std::uint16_t port)
{
    // The game port is recognised by the identity of the UdpPort object.
    const bool onGamePort = &endpoint == m_game.get();
    const std::string where = " " + std::to_string(onGamePort ? m_config.gamePort : m_config.queryPort);
    if (onGamePort && matches(datagram, kSocketsInfoQuery)) {
        // The query is recorded before the answer flag is checked, so kinds that are not answered
        // still appear in receivedQueries.
        record("sockets" + where);
        if (m_config.answerSockets) {
            const auto answer = socketsAnswer(false);
            endpoint.sendTo(address, port, answer.data(), answer.size());
        }
    } else if (onGamePort && matches(datagram, kVbs1InfoQuery)) {
        record("vbs" + where);
        if (m_config.answerVbs) {
            const auto answer = socketsAnswer(true);
            endpoint.sendTo(address, port, answer.data(), answer.size());
        }
    } else if (onGamePort && matches(datagram, kDirectPlayEnumQuery)) {
        record("dplay" + where);
        if (m_config.answerDirectPlay) {
            const auto answer = directPlayAnswer(datagram);
            endpoint.sendTo(address, port, answer.data(), answer.size());
        }
    } else if (const auto sections = gameSpySections(datagram); !onGamePort && !sections.empty()) {
        std::string kinds;
        for (const auto &section : sections)
            kinds += (kinds.empty() ? "" : ",") + section;
        record(kinds + where);
        if (m_config.answerStatus)
            sendAnswer(sections, endpoint, address, port);
    } else {
        record("unknown" + where);
    }
}

} // namespace garrison::peers
