/*
 * Holds one file or folder of the rename list with everything known about it. The constructor
 * picks a metadata reader, ReadFileSystemInfo fills size and dates, and ReadMetaData loads the
 * reader and condenses its tags into image, audio, video, document and GPS fields. The size has to
 * be known first, since an empty file is not loaded. Less common values live in two side records
 * made on demand, and the getters answer with defaults while a record is absent. The last part
 * maps property names to getters and setters for access by name.
 */
#include "RenInfo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Digest.h"
#include "PlatformUtils.h"
#include "RegexSearch.h"
#include "StuffDates.h"
#include "StuffPaths.h"
#include "StuffPositions.h"
#include "StuffScan.h"
#include "Utf8.h"
#include "ExifToolUtil.h"
#include "exiftoolmeta.h"
#include "lang.h"
#include "metadata.h"
#include "metafilefactory.h"
#include "uConfig.h"

namespace morv {

namespace {

// Getters that return a reference hand this out when there is no record, so it has to live as long
// as the program.
const std::string kEmpty;
constexpr char kSep = '/';

// Splits at any of the separators, tried in order at each position; empty parts kept.
std::vector<std::string> SplitAtAny(const std::string& s, const std::vector<std::string>& seps) {
    // The separators must not be empty: an empty one would match without moving on, and the loop
    // would never end.
    std::vector<std::string> parts;
    std::string cur;
    size_t i = 0;
    while (i < s.size()) {
        bool split = false;
        for (const std::string& sep : seps) {
            if (s.compare(i, sep.size(), sep) == 0) {
                parts.push_back(cur);
                cur.clear();
                i += sep.size();
                split = true;
                break;
            }
        }
        if (!split) cur += s[i++];
    }
    // The last part is added even when it is empty, so the result has at least one part and
    // callers may read the first without a check.
    parts.push_back(cur);
    return parts;
}

std::string FolderOfItem(const TRenInfo& item) {
    // For a file this is the folder part with its closing slash, for a folder the item itself.
    return item.isFile ? std::string(item.Path()) : item.Filename;
}

std::string FormatFixed4(double v) {
    char buf[64];
    // std::to_chars ignores the locale, so the decimal sign is a point everywhere. It writes no
    // terminating zero, hence the end pointer below. A number too long for the buffer falls back
    // to "0.0000".
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    if (ec != std::errc()) return "0.0000";
    return std::string(buf, p);
}

bool IsExifToolReader(const TMetaData* reader) {
    // The cast asks for the real type of the reader; a null reader counts as a different one.
    return reader && dynamic_cast<const TExifToolMeta*>(reader) != nullptr;
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
    // Only the text is lowered, so the word has to be passed in lower case.
    return AsciiLowerCase(text).find(word) != std::string::npos;
}

// The year that starts a date ("2004", "2004-05-06T10:20"): its first four
// characters when they are digits and no digit follows; else empty.
std::string YearOfDate(const std::string& text) {
    // "2004-05-06" gives "2004", while "20040506" gives nothing because a digit follows the fourth
    // one.
    if (text.size() >= 4 && IsAllDigits(std::string_view(text).substr(0, 4)) &&
        (text.size() == 4 || text[4] < '0' || text[4] > '9'))
        return text.substr(0, 4);
    return std::string();
}

// The audio year: "Year", else the year of the first date that has one: the
// recording time of ID3 version 2.4, the "Date" of Vorbis comments and Matroska
// tags, the creation date of RIFF INFO.
std::string AudioYear(TMetaData& r) {
    // "Year" is taken as it is stored; only the date keys are cut down to their first four digits.
    // The loop stops at the first key that gives a year.
    std::string year = r.GetValue("Year");
    for (const char* key : {"Recording time", "Date", "DateCreated"}) {
        if (!year.empty()) break;
        year = YearOfDate(r.GetValue(key));
    }
    return year;
}

// A number as the readers write it: digits with an optional fraction, maybe in
// exponent form (1E-7).
#define MORV_GPS_NUM "(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:E[-+]?\\d+)?"

// One coordinate as read. The numbers carry no sign; the hemisphere is in Direction or, for a
// signed decimal text, in Negative.
struct TGpsAxis {
    double Degrees = 0, Minutes = 0, Seconds = 0;
    std::string Direction;
    bool Signed = false;  // decimal form: the sign gave the hemisphere
    bool Negative = false;
};

std::string_view Group(std::string_view text, const std::vector<TRegexGroup>& g, size_t i) {
    // An optional group that took no part in the match gives an empty view, which the number
    // conversion turns into 0. The view points into the text, so the text has to stay alive.
    return (i < g.size() && g[i].matched) ? text.substr(g[i].offset, g[i].length) : std::string_view();
}

// Reads one coordinate in each form the readers write:
//  48 deg 8' 13.2" N       EXIF, QuickTime, outside tool; degrees and minutes
//                          may have fractions, the letter may be missing;
//  48,8.22N  48,8,13.2N    XMP (degrees, decimal minutes or minutes and seconds);
//  48.137  -48.137  48.137 N   decimal degrees.
// Any other text goes to ParseGpsText.
TGpsAxis ParseGpsAxis(const std::string& text) {
    TGpsAxis a;
    std::vector<TRegexGroup> g;
    auto num = [](std::string_view s) {
        // Text that is no number gives 0, and so does an infinite value, which would otherwise
        // spoil the sums in NormalizeDms.
        double v = StrToFloatDef(s, 0);
        return std::isfinite(v) ? v : 0.0;
    };
    if (ContainsNoCase(text, "deg")) {
        std::string t = text;
        // A decimal comma becomes a point so that the number pattern matches. This is done only in
        // the "deg" form, since in the next form the comma separates the fields.
        std::replace(t.begin(), t.end(), ',', '.');
        // The lookbehind keeps the match from starting inside a longer number. The last group
        // takes one character, so a written-out "North" gives "N".
        if (RegexSearch("(?<![\\d.])(" MORV_GPS_NUM ") deg (" MORV_GPS_NUM ")' (" MORV_GPS_NUM ")\"(?: (\\w))?", t,
                        true, g)) {
            a.Degrees = num(Group(t, g, 1));
            a.Minutes = num(Group(t, g, 2));
            a.Seconds = num(Group(t, g, 3));
            a.Direction = std::string(Group(t, g, 4));
            return a;
        }
    } else if (RegexSearch("^\\s*(\\d+),(" MORV_GPS_NUM ")(?:,(" MORV_GPS_NUM "))?\\s*([NSEW])\\s*$", text, true,
                           g)) {
        // "48,8.22N" gives 48 degrees and 8.22 minutes; the missing third number leaves the
        // seconds at 0.
        a.Degrees = num(Group(text, g, 1));
        a.Minutes = num(Group(text, g, 2));
        a.Seconds = num(Group(text, g, 3));
        a.Direction = std::string(Group(text, g, 4));
        return a;
    } else if (RegexSearch("^\\s*([-+]?)(" MORV_GPS_NUM ")\\s*([NSEW])?\\s*$", text, true, g)) {
        // The sign is kept apart from the number: "-48.137" gives 48.137 with Negative set, and
        // ReadGpsFields turns that into a direction letter.
        a.Degrees = num(Group(text, g, 2));
        a.Direction = std::string(Group(text, g, 3));
        a.Signed = true;
        a.Negative = Group(text, g, 1) == "-";
        return a;
    }
    ParseGpsText(text, a.Degrees, a.Minutes, a.Seconds, a.Direction);
    return a;
}

#undef MORV_GPS_NUM

// Fractional degrees or minutes are carried down, so that the three fields read
// as whole degrees, whole minutes and seconds.
void NormalizeDms(TGpsAxis& a) {
    // Degrees go first, because their fraction adds to the minutes that are split next. 48.137
    // leaves 48 and adds 8.22 minutes; that leaves 8 and adds 13.2 seconds. Nothing is carried
    // upwards, so seconds of 60 or more stay as they are.
    double whole = std::floor(a.Degrees);
    if (whole != a.Degrees) {
        a.Minutes += (a.Degrees - whole) * 60;
        a.Degrees = whole;
    }
    whole = std::floor(a.Minutes);
    if (whole != a.Minutes) {
        a.Seconds += (a.Minutes - whole) * 60;
        a.Minutes = whole;
    }
}

// Altitude text: a number before the first blank ("519.5", "519.5 m"), or a
// rational ("1039/2", as XMP writes it). Below sea level when the reference is 1
// or either text says so ("10 m Below Sea Level").
double ParseAltitude(const std::string& text, const std::string& ref) {
    double v = ParseGpsAltitude(text);
    // A result of 0 may mean that the text was not understood, so the rational form is tried:
    // "1039/2 m" is cut at the blank and gives 519.5. A zero denominator is refused and leaves 0.
    if (v == 0) {
        std::string_view head(text);
        head = head.substr(0, head.find(' '));
        size_t slash = head.find('/');
        double n = 0, d = 0;
        if (slash != std::string_view::npos && TryStrToFloat(head.substr(0, slash), n) &&
            TryStrToFloat(head.substr(slash + 1), d) && d != 0)
            v = n / d;
    }
    if (!std::isfinite(v)) return 0;
    const std::string_view r = TrimRightChars(ref, " ");
    // The absolute value is negated, so a text that already has a minus sign does not turn
    // positive when the reference says "below" as well.
    if (r == "1" || ContainsNoCase(r, "below") || ContainsNoCase(text, "below sea level")) v = -std::fabs(v);
    return v;
}

}  // namespace

// Values that many photos, songs and videos fill.
struct TRenInfo::TMediaTexts {
    // The defaults have to equal a value-initialised member, because the getters return that when
    // an item has no record and the setters do not create a record to store it.
    int32_t Width = 0, Height = 0, DPI = 0;
    int32_t Track = 0, TrackCount = 0, Disc = 0, DiscCount = 0;
    TDateTime MediaDate = 0;
    double GpsLatitudeDegrees = 0, GpsLatitudeMinutes = 0, GpsLatitudeSeconds = 0;
    double GpsLongitudeDegrees = 0, GpsLongitudeMinutes = 0, GpsLongitudeSeconds = 0;
    double GpsAltitude = 0;
    std::string Subsecond;
    std::string GpsLatitudeDirection, GpsLongitudeDirection;
    std::string id3Year;
    std::string VideoFrameRate;
    std::string FileTypeText;
};

// Values that few items need, so that the others carry only a null pointer. For the members held
// by pointer, null means never set, which differs from set but empty: a null Path falls back to
// the part cut from Filename, an empty one replaces it.
struct TRenInfo::TExtra {
    std::string GpsCity, GpsState, GpsStateShort, GpsCountry, GpsCountryShort;
    std::string NewNameOverride;
    std::string ShortFilename;
    // Tells a short name that was set to an empty text from one that was never set.
    bool HasShortFilename = false;
    std::string ScriptLog;
    std::string Md5, Sha1;
    std::string FolderSourceFile;  // MetaSourceFile of a folder
    // Path parts set apart from Filename.
    std::unique_ptr<std::string> Path, Name, Extension;
    std::unique_ptr<std::string> CreatedFilename;  // Filename before SetFilename changed it
    // The values of the item's CSV line; null when it was given none.
    std::unique_ptr<std::vector<std::string>> CsvValues;
    std::unique_ptr<std::vector<std::string>> SubFolderList;
    std::unique_ptr<TMetaDataDictionary> ExifToolData;
};

namespace {

// The keys a canonical value is taken from, first found first; each list is built once.
using TKeyList = std::vector<std::string>;

}  // namespace

TExifToolReadHandler& ExifToolReadHandler() {
    static TExifToolReadHandler handler;
    return handler;
}

std::string ExtractItemExt(std::string_view path) {
    return PathExtension(path);
}

// --- Creation ----------------------------------------------------------------

namespace {

// The reader registry's entry of an extension. Items come in runs of one extension, so
// the last one found is kept per thread; an entry, once registered, stays as it is.
const TMetaFileFactoryEntry* FactoryEntryOf(std::string_view ext) {
    thread_local std::string lastExt;
    thread_local const TMetaFileFactoryEntry* lastEntry = nullptr;
    // The comparison with the kept extension needs no new string. The cache is per thread, so
    // threads that create items do not disturb each other here.
    if (lastEntry && ext == lastExt) return lastEntry;
    const TMetaFileFactoryEntry* entry = TMetaFileFactory::FindEntry(std::string(ext));
    // Only a hit is kept; an extension the registry does not know is looked up again each time.
    if (entry) {
        lastExt.assign(ext);
        lastEntry = entry;
    }
    return entry;
}

}  // namespace

// Copies the path and passes the copy on, so that the checks and the setup exist only once.
TRenInfo::TRenInfo(const std::string& fullPath, bool isFileFlag) : TRenInfo(std::string(fullPath), isFileFlag) {}

TRenInfo::TRenInfo(std::string&& fullPath, bool isFileFlag) {
    // Both checks run before the path is moved into the item, so the messages can still show it,
    // and no item exists with such a name.
    if (!PathIsValidUtf8(fullPath))
        throw EInvalidFileName("File name is not valid UTF-8: " + PathForDisplay(fullPath));
    if (PathHasControlChar(fullPath))
        throw EInvalidFileName("File name holds a control character: " + PathForDisplay(fullPath));
    Filename = std::move(fullPath);
    const std::string_view full(Filename);
    const size_t sep = full.rfind(kSep);
    const size_t dot = PathExtensionDot(full);
    isFile = isFileFlag;
    // The path is not cut into separate strings; three offsets mark its parts. For
    // "/music/song.mp3" the name starts at 7 and the extension, with its dot, at 11. For a folder
    // the name runs to the end, so a dot in it does not shorten the name.
    nameAt_ = static_cast<uint32_t>(sep == std::string_view::npos ? 0 : sep + 1);
    extAt_ = static_cast<uint32_t>(dot == std::string_view::npos ? full.size() : dot);
    nameEnd_ = isFile ? extAt_ : static_cast<uint32_t>(full.size());
    // -1 stands for not measured yet. It differs from 0, which HasMetaDataToRead takes as an empty
    // file with nothing to read.
    Size = -1;

    TMetaFileTypes kinds;
    if (isFile) {
        // The file's own extension chooses both; most have no reader.
        const TMetaFileFactoryEntry* entry = FactoryEntryOf(Extension());
        if (entry) MetaReader = TMetaFileFactory::CreateForEntry(*entry);
        // The reader's own media types come first; a registered extension without a reader still
        // gives its entry's types, so the item is classed without being readable.
        kinds = MetaReader ? MetaReader->MediaTypes : entry ? entry->MediaTypes : TMetaFileTypes(mftUnknown);
    } else {
        // A folder is described by the metadata of a file inside it. The side record is made only
        // when there is such a file.
        std::string first = FirstFileInFolder(Filename);
        if (!first.empty()) Extra().FolderSourceFile = std::move(first);
        // A folder without files gets the reader of its own extension.
        const std::string& source = MetaSourceFile();
        MetaReader = TMetaFileFactory::CreateForFile(source.empty() ? Filename : source);
        kinds = MetaReader ? MetaReader->MediaTypes : TMetaFileFactory::GetMediaType(LowerCaseExt());
    }
    // The kinds are independent flags, and ReadMetaData runs the field step of each one that is
    // set.
    IsImage = kinds.Contains(mftImage);
    IsVideo = kinds.Contains(mftVideo);
    IsAudio = kinds.Contains(mftAudio);
    IsDocument = kinds.Contains(mftDocument);
}

TRenInfo::~TRenInfo() = default;

// Makes the record on first use. Code that only reads should test extra_ instead, or asking for a
// value would give each item a record.
TRenInfo::TExtra& TRenInfo::Extra() {
    if (!extra_) extra_ = std::make_unique<TExtra>();
    return *extra_;
}

// Works as Extra does, for the media values.
TRenInfo::TMediaTexts& TRenInfo::Media() {
    if (!media_) media_ = std::make_unique<TMediaTexts>();
    return *media_;
}

void TRenInfo::RecreateMetaReader() {
    // The old reader goes with all values it had loaded. The new one is empty until ReadMetaData
    // runs, and the media flags stay as the constructor set them.
    MetaReader.reset();
    const std::string& source = MetaSourceFile();
    MetaReader = TMetaFileFactory::CreateForFile(source.empty() ? Filename : source);
}

// --- Reading the file data -----------------------------------------------------

void TRenInfo::ReadFileInfo() {
    // The order matters, because HasMetaDataToRead looks at the size that the first step sets.
    ReadFileSystemInfo();
    ReadMetaData();
}

void TRenInfo::ReadFileSystemInfo(const TPlatformFileInfo* known, const TRenInfo* previous) {
    // A caller that already asked the file system passes its answer in known, as ReadItemsFileInfo
    // does with the results of its workers. Otherwise the condition below asks and fills this
    // local record, which info then refers to.
    TPlatformFileInfo asked;
    const TPlatformFileInfo& info = known ? *known : asked;
    if (!(known ? known->Exists : TPlatformUtils::GetFileInfo(Filename, asked))) {
        // A path that is not there gets size 0 rather than -1, so ReadMetaData does not try to
        // load it as a file.
        SetSize(0);
        SetCreatedDate(0);
        SetModifiedDate(0);
        AccessedDate = 0;
        SetNewCreatedDate(0);
        SetNewModifiedDate(0);
        NewAccessedDate = 0;
    } else {
        // A folder keeps its -1, which SizeText shows as an empty text. The new dates start equal
        // to the present ones, so IsChanged sees no difference until a rule sets them.
        if (isFile) SetSize(info.Size);
        SetCreatedDate(info.Created);
        SetModifiedDate(info.Modified);
        AccessedDate = info.Accessed;
        SetNewCreatedDate(info.Created);
        SetNewModifiedDate(info.Modified);
        NewAccessedDate = info.Accessed;
    }

    // The desktop's icon comes from its icon theme when a view draws the item;
    // there is no system icon list to index, so IconIndex stays -1.

    if (previous && previous->isFile && isFile && previous->Path() == Path()) {
        // Two files of the same folder have the same counts, so the neighbour's are taken over
        // without asking again.
        FilesInDir = previous->FilesInDir;
        DirsInDir = previous->DirsInDir;
        return;
    }
    // A file reports the counts of the folder it lies in, a folder those of its own content.
    TItemCount counts = CachedFolderItemCount(isFile ? Path() : std::string_view(Filename));
    FilesInDir = counts.Files;
    DirsInDir = counts.SubFolders;
}

bool TRenInfo::HasMetaDataToRead() const {
    if (!MetaReader) return false;
    const TConfig& cfg = Config();
    // For an item of several kinds, one switched-off kind is enough to skip the reading.
    const bool off = (IsImage && cfg.ImageDontAnalyze) || (IsAudio && cfg.MusicDontAnalyze) ||
                     (IsVideo && cfg.VideoDontAnalyze) || (IsDocument && cfg.DocumentDontAnalyze);
    // An empty file holds nothing for a reader to find.
    return !off && !(isFile && Size == 0);
}

bool TRenInfo::ReadsWithExifTool() const {
    // Such items need a run of the outside program. ReadItemsMetaData uses this to keep them on
    // the calling thread.
    return IsExifToolReader(MetaReader.get());
}

void TRenInfo::ReadMetaData() {
    try {
        // Without a load the field steps below still run and work with whatever the reader holds;
        // each returns at once when there is no reader.
        if (HasMetaDataToRead()) {
            if (ReadsWithExifTool())
                ReadExifToolForReader();
            else
                MetaReader->LoadFromFile(MetaSourceFile());
        }
        // An exception in one step also skips the steps after it, while fields already set stay.
        // When an item is both image and video, the video step runs later and overwrites width,
        // height and media date.
        if (IsImage) ReadImageFields();
        if (IsAudio) ReadAudioFields();
        if (IsVideo) ReadVideoFields();
        if (IsDocument) ReadDocumentFields();
    } catch (const std::exception&) {
        // A damaged file keeps what was read before the failure.
    }
}

void TRenInfo::ReadExifToolForReader() {
    TRenInfoList list;
    // With a batch, one program run serves all its items. Those already marked as loaded are left
    // out, so when the first item's read has marked the others, their own calls build an empty
    // list and start nothing.
    if (ExifToolBatch && !ExifToolBatch->empty()) {
        for (TRenInfo* item : *ExifToolBatch)
            if (item && !item->ExifToolLoaded && IsExifToolReader(item->MetaReader.get())) list.push_back(item);
    } else {
        list.push_back(this);
    }
    if (!list.empty()) ReadExifToolValues(list);
}

void TRenInfo::ReadImageFields() {
    // The values found are set on the item and also given to the reader under one common name, so
    // that a lookup by key can ask for "Width" whatever tag the file used.
    TMetaData* r = MetaReader.get();
    if (!r) return;
    static const TKeyList kFrameWidth = {"imagewidth"};
    static const TKeyList kWidth = {"width", "pixelxdimension", "imagewidth"};
    static const TKeyList kFrameHeight = {"imageheight"};
    static const TKeyList kHeight = {"height", "pixelydimension", "imageheight", "imagelength"};
    static const TKeyList kAuthor = {"artist", "author", "creator"};
    static const TKeyList kCopyright = {"copyright", "copyrightnotice", "rights"};
    static const TKeyList kSubject = {"subject", "imagedescription"};
    static const TKeyList kTitle = {"title", "imagedescription", "description"};
    static const TKeyList kModel = {"model", "cameramodel"};
    static const TKeyList kDateTaken = {"createdate", "datetimeoriginal", "datecreated", "creationdate", "datetime"};
    static const TKeyList kDateTakenSubSecond = {"subseccreatedate", "subsectimeoriginal"};
    // The frame's own size (a JPEG's start of frame, a PNG, GIF or BMP header)
    // beats the dimensions an embedded EXIF block claims, which a resized or
    // cropped copy keeps from the original. Without one, EXIF's pixel dimensions
    // come first: a TIFF-based file's first directory may describe a thumbnail.
    int32_t width = r->FrameSizeStored ? r->GetFirstInteger(kFrameWidth) : 0;
    // 0 means that no size was found, so the wider key list is tried.
    if (width == 0) width = r->GetFirstInteger(kWidth);
    SetWidth(width);
    r->AddInteger("Width", width);
    int32_t height = r->FrameSizeStored ? r->GetFirstInteger(kFrameHeight) : 0;
    if (height == 0) height = r->GetFirstInteger(kHeight);
    SetHeight(height);
    r->AddInteger("Height", height);
    r->AddValue("Author", r->GetFirstValue(kAuthor));
    r->AddValue("Copyright", r->GetFirstValue(kCopyright));
    r->AddValue("Subject", r->GetFirstValue(kSubject));
    r->AddValue("Title", r->GetFirstValue(kTitle));
    r->AddValue("Model", r->GetFirstValue(kModel));
    const int32_t dpi = r->GetInteger("xresolution");
    // 72 is the assumed density when the image names none; it goes only into the item's field, not
    // into the reader.
    SetDPI(dpi == 0 ? 72 : dpi);
    r->AddValue("DateTaken", r->GetFirstValue(kDateTaken));
    r->AddValue("DateTakenSubSecond", r->GetFirstValue(kDateTakenSubSecond));

    // The configured date field is the index into this table, so the order of the rows must not
    // change. The first row reads the DateTaken values added just above, which therefore have to
    // be in place. A null entry marks a date without fractions of a second.
    static const struct { const char* date; const char* subsec; } kDateFields[] = {
        {"DateTaken", "DateTakenSubSecond"}, {"TimeDigitized", "SubSecTimeDigitized"},
        {"DateTimeOriginal", "SubSecTimeOriginal"}, {"GPSDateTime", nullptr},
        {"ModifyDate", nullptr}, {"DateCreated", nullptr}, {"CreateDate", "SubSecCreateDate"},
    };
    int field = static_cast<int>(Config().ImageDateField);
    // The bound is the number of rows. Another setting leaves the date and the subsecond text as
    // they were.
    if (field >= 0 && field < 7) {
        SetMediaDate(r->GetDate(kDateFields[field].date));
        // A date without a subsecond key clears the text, so that no fraction of another date
        // stays behind.
        SetSubsecond(kDateFields[field].subsec ? r->GetValue(kDateFields[field].subsec) : std::string());
    }
    ReadGpsFields();
}

void TRenInfo::ReadVideoFields() {
    TMetaData* r = MetaReader.get();
    if (!r) return;
    static const TKeyList kWidth = {"imagewidth", "sourceimagewidth", "width"};
    static const TKeyList kHeight = {"imageheight", "sourceimageheight", "height"};
    static const TKeyList kFrameRate = {"videoframerate", "framerate"};
    static const TKeyList kDateTaken = {"mediacreatedate", "createdate", "datetimeoriginal", "creationtime", "modifytime"};
    static const TKeyList kChannels = {"audiochannels", "channels"};
    static const TKeyList kSampleRate = {"audiosamplerate", "samplerate"};
    SetWidth(r->GetFirstInteger(kWidth));
    // The item's field is read back here, so both places hold the same number.
    r->AddInteger("Width", Width());
    SetHeight(r->GetFirstInteger(kHeight));
    r->AddInteger("Height", Height());
    SetVideoFrameRate(r->GetFirstValue(kFrameRate));
    r->AddValue("FrameRate", VideoFrameRate());
    std::string taken = r->GetFirstValue(kDateTaken);
    // Used only when none of the usual keys has a date. The prefix names the zone of the text for
    // the parser; a result of 0 leaves the date empty, and any other is turned back into text so
    // that it takes the same way as the rest.
    if (taken.empty()) {
        // Matroska's date is in UTC.
        const std::string utc = r->GetValue("DateUTC");
        const TDateTime local = utc.empty() ? 0 : ParseMetaDateTime("UTC" + utc);
        if (local != 0) taken = FormatItemDateTime(local);
    }
    r->AddValue("DateTaken", taken);
    // Reads back the "DateTaken" value added on the line before, so the two lines cannot change
    // places.
    SetMediaDate(r->GetDate("DateTaken"));
    // The tags of a video give its year as well (Matroska and WebM music).
    if (!IsAudio) Setid3Year(AudioYear(*r));
    r->AddValue("Channels", r->GetFirstValue(kChannels));
    r->AddValue("SampleRate", r->GetFirstValue(kSampleRate));
    // The layout text is added only for a positive channel count, so a file without one gets no
    // such entry.
    int32_t channels = r->GetInteger("audiochannels");
    if (channels > 0) r->AddValue("AudioChannelsText", ChannelLayoutText(channels));
    ReadGpsFields();
}

void TRenInfo::ReadAudioFields() {
    TMetaData* r = MetaReader.get();
    if (!r) return;
    static const TKeyList kArtist = {"artist", "lead performer", "author"};
    static const TKeyList kAlbum = {"album", "albumtitle"};
    static const TKeyList kChannels = {"audiochannels", "channels"};
    static const TKeyList kSampleRate = {"audiosamplerate", "samplerate"};
    static const TKeyList kTrack = {"track", "tracknumber", "track number"};
    static const TKeyList kDisc = {"disc", "disknumber", "partofset", "part of a set", "disk", "discnumber"};
    Setid3Year(AudioYear(*r));
    // The order decides: " of " is tried before the single blank, so "3 of 12" gives the two parts
    // "3" and "12". With the blank first there would be three parts, and the count would be lost.
    static const std::vector<std::string> kSeps = {"/", "\\", " of ", " "};
    using TSetter = void (TRenInfo::*)(int32_t);
    // Track and disc numbers share these steps through member function pointers. The count arrives
    // with the item's present value and is replaced only when the text has exactly two parts:
    // "3/12" sets 3 and 12, "3" sets 3 and keeps the old count.
    auto numberPair = [&](const std::vector<std::string>& keys, TSetter setNumber, TSetter setCount, int32_t count,
                          const char* numberKey, const char* countKey) {
        std::string text = r->GetFirstValue(keys);
        // Without a text neither the item nor the reader is touched.
        if (text.empty()) return;
        std::vector<std::string> parts = SplitAtAny(text, kSeps);
        // A first part that is no number gives 0.
        const int32_t number = StrToIntDef(parts[0], 0);
        if (parts.size() == 2) count = StrToIntDef(parts[1], 0);
        (this->*setNumber)(number);
        (this->*setCount)(count);
        r->AddInteger(numberKey, number);
        r->AddInteger(countKey, count);
    };
    numberPair(kTrack, &TRenInfo::SetTrack, &TRenInfo::SetTrackCount, TrackCount(), "Track", "TrackCount");
    numberPair(kDisc, &TRenInfo::SetDisc, &TRenInfo::SetDiscCount, DiscCount(), "Disc", "DiscCount");
    r->AddValue("Artist", r->GetFirstValue(kArtist));
    r->AddValue("Album", r->GetFirstValue(kAlbum));
    r->AddValue("Channels", r->GetFirstValue(kChannels));
    r->AddValue("SampleRate", r->GetFirstValue(kSampleRate));
    int32_t channels = r->GetInteger("audiochannels");
    if (channels > 0) r->AddValue("AudioChannelsText", ChannelLayoutText(channels));
}

void TRenInfo::ReadDocumentFields() {
    TMetaData* r = MetaReader.get();
    if (!r) return;
    static const TKeyList kPages = {"pages", "pagecount", "slides"};
    // The page count has no field on the item; it is kept only in the reader, under this one name.
    r->AddInteger("Pages", r->GetFirstInteger(kPages));
}

void TRenInfo::ReadGpsFields() {
    TMetaData* r = MetaReader.get();
    // Coordinates are worked out once per item. The image and the video step both call this, and
    // the flag is set before the parsing, so the second call returns here even when the first one
    // failed halfway.
    if (!r || GpsAnalysed) return;
    GpsAnalysed = true;
    std::string lat = r->GetValue("GPSLatitude");
    std::string lon = r->GetValue("GPSLongitude");
    // One coordinate without the other does not count as a position.
    GpsExists = !lat.empty() && !lon.empty();
    if (!GpsExists) return;
    // Places 0 to 2 take degrees, minutes and seconds of the latitude, 3 to 5 those of the
    // longitude.
    double all[6];
    auto axis = [&](const std::string& text, const char* refKey, char positive, char negative, double* dms,
                    void (TRenInfo::*setDirection)(const std::string&)) {
        // The direction is looked for in three places, in this order: the letter in the text
        // itself, the separate reference tag, and the sign of a decimal number.
        TGpsAxis a = ParseGpsAxis(text);
        NormalizeDms(a);
        if (a.Direction.empty()) {
            // A text without its letter: the reference ("N", or "North" from the outside tool).
            std::string ref = r->GetValue(refKey);
            if (!ref.empty() && std::string_view("NSEWnsew").find(ref[0]) != std::string_view::npos)
                a.Direction = ref.substr(0, 1);
        }
        // A latitude of "-48.137" without a reference gets "S", a positive one "N". The other
        // forms have no sign to go by, so their direction stays empty.
        if (a.Signed && a.Direction.empty()) a.Direction = std::string(1, a.Negative ? negative : positive);
        dms[0] = a.Degrees;
        dms[1] = a.Minutes;
        dms[2] = a.Seconds;
        (this->*setDirection)(a.Direction);
    };
    axis(lat, "GPSLatitudeRef", 'N', 'S', all, &TRenInfo::SetGpsLatitudeDirection);
    axis(lon, "GPSLongitudeRef", 'E', 'W', all + 3, &TRenInfo::SetGpsLongitudeDirection);
    // The fields are stored before the zero test below and keep their values when it clears
    // GpsExists. That test needs all six numbers to round to 0: 0.4 seconds on each axis counts as
    // no position, one full minute on either counts as one.
    SetGpsLatitudeDegrees(all[0]);
    SetGpsLatitudeMinutes(all[1]);
    SetGpsLatitudeSeconds(all[2]);
    SetGpsLongitudeDegrees(all[3]);
    SetGpsLongitudeMinutes(all[4]);
    SetGpsLongitudeSeconds(all[5]);
    // std::nearbyint rounds halves to even in the default rounding mode.
    if (std::all_of(std::begin(all), std::end(all), [](double v) { return std::nearbyint(v) == 0; }))
        GpsExists = false;
    // Read for a position that was just ruled out as well, since only a missing coordinate ends
    // the method early.
    SetGpsAltitude(ParseAltitude(r->GetValue("GPSAltitude"), r->GetValue("GPSAltitudeRef")));
}

// --- Setters and display texts ----------------------------------------------

void TRenInfo::SetErrorCode(int32_t code) {
    // A script or condition may set any number; the list keeps it as it is.
    ErrorCode = static_cast<ItemStatusCode>(code);
    // Success drops an earlier message, so a note that belongs to an stOk item has to be set after
    // the code. Other codes leave the message alone.
    if (code == stOk) errorMessage_.reset();
}

const std::string& TRenInfo::ErrorMessage() const { return errorMessage_ ? *errorMessage_ : kEmpty; }

void TRenInfo::SetErrorMessage(std::string v) {
    // An empty message is stored as no string at all, because AppendErrorText writes its colon
    // whenever there is one.
    if (v.empty())
        errorMessage_.reset();
    else if (errorMessage_)
        *errorMessage_ = std::move(v);
    else
        errorMessage_ = std::make_unique<std::string>(std::move(v));
}

std::string TRenInfo::SizeText() const {
    // Folders and files not measured yet show nothing rather than a false size.
    return (isFile && Size >= 0) ? FormatFileSize(Size) : std::string();
}
std::string TRenInfo::ModifiedText() const { return FormatItemDateTime(ModifiedDate); }
std::string TRenInfo::NewModifiedText() const { return FormatItemDateTime(NewModifiedDate); }
std::string TRenInfo::CreatedText() const { return FormatItemDateTime(CreatedDate); }
std::string TRenInfo::NewCreatedText() const { return FormatItemDateTime(NewCreatedDate); }

// --- Side record ---------------------------------------------------------------

namespace {
// A part of the full path between two offsets taken when it was whole.
std::string_view PathPart(const std::string& full, uint32_t from, uint32_t to) {
    // Both offsets are held within the text. If the text is shorter than the one they were taken
    // from, the result is a shorter or empty view instead of the exception substr would raise.
    const size_t end = std::min<size_t>(to, full.size());
    return std::string_view(full).substr(std::min<size_t>(from, end), end - std::min<size_t>(from, end));
}
}  // namespace

std::string_view TRenInfo::Path() const {
    // A text set by SetPath or kept by SetFilename wins over the part cut from Filename. The view
    // ends with the slash and points into the item, so it must not be used after the path has been
    // changed.
    if (extra_ && extra_->Path) return *extra_->Path;
    return PathPart(Filename, 0, nameAt_);
}

std::string_view TRenInfo::Name() const {
    if (extra_ && extra_->Name) return *extra_->Name;
    // The end depends on the kind of item: a file's name stops before its extension, a folder's
    // includes it.
    return PathPart(Filename, nameAt_, nameEnd_);
}

std::string_view TRenInfo::Extension() const {
    if (extra_ && extra_->Extension) return *extra_->Extension;
    // Starts at the dot, so the result is ".mp3" and not "mp3"; without an extension it is empty.
    return PathPart(Filename, extAt_, static_cast<uint32_t>(Filename.size()));
}

void TRenInfo::SetPath(std::string_view v) {
    // A new path that followed the old one keeps its value.
    if (newPathIsPath_) {
        // Has to happen before the assignment below, as Path() still returns the old folder here.
        newPath_ = std::make_unique<std::string>(Path());
        newPathIsPath_ = false;
    }
    // The new string is built before the old one is released, so the argument may be a view of the
    // present path. Filename does not change.
    Extra().Path = std::make_unique<std::string>(v);
}

std::string_view TRenInfo::NewPath() const {
    // There are three cases: the new path follows Path without a copy, it has a text of its own,
    // or it is empty.
    if (newPathIsPath_) return Path();
    return newPath_ ? std::string_view(*newPath_) : std::string_view();
}

void TRenInfo::SetNewPath(std::string_view v) {
    // Setting the present path again makes the new path follow once more and drops the copy. It
    // follows only until SetPath is called, which freezes the value.
    newPathIsPath_ = v == Path();
    if (newPathIsPath_ || v.empty())
        newPath_.reset();
    else if (newPath_)
        newPath_->assign(v);
    else
        newPath_ = std::make_unique<std::string>(v);
}
// Replaces only what Name() returns; Filename and the new name stay as they are.
void TRenInfo::SetName(std::string_view v) { Extra().Name = std::make_unique<std::string>(v); }
void TRenInfo::SetExtension(std::string_view v) { Extra().Extension = std::make_unique<std::string>(v); }

void TRenInfo::SetFilename(const std::string& v) {
    if (v == Filename) return;
    // The parts keep their texts from the path they were taken from.
    TExtra& e = Extra();
    // The offsets fit only the old text. If "/a/x.txt" became "/a/long.txt" without this, the name
    // would be cut from 3 to 4 and read "l". Parts that were set before are kept.
    if (!e.Path) e.Path = std::make_unique<std::string>(Path());
    if (!e.Name) e.Name = std::make_unique<std::string>(Name());
    if (!e.Extension) e.Extension = std::make_unique<std::string>(Extension());
    // Only the first change stores the path, so after several renames this is still the one the
    // item was created with.
    if (!e.CreatedFilename) e.CreatedFilename = std::make_unique<std::string>(Filename);
    Filename = v;
}

std::string_view TRenInfo::CreatedFilename() const {
    // Until SetFilename changes it, the present path is the original one and no copy is needed.
    return extra_ && extra_->CreatedFilename ? std::string_view(*extra_->CreatedFilename) : std::string_view(Filename);
}

// Makes getter and setter of a text in a side record. Storing an empty text in an item without the
// record does nothing, since the getter returns an empty text in that case anyway.
#define MORV_SIDE_TEXT(Field, Record, Getter)                                      \
    const std::string& TRenInfo::Field() const {                                  \
        return Record ? Record->Field : kEmpty;                                    \
    }                                                                              \
    void TRenInfo::Set##Field(const std::string& v) {                              \
        if (v.empty() && !Record) return;                                          \
        Getter().Field = v;                                                        \
    }

