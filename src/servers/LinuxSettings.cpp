// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/LinuxSettings.h"

#include "common/WordSplit.h"
#include "monitor/MasterGameKeys.h"
#include "platform/LineFile.h"
#include "platform/WholeFile.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace garrison {

namespace {

// Per-game keys are written as "master_key_" followed by the game, and the game part is the map
// key.
constexpr std::string_view kGameMasterKey = "master_key_";

// The key of a "key = value" line; empty for comments and other lines.
std::string keyOf(std::string_view line)
{
    line = trimWordSeparators(line);
    const auto equals = line.find('=');
    // Trimming comes first, so indented comments are recognised too; a line without '=' has no
    // key.
    if (line.empty() || line.front() == '#' || equals == std::string_view::npos)
        return {};
    // The key is the trimmed text before the first '='; " runner = wine # x" gives "runner".
    return std::string(trimWordSeparators(line.substr(0, equals)));
}

// Where a comment starts after the value: a "#" after white space.
std::size_t commentAt(std::string_view line)
{
    // This is only called on lines keyOf accepted, so an '=' exists. "a = b#c" keeps "b#c" as the
    // value, while "a = b #c" cuts at the '#'.
    for (std::size_t at = line.find('=') + 1; at < line.size(); ++at) {
        if (line[at] == '#' && (line[at - 1] == ' ' || line[at - 1] == '\t'))
            return at;
    }
    return std::string_view::npos;
}

std::string valueOf(std::string_view line)
{
    // The value runs from the first '=' to the comment; "a = b=c # n" gives "b=c".
    const std::size_t start = line.find('=') + 1;
    const std::size_t comment = commentAt(line);
    return std::string(trimWordSeparators(
        line.substr(start, comment == std::string_view::npos ? std::string_view::npos : comment - start)));
}

// A whole number within the bounds, else the fallback.
int numberOf(const std::string &text, int low, int high, int fallback)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number within the bounds; "3x", " 3" and "12" for
    // parallel_downloads (high 8) all give the fallback.
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high ? value : fallback;
}

// Keys of later versions, written into a file only when they differ from their defaults.
const std::map<std::string, std::string> &laterDefaults()
{
    static const std::map<std::string, std::string> defaults = {{"master_hosts", ""},
                                                                {"master_key", ""},
                                                                {"parallel_downloads", "3"},
                                                                {"download_stall_seconds", "30"},
                                                                {"download_min_rate", "1024"},
                                                                {"survey_seconds", "120"},
                                                                {"watch_minutes", "5"},
                                                                {"watch_players", "0"},
                                                                {"language", ""}};
    return defaults;
}

} // namespace

LinuxSettings LinuxSettings::load(const std::string &path)
{
    LinuxSettings settings;
    // Lines are taken in order, so a key repeated further down overrides its earlier line.
    for (const auto &line : readLines(path)) {
        const std::string key = keyOf(line);
        if (key == "runner")
            settings.runner = valueOf(line);
        else if (key == "wine_prefix")
            settings.winePrefix = valueOf(line);
        else if (key == "code_page" && !valueOf(line).empty())
            settings.codePage = valueOf(line);
        else if (key == "central_host")
            settings.centralHost = valueOf(line);
        else if (key == "master_hosts")
            settings.masterHosts = valueOf(line);
        else if (key == "master_key")
            settings.masterKey = valueOf(line);
        else if (key.starts_with(kGameMasterKey) && key.size() > kGameMasterKey.size())
            settings.gameMasterKeys[key.substr(kGameMasterKey.size())] = valueOf(line);
        else if (key == "parallel_downloads")
            settings.parallelDownloads = numberOf(valueOf(line), 1, 8, LinuxSettings{}.parallelDownloads);
        else if (key == "download_stall_seconds")
            settings.downloadStallSeconds = numberOf(valueOf(line), 5, 3600, LinuxSettings{}.downloadStallSeconds);
        else if (key == "download_min_rate")
            settings.downloadMinRate = numberOf(valueOf(line), 0, 1 << 30, LinuxSettings{}.downloadMinRate);
        else if (key == "survey_seconds")
            settings.surveySeconds = numberOf(valueOf(line), 10, 3600, LinuxSettings{}.surveySeconds);
        else if (key == "watch_minutes")
            settings.watchMinutes = numberOf(valueOf(line), 0, 1440, LinuxSettings{}.watchMinutes);
        else if (key == "language")
            settings.language = valueOf(line);
        else if (key == "watch_players")
            settings.watchPlayers = numberOf(valueOf(line), 0, 256, LinuxSettings{}.watchPlayers);
    }
    return settings;
}

std::string LinuxSettings::masterKeyFor(const std::string &game) const
{
    // The order is this game's own non-empty key, then the global master_key, then the built-in
    // key for the game.
    if (const auto own = gameMasterKeys.find(game); own != gameMasterKeys.end() && !own->second.empty())
        return own->second;
    return masterKey.empty() ? std::string(builtInGameKey(game)) : masterKey;
}

Failure LinuxSettings::save(const LinuxSettings &settings, const std::string &path)
{
    // Every known key with its current value; each one is erased once it has been written, and the
    // rest are appended at the end.
    std::map<std::string, std::string> values = {
        {"runner", settings.runner},
        {"wine_prefix", settings.winePrefix},
        {"code_page", settings.codePage},
        {"central_host", settings.centralHost},
        {"master_hosts", settings.masterHosts},
        {"master_key", settings.masterKey},
        {"parallel_downloads", std::to_string(settings.parallelDownloads)},
        {"download_stall_seconds", std::to_string(settings.downloadStallSeconds)},
        {"download_min_rate", std::to_string(settings.downloadMinRate)},
        {"survey_seconds", std::to_string(settings.surveySeconds)},
        {"watch_minutes", std::to_string(settings.watchMinutes)},
        {"watch_players", std::to_string(settings.watchPlayers)},
        {"language", settings.language}};
    // A per-game key with an empty value still rewrites a line already in the file; it is only
    // kept from being appended.
    for (const auto &[game, key] : settings.gameMasterKeys)
        values[std::string(kGameMasterKey) + game] = key;
    const auto lines = readLines(path);
    // The last line of a key is the one load() takes: that one is rewritten.
    std::map<std::string, std::size_t> last;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only the last index of each key survives, because later lines overwrite earlier ones.
        if (values.contains(keyOf(lines[i])))
            last[keyOf(lines[i])] = i;
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string key = keyOf(lines[i]);
        const auto known = values.find(key);
        // Unknown keys, comments and earlier duplicates of a known key are copied unchanged.
        if (known == values.end() || last[key] != i) {
            text += lines[i] + "\n";
            continue;
        }
        const std::size_t comment = commentAt(lines[i]);
        text += key + " = " + known->second;
        // A trailing comment on the rewritten line is kept after the new value.
        text += comment == std::string::npos ? "\n" : " " + lines[i].substr(comment) + "\n";
        // Erasing the key keeps the append loop below from adding it a second time.
        values.erase(known);
    }
    // Keys not found in the file are appended in alphabetical map order. A later key equal to its
    // default is skipped; runner and the other older keys are always appended, even when empty.
    for (const auto &[key, value] : values) {
        const auto later = laterDefaults().find(key);
        if ((later != laterDefaults().end() && later->second == value) ||
            (value.empty() && key.starts_with(kGameMasterKey)))
            continue;
        text += key + " = " + value + "\n";
    }
    // Writing through path + ".new" and renaming it means a crash leaves either the old file or
    // the new one; a new file gets mode 0644.
    return replaceFile(path, path + ".new",
                       std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

} // namespace garrison
