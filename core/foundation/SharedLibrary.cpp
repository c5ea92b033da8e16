#include "SharedLibrary.h"

#include <dlfcn.h>

namespace morv {

void* OpenSharedLibrary(const char* soName, std::string& error) {
    error.clear();
    // Never closed: pointers into the library may live until the process ends.
    void* handle = ::dlopen(soName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        error = why ? why : "unknown error";
    }
    return handle;
}

void* SharedLibrarySymbol(void* handle, const char* name, std::string& missing) {
    void* fn = ::dlsym(handle, name);
    if (!fn && missing.empty()) missing = name;
    return fn;
}

}  // namespace morv
