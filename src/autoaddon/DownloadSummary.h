// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "autoaddon/DownloadEngine.h"
#include "lang/LanguageTable.h"

#include <string>
#include <vector>

namespace garrison {

// What a download that ended leaves the player to read: the packages
// installed on one line, then each one that was not with its reason.
// Empty when nothing was asked for.
std::string downloadSummary(const std::vector<DownloadEngine::Outcome> &outcomes, const LanguageTable &language);

} // namespace garrison
