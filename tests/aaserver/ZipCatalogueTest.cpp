// SPDX-License-Identifier: GPL-3.0-or-later
#include "aaserver/ZipCatalogue.h"
#include "aaserver/AaServerConfig.h"
#include "addondb/ZipReader.h"

#include "support/CrcForge.h"
#include "support/TempFolder.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace garrison;
using test::crcOf;
using Names = std::vector<std::string>;

namespace {

// Ten entries go in the folder. Three zips are served, six are left out with a reason each, and
// notes.txt appears nowhere: it is neither among the zips nor among the problems, which is why
// exactly six problems are expected at the end.
TEST(ZipCatalogue, EachZipAsTheClientWillInstallItAndEveryBadOneLeftOutWithItsReason)
{
    test::TempFolder temp;
    std::filesystem::create_directories(temp / "zips");
    // There is no auto-addon.txt here, so the default rules apply; both members end up in the
    // package, as the two files checked below show.
    ASSERT_TRUE(test::writeZip(temp / "zips/tanks.zip", {{"tank.pbo", "tank"}, {"readme.txt", "read me"}}));
    ASSERT_TRUE(
        test::writeZip(temp / "zips/my island.zip", {{"auto-addon.txt", "AUTOADDON_START\nPACKAGE \"Island\"\n"
                                                                        "INSTALL \"*.pbo\" \"@island\\AddOns\\\"\n"
                                                                        "IGNORE \"*\"\nAUTOADDON_END\n"},
                                                     {"data/island.pbo", "island"},
                                                     {"notes.txt", "not installed"}}));
    // The file starts like a zip but is not one. Only the "corrupt.zip: " prefix of its reason is
    // checked.
    temp.write("zips/corrupt.zip", "PK\x03\x04 this is no zip");
    // A member named ../../evil.pbo, taken by INSTALLPATH "*", would be written outside the
    // install folder, so the whole zip is refused.
    ASSERT_TRUE(test::writeZip(
        temp / "zips/climbing.zip",
        {{"auto-addon.txt", "AUTOADDON_START\nINSTALLPATH \"*\"\nAUTOADDON_END\n"}, {"../../evil.pbo", "x"}}));
    // The rules block has no AUTOADDON_END; the refusal names auto-addon.txt.
    ASSERT_TRUE(test::writeZip(temp / "zips/refused.zip", {{"auto-addon.txt", "AUTOADDON_START\nINSTALL \"*\"\n"}}));
    // This zip gives addons\tank.pbo other bytes than tanks.zip does. It sorts after tanks.zip,
    // and it is the one left out.
    ASSERT_TRUE(test::writeZip(temp / "zips/z other tank.zip", {{"tank.pbo", "another tank"}}));
    // This path differs only in letter case and carries the same bytes as tanks.zip's. It is
    // served alongside tanks.zip, so a shared path with matching content raises no conflict.
    ASSERT_TRUE(test::writeZip(temp / "zips/same tank.zip", {{"TANK.PBO", "tank"}}));
    // The link points at a file that does not exist; it must be reported, not followed into an
    // error that stops the build.
    std::filesystem::create_symlink(temp / "nowhere.zip", temp / "zips/dangling.zip");
    temp.write("zips/notes.txt", "not a zip at all");
    // Opening a named pipe for reading would wait for a writer. It must be reported as "no regular
    // file" and never opened.
    ASSERT_EQ(mkfifo((temp / "zips/pipe.zip").c_str(), 0600), 0);

    CatalogueSettings settings;
    settings.zipsFolder = temp / "zips";
    // There is no trailing slash. The island URL below shows that one is added and that the space
    // in the zip name becomes %20.
    settings.baseUrl = "http://example.org/addons";
    settings.serverTexts = {"Evening coop", "", "", ""};
    // In the content each deactivation ends with a ':', as checked further down.
    settings.deactivations = {"addons\\old.pbo:4:1234ABCD"};
    // Package settings are keyed by the zip's file name: tanks.zip gets priority 7 and its
    // comment.
    settings.packages["tanks.zip"] = {7, "Needed"};
    const Catalogue catalogue = buildCatalogue(settings);

    // Only the served zips are listed, sorted by name. The packages follow the same order, so
    // index 0 is the island and index 2 is tanks.
    EXPECT_EQ(catalogue.zips, (Names{"my island.zip", "same tank.zip", "tanks.zip"}));
    ASSERT_EQ(catalogue.content.packages.size(), 3u);
    const OfferedEntry &island = catalogue.content.packages[0];
    // The name comes from the PACKAGE line, not from the zip's file name.
    EXPECT_EQ(island.name, "Island");
    EXPECT_EQ(island.url, "http://example.org/addons/my%20island.zip");
    // zipSize is the archive's size on disk, not the unpacked size.
    EXPECT_EQ(island.zipSize, std::filesystem::file_size(temp / "zips/my island.zip"));
    ASSERT_EQ(island.files.size(), 1u);
    EXPECT_EQ(island.files[0].path, "@island\\AddOns\\island.pbo");
    // The size is 6 bytes: the length of the member's content "island".
    EXPECT_EQ(island.files[0].size, 6u);
    EXPECT_EQ(island.files[0].crc, crcOf("island"));
    const OfferedEntry &tanks = catalogue.content.packages[2];
    EXPECT_EQ(tanks.priority, 7);
    EXPECT_EQ(tanks.comment, "Needed");
    ASSERT_EQ(tanks.files.size(), 2u);
    EXPECT_EQ(tanks.files[0].path, "addons\\tank.pbo"); // the default rules
    EXPECT_EQ(catalogue.content.deactivations, "addons\\old.pbo:4:1234ABCD:");

    // All problems are joined one per line, so a failed check prints every reason found.
    const std::string problems = [&] {
        std::string all;
        for (const auto &problem : catalogue.problems)
            all += problem + "\n";
        return all;
    }();
    // Each reason is matched as a substring, so only its stable prefix has to agree.
    for (const char *reason :
         {"corrupt.zip: ", "climbing.zip: the archive would write", "refused.zip: auto-addon.txt",
          "z other tank.zip: addons\\tank.pbo is also in", "dangling.zip: ", "pipe.zip: no regular file"})
        EXPECT_NE(problems.find(reason), std::string::npos) << reason << " in\n" << problems;
    // The exact count makes sure that no zip is reported twice and that no extra problem slips in.
    EXPECT_EQ(catalogue.problems.size(), 6u) << problems;
}

// What no client could install is not served: the same refusals as the installer's.
TEST(ZipCatalogue, ZipsFromEveryRealWriter)
{
    // The script writes zips made by several archivers into the folder, together with
    // src/data/tank.pbo, the reference content. A nonzero exit status fails the test at once.
    test::TempFolder temp;
    ASSERT_EQ(std::system(("python3 '" GARRISON_WRITER_ZIPS "' '" + temp.path() + "'").c_str()), 0);
    CatalogueSettings settings;
    settings.zipsFolder = temp.path();
    settings.baseUrl = "http://example.org/addons";
    const Catalogue catalogue = buildCatalogue(settings);
    // These ten are expected to be accepted, in name order. Every other zip the script wrote must
    // show up in the problems below.
    EXPECT_EQ(catalogue.zips,
              (Names{"7z-bzip2.zip", "7z-deflate.zip", "7z-lzma.zip", "bsdtar.zip", "infozip-streamed.zip",
                     "infozip-zip64.zip", "infozip.zip", "python-bzip2.zip", "python-lzma.zip", "python-zip64.zip"}));
    const std::string tank = temp.read("src/data/tank.pbo");
    // Each accepted package must hold the same tank.pbo. The member order differs between writers,
    // so the file is picked by its path.
    for (const auto &package : catalogue.content.packages) {
        EXPECT_EQ(package.name, "Tanks");
        ASSERT_EQ(package.files.size(), 2u) << package.url;
        const auto &file = package.files[package.files[0].path == "addons\\tank.pbo" ? 0 : 1];
        EXPECT_EQ(file.path, "addons\\tank.pbo") << package.url;
        EXPECT_EQ(file.size, tank.size()) << package.url;
        EXPECT_EQ(file.crc, crcOf(tank)) << package.url;
    }
    // The list is compared whole and in order. Encryption, unsupported methods, size or CRC
    // mismatches, members that run into the directory, members sharing bytes, and sizes past 4 GiB
    // each give their own message.
    const Names problems = {
        "7z-aes.zip: \"auto-addon.txt\" is password-protected",
        "7z-deflate64.zip: \"auto-addon.txt\" is packed with Deflate64, which Garrison cannot unpack",
        "7z-ppmd.zip: \"auto-addon.txt\" is packed with PPMd, which Garrison cannot unpack",
        "7z-zipcrypto.zip: \"auto-addon.txt\" is password-protected",
        "infozip-damaged.zip: \"data/tank.pbo\" is damaged in the archive (its size or CRC-32 does not match)",
        "infozip-zip64-damaged.zip: \"data/tank.pbo\" is damaged in the archive (its size or CRC-32 does not match)",
        "into-directory.zip: \"into-directory.zip\" cannot be installed: the archive is damaged: the member "
        "\"long.pbo\" runs into its list of files",
        "over-4gib.zip: \"big.pbo\" is larger than 4 GiB, more than Garrison can record",
        "overlap.zip: \"overlap.zip\" cannot be installed: the archive is damaged: the members \"bomb0.pbo\" and "
        "\"bomb1.pbo\" share their bytes",
        "python-lzma-damaged.zip: \"data/tank.pbo\" is damaged in the archive (its size or CRC-32 does not match)",
    };
    EXPECT_EQ(catalogue.problems, problems);
}

// An unreadable folder gives one problem naming the folder with a trailing slash. folderRead set
// to false lets a caller tell this case from a readable, empty folder.
TEST(ZipCatalogue, AnUnreadableFolderServesNothingAndSaysSo)
{
    CatalogueSettings settings;
    settings.zipsFolder = "/nonexistent/zips";
    const Catalogue catalogue = buildCatalogue(settings);
    EXPECT_TRUE(catalogue.content.packages.empty());
    ASSERT_EQ(catalogue.problems.size(), 1u);
    EXPECT_EQ(catalogue.problems[0], "/nonexistent/zips/: cannot be read");
    EXPECT_FALSE(catalogue.folderRead);
}

// The PlanCache keeps each zip's verdict keyed by what the file system reports. Only the file's
// size and modification time are compared, not its bytes.
TEST(ZipCatalogue, AZipIsReadAgainOnlyWhenItsFileChanged)
{
    test::TempFolder temp;
    std::filesystem::create_directories(temp / "zips");
    ASSERT_TRUE(test::writeZip(temp / "zips/tanks.zip", {{"tank.pbo", "tank"}}));
    ASSERT_TRUE(test::writeZip(temp / "zips/maps.zip", {{"map.pbo", "map"}}));
    CatalogueSettings settings;
    settings.zipsFolder = temp / "zips";
    settings.baseUrl = "http://example.org/";
    PlanCache cache;
    // The first build reads both zips and fills the cache.
    EXPECT_EQ(buildCatalogue(settings, &cache).zips, (Names{"maps.zip", "tanks.zip"}));

    // Other bytes in the same file with the same size and time: the kept verdict stands, the zip is not read.
    const auto path = temp / "zips/tanks.zip";
    // The bytes are overwritten with the same count of 'x' and the old time is restored. Size and
    // time are therefore unchanged.
    const auto time = std::filesystem::last_write_time(path);
    std::string bytes = temp.read("zips/tanks.zip");
    std::fill(bytes.begin(), bytes.end(), 'x');
    temp.write("zips/tanks.zip", bytes);
    std::filesystem::last_write_time(path, time);
    // With the cache, the kept verdict is used and the garbage goes unnoticed.
    Catalogue catalogue = buildCatalogue(settings, &cache);
    EXPECT_EQ(catalogue.zips, (Names{"maps.zip", "tanks.zip"}));
    EXPECT_TRUE(catalogue.problems.empty());
    // Without the cache, or once its time changes, it is read again and found broken.
    EXPECT_EQ(buildCatalogue(settings).zips, Names{"maps.zip"});
    // One second later is enough to count as a change, so the zip is read again and its cached
    // verdict replaced.
    std::filesystem::last_write_time(path, time + std::chrono::seconds(1));
    catalogue = buildCatalogue(settings, &cache);
    EXPECT_EQ(catalogue.zips, Names{"maps.zip"});
    ASSERT_EQ(catalogue.problems.size(), 1u);
    EXPECT_EQ(catalogue.problems[0], "tanks.zip: \"tanks.zip\" cannot be installed: it is no zip archive");

    // A zip gone leaves the cache.
    std::filesystem::remove(temp / "zips/maps.zip");
    buildCatalogue(settings, &cache);
    EXPECT_EQ(cache.zips.size(), 1u);
}

// A crafted zip must not take minutes to plan: rules times members is bounded.
TEST(ZipCatalogue, TooManyRulesForTooManyMembersIsRefusedAtOnce)
{
    test::TempFolder temp;
    std::filesystem::create_directories(temp / "zips");
    std::string rules = "AUTOADDON_START\n";
    // There are 2001 IGNORE lines. The message below counts 2002 rules against 5001 members: the
    // 5000 .pbo files plus auto-addon.txt. 2002 × 5001 = 10,012,002 pairs, which is over the
    // 10,000,000 limit.
    for (int i = 0; i < 2001; ++i)
        rules += "IGNORE \"nothing" + std::to_string(i) + "\"\n";
    rules += "AUTOADDON_END\n";
    std::vector<test::ZipMember> members{{"auto-addon.txt", rules}};
    for (int i = 0; i < 5000; ++i)
        members.push_back({"m" + std::to_string(i) + ".pbo", ""});
    ASSERT_TRUE(test::writeZip(temp / "zips/crafted.zip", members));
    CatalogueSettings settings;
    settings.zipsFolder = temp / "zips";
    settings.baseUrl = "http://example.org/";
    const Catalogue catalogue = buildCatalogue(settings);
    // The zip is refused before any matching starts, so neither a package nor a partial one is
    // produced.
    EXPECT_TRUE(catalogue.zips.empty());
    EXPECT_EQ(catalogue.problems, Names{"crafted.zip: auto-addon.txt has 2002 rules for 5001 members, more than "
                                        "Garrison matches (10000000 rule and member pairs)"});
}

// A zip of count members, each bytesEach zeros deflated, written by hand:
// the same packed bytes again and again, so it is small and quick to make
// however much it claims.
void writeZerosZip(const std::string &path, int count, std::uint32_t bytesEach)
{
    // The member data is deflated once. Every member reuses these packed bytes and this CRC, which
    // keeps the file small however much it claims.
    std::string packed;
    uLong crc = crc32(0, nullptr, 0);
    {
        z_stream stream{};
        // This is raw deflate (negative window bits, no zlib header or trailer) at level 1, the
        // form a zip's method 8 expects.
        ASSERT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // A single 1 MiB zero buffer is fed again and again. Output is drained through 64 KiB.
        std::vector<unsigned char> zeros(1 << 20), out(1 << 16);
        // Each pass feeds up to 1 MiB and folds it into the CRC. For 256 MiB there are 256 passes,
        // and only the last one asks for Z_FINISH.
        for (std::uint32_t left = bytesEach; left > 0 || stream.avail_in > 0;) {
            const auto take = std::min<std::uint32_t>(left, static_cast<std::uint32_t>(zeros.size()));
            crc = crc32(crc, zeros.data(), take);
            left -= take;
            stream.next_in = zeros.data();
            stream.avail_in = take;
            // deflate is called until it leaves room in the output buffer, which means all of its
            // pending output has been taken.
            do {
                stream.next_out = out.data();
                stream.avail_out = static_cast<uInt>(out.size());
                deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
                packed.append(reinterpret_cast<char *>(out.data()), out.size() - stream.avail_out);
            } while (stream.avail_out == 0);
            // After the final pass the stream is finished, so the loop stops rather than feeding
            // more input.
            if (left == 0)
                break;
        }
        deflateEnd(&stream);
    }
    // It appends the low `bytes` bytes of value, least significant first; higher bytes are cut
    // off.
    const auto little = [](std::string &to, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    std::string file, directory;
    for (int i = 0; i < count; ++i) {
        const std::string name = "zeros" + std::to_string(i) + ".pbo";
        // This member's local header begins here. The central directory entry records this offset.
        const auto offset = file.size();
        // The local header and the central directory entry share these fields in the same order.
        const auto fields = [&](std::string &to) {
            little(to, 20, 2);     // version needed
            little(to, 0, 2);      // flags
            little(to, 8, 2);      // deflate
            little(to, 0x5022, 4); // time and date
            little(to, crc, 4);
            // The compressed size is that of the shared packed bytes; the uncompressed size is
            // what each member claims.
            little(to, packed.size(), 4);
            little(to, bytesEach, 4);
            little(to, name.size(), 2);
            little(to, 0, 2); // extra
        };
        // This is the local file header signature, followed by the shared fields, the name and the
        // data.
        little(file, 0x04034b50, 4);
        fields(file);
        file += name + packed;
        // This is the central directory entry for the same member.
        little(directory, 0x02014b50, 4);
        little(directory, 20, 2); // made by
        fields(directory);
        little(directory, 0, 2); // comment
        little(directory, 0, 2); // disk
        little(directory, 0, 2); // internal attributes
        little(directory, 0, 4); // external attributes
        little(directory, offset, 4);
        directory += name;
    }
    // The central directory starts right after the last member's data.
    const auto start = file.size();
    file += directory;
    // The end record has zero disk numbers (two 2-byte fields written as 4 bytes), the entry count
    // twice, the directory's size and start, and no comment.
    little(file, 0x06054b50, 4);
    little(file, 0, 4);
    little(file, count, 2);
    little(file, count, 2);
    little(file, directory.size(), 4);
    little(file, start, 4);
    little(file, 0, 2);
    std::FILE *out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), out), file.size());
    std::fclose(out);
}

