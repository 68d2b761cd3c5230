// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/ShippedLanguages.h"

#include "common/PackedText.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace garrison {

namespace resources {
extern const unsigned char kGermanTable[];
extern const std::size_t kGermanTableSize;
extern const unsigned char kRussianTable[];
extern const std::size_t kRussianTableSize;
extern const unsigned char kCzechTable[];
extern const std::size_t kCzechTableSize;
extern const unsigned char kPolishTable[];
extern const std::size_t kPolishTableSize;
} // namespace resources

namespace {

// This is the order shippedLanguages returns. "en" counts as shipped for shipped() but has no
// packed table below.
constexpr std::array kLanguages = {ShippedLanguage{"en", "English"}, ShippedLanguage{"de", "Deutsch"},
                                   ShippedLanguage{"ru", "Русский"}, ShippedLanguage{"cs", "Čeština"},
                                   ShippedLanguage{"pl", "Polski"}};

struct PackedTable {
    std::string_view code;
    const unsigned char *bytes;
    // The size is held by reference, so the constant is read when a table is unpacked, not copied
    // when the array is built.
    const std::size_t &size;
};

// There are four entries, one for each language except English, so shippedLanguageText("en")
// matches none and returns empty text.
const std::array<PackedTable, 4> &packedTables()
{
    static const std::array<PackedTable, 4> tables = {
        PackedTable{"de", resources::kGermanTable, resources::kGermanTableSize},
        PackedTable{"ru", resources::kRussianTable, resources::kRussianTableSize},
        PackedTable{"cs", resources::kCzechTable, resources::kCzechTableSize},
        PackedTable{"pl", resources::kPolishTable, resources::kPolishTableSize}};
    return tables;
}

bool shipped(std::string_view code)
{
    // The comparison is exact and case-sensitive: "DE" is not shipped.
    return std::any_of(kLanguages.begin(), kLanguages.end(),
                       [&](const ShippedLanguage &language) { return code == language.code; });
}

} // namespace

std::span<const ShippedLanguage> shippedLanguages()
{
    return kLanguages;
}

std::string shippedLanguageText(std::string_view code)
{
    for (const PackedTable &table : packedTables()) {
        if (table.code == code)
            return unpackText(std::span(table.bytes, table.size)).value_or(std::string());
    }
    return {};
}

std::string languageOfLocale(const char *lcAll, const char *lcMessages, const char *lang)
{
    // The first variable that is non-null and non-empty decides, even when its language is not
    // shipped; the later variables are not consulted then. For example, "de_AT.UTF-8" is cut at
    // the "_" found at index 2, giving "de". "C" and "POSIX" are not shipped, so they give "en".
    for (const char *variable : {lcAll, lcMessages, lang}) {
        if (!variable || !*variable)
            continue;
        const std::string_view locale = variable;
        const std::string code(locale.substr(0, locale.find_first_of("_.@")));
        return shipped(code) ? code : "en";
    }
    return "en";
}

std::string chosenLanguage(std::string_view setting, const char *lcAll, const char *lcMessages, const char *lang)
{
    // An empty or unknown setting falls through to the locale variables.
    return shipped(setting) ? std::string(setting) : languageOfLocale(lcAll, lcMessages, lang);
}

} // namespace garrison