// As above for the place names, but the getter first starts the place lookup when one is due and
// is therefore not const. The record is tested after that, because the lookup may be what creates
// it.
#define MORV_EXTRA_PLACE(Field)                                                    \
    const std::string& TRenInfo::Field() {                                        \
        EnsureGpsPlace();                                                          \
        return extra_ ? extra_->Field : kEmpty;                                    \
    }                                                                              \
    void TRenInfo::Set##Field(const std::string& v) {                              \
        if (v.empty() && !extra_) return;                                          \
        Extra().Field = v;                                                         \
    }

// The same scheme for numbers: without a record the getter returns the type's zero value, and a
// zero is not stored.
#define MORV_MEDIA_VALUE(Type, Field)                                              \
    Type TRenInfo::Field() const { return media_ ? media_->Field : Type(); }      \
    void TRenInfo::Set##Field(Type v) {                                            \
        if (v == Type() && !media_) return;                                        \
        Media().Field = v;                                                         \
    }

MORV_MEDIA_VALUE(int32_t, Width)
MORV_MEDIA_VALUE(int32_t, Height)
MORV_MEDIA_VALUE(int32_t, DPI)
MORV_MEDIA_VALUE(TDateTime, MediaDate)
MORV_MEDIA_VALUE(double, GpsLatitudeDegrees)
MORV_MEDIA_VALUE(double, GpsLatitudeMinutes)
MORV_MEDIA_VALUE(double, GpsLatitudeSeconds)
MORV_MEDIA_VALUE(double, GpsLongitudeDegrees)
MORV_MEDIA_VALUE(double, GpsLongitudeMinutes)
MORV_MEDIA_VALUE(double, GpsLongitudeSeconds)
MORV_MEDIA_VALUE(double, GpsAltitude)
MORV_MEDIA_VALUE(int32_t, Track)
MORV_MEDIA_VALUE(int32_t, TrackCount)
MORV_MEDIA_VALUE(int32_t, Disc)
MORV_MEDIA_VALUE(int32_t, DiscCount)
MORV_SIDE_TEXT(Subsecond, media_, Media)
MORV_SIDE_TEXT(GpsLatitudeDirection, media_, Media)
MORV_SIDE_TEXT(GpsLongitudeDirection, media_, Media)
MORV_SIDE_TEXT(id3Year, media_, Media)
MORV_SIDE_TEXT(VideoFrameRate, media_, Media)
MORV_SIDE_TEXT(NewNameOverride, extra_, Extra)
MORV_SIDE_TEXT(ScriptLog, extra_, Extra)
MORV_EXTRA_PLACE(GpsCity)
MORV_EXTRA_PLACE(GpsState)
MORV_EXTRA_PLACE(GpsStateShort)
MORV_EXTRA_PLACE(GpsCountry)
MORV_EXTRA_PLACE(GpsCountryShort)

