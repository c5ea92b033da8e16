/*
 * Holds the commands behind the palette and answers its searches, key presses and shortcut
 * settings. Commands are gathered first, then FinishBuild fills the recent list and sorts; the
 * lookups walk Commands from the front, so that order decides which of several matches wins.
 * Recent holds bare pointers into Commands, so a command must not be destroyed while it is listed
 * there. Name is the stable key for everything stored, while GetCaption supplies the text shown
 * and searched.
 */
#include "CommandPalette.h"

#include <algorithm>

#include "StuffPositions.h"
#include "Utf8.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

void RemoveAll(std::string& s, const std::string& what) {
    // The search resumes where the text was cut, so a match that begins there through the joining
    // is found as well.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string TRecentMethodListCommand::GetCaption() const {
    const std::vector<std::string>& recent = Config().MethodsRecent;
    // Checked on each call because the configured list can be shorter than the index; an empty
    // caption keeps the command out of the filtered list.
    if (Index < 0 || static_cast<size_t>(Index) >= recent.size()) return {};
    const std::string file = FileNamePart(recent[static_cast<size_t>(Index)]);
    if (file.empty()) return {};
    return LoadCaption + " > " + lang::txtrecent() + " > " + file;
}

std::string TCommandPalette::MakeName(const std::string& prefix, const std::string& caption) {
    std::string name = prefix.empty() ? caption : prefix + " > " + caption;
    RemoveAll(name, "&");
    // Must come before the two-dot pass, which would turn "Open..." into "Open." instead of
    // "Open".
    RemoveAll(name, "...");
    RemoveAll(name, "..");
    return name;
}

TControlCommand* TCommandPalette::AddControlCommand(const std::string& prefix, const std::string& caption,
                                                    std::function<void()> handler, uint16_t shortcut) {
    // Leaves out separators, placeholder entries and anything that could not be run.
    if (caption.empty() || caption == "-" || caption == lang::txtmore() || caption == "..." || !handler)
        return nullptr;
    auto command = std::make_unique<TControlCommand>();
    command->Name = MakeName(prefix, caption);
    command->OnClick = std::move(handler);
    command->Shortcut = shortcut;
    command->DefaultShortcut = shortcut;
    // Taken before the move; the object stays at the same address, so the caller can go on filling
    // in its owner and context.
    TControlCommand* raw = command.get();
    Commands.push_back(std::move(command));
    return raw;
}

void TCommandPalette::FinishBuild(const std::vector<std::string>& recentNames) {
    LoadRecent(recentNames);
    Sort();
}

// Appends without clearing Recent first, and names that match no command are dropped silently.
void TCommandPalette::LoadRecent(const std::vector<std::string>& names) {
    for (const auto& c : Commands)
        if (std::find(names.begin(), names.end(), c->Name) != names.end()) Recent.push_back(c.get());
}

void TCommandPalette::Sort() {
    std::vector<std::pair<std::string, std::unique_ptr<TCommand>>> keyed;
    keyed.reserve(Commands.size());
    for (auto& c : Commands) {
        std::string key = Utf8LowerCase(c->Name);
        keyed.emplace_back(std::move(key), std::move(c));
    }
    // Keys are lower-cased once beforehand rather than in every comparison. Only the unique_ptrs
    // change places, so the pointers in Recent stay valid.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Commands.clear();
    for (auto& [key, c] : keyed) Commands.push_back(std::move(c));
}

std::vector<std::string> TCommandPalette::SaveRecent() const {
    std::vector<std::string> names;
    for (const TCommand* c : Recent) names.push_back(c->Name);
    return names;
}

void TCommandPalette::ApplyShortcuts(const std::optional<TJSON>& stored) {
    if (!stored) return;
    for (const auto& c : Commands) {
        // Starts from the default, so a missing or unusable entry, such as 70000 or a string,
        // resets the command. A stored value that is no object resets all of them.
        c->Shortcut = c->DefaultShortcut;
        if (stored->is_object()) {
            const auto it = stored->find(c->Name);
            if (it != stored->end() && it->is_number_integer()) {
                const int64_t v = it->get<int64_t>();
                if (v >= 0 && v <= 0xFFFF) c->Shortcut = static_cast<uint16_t>(v);
            }
        }
        if (auto* control = dynamic_cast<TControlCommand*>(c.get()); control && control->OnShortcutApplied)
            control->OnShortcutApplied(control->Shortcut);
    }
}

void TCommandPalette::SaveShortcuts(std::optional<TJSON>& stored) const {
    if (!stored || !stored->is_object()) stored = TJSON::object();
    for (const auto& c : Commands) {
        // Entries at their default are erased, so a later change of the default still reaches the
        // user.
        if (c->Shortcut == c->DefaultShortcut) stored->erase(c->Name);
        else (*stored)[c->Name] = c->Shortcut;
    }
}

TCommand* TCommandPalette::FindByCaption(const std::string& text) const {
    for (const auto& c : Commands)
        if (c->GetCaption() == text) return c.get();
    return nullptr;
}

void TCommandPalette::NoteUse(TCommand* command) {
    if (!command) return;
    const auto it = std::find(Recent.begin(), Recent.end(), command);
    // Removed before reinserting so that no command appears twice: using C with A, B, C listed
    // gives C, A, B.
    if (it != Recent.end()) Recent.erase(it);
    Recent.insert(Recent.begin(), command);
    while (Recent.size() > kRecentCount) Recent.pop_back();
}

std::vector<TPaletteLine> TCommandPalette::Filter(const std::string& text) const {
    std::vector<TPaletteLine> lines;
    const std::string filter = Utf8LowerCase(text);
    // These commands appear again in the full list below the separator.
    if (filter.empty() && !Recent.empty()) {
        for (TCommand* c : Recent) lines.push_back({c->GetCaption(), c});
        lines.push_back({kSeparatorLine, nullptr});
    }
    for (const auto& c : Commands) {
        std::string caption = c->GetCaption();
        if (caption.empty() || !IsFuzzyMatch(Utf8LowerCase(caption), filter)) continue;
        lines.push_back({std::move(caption), c.get()});
    }
    return lines;
}

TCommand* TCommandPalette::FindByShortcut(uint16_t code, const std::function<bool(const void*)>& hasFocus) const {
    // Zero means no shortcut; without this check it would match the first command that has none.
    if (code == 0) return nullptr;
    for (const auto& c : Commands) {
        if (c->Shortcut != code) continue;
        // A command bound to a control is skipped when hasFocus is empty, and the search goes on,
        // so a later command with the same code can still answer.
        if (c->Context && !(hasFocus && hasFocus(c->Context))) continue;
        return c.get();
    }
    return nullptr;
}

}  // namespace morv
