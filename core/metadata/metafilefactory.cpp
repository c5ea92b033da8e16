#include "metafilefactory.h"

#include <map>
#include <unordered_map>

#include "FileAssociation.h"
#include "StuffPaths.h"
#include "Utf8.h"
#include "aiffmeta.h"
#include "asfmeta.h"
#include "bmpmeta.h"
#include "emlmeta.h"
#include "epubmeta.h"
#include "exemeta.h"
#include "exiftoolmeta.h"
#include "flacmeta.h"
#include "gifmeta.h"
#include "icometa.h"
#include "ivfmeta.h"
#include "jpeg2000meta.h"
#include "jpegmeta.h"
#include "matroskameta.h"
#include "mp3meta.h"
#include "mpegmeta.h"
#include "msgmeta.h"
#include "odfmeta.h"
#include "oggmeta.h"
#include "ooxmlmeta.h"
#include "orfmeta.h"
#include "otfmeta.h"
#include "pdfmeta.h"
#include "pngmeta.h"
#include "psdmeta.h"
#include "qtffmeta.h"
#include "rafmeta.h"
#include "riffmeta.h"
#include "rw2meta.h"
#include "svgmeta.h"
#include "tiffmeta.h"
#include "xcfmeta.h"

namespace morv {

namespace {

using EntryTable = std::unordered_map<std::string, const TMetaFileFactoryEntry*>;

struct Tables {
    std::vector<std::unique_ptr<TMetaFileFactoryEntry>> entries;  // one per registration
    EntryTable extensions;
    std::unordered_map<std::string, std::string> typeTexts;
    bool filling = false;
};

Tables& RawTables() {
    static Tables t;
    return t;
}

// The tables, filled on first use.
Tables& GetTables() {
    static const bool filled = [] {
        Tables& t = RawTables();
        t.filling = true;
        TMetaFileFactory::RegisterDefaults();
        TMetaFileFactory::RegisterTypeDescriptions();
        t.filling = false;
        return true;
    }();
    (void)filled;
    return RawTables();
}

}  // namespace

void TMetaFileFactory::Register(TMetaDataClass readerClass, const std::vector<std::string>& extensions,
                                TMetaFileTypes mediaTypes) {
    Tables& t = RawTables();
    if (!t.filling) GetTables();
    auto entry = std::make_unique<TMetaFileFactoryEntry>();
    entry->ReaderClass = readerClass;
    entry->MediaTypes = mediaTypes;
    const TMetaFileFactoryEntry* e = entry.get();
    t.entries.push_back(std::move(entry));
    for (const auto& ext : extensions) {
        std::string key = MetaLowerKey(ext);
        if (!t.extensions.emplace(key, e).second) throw EListError("Duplicates not allowed");
    }
}

void TMetaFileFactory::RegisterDefaults() {
    const TMetaFileTypes img(mftImage), vid(mftVideo), aud(mftAudio), doc(mftDocument),
        oth(mftOther);
    Register(MetaClassOf<TJpegMeta>(), {".jpg", ".jpeg", ".jpe", ".jif", ".jfif", ".jfi", ".mpo", ".jps"}, img);
    Register(MetaClassOf<TPngMeta>(), {".png", ".apng"}, img);
    Register(MetaClassOf<TGifMeta>(), {".gif"}, img);
    Register(MetaClassOf<TBmpMeta>(), {".bmp"}, img);
    Register(MetaClassOf<TTiffMeta>(),
             {".tiff", ".tif", ".dng", ".cr2", ".3fr", ".arw", ".srf", ".sr2", ".pef", ".dcr", ".kdc",
              ".erf", ".nrw", ".nef", ".fff", ".srw"},
             img);
    Register(MetaClassOf<TOrfMeta>(), {".orf"}, img);
    Register(MetaClassOf<TRW2Meta>(), {".rw2", ".rwl"}, img);
    Register(MetaClassOf<TAsfMeta>(), {".wmv", ".asf"}, vid);
    Register(MetaClassOf<TAsfMeta>(), {".wma"}, aud);
    Register(MetaClassOf<TRiffMeta>(), {".avi"}, vid);
    Register(MetaClassOf<TRiffMeta>(), {".webp"}, img);
    Register(MetaClassOf<TRiffMeta>(), {".wav", ".wave"}, aud);
    Register(MetaClassOf<TQtffMeta>(), {".mov", ".m4v", ".qt"}, vid);
    Register(MetaClassOf<TQtffMeta>(), {".m4a", ".m4b", ".m4p", ".aax"}, aud);
    Register(MetaClassOf<TQtffMeta>(), {".heic", ".cr3", ".heif", ".hif", ".avci", ".avif"}, img);
    Register(MetaClassOf<TQtffMeta>(), {".mp4"}, vid | aud);
    Register(MetaClassOf<TIcoMeta>(), {".ico", ".cur"}, img);
    Register(MetaClassOf<TPsdMeta>(), {".psd"}, img);
    Register(MetaClassOf<TMp3Meta>(), {".mp3"}, aud);
    Register(MetaClassOf<TXcfMeta>(), {".xcf"}, img);
    Register(MetaClassOf<TSvgMeta>(), {".svg"}, img);
    Register(MetaClassOf<TFlacMeta>(), {".flac"}, aud);
    Register(MetaClassOf<TOOXmlMeta>(), {".docx", ".docm", ".pptx", ".pptm", ".xlsx", ".xlsm"}, doc);
    Register(MetaClassOf<TOdfMeta>(), {".odt", ".odp", ".ods"}, doc);
    Register(MetaClassOf<TAiffMeta>(), {".aif", ".aiff", ".aifc"}, aud);
    Register(MetaClassOf<TExeMeta>(), {".exe", ".dll"}, oth);
    Register(MetaClassOf<TOtfMeta>(), {".otf", ".ttf"}, oth);
    Register(MetaClassOf<TJpeg2000Meta>(), {".jp2", ".jxl", ".jpf", ".jpx", ".jpm"}, img);
    Register(MetaClassOf<TJpeg2000Meta>(), {".mj2", ".mjp2"}, vid);
    Register(MetaClassOf<TOggMeta>(), {".ogg", ".opus", ".oga"}, aud);
    Register(MetaClassOf<TOggMeta>(), {".ogv"}, vid);
    Register(MetaClassOf<TMatroskaMeta>(), {".mkv", ".webm"}, vid);
    Register(MetaClassOf<TMatroskaMeta>(), {".mka"}, aud);
    Register(MetaClassOf<TMpegMeta>(), {".mpg", ".mpeg", ".m2v"}, vid);
    Register(MetaClassOf<TIvfMeta>(), {".ivf"}, vid);
    Register(MetaClassOf<TEPubMeta>(), {".epub"}, doc);
    Register(MetaClassOf<TEmlMeta>(), {".eml"}, doc);
    Register(MetaClassOf<TMsgMeta>(), {".msg"}, doc);
    Register(MetaClassOf<TRafMeta>(), {".raf"}, img);
    Register(MetaClassOf<TPdfMeta>(), {".pdf"}, doc);
    Register(MetaClassOf<TExifToolMeta>(),
             {".ai", ".arq", ".bpg", ".ciff", ".crw", ".flif", ".k25", ".lif", ".mrw", ".pcd", ".pct",
              ".pcx", ".psp", ".rwz"},
             img);
    Register(MetaClassOf<TExifToolMeta>(), {".aa", ".ape", ".wv"}, aud);
    Register(MetaClassOf<TExifToolMeta>(), {".crm", ".mts", ".m2ts"}, vid);
    Register(MetaClassOf<TExifToolMeta>(), {".doc", ".xls", ".ppt", ".dot", ".rtf"}, doc);
    Register(nullptr, {".txt", ".csv"}, doc);
}

void TMetaFileFactory::RegisterTypeDescriptions() {
    Tables& t = RawTables();
    if (!t.filling) GetTables();
    t.typeTexts[".jps"] = "JPEG Stereo image";
}

const TMetaFileFactoryEntry* TMetaFileFactory::FindEntry(const std::string& ext) {
    const Tables& t = GetTables();
    auto it = t.extensions.find(MetaLowerKey(ext));
    return it == t.extensions.end() ? nullptr : it->second;
}

std::unique_ptr<TMetaData> TMetaFileFactory::CreateForExtension(const std::string& ext) {
    const TMetaFileFactoryEntry* e = FindEntry(ext);
    return e ? CreateForEntry(*e) : nullptr;
}

std::unique_ptr<TMetaData> TMetaFileFactory::CreateForEntry(const TMetaFileFactoryEntry& entry) {
    if (!entry.ReaderClass) return nullptr;
    std::unique_ptr<TMetaData> reader(entry.ReaderClass->Create());
    reader->SetMediaTypes(entry.MediaTypes);
    return reader;
}

std::unique_ptr<TMetaData> TMetaFileFactory::CreateForFile(const std::string& fileName) {
    return CreateForExtension(ExtractExt(fileName));
}

TMetaFileTypes TMetaFileFactory::GetMediaType(const std::string& ext) {
    const TMetaFileFactoryEntry* e = FindEntry(ext);
    return e ? e->MediaTypes : TMetaFileTypes(mftUnknown);
}

std::string TMetaFileFactory::ExtractExt(const std::string& fileName) {
    return PathExtension(fileName);
}

std::string TMetaFileFactory::GetShellTypeName(const std::string& fileName) {
    std::string ext = MetaLowerKey(ExtractExt(fileName));
    if (ext.size() < 2) return std::string();
    std::string name = MimeTypeName(ext);
    // At most 79 characters, never cutting a UTF-8 sequence.
    std::size_t count = 0, i = 0;
    for (; i < name.size(); ++count) {
        if (count == 79) break;
        unsigned char c = static_cast<unsigned char>(name[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    if (i < name.size()) name.erase(i);
    return name;
}

std::string TMetaFileFactory::GetFileTypeDescription(const std::string& fileName) {
    std::string ext = MetaLowerKey(ExtractExt(fileName));
    std::string text = GetShellTypeName(fileName);
    if (text.empty()) {
        const Tables& t = GetTables();
        auto it = t.typeTexts.find(ext);
        if (it != t.typeTexts.end()) text = it->second;
    }
    if (text.empty()) {
        text = ext;
        for (char& c : text)
            c = AsciiUpperChar(c);
    }
    return text;
}

}  // namespace morv
