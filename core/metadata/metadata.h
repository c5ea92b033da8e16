#pragma once
// Metadata reader base, value dictionary and the process-wide key registry.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "Stream.h"
#include "Types.h"

namespace morv {

// Media kinds; a set of them is stored in one byte (bit = 1 shl ordinal).
enum TMetaFileType : uint8_t {
    mftUnknown = 0,   // bit 1: extension without registration
    mftOther = 1,     // bit 2: programs and fonts
    mftImage = 2,     // bit 4
    mftVideo = 3,     // bit 8
    mftAudio = 4,     // bit 16
    mftDocument = 5,  // bit 32: documents, e-mail, text
    mftExifTool = 6,  // bit 64: values from the outside metadata tool
};

class TMetaFileTypes {
public:
    constexpr TMetaFileTypes() = default;
    constexpr TMetaFileTypes(TMetaFileType t) : bits_(static_cast<uint8_t>(1u << t)) {}
    constexpr TMetaFileTypes(std::initializer_list<TMetaFileType> list) {
        for (TMetaFileType t : list) bits_ |= static_cast<uint8_t>(1u << t);
    }
    static constexpr TMetaFileTypes FromBits(uint8_t bits) {
        TMetaFileTypes s;
        s.bits_ = bits;
        return s;
    }
    constexpr uint8_t Bits() const { return bits_; }
    constexpr bool Contains(TMetaFileType t) const { return (bits_ >> t) & 1u; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr void Include(TMetaFileType t) { bits_ |= static_cast<uint8_t>(1u << t); }
    constexpr void Exclude(TMetaFileType t) { bits_ &= static_cast<uint8_t>(~(1u << t)); }
    constexpr TMetaFileTypes operator|(TMetaFileTypes o) const { return FromBits(bits_ | o.bits_); }
    constexpr TMetaFileTypes& operator|=(TMetaFileTypes o) {
        bits_ |= o.bits_;
        return *this;
    }
    constexpr bool operator==(const TMetaFileTypes&) const = default;

private:
    uint8_t bits_ = 0;
};

// One registered key: display spelling (as first stored in the process) and the
// media kinds it was seen with.
struct TMetaKey {
    std::string Name;
    TMetaFileTypes MediaTypes;
    uint64_t Order = 0;  // when the spelling in Name was registered (TKeyRegistrationOrder)
};

// The key registry: lower-cased key -> TMetaKey. Process-wide, only grows. Reading it
// while readers run on worker threads is not safe.
std::unordered_map<std::string, TMetaKey>& MetaKeyRegistry();
// Enters a key (lower-cased form and spelling as given) with a media set; safe on any
// thread.
void RegisterKey(const std::string& lowerKey, const std::string& name, TMetaFileTypes types);

// Readers may run on several threads at once, each file on one. The spelling a key keeps
// is the one that reading the files one after the other would have registered first: a
// batch of files reserves one place in that order per file, and a thread reading file i
// of the batch registers its keys at place i while this object lives.
class TKeyRegistrationOrder {
public:
    // The first of Count places, after every registration so far.
    static uint64_t Reserve(uint64_t count);
    explicit TKeyRegistrationOrder(uint64_t place);
    ~TKeyRegistrationOrder();
    TKeyRegistrationOrder(const TKeyRegistrationOrder&) = delete;
    TKeyRegistrationOrder& operator=(const TKeyRegistrationOrder&) = delete;

private:
    uint64_t saved_;
};

// ASCII lower case of a text (other bytes unchanged).
std::string MetaLowerKey(const std::string& key);

// A number derived from media data rounded to a whole value, halves to the even
// neighbour; 0 (which readers do not store) when it is not finite or does not
// fit in 32 bits.
int32_t RoundMediaNumber(double value);

// Text values by lower-cased key; the first value stored for a key wins.
class TMetaDataDictionary {
public:
    using Map = std::unordered_map<std::string, std::string>;

    TMetaFileTypes MediaTypes;

    // Stores the value under the lower-cased key unless the key is present; a key
    // added here for the first time is entered in the key registry. Empty values
    // are stored too.
    void AddValue(const std::string& key, const std::string& value);
    // Stores the value under the lower-cased key, replacing a present value (for
    // the readers that rewrite a value they stored themselves). A new key is
    // entered in the key registry as AddValue does.
    void SetValue(const std::string& key, const std::string& value);
    // True when the (lower-cased) key is present; value receives it.
    bool TryGetValue(const std::string& key, std::string& value) const;
    // The value of a key that is already lower-cased, or nullptr.
    const std::string* FindLower(const std::string& lowerKey) const {
        auto it = items_.find(lowerKey);
        return it == items_.end() ? nullptr : &it->second;
    }
    bool ContainsKey(const std::string& key) const;
    std::size_t Count() const { return items_.size(); }
    void Clear() { items_.clear(); }
    // Entries by lower-cased key, in no particular order.
    const Map& Items() const { return items_; }
    Map::const_iterator begin() const { return items_.begin(); }
    Map::const_iterator end() const { return items_.end(); }

