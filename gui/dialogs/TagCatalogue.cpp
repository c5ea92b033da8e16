/*
 * Builds the fixed tab table from small row helpers: a function per tab lists its rows, and
 * MakeTabs joins them with the tab names, keywords and media kinds. Tabs() builds that table on
 * the first call and keeps it; the caption and name functions read from it by page index. Texts
 * are stored in English with a key and go through UIText each time a caption is asked for, so the
 * table holds no translated text. The favourites functions keep no state: they work on the list
 * the caller passes in, and all of them find an entry through FavIndexOf.
 */
#include "TagCatalogue.h"

#include <algorithm>
#include <set>

#include "Utf8.h"
#include "lang.h"

namespace morv {

namespace {

// The argument order follows the field order of TTagCatalogueRow, because the braces below fill
// the struct by position; reordering the fields would silently put texts in the wrong place, as
// they are all strings. Omitted arguments stay empty, which InsertTextOf and Caption read as "use
// the tag text" and "no description".
TTagCatalogueRow T(std::string tag, std::string insert = {}, std::string descName = {}, std::string desc = {},
                   std::string hint = {}) {
    return {TTagRowKind::Tag, std::move(tag), std::move(insert), std::move(descName), std::move(desc), std::move(hint)};
}
// Separator rows carry no text, so code that walks the rows has to look at Kind before using
// TagText, as ShownNames does.
TTagCatalogueRow Gap() { return {TTagRowKind::Gap, {}, {}, {}, {}, {}}; }
TTagCatalogueRow More() { return {TTagRowKind::More, {}, {}, {}, {}, {}}; }

// A tag with a description and no other text.
TTagCatalogueRow D(std::string tag, std::string descName, std::string desc) {
    // The empty second argument is the insert text, so a click inserts the tag exactly as shown.
    return T(std::move(tag), {}, std::move(descName), std::move(desc));
}

// Where the second text is given, the label and the inserted text differ: "<Inc Nr>" is shown but
// "<Inc Nr:1>" is inserted, while the last text is only the hint with the full syntax.
std::vector<TTagCatalogueRow> DefaultRows() {
    return {
        T("<Inc Nr>", "<Inc Nr:1>", "tagdescriptionincnr", "Incrementing number", "<Inc Nr:Start:Step>"),
        T("<Inc NrDir>", "<Inc NrDir:1>", "tagdescriptionincnrdir", "Incrementing number per folder",
          "<Inc NrDir:Start:Step>"),
        T("<Inc Alpha>", "<Inc Alpha:A>", "tagdescriptionincalpha", "Incrementing letter", "<Inc Alpha:Start:Step>"),
        D("<Name>", "tagdescriptionname", "File name without extension"),
        D("<Ext>", "tagdescriptionext", "File extension without the dot"),
        T("<FolderName>", "<FolderName:1>", "tagdescriptionfoldername", "Folder name", "<FolderName:Index>"),
        D("<Num Files>", "tagdescriptionnumfiles", "Total number of files in the folder"),
        D("<Num Dirs>", "tagdescriptionnumdirs", "Total number of folders in the folder"),
        D("<Num Items>", "tagdescriptionnumitems", "Total number of files in the list"),
        T("<Word>", "<Word:1>", "tagdescriptionword", "Indexed word of the filename", "<Word:Index:Count>"),
        T("<RWord>", "<RWord:1>", "tagdescriptionrword", "Indexed word from the end of the filename",
          "<RWord:Index:Count>"),
        T("<MediaType>"),
    };
}

// "<Rand>" has to pass an empty insert text to reach the later arguments; it therefore inserts
// itself, without the Min and Max its hint mentions.
std::vector<TTagCatalogueRow> AdvancedRows() {
    return {
        T("<ExifTool>", "<ExifTool:tagname>", "tagdescriptionexiftool", "Value from ExifTool",
          "<ExifTool:Value> ExifTool is an external program with support for additional image and document file "
          "formats"),
        T("<Substr>", "<Substr:1:1>", "tagdescriptionsubstr", "Substring", "<Substr:Position:Count:Start>"),
        T("<RSubstr>", "<RSubstr:1:1>", "tagdescriptionrsubstr", "Substring - right", "<RSubstr:Position:Count:Start>"),
        T("<Switch>", "<Switch:A:B>", "tagdescriptionswitch", "List of values to cycle through",
          "<Switch:Value1:Value2:Value3>"),
        T("<->", "<-: - >", "tagdescriptiondelimiter", "Delimiter", "<-:Delimiter>"),
        T("<Csv>", "<Csv:1>", "tagdescriptioncsv", "From imported CSV file", "<Csv:Column>"),
        T("<Rand>", "", "tagdescriptionrand", "Random number", "<Rand:Min:Max>"),
        T("<Rand Str>", "<Rand Str:8>", "tagdescriptionrandstr", "Random string", "<Rand Str:Min:Max>"),
        T("<Inc Hex>", "<Inc Hex:1>", "tagdescriptioninchex", "Incrementing hex numbers", "<Inc Hex:Start:Step>"),
        T("<Inc Roman>", "<Inc Roman:1>", "tagdescriptionincroman", "Incrementing roman numerals",
          "<Inc Roman:Start:Step>"),
        T("<Dec Nr>", "<Dec Nr:1>", "tagdescriptiondecnr", "Decrementing number"),
        T("<SubFolder>", "<SubFolder:1>"),
    };
}

// "<Date X>", "<Time X>" and the parts of one of the three file dates ("" = the current one).
void AddDateGroup(std::vector<TTagCatalogueRow>& rows, const std::string& suffix) {
    // The space belongs to the suffix, so the current date gives "<Date>" and "<Year>" with no
    // stray blank, and "Created" gives "<Date Created>" and "<Year Created>".
    const std::string s = suffix.empty() ? "" : " " + suffix;
    // The format goes behind the suffix: for "Modified" the inserted text is "<Date
    // Modified:yyyy-mm-dd>". The single parts below take no format and insert themselves.
    rows.push_back(T("<Date" + s + ">", "<Date" + s + ":yyyy-mm-dd>"));
    rows.push_back(T("<Time" + s + ">", "<Time" + s + ":hh-nn-ss>"));
    for (const char* part : {"Year", "Month", "Day", "Hour", "Min", "Sec", "UnixTimestamp"})
        rows.push_back(T("<" + std::string(part) + s + ">"));
}

// Each group adds nine rows (date, time and seven parts), so with the two gaps the tab has 29.
std::vector<TTagCatalogueRow> TimeRows() {
    std::vector<TTagCatalogueRow> rows;
    AddDateGroup(rows, "");
    rows.push_back(Gap());
    AddDateGroup(rows, "Created");
    rows.push_back(Gap());
    AddDateGroup(rows, "Modified");
    return rows;
}

// The closing More() row goes together with HasMore and MoreKind of this tab in MakeTabs; change
// them together. The same holds for the video, document and audio rows.
std::vector<TTagCatalogueRow> ImageRows() {
    std::vector<TTagCatalogueRow> rows;
    for (const char* t : {"<Img Year>", "<Img Month>", "<Img Day>", "<Img Hour>", "<Img Min>", "<Img Sec>", "<Img SubSec>"})
        rows.push_back(T(t));
    rows.push_back(T("<Img DateOriginal>", "<Img DateOriginal:yyyy-mm-dd>"));
    rows.push_back(T("<Img DateCreate>", "<Img DateCreate:yyyy-mm-dd>"));
    rows.push_back(T("<Img TimeOriginal>", "<Img TimeOriginal:hh-nn-ss>"));
    rows.push_back(T("<Img TimeCreate>", "<Img TimeCreate:hh-nn-ss>"));
    rows.push_back(Gap());
    for (const char* t : {"<Img DPI>", "<Width>", "<Height>"}) rows.push_back(T(t));
    rows.push_back(Gap());
    for (const char* t : {"<Author>", "<Copyright>", "<Subject>", "<Title>"}) rows.push_back(T(t));
    rows.push_back(Gap());
    rows.push_back(More());
    return rows;
}

// Tags such as "<Title>" and "<Width>" also stand on other tabs. That is no clash, since
// ShownNames looks at one page at a time.
std::vector<TTagCatalogueRow> VideoRows() {
    std::vector<TTagCatalogueRow> rows;
    for (const char* t : {"<Width>", "<Height>", "<FrameRate>", "<Title>", "<Genre>"}) rows.push_back(T(t));
    rows.push_back(Gap());
    rows.push_back(T("<Video Date>", "<Video Date:yyyy-mm-dd>"));
    rows.push_back(T("<Video Time>", "<Video Time:hh-nn-ss>"));
    for (const char* t : {"<Video Date Year>", "<Video Date Month>", "<Video Date Day>", "<Video Date Hour>",
                          "<Video Date Min>", "<Video Date Sec>"})
        rows.push_back(T(t));
    rows.push_back(Gap());
    rows.push_back(T("<Duration>"));
    rows.push_back(D("<Duration Hour>", "tagdescriptiondurationhour", "Video play time (Hour)"));
    rows.push_back(D("<Duration Min>", "tagdescriptiondurationmin", "Video play time (Minutes)"));
    rows.push_back(D("<Duration Sec>", "tagdescriptiondurationsec", "Video play time (Seconds)"));
    rows.push_back(Gap());
    rows.push_back(More());
    return rows;
}

std::vector<TTagCatalogueRow> DocRows() {
    std::vector<TTagCatalogueRow> rows;
    for (const char* t : {"<Pages>", "<Creator>", "<Title>", "<Subject>"}) rows.push_back(T(t));
    // The empty texts are needed to reach the hint, the fifth argument. A click inserts
    // "<FromEmail>" without an index; "<FromEmail:Index>" appears only as the hint.
    for (const char* t : {"FromEmail", "FromName", "ToEmail", "ToName", "CcEmail", "CcName"})
        rows.push_back(T("<" + std::string(t) + ">", "", "", "", "<" + std::string(t) + ":Index>"));
    rows.push_back(Gap());
    rows.push_back(More());
    return rows;
}

std::vector<TTagCatalogueRow> AudioRows() {
    std::vector<TTagCatalogueRow> rows;
    for (const char* t : {"<Album>", "<Artist>", "<Genre>", "<Title>", "<Audio Year>", "<Track>", "<TrackCount>",
                          "<Disc>", "<DiscCount>"})
        rows.push_back(T(t));
    rows.push_back(Gap());
    rows.push_back(More());
    return rows;
}

// The latitude and longitude rows come from a temporary vector that lives until its loop ends, so
// moving the rows out of it is sound. The list ends with a gap, which sets the altitude row apart.
std::vector<TTagCatalogueRow> GpsRows() {
    std::vector<TTagCatalogueRow> rows{
        D("<GPS Country>", "tagdescriptiongpscountry", "Country where picture was taken"),
        T("<GPS Country Short>"),
        D("<GPS City>", "tagdescriptiongpscity", "City where picture was taken"),
        D("<GPS State>", "tagdescriptiongpsstate", "State where picture was taken"),
        T("<GPS State Short>"),
        Gap(),
    };
    // Each description is written out, so the catalogue template finds it.
    for (TTagCatalogueRow& row : std::vector<TTagCatalogueRow>{
             D("<GPS Lat>", "tagdescriptiongpslat", "Latitude"),
             D("<GPS Lat Deg>", "tagdescriptiongpslatdeg", "Latitude degrees"),
             D("<GPS Lat Min>", "tagdescriptiongpslatmin", "Latitude minutes"),
             D("<GPS Lat Sec>", "tagdescriptiongpslatsec", "Latitude seconds"),
             D("<GPS Lat Dir>", "tagdescriptiongpslatdir", "Latitude direction"),
             Gap(),
             D("<GPS Lng>", "tagdescriptiongpslng", "Longitude"),
             D("<GPS Lng Deg>", "tagdescriptiongpslngdeg", "Longitude degrees"),
             D("<GPS Lng Min>", "tagdescriptiongpslngmin", "Longitude minutes"),
             D("<GPS Lng Sec>", "tagdescriptiongpslngsec", "Longitude seconds"),
             D("<GPS Lng Dir>", "tagdescriptiongpslngdir", "Longitude direction"),
             Gap(),
         })
        rows.push_back(std::move(row));
    rows.push_back(D("<GPS Alt>", "tagdescriptiongpsalt", "Altitude"));
    return rows;
}

// For tabs whose rows need neither description, hint nor separate insert text.
std::vector<TTagCatalogueRow> Plain(std::initializer_list<const char*> tags) {
    std::vector<TTagCatalogueRow> rows;
    for (const char* t : tags) rows.push_back(T(t));
    return rows;
}

std::vector<TTagCatalogueTab> MakeTabs() {
    // The position in this list is the page index that FavPage, DefaultPage and BuildOrder refer
    // to, so inserting or moving a tab means adjusting those too. The scroll box numbers do not
    // follow the page order.
    std::vector<TTagCatalogueTab> tabs{
        {"tsFav", "Fav", "tags", "ScrollBox14", false, mftUnknown, {}},
        {"TabSheet1", "Default", "tags_default", "ScrollBox1", false, mftUnknown, DefaultRows()},
        {"TabSheet7", "Advanced", "tags_advanced", "ScrollBox7", false, mftUnknown, AdvancedRows()},
        {"TabSheet4", "Time", "tags_datetime", "ScrollBox4", false, mftUnknown, TimeRows()},
        {"TabSheet3", "Image", "tags_image", "ScrollBox3", true, mftImage, ImageRows()},
        {"Video", "Video", "tags_video", "ScrollBox10", true, mftVideo, VideoRows()},
        {"tsDocument", "Doc", "tags_docs", "ScrollBox12", true, mftDocument, DocRows()},
        {"TabSheet2", "Audio", "tags_audio", "ScrollBox2", true, mftAudio, AudioRows()},
        {"tsGPS", "GPS", "tags_gps", "ScrollBox8", false, mftUnknown, GpsRows()},
        {"Filesize", "Filesize", "tags_filesize", "ScrollBox9", false, mftUnknown,
         Plain({"<Filesize Text>", "<Filesize B>", "<Filesize KB>", "<Filesize MB>", "<Filesize GB>", "<Filesize TB>"})},
        {"tsChecksum", "Checksum", "tags_checksum", "ScrollBox11", false, mftUnknown, Plain({"<MD5>", "<SHA1>"})},
        {"tsExe", "Exe", "tags_exe", "ScrollBox13", false, mftUnknown,
         Plain({"<Exe Product>", "<Exe Version>", "<Exe VersionMajor>", "<Exe VersionMinor>", "<Exe FileVersion>",
                "<Exe Company>", "<Exe Description>"})},
    };
    return tabs;
}

}  // namespace

const std::vector<TTagCatalogueTab>& TTagCatalogue::Tabs() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<TTagCatalogueTab> tabs = MakeTabs();
    return tabs;
}

