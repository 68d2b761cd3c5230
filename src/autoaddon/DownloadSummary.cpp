// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/DownloadSummary.h"

namespace garrison {

std::string downloadSummary(const std::vector<DownloadEngine::Outcome> &outcomes, const LanguageTable &language)
{
    std::string installed;
    std::string failed;
    for (const auto &outcome : outcomes) {
        if (outcome.installed) {
            // The first installed package gets the translated prefix; each later one is added
            // after ", ", so they all share one line.
            installed +=
                (installed.empty() ? language.resolve("DSTR_LINUX_DOWNLOAD_INSTALLED") : ", ") + outcome.package;
        } else {
            failed += "\n" + language.resolve("DSTR_LINUX_DOWNLOAD_FAILED") + outcome.package + ": " + outcome.problem;
        }
    }
    if (installed.empty())
        return failed.empty() ? std::string() : failed.substr(1);
    return installed + failed;
}

} // namespace garrison