#undef MORV_MEDIA_VALUE
#undef MORV_SIDE_TEXT
#undef MORV_EXTRA_PLACE

// --- Events --------------------------------------------------------------------

const TRenInfoEvent& TRenInfo::OnPlaceLookup() const {
    // An empty function stands for no handler. Callers have to test it, because calling an empty
    // std::function raises an exception.
    static const TRenInfoEvent kNone;
    return events_ ? events_->OnPlaceLookup : kNone;
}

const TRenInfoEvent& TRenInfo::OnExifToolLoad() const {
    static const TRenInfoEvent kNone;
    return events_ ? events_->OnExifToolLoad : kNone;
}

void ClearPlaceLookups(const TRenInfoList& items) {
    // Items that shared a record share the one without the lookup.
    std::shared_ptr<const TRenInfoEvents> seen, cleared;
    for (TRenInfo* item : items) {
        const std::shared_ptr<const TRenInfoEvents>& events = item->Events();
        if (!events || !events->OnPlaceLookup) continue;
        // Only the last record is remembered, so neighbours that shared one share the copy too,
        // while a record that comes up again after another is copied again. Holding it in seen
        // also keeps its address from being reused during the loop.
        if (events != seen) {
            seen = events;
            // The records are shared and read-only, so the change is made in a copy.
            auto copy = std::make_shared<TRenInfoEvents>(*events);
            copy->OnPlaceLookup = nullptr;
            cleared = std::move(copy);
        }
        item->SetEvents(cleared);
    }
}

