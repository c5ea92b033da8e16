/*
 * Holds the text of every UI string, in English or translated from a gettext .mo catalogue, and
 * switches between languages. SetLanguage turns a code, or the system's locale, into catalogue
 * file names, loads the first one that can be read and hands it to a single store, which then
 * replaces all current texts at once. Text and UIText read from that store under its mutex and
 * return copies, so strings fetched before a switch keep the old language. Each switch raises a
 * generation counter by which holders of such copies can tell that they are out of date.
 */
#include "lang.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <sstream>

#include "PlatformUtils.h"
#include "UITextRegistry.h"
#include "StuffPaths.h"
#include "Utf8.h"

namespace morv {

namespace {

// Name does double duty: it is the key for look-ups by name and the context under which a
// catalogue is searched.
struct TLangEntry {
    const char* Name;
    const char* English;
};

// Text, Name and EnglishText index this table with the numeric value of a lang::Id, so its order
// must match that of the enum.
const TLangEntry kLangEntries[] = {
#define MORV_LANG_ENTRY(id, text) {"lang." #id, text},
    MORV_LANG_STRINGS(MORV_LANG_ENTRY)
#undef MORV_LANG_ENTRY
};

constexpr size_t kLangCount = static_cast<size_t>(lang::Id::Count);
// Catches a table and an enum of different length; a different order would pass.
static_assert(std::size(kLangEntries) == kLangCount);

// A string registered by a UIText call at run time. English is kept beside the current text
// because each language change looks the translation up afresh and falls back to it.
struct TOtherString {
    std::string English;
    std::string Current;
};

// Current texts of every UI string, and the catalogue they came from. The built-in texts
// are views of the string table and the translated ones views into the catalogue, so the
// store costs next to nothing to make at start.
class TUIStore {
public:
    // All strings start in English, so texts can be read before the first SetLanguage.
    TUIStore() : current_(kLangCount) {
        for (size_t i = 0; i < kLangCount; ++i) current_[i] = kLangEntries[i].English;
    }

    // Returns a copy made under the lock, since the view may point into a catalogue that Apply
    // replaces a moment later. The index is not checked here; lang::Text does that.
    std::string Get(size_t i) {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::string(current_[i]);
    }

    // Looks in the string table first, then among the registered strings. A name found in neither
    // is registered with its default. The first default given for a name stays: later calls with
    // another one get the text already stored.
    std::string Get(std::string_view name, const std::string_view* englishDefault) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (const size_t* li = TableIndex(name)) return std::string(current_[*li]);
        std::string key(name);
        auto oi = others_.find(key);
        if (oi != others_.end()) return oi->second.Current;
        // A look-up without a default only asks: it registers nothing, so a later call can still
        // supply the English text.
        if (!englishDefault) return std::string();
        TOtherString s;
        s.English = std::string(*englishDefault);
        // The catalogue is asked at registration too, so a string first used after SetLanguage
        // still comes out translated.
        const std::string* t = catalogue_.Find(key, s.English);
        s.Current = t ? *t : s.English;
        // Copied before the entry is moved into the map, which would leave nothing to return.
        std::string result = s.Current;
        others_.emplace(std::move(key), std::move(s));
        return result;
    }

    // Every current text becomes its translation from the catalogue, or its English text.
    void Apply(TMoCatalogue catalogue) {
        std::lock_guard<std::mutex> lock(mutex_);
        // From here until the loop below has run, views in current_ may point into the catalogue
        // just replaced. The lock is held throughout and the loop rewrites every view, so no
        // reader meets a stale one.
        catalogue_ = std::move(catalogue);
        for (size_t i = 0; i < kLangCount; ++i) {
            const std::string* t = catalogue_.Find(kLangEntries[i].Name, kLangEntries[i].English);
            current_[i] = t ? std::string_view(*t) : std::string_view(kLangEntries[i].English);
        }
        // Registered strings own their current text, so these are copied instead of viewed.
        for (auto& [name, s] : others_) {
            const std::string* t = catalogue_.Find(name, s.English);
            s.Current = t ? *t : s.English;
        }
    }

