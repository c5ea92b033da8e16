#include "metadata.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace morv {

// ---- helpers ----

std::string MetaLowerKey(const std::string& key) {
    std::string s = key;
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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

// Decimal 32-bit integer with optional leading blanks and sign; false otherwise.
bool TryParseInt32(const std::string& s, int32_t& out) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Digits only, as a non-negative number; -1 when not a number.
int DigitsField(const std::string& s, std::size_t pos, std::size_t len) {
    if (pos + len > s.size()) return -1;
    int v = 0;
    for (std::size_t i = pos; i < pos + len; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeapYear(y)) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr int64_t kDelphiEpochOffset = 25569;  // days from 1899-12-30 to 1970-01-01

bool TryEncodeDateTime(int y, int m, int d, int h, int n, int s, TDateTime& out) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59) return false;
    double days = static_cast<double>(DaysFromCivil(y, m, d) + kDelphiEpochOffset);
    double frac = (h * 3600.0 + n * 60.0 + s) / 86400.0;
    // Dates before 1899-12-30 keep the time as a positive fraction after the sign.
    out = days >= 0 ? days + frac : days - frac;
    return true;
}

TDateTime UtcToLocal(int y, int m, int d, int h, int n, int s) {
    struct tm tmv {};
    tmv.tm_year = y - 1900;
    tmv.tm_mon = m - 1;
    tmv.tm_mday = d;
    tmv.tm_hour = h;
    tmv.tm_min = n;
    tmv.tm_sec = s;
    time_t t = timegm(&tmv);
    struct tm loc {};
    if (!localtime_r(&t, &loc)) return 0;
    TDateTime out = 0;
    if (!TryEncodeDateTime(loc.tm_year + 1900, loc.tm_mon + 1, loc.tm_mday, loc.tm_hour,
                           loc.tm_min, loc.tm_sec, out))
        return 0;
    return out;
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

// ---- key registry ----

std::unordered_map<std::string, TMetaKey>& MetaKeyRegistry() {
    static std::unordered_map<std::string, TMetaKey> registry;
    return registry;
}

void RegisterKey(const std::string& lowerKey, const std::string& name, TMetaFileTypes types) {
    auto& reg = MetaKeyRegistry();
    auto it = reg.find(lowerKey);
    if (it == reg.end())
        reg.emplace(lowerKey, TMetaKey{name, types});
    else
        it->second.MediaTypes |= types;
}

// ---- TMetaDataDictionary ----

void TMetaDataDictionary::AddValue(const std::string& key, const std::string& value) {
    std::string lower = MetaLowerKey(key);
    auto [it, added] = items_.emplace(lower, value);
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
    TMetaData* raw = child.get();
    raw->Priority = priority;
    raw->SetMediaTypes(MediaTypes);
    items_.push_back(std::move(child));
    std::stable_sort(items_.begin(), items_.end(),
                     [](const std::unique_ptr<TMetaData>& a, const std::unique_ptr<TMetaData>& b) {
                         return a->Priority < b->Priority;
                     });
    return raw;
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
    std::string lower = MetaLowerKey(key);
    std::string v;
    if (Values.TryGetValue(lower, v)) return v;
    for (const auto& child : Children) {
        v = child->GetValue(lower);
        if (!v.empty()) return v;
    }
    return std::string();
}

int32_t TMetaData::GetInteger(const std::string& key) {
    std::string v = GetValue(key);
    std::size_t dot = v.find('.');
    if (dot != std::string::npos) v.erase(dot);
    int32_t r = 0;
    return TryParseInt32(v, r) ? r : 0;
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
    return TryParseInt32(GetFirstValue(keys), r) ? r : 0;
}

std::unique_ptr<TMemoryStream> TMetaData::GetEmbeddedStream(const std::string& fileName) {
    if (!HasEmbeddedData()) return nullptr;
    if (EmbeddedOffset < 0 || EmbeddedLength < 0) return nullptr;
    TBufferedFileStream file(fileName);
    int64_t size = file.GetSize();
    if (EmbeddedOffset > size || EmbeddedLength > size - EmbeddedOffset) return nullptr;
    auto ms = std::make_unique<TMemoryStream>();
    file.SetPosition(EmbeddedOffset);
    ms->CopyFrom(file, EmbeddedLength);
    ms->SetPosition(0);
    return ms;
}

TDateTime TMetaData::ParseDate(const std::string& text) {
    TDateTime out = 0;
    if (text.size() == 10) {
        int y = DigitsField(text, 0, 4), m = DigitsField(text, 5, 2), d = DigitsField(text, 8, 2);
        if (y < 0 || m < 0 || d < 0) return 0;
        return TryEncodeDateTime(y, m, d, 0, 0, 0, out) ? out : 0;
    }
    if (text.size() < 19) return 0;
    std::string s = text;
    bool utc = false;
    if (s.size() >= 3 && AsciiLower(s[0]) == 'u' && AsciiLower(s[1]) == 't' &&
        AsciiLower(s[2]) == 'c') {
        utc = true;
        s.erase(0, 3);
    }
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlankOrControl(s[b])) ++b;
    while (e > b && IsBlankOrControl(s[e - 1])) --e;
    s = s.substr(b, e - b);
    int y = DigitsField(s, 0, 4), m = DigitsField(s, 5, 2), d = DigitsField(s, 8, 2);
    int h = DigitsField(s, 11, 2), n = DigitsField(s, 14, 2), sec = DigitsField(s, 17, 2);
    if (y < 0 || m < 0 || d < 0 || h < 0 || n < 0 || sec < 0) return 0;
    if (!TryEncodeDateTime(y, m, d, h, n, sec, out)) return 0;
    if (utc) return UtcToLocal(y, m, d, h, n, sec);
    return out;
}

}  // namespace morv
