#pragma once
// A folder of its own for the files of one operation: made under the temporary folder
// with mkdtemp (mode 700, so no other user can place or read a file in it), its files
// created fresh (O_EXCL), and everything removed when the object dies.
#include <string>
#include <vector>

namespace morv {

class TPrivateTempFolder {
public:
    // `prefix` starts the folder's name. $TMPDIR is used when it is absolute and holds
    // none of `refusedChars` (callers that write the path into line-based or patterned
    // files refuse line breaks and the like); else /tmp.
    explicit TPrivateTempFolder(const std::string& prefix, const std::string& refusedChars = "\r\n");
    ~TPrivateTempFolder();
    TPrivateTempFolder(const TPrivateTempFolder&) = delete;
    TPrivateTempFolder& operator=(const TPrivateTempFolder&) = delete;

    // The folder could be made.
    bool Ok() const { return !path_.empty(); }
    // The folder with a trailing '/'; empty when it could not be made.
    const std::string& Path() const { return path_; }
    // Creates the file `name` in the folder anew (never over an existing one) with the
    // text; false on any failure.
    bool CreateFile(const std::string& name, const std::string& text);

private:
    std::string path_;
    std::vector<std::string> files_;
};

}  // namespace morv