void TRenInfo::SetOnPlaceLookup(TRenInfoEvent event) {
    // Changes a private copy and then swaps it in, so other items that share the old record keep
    // their handlers.
    auto own = events_ ? std::make_shared<TRenInfoEvents>(*events_) : std::make_shared<TRenInfoEvents>();
    own->OnPlaceLookup = std::move(event);
    events_ = std::move(own);
}

void TRenInfo::SetOnExifToolLoad(TRenInfoEvent event) {
    // Copies the record for the same reason as SetOnPlaceLookup; the place lookup handler is
    // carried over.
    auto own = events_ ? std::make_shared<TRenInfoEvents>(*events_) : std::make_shared<TRenInfoEvents>();
    own->OnExifToolLoad = std::move(event);
    events_ = std::move(own);
}

void TRenInfo::AppendScriptLog(const std::string& line) {
    std::string& log = Extra().ScriptLog;
    log += line;
    log += "\r\n";
}

const std::string& TRenInfo::ShortFilename() const {
    // Until a short name has been set, the full path takes its place.
    return (extra_ && extra_->HasShortFilename) ? extra_->ShortFilename : Filename;
}

void TRenInfo::SetShortFilename(const std::string& v) {
    TExtra& e = Extra();
    e.ShortFilename = v;
    e.HasShortFilename = true;
}

