// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace garrison {

// Starts argv[0] (looked up in PATH) with these arguments in workingFolder,
// the environment plus the given variables, no shell in between. The child
// is reaped in the background, and ended is called there once it has
// ended. False when it could not be started; error then holds the errno
// value that says why.
bool startProcess(const std::vector<std::string> &argv, const std::string &workingFolder,
                  const std::vector<std::pair<std::string, std::string>> &variables = {}, int *error = nullptr,
                  std::function<void()> ended = {});

} // namespace garrison
