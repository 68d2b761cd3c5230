// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AfterInstall.h"

#include "addondb/DatabaseFile.h"
#include "autoaddon/OfferedModel.h"

namespace garrison {

Failure saveDatabase(AddonDatabase &database, const std::string &databaseFile)
{
    return DatabaseFile::save(database, databaseFile);
}

Failure settleAfterChange(AddonDatabase &database, const std::string &databaseFile)
{
    refreshInstallStatus(database.offered(), database);
    // An empty file name means a database kept in memory: the status is still refreshed, but
    // nothing is saved and a default Failure comes back.
    return databaseFile.empty() ? Failure() : saveDatabase(database, databaseFile);
}

Failure settleAfterInstall(AddonDatabase &database, const std::string &databaseFile)
{
    // Mod folders are found again before derive(), so the detection works from the files just
    // installed; the status refresh and the save then follow.
    database.findAddonFolders();
    database.derive();
    return settleAfterChange(database, databaseFile);
}

} // namespace garrison
