/*
 * Binds libcurl's functions at run time and hands out one initialised table of them for the
 * process. Load resolves the entry points, then checks the version, then runs the global
 * initialisation, and gives up at the first step that fails. CurlLibrary calls it once and keeps
 * the answer.
 */
#include "CurlLibrary.h"

#include <cstdio>

#include "SharedLibrary.h"

namespace morv {

std::unique_ptr<const TCurlLibrary> TCurlLibrary::Load(const char* soName, std::string& error) {
    auto lib = std::make_unique<TCurlLibrary>();
    decltype(&curl_version_info) version_info = nullptr;
    if (!LoadSharedLibrary(soName, "Network requests need",
                           {{"curl_version_info", version_info},
                            {"curl_global_init", lib->global_init},
                            {"curl_easy_init", lib->easy_init},
                            {"curl_easy_setopt", lib->easy_setopt},
                            {"curl_easy_perform", lib->easy_perform},
                            {"curl_easy_getinfo", lib->easy_getinfo},
                            {"curl_easy_cleanup", lib->easy_cleanup},
                            {"curl_slist_append", lib->slist_append},
                            {"curl_slist_free_all", lib->slist_free_all},
                            {"curl_easy_strerror", lib->easy_strerror}},
                           error))
        return nullptr;
    const curl_version_info_data* info = version_info(CURLVERSION_NOW);
    // version_num holds one byte each for major, minor and patch: 7.84.0 is 0x075400 and is
    // refused. The message below spells the minimum out, so it has to change together with
    // kMinVersion.
    if (!info || info->version_num < kMinVersion) {
        error = std::string("Network requests need ") + soName + " of version 7.85.0 or later; this one is " +
                (info && info->version ? info->version : "of unknown version");
        return nullptr;
    }
    // libcurl wants its global initialisation done before other use, so no table is handed out
    // without it.
    if (lib->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = std::string("Network requests need ") + soName + ", which could not be initialised";
        return nullptr;
    }
    return lib;
}

const TCurlLibrary* CurlLibrary() {
    // A local static is initialised once even when threads make the first call together. A failure
    // is kept as well: later calls get null without another attempt.
    static const TCurlLibrary* const lib = [] {
        std::string error;
        std::unique_ptr<const TCurlLibrary> l = TCurlLibrary::Load(TCurlLibrary::kSoName, error);
        if (!l) std::fprintf(stderr, "%s\n", error.c_str());
        // Kept to the end: background requests may still run while the process exits.
        return l.release();
    }();
    return lib;
}

}  // namespace morv
