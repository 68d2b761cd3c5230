// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamefolder/GameFolder.h"

#include "gamefolder/WineRegistry.h"
#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace garrison {

namespace {

// The file names a game folder is recognised by, looked up through findEntryIgnoringCase.
constexpr const char *kGameExecutables[] = {"OPERATIONFLASHPOINT.EXE", "FLASHPOINTRESISTANCE.EXE", "rb.EXE",
                                            "ColdWarAssault.exe"};

struct RegistryLocation {
    const char *key;
    const char *product;
};

constexpr RegistryLocation kRegistryLocations[] = {
    {"Codemasters\\Operation Flashpoint", "Operation Flashpoint"},
    {"Codemasters\\Flashpoint Resistance", "Flashpoint Resistance"},
    {"BIS\\VBS1", "VBS1"},
    {"Bohemia Interactive Studio\\ColdWarAssault", "Cold War Assault"},
};

// These paths are relative to the home folder. Each one that exists is a Steam root, and its
// libraryfolders.vdf can list further libraries.
constexpr const char *kSteamRoots[] = {".steam/steam", ".steam/root", ".local/share/Steam",
                                       ".var/app/com.valvesoftware.Steam/.local/share/Steam"};
constexpr const char *kSteamGameFolder = "steamapps/common/ARMA Cold War Assault/";

std::string withSlash(std::string folder)
{
    // An empty folder becomes "/", so callers that must not reach the root check for empty first.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The quoted strings of a Valve key-value file, in order.
std::vector<std::string> vdfStrings(std::string_view text)
{
    std::vector<std::string> strings;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '"')
            continue;
        std::string value;
        // A backslash takes the next character as it is, and an unclosed quote ends the last
        // string at the end of the text. After this loop, at rests on the closing quote, which the
        // outer ++at steps over, so "path" "/x" gives path and /x.
        for (++at; at < text.size() && text[at] != '"'; ++at) {
            if (text[at] == '\\' && at + 1 < text.size())
                ++at;
            value += text[at];
        }
        strings.push_back(std::move(value));
    }
    return strings;
}

bool allDigits(const std::string &text)
{
    // Empty text does not count as all digits. The unsigned char parameter keeps std::isdigit
    // defined for bytes above 0x7F.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

DiscoveryPlaces DiscoveryPlaces::fromEnvironment(const std::string &configuredPrefix)
{
    const char *home = std::getenv("HOME");
    const char *prefix = std::getenv("WINEPREFIX");
    DiscoveryPlaces places;
    // An unset or empty HOME falls back to the password entry of the real user. If that is missing
    // too, home stays empty and the default prefix becomes "/.wine".
    places.home = home && *home ? home : "";
    if (places.home.empty()) {
        if (const passwd *user = getpwuid(getuid()); user && user->pw_dir)
            places.home = user->pw_dir;
    }
    if (!configuredPrefix.empty())
        places.winePrefix = configuredPrefix;
    else
        places.winePrefix = prefix && *prefix ? prefix : places.home + "/.wine";
    return places;
}

bool isGameFolder(const std::string &folder)
{
    // Checked first, because withSlash would turn an empty folder into the file system root.
    if (folder.empty())
        return false;
    for (const char *executable : kGameExecutables) {
        const auto found = findEntryIgnoringCase(withSlash(folder), executable);
        // The matching entry must not be a folder. When entryInfo gives nothing, a default
        // EntryInfo decides.
        if (found && !entryInfo(withSlash(folder) + *found).value_or(EntryInfo{}).folder)
            return true;
    }
    return false;
}

std::optional<std::string> nativeFromWindowsPath(const std::string &winePrefix, const std::string &windowsPath)
{
    // Only a path starting with a drive letter and a colon is accepted, so "C:\Games" passes and a
    // relative path gives nothing.
    if (windowsPath.size() < 2 || windowsPath[1] != ':' || !std::isalpha(static_cast<unsigned char>(windowsPath[0])))
        return std::nullopt;
    // "C:\Games\OFP\" looks under dosdevices/c:/ with "Games\OFP\" left over. The drive letter is
    // lowered to match the dosdevices entry names.
    const std::string drive = withSlash(winePrefix) + "dosdevices/" +
                              static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0]))) + ":/";
    if (!pathExists(drive))
        return std::nullopt;
    std::string relative = windowsPath.substr(2);
    while (!relative.empty() && relative.front() == '\\')
        relative.erase(0, 1);
    return nativePath(drive, relative);
}

