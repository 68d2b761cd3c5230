// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LinuxDownloadSettings.h"

namespace garrison {

// Copies the parallel count, the stall limit in seconds and the minimum rate, casting each one to
// the engine's type.
DownloadSettings downloadSettingsFrom(const LinuxSettings &settings)
{
    DownloadSettings download;
    download.parallel = static_cast<unsigned>(settings.parallelDownloads);
    download.stallLimit = std::chrono::seconds(settings.downloadStallSeconds);
    download.minRate = static_cast<std::uint64_t>(settings.downloadMinRate);
    return download;
}

} // namespace garrison
