// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace garrison {

namespace {

// The soname of the ABI the headers describe.
constexpr const char *kLibrary = "libcurl.so.4";

struct Loaded {
    CurlLibrary functions{};
    bool ok = false;
    std::string why;
};

template <typename Function>
bool resolve(void *library, const char *name, Function &into, std::string &why)
{
    into = reinterpret_cast<Function>(dlsym(library, name));
    if (!into)
        why = std::string(kLibrary) + " lacks " + name;
    return into != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // Never closed: transfers may run until the process ends.
    void *library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *error = dlerror();
        loaded.why = std::string(kLibrary) + " cannot be loaded: " + (error ? error : "unknown error");
        return loaded;
    }
    CurlLibrary &f = loaded.functions;
    CURLcode (*globalInit)(long) = nullptr;
    std::string &why = loaded.why;
    loaded.ok = resolve(library, "curl_global_init", globalInit, why) &&
                resolve(library, "curl_easy_init", f.easyInit, why) &&
                resolve(library, "curl_easy_setopt", f.easySetopt, why) &&
                resolve(library, "curl_easy_perform", f.easyPerform, why) &&
                resolve(library, "curl_easy_getinfo", f.easyGetinfo, why) &&
                resolve(library, "curl_easy_cleanup", f.easyCleanup, why) &&
                resolve(library, "curl_easy_strerror", f.easyStrerror, why) &&
                resolve(library, "curl_slist_append", f.slistAppend, why) &&
                resolve(library, "curl_slist_free_all", f.slistFreeAll, why);
    if (loaded.ok && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        loaded.ok = false;
        why = std::string(kLibrary) + " cannot be initialised";
    }
    return loaded;
}

} // namespace

const CurlLibrary *curlLibrary(std::string &why)
{
    static const Loaded loaded = load();
    if (!loaded.ok)
        why = loaded.why;
    return loaded.ok ? &loaded.functions : nullptr;
}

} // namespace garrison