std::string windowsFromNativePath(const std::string &winePrefix, const std::string &nativePath)
{
    std::error_code error;
    std::string bare = nativePath;
    // Trailing slashes are removed before canonicalising, but "/" itself stays. The slash is put
    // back below so that a folder keeps its ending.
    while (bare.size() > 1 && bare.back() == '/')
        bare.pop_back();
    // weakly_canonical also accepts paths whose last parts do not exist. On an error, the path is
    // kept as given.
    std::string path = std::filesystem::weakly_canonical(bare, error).string();
    if (error)
        path = bare;
    if (nativePath.ends_with('/') && !path.ends_with('/'))
        path += '/';
    std::string drive = "z:";
    std::string rest = path;
    std::size_t longest = 0;
    // Every drive letter is resolved, and the longest target that prefixes the path wins. With c:
    // on /home/u/.wine/drive_c/ and z: on /, the path /home/u/.wine/drive_c/Games/ gives
    // C:\Games\.
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const std::string device = withSlash(winePrefix) + "dosdevices/" + letter + ":";
        std::string target = std::filesystem::canonical(device, error).string();
        if (error || target.empty())
            continue;
        target = withSlash(target);
        if (target.size() > longest && withSlash(path).starts_with(target)) {
            longest = target.size();
            drive = std::string(1, letter) + ":";
            // The target ends in '/', so the slash is added back. min covers a path equal to the
            // target without its slash: /x against /x/ gives rest "/" and so "X:\".
            rest = "/" + path.substr(std::min(target.size(), path.size()));
        }
    }
    // When no drive matches, the result is Z: followed by the path as given, with slashes turned
    // into backslashes.
    drive[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return drive + rest;
}

std::vector<std::string> steamLibraries(const std::string &home)
{
    std::vector<std::string> libraries;
    const auto add = [&](std::string folder) {
        folder = withSlash(std::move(folder));
        // Each library is kept once, in the order first met, and the roots themselves count as
        // libraries.
        if (std::find(libraries.begin(), libraries.end(), folder) == libraries.end())
            libraries.push_back(folder);
    };
    for (const char *root : kSteamRoots) {
        const std::string rootFolder = withSlash(home) + root + "/";
        if (!pathExists(rootFolder))
            continue;
        add(rootFolder);
        const auto vdf = readWholeFile(rootFolder + "steamapps/libraryfolders.vdf");
        if (!vdf)
            continue;
        const auto strings = vdfStrings(std::string_view(reinterpret_cast<const char *>(vdf->data()), vdf->size()));
        // "path" "/x" in the current form, "1" "/x" in the old one.
        for (std::size_t i = 0; i + 1 < strings.size(); ++i) {
            // A key counts as a path key when it is "path", or when it is all digits and followed
            // by an absolute path.
            const bool pathKey = strings[i] == "path" || (allDigits(strings[i]) && strings[i + 1].starts_with("/"));
            if (pathKey && strings[i + 1].starts_with("/"))
                add(strings[i + 1]);
        }
    }
    return libraries;
}

std::optional<FoundGameFolder> discoverGameFolder(const DiscoveryPlaces &places)
{
    const auto registry = WineRegistry::load(withSlash(places.winePrefix) + "system.reg");
    if (registry) {
        for (const auto &location : kRegistryLocations) {
            for (const char *hive : {"Software\\", "Software\\Wow6432Node\\"}) {
                const std::string key = std::string(hive) + location.key;
                auto folder = registry->value(key, "MAIN");
                if (!folder)
                    continue;
                // The value gets a trailing backslash before conversion, whether or not the
                // registry stored one.
                if (folder->empty() || folder->back() != '\\')
                    *folder += '\\';
                const auto native = nativeFromWindowsPath(places.winePrefix, *folder);
                // The first key whose value maps to a game folder wins, before any Steam library
                // is tried.
                if (native && isGameFolder(*native))
                    return FoundGameFolder{withSlash(*native), "Wine registry " + key + " in " + places.winePrefix};
            }
        }
    }
    for (const auto &library : steamLibraries(places.home)) {
        const std::string folder = library + kSteamGameFolder;
        if (isGameFolder(folder))
            return FoundGameFolder{folder, "Steam library " + library};
    }
    return std::nullopt;
}

std::optional<FoundGameFolder> checkGameFolderAtStart(const std::string &stored, const DiscoveryPlaces &places)
{
    // The stored folder wins while it still holds a game executable, and it is reported as coming
    // from garrison.sav.
    if (isGameFolder(stored))
        return FoundGameFolder{withSlash(stored), "garrison.sav"};
    return discoverGameFolder(places);
}

AddonStart decideAddonStart(bool autoAddonEnabled, const std::string &gameFolder, bool databaseFileExists)
{
    // Without a game folder nothing starts, whatever the other arguments say. Only after that
    // check does the Auto-Addon setting choose, and then the database file.
    if (gameFolder.empty())
        return AddonStart::Nothing;
    if (!autoAddonEnabled)
        return AddonStart::Listing;
    return databaseFileExists ? AddonStart::Scan : AddonStart::FirstScan;
}

} // namespace garrison
