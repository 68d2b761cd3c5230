// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/ModList.h"

#include <algorithm>

namespace garrison {

// Only spaces and tabs count as blanks, not line breaks. A text that is all blanks, or empty,
// gives an empty string.
std::string trimBlanks(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // The length runs from the first to the last kept character, so " \tab " gives "ab".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> splitModList(const std::string &mods)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The loop runs while start is at most size. That reads the piece after the last ";", so "a;b"
    // gives both pieces. An empty text gives one empty piece, which is dropped.
    while (start <= mods.size()) {
        // Without a further ";" the piece runs to the end. Then start becomes size + 1 and the
        // loop stops.
        const auto end = std::min(mods.find(';', start), mods.size());
        auto piece = trimBlanks(mods.substr(start, end - start));
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        start = end + 1;
    }
    return pieces;
}

std::string joinModList(const std::vector<std::string> &mods)
{
    std::string text;
    for (const auto &mod : mods) {
        // The separator goes in only once text holds something, so no ";" leads the result.
        if (!text.empty())
            text += ';';
        text += mod;
    }
    return text;
}

} // namespace garrison
