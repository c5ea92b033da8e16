#include "metadata.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "StuffDates.h"
#include "Utf8.h"

namespace morv {

// ---- helpers ----

std::string MetaLowerKey(const std::string& key) { return AsciiLowerCase(key); }

int32_t RoundMediaNumber(double value) {
    const double r = std::nearbyint(value);
    if (!std::isfinite(r) || r < INT32_MIN || r > INT32_MAX) return 0;
    return static_cast<int32_t>(r);
}

namespace {

char AsciiLower(char c) { return AsciiLowerChar(c); }

// Case-insensitive order of texts (ASCII), ties broken by the exact bytes.
bool LessNoCase(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::vector<std::string> SortedNoCase(std::vector<std::string> list) {
    std::sort(list.begin(), list.end(), LessNoCase);
    return list;
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

// ---- key registry ----

namespace {

std::shared_mutex& RegistryMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

// Places in the order of registration; 0 on a thread outside a batch of files.
std::atomic<uint64_t> gNextPlace{1};
thread_local uint64_t tPlace = 0;

}  // namespace

std::unordered_map<std::string, TMetaKey>& MetaKeyRegistry() {
    static std::unordered_map<std::string, TMetaKey> registry;
    return registry;
}

void RegisterKey(const std::string& lowerKey, const std::string& name, TMetaFileTypes types) {
    auto& reg = MetaKeyRegistry();
    // What this thread saw of keys registered already: their kinds and place. A key's
    // kinds only grow and its place only falls, so what was seen still holds.
    struct TSeen {
        uint8_t kinds;
        uint64_t order;
    };
    thread_local std::unordered_map<std::string, TSeen> seen;
    if (auto k = seen.find(lowerKey); k != seen.end() && (k->second.kinds | types.Bits()) == k->second.kinds &&
        (tPlace == 0 || k->second.order <= tPlace))
        return;
    {
        // Most keys are known already, with these kinds and an earlier spelling.
        std::shared_lock<std::shared_mutex> lock(RegistryMutex());
        auto it = reg.find(lowerKey);
        if (it != reg.end() && (it->second.MediaTypes | types) == it->second.MediaTypes &&
            (tPlace == 0 || it->second.Order <= tPlace)) {
            seen[lowerKey] = TSeen{it->second.MediaTypes.Bits(), it->second.Order};
            return;
        }
    }
    const uint64_t place = tPlace != 0 ? tPlace : gNextPlace.fetch_add(1);
    std::unique_lock<std::shared_mutex> lock(RegistryMutex());
    auto it = reg.find(lowerKey);
    if (it == reg.end()) {
        reg.emplace(lowerKey, TMetaKey{name, types, place});
        return;
    }
    it->second.MediaTypes |= types;
    if (place < it->second.Order) {
        it->second.Name = name;
        it->second.Order = place;
    }
}

uint64_t TKeyRegistrationOrder::Reserve(uint64_t count) {
    return gNextPlace.fetch_add(count);
}

TKeyRegistrationOrder::TKeyRegistrationOrder(uint64_t place) : saved_(tPlace) {
    tPlace = place;
}

TKeyRegistrationOrder::~TKeyRegistrationOrder() {
    tPlace = saved_;
}

// ---- TMetaDataDictionary ----

void TMetaDataDictionary::AddValue(const std::string& key, const std::string& value) {
    auto [it, added] = items_.try_emplace(MetaLowerKey(key), value);
    if (added) RegisterKey(it->first, key, MediaTypes);
}

void TMetaDataDictionary::SetValue(const std::string& key, const std::string& value) {
    std::string lower = MetaLowerKey(key);
    auto [it, added] = items_.insert_or_assign(lower, value);
    (void)it;
    if (added) RegisterKey(lower, key, MediaTypes);
}

bool TMetaDataDictionary::TryGetValue(const std::string& key, std::string& value) const {
    auto it = items_.find(MetaLowerKey(key));
    if (it == items_.end()) return false;
    value = it->second;
    return true;
}

bool TMetaDataDictionary::ContainsKey(const std::string& key) const {
    return items_.count(MetaLowerKey(key)) != 0;
}

std::vector<std::string> TMetaDataDictionary::GetNameValueList() const {
    const auto& reg = MetaKeyRegistry();
    std::vector<std::string> lines;
    lines.reserve(items_.size());
    for (const auto& [key, value] : items_) {
        auto it = reg.find(key);
        const std::string& name = it != reg.end() ? it->second.Name : key;
        lines.push_back(name + "=" + value);
    }
    return SortedNoCase(std::move(lines));
}

std::vector<std::string> TMetaDataDictionary::GetAllKeyNames() {
    std::vector<std::string> names;
    const TMetaFileTypes toolOnly(mftExifTool);
    for (const auto& [key, mk] : MetaKeyRegistry())
        if (!(mk.MediaTypes == toolOnly)) names.push_back(mk.Name);
    return SortedNoCase(std::move(names));
}

std::vector<std::string> TMetaDataDictionary::GetKeyNamesOfType(TMetaFileType kind) {
    std::vector<std::string> names;
    for (const auto& [key, mk] : MetaKeyRegistry())
        if (mk.MediaTypes.Contains(kind)) names.push_back(mk.Name);
    return SortedNoCase(std::move(names));
}

// ---- TMetaDataList ----

TMetaData* TMetaDataList::FindChild(TMetaDataClass cls) const {
    if (!cls) return nullptr;
    for (const auto& c : items_)
        if (typeid(*c) == *cls->Type) return c.get();
    return nullptr;
}

TMetaData* TMetaDataList::AddChild(TMetaDataClass cls, int32_t priority) {
    std::unique_ptr<TMetaData> child(cls->Create());
    child->Priority = priority;
    child->SetMediaTypes(MediaTypes);
    return Append(std::move(child));
}

TMetaData* TMetaDataList::Append(std::unique_ptr<TMetaData> child) {
    // After the children of the same priority, as a stable sort of the appended list puts it.
    TMetaData* raw = child.get();
    const auto at = std::upper_bound(items_.begin(), items_.end(), raw->Priority,
                                     [](int32_t priority, const std::unique_ptr<TMetaData>& c) {
                                         return priority < c->Priority;
                                     });
    items_.insert(at, std::move(child));
    return raw;
}

std::unique_ptr<TMetaData> TMetaDataList::Extract(TMetaData* child) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->get() != child) continue;
        std::unique_ptr<TMetaData> out = std::move(*it);
        items_.erase(it);
        return out;
    }
    return nullptr;
}

TMetaData* TMetaDataList::GetOrAddChild(TMetaDataClass cls, int32_t priority) {
    if (TMetaData* c = FindChild(cls)) return c;
    return AddChild(cls, priority);
}

// ---- TMetaData ----

TMetaData::~TMetaData() = default;

std::string TMetaData::NormalizeKey(const std::string& name) {
    std::string s = name;
    std::size_t colon = s.find(':');
    if (colon != std::string::npos) s.erase(0, colon + 1);
    if (s == "#comment") return std::string();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i == 0 || s[i - 1] == '-' || s[i - 1] == '_')
            if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
    }
    s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
    s.erase(std::remove(s.begin(), s.end(), '_'), s.end());
    return s;
}