// These are indexes into Tabs(). Page 0 is left out because the favourites have no fixed rows; a
// new tab needs an entry here as well.
const std::vector<int>& TTagCatalogue::BuildOrder() {
    // Default, Audio, Image, Time, Advanced, Filesize, Video, GPS, Checksum, Doc, Exe.
    static const std::vector<int> order{1, 7, 4, 3, 2, 9, 5, 8, 10, 6, 11};
    return order;
}

std::string TTagCatalogue::TabCaption(int page) {
    // at() throws std::out_of_range for a page outside the table; a negative page becomes a huge
    // size_t and throws too.
    const TTagCatalogueTab& tab = Tabs().at(static_cast<size_t>(page));
    // The key is made from Name, not from the caption: page 1 asks for
    // "inserttagu.tabsheet1.caption" and passes "Default" as the English text. Renaming a tab's
    // Name changes its key.
    return UIText("inserttagu." + AsciiLowerCase(tab.Name) + ".caption", tab.Caption);
}

std::string TTagCatalogue::Caption(const TTagCatalogueRow& row) {
    // Only DescName decides whether a description is shown; an English text without a key would be
    // ignored. The key is used as written, without the lower-casing that TabCaption applies.
    if (row.DescName.empty()) return row.TagText;
    return row.TagText + " - " + UIText("inserttagu." + row.DescName, row.DescEnglish);
}

