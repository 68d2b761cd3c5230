// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <CLI/CLI.hpp>

namespace garrison::cli {

// garrison-cli watch: the masters surveyed again and again, each buddy who
// comes onto a server and each favourite that fills up printed as it happens.
void addWatchCommand(CLI::App &app, int &exitCode);

} // namespace garrison::cli
