#include "SharedLibrary.h"

#include <dlfcn.h>

namespace morv {

void* OpenSharedLibrary(const char* soName, std::string& Error) {
    Error.clear();
    // Never closed: pointers into the library may live until the process ends.
    void* handle = ::dlopen(soName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        Error = why ? why : "unknown error";
    }
    return handle;
}

void* SharedLibrarySymbol(void* handle, const char* name, std::string& Missing) {
    void* fn = ::dlsym(handle, name);
    if (!fn && Missing.empty()) Missing = name;
    return fn;
}

}  // namespace morv
