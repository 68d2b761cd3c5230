// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "addondb/AddonDatabase.h"
#include "autoaddon/DownloadEngine.h"
#include "common/Failure.h"
#include "lang/LanguageTable.h"

#include <memory>
#include <string>

namespace garrison {

// Where a download works: the same for the Manager and the command line.
struct DownloadPlace {
    std::string workFolder;   // download temporaries and garrison-linux.conf ("" is the working directory)
    std::string databaseFile; // saved after each package installed, and at the end ("" saves nothing)
    bool allowFileUrls = false;
};

// The download of the flagged offered packages, from the player's choices
// to the database settled after it. The caller shows the engine's progress.
class PackageDownload {
public:
    PackageDownload(AddonDatabase &database, const LanguageTable &language, DownloadPlace place);

    // The install folder as the Manager's box and --install-folder name it
    // ("<default>", "<addons>", "<res>" or a mod folder); false when it is none.
    bool chooseInstallFolder(const std::string &folder);
    // Starts the engine: garrison-linux.conf of the work folder gives its
    // settings; installExisting is the player's "Install existing files".
    DownloadEngine &start(bool installExisting);
    // Once the engine has finished: mod folders and detection found again, the
    // database saved. The failure names the file.
    Failure finish();

private:
    AddonDatabase &m_database;
    const LanguageTable &m_language;
    DownloadPlace m_place;
    std::unique_ptr<DownloadEngine> m_engine;
};

} // namespace garrison
