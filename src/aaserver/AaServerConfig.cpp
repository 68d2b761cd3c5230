// SPDX-License-Identifier: GPL-3.0-or-later
#include "aaserver/AaServerConfig.h"

#include "common/IniText.h"
#include "servers/DaemonAddress.h"
#include "servers/ServerAddress.h"

#include <charconv>

namespace garrison {

namespace {

// Accepts only text that from_chars consumes whole as a signed 32-bit number: "12" gives 12, while
// "12x", " 12", "" and out-of-range values give nullopt.
std::optional<std::int32_t> integer(const std::string &text)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// One to eight hex digits, the most a 32-bit CRC needs; an empty text or a "0x" prefix is refused.
bool isHex(std::string_view text)
{
    return !text.empty() && text.size() <= 8 &&
           text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// "path:size:crc": clients read the list's deactivations by their colons,
// so one line out of shape would shift every entry after it.
bool deactivationLine(const std::string &line)
{
    const auto first = line.find(':');
    // With no first colon, second stays npos and the line is refused below.
    const auto second = first == std::string::npos ? first : line.find(':', first + 1);
    // The path before the first colon must be non-empty and there must be exactly two colons:
    // "a:5:ff" passes, while ":5:ff" and "a:5:ff:1" fail.
    if (first == 0 || second == std::string::npos || line.find(':', second + 1) != std::string::npos)
        return false;
    const std::string size = line.substr(first + 1, second - first - 1);
    std::uint32_t value = 0;
    // The size must fill its whole field as decimal digits that fit in 32 bits; an empty size
    // fails here.
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), value);
    return error == std::errc() && end == size.data() + size.size() && isHex(std::string_view(line).substr(second + 1));
}

// A rate must be at least 1 KiB; zero, negatives and non-numbers return false and leave kib
// unchanged.
bool kibSetting(const std::string &text, std::uint32_t &kib)
{
    const auto value = integer(text);
    if (!value || *value < 1)
        return false;
    kib = static_cast<std::uint32_t>(*value);
    return true;
}

bool serverKey(const IniEntry &entry, AaServerConfig &config)
{
    // The four text keys go to fixed slots of serverTexts, from name at 0 to comserver at 3.
    static const std::pair<const char *, int> texts[] = {{"name", 0}, {"info", 1}, {"admin", 2}, {"comserver", 3}};
    for (const auto &[key, index] : texts) {
        if (entry.key == key) {
            config.catalogue.serverTexts[static_cast<std::size_t>(index)] = entry.value;
            return true;
        }
    }
    // The string keys are stored as given and judged afterwards by aaServerConfigProblems; each
    // deactivate line is appended, so repeated keys accumulate.
    if (entry.key == "game")
        config.game = entry.value;
    else if (entry.key == "password")
        config.password = entry.value;
    else if (entry.key == "bind")
        config.bind = entry.value;
    else if (entry.key == "zips")
        config.catalogue.zipsFolder = entry.value;
    else if (entry.key == "base_url")
        config.catalogue.baseUrl = entry.value;
    else if (entry.key == "deactivate")
        config.catalogue.deactivations.push_back(entry.value);
    else if (entry.key == "rate_limit")
        return kibSetting(entry.value, config.rateLimitKib);
    else if (entry.key == "network_rate_limit")
        return kibSetting(entry.value, config.networkRateLimitKib);
    else if (entry.key == "total_rate_limit")
        return kibSetting(entry.value, config.totalRateLimitKib);
    else if (entry.key == "port") {
        // Port 0 is refused here, so the game port + 20 default applies only when port is left
        // unset.
        const auto port = parsePortText(entry.value);
        if (!port || *port == 0)
            return false;
        config.port = *port;
    } else
        return false;
    return true;
}

} // namespace

std::vector<std::string> aaServerConfigProblems(const AaServerConfig &config)
{
    std::vector<std::string> problems;
    // add drops empty texts, so a check whose result is empty has nothing to report.
    const auto add = [&](const std::string &problem) {
        if (!problem.empty())
            problems.push_back(problem);
    };
    if (config.catalogue.zipsFolder.empty())
        add("no zips folder (zips = DIR, or --zips DIR)");
    const std::string &url = config.catalogue.baseUrl;
    if (url.empty())
        add("no URL of the zips folder (base_url = URL, or --base-url URL)");
    else if (!url.starts_with("http://") && !url.starts_with("https://") && !url.starts_with("ftp://"))
        add("base_url = " + url + ": clients download only over http://, https:// or ftp://");
    // An empty game address is not a problem.
    if (!config.game.empty())
        add(hostPortProblem("game", config.game));
    add(bindProblem(config.bind));
    for (const auto &line : config.catalogue.deactivations) {
        if (!deactivationLine(line))
            add("deactivate = " + line +
                ": not PATH:SIZE:CRC (the size in decimal, the CRC in hexadecimal, no other colon)");
    }
    return problems;
}

// An empty result means no warning, so callers can simply test for emptiness.
std::string blankPasswordWarning(const AaServerConfig &config)
{
    if (!config.password.empty())
        return {};
    return "the password is blank: anyone may ask for the list, and a request with a forged source sends it to "
           "whoever that source names, up to " +
           std::to_string(config.rateLimitKib) + " KiB a minute to one address and " +
           std::to_string(config.networkRateLimitKib) + " KiB to one /24 network";
}

bool loadAaServerConfig(const std::string &path, AaServerConfig &config, std::string &error)
{
    // Entries are applied in file order; the first bad one stops loading, and the entries before
    // it stay applied to config.
    const auto entries = readIniFile(path, error);
    if (!entries)
        return false;
    constexpr std::string_view kPackage = "package ";
    for (const auto &entry : *entries) {
        bool known = false;
        if (entry.section == "server") {
            // serverKey returns false both for an unknown key and for a bad value, and both end in
            // the same unknownSetting error.
            known = serverKey(entry, config);
        } else if (entry.section.starts_with(kPackage)) {
            // The package name is the section text after "package ": section "package foo"
            // addresses packages["foo"].
            PackageSettings &package = config.catalogue.packages[entry.section.substr(kPackage.size())];
            if (entry.key == "priority") {
                const auto priority = integer(entry.value);
                // A priority that is not a number sets 0 and leaves the key unknown, so loading
                // fails.
                known = priority.has_value();
                package.priority = priority.value_or(0);
            } else if (entry.key == "comment") {
                package.comment = entry.value;
                known = true;
            }
        }
        // Keys in sections other than server and package are never known, so any such entry fails
        // the load.
        if (!known) {
            error = unknownSetting(path, entry);
            return false;
        }
    }
    return true;
}

} // namespace garrison
