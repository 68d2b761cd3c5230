// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/LanguageLine.h"

namespace garrison {

std::string unescapeLanguageText(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        if (++i == text.size())
            break;
        // A backslash takes the next character literally, except that "\n" becomes a newline.
        // Example: "a\\b\n" gives "a\b" and a newline. A lone backslash at the end is dropped.
        result += text[i] == 'n' ? '\n' : text[i];
    }
    return result;
}

} // namespace garrison