// A stop (or a newer request) ends the examination of a huge member within
// a block; the cut-short zip is examined again next time; and a zip that
// claims more than a package may hold is left out without unpacking a byte.
TEST(ZipCatalogue, AStopEndsTheExaminationAndTooLargeAZipIsLeftOutUnread)
{
    test::TempFolder temp;
    std::filesystem::create_directories(temp / "zips");
    // 8 members × 256 MiB claim 2 GiB in all, while the file holds only a small part of that.
    writeZerosZip(temp / "zips/zeros.zip", 8, 256u << 20);
    CatalogueSettings settings;
    settings.zipsFolder = temp / "zips";
    settings.baseUrl = "http://example.org/";
    PlanCache cache;
    // The second build uses the same cache. It must examine the zip again, because a stopped
    // examination leaves no verdict behind.
    for (int build = 0; build < 2; ++build) {
        int asked = 0;
        const auto started = std::chrono::steady_clock::now();
        // The stop callback counts its calls and answers true from the 21st call on.
        buildCatalogue(settings, &cache, [&] { return ++asked > 20; });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // More than 20 calls show the examination asked repeatedly. Fewer than 30 show it ended
        // soon after the first true.
        EXPECT_GT(asked, 20) << "build " << build << ": the examination went on, not a cached verdict";
        EXPECT_LT(asked, 30) << "build " << build << ": it went on after the stop";
        std::cout << "stopped after 20 blocks of 2 GiB: " << seconds << " s\n";
    }

    // 65 × 268,435,456 = 17,448,304,640 bytes, just over 16 GiB (17,179,869,184). 64 members would
    // be exactly at the limit.
    writeZerosZip(temp / "zips/zeros.zip", 65, 256u << 20);
    const auto started = std::chrono::steady_clock::now();
    const Catalogue catalogue = buildCatalogue(settings);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(catalogue.problems, Names{"zeros.zip: its files would unpack to 17448304640 bytes, more than the 16 "
                                        "GiB a package may hold"});
    // The size is judged from the headers alone: refusing the zip takes seconds, not the time
    // needed to inflate 16 GiB.
    EXPECT_LT(seconds, 10.0);
}

