// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/DownloadEngine.h"

#include "addondb/DatabaseFile.h"
#include "addondb/ScannerFixture.h"
#include "autoaddon/DownloadTemporary.h"
#include "autoaddon/OfferedModel.h"
#include "autoaddon/TransferRateMeter.h"
#include "peers/HttpPeer.h"
#include "platform/FileSystem.h"
#include "support/CrcForge.h"
#include "support/Loopback.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <thread>

using namespace garrison;
using namespace std::chrono_literals;

namespace {

// FileTime counts ten million ticks a second, so this is one second in the timestamps passed to
// sample.
constexpr FileTime kSecond = 10'000'000;

TEST(TransferRateMeter, RateEstimatesAndTexts)
{
    // The window is 10 seconds, and 20480 is the size to fetch. No speed or time left is given
    // before two samples exist.
    TransferRateMeter meter(10);
    meter.reset(20480);
    EXPECT_EQ(meter.speedText(), "0.00");
    EXPECT_FALSE(meter.secondsLeft());
    meter.sample(0, 100 * kSecond);
    EXPECT_EQ(meter.speedText(), "0.00"); // one sample
    // 2048 bytes in one second shows as "2.00", so the text is in kilobytes a second. 18432 bytes
    // left at 2048 a second leaves 9 seconds.
    meter.sample(2048, 101 * kSecond);
    EXPECT_EQ(meter.speedText(), "2.00");
    EXPECT_EQ(meter.secondsLeft(), 9u);
    meter.sample(4096, 102 * kSecond);
    // 16384 bytes left at 2048 a second is 8 seconds. Elapsed time counts from the first sample,
    // taken at 100 s.
    EXPECT_EQ(meter.secondsLeft(), 8u);
    EXPECT_EQ(meter.elapsedSeconds(), 2u);
    // Old samples leave the window: the rate follows the recent ones.
    meter.sample(4096 + 10 * 512, 112 * kSecond);
    // At 112 s only the samples from 102 s and 112 s are still in the 10-second window. That gives
    // 5120 bytes in 10 s, or 512 a second, shown as "0.50".
    EXPECT_EQ(meter.speedText(), "0.50");

    TransferRateMeter slow(20);
    slow.reset(1'000'000'000);
    slow.sample(0, 0);
    slow.sample(1, kSecond);
    EXPECT_FALSE(slow.secondsLeft()); // 100 hours or more: no estimate
    // 3723 seconds is 1 hour, 2 minutes and 3 seconds.
    EXPECT_EQ(clockText(3723), "01:02:03");
    EXPECT_EQ(clockText(0), "00:00:00");
}

TEST(DownloadEngine, TemporaryNames)
{
    // The URL's last path part keeps every dot but its last extension, which becomes ".tmp". A
    // backslash also splits parts. With no usable name the result is "download-N.tmp", where N is
    // the second argument; an empty part, "..", a query string and a bare ".zip" all count as no
    // usable name.
    const struct {
        const char *url;
        const char *name;
    } cases[] = {
        {"http://x/files/pack.zip", "pack.tmp"},       {"http://x/files/pack.v2.zip", "pack.v2.tmp"},
        {"http://x/files/NOTES", "NOTES.tmp"},         {"c:\\dl\\pack.zip", "pack.tmp"},
        {"http://x/files/", "download-3.tmp"},         {"http://x/..", "download-3.tmp"},
        {"http://x/get?file=a.zip", "download-3.tmp"}, {"http://x/.zip", "download-3.tmp"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(temporaryName(c.url, 3), c.name) << c.url;
}

class DownloadEngineTest : public ::testing::Test, public test::ScannerFixture {
protected:
    // Each test starts from a scanned folder holding one executable-named file, so the database
    // has a game folder to install into.
    DownloadEngineTest()
    {
        file("OperationFlashpoint.exe", "exe");
        scan();
    }
    // An offered package whose zip holds one add-on, served at path.
    void offer(const std::string &name, const std::string &path, bool serve = true)
    {
        // The add-on's text, such as "add-on one", fixes the size and CRC the listing promises.
        // The engine checks the zip against these.
        const std::string content = "add-on " + name;
        const std::string zip = test::zipBytes({{name + ".pbo", content}});
        // With serve false no route exists, so the peer answers 404 and the package stays wanted.
        if (serve)
            http.route(path, {200, zip, {}, std::string::npos, {}});
        OfferedPackage package;
        package.name = name;
        package.files.push_back(
            FileNode::makeFile(name + ".pbo", static_cast<std::uint32_t>(content.size()), test::crcOf(content), 0));
        package.url = http.url(path);
        package.zipSize = static_cast<std::uint32_t>(zip.size());
        package.flagged = true;
        database.offered().packages.push_back(std::move(package));
    }
    // The outcomes become "name installed" or "name: problem" strings, so a test can compare the
    // whole list in order.
    std::vector<std::string> run(DownloadEngine &engine)
    {
        engine.start();
        engine.wait();
        std::vector<std::string> outcomes;
        for (const auto &outcome : engine.outcomes())
            outcomes.push_back(outcome.package + (outcome.installed ? " installed" : ": " + outcome.problem));
        return outcomes;
    }

    // This is the folder the engine downloads its temporary files into. Tests check it is left
    // without them.
    test::TempFolder work;
    peers::HttpPeer http;
};

TEST_F(DownloadEngineTest, OnePackage)
{
    offer("one", "/files/one.zip");
    DownloadEngine engine(database, language(), work.path());
    EXPECT_EQ(run(engine), std::vector<std::string>{"one installed"});
    EXPECT_EQ(game.read("addons/one.pbo"), "add-on one");
    EXPECT_FALSE(database.offered().packages[0].flagged);
    EXPECT_FALSE(pathExists(work / "one.tmp"));
    // The display takes the current time so it can work out the speed. After the end the total bar
    // is full and the speed ends in " kb/sec".
    const auto display = engine.display(currentFileTime());
    EXPECT_EQ(display.total.position, display.total.range);
    EXPECT_EQ(display.percent, "100%");
    EXPECT_EQ(display.speed.substr(display.speed.size() - 7), " kb/sec");
}

// The window's timer reads the flags all through a download (ThreadSanitizer
// watches this); they change only when the owner waits for the end.
TEST_F(DownloadEngineTest, TheFlagsChangeOnlyOnTheOwnersThread)
{
    offer("first", "/first.zip");
    offer("second", "/second.zip", false);
    DownloadEngine engine(database, language(), work.path());
    engine.start();
    // The packages are still being fetched while the loop runs, and the flags must not change
    // before wait.
    while (!engine.finished()) {
        EXPECT_TRUE(anythingFlagged(database.offered()));
        std::this_thread::yield();
    }
    EXPECT_TRUE(database.offered().packages[0].flagged);
    // wait is where the outcomes are applied to the flags. Installed packages are cleared, and
    // failed ones stay flagged.
    engine.wait();
    EXPECT_FALSE(database.offered().packages[0].flagged);
    EXPECT_TRUE(database.offered().packages[1].flagged) << "not fetched: still wanted";
}

// A zip cut short fails to install; the player reads the zip's name, not our temporary file's.
TEST_F(DownloadEngineTest, AnArchiveThatCannotBeReadIsNamedAsTheServerOffersIt)
{
    const std::string zip = test::zipBytes({{"trunc.pbo", "add-on trunc"}});
    const std::string cut = zip.substr(0, zip.size() / 2);
    http.route("/files/trunc.zip", {200, cut, {}, std::string::npos, {}});
    OfferedPackage package;
    package.name = "Trunc";
    package.url = http.url("/files/trunc.zip");
    package.zipSize = static_cast<std::uint32_t>(cut.size());
    package.flagged = true;
    database.offered().packages.push_back(std::move(package));
    DownloadEngine engine(database, language(), work.path());
    const auto outcomes = run(engine);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].starts_with("Trunc: \"trunc.zip\" cannot be installed: ")) << outcomes[0];
    // The problem text quotes "trunc.zip" from the URL and never the ".tmp" name the bytes were
    // kept under.
    EXPECT_EQ(outcomes[0].find(".tmp"), std::string::npos) << outcomes[0];
}

TEST_F(DownloadEngineTest, AFailedUrlIsSkippedAndTheTotalStillEnds)
{
    offer("first", "/first.zip");
    offer("second", "/second.zip", false);
    offer("third", "/third");
    DownloadEngine engine(database, language(), work.path());
    // A 404 ends only its own package, and the next one is still fetched.
    EXPECT_EQ(run(engine),
              (std::vector<std::string>{"first installed", "second: the server answered 404", "third installed"}));
    EXPECT_TRUE(database.offered().packages[1].flagged);
    EXPECT_EQ(game.read("addons/third.pbo"), "add-on third");
    EXPECT_FALSE(pathExists(work / "third.tmp")); // a URL without a dot gets ".tmp" too, deleted after
    const auto bars = engine.bars();
    // The total bar still reaches its end when a package fails.
    EXPECT_EQ(bars.total.position, bars.total.range);
}

TEST_F(DownloadEngineTest, CancelDuringTheSecondDownload)
{
    offer("first", "/first.zip");
    offer("second", "/second.zip", false);
    offer("third", "/third.zip");
    // The second comes slowly enough to be cancelled midway.
    std::string big = test::zipBytes({{"second.pbo", std::string(400000, 's')}}) + std::string(600000, 'x');
    http.route("/second.zip", {200, big, {}, std::string::npos, 20ms});
    database.offered().packages[1].zipSize = static_cast<std::uint32_t>(big.size());
    // One transfer at a time: the third has not begun.
    DownloadEngine engine(database, language(), work.path(), {30s, 1, {}});
    // Each install is written to this file as it happens, not only at the end.
    engine.saveEachInstallTo(work / "garrison.dat");
    engine.start();
    // This waits until "first" has an outcome and "second" is more than 10 kilobytes in.
    ASSERT_TRUE(test::eventually([&] {
        const auto display = engine.display(currentFileTime());
        return display.downloading == "second" && display.file.position > 10 && !engine.outcomes().empty();
    }));
    // Saved as soon as it was installed: a crash now would keep it.
    AddonDatabase saved(language());
    saved.setGameFolder(game.path());
    ASSERT_TRUE(DatabaseFile::load(saved, work / "garrison.dat"));
    EXPECT_GE(saved.packageIndex("first"), 0);
    // "second" is not in the saved file yet, because it is still downloading.
    EXPECT_EQ(saved.packageIndex("second"), -1);
    engine.cancel();
    engine.wait();
    std::vector<std::string> outcomes;
    for (const auto &outcome : engine.outcomes())
        outcomes.push_back(outcome.package + (outcome.installed ? " installed" : ": " + outcome.problem));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"first installed", "second: cancelled"}));
    // This route gives no validator. Unlike the cancel in ResumingDownloadTest, no part is kept
    // here.
    EXPECT_FALSE(pathExists(work / "second.tmp"));
    EXPECT_FALSE(pathExists(game / "addons/third.pbo"));
    // "/third.zip" was never asked for, so cancel stops the list as well as the running transfer.
    EXPECT_EQ(http.requests(), (std::vector<std::string>{"/first.zip", "/second.zip"}));
}

