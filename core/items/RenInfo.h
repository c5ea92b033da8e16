#pragma once
// One item of the list: a file or a folder that may be renamed.
//
// Memory: lists of 100,000 items must stay small, so the fields that most items
// never fill live in two side records, each created on its first write: the
// values of media files (sizes, DPI, media date, GPS position, track and disc
// numbers, sub-second, GPS letters, audio year, frame rate, file-type text), and
// the rarer rest (place names, name override, short name, script log, hash
// caches, CSV row, subfolders, outside-tool values). Those fields are reached
// through a getter of the field's name (GpsCity()) and a setter (SetGpsCity());
// an unset field reads as empty or 0. The events are one record shared by the
// items of a run. The display texts of size and dates and the lower-case
// extension are computed when asked for.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "Exception.h"
#include "ItemStatus.h"
#include "Types.h"

namespace morv {

class TMetaData;
class TMetaDataDictionary;
class TRenInfo;
struct TPlatformFileInfo;

// A path that is not valid UTF-8 cannot become an item.
MORV_DECLARE_EXCEPTION(EInvalidFileName)

// A list of items, not owning them (pair groups, outside-tool batches).
using TRenInfoList = std::vector<TRenInfo*>;
// Text -> item, not owning the items; the runner keys it by the new full path.
using TRenInfoDictionary = std::unordered_map<std::string, TRenInfo*>;
// Event taking the item.
using TRenInfoEvent = std::function<void(TRenInfo&)>;

// The events of an item; one record is shared by all items of a run.
struct TRenInfoEvents {
    TRenInfoEvent OnPlaceLookup;   // runs the GPS place lookup
    TRenInfoEvent OnExifToolLoad;  // reads the outside tool's values
};

// Kinds of the published properties.
enum class TRenInfoPropKind { Boolean, Integer, Int64, Float, DateTime, Text, TextList };

struct TRenInfoProperty {
    const char* Name;  // exact published name, e.g. "NewBasename"
    TRenInfoPropKind Kind;
    bool ReadOnly;
};

// A published property's value: bool, int32 (Integer), int64 (Int64), double
// (Float and DateTime), text, or a list of texts.
using TRenInfoValue = std::variant<bool, int32_t, int64_t, double, std::string, std::vector<std::string>>;

class TRenInfo {
public:
    // --- Fields, in the record's order ---------------------------------------
    TDateTime AccessedDate = 0;
    TDateTime NewAccessedDate = 0;
    TDateTime CreatedDate = 0;     // write through SetCreatedDate
    TDateTime NewCreatedDate = 0;  // write through SetNewCreatedDate
    std::unique_ptr<TMetaData> MetaReader;  // reader for MetaSourceFile(); may be null
    int32_t FilesInDir = 0;
    int32_t DirsInDir = 0;
    TDateTime ModifiedDate = 0;     // write through SetModifiedDate
    TDateTime NewModifiedDate = 0;  // write through SetNewModifiedDate
    std::string Filename;  // full path the item was created with; write through SetFilename
    std::string NewName;   // new file name with extension (a folder's whole new name)
    int64_t Size = -1;     // -1 before reading and for folders; 0 when not found. Write through SetSize
    ItemStatusCode ErrorCode = stOk;  // status (ItemStatus.h); write through SetErrorCode
    int32_t IconIndex = -1;
    int32_t ThumbnailNumber = 0;  // 0 = none
    int32_t Index = 0;            // position in the list, set by the runner
    TRenInfoList* PairGroup = nullptr;            // set by the runner on a group's head
    const TRenInfoList* ExifToolBatch = nullptr;  // items whose outside-tool values are read together
    bool GpsExists = false;
    bool GpsLocationFetched = false;
    bool isFile = true;
    bool ExifToolLoaded = false;
    bool ExifToolFailed = false;  // the outside tool's last read gave this item nothing
    bool GpsAnalysed = false;
    bool IsImage = false;
    bool IsAudio = false;
    bool IsVideo = false;
    bool IsDocument = false;
    bool Checked = true;
    bool AddOptionFlag = false;
    bool IsPairFollower = false;
    bool NameClash = false;

