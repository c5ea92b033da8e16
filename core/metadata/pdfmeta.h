#pragma once
// PDF reader: a tolerant scanner over the file's text. Indirect objects are found
// by their "obj" headers (cross-reference tables are not read), objects packed in
// FlateDecode object streams are added, and the header version, an encryption
// marker, the document information, the page count and the XMP packet become
// values. The same object model gives the plain text of each page.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "metadata.h"

namespace morv {

// One indirect object: everything between "obj" and the next "endobj".
struct TPdfIndirectObject {
    int32_t ObjNum = 0;
    int32_t GenNum = 0;
    std::string_view Content;  // points into the reader's file text or object-stream data
    bool InObjectStream = false;
    // The first dictionary of Content, found once.
    mutable std::string_view Dict;
    mutable bool DictFound = false;
};

// One mapping of a font's ToUnicode map.
struct TPdfUnicodeMap {
    uint32_t Code = 0;       // the code's bytes as a big-endian number
    int32_t CodeLength = 0;  // bytes of the code (1 to 4)
    std::string Text;        // UTF-8
};

// One font of a page.
struct TPdfFontInfo {
    std::string Name;      // resource name without '/', such as F1
    std::string Encoding;  // WinAnsiEncoding, Identity-H ... or empty
    std::vector<TPdfUnicodeMap> UnicodeMap;
    // UnicodeMap by code length and code (the first mapping of a code wins).
    std::unordered_map<uint64_t, std::size_t> Lookup;
    unsigned CodeLengths = 0;  // bit n set: some mapping has n bytes
};
using TPdfFontList = std::vector<TPdfFontInfo>;

// A font as one page names it: the page's resource name and the font read once
// per font object.
struct TPdfPageFont {
    std::string Name;
    const TPdfFontInfo* Font = nullptr;
};

class TPdfMeta : public TMetaData {
public:
    // Files above this are read as their first and last halves of it.
    static constexpr int64_t kMaxFileBytes = 256LL * 1024 * 1024;
    // A stream inflating to more than this counts as damaged.
    static constexpr int64_t kMaxStreamBytes = 64LL * 1024 * 1024;
    // Bytes inflated and interpreted in one read at most; later streams are empty.
    static constexpr int64_t kMaxWorkBytes = 1024LL * 1024 * 1024;
    // Page texts of one read together at most.
    static constexpr int64_t kMaxTextBytes = 256LL * 1024 * 1024;
    // Longest chain of page-tree nodes or parents followed.
    static constexpr int kMaxDepth = 64;
    // Codes of one ToUnicode range, and mappings of one font, at most.
    static constexpr uint32_t kMaxRangeCodes = 65536;
    static constexpr std::size_t kMaxFontMappings = 1u << 20;

    std::vector<TPdfIndirectObject> Objects;  // in the order found
    std::string FileText;                     // the bytes read

    void LoadFromStream(TStream& stream) override;
    // One text per page, in page order; empty when the stream is no PDF.
    void GetPageTexts(std::vector<std::string>& pages, TStream& stream);

    // ---- the object model (positions are 0-based, npos = none) ----

    // Loads the file text, tests the signature, finds the objects and expands the
    // object streams. The version lies in [versionStart, versionEnd).
    bool ParsePdf(TStream& stream, std::size_t& versionStart, std::size_t& versionEnd);
    // The first object of that number and generation, or nullptr.
    const TPdfIndirectObject* FindObject(int32_t num, int32_t gen) const;
    // The object's first dictionary (cached).
    std::string_view ObjectDict(const TPdfIndirectObject& obj) const;
    // The object's stream data, inflated when its dictionary names FlateDecode;
    // empty when there is none or it does not inflate.
    std::string GetStreamData(const TPdfIndirectObject& obj);
    // The existing objects that the references in a text (such as an array) name, in order.
    std::vector<const TPdfIndirectObject*> ReferencedObjects(std::string_view text) const;
    // A value, or the dictionary of the object it refers to.
    std::string_view ResolveValue(std::string_view dict, std::string_view name) const;
    // True when the trailer names an encryption dictionary.
    bool IsEncrypted() const;

    // The first dictionary of a text, brackets included; empty when unbalanced.
    static std::string_view ExtractDict(std::string_view text);
    // The text without its outer "<<" and ">>" (trimmed), else unchanged.
    static std::string_view StripDictBrackets(std::string_view text);
    // Position of the first whole "/name", or npos.
    static std::size_t FindKey(std::string_view dict, std::string_view name);
    static bool HasKey(std::string_view dict, std::string_view name) {
        return FindKey(dict, name) != std::string_view::npos;
    }
    // A page object's dictionary: it names /Page (as in /Type /Page) and not /Pages.
    static bool IsPageDict(std::string_view dict) { return HasKey(dict, "Page") && !HasKey(dict, "Pages"); }
    // The raw token after the key; empty when the key is missing.
    static std::string_view GetValueText(std::string_view dict, std::string_view name);
    // GetValueText as an integer, 0 when it is none.
    static int32_t GetInt(std::string_view dict, std::string_view name);
    // The reference after the key (two integers and R).
    static bool GetRef(std::string_view dict, std::string_view name, int32_t& num, int32_t& gen);
    // A literal string, hex string or name as UTF-8; other tokens as they are.
    static std::string DecodeTextValue(std::string_view token);
    // The bytes of a literal string "(...)" or hex string "<...>".
    static std::string StringBytes(std::string_view token);
    // PDF text bytes (UTF-16 with or without a mark, else Windows-1252) as UTF-8.
    static std::string DecodeTextBytes(std::string_view bytes);
    // "D:YYYYMMDDHHmmSS+HH'mm'" as "YYYY-MM-DDTHH:mm:SS+HH:mm".
    static std::string ConvertDate(const std::string& text);

private:
    // Empties the object model when a read ends, however it ends.
    struct TModelScope {
        TPdfMeta* Reader;
        ~TModelScope() { Reader->ClearModel(); }
    };
    void ClearModel();
    void ScanObjects();
    void ExpandObjectStreams();
    void AddObject(int32_t num, int32_t gen, std::string_view content, bool inObjectStream);
    const TPdfIndirectObject* FindRef(std::string_view dict, std::string_view name) const;

    // Page text extraction.
    struct TPageWalk;
    void WalkPageNode(const TPdfIndirectObject& node, int depth, TPageWalk& walk);
    void AddPage(const TPdfIndirectObject& page, TPageWalk& walk);
    std::string PageText(const TPdfIndirectObject& page, TPageWalk& walk);
    const TPdfFontInfo* ReadFont(const TPdfIndirectObject& fontObj, TPageWalk& walk);
    std::string ContentText(const TPdfIndirectObject& obj, const std::vector<TPdfPageFont>& fonts);

    std::deque<std::string> streamData_;           // inflated object streams the objects point into
    std::unordered_map<uint64_t, std::size_t> index_;  // (number, generation) -> first object
    int64_t workLeft_ = 0;
};

// A ToUnicode CMap's mappings added to a font.
void ReadPdfCMap(std::string_view data, TPdfFontInfo& font);
// The text that a content stream shows, with the fonts of its page.
std::string InterpretPdfContent(std::string_view data, const std::vector<TPdfPageFont>& fonts);

}  // namespace morv