    // Gives names with their English texts, not the current ones, in the unspecified order of the
    // hash map. Strings of the built-in table are not among them.
    std::vector<std::pair<std::string, std::string>> Others() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [name, s] : others_) out.emplace_back(name, s.English);
        return out;
    }

    void SetCode(const std::string& code) {
        std::lock_guard<std::mutex> lock(mutex_);
        code_ = code;
    }
    std::string Code() {
        std::lock_guard<std::mutex> lock(mutex_);
        return code_;
    }

private:
    // The string table's entry of that name (all are "lang." names), or null. The index
    // is built with the first look-up by such a name.
    const size_t* TableIndex(std::string_view name) {
        // Names of other units leave here, so they never cause the index to be built. The caller
        // must hold mutex_, as the first look-up past this point writes index_.
        if (name.substr(0, 5) != "lang.") return nullptr;
        if (index_.empty())
            for (size_t i = 0; i < kLangCount; ++i) index_.emplace(kLangEntries[i].Name, i);
        auto li = index_.find(name);
        return li == index_.end() ? nullptr : &li->second;
    }

    // Guards all members below; each public method takes it, and none calls another, which would
    // lock it twice.
    std::mutex mutex_;
    std::vector<std::string_view> current_;  // into kLangEntries or catalogue_
    // Keys are views of the names in kLangEntries, so a look-up needs no temporary string.
    std::unordered_map<std::string_view, size_t> index_;
    std::unordered_map<std::string, TOtherString> others_;
    // Must stay unchanged while current_ holds views into it; only Apply replaces it.
    TMoCatalogue catalogue_;
    std::string code_;
};

// Made at the first call, which the language makes thread-safe, and shared by all functions here.
TUIStore& Store() {
    static TUIStore store;
    return store;
}

// The caller must have checked that four bytes exist at pos. Putting the value together by shifts
// makes it independent of alignment and of the machine's byte order: 01 00 00 00 reads as 1, or as
// 0x01000000 when bigEndian is set.
uint32_t ReadU32(std::string_view data, uint64_t pos, bool bigEndian) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + pos);
    if (bigEndian)
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

// Lower-case ASCII with '_' taken as '-': the form of the language table's codes.
std::string NormalizeCode(const std::string& code) {
    std::string c = AsciiLowerCase(code);
    std::replace(c.begin(), c.end(), '_', '-');
    return c;
}

// A path whose information cannot be read counts as no regular file.
bool IsRegularFile(const std::string& path) {
    TPlatformFileInfo info;
    return TPlatformUtils::GetFileInfo(path, info) && info.IsRegular;
}

// Names of the regular files directly in a folder; hidden entries are not seen.
std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    // The folder must be empty or end in a separator, because names are appended to it directly.
    // An empty folder is listed as "." while the paths tested stay relative.
    TPlatformUtils::ListFolder(folder.empty() ? "." : folder, [&](std::string_view name) {
        if (name[0] != '.' && IsRegularFile(folder + std::string(name))) names.emplace_back(name);
        return true;
    });
    // Makes the result independent of the listing order, so among file names that differ only in
    // case the callers always meet the same one first.
    std::sort(names.begin(), names.end());
    return names;
}

// An empty folder stays empty: adding a separator would turn the current folder into the root.
std::string WithSeparator(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + '/';
}

// Path of the catalogue file in the folder: the exact name, else a file whose name
// equals it without regard to ASCII case. Empty when there is none.
std::string FindCatalogue(const std::string& folder, const std::string& fileName) {
    // The exact name is tried first, so it wins over a case variant and usually spares listing the
    // folder.
    if (IsRegularFile(folder + fileName)) return folder + fileName;
    for (const std::string& name : ListFiles(folder))
        if (SameTextAscii(name, fileName)) return folder + name;
    return std::string();
}

