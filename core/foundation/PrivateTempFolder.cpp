/*
 * Builds a temporary folder whose path_ is set only on success, so an empty path_ makes later
 * calls refuse or do nothing.
 */
#include "PrivateTempFolder.h"

#include "PlatformUtils.h"

namespace morv {

TPrivateTempFolder::TPrivateTempFolder(const std::string& prefix, const std::string& refusedChars) {
    std::string root = TPlatformUtils::TemporaryFolder();
    if (root.find_first_of(refusedChars) != std::string::npos) root = "/tmp";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::string templ = root + "/" + prefix + "XXXXXX";
    // CreateTemporaryFolder rewrites the X's in templ, so the real name is known only after it
    // succeeds.
    if (TPlatformUtils::CreateTemporaryFolder(templ)) path_ = templ + "/";
}

TPrivateTempFolder::~TPrivateTempFolder() {
    // RemoveFolder takes only an empty folder, so the files go first.
    for (const std::string& f : files_) TPlatformUtils::DeleteFile(f);
    if (!path_.empty()) TPlatformUtils::RemoveFolder(path_);
}

bool TPrivateTempFolder::CreateFile(const std::string& name, const std::string& text) {
    if (path_.empty() || name.empty() || name.find('/') != std::string::npos) return false;
    const std::string full = path_ + name;
    TPlatformFile file;
    if (!file.CreateNew(full, 0600)) return false;
    // Noted before writing, so a half-written file is removed too.
    files_.push_back(full);
    bool written = file.Write(text);
    return file.Close() && written;
}

}  // namespace morv
