// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/GameCodePage.h"

#include "common/TextCompare.h"
#include "common/Windows1252.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include <mutex>

namespace garrison {

namespace {

// The converters compare the selected name against this exact spelling with == to pick the
// built-in Windows-1252 conversion instead of iconv, which is why selectGameCodePage stores this
// spelling for either alias.
constexpr const char *kDefaultCodePage = "Windows-1252";

// Guards g_codePage, which selection writes and the converters read; readers take a copy under the
// lock.
std::mutex g_lock;
std::string g_codePage = kDefaultCodePage;

// Case-insensitive with Windows-1252 folding, so "cp1252" and "windows-1252" both count as the
// default.
bool isDefault(const std::string &name)
{
    return equalsNoCase(name, kDefaultCodePage) || equalsNoCase(name, "CP1252");
}

// Byte count of a UTF-8 sequence judged from its lead byte alone, without validation: 0xF0 and up
// gives 4, 0xE0 and up 3, 0xC0 and up 2, and anything else, a stray continuation byte included, 1.
std::size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    return lead >= 0xC0 ? 2 : 1;
}

// iconv from one code to another; what cannot be converted becomes
// replacement, one input character at a time.
std::string convert(std::string_view text, const char *to, const char *from, std::string_view replacement,
                    bool fromUtf8)
{
    // When iconv cannot open the pair, the text comes back unchanged.
    const iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::string(text);
    std::string out;
    char buffer[1024];
    auto *in = const_cast<char *>(text.data()); // iconv's interface; it does not write the input
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char *next = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(converter, &in, &inLeft, &next, &outLeft);
        out.append(buffer, static_cast<std::size_t>(next - buffer));
        // Success means all input was consumed, so the loop ends; E2BIG only means the 1024-byte
        // buffer filled, and the next pass continues where iconv stopped.
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // An invalid or unconvertible character, or one cut off at the end.
        const std::size_t skip = fromUtf8 ? std::min(inLeft, utf8Length(static_cast<unsigned char>(*in))) : 1;
        // From UTF-8 a whole character is skipped, clipped to what is left so a sequence cut off
        // at the end stays inside the text (two bytes left of a three-byte lead gives skip 2);
        // from other code pages a single byte is skipped.
        out += replacement;
        in += skip;
        inLeft -= skip;
        // Resets the converter's shift state so that the character after the skipped one starts
        // fresh.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return out;
}

} // namespace

bool selectGameCodePage(const std::string &name)
{
    if (name.empty()) // iconv would take the locale's
        return false;
    // The default and its alias need no probe, since they never go through iconv.
    if (!isDefault(name)) {
        // Opens a converter only to learn whether iconv knows the name, in the direction
        // gameTextToUtf8 uses; on failure g_codePage stays as it was.
        const iconv_t probe = iconv_open("UTF-8", name.c_str());
        if (probe == reinterpret_cast<iconv_t>(-1))
            return false;
        iconv_close(probe);
    }
    std::lock_guard guard(g_lock);
    g_codePage = isDefault(name) ? kDefaultCodePage : name;
    return true;
}

// A copy, so a concurrent selection cannot change the string the caller holds.
std::string gameCodePage()
{
    std::lock_guard guard(g_lock);
    return g_codePage;
}

std::string gameTextToUtf8(std::string_view text)
{
    const std::string codePage = gameCodePage();
    if (codePage == kDefaultCodePage)
        return windows1252ToUtf8(text);
    // fromUtf8 is false, so each byte that does not convert gives one replacement.
    return convert(text, "UTF-8", codePage.c_str(), "\xEF\xBF\xBD", false);
}

// Converts, converts back and compares with the input: equal means nothing was lost. Otherwise
// each character is round-tripped alone, and the first that differs goes to unfit; a letter the
// code page lacks becomes '?' and comes back as '?', which differs.
std::optional<std::string> utf8ToGameTextExactly(std::string_view text, std::string &unfit)
{
    std::string converted = utf8ToGameText(text);
    if (gameTextToUtf8(converted) == text)
        return converted;
    // One character at a time, to name the first that does not come back.
    for (std::size_t at = 0; at < text.size();) {
        // Clipped to the remaining size, so a lead byte cut off at the end does not reach past the
        // text.
        const std::size_t length = std::min(text.size() - at, utf8Length(static_cast<unsigned char>(text[at])));
        const std::string_view character = text.substr(at, length);
        if (gameTextToUtf8(utf8ToGameText(character)) != character) {
            unfit = std::string(character);
            return std::nullopt;
        }
        at += length;
    }
    // Every character survived alone though the whole text did not, so there is no single
    // character to name.
    unfit.clear();
    return std::nullopt;
}

std::string utf8ToGameText(std::string_view text)
{
    const std::string codePage = gameCodePage();
    if (codePage == kDefaultCodePage)
        return utf8ToWindows1252(text);
    // fromUtf8 is true, so a character that does not fit costs one '?' for its whole sequence, not
    // one per byte.
    return convert(text, codePage.c_str(), "UTF-8", "?", true);
}

} // namespace garrison
