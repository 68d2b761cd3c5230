// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/SurveyedServer.h"

#include "monitor/GameSpyPairReader.h"
#include "monitor/InfoAnswer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>

namespace garrison {

namespace {

// More than any server holds; a hostile answer numbers no more.
constexpr std::size_t kMaxRoster = 256;

// A server names itself: no control character may reach a terminal or a row.
std::string cleanText(std::string_view text)
{
    // Cuts to the reader's byte limit first and then drops bytes below 0x20 and 0x7F. Bytes from
    // 0x80 up are kept.
    std::string clean;
    for (const char c : text.substr(0, GameSpyPairReader::kMaxTextBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F)
            clean += c;
    }
    return clean;
}

std::uint32_t number(const std::string &text)
{
    std::uint32_t value = 0;
    // A failed parse leaves 0. Leading digits are taken and the rest is ignored, so "12abc" gives
    // 12.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::int32_t signedNumber(const std::string &text)
{
    std::int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string versionText(std::uint32_t version)
{
    std::string minor = std::to_string(version % 100);
    // Two decimal places. For example, 199 gives "1.99", 105 gives "1.05" and 7 gives "0.07".
    return std::to_string(version / 100) + "." + (minor.size() < 2 ? "0" : "") + minor;
}

} // namespace

void SurveyedServer::takeStatusAnswer(std::string_view answer)
{
    // Only the keys a row shows are kept; the first of each counts.
    enum Key { GameName, MapName, Mod, NumPlayers, MaxPlayers, HostName, GameType, GameVer, GState, Password, Keys };
    // The entries follow the enum order, so an index into kKeys is also a Key and a slot in
    // values.
    static constexpr std::array<std::string_view, Keys> kKeys = {"gamename",   "mapname",  "mod",      "numplayers",
                                                                 "maxplayers", "hostname", "gametype", "gamever",
                                                                 "gstate",     "password"};
    std::array<std::optional<std::string>, Keys> values;
    // player_N, score_N and deaths_N come in any order and any fragment: joined by N.
    std::map<std::uint32_t, SurveyedPlayer> byNumber;
    const auto playerField = [&](std::string_view key, std::string_view prefix) -> SurveyedPlayer * {
        // A key counts only as prefix followed by digits alone; "player_" or "player_1x" is not a
        // player field. Once kMaxRoster numbers are held, a new number is refused, but the numbers
        // already held still take fields.
        if (!key.starts_with(prefix))
            return nullptr;
        std::uint32_t number = 0;
        const auto digits = key.substr(prefix.size());
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
            (byNumber.size() >= kMaxRoster && !byNumber.contains(number)))
            return nullptr;
        return &byNumber[number];
    };
    // The first character of a non-empty answer is skipped before pairs are read.
    GameSpyPairReader reader(answer.empty() ? answer : answer.substr(1));
    for (;;) {
        const auto key = reader.next();
        // Reading stops at the "final" key, at a missing key, or at a key with no value.
        const auto value = key && *key != "final" ? reader.next() : std::nullopt;
        if (!value)
            break;
        // Player prefixes are tried before the known keys.
        if (SurveyedPlayer *player = playerField(*key, "player_")) {
            player->name = cleanText(*value);
        } else if (SurveyedPlayer *scored = playerField(*key, "score_")) {
            scored->score = signedNumber(*value);
        } else if (SurveyedPlayer *killed = playerField(*key, "deaths_")) {
            killed->deaths = signedNumber(*value);
        } else if (const auto known = std::find(kKeys.begin(), kKeys.end(), *key); known != kKeys.end()) {
            auto &slot = values[static_cast<std::size_t>(known - kKeys.begin())];
            // The first value of each known key wins; later duplicates are ignored.
            if (!slot)
                slot = cleanText(*value);
        }
    }
    roster.clear();
    for (auto &[number, player] : byNumber) {
        // Entries that only got a score or deaths, with no name, are dropped. The rest follow
        // std::map's ascending order of numbers.
        if (!player.name.empty())
            roster.push_back(std::move(player));
    }
    const auto value = [&](Key key) {
        return values[key].value_or(std::string());
    };
    answered = true;
    gameName = value(GameName);
    map = value(MapName);
    mods = value(Mod);
    // numplayers is used when it was sent, even if it is non-numeric (giving 0). Otherwise the
    // roster size is used.
    players = values[NumPlayers] ? number(value(NumPlayers)) : static_cast<std::uint32_t>(roster.size());
    const std::uint32_t slots = number(value(MaxPlayers));
    // For example, 34 slots show as 32, and any figure of 2 or less shows as 0.
    maxPlayers = slots > 2 ? slots - 2 : 0;
    // Once takeInfoAnswer has run, the info answer's name, mission, version, state and password
    // are kept.
    if (infoTaken)
        return;
    name = value(HostName);
    mission = value(GameType);
    version = value(GameVer);
    state = number(value(GState));
    password = value(Password) == "1";
}

void SurveyedServer::takeInfoAnswer(std::span<const std::uint8_t> datagram)
{
    // An empty text or a version of 0 keeps the earlier value. State and password are always
    // overwritten.
    const InfoAnswer info = parseSocketsInfoAnswer(datagram);
    answered = true;
    infoTaken = true;
    if (!info.description.empty())
        name = cleanText(info.description);
    if (!info.mission.empty())
        mission = cleanText(info.mission);
    if (info.version != 0)
        version = versionText(info.version);
    state = info.gameState;
    password = info.passwordRequired;
}

} // namespace garrison
