// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <curl/curl.h>

#include <string>

namespace garrison {

// The libcurl functions Garrison calls. libcurl and the thirty libraries it
// brings are loaded at the first download, not at every start: a command
// that never downloads starts in half the time.
struct CurlLibrary {
    CURL *(*easyInit)();
    CURLcode (*easySetopt)(CURL *, CURLoption, ...);
    CURLcode (*easyPerform)(CURL *);
    CURLcode (*easyGetinfo)(CURL *, CURLINFO, ...);
    void (*easyCleanup)(CURL *);
    const char *(*easyStrerror)(CURLcode);
    curl_slist *(*slistAppend)(curl_slist *, const char *);
    void (*slistFreeAll)(curl_slist *);
};

// The library, loaded and initialised once for the whole process; nothing,
// with why, when it cannot be loaded.
const CurlLibrary *curlLibrary(std::string &why);

} // namespace garrison
