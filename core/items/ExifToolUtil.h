#pragma once
// The outside metadata tool (ExifTool): reads the values of many items in one run, writes
// one field into one file, and knows which extensions it reads and writes and which tags
// it can write (kept in the cache file exiftool.json).
//
// Safety: the tool is started with an argument list, never through a shell. Long lists
// go through an argument file and an output file that live in a private folder made for
// the run (mode 700), are created with O_EXCL and are removed afterwards. Values are
// matched to items by the file name the tool reports, never by position.
#include <cstdint>
#include <string>
#include <vector>

#include "Exception.h"
#include "RenInfo.h"

namespace morv {

// "ExifTool not found (%s)" with the tool path.
MORV_DECLARE_EXCEPTION(EExifToolError)

class TExifToolUtil {
public:
    // Milliseconds the next run may take.
    int32_t Timeout = 0;
    // The program folder's ExifTool/exiftool when it exists, else exiftool on PATH, else
    // the program folder's path (which then does not exist).
    std::string ToolPath;

    TExifToolUtil();

    // Reads the tool values of every listed item that needs them in one run. Loads the
    // capabilities first when this process has not loaded them yet. Raises EExifToolError
    // when the tool is missing.
    void ReadMetaData(const TRenInfoList& items);
    void ReadItemMetaData(TRenInfo& item);
    // Writes one value ("-Tag=value") into the file; false when the run failed.
    bool WriteTag(const std::string& fileName, const std::string& tagName, const std::string& value);
    // The item is a non-empty (or unmeasured) file whose extension the tool reads. Names
    // that start with '-' or '.' are read too: the tool gets absolute paths.
    static bool CanRead(const TRenInfo& item);
    // Brings the capability lists up to date (cache, then the tool).
    void LoadCapabilities();
    // LoadCapabilities once per process.
    void EnsureCapabilities();
    std::vector<std::string> GetWritableFields() const;
    static bool IsWritableExtension(const std::string& extension);

    // Reads the tool's "-args" output into the items, each block given to the item whose
    // path (Directory and FileName of the block) it reports. Public for tests.
    static void ParseOutput(const std::string& text, const TRenInfoList& readList);

    // Capability lists (sorted; extensions lower case with their dot).
    static const std::vector<std::string>& ReadableExtensions();
    static const std::vector<std::string>& WritableExtensions();
    static bool CapabilitiesLoaded();
    // Forgets the lists and the loaded state (for tests).
    static void ResetCapabilities();
    // Uses this tool instead of the one looked for; empty goes back (for tests).
    static void SetToolPathOverride(const std::string& path);
    // How many times this process started the tool.
    static int32_t RunCount();

private:
    std::string Run(const std::vector<std::string>& arguments, bool suppressErrors, bool& failed);
};

// One tool run over the items (the runner's and the item's outside-tool read).
void ReadExifToolValues(const TRenInfoList& items);

}  // namespace morv