// Codes to try for the system's language: "de_DE.UTF-8" gives de-de and de.
std::vector<std::string> SystemLanguageCodes() {
    std::vector<std::string> codes;
    // The first variable that is not empty decides, and the later ones are not read even if it
    // yields no usable code.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string s = TPlatformUtils::EnvironmentVariable(var);
        if (s.empty()) continue;
        // Cuts off encoding and modifier: "sr_RS@latin" leaves "sr_RS", which becomes sr-rs.
        s = s.substr(0, s.find_first_of(".@"));
        s = NormalizeCode(s);
        // The plain C locale names no language. With no codes to try, SetLanguage goes back to the
        // built-in English.
        if (s.empty() || s == "c" || s == "posix") return codes;
        codes.push_back(s);
        // The regional code stands before the general one, so a catalogue for de-at is preferred
        // to one for de.
        size_t dash = s.find('-');
        if (dash != std::string::npos) codes.push_back(s.substr(0, dash));
        return codes;
    }
    return codes;
}

// Goes by the language's name, so en, en-gb and us all count. The code must be normalized already,
// or the table does not find it.
bool IsEnglishCode(const std::string& normalizedCode) {
    const TLanguageTable& table = TLang::BuildLanguageTable();
    auto it = table.find(normalizedCode);
    return it != table.end() && it->second.rfind("English", 0) == 0;
}

}  // namespace

// --- Strings of unit lang and of other units -----------------------------------------

namespace lang {

// An id outside the table gives an empty text.
std::string Text(Id id) {
    size_t i = static_cast<size_t>(id);
    if (i >= kLangCount) return std::string();
    return Store().Get(i);
}

// Not affected by the language; the pointer is into the constant table and needs no lock.
const char* Name(Id id) {
    size_t i = static_cast<size_t>(id);
    return i < kLangCount ? kLangEntries[i].Name : "";
}

const char* EnglishText(Id id) {
    size_t i = static_cast<size_t>(id);
    return i < kLangCount ? kLangEntries[i].English : "";
}

}  // namespace lang

namespace {

// Fills markers from left to right, one for each value. Surplus values are dropped and surplus
// markers stay in the text.
std::string FillPlaceholders(std::string text, std::string_view marker, const std::vector<std::string>& values) {
    size_t from = 0;
    for (const std::string& v : values) {
        const size_t at = text.find(marker, from);
        if (at == std::string::npos) break;
        text.replace(at, marker.size(), v);
        // The search goes on behind the inserted value, so a marker inside a value is not filled:
        // "%s to %s" with the values "%s" and "b" gives "%s to b".
        from = at + v.size();
    }
    return text;
}

}  // namespace

// "%d of %d" with 3 and 10 gives "3 of 10". Only the plain marker is known; forms with a width or
// position are not replaced.
std::string FormatCounts(std::string text, const std::vector<int>& values) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (int v : values) texts.push_back(std::to_string(v));
    return FillPlaceholders(std::move(text), "%d", texts);
}

std::string FormatTexts(std::string text, const std::vector<std::string>& values) {
    return FillPlaceholders(std::move(text), "%s", values);
}

std::string UIText(std::string_view name) {
    return Store().Get(name, nullptr);
}

std::string UIText(std::string_view name, std::string_view englishDefault) {
    return Store().Get(name, &englishDefault);
}

std::vector<std::pair<std::string, std::string>> RegisteredUITexts() { return Store().Others(); }

// --- .mo catalogues ----------------------------------------------------------------

void TMoCatalogue::Clear() {
    byContext_.clear();
    byText_.clear();
}

void TMoCatalogue::LoadFromFile(const std::string& path) {
    std::string data;
    if (!TPlatformUtils::ReadWholeFile(path, data)) throw EMoFileError("Could not open catalogue \"" + path + "\"");
    // Parsing errors are raised again with the path added, since LoadFromBytes does not know which
    // file the bytes came from.
    try {
        LoadFromBytes(data);
    } catch (const EMoFileError& e) {
        throw EMoFileError(std::string(e.what()) + ": \"" + path + "\"");
    }
}

