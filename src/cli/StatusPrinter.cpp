// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/StatusPrinter.h"

#include "common/DisplayText.h"
#include "common/DisplayWidth.h"
#include "common/GameCodePage.h"
#include "monitor/AddonServerText.h"
#include "monitor/GameStates.h"

#include <iomanip>

namespace garrison::cli {

namespace {

// Maps the enum to the fixed label used by both the JSON and the printed form; any value other
// than the three named ones comes out as "unknown".
std::string implementationText(Implementation implementation)
{
    switch (implementation) {
    case Implementation::DirectPlay:
        return "DirectPlay";
    case Implementation::Sockets:
        return "Sockets";
    case Implementation::Vbs1:
        return "VBS1";
    default:
        return "unknown";
    }
}

// Converts from the game's code page to UTF-8 without removing control characters; this form feeds
// only the JSON record.
std::string utf8(const std::string &text)
{
    return gameTextToUtf8(text);
}

// For the printed form: converted to UTF-8 and then stripped of control characters, because a
// peer's text goes straight to the terminal.
std::string shown(const std::string &text)
{
    return terminalText(gameTextToUtf8(text));
}

} // namespace

// Keys come out in the order written here because ordered_json keeps insertion order. Counts and
// flags stay JSON numbers and booleans. The language texts pass through displayText because a
// translation may be stored in UTF-8 or in the code page.
nlohmann::ordered_json statusJson(const ServerStatus &s, const LanguageTable &language,
                                  std::optional<std::size_t> listBytes)
{
    // Always present, as an empty array when the server sent no player list, so a reader never has
    // to test for the key.
    nlohmann::ordered_json players = nlohmann::ordered_json::array();
    for (const auto &player : s.playerList)
        players.push_back(
            {{"name", utf8(player.name)}, {"score", utf8(player.score)}, {"deaths", utf8(player.deaths)}});
    // addon_server.list_bytes becomes JSON null until the package list has arrived, and the state
    // is written as its plain integer value.
    return {
        {"description", utf8(s.description)},
        {"mission", utf8(s.mission)},
        {"players", s.players},
        {"version", s.version},
        {"required_version", s.requiredVersion},
        {"game_state", s.gameState},
        {"game_state_text", displayText(gameStateText(s.gameState, language))},
        {"port", s.port},
        {"mod", utf8(s.mod)},
        {"equal_mod_required", s.equalModRequired},
        {"ping", s.ping},
        {"password_required", s.passwordRequired},
        {"implementation", implementationText(s.implementation)},
        {"game_name", utf8(s.gameName)},
        {"map", utf8(s.map)},
        {"max_players", utf8(s.maxPlayers)},
        {"time_left", utf8(s.timeLeft)},
        {"param1", utf8(s.param1)},
        {"param2", utf8(s.param2)},
        {"platform", utf8(s.platform)},
        {"player_list", players},
        {"addon_server",
         {{"state", static_cast<int>(s.addonServerState)},
          {"state_text", displayText(addonServerText(s, true, language))},
          {"expected_chunks", s.expectedChunks},
          {"received_chunks", s.receivedChunks},
          {"list_bytes", listBytes ? nlohmann::ordered_json(*listBytes) : nlohmann::ordered_json()}}},
    };
}

// Labels are padded to 18 columns with setw, which counts bytes; this lines up only because every
// label is ASCII.
void printStatus(std::ostream &out, const ServerStatus &s, const LanguageTable &language,
                 std::optional<std::size_t> listBytes)
{
    const auto line = [&](const char *label, const std::string &value) {
        out << std::left << std::setw(18) << label << value << "\n";
    };
    line("Description", shown(s.description));
    line("Mission", shown(s.mission));
    line("Map", shown(s.map));
    line("Game", shown(s.gameName));
    line("Game state", std::to_string(s.gameState) + " (" + displayText(gameStateText(s.gameState, language)) + ")");
    line("Time left", shown(s.timeLeft));
    // For example, 3 players with maxPlayers "16" prints "3/16"; an empty maxPlayers prints just
    // "3".
    line("Players", std::to_string(s.players) + (s.maxPlayers.empty() ? "" : "/" + shown(s.maxPlayers)));
    line("Version", std::to_string(s.version) + " (required " + std::to_string(s.requiredVersion) + ")");
    line("Implementation", implementationText(s.implementation));
    line("Port", std::to_string(s.port));
    line("Ping", std::to_string(s.ping) + " ms");
    line("Password", s.passwordRequired ? "required" : "none");
    line("Platform", shown(s.platform));
    line("Mods", shown(s.mod));
    line("Equal mods", s.equalModRequired ? "required" : "not required");
    // Shown only when param1 is set; param2 follows even when empty, giving for example "x, ".
    if (!s.param1.empty())
        line("Params", shown(s.param1) + ", " + shown(s.param2));
    // For example "... (2 of 5 chunks, list of 1024 bytes)"; without listBytes the part after the
    // chunk count is dropped.
    line("Auto-Addon", displayText(addonServerText(s, true, language)) + " (" + std::to_string(s.receivedChunks) +
                           " of " + std::to_string(s.expectedChunks) + " chunks" +
                           (listBytes ? ", list of " + std::to_string(*listBytes) + " bytes" : std::string()) + ")");
    // With no players the table is left out entirely, header included.
    if (s.playerList.empty())
        return;
    // The header widths of 24, 7 and 8 must match the widths used for each row below, or the
    // columns drift apart.
    out << "\n"
        << std::left << std::setw(24) << "Player" << std::right << std::setw(7) << "Score" << std::setw(8) << "Deaths"
        << "\n";
    for (const auto &player : s.playerList) {
        // By columns, not bytes: a name in Cyrillic or with an umlaut takes fewer columns than bytes.
        out << padToWidth(shown(player.name), 24) << std::right << std::setw(7) << shown(player.score) << std::setw(8)
            << shown(player.deaths) << "\n";
    }
}

} // namespace garrison::cli
