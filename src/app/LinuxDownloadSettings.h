// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "autoaddon/DownloadEngine.h"
#include "servers/LinuxSettings.h"

namespace garrison {

// The download engine's settings as garrison-linux.conf gives them.
DownloadSettings downloadSettingsFrom(const LinuxSettings &settings);

} // namespace garrison