const std::vector<std::string>* TRenInfo::CsvValues() const {
    // Null means that no CSV values were assigned; an assigned empty list gives a valid pointer.
    return extra_ ? extra_->CsvValues.get() : nullptr;
}

void TRenInfo::SetCsvValues(std::vector<std::string> values) {
    Extra().CsvValues = std::make_unique<std::vector<std::string>>(std::move(values));
}

void TRenInfo::ClearCsvValues() {
    if (extra_) extra_->CsvValues.reset();
}

TMetaDataDictionary& TRenInfo::ExifToolData() {
    TExtra& e = Extra();
    // Asking creates the empty dictionary, so code that only wants to know whether there are
    // values should use HasExifToolData, which creates nothing.
    if (!e.ExifToolData) {
        e.ExifToolData = std::make_unique<TMetaDataDictionary>();
        e.ExifToolData->MediaTypes = TMetaFileTypes(mftExifTool);
    }
    return *e.ExifToolData;
}

bool TRenInfo::HasExifToolData() const {
    // A dictionary without entries counts as no data.
    return extra_ && extra_->ExifToolData && extra_->ExifToolData->Count() > 0;
}

std::string TRenInfo::LowerCaseExt() const { return AsciiLowerCase(Extension()); }

std::string TRenInfo::LowerFilename() const {
    // Pure ASCII takes the cheaper way; other paths need the UTF-8 conversion so that letters
    // outside ASCII are lowered as well.
    return IsAscii(Filename) ? AsciiLowerCase(Filename) : Utf8LowerCase(Filename);
}

