// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/CommandLineEntry.h"

#include "common/TextCompare.h"
#include "servers/EntryRules.h"
#include "servers/ParameterSplit.h"

#include <optional>

namespace garrison {

bool applyCommandLine(const std::vector<std::string> &words, Settings &settings)
{
    std::optional<std::string> host;
    std::string port;
    std::string password;
    std::vector<std::string> kept;
    for (const auto &word : words) {
        // The substr offsets equal the lengths of the prefixes ("-connect=" is 9 characters). A
        // switch given twice keeps its last value.
        if (startsWithNoCase(word, "-connect="))
            host = word.substr(9);
        else if (startsWithNoCase(word, "-port="))
            port = word.substr(6);
        else if (startsWithNoCase(word, "-password="))
            password = word.substr(10);
        else if (!startsWithNoCase(word, "-nosplash"))
            kept.push_back(word);
    }
    if (!host)
        return false;
    const std::string address = *host + ":" + port;
    // "-connect=" alone, or a port that is none, would keep an entry no one can ask.
    if (addressProblem(address) != EntryProblem::None)
        return false;
    std::size_t index = 0;
    // Addresses are compared without case, so starting again with the same address selects the
    // existing entry instead of adding a second one.
    while (index < settings.servers.size() && !equalsNoCase(settings.servers[index].address, address))
        ++index;
    if (index == settings.servers.size()) {
        ServerEntry entry;
        entry.address = address;
        entry.name = address;
        settings.servers.push_back(std::move(entry));
    }
    ServerEntry &entry = settings.servers[index];
    // The password is replaced even when it is empty, so leaving out "-password=" clears a stored
    // one.
    entry.password = password;
    auto split = splitParameters(kept);
    entry.startupParameters = std::move(split.startupParameters);
    entry.manualMods = std::move(split.manualMods);
    settings.selectedIndex = static_cast<std::int32_t>(index);
    return true;
}

} // namespace garrison
