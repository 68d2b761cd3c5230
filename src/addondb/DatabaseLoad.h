// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "addondb/AddonDatabase.h"

#include <string>
#include <vector>

namespace garrison {

struct DatabaseLoad {
    bool loaded = false;            // the file was there and could be read
    std::vector<std::string> notes; // for the player: a damaged file kept aside, changes taken back
};

// The database file read, then a change that a crash cut short dealt with:
// the same for the window and the command line. scanFollows: a scan will
// save over the file, so a damaged one is kept aside first; without one,
// a file that cannot be read is left as it is.
DatabaseLoad loadDatabaseFile(AddonDatabase &database, const std::string &path, bool scanFollows);

} // namespace garrison