// A pipe put in a zip's place after the folder was listed must not hold the reader in open().
TEST(ZipCatalogue, APipeOrALinkToOneIsNoZipAndNeverBlocks)
{
    // The pipe and the link to it are opened directly, as if swapped in after the folder was
    // listed. ZipReader must refuse both without waiting on open().
    test::TempFolder temp;
    ASSERT_EQ(mkfifo((temp / "pipe.zip").c_str(), 0600), 0);
    std::filesystem::create_symlink(temp / "pipe.zip", temp / "link.zip");
    for (const char *name : {"pipe.zip", "link.zip"}) {
        ZipReader zip(temp / name);
        EXPECT_FALSE(zip.isOpen()) << name;
        EXPECT_EQ(zip.failure(), "it is no regular file") << name;
    }
}

TEST(AaServerConfig, ReadsTheFileAndNamesTheFirstBadLine)
{
    test::TempFolder temp;
    // The file has a comment line, a repeated deactivate key whose values add up, and a [package
    // tanks.zip] section.
    temp.write("good.ini", "# the evening server\n[server]\ngame = 192.0.2.5:2402\npassword = secret\nport = 2442\n"
                           "zips = /srv/zips\nbase_url = http://example.org/z/\nname = Evening coop\n"
                           "deactivate = addons\\old.pbo:4:1234ABCD\ndeactivate = addons\\older.pbo:5:1\n"
                           "network_rate_limit = 2048\ntotal_rate_limit = 9000\n"
                           "\n[package tanks.zip]\npriority = 7\ncomment = Needed tonight\n");
    AaServerConfig config;
    std::string error;
    ASSERT_TRUE(loadAaServerConfig(temp / "good.ini", config, error)) << error;
    EXPECT_EQ(config.game, "192.0.2.5:2402");
    EXPECT_EQ(config.password, "secret");
    EXPECT_EQ(config.port, 2442);
    // bind is not in the file, so it keeps 0.0.0.0.
    EXPECT_EQ(config.bind, "0.0.0.0");
    EXPECT_EQ(config.catalogue.zipsFolder, "/srv/zips");
    EXPECT_EQ(config.catalogue.serverTexts[0], "Evening coop");
    EXPECT_EQ(config.catalogue.deactivations, (Names{"addons\\old.pbo:4:1234ABCD", "addons\\older.pbo:5:1"}));
    EXPECT_EQ(config.catalogue.packages["tanks.zip"].priority, 7);
    EXPECT_EQ(config.catalogue.packages["tanks.zip"].comment, "Needed tonight");
    // rate_limit is not set and keeps 1024, while the network and total limits take the file's
    // values.
    EXPECT_EQ(config.rateLimitKib, 1024u);
    EXPECT_EQ(config.networkRateLimitKib, 2048u);
    EXPECT_EQ(config.totalRateLimitKib, 9000u);

    // Each bad file fails on its second line. Its error must name that line and quote it; only a
    // characteristic substring is compared.
    const struct {
        const char *text;
        const char *error;
    } bad[] = {
        {"[server]\nport = 70000\n", "line 2: \"port = 70000\" is not a setting of [server]"},
        {"[server]\ngmae = x\n", "line 2: \"gmae = x\""},
        {"[package a.zip]\npriority = high\n", "line 2: \"priority = high\""},
        {"[server]\njust words\n", "line 2: expected \"key = value\""},
        {"[server]\nnetwork_rate_limit = 0\n", "line 2: \"network_rate_limit = 0\""},
        {"[server]\ntotal_rate_limit = lots\n", "line 2: \"total_rate_limit = lots\""},
        {"game = outside any section\n", "is not a setting of []"},
    };
    for (const auto &c : bad) {
        temp.write("bad.ini", c.text);
        AaServerConfig ignored;
        EXPECT_FALSE(loadAaServerConfig(temp / "bad.ini", ignored, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // A missing file is an error too, reported as unreadable.
    EXPECT_FALSE(loadAaServerConfig(temp / "none.ini", config, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

TEST(AaServerConfig, ACheckRefusesWhatTheServerWouldRefuse)
{
    AaServerConfig good;
    good.game = "192.0.2.5:2402";
    good.catalogue.zipsFolder = "/srv/zips";
    good.catalogue.baseUrl = "http://example.org/z/";
    good.catalogue.deactivations = {"addons\\old.pbo:4:1234ABCD"};
    EXPECT_TRUE(aaServerConfigProblems(good).empty());
    // A host without a port passes; the default port is taken.
    good.game = "coop.example.org";
    EXPECT_TRUE(aaServerConfigProblems(good).empty()) << "the default port";

    // Each case spoils one field of a copy of the good config and expects exactly one problem,
    // whose text begins with the given words.
    const struct {
        void (*spoil)(AaServerConfig &);
        const char *problem;
    } cases[] = {
        {[](AaServerConfig &c) { c.game = "127.0.0.1:99999"; }, "game = 127.0.0.1:99999: \"99999\" is no port number"},
        {[](AaServerConfig &c) { c.game = "127.0.0.1:abc"; }, "game = 127.0.0.1:abc: \"abc\" is no port number"},
        {[](AaServerConfig &c) { c.game = "127.0.0.1:"; }, "game = 127.0.0.1:: \"\" is no port number"},
        {[](AaServerConfig &c) { c.game = ":2302"; }, "game = :2302: no host name or address before the port"},
        {[](AaServerConfig &c) { c.bind = "999.1.1.1"; }, "bind = 999.1.1.1: no IPv4 address"},
        {[](AaServerConfig &c) { c.bind = "localhost"; }, "bind = localhost: no IPv4 address"},
        {[](AaServerConfig &c) { c.catalogue.deactivations = {"addons\\x.pbo"}; },
         "deactivate = addons\\x.pbo: not PATH:SIZE:CRC"},
        {[](AaServerConfig &c) { c.catalogue.deactivations = {"addons\\x.pbo:big:12"}; },
         "deactivate = addons\\x.pbo:big:12"},
        {[](AaServerConfig &c) { c.catalogue.deactivations = {"addons\\x.pbo:4:XYZ"}; },
         "deactivate = addons\\x.pbo:4:XYZ"},
        {[](AaServerConfig &c) { c.catalogue.deactivations = {"c:\\x.pbo:4:12"}; }, "deactivate = c:\\x.pbo:4:12"},
        {[](AaServerConfig &c) { c.catalogue.deactivations = {":4:12"}; }, "deactivate = :4:12"},
        {[](AaServerConfig &c) { c.catalogue.baseUrl = "/srv/zips"; }, "base_url = /srv/zips: clients download only"},
        {[](AaServerConfig &c) { c.catalogue.baseUrl.clear(); }, "no URL of the zips folder"},
        {[](AaServerConfig &c) { c.catalogue.zipsFolder.clear(); }, "no zips folder"},
    };
    for (const auto &c : cases) {
        AaServerConfig config = good;
        c.spoil(config);
        const auto problems = aaServerConfigProblems(config);
        ASSERT_EQ(problems.size(), 1u) << c.problem;
        // rfind with position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
    }
}

TEST(AaServerConfig, AMisplacedPasswordIsNotRepeatedInTheError)
{
    test::TempFolder temp;
    // The misspelled section makes the password line an error, and its value must be masked in the
    // message.
    temp.write("bad.ini", "[sever]\npassword = hunter2\n");
    AaServerConfig config;
    std::string error;
    EXPECT_FALSE(loadAaServerConfig(temp / "bad.ini", config, error));
    EXPECT_NE(error.find("line 2: \"password = (not shown)\" is not a setting of [sever]"), std::string::npos) << error;
    // The secret must not appear anywhere in the error text.
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
}

TEST(AaServerConfig, ABlankPasswordIsWarnedOf)
{
    AaServerConfig config;
    config.rateLimitKib = 100;
    config.networkRateLimitKib = 400;
    // The warning quotes both limits from the config: the per-address one and the per-/24 one.
    EXPECT_EQ(blankPasswordWarning(config),
              "the password is blank: anyone may ask for the list, and a request with a forged source sends it to "
              "whoever that source names, up to 100 KiB a minute to one address and 400 KiB to one /24 network");
    config.password = "pw";
    // Once a password is set, the warning is the empty string.
    EXPECT_EQ(blankPasswordWarning(config), "");
}

TEST(AaServerConfig, TheShippedExampleReads)
{
    AaServerConfig config;
    std::string error;
    // GARRISON_EXAMPLES is the folder of shipped examples. The example must both load and pass the
    // check with no problems.
    ASSERT_TRUE(loadAaServerConfig(GARRISON_EXAMPLES "/aaserver.ini", config, error)) << error;
    EXPECT_EQ(config.game, "127.0.0.1:2302");
    EXPECT_EQ(config.catalogue.packages["tanks.zip"].priority, 7);
    EXPECT_TRUE(aaServerConfigProblems(config).empty());
}

} // namespace
