#pragma once
// The system's libcurl, loaded when the first network request is made rather than at
// start: most runs make none, and the library brings two dozen others with it.
#include <curl/curl.h>

#include <memory>
#include <string>

namespace morv {

// The library's entry points the network code uses.
struct TCurlLibrary {
    static constexpr const char* kSoName = "libcurl.so.4";
    // The oldest release that knows every option we set (CURLOPT_PROTOCOLS_STR).
    static constexpr unsigned kMinVersion = 0x075500;  // 7.85.0

    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;

    // Loads the library named (a file name looked up as the dynamic loader does, or a
    // path) and initialises it. Null when it cannot be loaded, lacks an entry point or is
    // too old; error then says why. The library is never unloaded.
    static std::unique_ptr<const TCurlLibrary> Load(const char* soName, std::string& error);
};

// The process's libcurl, loaded by the first call; null when it cannot be, in which case
// the reason is written once to the standard error stream and every request fails.
const TCurlLibrary* CurlLibrary();

}  // namespace morv
