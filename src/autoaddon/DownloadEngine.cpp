// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/DownloadEngine.h"

#include "addondb/DatabaseFile.h"
#include "addondb/PackageArchive.h"
#include "autoaddon/DownloadSpace.h"
#include "autoaddon/HttpFetch.h"
#include "platform/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace garrison {

namespace {

std::uint32_t kilobytes(std::uint64_t bytes)
{
    // Truncates: 1023 bytes show as 0 kilobytes.
    return static_cast<std::uint32_t>(bytes / 1024);
}

std::string seconds(std::chrono::milliseconds pause)
{
    // Whole tenths, truncated: 1250 ms gives "1.2 s", 3000 ms gives "3 s" with no ".0", and
    // anything under 100 ms gives "0 s".
    const auto tenths = pause.count() / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : std::string()) + " s";
}

} // namespace

DownloadEngine::DownloadEngine(AddonDatabase &database, const LanguageTable &language, std::string workFolder,
                               DownloadSettings settings)
    : m_database(database), m_speedUnit(language.resolve("DSTR_DOWNLOAD_KBSEC")), m_workFolder(std::move(workFolder)),
      m_settings(std::move(settings))
{
    // At least one transfer. With none, start would launch no transfer thread, and the worker
    // would wait on the first slot until cancelled.
    m_settings.parallel = std::max(1u, m_settings.parallel);
}

DownloadEngine::~DownloadEngine()
{
    // cancel comes first so the threads leave their waits and the transfers stop; wait then joins
    // them.
    cancel();
    wait();
}

void DownloadEngine::start()
{
    // The threads read their own copies: the owner's list, flags and all, stays the owner's.
    const auto &packages = m_database.offered().packages;
    // index keeps each copy's place in the owner's list; wait uses it to clear the flag of what
    // arrived.
    for (std::size_t i = 0; i < packages.size(); ++i) {
        if (packages[i].flagged) {
            Slot slot;
            slot.index = i;
            slot.package = packages[i];
            m_slots.push_back(std::move(slot));
        }
    }
    std::uint64_t total = 0;
    for (const auto &slot : m_slots)
        total += slot.package.zipSize;
    m_totalMeter.reset(total);
    m_fileMeter.reset(0);
    // As many transfer threads as parallel allows, but no more than there are slots, and one even
    // with none. That one returns at once, since m_next already equals the slot count.
    const std::size_t transfers = std::min<std::size_t>(m_settings.parallel, std::max<std::size_t>(1, m_slots.size()));
    for (std::size_t i = 0; i < transfers; ++i)
        m_transfers.emplace_back([this] { transfer(); });
    // The worker starts last, because it joins m_transfers, which is complete by then.
    m_worker = std::thread([this] { work(); });
}

void DownloadEngine::cancel()
{
    {
        std::lock_guard guard(m_lock);
        // Set under the lock so a thread between testing its wait predicate and sleeping cannot
        // miss it.
        m_cancel = true;
    }
    m_changed.notify_all();
}

void DownloadEngine::wait()
{
    if (m_worker.joinable())
        m_worker.join();
    // Back on the owner's thread: what arrived is no longer wanted.
    auto &packages = m_database.offered().packages;
    // Every slot the worker installed, whether or not the install succeeded, has its flag cleared.
    // An index beyond the list's current size is skipped.
    for (const auto index : std::exchange(m_fetched, {})) {
        if (index < packages.size())
            packages[index].flagged = false;
    }
}

std::optional<std::string> DownloadEngine::refusal(const OfferedPackage &package) const
{
    return refusedUrl(package.url, m_allowFileUrls);
}

