#pragma once
// Shared libraries opened when a feature first needs them rather than at start, so that a
// run which never uses the feature does not pay for loading them.
#include <initializer_list>
#include <string>

namespace morv {

// Opens the library (a file name looked up as the dynamic loader does, or a path) for the
// rest of the process; null when it cannot be, error then holds the loader's reason.
void* OpenSharedLibrary(const char* soName, std::string& error);

// One entry point to bind: its name and the function pointer that receives it.
class TSharedLibrarySymbol {
public:
    template <typename F>
    TSharedLibrarySymbol(const char* name, F& slot)
        : Name(name), slot_(&slot), store_([](void* s, void* fn) { *static_cast<F*>(s) = reinterpret_cast<F>(fn); }) {}

    const char* Name;
    void Store(void* fn) const { store_(slot_, fn); }

private:
    void* slot_;
    void (*store_)(void*, void*);
};

// Opens the library and binds every entry point of the table. Null when the library cannot
// be opened or lacks one of them; error then says why, starting with what needs the library
// (need, e.g. "Digests need"): "<need> <soName>, which could not be loaded: <reason>" or
// "<need> <soName>, which lacks <first missing entry point>".
void* LoadSharedLibrary(const char* soName, const char* need, std::initializer_list<TSharedLibrarySymbol> symbols,
                        std::string& error);

}  // namespace morv
