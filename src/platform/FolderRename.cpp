// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderRename.h"

namespace garrison {

FsStatus renameInFolder(const std::string &folder, const std::string &from, const std::string &to, FolderNames &names)
{
    // A match that is from itself does not count, so a rename that only changes case ("a.zip" to
    // "A.zip") is allowed.
    if (const auto taken = names.find(folder, to); taken && *taken != from)
        return FsStatus::AlreadyExists;
    const FsStatus status = renameNoReplace(folder + from, folder + to);
    // The listing learns only of renames that happened.
    if (status == FsStatus::Ok)
        names.renamed(folder, from, to);
    return status;
}

} // namespace garrison
