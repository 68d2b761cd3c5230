// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/WindowsArguments.h"

namespace garrison {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::vector<std::string> splitWindowsArguments(std::string_view commandLine)
{
    std::vector<std::string> arguments;
    std::size_t at = 0;
    while (true) {
        // White space between arguments is skipped. Reaching the end here means there is no
        // further argument, so trailing blanks add nothing.
        while (at < commandLine.size() && isBlank(commandLine[at]))
            ++at;
        if (at == commandLine.size())
            return arguments;
        std::string argument;
        bool quoted = false;
        // Inside quotes, white space belongs to the argument. Text right after a closing quote
        // continues the same argument, so "a b"c gives the single argument a bc.
        while (at < commandLine.size() && (quoted || !isBlank(commandLine[at]))) {
            std::size_t backslashes = 0;
            while (at < commandLine.size() && commandLine[at] == '\\') {
                ++backslashes;
                ++at;
            }
            if (at < commandLine.size() && commandLine[at] == '"') {
                // Before a quote, each pair of backslashes gives one backslash, and an odd one
                // left over escapes the quote, so \\\" gives \".
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument += '"';
                } else if (quoted && at + 1 < commandLine.size() && commandLine[at + 1] == '"') {
                    argument += '"'; // "" inside quotes: one quote character
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                argument.append(backslashes, '\\');
                // After a run of backslashes, the next character is left for the next pass, which
                // checks whether it ends the argument.
                if (backslashes == 0 && at < commandLine.size())
                    argument += commandLine[at++];
            }
        }
        // The argument is pushed even when empty, so "" on its own gives one empty argument.
        arguments.push_back(std::move(argument));
    }
}

std::string quoteWindowsArgument(std::string_view argument)
{
    // Quoting is skipped only for a non-empty argument without blanks or quotes. An empty argument
    // becomes "".
    if (!argument.empty() && argument.find_first_of(" \t\n\r\"") == std::string_view::npos)
        return std::string(argument);
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

} // namespace garrison