// Reads the tables of a .mo file into two maps, one keyed by context and one by English text. The
// old entries go first, and an error on the way leaves those read so far, so a catalogue that
// failed to load should be thrown away, as SetLanguage does.
void TMoCatalogue::LoadFromBytes(std::string_view data) {
    Clear();
    const uint64_t size = data.size();
    // The five 32-bit header values read below take 20 bytes; this check covers them all.
    if (size < 20) throw EMoFileError("Not a gettext catalogue");
    bool bigEndian;
    // The magic number also tells the byte order: it matches in just one of the two readings, and
    // all further numbers are read that way.
    if (ReadU32(data, 0, false) == 0x950412deu) bigEndian = false;
    else if (ReadU32(data, 0, true) == 0x950412deu) bigEndian = true;
    else throw EMoFileError("Not a gettext catalogue");
    // The upper 16 bits hold the major revision; 0 and 1 are accepted, with any minor revision.
    if ((ReadU32(data, 4, bigEndian) >> 16) > 1) throw EMoFileError("Unknown catalogue revision");
    // Kept in 64 bits so that the sums and products checked below cannot wrap, even with the
    // largest 32-bit values.
    const uint64_t count = ReadU32(data, 8, bigEndian);
    const uint64_t origTable = ReadU32(data, 12, bigEndian);
    const uint64_t transTable = ReadU32(data, 16, bigEndian);
    // Each table takes 8 bytes per string, a length and an offset: 3 strings with a table at 28
    // need a file of at least 52 bytes.
    if (origTable + count * 8 > size || transTable + count * 8 > size)
        throw EMoFileError("Damaged catalogue");

    auto stringAt = [&](uint64_t table, uint64_t i) {
        // The result is a view into data, so whatever is to outlive this call has to be copied, as
        // the maps do.
        const uint64_t len = ReadU32(data, table + i * 8, bigEndian);
        const uint64_t off = ReadU32(data, table + i * 8 + 4, bigEndian);
        if (off + len > size) throw EMoFileError("Damaged catalogue");
        return data.substr(off, len);
    };

    for (uint64_t i = 0; i < count; ++i) {
        // The two tables run in parallel: entry i of one translates entry i of the other.
        std::string_view orig = stringAt(origTable, i);
        std::string_view trans = stringAt(transTable, i);
        // Plural entries: singular and first form only.
        orig = orig.substr(0, orig.find('\0'));
        trans = trans.substr(0, trans.find('\0'));
        // An empty original is the catalogue's own header entry. An empty translation means not
        // translated yet; leaving it out lets the English text show instead of a blank.
        if (orig.empty() || trans.empty()) continue;
        // gettext puts a context before the text, split by the byte 4. Such an entry is stored
        // under the context alone: "column.columnnamesize", byte 4, "Size" is found by its name,
        // and the English part is dropped.
        size_t eot = orig.find('\x04');
        if (eot != std::string_view::npos)
            byContext_[std::string(orig.substr(0, eot))] = std::string(trans);
        else
            byText_[std::string(orig)] = std::string(trans);
    }
}

// A match by name wins over one by text, so the same English word can be translated differently in
// two places. The result points into the catalogue and is good only while that entry exists.
const std::string* TMoCatalogue::Find(std::string_view name, std::string_view englishText) const {
    auto c = byContext_.find(std::string(name));
    if (c != byContext_.end()) return &c->second;
    auto t = byText_.find(std::string(englishText));
    if (t != byText_.end()) return &t->second;
    return nullptr;
}

// --- Languages -----------------------------------------------------------------------