    // Lines "DisplayName=value", one per entry, sorted without regard to case.
    std::vector<std::string> GetNameValueList() const;
    // Display names of all registered keys except those seen only from the outside
    // tool, sorted.
    static std::vector<std::string> GetAllKeyNames();
    // Display names of registered keys whose media set contains the kind, sorted.
    static std::vector<std::string> GetKeyNamesOfType(TMetaFileType kind);

private:
    Map items_;
};

class TMetaData;

// A reader class: its name, its exact type and how to construct it.
struct TMetaDataClassInfo {
    const char* Name;
    const std::type_info* Type;
    TMetaData* (*Create)();
};
using TMetaDataClass = const TMetaDataClassInfo*;

// The class reference of a reader type, e.g. MetaClassOf<TJpegMeta>().
template <class T>
TMetaDataClass MetaClassOf();

// Child readers, always sorted by ascending priority. Owns the children (they
// are freed with the list, i.e. with their parent reader).
class TMetaDataList {
public:
    using Items = std::vector<std::unique_ptr<TMetaData>>;

    TMetaFileTypes MediaTypes;  // media set given to new children

    // First child whose class is exactly cls, or nullptr.
    TMetaData* FindChild(TMetaDataClass cls) const;
    // Creates a child of cls with the priority and the list's media set, appends
    // it and sorts the list again.
    TMetaData* AddChild(TMetaDataClass cls, int32_t priority);
    TMetaData* GetOrAddChild(TMetaDataClass cls, int32_t priority);
    // Appends a reader made elsewhere (its priority kept) and sorts the list again.
    TMetaData* Append(std::unique_ptr<TMetaData> child);
    // Takes a child out of the list; the caller owns it. nullptr when it is not here.
    std::unique_ptr<TMetaData> Extract(TMetaData* child);

    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    TMetaData* operator[](std::size_t i) const { return items_[i].get(); }
    Items::const_iterator begin() const { return items_.begin(); }
    Items::const_iterator end() const { return items_.end(); }
    void Clear() { items_.clear(); }

private:
    Items items_;
};

// Where the reader of an embedded block stands among its parent's children: values are
// asked of lower priorities first.
enum TChildPriority : int32_t {
    cpJfif = 1,
    cpXmp = 2,
    cpXmpExtended = 3,
    cpExif = 4,
    cpIptc = 5,
    cpJps = 6,
    cpMakerNote = 6,
    cpMailHeaders = 1,  // the headers of a mail in a message file
    cpMovie = 4,        // a movie box in a JPEG 2000 file
};

// Base of every metadata reader.
class TMetaData {
public:
    TMetaDataList Children;
    int32_t Priority = 0;
    TMetaFileTypes MediaTypes;
    int64_t EmbeddedOffset = 0;
    int64_t EmbeddedLength = 0;
    TMetaDataDictionary Values;
    // Set by a format reader that stored the picture's own size ("ImageWidth" and
    // "ImageHeight" in Values) from the file's frame or header, so that size is
    // taken before the dimensions an embedded block claims.
    bool FrameSizeStored = false;

    TMetaData() = default;
    TMetaData(const TMetaData&) = delete;
    TMetaData& operator=(const TMetaData&) = delete;
    virtual ~TMetaData();

    // Raw element or tag name -> key: namespace prefix dropped, "#comment" empty,
    // first letter and letters after '-' or '_' upper-cased, '-' and '_' removed.
    virtual std::string NormalizeKey(const std::string& name);
    // Trailing characters <= 32 cut; nothing stored for an empty key or value.
    virtual void AddValue(const std::string& key, const std::string& value);
    // Reads the format from the stream's position; the base reads nothing.
    virtual void LoadFromStream(TStream& stream);
    // Opens the file as a buffered stream and calls LoadFromStream from 0.
    virtual void LoadFromFile(const std::string& fileName);
    // Own values first (even an empty one), then the children by priority.
    virtual std::string GetValue(const std::string& key);
    // GetValue cut at the first '.', as an integer; 0 when not a number.
    virtual int32_t GetInteger(const std::string& key);
    virtual TDateTime GetDate(const std::string& key);

    // Stores the decimal text straight into Values; 0 or an empty key stores nothing.
    void AddInteger(const std::string& key, int32_t value);
    void SetMediaTypes(TMetaFileTypes types);
    std::string GetFirstValue(const std::vector<std::string>& keys);
    int32_t GetFirstInteger(const std::vector<std::string>& keys);
    bool HasEmbeddedData() const { return EmbeddedOffset != 0 && EmbeddedLength != 0; }
    // The embedded block of the file as a new stream at position 0, or nullptr.
    std::unique_ptr<TMemoryStream> GetEmbeddedStream(const std::string& fileName);
    // The bytes at offset..offset+length of the file; null when the range is empty or outside it.
    static std::unique_ptr<TMemoryStream> ReadEmbedded(const std::string& fileName, int64_t offset, int64_t length);

    static TDateTime ParseDate(const std::string& text);

    TMetaData* GetOrAddChild(TMetaDataClass cls, int32_t priority) {
        return Children.GetOrAddChild(cls, priority);
    }
    template <class T>
    T* GetOrAddChild(int32_t priority) {
        return static_cast<T*>(Children.GetOrAddChild(MetaClassOf<T>(), priority));
    }
    template <class T>
    T* FindChild() const {
        return static_cast<T*>(Children.FindChild(MetaClassOf<T>()));
    }
};

template <class T>
TMetaDataClass MetaClassOf() {
    static const TMetaDataClassInfo info{typeid(T).name(), &typeid(T),
                                         []() -> TMetaData* { return new T(); }};
    return &info;
}

}  // namespace morv