const std::string& TRenInfo::MetaSourceFile() const {
    if (isFile) return Filename;
    // For a folder this is the file found when the item was created; it is empty when the folder
    // had none.
    return extra_ ? extra_->FolderSourceFile : kEmpty;
}

// --- Computed properties -------------------------------------------------------

std::string TRenInfo::MediaType() const {
    // The order decides for items of several kinds: one that is both image and video reports
    // "video".
    if (IsVideo) return "video";
    if (IsImage) return "image";
    if (IsAudio) return "audio";
    if (IsDocument) return "document";
    return "other";
}

std::string TRenInfo::NewExt() const { return ExtractItemExt(NewName); }

std::string TRenInfo::NewBasename() const {
    // The rest of the name without what NewExt returns, so the two joined give NewName again.
    return NewName.substr(0, NewName.size() - ExtractItemExt(NewName).size());
}

std::string TRenInfo::LatitudeStr() const {
    // 48 degrees, 8 minutes and 13.2 seconds give 48 + 0.1333 + 0.0037, written as "48.1370". With
    // the direction "S" it is "-48.1370".
    double v = GpsLatitudeDegrees() + GpsLatitudeMinutes() / 60 + GpsLatitudeSeconds() / 3600;
    if (GpsLatitudeDirection() == "S") v = -v;
    return FormatFixed4(v);
}

std::string TRenInfo::LongitudeStr() const {
    // Works as LatitudeStr does, with "W" as the negative side.
    double v = GpsLongitudeDegrees() + GpsLongitudeMinutes() / 60 + GpsLongitudeSeconds() / 3600;
    if (GpsLongitudeDirection() == "W") v = -v;
    return FormatFixed4(v);
}

std::string TRenInfo::HashFile(bool sha1) {
    TPlatformFile file;
    if (!file.OpenRead(Filename)) return {};
    TDigest digest(sha1 ? TDigest::dkSha1 : TDigest::dkMd5);
    // The file goes through a 64 KiB buffer, so its size does not matter for memory.
    std::vector<unsigned char> buf(64 * 1024);
    bool ok = true;
    while (ok) {
        size_t n = 0;
        // A failed read ends in an empty result, never in the hash of only part of the file. Zero
        // bytes without a failure mean the end of the file.
        if (!file.Read(buf.data(), buf.size(), n)) { ok = false; break; }
        if (n == 0) break;
        ok = digest.Update(buf.data(), n);
    }
    file.Close();
    return ok ? DigestHex(digest.Final(), sha1) : std::string();
}

std::string TRenInfo::Md5() {
    // A hash once computed is returned again without reading the file.
    if (extra_ && !extra_->Md5.empty()) return extra_->Md5;
    // Covers empty files, which are not hashed, and items whose size is still -1, which includes
    // folders.
    if (Size <= 0) return {};
    std::string h = HashFile(false);
    // A failure is not kept, so the next call tries again.
    if (!h.empty()) Extra().Md5 = h;
    return h;
}

std::string TRenInfo::Sha1() {
    // Kept apart from the MD5 value, so asking for both reads the file twice.
    if (extra_ && !extra_->Sha1.empty()) return extra_->Sha1;
    if (Size <= 0) return {};
    std::string h = HashFile(true);
    if (!h.empty()) Extra().Sha1 = h;
    return h;
}

const std::string& TRenInfo::FileTypeDescription() {
    // The text is worked out on the first call and kept; an empty one would be asked for again.
    TMediaTexts& e = Media();
    if (e.FileTypeText.empty())
        e.FileTypeText = isFile ? TMetaFileFactory::GetFileTypeDescription(Filename) : lang::txtfolder();
    return e.FileTypeText;
}

const std::vector<std::string>& TRenInfo::SubFolders() {
    TExtra& e = Extra();
    // A null pointer means not listed yet, so a folder without subfolders is not listed a second
    // time.
    if (!e.SubFolderList) {
        auto list = std::make_unique<std::vector<std::string>>();
        ListSubFolderNames(FolderOfItem(*this), *list);
        // Sorted without regard to ASCII case. Names that differ only in case count as equal and
        // may come in either order.
        std::sort(list->begin(), list->end(), [](const std::string& a, const std::string& b) {
            return AsciiLowerCase(a) < AsciiLowerCase(b);
        });
        // Stored only when filled and sorted, so an exception before this leaves the list unset
        // and not half done.
        e.SubFolderList = std::move(list);
    }
    return *e.SubFolderList;
}

// --- Operations ----------------------------------------------------------------

std::string TRenInfo::GetNewFilename() const {
    std::string out;
    AppendNewFilename(out);
    return out;
}

void TRenInfo::AppendNewFilename(std::string& out) const {
    const std::string_view newPath = NewPath();
    out += newPath;
    // The slash is added only when missing: "/a" and "/a/" both give "/a/b.txt". An empty path
    // leaves the bare name.
    if (!newPath.empty() && newPath.back() != kSep) out += kSep;
    out += NewName;
}

void TRenInfo::AppendErrorText(std::string& out) const {
    // A script may have set a code outside the known range; such an item gives no text, not even
    // its message.
    if (!IsItemStatusCode(ErrorCode)) return;
    out += GetStatusText(ErrorCode);
    if (errorMessage_) {
        out += ": ";
        out += *errorMessage_;
    }
}

bool TRenInfo::IsChanged() const {
    // The paths are compared on their own too, because "/a" and "/a/" lead to the same full name.
    // Any difference between a date and its new value also counts.
    return GetNewFilename() != Filename || NewPath() != Path() || NewModifiedDate != ModifiedDate ||
           NewCreatedDate != CreatedDate || NewAccessedDate != AccessedDate;
}

std::string TRenInfo::GetErrorText() const {
    std::string text;
    AppendErrorText(text);
    return text;
}

namespace {

// An item whose values are asked after the outside tool failed to read it says so, in
// every run (the read itself may have been before the run).
void NoteExifToolFailure(TRenInfo& item) {
    // Only an stOk item is marked, so a status that says more about the item is not overwritten.
    if (item.ExifToolFailed && item.ErrorCode == stOk) item.SetErrorCode(stExifToolError);
}

}  // namespace

std::string TRenInfo::MetaDataValue(const std::string& key) {
    // The note is made only when the item's own reader is the outside tool; for others its failure
    // does not affect these values.
    if (ExifToolFailed && ReadsWithExifTool()) NoteExifToolFailure(*this);
    std::string value = MetaReader ? MetaReader->GetValue(key) : std::string();
    // When the item has no value itself, the first other member of its pair group that has one
    // supplies it.
    if (value.empty() && PairGroup) {
        for (TRenInfo* other : *PairGroup) {
            if (!other || other == this || !other->MetaReader) continue;
            // Asks the partner's reader directly. Its MetaDataValue would search the partner's
            // group in turn and could come back to this item.
            value = other->MetaReader->GetValue(key);
            if (!value.empty()) break;
        }
    }
    return value;
}

