#include "PrivateTempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace morv {

TPrivateTempFolder::TPrivateTempFolder(const std::string& prefix, const std::string& refusedChars) {
    const char* base = std::getenv("TMPDIR");
    std::string root = "/tmp";
    if (base && *base == '/' && std::string(base).find_first_of(refusedChars) == std::string::npos) root = base;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::string templ = root + "/" + prefix + "XXXXXX";
    if (::mkdtemp(templ.data())) path_ = templ + "/";
}

TPrivateTempFolder::~TPrivateTempFolder() {
    for (const std::string& f : files_) ::unlink(f.c_str());
    if (!path_.empty()) ::rmdir(path_.c_str());
}

bool TPrivateTempFolder::CreateFile(const std::string& name, const std::string& text) {
    if (path_.empty() || name.empty() || name.find('/') != std::string::npos) return false;
    const std::string full = path_ + name;
    int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    files_.push_back(full);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return ::close(fd) == 0;
}

}  // namespace morv
