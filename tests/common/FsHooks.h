#pragma once
// Lets a test step in at the file-system calls of the code under test, the way another
// program could between two of its calls: the test program's own definitions of a few libc
// calls run an armed hook and then the real call. Include this header in exactly one source
// file of a test program. Unarmed, every call goes straight to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

namespace fshooks {

struct THooks {
    // Answer true to make renameat2 fail with EINVAL, as a file system that refuses
    // RENAME_NOREPLACE does.
    std::function<bool(const std::string& from, const std::string& to, unsigned flags)> RefuseRenameat2;
    // After lstat answered (result 0 or -1).
    std::function<void(const std::string& path, int result)> AfterLstat;
    // Before a hard link or a rename puts something at `to`.
    std::function<void(const std::string& to)> BeforeLink;
    std::function<void(const std::string& to)> BeforeRename;
    // After the times of a path were set.
    std::function<void(const std::string& path)> AfterUtimensat;
    // After copy_file_range moved bytes (result > 0) into the open file out.
    std::function<void(int out)> AfterCopyFileRange;
};

inline THooks& Hooks() {
    static THooks hooks;
    return hooks;
}

// Disarms every hook when it goes out of scope.
struct TScope {
    TScope() = default;
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;
    ~TScope() { Hooks() = THooks(); }
};

// True while a hook runs, so that its own file calls go straight through.
inline bool& InHook() {
    thread_local bool inHook = false;
    return inHook;
}

template <class Fn>
void RunHook(Fn&& fn) {
    if (InHook()) return;
    const int saved = errno;
    InHook() = true;
    fn();
    InHook() = false;
    errno = saved;
}

template <class F>
F Real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace fshooks

extern "C" {

int lstat(const char* path, struct stat* buf) noexcept {
    static auto real = fshooks::Real<int (*)(const char*, struct stat*)>("lstat");
    const int r = real(path, buf);
    if (auto& h = fshooks::Hooks().AfterLstat) fshooks::RunHook([&] { h(path, r); });
    return r;
}

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned flags) noexcept {
    static auto real = fshooks::Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    if (auto& h = fshooks::Hooks().RefuseRenameat2) {
        bool refuse = false;
        fshooks::RunHook([&] { refuse = h(oldpath, newpath, flags); });
        if (refuse) {
            errno = EINVAL;
            return -1;
        }
    }
    return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

int rename(const char* oldpath, const char* newpath) noexcept {
    static auto real = fshooks::Real<int (*)(const char*, const char*)>("rename");
    if (auto& h = fshooks::Hooks().BeforeRename) fshooks::RunHook([&] { h(newpath); });
    return real(oldpath, newpath);
}

int link(const char* oldpath, const char* newpath) noexcept {
    static auto real = fshooks::Real<int (*)(const char*, const char*)>("link");
    if (auto& h = fshooks::Hooks().BeforeLink) fshooks::RunHook([&] { h(newpath); });
    return real(oldpath, newpath);
}

int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags) noexcept {
    static auto real = fshooks::Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (auto& h = fshooks::Hooks().BeforeLink) fshooks::RunHook([&] { h(newpath); });
    return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

int utimensat(int dirfd, const char* path, const struct timespec times[2], int flags) noexcept {
    static auto real = fshooks::Real<int (*)(int, const char*, const struct timespec*, int)>("utimensat");
    const int r = real(dirfd, path, times, flags);
    if (auto& h = fshooks::Hooks().AfterUtimensat) fshooks::RunHook([&] { h(path ? path : ""); });
    return r;
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length,
                        unsigned int flags) noexcept {
    static auto real = fshooks::Real<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned)>("copy_file_range");
    const ssize_t r = real(in, inOffset, out, outOffset, length, flags);
    if (r > 0)
        if (auto& h = fshooks::Hooks().AfterCopyFileRange) fshooks::RunHook([&] { h(out); });
    return r;
}

}  // extern "C"
