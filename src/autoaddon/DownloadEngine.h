// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "addondb/AddonDatabase.h"
#include "autoaddon/PartialDownload.h"
#include "autoaddon/ResumingFetch.h"
#include "autoaddon/TransferRateMeter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace garrison {

// What the download window shows, computed from the engine's state.
struct DownloadDisplay {
    struct Bar {
        std::uint32_t range = 0; // kilobytes
        std::uint32_t position = 0;
    };
    Bar file, total, install;
    std::string speed;    // "12.34 kb/sec"
    std::string fileText; // "done/size" in kilobytes
    std::string totalText;
    std::string percent;  // "42%"
    std::string timeLeft; // "00:01:05", or 99:59:59 without an estimate
    std::string elapsed;
    std::string downloading; // every transfer in progress
    std::string installing;
    std::string notice; // the last resume or retry
};

struct DownloadSettings {
    std::chrono::seconds stallLimit{30}; // nothing received for this long is a break
    unsigned parallel = 3;               // transfers at once
    RetryPauses retryPauses = defaultRetryPauses();
    std::uint64_t minRate = 1024; // bytes a second; slower for slowLimit is a break too (0: never)
    std::chrono::seconds slowLimit{60};
    bool installExistingFiles = true; // the player's choice (see PackageArchive::installExistingFiles)
};

// Downloads the flagged offered packages, several at once, and installs them
// one by one in list order while the next ones download. Transfer threads
// fetch into temporary files in the working folder, resuming after a break
// and keeping what they have when cancelled; the install worker, at low
// priority, walks the list.
class DownloadEngine {
public:
    struct Outcome {
        std::string package;
        bool installed = false;
        std::string problem; // why not, for the user
    };
    struct Notice {
        enum class Kind { Resume, Retry };
        Kind kind;
        std::string package;
        std::string text;
    };

    DownloadEngine(AddonDatabase &database, const LanguageTable &language, std::string workFolder = {},
                   DownloadSettings settings = {});
    ~DownloadEngine();
    DownloadEngine(const DownloadEngine &) = delete;
    DownloadEngine &operator=(const DownloadEngine &) = delete;

    // file:// package URLs, for local mirrors and tests; refused otherwise.
    void allowFileUrls(bool allow) { m_allowFileUrls = allow; }
    // The database saved there after each package installed: a crash later
    // in the series loses at most the package in progress.
    void saveEachInstallTo(std::string databaseFile) { m_databaseFile = std::move(databaseFile); }
    // Takes a copy of the flagged packages; the worker never touches the list.
    void start();
    // The transfers stop at their next block and keep what they have; an
    // installation in progress finishes; nothing more is installed.
    void cancel();
    bool finished() const { return m_finished; }
    // Joins the threads, then clears the flags of the packages that arrived.
    void wait();

    // Timer 24's bars only; display() samples the meters too (timer 23).
    DownloadDisplay bars() const;
    DownloadDisplay display(FileTime now);
    // In list order.
    std::vector<Outcome> outcomes() const;
    // Resumes and retries since the last call, oldest first.
    std::vector<Notice> takeNotices();

private:
    enum class Stage { Waiting, Fetching, Fetched, Failed, Done };
    struct Slot {
        std::size_t index = 0; // in the owner's list
        OfferedPackage package;
        Stage stage = Stage::Waiting;
        std::uint64_t held = 0; // bytes of it on disk
        std::optional<PartialDownload> partial;
        std::string problem;
    };

    struct Totals {
        std::uint64_t fileSize = 0; // of the transfers in progress
        std::uint64_t fileDone = 0;
        std::uint64_t totalSize = 0;
        std::uint64_t totalDone = 0;
    };

    Totals totals() const; // with the lock held
    void transfer();
    void work();
    void fetch(Slot &slot);
    void install(Slot &slot);
    // Why the package cannot be fetched at all, before anything is written.
    std::optional<std::string> refusal(const OfferedPackage &package) const;
    std::optional<std::string> spaceProblem(const Slot &slot) const;
    void note(Outcome outcome);
    void notice(Notice::Kind kind, const Slot &slot, std::string text);

    AddonDatabase &m_database;
    std::string m_speedUnit;
    std::string m_workFolder;
    DownloadSettings m_settings;
    bool m_allowFileUrls = false;
    std::string m_databaseFile;
    std::vector<std::thread> m_transfers;
    std::thread m_worker;
    std::vector<std::size_t> m_fetched; // written by the worker, read after the join

    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};

    mutable std::mutex m_lock; // slots' stages and bytes, cursor, names, meters, outcomes, notices
    std::condition_variable m_changed;
    std::vector<Slot> m_slots;
    std::size_t m_next = 0;   // the next slot a transfer takes
    std::size_t m_cursor = 0; // the slot the worker installs or waits for
    std::string m_installing;
    std::uint64_t m_received = 0; // over the line, for the speed
    std::atomic<std::uint64_t> m_installDone{0};
    std::atomic<std::uint64_t> m_installTotal{0};
    TransferRateMeter m_fileMeter{10};
    TransferRateMeter m_totalMeter{20};
    std::vector<Outcome> m_outcomes;
    std::vector<Notice> m_notices;
    std::string m_lastNotice;
};

} // namespace garrison
