// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Failure.h"

#include <string>
#include <vector>

namespace garrison {

// The lines of a small text file, without their "\n" (a "\r" before it
// stays); none when the file is missing or unreadable.
std::vector<std::string> readLines(const std::string &path);
// Each line and "\n", written whole or not at all (replaceFile).
Failure writeLines(const std::string &path, const std::vector<std::string> &lines);

} // namespace garrison