std::optional<std::string> DownloadEngine::spaceProblem(const Slot &slot) const
{
    // The room needed is the unpacked size of its files, folders excluded, plus what is still to
    // come of every zip in progress. A 10 MB zip with 4 MB held adds 6 MB; held above the size
    // adds nothing.
    std::uint64_t unpacked = 0;
    for (const auto &file : slot.package.files) {
        if (!file->isFolder())
            unpacked += file->size;
    }
    // What the other transfers still have to write needs room too.
    std::uint64_t zipBytes = slot.package.zipSize - std::min<std::uint64_t>(slot.held, slot.package.zipSize);
    {
        std::lock_guard guard(m_lock);
        for (const auto &other : m_slots) {
            if (&other != &slot && other.stage == Stage::Fetching)
                zipBytes += other.package.zipSize - std::min<std::uint64_t>(other.held, other.package.zipSize);
        }
    }
    return diskSpaceProblem(m_workFolder, m_database.gameFolder(), zipBytes, unpacked);
}

void DownloadEngine::note(Outcome outcome)
{
    std::lock_guard guard(m_lock);
    m_outcomes.push_back(std::move(outcome));
}

void DownloadEngine::notice(Notice::Kind kind, const Slot &slot, std::string text)
{
    std::lock_guard guard(m_lock);
    // m_lastNotice keeps only the latest line, for the window; the list is for takeNotices.
    m_lastNotice = slot.package.name + ": " + text;
    m_notices.push_back({kind, slot.package.name, std::move(text)});
}

std::vector<DownloadEngine::Notice> DownloadEngine::takeNotices()
{
    std::lock_guard guard(m_lock);
    return std::exchange(m_notices, {});
}

void DownloadEngine::transfer()
{
    while (true) {
        Slot *slot = nullptr;
        {
            // The lead limit: with parallel 3 and the worker at slot 0, slots up to 3 may be
            // taken. Slot 4 waits until the worker moves its cursor and notifies.
            std::unique_lock lock(m_lock);
            // Transfers run at most as far ahead of the installer as there are transfers.
            m_changed.wait(
                lock, [&] { return m_cancel || m_next == m_slots.size() || m_next <= m_cursor + m_settings.parallel; });
            if (m_cancel || m_next == m_slots.size())
                return;
            // The stage is set under the lock because spaceProblem, totals and the worker read it
            // there.
            slot = &m_slots[m_next++];
            slot->stage = Stage::Fetching;
        }
        fetch(*slot);
        // Wakes the worker waiting for this slot's stage, and any transfer waiting on the lead
        // limit.
        m_changed.notify_all();
    }
}

void DownloadEngine::fetch(Slot &slot)
{
    // fail sets the problem and the Failed stage together under the lock; the worker reads both
    // once it sees Failed.
    const auto fail = [&](std::string problem) {
        std::lock_guard guard(m_lock);
        slot.problem = std::move(problem);
        slot.stage = Stage::Failed;
    };
    const OfferedPackage &package = slot.package;
    if (auto refused = refusal(package))
        return fail(*refused);
    // Claimed by URL and list index. An empty work folder is named "." in the message, followed by
    // errno's text.
    slot.partial = PartialDownload::claim(m_workFolder, package.url, slot.index, package.zipSize);
    if (!slot.partial)
        return fail("cannot create a temporary file in \"" + (m_workFolder.empty() ? "." : m_workFolder) +
                    "\": " + std::error_code(errno, std::generic_category()).message());
    PartialDownload &partial = *slot.partial;
    {
        std::lock_guard guard(m_lock);
        // Bytes already on disk from an earlier run count from the start, for the space check and
        // the bars.
        slot.held = partial.held();
    }
    if (auto problem = spaceProblem(slot)) {
        // Kept even so, so what arrived earlier is not lost for lack of room now.
        partial.keep();
        return fail(*problem);
    }
    if (partial.resumable())
        notice(Notice::Kind::Resume, slot,
               "going on from " + std::to_string(partial.held()) + " of " + std::to_string(package.zipSize) + " bytes");
    FetchLimits limits;
    limits.maxBytes = announcedLimit(package.zipSize);
    limits.allowFile = m_allowFileUrls;
    limits.stallLimit = m_settings.stallLimit;
    limits.minRate = m_settings.minRate;
    limits.slowLimit = m_settings.slowLimit;
    ResumingFetchEvents events;
    // m_received grows only by increases, so a fetch that starts again from fewer bytes does not
    // lower the speed count.
    events.held = [&](std::uint64_t held) {
        std::lock_guard guard(m_lock);
        if (held > slot.held)
            m_received += held - slot.held;
        slot.held = held;
    };
    events.retrying = [&](const RetryNotice &retry) {
        notice(Notice::Kind::Retry, slot,
               retry.why + "; try " + std::to_string(retry.retry) + " of " + std::to_string(retry.retries) +
                   " again in " + seconds(retry.pause) + " from " + std::to_string(retry.from) + " bytes");
    };
    FetchResult result = fetchResuming(package.url, partial, limits, m_settings.retryPauses, m_cancel, events);
    if (result.ok) {
        // Left open, and so locked, until it is installed.
        std::lock_guard guard(m_lock);
        slot.stage = Stage::Fetched;
        return;
    }
    // A break or a cancel keeps what arrived for the next run; a refusal does not.
    if (m_cancel || result.retryable)
        partial.keep();
    else
        partial.discard();
    // After a cancel the reason is "cancelled", whatever error the fetch returned.
    if (m_cancel)
        return fail("cancelled");
    fail(result.tooLarge ? "larger than announced (" + result.error + ")" : result.error);
}