    // Creates the item for a full path (see ReadFileInfo for the file data).
    // Raises EInvalidFileName, naming the path, when it is not valid UTF-8.
    TRenInfo(const std::string& fullPath, bool isFileFlag);
    // The same, taking over the path as Filename without a copy (gatherers move
    // each scanned path in). When EInvalidFileName is raised the path is left
    // with the caller.
    TRenInfo(std::string&& fullPath, bool isFileFlag);
    ~TRenInfo();
    TRenInfo(const TRenInfo&) = delete;
    TRenInfo& operator=(const TRenInfo&) = delete;

    // Reads sizes, times, folder counts and metadata. Never raises for a missing
    // file (size 0, zero dates) or for damaged metadata.
    void ReadFileInfo();
    // ReadFileInfo in two halves. The file-system data: sizes and times (from known when
    // the caller asked the file system already) and the folder counts, on the thread
    // that owns the list. Previous, when given, is a file read just before: when it
    // lies in the same folder, its folder counts are taken over.
    void ReadFileSystemInfo(const TPlatformFileInfo* known = nullptr, const TRenInfo* previous = nullptr);
    // The metadata and the canonical values taken from it. Items whose reader is not the
    // outside tool may read on worker threads, each item on one (MetadataPrefetch.h).
    void ReadMetaData();
    // The reader has a file to load: not switched off for the media kind, not empty.
    bool HasMetaDataToRead() const;
    // The reader is the outside tool's, which reads the whole batch in one run.
    bool ReadsWithExifTool() const;
    // Frees the reader and creates it again for MetaSourceFile() (a folder without
    // files: for its own name); media flags stay.
    void RecreateMetaReader();

    // --- Parts of the full path, as the item was created -----------------------
    // Views into Filename unless set (a script may set them apart from the path).
    // Folder of the item, with trailing separator.
    std::string_view Path() const;
    // File name without extension; a folder's whole last part.
    std::string_view Name() const;
    // With its dot, empty when none (also for folders); published also as Ext.
    std::string_view Extension() const;
    void SetPath(std::string_view v);
    void SetName(std::string_view v);
    void SetExtension(std::string_view v);
    // Sets the full path; Path, Name and Extension keep what they were.
    void SetFilename(const std::string& v);
    // Filename as the item was created, also after SetFilename.
    std::string_view CreatedFilename() const;
    // Folder after the run (empty until set); kept without a copy while it is Path.
    std::string_view NewPath() const;
    void SetNewPath(std::string_view v);
    // SetNewPath(Path()) without the comparison.
    void ResetNewPath() {
        newPathIsPath_ = true;
        newPath_.reset();
    }

    // --- Setters that keep related state ---------------------------------------
    void SetCreatedDate(TDateTime value) { CreatedDate = value; }
    void SetNewCreatedDate(TDateTime value) { NewCreatedDate = value; }
    void SetModifiedDate(TDateTime value) { ModifiedDate = value; }
    void SetNewModifiedDate(TDateTime value) { NewModifiedDate = value; }
    void SetSize(int64_t value) { Size = value; }
    // Stores the code; stOk also empties ErrorMessage.
    void SetErrorCode(int32_t code);
    // Detail text of the status; empty unless set.
    const std::string& ErrorMessage() const;
    void SetErrorMessage(std::string v);

    // Display texts: "yyyy-mm-dd hh:nn:ss" of the dates, and the size text of a file
    // with a size of 0 or more (else empty).
    std::string SizeText() const;
    std::string ModifiedText() const;
    std::string NewModifiedText() const;
    std::string CreatedText() const;
    std::string NewCreatedText() const;

    // --- Events (shared record; a setter gives the item a record of its own) ---
    const TRenInfoEvent& OnPlaceLookup() const;
    const TRenInfoEvent& OnExifToolLoad() const;
    void SetOnPlaceLookup(TRenInfoEvent event);
    void SetOnExifToolLoad(TRenInfoEvent event);
    const std::shared_ptr<const TRenInfoEvents>& Events() const { return events_; }
    void SetEvents(std::shared_ptr<const TRenInfoEvents> events) { events_ = std::move(events); }

