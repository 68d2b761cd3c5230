// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lang/LanguageTable.h"
#include "servers/EntryRules.h"
#include "servers/Settings.h"

#include <cstddef>
#include <optional>
#include <string>

namespace garrison {

// Entries go into the server list here, from the window and from
// garrison-cli alike: the same checks, the same trimming, the same names.

// Why the entry cannot be kept, in the player's language; empty when it can.
std::string entryProblemText(const ServerEntry &entry, const LanguageTable &language);
// What is wrong with an address, after "Bad address error"; empty when nothing is.
std::string addressProblemText(const std::string &address, const LanguageTable &language);

// Appends the entry trimmed and selects it. A network entry without a name
// is named after its address, so that the server's own name replaces it at
// the first answer. Nothing when entryProblemText says why.
std::optional<std::size_t> addServerEntry(Settings &settings, const ServerEntry &entry);
// Replaces the entry of that index with the typed one, trimmed; false when
// there is no such entry or entryProblemText says why.
bool replaceServerEntry(Settings &settings, std::size_t index, const ServerEntry &entry);

} // namespace garrison