int32_t TRenInfo::MetaDataValueInt(const std::string& key) {
    std::string value = MetaDataValue(key);
    // The fraction is cut off, not rounded: "29.97" gives 29. Text that is no number gives 0.
    size_t dot = value.find('.');
    if (dot != std::string::npos) value.resize(dot);
    return StrToIntDef(value, 0);
}

TMetaDataDictionary& TRenInfo::GetExifToolData() {
    // The values are loaded when they are first asked for, provided the item has a handler. An
    // item marked as loaded does not ask again.
    if (!ExifToolLoaded && events_ && events_->OnExifToolLoad) {
        const auto events = events_;  // the event may replace the item's record
        events->OnExifToolLoad(*this);
    }
    // Comes after the event, because the event may be what finds out that the tool failed.
    NoteExifToolFailure(*this);
    return ExifToolData();
}

std::string TRenInfo::ExifToolValue(const std::string& fieldName) {
    // The values are looked up by lower-case names, so the spelling of the field does not matter.
    std::string key = AsciiLowerCase(fieldName);
    std::string value;
    GetExifToolData().TryGetValue(key, value);
    if (value.empty() && PairGroup) {
        for (TRenInfo* other : *PairGroup) {
            if (!other || other == this) continue;
            // Goes through the partner's own getter, so its values are loaded first when that has
            // not happened yet.
            other->GetExifToolData().TryGetValue(key, value);
            if (!value.empty()) break;
        }
    }
    return value;
}

void TRenInfo::ReloadExifToolData() {
    // The marks are cleared before the read, since an item still marked as loaded would count as
    // done and keep its old values.
    ExifToolLoaded = false;
    ExifToolFailed = false;
    ExifToolData().Clear();
    if (ExifToolBatch && !ExifToolBatch->empty())
        ReadExifToolValues(*ExifToolBatch);
    else
        ReadExifToolValues(TRenInfoList{this});
}

std::string TRenInfo::GetFolderName(int32_t level) const {
    // Level 1 is the innermost folder and higher levels go outwards, while -1 counts from the root
    // inwards. For "/data/trip/pics/x.jpg" level 1 gives "pics", 2 gives "trip" and -1 gives
    // "data". Level 0 and levels beyond either end give the innermost folder.
    std::string folder = Filename;
    size_t sep = folder.rfind(kSep);
    // Cuts off the last part, so for a folder item the result starts at its parent.
    folder = (sep == std::string::npos) ? std::string() : folder.substr(0, sep);
    // The parts from the first below the root to the innermost; the root itself has no name.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= folder.size()) {
        size_t next = folder.find(kSep, start);
        if (next == std::string::npos) next = folder.size();
        std::string part = folder.substr(start, next - start);
        // Drops only the empty part in front of the leading slash. An item directly below the root
        // is left with no parts and gives an empty name.
        if (!(parts.empty() && part.empty() && start == 0)) parts.push_back(part);
        start = next + 1;
    }
    if (parts.empty()) return {};
    int32_t n = static_cast<int32_t>(parts.size());
    if (level >= 1 && level <= n) return parts[n - level];
    if (level <= -1 && level >= -n) return parts[static_cast<size_t>(-static_cast<int64_t>(level) - 1)];
    return parts[n - 1];
}

std::string TRenInfo::GetCsvValue(int32_t n) const {
    const std::vector<std::string>* values = CsvValues();
    // Columns count from 1; a number outside the list or an item without CSV values gives an empty
    // text.
    if (!values || n < 1 || n > static_cast<int32_t>(values->size())) return {};
    return (*values)[n - 1];
}

void TRenInfo::EnsureGpsPlace() {
    // Nothing here sets GpsLocationFetched, so that is up to the handler. It has to do so before
    // it reads one of the place names itself, because those getters call this method and would
    // start the handler again.
    if (GpsExists && !GpsLocationFetched && events_ && events_->OnPlaceLookup) {
        const auto events = events_;  // the event may replace the item's record
        events->OnPlaceLookup(*this);
    }
}

}  // namespace morv

// --- Published properties ------------------------------------------------------

