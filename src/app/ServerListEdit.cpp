// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ServerListEdit.h"

#include "servers/ServerAddress.h"

namespace garrison {

namespace {

std::string problemText(EntryProblem problem, const std::string &address, const LanguageTable &language)
{
    switch (problem) {
    case EntryProblem::None:
        return {};
    case EntryProblem::NoHost:
        return language.resolve("DSTR_LINUX_BADADDR_NOHOST");
    case EntryProblem::BadPort:
        // Only the port part that splitServerAddress cuts from the address is appended, so the
        // player sees which port text was refused.
        return language.resolve("DSTR_LINUX_BADADDR_PORT") + splitServerAddress(address).portText;
    case EntryProblem::NoName:
        return language.resolve("DSTR_LINUX_ENTRY_NONAME");
    }
    return {};
}

} // namespace

std::string entryProblemText(const ServerEntry &entry, const LanguageTable &language)
{
    const EntryProblem problem = entryProblem(entry);
    // NoName is not an address fault, so it gets no "bad address" prefix; None also lands here,
    // and problemText returns empty for it.
    if (problem == EntryProblem::None || problem == EntryProblem::NoName)
        return problemText(problem, entry.address, language);
    return language.resolve("DSTR_MAIN_BADADDRESS") + problemText(problem, entry.address, language);
}

std::string addressProblemText(const std::string &address, const LanguageTable &language)
{
    return problemText(addressProblem(address), address, language);
}

std::optional<std::size_t> addServerEntry(Settings &settings, const ServerEntry &entry)
{
    if (entryProblem(entry) != EntryProblem::None)
        return std::nullopt;
    ServerEntry kept = trimmedEntry(entry);
    // Local entries may stay nameless; only a network entry borrows its address as a name.
    if (!kept.local && kept.name.empty())
        kept.name = kept.address;
    settings.servers.push_back(std::move(kept));
    // The new entry is last and becomes the selection: with 3 entries before the push, size is 4
    // and selectedIndex becomes 3.
    settings.selectedIndex = static_cast<std::int32_t>(settings.servers.size() - 1);
    return settings.servers.size() - 1;
}

bool replaceServerEntry(Settings &settings, std::size_t index, const ServerEntry &entry)
{
    if (index >= settings.servers.size() || entryProblem(entry) != EntryProblem::None)
        return false;
    // Unlike addServerEntry, an empty name stays empty and selectedIndex is left unchanged.
    settings.servers[index] = trimmedEntry(entry);
    return true;
}

} // namespace garrison
