#pragma once
// The named lock every running window holds: a shared lock on a file named after it in
// the user's runtime folder. Nothing tests it; it only shows that an instance runs.
#include <string>

namespace morv {

class TInstanceLock {
public:
    TInstanceLock() = default;
    ~TInstanceLock() { Release(); }
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Opens "<name>.lock" in the runtime folder and takes a shared lock. False (with the
    // reason in Error) when no safe folder or file is there; the caller goes on anyway.
    bool Acquire(const std::string& name);
    void Release();
    bool Held() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }
    const std::string& FileName() const { return path_; }

    // $XDG_RUNTIME_DIR when it is an absolute folder of this user that nobody else may
    // enter, else /tmp/morvane-<uid> (made with mode 0700 and checked the same way). Empty,
    // with the reason in error, when neither can be used.
    static std::string RuntimeFolder(std::string& error);

private:
    int fd_ = -1;
    std::string path_;
    std::string error_;
};

}  // namespace morv
