// SPDX-License-Identifier: GPL-3.0-or-later
#include "aaserver/ZipCatalogue.h"

#include "addondb/InstallPlan.h"
#include "addondb/ZipReader.h"
#include "common/TextCompare.h"
#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"

#include <limits>
#include <set>

namespace garrison {

namespace {

// Records which zip first placed a file at a folded path, with its size and CRC. This lets the
// catalogue spot a later zip that writes different contents to the same place.
struct Claim {
    std::string zip;
    std::uint32_t size = 0;
    std::uint32_t crc = 0;
};

// Lower-cased as the game compares names: the key of a target path.
std::string folded(const std::string &path)
{
    // Each byte is folded on its own by foldCase, so the key has the same length as the path.
    std::string key;
    for (const char c : path)
        key += static_cast<char>(foldCase(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

std::string urlEscaped(const std::string &name)
{
    // Letters, digits and - _ . ~ are kept; every other byte becomes % and two upper-case hex
    // digits. For example, "a b.zip" becomes "a%20b.zip". A multi-byte UTF-8 character gives one
    // escape per byte.
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

namespace {

// Every byte a client would write is checked here once: a damaged zip is
// not served. Nothing when cancelled on the way, which is asked after each
// block, so that a stop never waits for a large member.
std::optional<ZipVerdict> examineZip(const std::string &path, const std::string &name,
                                     const std::function<bool()> &cancelled)
{
    ZipVerdict verdict;
    ZipReader zip(path);
    // A refused plan makes the verdict a problem, with the plan's failure as the reason, and
    // nothing is unpacked.
    const InstallPlan plan = planInstall(zip, path, {}, name);
    if (plan.refused()) {
        verdict.problem = plan.failure;
        return verdict;
    }
    std::uint64_t total = 0;
    for (const auto &file : plan.files)
        total += file.size;
    // The sum is 64-bit, so adding many 32-bit sizes cannot overflow. A total over the limit
    // refuses the whole zip before any member is unpacked.
    if (total > kMaxPackageBytes) {
        verdict.problem = "its files would unpack to " + std::to_string(total) + " bytes, more than the " +
                          std::to_string(kMaxPackageBytes >> 30) + " GiB a package may hold";
        return verdict;
    }
    for (const auto &file : plan.files) {
        // Each planned member is unpacked in full and the data thrown away. The callback returns
        // false to stop as soon as a cancel is seen.
        if (!zip.unpack(*file.member, [&](std::vector<char> &&) { return !(cancelled && cancelled()); })) {
            // Cancellation is checked again to tell a stop from a damaged member.
            if (cancelled && cancelled())
                return std::nullopt;
            verdict.problem = zip.failure();
            return verdict;
        }
    }
    verdict.packageName = plan.packageName;
    for (const auto &file : plan.files)
        verdict.files.push_back({file.target, file.size, file.crc});
    return verdict;
}

// Nothing when cancelled: the zip is then examined again at the next build.
const ZipVerdict *verdictOf(const std::string &folder, const EntryInfo &entry, PlanCache &cache,
                            const std::function<bool()> &cancelled)
{
    // operator[] creates an empty record for a new name, and its inode of 0 forces an examination.
    auto &known = cache.zips[entry.name];
    // Any change of device, inode, size or time means the file may differ, so it is examined
    // again. Otherwise the stored verdict is reused.
    if (known.device != entry.device || known.inode != entry.inode || known.size != entry.size ||
        known.time != entry.time || known.inode == 0) {
        auto verdict = examineZip(folder + entry.name, entry.name, cancelled);
        if (!verdict) {
            // A cancelled examination leaves no record, so the zip is examined at the next build.
            cache.zips.erase(entry.name);
            return nullptr;
        }
        known = {entry.device, entry.inode, entry.size, entry.time, std::move(*verdict)};
    }
    return &known.verdict;
}

} // namespace

Catalogue buildCatalogue(const CatalogueSettings &settings, PlanCache *cache, const std::function<bool()> &cancelled)
{
    PlanCache ownCache;
    // Without a cache, a local one is used and then dropped, so every zip is examined.
    PlanCache &plans = cache ? *cache : ownCache;
    Catalogue catalogue;
    catalogue.content.serverTexts = settings.serverTexts;
    for (const auto &entry : settings.deactivations)
        catalogue.content.deactivations += entry + ":";
    std::string folder = settings.zipsFolder;
    // Both the folder and the base URL get a trailing slash, so names can be appended directly.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::string baseUrl = settings.baseUrl;
    if (!baseUrl.empty() && baseUrl.back() != '/')
        baseUrl += '/';
    const auto entries = listDirectory(folder);
    if (!entries) {
        // An unreadable folder gives a catalogue with no packages and folderRead false.
        catalogue.problems.push_back(folder + ": cannot be read");
        catalogue.folderRead = false;
        return catalogue;
    }
    std::map<std::string, Claim> claims;
    std::set<std::string> seen;
    for (const auto &entry : *entries) {
        // When cancelled, the partial catalogue is returned; ListBuilder::run never hands it on.
        if (cancelled && cancelled())
            return catalogue;
        // Only visible, non-folder entries ending in .zip, compared without regard to case, are
        // considered.
        if (entry.folder || entry.hidden || !endsWithNoCase(entry.name, ".zip"))
            continue;
        const auto leftOut = [&](const std::string &why) {
            catalogue.problems.push_back(entry.name + ": " + why);
        };
        // A pipe would hold the server in open() for good.
        if (entry.special) {
            leftOut("no regular file");
            continue;
        }
        // The size must fit the 32-bit zipSize written into the block.
        if (entry.size > std::numeric_limits<std::uint32_t>::max()) {
            leftOut("larger than 4 GiB, more than the list can announce");
            continue;
        }
        // The name is marked before examination, so the cache keeps the records of refused zips
        // too.
        seen.insert(entry.name);
        const ZipVerdict *examined = verdictOf(folder, entry, plans, cancelled);
        // verdictOf returns null only on cancel.
        if (!examined)
            return catalogue;
        const ZipVerdict &verdict = *examined;
        if (!verdict.problem.empty()) {
            leftOut(verdict.problem);
            continue;
        }
        std::string collision;
        // If the same folded path in an earlier zip has another size or CRC, the whole zip is
        // refused; identical contents are allowed. Zips earlier in the listing win.
        for (const auto &file : verdict.files) {
            const auto claim = claims.find(folded(file.path));
            if (claim != claims.end() && (claim->second.size != file.size || claim->second.crc != file.crc)) {
                collision = file.path + " is also in " + claim->second.zip + ", with other contents";
                break;
            }
        }
        if (!collision.empty()) {
            leftOut(collision);
            continue;
        }
        OfferedEntry offered;
        offered.url = baseUrl + urlEscaped(entry.name);
        offered.zipSize = static_cast<std::uint32_t>(entry.size);
        offered.name = verdict.packageName;
        if (const auto known = settings.packages.find(entry.name); known != settings.packages.end()) {
            offered.priority = known->second.priority;
            offered.comment = known->second.comment;
        }
        // Claims are added only for accepted zips, so a refused zip blocks no later one.
        for (const auto &file : verdict.files)
            claims.emplace(folded(file.path), Claim{entry.name, file.size, file.crc});
        offered.files = verdict.files;
        catalogue.content.packages.push_back(std::move(offered));
        catalogue.zips.push_back(entry.name);
    }
    // Records of zips no longer in the folder are dropped. A cancelled build returns before this,
    // so the cache keeps them.
    std::erase_if(plans.zips, [&](const auto &known) { return !seen.count(known.first); });
    return catalogue;
}

} // namespace garrison
