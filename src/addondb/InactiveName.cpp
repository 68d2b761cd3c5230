// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/InactiveName.h"

#include "common/SizeText.h"
#include "common/TextCompare.h"

namespace garrison {

// Appends the CRC text and ".aab" to the full name, extension included, so logicalName can get the
// name back by cutting at the last dot of the stem.
std::string inactiveName(std::string_view name, std::uint32_t crc)
{
    return std::string(name) + "." + crcText(crc) + ".aab";
}

std::string logicalName(std::string_view diskName)
{
    // Only the last three letters are cut, so the dot stays: "a.PBX" becomes "a.pbo" whatever the
    // case of its extension.
    if (endsWithNoCase(diskName, ".pbx"))
        return std::string(diskName.substr(0, diskName.size() - 3)) + "pbo";
    if (endsWithNoCase(diskName, ".aab") || endsWithNoCase(diskName, ".aax")) {
        // The stem "x.pbo.<crc>" is cut at its last dot to drop the CRC field; a stem with no dot
        // is returned whole.
        const std::string_view stem = diskName.substr(0, diskName.size() - 4);
        const auto dot = stem.rfind('.');
        if (dot != std::string_view::npos)
            return std::string(stem.substr(0, dot));
        return std::string(stem);
    }
    return std::string(diskName);
}

} // namespace garrison