    // --- Media values, kept in the media side record (0 when unset) ----------
    int32_t Width() const;
    int32_t Height() const;
    int32_t DPI() const;  // 72 when an image gives none
    TDateTime MediaDate() const;
    double GpsLatitudeDegrees() const;
    double GpsLatitudeMinutes() const;
    double GpsLatitudeSeconds() const;
    double GpsLongitudeDegrees() const;
    double GpsLongitudeMinutes() const;
    double GpsLongitudeSeconds() const;
    double GpsAltitude() const;
    int32_t Track() const;
    int32_t TrackCount() const;
    int32_t Disc() const;
    int32_t DiscCount() const;
    void SetWidth(int32_t v);
    void SetHeight(int32_t v);
    void SetDPI(int32_t v);
    void SetMediaDate(TDateTime v);
    void SetGpsLatitudeDegrees(double v);
    void SetGpsLatitudeMinutes(double v);
    void SetGpsLatitudeSeconds(double v);
    void SetGpsLongitudeDegrees(double v);
    void SetGpsLongitudeMinutes(double v);
    void SetGpsLongitudeSeconds(double v);
    void SetGpsAltitude(double v);
    void SetTrack(int32_t v);
    void SetTrackCount(int32_t v);
    void SetDisc(int32_t v);
    void SetDiscCount(int32_t v);

    // --- Fields kept in the side record --------------------------------------
    const std::string& Subsecond() const;
    void SetSubsecond(const std::string& v);
    // Place names: the getters run EnsureGpsPlace first.
    const std::string& GpsCity();
    const std::string& GpsState();
    const std::string& GpsStateShort();
    const std::string& GpsCountry();
    const std::string& GpsCountryShort();
    void SetGpsCity(const std::string& v);
    void SetGpsState(const std::string& v);
    void SetGpsStateShort(const std::string& v);
    void SetGpsCountry(const std::string& v);
    void SetGpsCountryShort(const std::string& v);
    const std::string& GpsLatitudeDirection() const;
    const std::string& GpsLongitudeDirection() const;
    void SetGpsLatitudeDirection(const std::string& v);
    void SetGpsLongitudeDirection(const std::string& v);
    const std::string& id3Year() const;
    void Setid3Year(const std::string& v);
    const std::string& VideoFrameRate() const;
    void SetVideoFrameRate(const std::string& v);
    // A name given by the user for this item alone; when set the runner uses it.
    const std::string& NewNameOverride() const;
    void SetNewNameOverride(const std::string& v);
    // The short form of the full path; on this platform the path itself unless set.
    const std::string& ShortFilename() const;
    void SetShortFilename(const std::string& v);
    // Lines the Script method logged for this item in the last run, each + CR LF.
    const std::string& ScriptLog() const;
    void SetScriptLog(const std::string& v);
    void AppendScriptLog(const std::string& line);  // adds line + CR LF
    // The item's row of an imported CSV data file; null until filled.
    const std::vector<std::string>* CsvValues() const;
    void SetCsvValues(std::vector<std::string> values);
    void ClearCsvValues();
    // The outside tool's values (media set [mftExifTool]); created on first use.
    TMetaDataDictionary& ExifToolData();
    bool HasExifToolData() const;

    // Extension, ASCII lower case; computed when asked for.
    std::string LowerCaseExt() const;
    // Filename lower-cased (UTF-8 aware); computed when asked for.
    std::string LowerFilename() const;
    // File whose metadata the item shows: the file itself, or for a folder its
    // first file in natural order (empty when it holds none).
    const std::string& MetaSourceFile() const;

    // --- Computed properties ---------------------------------------------------
    bool IsMedia() const { return IsImage || IsVideo || IsAudio; }
    // "video", "image", "audio", "document" or "other".
    std::string MediaType() const;
    std::string_view Ext() const { return Extension(); }
    std::string NewExt() const;       // extension of NewName, with its dot
    std::string NewBasename() const;  // NewName without its extension
    std::string LatitudeStr() const;  // decimal degrees, "%.4f"
    std::string LongitudeStr() const;
    std::string Md5();   // 32 lower-case hex digits; empty for size 0 or -1
    std::string Sha1();  // 40 upper-case hex digits; empty for size 0 or -1
    // File type text (folder: the UI text "Folder"); computed once.
    const std::string& FileTypeDescription();
    // Names of the subfolders of the item's folder, sorted without regard to case.
    const std::vector<std::string>& SubFolders();

