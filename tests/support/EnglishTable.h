// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lang/LanguageLoader.h"

namespace garrison::test {

// The built-in English table alone: no garrisonlanguage.ini is read.
inline const LanguageTable &englishTable()
{
    static const LanguageTable table = loadLanguageTable("/nonexistent/garrisonlanguage.ini");
    return table;
}

} // namespace garrison::test
