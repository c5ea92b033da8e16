#include "CurlLibrary.h"

#include <cstdio>

#include "SharedLibrary.h"

namespace morv {

std::unique_ptr<const TCurlLibrary> TCurlLibrary::Load(const char* soName, std::string& error) {
    void* handle = OpenSharedLibrary(soName, error);
    if (!handle) {
        error = std::string("Network requests need ") + soName + ", which could not be loaded: " + error;
        return nullptr;
    }
    auto lib = std::make_unique<TCurlLibrary>();
    std::string missing;
    decltype(&curl_version_info) version_info = nullptr;
    BindSharedLibrarySymbol(handle, "curl_version_info", version_info, missing);
    BindSharedLibrarySymbol(handle, "curl_global_init", lib->global_init, missing);
    BindSharedLibrarySymbol(handle, "curl_easy_init", lib->easy_init, missing);
    BindSharedLibrarySymbol(handle, "curl_easy_setopt", lib->easy_setopt, missing);
    BindSharedLibrarySymbol(handle, "curl_easy_perform", lib->easy_perform, missing);
    BindSharedLibrarySymbol(handle, "curl_easy_getinfo", lib->easy_getinfo, missing);
    BindSharedLibrarySymbol(handle, "curl_easy_cleanup", lib->easy_cleanup, missing);
    BindSharedLibrarySymbol(handle, "curl_slist_append", lib->slist_append, missing);
    BindSharedLibrarySymbol(handle, "curl_slist_free_all", lib->slist_free_all, missing);
    if (!missing.empty()) {
        error = std::string("Network requests need ") + soName + ", which lacks " + missing;
        return nullptr;
    }
    const curl_version_info_data* info = version_info(CURLVERSION_NOW);
    if (!info || info->version_num < kMinVersion) {
        error = std::string("Network requests need ") + soName + " of version 7.85.0 or later; this one is " +
                (info && info->version ? info->version : "of unknown version");
        return nullptr;
    }
    if (lib->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = std::string("Network requests need ") + soName + ", which could not be initialised";
        return nullptr;
    }
    return lib;
}

const TCurlLibrary* CurlLibrary() {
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