void TMetaData::AddValue(const std::string& key, const std::string& value) {
    std::size_t len = value.size();
    while (len > 0 && IsBlankOrControl(value[len - 1])) --len;
    if (len == 0 || key.empty()) return;
    if (len == value.size())
        Values.AddValue(key, value);
    else
        Values.AddValue(key, value.substr(0, len));
}

void TMetaData::AddInteger(const std::string& key, int32_t value) {
    if (value == 0 || key.empty()) return;
    Values.AddValue(key, std::to_string(value));
}

void TMetaData::SetMediaTypes(TMetaFileTypes types) {
    MediaTypes = types;
    Values.MediaTypes = types;
    Children.MediaTypes = types;
}

void TMetaData::LoadFromStream(TStream&) {}

void TMetaData::LoadFromFile(const std::string& fileName) {
    TBufferedFileStream stream(fileName);
    stream.SetPosition(0);
    LoadFromStream(stream);
}

std::string TMetaData::GetValue(const std::string& key) {
    // Most callers pass lower-case keys already: look those up without a copy.
    for (char c : key)
        if (c >= 'A' && c <= 'Z') return GetValue(MetaLowerKey(key));
    if (const std::string* own = Values.FindLower(key)) return *own;
    for (const auto& child : Children) {
        std::string v = child->GetValue(key);
        if (!v.empty()) return v;
    }
    return std::string();
}

int32_t TMetaData::GetInteger(const std::string& key) {
    std::string v = GetValue(key);
    std::size_t dot = v.find('.');
    if (dot != std::string::npos) v.erase(dot);
    int32_t r = 0;
    return TryStrToInt(v, r) ? r : 0;
}

TDateTime TMetaData::GetDate(const std::string& key) { return ParseDate(GetValue(key)); }

std::string TMetaData::GetFirstValue(const std::vector<std::string>& keys) {
    for (const auto& k : keys) {
        std::string v = GetValue(k);
        if (!v.empty()) return v;
    }
    return std::string();
}

int32_t TMetaData::GetFirstInteger(const std::vector<std::string>& keys) {
    int32_t r = 0;
    return TryStrToInt(GetFirstValue(keys), r) ? r : 0;
}

std::unique_ptr<TMemoryStream> TMetaData::GetEmbeddedStream(const std::string& fileName) {
    return ReadEmbedded(fileName, EmbeddedOffset, EmbeddedLength);
}

std::unique_ptr<TMemoryStream> TMetaData::ReadEmbedded(const std::string& fileName, int64_t offset, int64_t length) {
    if (offset == 0 || length == 0) return nullptr;
    if (offset < 0 || length < 0) return nullptr;
    TBufferedFileStream file(fileName);
    int64_t size = file.GetSize();
    if (offset > size || length > size - offset) return nullptr;
    auto ms = std::make_unique<TMemoryStream>();
    file.SetPosition(offset);
    ms->CopyFrom(file, length);
    ms->SetPosition(0);
    return ms;
}

TDateTime TMetaData::ParseDate(const std::string& text) {
    if (text.size() != 10) return ParseMetaDateTime(text);
    // "yyyy-mm-dd": a date at midnight; the separators are not checked.
    const std::string_view t(text);
    int32_t y = 0, m = 0, d = 0;
    TDateTime out = 0;
    if (TryStrToInt(t.substr(0, 4), y) && TryStrToInt(t.substr(5, 2), m) &&
        TryStrToInt(t.substr(8, 2), d) && TryEncodeDate(y, m, d, out))
        return out;
    return 0;
}

}  // namespace morv
