// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/OfferedBlock.h"

#include <cstdlib>
#include <string_view>

// Any text parses; every entry took three colons of it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto entries = garrison::parseDeactivationText(text);
    std::size_t colons = 0;
    for (const char c : text)
        colons += c == ':';
    if (entries.size() * 3 > colons)
        std::abort();
    return 0;
}
