// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MasterGameKeys.h"

#include <array>
#include <utility>

namespace garrison {

std::string_view builtInGameKey(std::string_view game)
{
    // Linear search over the known names by exact, case-sensitive match; the returned view points
    // into static data, so it stays valid for the whole program.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kKeys = {{
        {"opflashr", "Y3k7x1"}, {"opflash", "h28Doi"}, {"opflashd", "DV24o2"}, // the demo
    }};
    for (const auto &[name, key] : kKeys) {
        if (name == game)
            return key;
    }
    // Any other name, the empty one included, gets an empty view.
    return {};
}

} // namespace garrison