void DownloadEngine::install(Slot &slot)
{
    OfferedPackage &package = slot.package;
    {
        std::lock_guard guard(m_lock);
        m_installing = package.name;
    }
    // Failures name what the player knows: the zip the server offered, not our temporary file.
    const auto slash = package.url.find_last_of("/\\");
    const std::string zipName = slash == std::string::npos ? package.url : package.url.substr(slash + 1);
    PackageArchive archive(m_database, slot.partial->path(), zipName.empty() ? package.name : zipName);
    archive.installExistingFiles(m_settings.installExistingFiles);
    // Progress goes to the atomics m_installDone and m_installTotal, which bars reads while this
    // runs.
    const bool done = archive.install(m_installDone, m_installTotal, &package);
    // Saved before the zip goes: until then the journal can still take the package back whole.
    // A failed save leaves the journal, and the sequence's own save says why.
    if (done && !m_databaseFile.empty())
        static_cast<void>(DatabaseFile::save(m_database, m_databaseFile));
    slot.partial->discard();
    // Recorded whether or not the install succeeded, so wait clears the flag either way.
    m_fetched.push_back(slot.index);
    note({package.name, done, done ? std::string() : archive.failure()});
}

void DownloadEngine::work()
{
    lowerCurrentThreadPriority();
    std::size_t cursor = 0;
    for (; cursor < m_slots.size(); ++cursor) {
        Slot &slot = m_slots[cursor];
        {
            std::unique_lock lock(m_lock);
            // Moving the cursor and notifying lets transfers held back by the lead limit take the
            // next slots.
            m_cursor = cursor;
            m_changed.notify_all();
            m_changed.wait(lock,
                           [&] { return m_cancel || slot.stage == Stage::Fetched || slot.stage == Stage::Failed; });
            // cursor stays at this slot, so the loop after the joins starts here.
            if (m_cancel)
                break;
        }
        if (slot.stage == Stage::Failed) {
            note({slot.package.name, false, slot.problem});
            continue;
        }
        // Installed outside the lock, so the transfers and the bars go on meanwhile.
        install(slot);
        std::lock_guard guard(m_lock);
        slot.stage = Stage::Done;
    }
    {
        std::lock_guard guard(m_lock);
        // A cursor at the end lifts the lead limit for good, so no transfer stays asleep in its
        // wait.
        m_cursor = m_slots.size();
    }
    m_changed.notify_all();
    // The transfers are joined before the remaining slots are read, so no stage changes under the
    // loop below.
    for (auto &transfer : m_transfers)
        transfer.join();
    m_transfers.clear();
    // After a cancel: what had begun says so, in list order; a whole zip not installed is kept for the next run.
    for (; cursor < m_slots.size(); ++cursor) {
        Slot &slot = m_slots[cursor];
        if (slot.stage == Stage::Fetched) {
            slot.partial->keep();
            std::lock_guard guard(m_lock);
            slot.stage = Stage::Failed;
            slot.problem = "cancelled";
        }
        if (slot.stage == Stage::Failed)
            note({slot.package.name, false, slot.problem});
    }
    // Set last, once every outcome is noted and the transfer threads have ended.
    m_finished = true;
}

