// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/NamePattern.h"

#include "common/Utf8Char.h"

#include <vector>

namespace garrison {

namespace {

char32_t foldLetter(char32_t c)
{
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) // Ѐ to Џ
        return c + 0x50;
    if (c == 0x178) // Ÿ
        return 0xFF;
    // Latin Extended-A (Polish, Czech) pairs a capital with the small letter after it, but for a few.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x178 && c != 0x17F) {
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddCapitals ? (c % 2 == 1) : (c % 2 == 0))
            return c + 1;
    }
    return c;
}

// Characters folded; a byte that starts no UTF-8 character stands for itself.
std::vector<char32_t> foldedCharacters(std::string_view text)
{
    std::vector<char32_t> characters;
    while (!text.empty()) {
        const auto next = firstUtf8Char(text);
        characters.push_back(next ? foldLetter(next->point) : static_cast<unsigned char>(text.front()));
        text.remove_prefix(next ? next->length : 1);
    }
    return characters;
}

} // namespace

bool matchesNamePattern(std::string_view pattern, std::string_view name)
{
    const std::vector<char32_t> want = foldedCharacters(pattern);
    const std::vector<char32_t> have = foldedCharacters(name);
    // Greedy with one way back to the last star: linear enough for names.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < have.size()) {
        if (p < want.size() && (want[p] == U'?' || want[p] == have[n])) {
            ++p;
            ++n;
        } else if (p < want.size() && want[p] == U'*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < want.size() && want[p] == U'*')
        ++p;
    return p == want.size();
}

} // namespace garrison