const TLanguageTable& TLang::BuildLanguageTable() {
    // Built once, at the first call. Codes must be lower case with '-', the form NormalizeCode
    // gives, or look-ups miss them.
    static const TLanguageTable table = [] {
        static const std::pair<const char*, const char*> entries[] = {
    {"aa", "Afar"}, {"ab", "Abkhazian"}, {"ae", "Avestan"}, {"af", "Afrikaans"}, {"ak", "Akan"},
    {"am", "Amharic"}, {"an", "Aragonese"}, {"ar", "Arabic"}, {"ar-ae", "Arabic (U.A.E.)"},
    {"ar-bh", "Arabic (Bahrain)"}, {"ar-dz", "Arabic (Algeria)"}, {"ar-eg", "Arabic (Egypt)"},
    {"ar-iq", "Arabic (Iraq)"}, {"ar-jo", "Arabic (Jordan)"}, {"ar-kw", "Arabic (Kuwait)"},
    {"ar-lb", "Arabic (Lebanon)"}, {"ar-ly", "Arabic (Libya)"}, {"ar-ma", "Arabic (Morocco)"},
    {"ar-om", "Arabic (Oman)"}, {"ar-qa", "Arabic (Qatar)"}, {"ar-sa", "Arabic (Saudi Arabia)"},
    {"ar-sy", "Arabic (Syria)"}, {"ar-tn", "Arabic (Tunisia)"}, {"ar-ye", "Arabic (Yemen)"},
    {"as", "Assamese"}, {"av", "Avaric"}, {"ay", "Aymara"}, {"az", "Azeri"}, {"ba", "Bashkir"},
    {"be", "Belarusian"}, {"bg", "Bulgarian"}, {"bh", "Bihari"}, {"bi", "Bislama"},
    {"bm", "Bambara"}, {"bn", "Bengali"}, {"bo", "Tibetan"}, {"br", "Breton"}, {"bs", "Bosnian"},
    {"ca", "Catalan"}, {"ce", "Chechen"}, {"ch", "Chamorro"}, {"co", "Corsican"}, {"cr", "Cree"},
    {"cs", "Czech"}, {"cu", "Church Slavonic"}, {"cv", "Chuvash"}, {"cy", "Welsh"},
    {"da", "Danish"}, {"de", "German"}, {"de-at", "German (Austria)"},
    {"de-ch", "German (Switzerland)"}, {"de-de", "German (Germany)"},
    {"de-li", "German (Liechtenstein)"}, {"de-lu", "German (Luxembourg)"}, {"div", "Divehi"},
    {"dv", "Divehi"}, {"dz", "Bhutani"}, {"ee", "Ewe"}, {"el", "Greek"}, {"en", "English"},
    {"en-au", "English (Australia)"}, {"en-bz", "English (Belize)"}, {"en-ca", "English (Canada)"},
    {"en-cb", "English (Caribbean)"}, {"en-gb", "English (United Kingdom)"},
    {"en-ie", "English (Ireland)"}, {"en-jm", "English (Jamaica)"},
    {"en-nz", "English (New Zealand)"}, {"en-ph", "English (Philippines)"},
    {"en-tt", "English (Trinidad and Tobago)"}, {"en-us", "English (United States)"},
    {"en-za", "English (South Africa)"}, {"en-zw", "English (Zimbabwe)"}, {"eo", "Esperanto"},
    {"es", "Spanish"}, {"es-ar", "Spanish (Argentina)"}, {"es-bo", "Spanish (Bolivia)"},
    {"es-cl", "Spanish (Chile)"}, {"es-co", "Spanish (Colombia)"},
    {"es-cr", "Spanish (Costa Rica)"}, {"es-do", "Spanish (Dominican Republic)"},
    {"es-ec", "Spanish (Ecuador)"}, {"es-es", "Spanish (Spain)"}, {"es-gt", "Spanish (Guatemala)"},
    {"es-hn", "Spanish (Honduras)"}, {"es-mx", "Spanish (Mexico)"},
    {"es-ni", "Spanish (Nicaragua)"}, {"es-pa", "Spanish (Panama)"}, {"es-pe", "Spanish (Peru)"},
    {"es-pr", "Spanish (Puerto Rico)"}, {"es-py", "Spanish (Paraguay)"},
    {"es-sv", "Spanish (El Salvador)"}, {"es-us", "Spanish (United States)"},
    {"es-uy", "Spanish (Uruguay)"}, {"es-ve", "Spanish (Venezuela)"}, {"et", "Estonian"},
    {"eu", "Basque"}, {"fa", "Farsi"}, {"ff", "Fulah"}, {"fi", "Finnish"}, {"fj", "Fiji"},
    {"fo", "Faroese"}, {"fr", "French"}, {"fr-be", "French (Belgium)"},
    {"fr-ca", "French (Canada)"}, {"fr-ch", "French (Switzerland)"}, {"fr-fr", "French (France)"},
    {"fr-lu", "French (Luxembourg)"}, {"fr-mc", "French (Monaco)"}, {"fy", "Frisian"},
    {"ga", "Irish"}, {"gd", "Gaelic"}, {"gl", "Galician"}, {"gn", "Guarani"}, {"gu", "Gujarati"},
    {"gv", "Manx"}, {"ha", "Hausa"}, {"he", "Hebrew"}, {"hi", "Hindi"}, {"ho", "Hiri Motu"},
    {"hr", "Croatian"}, {"hr-ba", "Croatian (Bosnia and Herzegovina)"},
    {"hr-hr", "Croatian (Croatia)"}, {"ht", "Haitian"}, {"hu", "Hungarian"}, {"hy", "Armenian"},
    {"hz", "Herero"}, {"ia", "Interlingua"}, {"id", "Indonesian"}, {"ie", "Interlingue"},
    {"ig", "Igbo"}, {"ii", "Sichuan Yi"}, {"ik", "Inupiak"}, {"in", "Indonesian"}, {"io", "Ido"},
    {"is", "Icelandic"}, {"it", "Italian"}, {"it-ch", "Italian (Switzerland)"},
    {"it-it", "Italian (Italy)"}, {"iu", "Inuktitut"}, {"iw", "Hebrew"}, {"ja", "Japanese"},
    {"ji", "Yiddish"}, {"jv", "Javanese"}, {"jw", "Javanese"}, {"ka", "Georgian"}, {"kg", "Kongo"},
    {"ki", "Kikuyu"}, {"kj", "Kuanyama"}, {"kk", "Kazakh"}, {"kl", "Greenlandic"},
    {"km", "Cambodian"}, {"kn", "Kannada"}, {"ko", "Korean"}, {"kok", "Konkani"}, {"kr", "Kanuri"},
    {"ks", "Kashmiri"}, {"ku", "Kurdish"}, {"kv", "Komi"}, {"kw", "Cornish"}, {"ky", "Kirghiz"},
    {"kz", "Kyrgyz"}, {"la", "Latin"}, {"lb", "Luxembourgish"}, {"lg", "Ganda"},
    {"li", "Limburgan"}, {"ln", "Lingala"}, {"lo", "Laothian"}, {"ls", "Slovenian"},
    {"lt", "Lithuanian"}, {"lu", "Luba-Katanga"}, {"lv", "Latvian"}, {"mg", "Malagasy"},
    {"mh", "Marshallese"}, {"mi", "Maori"}, {"mk", "FYRO Macedonian"}, {"ml", "Malayalam"},
    {"mn", "Mongolian"}, {"mo", "Moldavian"}, {"mr", "Marathi"}, {"ms", "Malay"},
    {"ms-bn", "Malay (Brunei Darussalam)"}, {"ms-my", "Malay (Malaysia)"}, {"mt", "Maltese"},
    {"my", "Burmese"}, {"na", "Nauru"}, {"nb", "Norwegian (Bokmal)"},
    {"nb-no", "Norwegian (Bokmal)"}, {"nd", "North Ndebele"}, {"ne", "Nepali (India)"},
    {"ng", "Ndonga"}, {"nl", "Dutch"}, {"nl-be", "Dutch (Belgium)"},
    {"nl-nl", "Dutch (Netherlands)"}, {"nn", "Norwegian (Nynorsk)"}, {"no", "Norwegian"},
    {"nr", "South Ndebele"}, {"ns", "Northern Sotho"}, {"nv", "Navajo"}, {"ny", "Chichewa"},
    {"oc", "Occitan"}, {"oj", "Ojibwa"}, {"om", "(Afan)/Oromoor/Oriya"}, {"or", "Oriya"},
    {"os", "Ossetian"}, {"pa", "Punjabi"}, {"pi", "Pali"}, {"pl", "Polish"},
    {"ps", "Pashto/Pushto"}, {"pt", "Portuguese"}, {"pt-br", "Portuguese (Brazil)"},
    {"pt-pt", "Portuguese (Portugal)"}, {"qu", "Quechua"}, {"qu-bo", "Quechua (Bolivia)"},
    {"qu-ec", "Quechua (Ecuador)"}, {"qu-pe", "Quechua (Peru)"}, {"rm", "Rhaeto-Romanic"},
    {"rn", "Kirundi"}, {"ro", "Romanian"}, {"ru", "Russian"}, {"rw", "Kinyarwanda"},
    {"sa", "Sanskrit"}, {"sb", "Sorbian"}, {"sc", "Sardinian"}, {"sd", "Sindhi"}, {"se", "Sami"},
    {"se-fi", "Sami (Finland)"}, {"se-no", "Sami (Norway)"}, {"se-se", "Sami (Sweden)"},
    {"sg", "Sangro"}, {"sh", "Serbo-Croatian"}, {"si", "Singhalese"}, {"sk", "Slovak"},
    {"sl", "Slovenian"}, {"sm", "Samoan"}, {"sn", "Shona"}, {"so", "Somali"}, {"sq", "Albanian"},
    {"sr", "Serbian"}, {"sr-ba", "Serbian (Bosnia and Herzegovina)"},
    {"sr-sp", "Serbian (Serbia and Montenegro)"}, {"ss", "Siswati"}, {"st", "Sesotho"},
    {"su", "Sundanese"}, {"sv", "Swedish"}, {"sv-fi", "Swedish (Finland)"},
    {"sv-se", "Swedish (Sweden)"}, {"sw", "Swahili"}, {"sx", "Sutu"}, {"syr", "Syriac"},
    {"ta", "Tamil"}, {"te", "Telugu"}, {"tg", "Tajik"}, {"th", "Thai"}, {"ti", "Tigrinya"},
    {"tk", "Turkmen"}, {"tl", "Tagalog"}, {"tn", "Tswana"}, {"to", "Tonga"}, {"tr", "Turkish"},
    {"ts", "Tsonga"}, {"tt", "Tatar"}, {"tw", "Twi"}, {"ty", "Tahitian"}, {"ug", "Uighur"},
    {"uk", "Ukrainian"}, {"ur", "Urdu"}, {"us", "English"}, {"uz", "Uzbek"}, {"ve", "Venda"},
    {"vi", "Vietnamese"}, {"vo", "Volapuk"}, {"wa", "Walloon"}, {"wo", "Wolof"}, {"xh", "Xhosa"},
    {"yi", "Yiddish"}, {"yo", "Yoruba"}, {"za", "Zhuang"}, {"zh", "Chinese"},
    {"zh-cn", "Chinese (China)"}, {"zh-hk", "Chinese (Hong Kong SAR)"},
    {"zh-mo", "Chinese (Macau SAR)"}, {"zh-sg", "Chinese (Singapore)"},
    {"zh-tw", "Chinese (Traditional)"}, {"zu", "Zulu"},
        };
        TLanguageTable t(284);
        for (const auto& [code, name] : entries) t.emplace(code, name);
        return t;
    }();
    return table;
}

