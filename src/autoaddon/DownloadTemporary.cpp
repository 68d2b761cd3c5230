// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/DownloadTemporary.h"

#include <algorithm>

namespace garrison {

std::string temporaryName(const std::string &url, std::size_t index)
{
    const auto slash = url.find_last_of("/\\");
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    // Only a plain name stays in the working folder: no "..", no query string,
    // nothing hidden.
    if (name.empty() || name.front() == '.' || name.find_first_of(":?*\"<>|&=") != std::string::npos ||
        std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20; }))
        return "download-" + std::to_string(index) + ".tmp";
    const auto dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".tmp";
}

} // namespace garrison
