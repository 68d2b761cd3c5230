// SPDX-License-Identifier: GPL-3.0-or-later
// A journal of any bytes found at a start: whatever it says, nothing outside
// the game folder is touched. "@G" in the input stands for the game folder
// and "@O" for a file beside it, so that paths inside and outside are easy to reach.
#include "FuzzFolder.h"

#include "addondb/AddonDatabase.h"
#include "addondb/JournalRecovery.h"
#include "lang/LanguageTable.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string replaced(std::string text, const std::string &mark, const std::string &with)
{
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size()))
        text.replace(at, mark.size(), with);
    return text;
}

void write(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace garrison;
    FuzzFolder folder;
    const std::string game = folder.path() + "game/";
    const std::string outside = folder.path() + "outside.pbo";
    std::filesystem::create_directories(game + "AddOns");
    write(game + "AddOns/a.pbo", "in the game folder");
    write(outside, "outside");
    const std::string text(reinterpret_cast<const char *>(data), size);
    write(folder.path() + "garrison.journal", replaced(replaced(text, "@G", game), "@O", outside));

    static const LanguageTable language;
    AddonDatabase database(language);
    database.setGameFolder(game);
    openChangeJournal(database, folder.path() + "garrison.dat");
    if (read(outside) != "outside")
        std::abort();
    return 0;
}
