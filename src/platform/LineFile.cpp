// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LineFile.h"

#include "platform/WholeFile.h"

#include <string_view>

namespace garrison {

std::vector<std::string> readLines(const std::string &path)
{
    std::vector<std::string> lines;
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return lines;
    std::string_view text(reinterpret_cast<const char *>(bytes->data()), bytes->size());
    // A final "\n" starts no empty last line: "a\n\nb" gives "a", "", "b", and "a\n" gives only
    // "a"; an empty file gives none.
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        // Text after the last "\n" is the final line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

Failure writeLines(const std::string &path, const std::vector<std::string> &lines)
{
    std::string text;
    // Every line, the last included, ends in "\n", so readLines gives the same lines back.
    for (const auto &line : lines)
        text += line + "\n";
    // The bytes go through path + ".new" before they take the place of path.
    return replaceFile(path, path + ".new",
                       std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

} // namespace garrison
