// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/GameSpyAnswer.h"

#include "common/TextCompare.h"
#include "monitor/GameSpyPairReader.h"

#include <optional>

namespace garrison {

namespace {

// Reads the decimal digits at the start of text and stops at the first other character, so "16abc"
// gives 16 and "" or "abc" gives 0. Once the value passes 1000000000, no further digits are read.
int leadingDigits(const std::string &text)
{
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > 1000000000)
            break;
    }
    return static_cast<int>(value);
}

std::string maxPlayersText(const std::string &value)
{
    // The answer's figure is lowered by two and held at zero or above, so "18" gives "16" and "1"
    // gives "0".
    const int players = leadingDigits(value) - 2;
    return std::to_string(players < 0 ? 0 : players);
}

// Keys whose value is kept as it is; they match only in this spelling.
struct TextKey {
    std::string_view key;
    std::string ServerStatus::*field;
};

// These keys are compared exactly, so "MapName" matches none of them, while equalmodrequired below
// is matched without regard to case.
constexpr TextKey kTextKeys[] = {
    {"gamename", &ServerStatus::gameName}, {"mapname", &ServerStatus::map},   {"mod", &ServerStatus::mod},
    {"timeleft", &ServerStatus::timeLeft}, {"param1", &ServerStatus::param1}, {"param2", &ServerStatus::param2},
    {"platform", &ServerStatus::platform},
};

// Returns a pointer to the record's member for a known key by way of its member pointer, or
// nullptr for any other key.
std::string *textField(const std::string &key, ServerStatus &record)
{
    for (const auto &known : kTextKeys) {
        if (key == known.key)
            return &(record.*known.field);
    }
    return nullptr;
}

} // namespace

void applyGameSpyAnswer(std::string_view answer, ServerStatus &record)
{
    // Only the player list is emptied first; a text field that a new answer lacks keeps its
    // earlier value.
    record.playerList.clear();
    // The answer starts with a backslash, so dropping its first character leaves the reader at
    // "gamename\value\..."; an empty answer stays empty.
    GameSpyPairReader reader(answer.empty() ? answer : answer.substr(1));
    for (;;) {
        const auto key = reader.next();
        if (!key || *key == "final")
            return;
        const auto value = reader.next();
        if (!value)
            return;
        if (key->starts_with("player_")) {
            PlayerEntry player{*value, {}, {}};
            std::optional<std::string> fields[3];
            for (auto &field : fields) {
                // Each player entry is followed by three more key and value pairs; each key is
                // read and dropped, and the second and third values become the score and the
                // deaths.
                if (!reader.next() || !(field = reader.next()))
                    return; // a player cut short is dropped and reading stops
            }
            player.score = *fields[1];
            player.deaths = *fields[2];
            record.playerList.push_back(std::move(player));
        } else if (auto *field = textField(*key, record)) {
            *field = *value;
        } else if (*key == "maxplayers") {
            record.maxPlayers = maxPlayersText(*value);
        } else if (equalsNoCase(*key, "equalmodrequired")) {
            // The value becomes a number from its leading digits, so "1x" gives 1.
            record.equalModRequired = leadingDigits(*value);
        }
    }
}

} // namespace garrison
