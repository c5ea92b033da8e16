/*
 * Loads a Windows program's version information through TFileVersionInfo and adds its strings as
 * metadata values, with ProductVersion also split at the dots. The file name is set first, then
 * the information is read, then the strings are queried.
 */
#include "exemeta.h"

#include "FileVersionInfo.h"

namespace morv {

void TExeMeta::LoadFromFile(const std::string& fileName) {
    TFileVersionInfo info;
    info.FileName = fileName;
    info.ReadFileInfo();
    std::string pv = info.GetVersionString("ProductVersion");
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        std::size_t dot = pv.find('.', start);
        parts.push_back(pv.substr(start, dot == std::string::npos ? dot : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    AddValue("Product", info.GetVersionString("ProductName"));
    AddValue("Version", pv);
    // An empty version still yields one empty part, so pv is tested instead of parts. For 10.2.5
    // the major part is 10 and the minor 2.
    if (!pv.empty()) AddValue("VersionMajor", parts[0]);
    if (parts.size() >= 2) AddValue("VersionMinor", parts[1]);
    AddValue("FileVersion", info.GetVersionString("FileVersion"));
    AddValue("Company", info.GetVersionString("CompanyName"));
    AddValue("Description", info.GetVersionString("FileDescription"));
}

}  // namespace morv