TEST_F(DownloadEngineTest, RedirectFollowedAndAServerThatStops)
{
    offer("moved", "/real/moved.zip");
    // The 302 points to the real path, and the engine must follow it to install "moved".
    http.route("/old/moved.zip", {302, {}, http.url("/real/moved.zip"), std::string::npos, {}});
    database.offered().packages[0].url = http.url("/old/moved.zip");
    offer("stuck", "/stuck.zip");
    // This route stops sending after 4096 of its 100000 bytes.
    http.route("/stuck.zip", {200, std::string(100000, 'z'), {}, 4096, {}});
    database.offered().packages[1].zipSize = 100000;
    // A stall is a break; without pauses to retry after, it ends the transfer.
    DownloadEngine engine(database, language(), work.path(), {1s, 3, {}});
    const auto outcomes = run(engine);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0], "moved installed");
    EXPECT_EQ(outcomes[1], "stuck: nothing received for 1 seconds");
    // A failed transfer with no retries left leaves no temporary file behind.
    EXPECT_FALSE(pathExists(work / "stuck.tmp"));
}

// Another zip behind the offered address (a stale mirror, a cache that kept
// the validator) is refused with the reason before anything is written.
TEST_F(DownloadEngineTest, AZipOtherThanTheOneOfferedIsRefused)
{
    offer("one", "/files/one.zip");
    // The served pbo no longer matches the listing. "add-on one" is 10 bytes, and "a changed
    // add-on" is 16.
    http.route("/files/one.zip", {200, test::zipBytes({{"one.pbo", "a changed add-on"}}), {}, std::string::npos, {}});
    DownloadEngine engine(database, language(), work.path());
    const auto outcomes = run(engine);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].starts_with(
        "one: the zip is not the one the server's list offers: it holds no \"one.pbo\" of 10 bytes with CRC-32 "))
        << outcomes[0];
    EXPECT_FALSE(pathExists(game / "addons/one.pbo"));
    // The refused package is neither installed nor added to the database.
    EXPECT_EQ(database.packageIndex("one"), -1);
}

