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
#include <functional>
#include <string>
#include <vector>

#include "Exception.h"
#include "RenInfo.h"

namespace morv {

// "ExifTool not found (%s)" with the tool path.
MORV_DECLARE_EXCEPTION(EExifToolError)

// Replaces the tool's run in RunRead when set: gets the paths, returns what the tool would
// print. A tool object takes the handler set when it is made; it runs on the reading thread.
using TExifToolRunHandler = std::function<std::string(const std::vector<std::string>& files)>;
TExifToolRunHandler& ExifToolRunHandler();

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
    // ReadMetaData in three steps, so that the tool can run on another thread than the
    // items': PrepareRead and FinishRead use the items (on their thread), RunRead only the
    // paths and this object. PrepareRead marks the items that need no run as ReadMetaData
    // does and returns the paths of the others, which go into readList in the same order.
    // It neither checks the tool nor loads the capabilities.
    std::vector<std::string> PrepareRead(const TRenInfoList& items, TRenInfoList& readList) const;
    // The tool's output over the paths (nothing for none); sets Timeout.
    std::string RunRead(const std::vector<std::string>& files);
    // Gives RunRead's output to the items of readList; those it does not name are marked
    // as failed.
    static void FinishRead(std::string text, const TRenInfoList& readList);
    // Raises EExifToolError when ToolPath does not exist.
    void CheckToolPath() const;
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
    TExifToolRunHandler runHandler_;
    std::string Run(const std::vector<std::string>& arguments, bool suppressErrors, bool& failed);
};

// One tool run over the items (the runner's and the item's outside-tool read).
void ReadExifToolValues(const TRenInfoList& items);

}  // namespace morv