std::vector<std::string> TTagCatalogue::ShownNames(int page) {
    std::vector<std::string> names;
    // Cuts off the first and last character: "<Img DPI>" has 9, so substr(1, 7) gives "Img DPI".
    // The length check keeps size() - 2 from wrapping around on a shorter text. The favourites
    // page gives an empty list.
    for (const TTagCatalogueRow& r : Tabs().at(static_cast<size_t>(page)).Rows)
        if (r.Kind == TTagRowKind::Tag && r.TagText.size() >= 2) names.push_back(r.TagText.substr(1, r.TagText.size() - 2));
    return names;
}

std::vector<std::string> TTagCatalogue::MoreKeys(const std::vector<std::string>& sortedKeys,
                                                 const std::vector<std::string>& shown) {
    // The set serves only for lookup. The result keeps the order of sortedKeys, including any
    // duplicates: with "Album" and "Artist" shown, the keys Album, Artist, Mood leave Mood,
    // whereas a key "album" would stay.
    const std::set<std::string> skip(shown.begin(), shown.end());
    std::vector<std::string> keys;
    for (const std::string& k : sortedKeys)
        if (!skip.count(k)) keys.push_back(k);
    return keys;
}

int TTagCatalogue::FavIndexOf(const std::vector<std::string>& favs, const std::string& text) {
    // The searched text is lower-cased once, before the loop. The first match wins, and an empty
    // list gives -1.
    const std::string lower = Utf8LowerCase(text);
    for (size_t i = 0; i < favs.size(); ++i)
        if (Utf8LowerCase(favs[i]) == lower) return static_cast<int>(i);
    return -1;
}

