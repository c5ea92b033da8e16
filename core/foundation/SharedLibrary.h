#pragma once
// Shared libraries opened when a feature first needs them rather than at start, so that a
// run which never uses the feature does not pay for loading them.
#include <string>

namespace morv {

// Opens the library (a file name looked up as the dynamic loader does, or a path) for the
// rest of the process; null when it cannot be, error then holds the loader's reason.
void* OpenSharedLibrary(const char* soName, std::string& error);

// The library's entry point of that name; when there is none, null, and missing, if still
// empty, gets the name.
void* SharedLibrarySymbol(void* handle, const char* name, std::string& missing);
// The same, stored in a function pointer of the entry point's type.
template <typename F>
void BindSharedLibrarySymbol(void* handle, const char* name, F& fn, std::string& missing) {
    fn = reinterpret_cast<F>(SharedLibrarySymbol(handle, name, missing));
}

}  // namespace morv