TEST_F(DownloadEngineTest, OnlyHttpHttpsAndFtpAreFetched)
{
    // The port is read from the peer's URL so the other schemes point at the same live server. A
    // connection from them would then be counted.
    const int port = std::stoi(http.url("").substr(std::string("http://127.0.0.1:").size()));
    const std::string here = "127.0.0.1:" + std::to_string(port);
    offer("gopher", "/g.zip", false);
    database.offered().packages[0].url = "gopher://" + here + "/1g.zip";
    offer("scp", "/s.zip", false);
    database.offered().packages[1].url = "scp://" + here + "/s.zip";
    offer("local", "/l.zip", false);
    const std::string zip = test::zipBytes({{"local.pbo", "add-on local"}});
    work.write("mirror/local.zip", zip);
    // This URL points at a real local zip, so only the scheme check can refuse it.
    database.offered().packages[2].url = "file://" + work.path() + "mirror/local.zip";
    offer("fine", "/fine.zip");
    DownloadEngine engine(database, language(), work.path());
    const auto outcomes = run(engine);
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_NE(outcomes[0].find("gopher: URLs of the scheme \"gopher\" are not fetched"), std::string::npos);
    EXPECT_NE(outcomes[1].find("scp: URLs of the scheme \"scp\" are not fetched"), std::string::npos);
    EXPECT_NE(outcomes[2].find("local: URLs of the scheme \"file\" are not fetched"), std::string::npos);
    EXPECT_EQ(outcomes[3], "fine installed");
    // Exactly one connection was made, so the refused schemes were turned down before any
    // connection.
    EXPECT_EQ(http.connections(), 1); // the one of "fine"

    // With the option, a local mirror is fine.
    database.offered().packages[2].flagged = true;
    // The announced size must match the local zip for it to install.
    database.offered().packages[2].zipSize = static_cast<std::uint32_t>(zip.size());
    DownloadEngine mirror(database, language(), work.path());
    mirror.allowFileUrls(true);
    // "fine" is absent from this run's outcomes because the first run installed it and cleared its
    // flag. The other schemes are still refused.
    EXPECT_EQ(run(mirror), (std::vector<std::string>{"gopher: URLs of the scheme \"gopher\" are not fetched (only "
                                                     "http, https and ftp)",
                                                     "scp: URLs of the scheme \"scp\" are not fetched (only http, "
                                                     "https and ftp)",
                                                     "local installed"}));
}

