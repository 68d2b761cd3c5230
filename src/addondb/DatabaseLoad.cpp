// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/DatabaseLoad.h"

#include "addondb/DatabaseFile.h"
#include "addondb/JournalRecovery.h"
#include "platform/FileSystem.h"
#include "platform/KeepAside.h"

namespace garrison {

DatabaseLoad loadDatabaseFile(AddonDatabase &database, const std::string &path, bool scanFollows)
{
    DatabaseLoad load;
    // An empty file holds nothing to lose.
    const auto info = entryInfo(path);
    // A missing file and an empty file both count as not there.
    const bool there = info && info->size > 0;
    load.loaded = DatabaseFile::load(database, path);
    // With no scan to follow, the journal is left alone and the file stays untouched.
    if (!load.loaded && !scanFollows)
        return load;
    // Only a non-empty file that failed to load is set aside, so that the scan's save does not
    // overwrite it.
    if (!load.loaded && there) {
        const auto aside = keepAside(path);
        load.notes.push_back(aside ? DatabaseFile::kFileName + std::string(" could not be read; it is kept as ") +
                                         *aside + " and the game folder is scanned anew"
                                   : DatabaseFile::kFileName + std::string(" could not be read, nor be kept aside"));
    }
    // Runs whether the file loaded or not. Its notes follow any note about a damaged file.
    const auto undone = openChangeJournal(database, path);
    load.notes.insert(load.notes.end(), undone.begin(), undone.end());
    return load;
}

} // namespace garrison
