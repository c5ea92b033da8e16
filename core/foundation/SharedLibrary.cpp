/*
 * Loads libraries at run time and binds their entry points into the caller's function pointers,
 * turning loader failures into readable messages.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>

namespace morv {

void* OpenSharedLibrary(const char* soName, std::string& error) {
    error.clear();
    // Never closed: pointers into the library may live until the process ends.
    void* handle = ::dlopen(soName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Reading dlerror also clears it, so the one result is kept.
        const char* why = ::dlerror();
        error = why ? why : "unknown error";
    }
    return handle;
}

void* LoadSharedLibrary(const char* soName, const char* need, std::initializer_list<TSharedLibrarySymbol> symbols,
                        std::string& error) {
    void* handle = OpenSharedLibrary(soName, error);
    if (!handle) {
        error = std::string(need) + " " + soName + ", which could not be loaded: " + error;
        return nullptr;
    }
    const char* missing = nullptr;
    for (const TSharedLibrarySymbol& symbol : symbols) {
        void* fn = ::dlsym(handle, symbol.Name);
        // Missing symbols store null and the loop goes on, so every slot is written. After a
        // failure some slots may still be filled; the returned null is what counts.
        symbol.Store(fn);
        if (!fn && !missing) missing = symbol.Name;
    }
    if (missing) {
        error = std::string(need) + " " + soName + ", which lacks " + missing;
        return nullptr;
    }
    return handle;
}

}  // namespace morv
