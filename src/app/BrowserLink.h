// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace garrison {

// Whether a link from the central server may go to the desktop's opener:
// http or https with a host, nothing that could start a program or read a
// local file (file:, smb:, steam:, a bare path, a custom scheme).
bool browserMayOpen(std::string_view link);
// Whether a click on the news link upgrades Garrison (an upgrade archive)
// rather than opening a page.
bool isUpgradeLink(std::string_view link);

} // namespace garrison
