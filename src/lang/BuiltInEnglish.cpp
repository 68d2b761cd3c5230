// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/BuiltInEnglish.h"

#include "common/PackedText.h"

#include <cstddef>
#include <span>

namespace garrison {

namespace resources {
extern const unsigned char kEnglishTable[];
extern const std::size_t kEnglishTableSize;
} // namespace resources

std::string builtInEnglishText()
{
    // The packed bytes and their size are read as one span. When unpackText yields no value, an
    // empty string is returned instead of the table.
    return unpackText(std::span(resources::kEnglishTable, resources::kEnglishTableSize)).value_or(std::string());
}

} // namespace garrison