namespace morv {

namespace {

using K = TRenInfoPropKind;

bool ToNumber(const TRenInfoValue& v, double& out) {
    // Truth values count as 1 and 0. Text is not converted, so a text for a number property is
    // refused.
    if (auto p = std::get_if<bool>(&v)) out = *p ? 1 : 0;
    else if (auto p = std::get_if<int32_t>(&v)) out = *p;
    else if (auto p = std::get_if<int64_t>(&v)) out = static_cast<double>(*p);
    else if (auto p = std::get_if<double>(&v)) out = *p;
    else return false;
    return true;
}

bool ToInt64(const TRenInfoValue& v, int64_t& out) {
    // Taken directly, because the way through double would lose digits above 2 to the power of 53.
    if (auto p = std::get_if<int64_t>(&v)) { out = *p; return true; }
    double d;
    // The bounds lie just inside the 64-bit range, as converting a larger double is undefined. The
    // fraction is cut towards zero: 3.9 gives 3 and -3.9 gives -3.
    if (!ToNumber(v, d) || !std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return false;
    out = static_cast<int64_t>(d);
    return true;
}

bool ToInt32(const TRenInfoValue& v, int32_t& out) {
    int64_t i;
    // A number that does not fit is refused instead of wrapping round to a different one.
    if (!ToInt64(v, i) || i < INT32_MIN || i > INT32_MAX) return false;
    out = static_cast<int32_t>(i);
    return true;
}

bool ToBool(const TRenInfoValue& v, bool& out) {
    double d;
    if (!ToNumber(v, d)) return false;
    // Anything but zero is true, so 0.5 is as well.
    out = d != 0;
    return true;
}

// Points into the given value and is null for other types; numbers are not turned into text.
const std::string* ToText(const TRenInfoValue& v) { return std::get_if<std::string>(&v); }

// One property by name. Set is null for read-only properties, and the flag in Prop has to say the
// same, since callers see only Prop.
struct TPropAccess {
    TRenInfoProperty Prop;
    TRenInfoValue (*Get)(TRenInfo&);
    bool (*Set)(TRenInfo&, const TRenInfoValue&);
};

#define RO nullptr
// In the table, r is the item. The lambdas capture nothing, which is what lets them be stored as
// plain function pointers.
#define GET(expr) [](TRenInfo& r) -> TRenInfoValue { return expr; }
// In the setter macros x is the converted value. When the conversion fails, the statement does not
// run and the item keeps its value.
#define SET_BOOL(stmt) [](TRenInfo& r, const TRenInfoValue& v) { bool x; if (!ToBool(v, x)) return false; stmt; return true; }
#define SET_INT(stmt) [](TRenInfo& r, const TRenInfoValue& v) { int32_t x; if (!ToInt32(v, x)) return false; stmt; return true; }
#define SET_I64(stmt) [](TRenInfo& r, const TRenInfoValue& v) { int64_t x; if (!ToInt64(v, x)) return false; stmt; return true; }
#define SET_NUM(stmt) [](TRenInfo& r, const TRenInfoValue& v) { double x; if (!ToNumber(v, x)) return false; stmt; return true; }
// Here x refers to the caller's string without a copy; the statement copies it if it has to be
// kept.
#define SET_TEXT(stmt) [](TRenInfo& r, const TRenInfoValue& v) { const std::string* p = ToText(v); if (!p) return false; const std::string& x = *p; stmt; return true; }

const std::vector<TPropAccess>& PropTable() {
    // The setters are used where the item has them, so their side effects apply here too, such as
    // the message that SetErrorCode clears. Some getters do real work: Md5 and Sha1 read the file,
    // and the place names may start a lookup.
    static const std::vector<TPropAccess> table = {
        {{"ShortFilename", K::Text, false}, GET(r.ShortFilename()), SET_TEXT(r.SetShortFilename(x))},
        {{"IsImage", K::Boolean, false}, GET(r.IsImage), SET_BOOL(r.IsImage = x)},
        {{"IsVideo", K::Boolean, false}, GET(r.IsVideo), SET_BOOL(r.IsVideo = x)},
        {{"IsAudio", K::Boolean, false}, GET(r.IsAudio), SET_BOOL(r.IsAudio = x)},
        {{"IsDocument", K::Boolean, false}, GET(r.IsDocument), SET_BOOL(r.IsDocument = x)},
        {{"IsMedia", K::Boolean, true}, GET(r.IsMedia()), RO},
        {{"ErrorCode", K::Integer, false}, GET(r.ErrorCode), SET_INT(r.SetErrorCode(x))},
        {{"LatitudeStr", K::Text, true}, GET(r.LatitudeStr()), RO},
        {{"LongitudeStr", K::Text, true}, GET(r.LongitudeStr()), RO},
        {{"GpsCity", K::Text, false}, GET(r.GpsCity()), SET_TEXT(r.SetGpsCity(x))},
        {{"GpsState", K::Text, false}, GET(r.GpsState()), SET_TEXT(r.SetGpsState(x))},
        {{"GpsStateShort", K::Text, false}, GET(r.GpsStateShort()), SET_TEXT(r.SetGpsStateShort(x))},
        {{"GpsCountry", K::Text, false}, GET(r.GpsCountry()), SET_TEXT(r.SetGpsCountry(x))},
        {{"GpsCountryShort", K::Text, false}, GET(r.GpsCountryShort()), SET_TEXT(r.SetGpsCountryShort(x))},
        {{"NewName", K::Text, false}, GET(r.NewName), SET_TEXT(r.NewName = x)},
        {{"NewNameOverride", K::Text, false}, GET(r.NewNameOverride()), SET_TEXT(r.SetNewNameOverride(x))},
        {{"AccessedDate", K::DateTime, false}, GET(r.AccessedDate), SET_NUM(r.AccessedDate = x)},
        {{"NewAccessedDate", K::DateTime, false}, GET(r.NewAccessedDate), SET_NUM(r.NewAccessedDate = x)},
        {{"CreatedDate", K::DateTime, false}, GET(r.CreatedDate), SET_NUM(r.SetCreatedDate(x))},
        {{"NewCreatedDate", K::DateTime, false}, GET(r.NewCreatedDate), SET_NUM(r.SetNewCreatedDate(x))},
        {{"Width", K::Integer, false}, GET(r.Width()), SET_INT(r.SetWidth(x))},
        {{"Height", K::Integer, false}, GET(r.Height()), SET_INT(r.SetHeight(x))},
        {{"MediaDate", K::DateTime, false}, GET(r.MediaDate()), SET_NUM(r.SetMediaDate(x))},
        {{"Subsecond", K::Text, false}, GET(r.Subsecond()), SET_TEXT(r.SetSubsecond(x))},
        {{"DPI", K::Integer, false}, GET(r.DPI()), SET_INT(r.SetDPI(x))},
        {{"GpsLatitudeDegrees", K::Float, false}, GET(r.GpsLatitudeDegrees()), SET_NUM(r.SetGpsLatitudeDegrees(x))},
        {{"GpsLatitudeMinutes", K::Float, false}, GET(r.GpsLatitudeMinutes()), SET_NUM(r.SetGpsLatitudeMinutes(x))},
        {{"GpsLatitudeSeconds", K::Float, false}, GET(r.GpsLatitudeSeconds()), SET_NUM(r.SetGpsLatitudeSeconds(x))},
        {{"GpsLongitudeDegrees", K::Float, false}, GET(r.GpsLongitudeDegrees()), SET_NUM(r.SetGpsLongitudeDegrees(x))},
        {{"GpsLongitudeMinutes", K::Float, false}, GET(r.GpsLongitudeMinutes()), SET_NUM(r.SetGpsLongitudeMinutes(x))},
        {{"GpsLongitudeSeconds", K::Float, false}, GET(r.GpsLongitudeSeconds()), SET_NUM(r.SetGpsLongitudeSeconds(x))},
        {{"GpsAltitude", K::Float, false}, GET(r.GpsAltitude()), SET_NUM(r.SetGpsAltitude(x))},
        {{"GpsExists", K::Boolean, false}, GET(r.GpsExists), SET_BOOL(r.GpsExists = x)},
        {{"GpsLocationFetched", K::Boolean, false}, GET(r.GpsLocationFetched), SET_BOOL(r.GpsLocationFetched = x)},
        {{"GpsLatitudeDirection", K::Text, false}, GET(r.GpsLatitudeDirection()), SET_TEXT(r.SetGpsLatitudeDirection(x))},
        {{"GpsLongitudeDirection", K::Text, false}, GET(r.GpsLongitudeDirection()), SET_TEXT(r.SetGpsLongitudeDirection(x))},
        {{"DirsInDir", K::Integer, false}, GET(r.DirsInDir), SET_INT(r.DirsInDir = x)},
        {{"ErrorMessage", K::Text, false}, GET(r.ErrorMessage()), SET_TEXT(r.SetErrorMessage(x))},
        {{"Filename", K::Text, false}, GET(r.Filename), SET_TEXT(r.SetFilename(x))},
        {{"FilesInDir", K::Integer, false}, GET(r.FilesInDir), SET_INT(r.FilesInDir = x)},
        {{"Track", K::Integer, false}, GET(r.Track()), SET_INT(r.SetTrack(x))},
        {{"TrackCount", K::Integer, false}, GET(r.TrackCount()), SET_INT(r.SetTrackCount(x))},
        {{"id3Year", K::Text, false}, GET(r.id3Year()), SET_TEXT(r.Setid3Year(x))},
        {{"Disc", K::Integer, false}, GET(r.Disc()), SET_INT(r.SetDisc(x))},
        {{"DiscCount", K::Integer, false}, GET(r.DiscCount()), SET_INT(r.SetDiscCount(x))},
        {{"isFile", K::Boolean, false}, GET(r.isFile), SET_BOOL(r.isFile = x)},
        {{"ModifiedDate", K::DateTime, false}, GET(r.ModifiedDate), SET_NUM(r.SetModifiedDate(x))},
        {{"Name", K::Text, false}, GET(std::string(r.Name())), SET_TEXT(r.SetName(x))},
        {{"NewModifiedDate", K::DateTime, false}, GET(r.NewModifiedDate), SET_NUM(r.SetNewModifiedDate(x))},
        {{"NewPath", K::Text, false}, GET(std::string(r.NewPath())), SET_TEXT(r.SetNewPath(x))},
        {{"Size", K::Int64, false}, GET(r.Size), SET_I64(r.SetSize(x))},
        {{"Path", K::Text, false}, GET(std::string(r.Path())), SET_TEXT(r.SetPath(x))},
        {{"Extension", K::Text, false}, GET(std::string(r.Extension())), SET_TEXT(r.SetExtension(x))},
        {{"Ext", K::Text, false}, GET(std::string(r.Extension())), SET_TEXT(r.SetExtension(x))},
        {{"LowerCaseExt", K::Text, true}, GET(r.LowerCaseExt()), RO},
        {{"VideoFrameRate", K::Text, false}, GET(r.VideoFrameRate()), SET_TEXT(r.SetVideoFrameRate(x))},
        {{"NewExt", K::Text, true}, GET(r.NewExt()), RO},
        {{"NewBasename", K::Text, true}, GET(r.NewBasename()), RO},
        {{"Md5", K::Text, true}, GET(r.Md5()), RO},
        {{"Sha1", K::Text, true}, GET(r.Sha1()), RO},
        {{"FileTypeDescription", K::Text, true}, GET(r.FileTypeDescription()), RO},
        {{"MediaType", K::Text, true}, GET(r.MediaType()), RO},
        {{"Checked", K::Boolean, false}, GET(r.Checked), SET_BOOL(r.Checked = x)},
        {{"SubFolders", K::TextList, true}, GET(r.SubFolders()), RO},
    };
    return table;
}

#undef RO
#undef GET
#undef SET_BOOL
#undef SET_INT
#undef SET_I64
#undef SET_NUM
#undef SET_TEXT

const TPropAccess* FindAccess(std::string_view name) {
    // The table is built once and never changed, so the returned pointer stays valid; null means
    // that the name is unknown.
    for (const TPropAccess& a : PropTable())
        if (SameTextAscii(a.Prop.Name, name)) return &a;
    return nullptr;
}

}  // namespace

const std::vector<TRenInfoProperty>& TRenInfo::PublishedProperties() {
    // Copied row by row, so a property has the same index here as in the table;
    // FindPublishedProperty depends on that.
    static const std::vector<TRenInfoProperty> props = [] {
        std::vector<TRenInfoProperty> v;
        for (const TPropAccess& a : PropTable()) v.push_back(a.Prop);
        return v;
    }();
    return props;
}

const TRenInfoProperty* TRenInfo::FindPublishedProperty(std::string_view name) {
    const TPropAccess* a = FindAccess(name);
    // The distance from the first row is the index of the entry. The returned pointer leads into
    // the static list and stays valid.
    return a ? &PublishedProperties()[a - PropTable().data()] : nullptr;
}

bool TRenInfo::GetPublishedValue(std::string_view name, TRenInfoValue& value) {
    const TPropAccess* a = FindAccess(name);
    // An unknown name leaves the caller's value as it was.
    if (!a) return false;
    value = a->Get(*this);
    return true;
}

bool TRenInfo::SetPublishedValue(std::string_view name, const TRenInfoValue& value) {
    const TPropAccess* a = FindAccess(name);
    // False can mean an unknown name, a read-only property or, from the setter below, a value of
    // an unsuitable type; the item is unchanged in each case.
    if (!a || !a->Set) return false;
    return a->Set(*this, value);
}

}  // namespace morv
