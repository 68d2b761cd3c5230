// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/DisplayText.h"

#include "common/GameCodePage.h"
#include "common/Utf8Char.h"

#include <cstdint>

namespace garrison {

// An empty text counts as valid; a single undecodable byte anywhere rejects the whole text.
bool isValidUtf8(std::string_view text)
{
    while (!text.empty()) {
        const auto one = firstUtf8Char(text);
        if (!one)
            return false;
        text.remove_prefix(one->length);
    }
    return true;
}

// The decision covers the whole text: one invalid sequence sends every byte through the code-page
// conversion.
std::string displayText(std::string_view text)
{
    return isValidUtf8(text) ? std::string(text) : gameTextToUtf8(text);
}

std::string terminalText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            ++i;
            continue;
        }
        // Other C0 controls and DEL vanish, while bytes from 0x80 up pass unchanged, keeping
        // multibyte characters whole.
        if (byte == '\t' || byte == '\n' || byte == '\r')
            shown += ' ';
        else if (byte >= 0x20 && byte != 0x7F)
            shown += text[i];
    }
    return shown;
}

} // namespace garrison
