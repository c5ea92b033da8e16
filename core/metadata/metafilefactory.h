#pragma once
// The reader registry: which reader and which media kinds a file gets, chosen by
// its extension alone, and the file-type text of a file.
#include <memory>
#include <string>
#include <vector>

#include "metadata.h"

namespace morv {

MORV_DECLARE_EXCEPTION(EListError)

struct TMetaFileFactoryEntry {
    TMetaDataClass ReaderClass = nullptr;  // nullptr: media kind without a reader
    TMetaFileTypes MediaTypes;
};

class TMetaFileFactory {
public:
    // Fills the extension table (run once, on first use).
    static void RegisterDefaults();
    // Fills the type-text override table (run once, on first use).
    static void RegisterTypeDescriptions();
    // One entry for the class and set, shared by every extension given (each with
    // its dot). An extension already present raises EListError.
    static void Register(TMetaDataClass readerClass, const std::vector<std::string>& extensions,
                         TMetaFileTypes mediaTypes);

    // A new reader for the extension (with its dot, any case), its media set
    // applied; nullptr when the extension has no reader.
    static std::unique_ptr<TMetaData> CreateForExtension(const std::string& ext);
    static std::unique_ptr<TMetaData> CreateForFile(const std::string& fileName);
    // The same for an entry found already; nullptr when it has no reader.
    static std::unique_ptr<TMetaData> CreateForEntry(const TMetaFileFactoryEntry& entry);
    // The registered media set; mftUnknown alone when not registered.
    static TMetaFileTypes GetMediaType(const std::string& ext);
    // The entry of an extension, or nullptr.
    static const TMetaFileFactoryEntry* FindEntry(const std::string& ext);

    // Type text: the desktop's type name, else the override table, else the
    // upper-cased extension.
    static std::string GetFileTypeDescription(const std::string& fileName);
    // The desktop's type name for the file name's extension (at most 79 characters);
    // empty when the desktop has none.
    static std::string GetShellTypeName(const std::string& fileName);

    // The extension of a file name: from the last '.' of the name part, dot
    // included; empty when there is none.
    static std::string ExtractExt(const std::string& fileName);
};

}  // namespace morv
