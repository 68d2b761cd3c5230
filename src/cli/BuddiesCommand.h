// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <CLI/CLI.hpp>

namespace garrison::cli {

// garrison-cli buddies add NAME | remove NAME | list [--json]: the player's friends.
void addBuddiesCommand(CLI::App &app, int &exitCode);

} // namespace garrison::cli