DownloadEngine::Totals DownloadEngine::totals() const
{
    Totals totals;
    // Waiting slots add only their size. A Fetching slot adds what is held, clamped to its size,
    // to both the file and total figures. Any other stage counts its whole size as done. With two
    // 1000-byte zips, one Done and one Fetching with 300 held, the total is 1300 of 2000 and the
    // file is 300 of 1000.
    for (const auto &slot : m_slots) {
        const std::uint64_t size = slot.package.zipSize;
        totals.totalSize += size;
        if (slot.stage == Stage::Fetching) {
            totals.fileSize += size;
            totals.fileDone += std::min(slot.held, size);
            totals.totalDone += std::min(slot.held, size);
        } else if (slot.stage != Stage::Waiting) {
            // The total moves by the announced size, whatever arrived.
            totals.totalDone += size;
        }
    }
    return totals;
}

DownloadDisplay DownloadEngine::bars() const
{
    std::lock_guard guard(m_lock);
    DownloadDisplay display;
    const auto [fileSize, fileDone, totalSize, totalDone] = totals();
    display.file = {kilobytes(fileSize), kilobytes(fileDone)};
    display.total = {kilobytes(totalSize), kilobytes(totalDone)};
    display.install = {kilobytes(m_installTotal), kilobytes(m_installDone)};
    display.fileText = std::to_string(fileDone / 1024) + "/" + std::to_string(fileSize / 1024);
    display.totalText = std::to_string(totalDone / 1024) + "/" + std::to_string(totalSize / 1024);
    // Below 100 bytes there is no hundredth to divide by: 0% until all is done.
    // Capped: with totals just above 100 bytes the hundredth is coarse.
    const std::uint64_t percent = totalSize >= 100 ? std::min<std::uint64_t>(100, totalDone / (totalSize / 100))
                                  : (m_finished || (totalSize > 0 && totalDone >= totalSize)) ? 100
                                                                                              : 0;
    // With 1300 of 2000 bytes, the hundredth is 20 and the percentage is 1300 / 20 = 65%.
    display.percent = std::to_string(percent) + "%";
    for (const auto &slot : m_slots) {
        if (slot.stage == Stage::Fetching)
            display.downloading += (display.downloading.empty() ? "" : ", ") + slot.package.name;
    }
    display.installing = m_installing;
    display.notice = m_lastNotice;
    return display;
}

DownloadDisplay DownloadEngine::display(FileTime now)
{
    // bars takes and releases the lock itself, so the lock is taken again here for the meters.
    DownloadDisplay display = bars();
    std::lock_guard guard(m_lock);
    // The speed comes from bytes received over the line; the time left comes from the
    // announced-size total that totals computes.
    m_fileMeter.sample(m_received, now);
    m_totalMeter.sample(totals().totalDone, now);
    display.speed = m_fileMeter.speedText() + m_speedUnit;
    const auto left = m_totalMeter.secondsLeft();
    display.timeLeft = left ? clockText(*left) : "99:59:59";
    display.elapsed = clockText(m_totalMeter.elapsedSeconds());
    return display;
}

std::vector<DownloadEngine::Outcome> DownloadEngine::outcomes() const
{
    std::lock_guard guard(m_lock);
    // A copy, taken under the lock, since the worker may still be adding outcomes.
    return m_outcomes;
}

} // namespace garrison
