// SPDX-License-Identifier: GPL-3.0-or-later
// garrison-bench-install: installing a 500 MB package of 200 add-ons into an
// empty game folder against "unzip -o" of the same archive into an empty
// folder, in one run: deflated (goal: at least 3 times faster than unzip)
// and stored (goal: at the copy limit, within 1.2 times "cp -r" of the
// unpacked files); and a package of one deflated 400 MB member (goal: at
// least 2 times faster than unzip); and a package of 20,000 small add-ons
// in one folder, installed (each file renamed to its name at the end) and
// then switched off and on whole (goal: under 3 s each).
#include "BenchArchive.h"
#include "BenchTimer.h"
#include "addondb/Activation.h"
#include "addondb/AddonDatabase.h"
#include "addondb/FileScanner.h"
#include "addondb/PackageArchive.h"
#include "lang/LanguageTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace garrison;
using bench::seconds;
using bench::writeArchive;
namespace fs = std::filesystem;

namespace {

void run(const std::string &command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// How a file's pages came into the page cache changes how fast the kernel
// copies from them: the same zip copied a fifth faster just after it was
// written than after "cat" had read it back. The files cp copies were just
// written by unzip; the archive was not. So both sources are dropped from
// the cache and read back the same way before each timed copy.
void readBackFromDisk(const fs::path &path)
{
    run("sync");
    std::vector<char> block(1 << 20);
    const auto readBack = [&](const fs::path &file) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        while (::read(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    };
    if (fs::is_directory(path)) {
        for (const auto &entry : fs::recursive_directory_iterator(path))
            if (entry.is_regular_file())
                readBack(entry.path());
    } else {
        readBack(path);
    }
}

// The game folder emptied and scanned into database.
void emptyGameFolder(AddonDatabase &database, const fs::path &game)
{
    fs::remove_all(game);
    fs::create_directories(game);
    database.setGameFolder(game.string() + "/");
    FileScanner(database).scan();
}

struct Times {
    double install = 1e9, unzip = 1e9, copy = 1e9;
};

// Best of three for each, taken in turns so that both see the same machine.
Times measure(const fs::path &work, const fs::path &archive)
{
    const std::string quotedArchive = "'" + archive.string() + "'";
    Times times;
    const fs::path unzipped = work / "unzipped", copied = work / "copied", game = work / "game";
    for (int round = 0; round < 3; ++round) {
        // Each starts with nothing left to write back: no one pays for another's dirty pages.
        fs::remove_all(unzipped);
        readBackFromDisk(archive);
        times.unzip = std::min(
            times.unzip, seconds([&] { run("unzip -o -q " + quotedArchive + " -d '" + unzipped.string() + "'"); }));
        fs::remove_all(copied);
        readBackFromDisk(unzipped);
        times.copy =
            std::min(times.copy, seconds([&] { run("cp -r '" + unzipped.string() + "' '" + copied.string() + "'"); }));

        const LanguageTable language;
        AddonDatabase database(language);
        emptyGameFolder(database, game);
        readBackFromDisk(archive);
        std::atomic<std::uint64_t> done{0}, total{0};
        bool installed = false;
        times.install = std::min(times.install, seconds([&] {
                                     PackageArchive package(database, archive.string());
                                     installed = package.install(done, total, nullptr);
                                     if (!installed)
                                         std::fprintf(stderr, "install failed: %s\n", package.failure().c_str());
                                 }));
        if (!installed)
            std::exit(1);
    }
    fs::remove_all(unzipped);
    fs::remove_all(copied);
    fs::remove_all(game);
    return times;
}

// Best of three: the whole package switched off, then on again.
double switchOffAndOn(const fs::path &work, const fs::path &archive)
{
    const fs::path game = work / "game";
    const LanguageTable language;
    AddonDatabase database(language);
    emptyGameFolder(database, game);
    std::atomic<std::uint64_t> done{0}, total{0};
    PackageArchive package(database, archive.string());
    if (!package.install(done, total, nullptr)) {
        std::fprintf(stderr, "install failed: %s\n", package.failure().c_str());
        std::exit(1);
    }
    const Package &installed =
        database.packages()[static_cast<std::size_t>(database.packageIndex(package.packageName()))];
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        best = std::min(best, seconds([&] {
                            Activation(database).deactivatePackage(installed);
                            Activation(database).activatePackage(installed);
                        }));
    }
    fs::remove_all(game);
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path work = argc > 1 ? argv[1] : fs::temp_directory_path() / "garrison-bench-install";
    fs::create_directories(work);
    const fs::path deflated = work / "package.zip", stored = work / "stored.zip", large = work / "large.zip";
    std::printf("archives in %s: 200 add-ons, 500 MB, deflated and stored\n", work.c_str());
    writeArchive(deflated, 200, 2'500'000);
    writeArchive(stored, 200, 2'500'000, 1985, false);
    writeArchive(large, 1, 400'000'000);

    const Times packed = measure(work, deflated);
    std::printf("deflated: install %7.3f s   unzip -o %7.3f s   %.2f times faster (at least 3 wanted)\n",
                packed.install, packed.unzip, packed.unzip / packed.install);
    const Times plain = measure(work, stored);
    std::printf("stored:   install %7.3f s   unzip -o %7.3f s   cp -r %7.3f s   %.2f of the copy's time (at most 1.20 "
                "wanted)\n",
                plain.install, plain.unzip, plain.copy, plain.install / plain.copy);
    const Times single = measure(work, large);
    std::printf("one member: install %7.3f s   unzip -o %7.3f s   %.2f times faster (at least 2 wanted)\n",
                single.install, single.unzip, single.unzip / single.install);
    const fs::path many = work / "many.zip";
    writeArchive(many, 20000, 1000);
    const Times crowd = measure(work, many);
    std::printf("20,000 add-ons: install %7.3f s   unzip -o %7.3f s   %.2f of unzip's time (under 3 s wanted)\n",
                crowd.install, crowd.unzip, crowd.install / crowd.unzip);
    std::printf("20,000 add-ons: switched off and on %7.3f s (under 3 s wanted)\n", switchOffAndOn(work, many));
    return 0;
}