TEST_F(DownloadEngineTest, ABodyThatNeverEndsStopsJustPastTheAnnouncedSize)
{
    offer("endless", "/endless.zip", false);
    // The body repeats without end, and the announcement says 200000 bytes.
    http.route("/endless.zip", {200, std::string(4096, 'e'), {}, std::string::npos, {}, true});
    database.offered().packages[0].zipSize = 200000;
    DownloadEngine engine(database, language(), work.path());
    EXPECT_EQ(run(engine), (std::vector<std::string>{"endless: larger than announced (more than " +
                                                     std::to_string(200000 + 2000 + 65536) + " bytes)"}));
    // The file bar counts kilobytes, so it may reach at most 267536 / 1024, or 261.
    EXPECT_LE(engine.bars().file.position, (200000u + 2000 + 65536) / 1024);
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

TEST_F(DownloadEngineTest, APackageTooLargeForTheDiskFailsBeforeAnythingIsWritten)
{
    offer("huge", "/huge.zip");
    // Its files claim a thousand times four gigabytes.
    OfferedPackage &huge = database.offered().packages[0];
    for (int i = 0; i < 1000; ++i)
        huge.files.push_back(FileNode::makeFile("part" + std::to_string(i) + ".pbo", 0xffffffffu, 0, 0));
    offer("small", "/small.zip");
    DownloadEngine engine(database, language(), work.path());
    const auto outcomes = run(engine);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].rfind("huge: not enough free space: ", 0), 0u) << outcomes[0];
    EXPECT_EQ(outcomes[1], "small installed");
    // "/huge.zip" was never requested, so the space check comes before the download.
    EXPECT_EQ(http.requests(), std::vector<std::string>{"/small.zip"});
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

