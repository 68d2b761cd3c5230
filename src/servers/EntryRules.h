// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "servers/ServerEntry.h"

#include <string_view>

namespace garrison {

// What keeps an entry out of the server list; the window and garrison-cli
// ask the same question, so neither keeps what the other refuses.
enum class EntryProblem { None, NoHost, BadPort, NoName };

// The texts as they are kept: trimmed of blanks, the password as typed.
ServerEntry trimmedEntry(ServerEntry entry);
// A network entry needs an address that can be asked; a local one a name.
EntryProblem entryProblem(const ServerEntry &entry);
EntryProblem addressProblem(std::string_view address);

} // namespace garrison