// "pt-BR" is looked up as pt-br and gives "pt_br.mo". A code missing from the table gives an empty
// name, so only known codes become file names.
std::string TLang::CatalogueFileName(const std::string& code) {
    std::string c = NormalizeCode(code);
    if (BuildLanguageTable().count(c) == 0) return std::string();
    std::replace(c.begin(), c.end(), '-', '_');
    return c + ".mo";
}

std::string TLang::LanguageFolder() {
    return GetAppFilePath(TAppFileKind::afkLanguageFolder);
}

namespace {

unsigned& LanguageGeneration() {
    static unsigned generation = 0;
    return generation;
}

}  // namespace

void TLang::SetLanguage(const std::string& code) {
    SetLanguage(code, LanguageFolder());
}

void TLang::SetLanguage(const std::string& code, const std::string& languageFolder) {
    const std::string folder = WithSeparator(languageFolder);
    std::vector<std::string> candidates;
    // An explicit code is tried alone: de-at does not fall back to de. Only the system's locale
    // yields a second, general code.
    if (code.empty()) candidates = SystemLanguageCodes();
    else candidates.push_back(code);

    bool loaded = false;
    for (const std::string& c : candidates) {
        const std::string fileName = CatalogueFileName(c);
        if (fileName.empty()) continue;
        const std::string path = FindCatalogue(folder, fileName);
        if (path.empty()) continue;
        // Loaded into a local object first, so a damaged file leaves the store and its current
        // texts untouched.
        TMoCatalogue catalogue;
        try {
            catalogue.LoadFromFile(path);
        } catch (const EMoFileError&) {
            continue;  // a damaged catalogue counts as none
        }
        Store().Apply(std::move(catalogue));
        loaded = true;
        break;
    }
    // English needs no catalogue: an empty one brings back the built-in texts. For another code
    // without a usable catalogue the texts stay as they were.
    if (!loaded && (code.empty() || IsEnglishCode(NormalizeCode(code))))
        Store().Apply(TMoCatalogue());

    // What was asked for is stored, not the code whose catalogue was found, so a choice of the
    // system's language stays an empty code.
    Store().SetCode(code);
    // Counts every call, also one that changed no text.
    ++LanguageGeneration();
}

