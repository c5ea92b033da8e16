/*
 * Parses INI text into a list of sections, each holding its lines in order, and answers reads and
 * writes from that list. The first section made by a load has no header and holds the lines before
 * the first one; lookups by name skip it. Sections of the same name stay separate in the list but
 * are searched as one, and the first matching key wins. Changes stay in memory until UpdateFile
 * turns the list back into text and saves it.
 */
#include "IniFile.h"

#include <cerrno>

#include "JsonUtil.h"
#include "PlatformUtils.h"
#include "StuffDates.h"
#include "TextEncoding.h"
#include "Utf8.h"

namespace morv {

TMemIniFile::TMemIniFile() { sections_.push_back(Section{}); }

TMemIniFile::TMemIniFile(std::string path) : path_(std::move(path)) {
    TPlatformFileInfo info;
    // The errno test must directly follow the failed call. ENOTDIR means a parent in the path is
    // no folder, so the file can't exist either; other failures go on to LoadTextFile, which
    // raises its own error.
    if (!TPlatformUtils::GetFileInfo(path_, info) && (errno == ENOENT || errno == ENOTDIR)) {
        sections_.push_back(Section{});
        return;
    }
    SetText(LoadTextFile(path_));
}

void TMemIniFile::SetText(std::string_view text) {
    sections_.clear();
    // The headerless section must exist before the loop, because lines are added to
    // sections_.back().
    sections_.push_back(Section{});
    eol_.assign(1, '\n');
    text = SkipUtf8ByteOrderMark(text);
    size_t crlf = text.find("\r\n");
    // The first line break decides for the whole file: "a\r\nb\n" is written back with "\r\n"
    // throughout, "a\nb\r\n" with "\n".
    if (crlf != std::string_view::npos && crlf == text.find_first_of("\r\n")) eol_ = "\r\n";
    for (const std::string& raw : SplitTextLines(text, TLineBreaks::lbAny)) {
        std::string_view t = TrimControls(raw);
        Line line;
        line.raw = raw;
        if (t.size() >= 2 && t.front() == '[' && t.find(']') != std::string_view::npos) {
            Section s;
            // The name ends at the first ']' and is trimmed, so "[ Main ]" gives "Main".
            s.name = std::string(TrimControls(t.substr(1, t.find(']') - 1)));
            s.hasHeader = true;
            sections_.push_back(std::move(s));
            continue;
        }
        if (!t.empty() && t.front() != ';' && t.front() != '#') {
            size_t eq = t.find('=');
            // A line that starts with '=' has no key and stays a raw line. Only the first '='
            // splits, so "a=b=c" gives key "a" and value "b=c".
            if (eq != std::string_view::npos && eq > 0) {
                line.isPair = true;
                line.key = std::string(TrimControls(t.substr(0, eq)));
                line.value = std::string(TrimControls(t.substr(eq + 1)));
            }
        }
        sections_.back().lines.push_back(std::move(line));
    }
}

std::string TMemIniFile::GetText() const {
    std::string out;
    for (const Section& s : sections_) {
        if (s.hasHeader) out += "[" + s.name + "]" + eol_;
        // Pairs are built anew from key and value, which is how a changed value reaches the
        // output; "a = 1" therefore comes out as "a=1". Other lines are written from raw.
        for (const Line& l : s.lines) out += (l.isPair ? l.key + "=" + l.value : l.raw) + eol_;
    }
    return out;
}

// The search goes on into later sections of the same name when an earlier one lacks the key. The
// pointer refers into sections_, so it must not be kept across a change.
const TMemIniFile::Line* TMemIniFile::FindPair(std::string_view section, std::string_view key) const {
    for (const Section& s : sections_) {
        if (!s.hasHeader || !SameTextAscii(s.name, section)) continue;
        for (const Line& l : s.lines)
            if (l.isPair && SameTextAscii(l.key, key)) return &l;
    }
    return nullptr;
}

TMemIniFile::Section* TMemIniFile::FindSection(std::string_view section) {
    for (Section& s : sections_)
        if (s.hasHeader && SameTextAscii(s.name, section)) return &s;
    return nullptr;
}

bool TMemIniFile::SectionExists(std::string_view section) const {
    for (const Section& s : sections_)
        if (s.hasHeader && SameTextAscii(s.name, section)) return true;
    return false;
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindPair(section, key) != nullptr;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const {
    const Line* l = FindPair(section, key);
    return l ? l->value : def;
}

int32_t TMemIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
    const Line* l = FindPair(section, key);
    return l ? StrToIntDef(l->value, def) : def;
}

int64_t TMemIniFile::ReadInt64(std::string_view section, std::string_view key, int64_t def) const {
    const Line* l = FindPair(section, key);
    return l ? StrToInt64Def(l->value, def) : def;
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    const Line* l = FindPair(section, key);
    if (!l) return def;
    const std::string& v = l->value;
    int64_t n = 0;
    // Numbers are tried first, so "2" and "-1" are true and "00" is false; the words are compared
    // only when the text is no integer.
    if (TryStrToInt64(v, n)) return n != 0;
    if (SameTextAscii(v, "true") || SameTextAscii(v, "yes") || SameTextAscii(v, "on")) return true;
    if (SameTextAscii(v, "false") || SameTextAscii(v, "no") || SameTextAscii(v, "off")) return false;
    return def;
}

std::vector<std::string> TMemIniFile::ReadSections() const {
    std::vector<std::string> out;
    for (const Section& s : sections_) {
        if (!s.hasHeader) continue;
        bool seen = false;
        for (const auto& n : out)
            if (SameTextAscii(n, s.name)) seen = true;
        // The first spelling is kept: "[Main]" followed by "[MAIN]" gives just "Main".
        if (!seen) out.push_back(s.name);
    }
    return out;
}

// Merges the keys of the sections with this name, naming a repeated key once, in the spelling that
// comes first.
std::vector<std::string> TMemIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> out;
    for (const Section& s : sections_) {
        if (!s.hasHeader || !SameTextAscii(s.name, section)) continue;
        for (const Line& l : s.lines) {
            if (!l.isPair) continue;
            bool seen = false;
            for (const auto& k : out)
                if (SameTextAscii(k, l.key)) seen = true;
            if (!seen) out.push_back(l.key);
        }
    }
    return out;
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Looks through the sections in the same order as FindPair, so the pair changed is the one a
    // read returns. Only when none has the key is a pair added, to the first section of that name.
    for (Section& s : sections_) {
        if (!s.hasHeader || !SameTextAscii(s.name, section)) continue;
        for (Line& l : s.lines) {
            if (l.isPair && SameTextAscii(l.key, key)) {
                l.value = std::string(value);
                return;
            }
        }
    }
    Section* s = FindSection(section);
    if (!s) {
        Section ns;
        ns.name = std::string(section);
        ns.hasHeader = true;
        sections_.push_back(std::move(ns));
        // Taken after push_back, which may move the sections and leave earlier pointers dangling.
        s = &sections_.back();
    }
    Line l;
    l.isPair = true;
    l.key = std::string(key);
    l.value = std::string(value);
    // After the section's last pair, so that blank lines and comments before the next
    // section stay where they are.
    auto pos = s->lines.end();
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it)
        if (it->isPair) pos = it + 1;
    if (pos == s->lines.end()) {
        pos = s->lines.begin();
        for (auto it = s->lines.begin(); it != s->lines.end(); ++it)
            if (!TrimControls(it->raw).empty()) pos = it + 1;
    }
    s->lines.insert(pos, std::move(l));
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
    WriteString(section, key, std::to_string(value));
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

// Removes repeated pairs as well; if a second one stayed, the next read would find its value
// instead of the default.
void TMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
    for (Section& s : sections_) {
        if (!s.hasHeader || !SameTextAscii(s.name, section)) continue;
        for (auto it = s.lines.begin(); it != s.lines.end();) {
            if (it->isPair && SameTextAscii(it->key, key))
                it = s.lines.erase(it);
            else
                ++it;
        }
    }
}

void TMemIniFile::EraseSection(std::string_view section) {
    for (auto it = sections_.begin(); it != sections_.end();) {
        // Testing hasHeader keeps the lines before the first header, even when the name asked for
        // is empty.
        if (it->hasHeader && SameTextAscii(it->name, section))
            it = sections_.erase(it);
        else
            ++it;
    }
}

void TMemIniFile::UpdateFile() const { SaveTextFileAtomic(path_, GetText()); }

}  // namespace morv
