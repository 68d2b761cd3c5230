// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/CurlLibrary.h"

#include "platform/LoadedLibrary.h"

namespace garrison {

namespace {

// The soname of the ABI the headers describe.
constexpr const char *kLibrary = "libcurl.so.4";

LoadedFunctions<CurlLibrary> load()
{
    LoadedFunctions<CurlLibrary> loaded;
    LoadedLibrary library(kLibrary);
    CurlLibrary &f = loaded.functions;
    // curl_global_init is called only once, here, so it is resolved into a local rather than kept
    // in CurlLibrary.
    CURLcode (*globalInit)(long) = nullptr;
    library.resolve("curl_global_init", globalInit);
    library.resolve("curl_easy_init", f.easyInit);
    library.resolve("curl_easy_setopt", f.easySetopt);
    library.resolve("curl_easy_perform", f.easyPerform);
    library.resolve("curl_easy_getinfo", f.easyGetinfo);
    library.resolve("curl_easy_cleanup", f.easyCleanup);
    library.resolve("curl_easy_strerror", f.easyStrerror);
    library.resolve("curl_slist_append", f.slistAppend);
    library.resolve("curl_slist_free_all", f.slistFreeAll);
    loaded.ok = library.ok();
    loaded.why = library.why();
    // It is called only when every symbol resolved. A failed initialisation turns the whole
    // library into a load failure with its own reason.
    if (loaded.ok && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        loaded.ok = false;
        loaded.why = std::string(kLibrary) + " cannot be initialised";
    }
    return loaded;
}

} // namespace

const CurlLibrary *curlLibrary(std::string &why)
{
    // A function-local static is loaded and initialised on the first call, once per process even
    // with several threads. A failure is kept too, so later calls get the same why without trying
    // again.
    static const LoadedFunctions<CurlLibrary> loaded = load();
    return loaded.get(why);
}

} // namespace garrison