bool TLang::IsEnglish() {
    const std::string code = Store().Code();
    return code.empty() || code == "en";
}

std::string TLang::CurrentLanguage() {
    return Store().Code();
}

TLanguageList TLang::BuildLanguageList() {
    return BuildLanguageList(LanguageFolder());
}

TLanguageList TLang::BuildLanguageList(const std::string& languageFolder) {
    const TLanguageTable& table = BuildLanguageTable();
    TLanguageList list;
    for (const std::string& name : ListFiles(WithSeparator(languageFolder))) {
        // The length test makes sure that a code is left once the three characters of the
        // extension are cut off.
        if (name.size() <= 3 || !EndsTextAscii(".mo", name)) continue;
        const std::string code = NormalizeCode(name.substr(0, name.size() - 3));
        auto it = table.find(code);
        if (it == table.end()) continue;
        // Different file names can give one code, such as "de_AT.mo" and "de-at.mo"; the language
        // is listed once.
        bool listed = std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == code; });
        if (!listed) list.emplace_back(code, it->second);
    }
    // Sorted by the displayed name, not by code. Equal names keep the file order: he and iw, both
    // "Hebrew", stay in that sequence.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return AsciiLowerCase(a.second) < AsciiLowerCase(b.second);
    });
    return list;
}

const TLanguageList& TLang::GetLanguageList() {
    // Read from the folder once, at the first call; catalogues added later show up only through
    // BuildLanguageList.
    static const TLanguageList list = BuildLanguageList();
    return list;
}

unsigned TLang::Generation() { return LanguageGeneration(); }

}  // namespace morv