TEST_F(DownloadEngineTest, TemporaryFilesAreOurOwn)
{
    // Two URLs ending in the same name, and the player's files under the names they would take.
    offer("first", "/a/pack.zip");
    offer("second", "/b/pack.zip");
    offer("notes", "/NOTES", false);
    // These files are named as the first URL's and "/NOTES"'s temporary names would be. The engine
    // must leave them untouched.
    work.write("pack.tmp", "the player's pack.tmp");
    work.write("NOTES.tmp", "the player's notes");
    work.write("NOTES", "more notes");
    DownloadEngine engine(database, language(), work.path());
    EXPECT_EQ(run(engine),
              (std::vector<std::string>{"first installed", "second installed", "notes: the server answered 404"}));
    EXPECT_EQ(game.read("addons/first.pbo"), "add-on first");
    EXPECT_EQ(game.read("addons/second.pbo"), "add-on second");
    EXPECT_EQ(work.read("pack.tmp"), "the player's pack.tmp");
    EXPECT_EQ(work.read("NOTES.tmp"), "the player's notes");
    EXPECT_EQ(work.read("NOTES"), "more notes");
    std::vector<std::string> left;
    for (const auto &entry : std::filesystem::directory_iterator(work.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // Only the player's three files remain, so the engine wrote under other names and deleted only
    // its own.
    EXPECT_EQ(left, (std::vector<std::string>{"NOTES", "NOTES.tmp", "pack.tmp"}));
}

// Bytes that do not compress, so that a zip of them is as large as they are.
std::string noise(std::size_t size, unsigned seed)
{
    // A fixed seed gives the same bytes on each call with that seed. Calling again with the same
    // seed reproduces the content.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto &byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

class ResumingDownloadTest : public DownloadEngineTest {
protected:
    // A package of one add-on of stored noise, served at "/NAME.zip" as the route says; the add-on's bytes.
    std::string offerLarge(const std::string &name, unsigned seed, peers::HttpPeer::Route route)
    {
        const std::string content = noise(100000, seed);
        // The pbo is stored uncompressed, so the zip is a little over 100000 bytes.
        route.body = test::zipBytes({{name + ".pbo", content, false}});
        zipSize = route.body.size();
        // Where 40% of it ends on the peer's 4096-byte blocks.
        cut = zipSize * 4 / 10 / 4096 * 4096;
        // A 1 in either field is shorthand for the cut, which is only known once the zip is built.
        if (route.closeAfter == 1)
            route.closeAfter = cut;
        if (route.stallAfter == 1)
            route.stallAfter = cut;
        http.route("/" + name + ".zip", route);
        OfferedPackage package;
        package.name = name;
        package.url = http.url("/" + name + ".zip");
        package.zipSize = static_cast<std::uint32_t>(zipSize);
        package.flagged = true;
        // The list is replaced by this one package, so each call offers only its own package.
        database.offered().packages = {std::move(package)};
        return content;
    }
    std::vector<peers::HttpPeer::Request> requestsFor(const std::string &name) const
    {
        std::vector<peers::HttpPeer::Request> found;
        // The request log is filtered to requests for the package's zip path.
        for (const auto &request : http.requestLog()) {
            if (request.path == "/" + name + ".zip")
                found.push_back(request);
        }
        return found;
    }
    std::vector<std::string> noticesOf(DownloadEngine &engine)
    {
        std::vector<std::string> texts;
        // Each notice becomes "resume" or "retry", then the package name and the notice's text.
        for (const auto &notice : engine.takeNotices())
            texts.push_back((notice.kind == DownloadEngine::Notice::Kind::Resume ? "resume " : "retry ") +
                            notice.package + ": " + notice.text);
        return texts;
    }
    std::vector<std::string> leftInWork() const
    {
        std::vector<std::string> left;
        for (const auto &entry : std::filesystem::directory_iterator(work.path()))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        return left;
    }

    std::size_t zipSize = 0;
    std::size_t cut = 0;
    // The stall limit is 1 s, three transfers run at once, and there are two retry pauses. With
    // two pauses the notices read "try 1 of 2", and 10 ms shows as "0 s".
    const DownloadSettings quick{1s, 3, {10ms, 20ms}};
};

// A transfer that breaks at 40% goes on from there when the server can say
// the file is the same; a server that cannot sends it whole again.
TEST_F(ResumingDownloadTest, ABreakIsResumedFromWhereItStopped)
{
    const std::size_t at = 1; // offerLarge puts the 40% mark here
    const std::string v1 = "\"v1\"";
    const struct {
        const char *name;
        peers::HttpPeer::Route route;
        bool fromCut; // whether the second request asks from the 40% mark
    } cases[] = {
        {"closed", {200, {}, {}, std::string::npos, {}, false, at, v1, true, 1}, true},
        {"stalled", {200, {}, {}, at, {}, false, std::string::npos, v1, true, 1}, true},
        {"ignoresranges", {200, {}, {}, std::string::npos, {}, false, at, v1, false, 1}, true},
        // Without a validator nothing says the rest belongs to the same file.
        {"novalidator", {200, {}, {}, std::string::npos, {}, false, at, "", true, 1}, false},
    };
    for (const auto &c : cases) {
        const std::string content = offerLarge(c.name, 7, c.route);
        DownloadEngine engine(database, language(), work.path(), quick);
        EXPECT_EQ(run(engine), std::vector<std::string>{std::string(c.name) + " installed"}) << c.name;
        EXPECT_TRUE(game.read(std::string("addons/") + c.name + ".pbo") == content) << c.name;
        const auto requests = requestsFor(c.name);
        // There are exactly two requests, the one that broke and the one retry.
        ASSERT_EQ(requests.size(), 2u) << c.name;
        EXPECT_EQ(requests[0].range, "") << c.name;
        const std::string from = c.fromCut ? std::to_string(cut) : "0";
        // Without a validator no Range or If-Range is sent, and the retry fetches from byte 0.
        EXPECT_EQ(requests[1].range, c.fromCut ? "bytes=" + from + "-" : "") << c.name;
        EXPECT_EQ(requests[1].ifRange, c.fromCut ? v1 : "") << c.name;
        const auto notices = noticesOf(engine);
        ASSERT_EQ(notices.size(), 1u) << c.name;
        EXPECT_TRUE(notices[0].starts_with(std::string("retry ") + c.name + ": ")) << notices[0];
        EXPECT_TRUE(notices[0].ends_with("; try 1 of 2 again in 0 s from " + from + " bytes")) << notices[0];
        // Neither the part nor its resume file is left once installed.
        EXPECT_TRUE(leftInWork().empty()) << c.name;
    }
}

// Each try that moved the part on earns its tries again: a server that
// breaks six times, each time after sending more, is still downloaded whole.
TEST_F(ResumingDownloadTest, TriesStartAgainAfterATryThatMovedOn)
{
    const std::string content =
        offerLarge("flaky", 5, {200, {}, {}, std::string::npos, {}, false, 12288, "\"v1\"", true, 6});
    DownloadEngine engine(database, language(), work.path(), quick);
    EXPECT_EQ(run(engine), std::vector<std::string>{"flaky installed"});
    EXPECT_TRUE(game.read("addons/flaky.pbo") == content);
    const auto requests = requestsFor("flaky");
    ASSERT_EQ(requests.size(), 7u);
    // The seventh request starts at 6 × 12288 = 73728 bytes.
    EXPECT_EQ(requests.back().range, "bytes=" + std::to_string(6 * 12288) + "-");
}

// A part kept from a break is resumed by the next run only while the server
// still has the same file; another validator or another size starts over.
TEST_F(ResumingDownloadTest, AChangedFileStartsOver)
{
    // With no pauses the first break ends the run, and the part is kept.
    const DownloadSettings noRetries{1s, 3, {}};
    offerLarge("changed", 1, {200, {}, {}, std::string::npos, {}, false, 1, "\"v1\"", true});
    {
        DownloadEngine engine(database, language(), work.path(), noRetries);
        const auto outcomes = run(engine);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_TRUE(outcomes[0].starts_with("changed: Transferred a partial file")) << outcomes[0];
    }
    EXPECT_EQ(leftInWork(), (std::vector<std::string>{"changed.tmp", "changed.tmp.resume"}));
    EXPECT_EQ(std::filesystem::file_size(work / "changed.tmp"), cut);
    // The resume file records a header line, the announced size, the length, the validator and the
    // URL. The next run checks these against what it finds.
    EXPECT_EQ(work.read("changed.tmp.resume"), "garrison partial download 1\nannounced " + std::to_string(zipSize) +
                                                   "\nlength " + std::to_string(zipSize) + "\nvalidator \"v1\"\nurl " +
                                                   http.url("/changed.zip") + "\n");

    // The server now has another file of the same size.
    const std::string second =
        offerLarge("changed", 2, {200, {}, {}, std::string::npos, {}, false, std::string::npos, "\"v2\"", true});
    {
        DownloadEngine engine(database, language(), work.path(), noRetries);
        EXPECT_EQ(run(engine), std::vector<std::string>{"changed installed"});
    }
    EXPECT_TRUE(game.read("addons/changed.pbo") == second);
    // The next run still asks from the cut with If-Range "v1". The server holds "v2", so it sends
    // the whole file and the second content is installed.
    EXPECT_EQ(requestsFor("changed").back().range, "bytes=" + std::to_string(cut) + "-");
    EXPECT_EQ(requestsFor("changed").back().ifRange, "\"v1\"");
    EXPECT_TRUE(leftInWork().empty());

    // A part kept for a package the list now announces at another size is no part of it.
    offerLarge("resized", 3, {200, {}, {}, std::string::npos, {}, false, 1, "\"v3\"", true});
    {
        DownloadEngine engine(database, language(), work.path(), noRetries);
        run(engine);
    }
    ASSERT_EQ(std::filesystem::file_size(work / "resized.tmp"), cut);
    const std::string resized =
        offerLarge("resized", 3, {200, {}, {}, std::string::npos, {}, false, std::string::npos, "\"v3\"", true});
    // The same file is now announced one byte larger, so the kept part is discarded and the
    // request carries no Range.
    database.offered().packages[0].zipSize += 1;
    {
        DownloadEngine engine(database, language(), work.path(), noRetries);
        EXPECT_EQ(run(engine), std::vector<std::string>{"resized installed"});
    }
    EXPECT_EQ(requestsFor("resized").back().range, "");
    EXPECT_TRUE(game.read("addons/resized.pbo") == resized);
}

TEST_F(ResumingDownloadTest, ACancelledDownloadIsResumedByTheNextRun)
{
    // This route sends 20 ms between blocks, with a validator and range support.
    offerLarge("slow", 4, {200, {}, {}, std::string::npos, 20ms, false, std::string::npos, "\"s\"", true});
    std::uint64_t held = 0;
    {
        DownloadEngine engine(database, language(), work.path(), quick);
        engine.start();
        // This waits until at least 12 kilobytes are held.
        ASSERT_TRUE(test::eventually([&] { return engine.bars().file.position >= 12; }));
        engine.cancel();
        engine.wait();
        ASSERT_EQ(engine.outcomes().size(), 1u);
        EXPECT_EQ(engine.outcomes()[0].problem, "cancelled");
        // A cancelled package stays wanted, and its part and resume file are kept.
        EXPECT_TRUE(database.offered().packages[0].flagged);
        held = std::filesystem::file_size(work / "slow.tmp");
    }
    EXPECT_GE(held, 12u * 1024);
    EXPECT_LT(held, zipSize);
    EXPECT_TRUE(pathExists(work / "slow.tmp.resume"));

    const std::string content =
        offerLarge("slow", 4, {200, {}, {}, std::string::npos, {}, false, std::string::npos, "\"s\"", true});
    DownloadEngine engine(database, language(), work.path(), quick);
    EXPECT_EQ(run(engine), std::vector<std::string>{"slow installed"});
    // The next run reports where it resumes, from the bytes held out of the announced size, and
    // asks the server for that range.
    EXPECT_EQ(noticesOf(engine), std::vector<std::string>{"resume slow: going on from " + std::to_string(held) +
                                                          " of " + std::to_string(zipSize) + " bytes"});
    EXPECT_EQ(requestsFor("slow").back().range, "bytes=" + std::to_string(held) + "-");
    EXPECT_TRUE(game.read("addons/slow.pbo") == content);
    EXPECT_TRUE(leftInWork().empty());
}

// Three transfers run at once; the installs still go one by one in list order.
TEST_F(ResumingDownloadTest, ThreeTransfersAtOnce)
{
    std::vector<OfferedPackage> packages;
    std::vector<std::string> contents;
    for (unsigned i = 0; i < 5; ++i) {
        const std::string name = "p" + std::to_string(i);
        // offerLarge replaces the list on each call, so each package is copied out and the list is
        // built again afterwards.
        contents.push_back(
            offerLarge(name, 10 + i, {200, {}, {}, std::string::npos, 15ms, false, std::string::npos, "", false}));
        packages.push_back(database.offered().packages[0]);
    }
    database.offered().packages = packages;
    DownloadEngine engine(database, language(), work.path());
    engine.start();
    DownloadDisplay three;
    EXPECT_TRUE(test::eventually([&] {
        three = engine.bars();
        // Two commas mean three package names are downloading at once.
        return std::count(three.downloading.begin(), three.downloading.end(), ',') == 2;
    }));
    // All five zips are the same size, so three transfers fill a file bar of 3 × zipSize / 1024
    // kilobytes.
    EXPECT_EQ(three.file.range, 3 * zipSize / 1024) << "the file bar holds the transfers in progress";
    engine.wait();
    std::vector<std::string> outcomes;
    for (const auto &outcome : engine.outcomes())
        outcomes.push_back(outcome.package + (outcome.installed ? " installed" : ": " + outcome.problem));
    // The outcomes follow the list order even though the transfers overlap.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"p0 installed", "p1 installed", "p2 installed", "p3 installed",
                                                  "p4 installed"}));
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_TRUE(game.read("addons/p" + std::to_string(i) + ".pbo") == contents[i]) << i;
    // The default settings allow at most three transfers at once.
    EXPECT_EQ(http.mostAtOnce(), 3);
    const auto display = engine.bars();
    EXPECT_EQ(display.total.position, display.total.range);
    EXPECT_EQ(display.percent, "100%");
}

} // namespace
