// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/ParameterSplit.h"

#include "common/TextCompare.h"
#include "common/WordSplit.h"

namespace garrison {

SplitParameters splitParameters(const std::vector<std::string> &words)
{
    SplitParameters result;
    bool modTaken = false;
    for (const auto &word : words) {
        // Only the first "-mod=" word, in any case, is taken out. Any later one stays among the
        // startup parameters.
        if (!modTaken && startsWithNoCase(word, "-mod=")) {
            // Five characters are the length of "-mod=", so "-mod=@a;@b" gives "@a;@b".
            result.manualMods = word.substr(5);
            modTaken = true;
            continue;
        }
        if (!result.startupParameters.empty())
            result.startupParameters += ' ';
        // A word such as -name=x is written as "-name=x", inside double quotes.
        if (startsWithNoCase(word, "-name="))
            result.startupParameters += '"' + word + '"';
        else
            result.startupParameters += word;
    }
    return result;
}

SplitParameters splitParameters(std::string_view text)
{
    // splitWords cuts the text into words first.
    return splitParameters(splitWords(text));
}

} // namespace garrison
