// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/EntryRules.h"

#include "servers/ModList.h"
#include "servers/ServerAddress.h"

namespace garrison {

ServerEntry trimmedEntry(ServerEntry entry)
{
    // The password is left as typed, because blanks can be part of it.
    entry.address = trimBlanks(entry.address);
    entry.name = trimBlanks(entry.name);
    entry.startupParameters = trimBlanks(entry.startupParameters);
    entry.executable = trimBlanks(entry.executable);
    return entry;
}

EntryProblem entryProblem(const ServerEntry &entry)
{
    // A local entry is judged by its name alone, and its address is not checked.
    if (entry.local)
        return trimBlanks(entry.name).empty() ? EntryProblem::NoName : EntryProblem::None;
    return addressProblem(entry.address);
}

EntryProblem addressProblem(std::string_view address)
{
    const auto split = splitServerAddress(address);
    // The host is checked first, so an address with neither a host nor a valid port reports
    // NoHost.
    if (split.host.empty())
        return EntryProblem::NoHost;
    return parsePortText(split.portText) ? EntryProblem::None : EntryProblem::BadPort;
}

} // namespace garrison