    // --- Operations ------------------------------------------------------------
    // NewPath with a trailing separator, then NewName.
    std::string GetNewFilename() const;
    void AppendNewFilename(std::string& out) const;
    // New full path or folder differs from the old one (byte for byte), or a date changes.
    bool IsChanged() const;
    // Status text, + ": " + ErrorMessage when that is set; empty for a code that is not a
    // status (IsItemStatusCode).
    std::string GetErrorText() const;
    void AppendErrorText(std::string& out) const;
    // Metadata value of the item's reader, else of the other items of PairGroup.
    std::string MetaDataValue(const std::string& key);
    // MetaDataValue cut before its first '.', as an integer (0 when not a number).
    int32_t MetaDataValueInt(const std::string& key);
    // The outside tool's value of a field, with the PairGroup fallback.
    std::string ExifToolValue(const std::string& fieldName);
    // Runs OnExifToolLoad when the values are not loaded yet; returns them.
    TMetaDataDictionary& GetExifToolData();
    // Reads the outside tool's values again at once (for ExifToolBatch, else the item).
    void ReloadExifToolData();
    // A part of the folder path: level >= 1 from the innermost, < 0 from the first.
    std::string GetFolderName(int32_t level) const;
    // Entry n (from 1) of CsvValues; empty outside.
    std::string GetCsvValue(int32_t n) const;
    // Runs OnPlaceLookup when a position exists, no lookup ran yet and it is bound.
    void EnsureGpsPlace();

    // --- Published properties by name (scripts, tags, columns) ---------------
    // The 64 published properties in their published order.
    static const std::vector<TRenInfoProperty>& PublishedProperties();
    // The property of a name (ASCII letters compared without regard to case), or null.
    static const TRenInfoProperty* FindPublishedProperty(std::string_view name);
    // Reads a property; false when there is no such property.
    bool GetPublishedValue(std::string_view name, TRenInfoValue& value);
    // Writes a property through its setter; false when there is no such property,
    // it is read only, or the value does not fit its kind (numbers convert among
    // themselves; texts only to texts).
    bool SetPublishedValue(std::string_view name, const TRenInfoValue& value);

    // --- Canonical metadata values (read by ReadFileInfo; public for tests) -----
    void ReadImageFields();
    void ReadVideoFields();
    void ReadAudioFields();
    void ReadDocumentFields();
    void ReadGpsFields();

private:
    struct TExtra;
    struct TMediaTexts;
    TExtra& Extra();
    TMediaTexts& Media();
    void ReadExifToolForReader();
    std::string HashFile(bool sha1);

    std::unique_ptr<TExtra> extra_;
    std::unique_ptr<TMediaTexts> media_;
    std::shared_ptr<const TRenInfoEvents> events_;
    std::unique_ptr<std::string> newPath_;       // NewPath when it is not Path; null: empty
    std::unique_ptr<std::string> errorMessage_;  // null: empty
    // Where Path ends (and the last part begins), Name ends and Extension begins in
    // Filename, as created.
    uint32_t nameAt_ = 0, nameEnd_ = 0, extAt_ = 0;
    bool newPathIsPath_ = false;
};

// Links a pair follower with the first item of its group; owns neither.
struct TRenInfoPair {
    TRenInfo* Item = nullptr;
    TRenInfo* FirstItem = nullptr;
};

// A hint for a pass over the items in list order, made at each item: brings the records
// of the items a little ahead into the cache; a pass over a long list otherwise waits for
// each record in turn.
inline void PrefetchItemsAhead(const TRenInfoList& list, size_t at) {
    constexpr size_t kRecords = 8;
    if (at + kRecords < list.size()) {
        const char* record = reinterpret_cast<const char*>(list[at + kRecords]);
        for (size_t line = 0; line < sizeof(TRenInfo); line += 64) __builtin_prefetch(record + line, 1);
    }
}

// Unbinds the place lookup of the items' events; the other events stay.
void ClearPlaceLookups(const TRenInfoList& items);

// Replaces the outside tool's run over the listed items when set (ReadExifToolValues,
// ExifToolUtil.h); unset, the tool itself is run.
using TExifToolReadHandler = std::function<void(const TRenInfoList&)>;
TExifToolReadHandler& ExifToolReadHandler();

// The extension of a path's last part (from its last '.', dot included); empty
// when there is none or when the only dot is the first character of the name.
std::string ExtractItemExt(std::string_view path);

}  // namespace morv