// The entry keeps the case it was given, but "<name>" is refused when "<Name>" is already there.
bool TTagCatalogue::FavAdd(std::vector<std::string>& favs, const std::string& text) {
    if (FavIndexOf(favs, text) >= 0) return false;
    favs.push_back(text);
    return true;
}

// Removes the first match only and returns false, with the list unchanged, when there is none.
bool TTagCatalogue::FavRemove(std::vector<std::string>& favs, const std::string& text) {
    const int i = FavIndexOf(favs, text);
    if (i < 0) return false;
    favs.erase(favs.begin() + i);
    return true;
}

bool TTagCatalogue::FavMoveEntry(std::vector<std::string>& favs, const std::string& text, TFavMove move) {
    const int i = FavIndexOf(favs, text);
    // The size is cast before the subtraction, so an empty list gives -1 rather than a wrapped
    // unsigned value.
    const int last = static_cast<int>(favs.size()) - 1;
    // Starting with the target equal to the source means "no move": a missing entry (-1), or one
    // already at the end it should move to, keeps it that way.
    int to = i;
    switch (move) {
    case TFavMove::Top:
        if (i > 0) to = 0;
        break;
    case TFavMove::Up:
        if (i > 0) to = i - 1;
        break;
    case TFavMove::Down:
        if (i >= 0 && i < last) to = i + 1;
        break;
    case TFavMove::Bottom:
        if (i >= 0 && i < last) to = last;
        break;
    }
    // This return also covers the missing entry, so from here on i is a valid index.
    if (to == i) return false;
    // The entry is taken out before erase destroys its slot. The target counts in the final order:
    // moving B to the bottom of A, B, C, D gives i = 1 and to = 3; after the erase A, C, D remain,
    // and inserting at 3, the end, gives A, C, D, B. Moving it down uses to = 2 and gives A, C, B,
    // D.
    std::string entry = std::move(favs[static_cast<size_t>(i)]);
    favs.erase(favs.begin() + i);
    favs.insert(favs.begin() + to, std::move(entry));
    return true;
}

}  // namespace morv
