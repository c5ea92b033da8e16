#pragma once
// The command palette's model: every command of the main window by its path-like name
// ("List > Remove special > Remove unmarked items"), with its keyboard shortcut, the five
// commands used last, the filter of the search box and the lookup of a pressed key. No
// widgets: the main window gathers the commands (MainCommandsU) and shows the list.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JsonUtil.h"

namespace morv {

class TCommand {
public:
    virtual ~TCommand() = default;
    // The path, parts joined by " > ", without "&", "..." and "..". The key in
    // "keyboard.shortcuts" and "commandpalette.recent".
    std::string Name;
    uint16_t Shortcut = 0;
    uint16_t DefaultShortcut = 0;
    // When set, the shortcut works only while this control has the focus.
    const void* Context = nullptr;

    // The text shown in the palette.
    virtual std::string GetCaption() const { return Name; }
    virtual void Execute() = 0;
};

// A command of a menu item or control, run through the command's one action.
class TControlCommand : public TCommand {
public:
    enum class TOwnerKind { okNone, okMenuItem, okControl };
    const void* Owner = nullptr;  // that action (a menu item's, or the one a button follows)
    TOwnerKind OwnerKind = TOwnerKind::okNone;
    std::function<void()> OnClick;
    // Shows the shortcut on the owner (the action's key, a control's hint).
    std::function<void(uint16_t)> OnShortcutApplied;

    void Execute() override {
        if (OnClick) OnClick();
    }
};

// Loads one of the recently used method-list files ("methods.recent").
class TRecentMethodListCommand : public TCommand {
public:
    int32_t Index = 0;
    // The caption of the method list's load button.
    std::string LoadCaption;
    std::function<void(TRecentMethodListCommand&)> OnExecute;

    // Empty when the index is outside the recent list or its entry has no file name; else
    // the load caption, " > ", "Recent", " > " and the entry's file name.
    std::string GetCaption() const override;
    void Execute() override {
        if (OnExecute) OnExecute(*this);
    }
};

// One line of the palette's list: its text and the command it runs (none for the "--"
// separator).
struct TPaletteLine {
    std::string Caption;
    TCommand* Command = nullptr;
};

class TCommandPalette {
public:
    static constexpr size_t kRecentCount = 5;
    static constexpr const char* kSeparatorLine = "--";

    std::vector<std::unique_ptr<TCommand>> Commands;
    // Up to five commands, most recent first (not owned).
    std::vector<TCommand*> Recent;

    // The name rule: the caption, or prefix + " > " + caption; then every "&", every
    // "..." and every ".." removed.
    static std::string MakeName(const std::string& prefix, const std::string& caption);
    // Adds a control command unless the caption is empty, "-", "More" (current language),
    // "..." or the handler is empty; its default shortcut is the given one. Null when left out.
    TControlCommand* AddControlCommand(const std::string& prefix, const std::string& caption,
                                       std::function<void()> handler, uint16_t shortcut = 0);
    void Add(std::unique_ptr<TCommand> command) { Commands.push_back(std::move(command)); }

    // After gathering: the recent commands, then the sort by name (ignoring case).
    void FinishBuild(const std::vector<std::string>& recentNames);
    // Every command whose name is among the names, in gathering order (neither the stored
    // order nor the limit of five is applied here).
    void LoadRecent(const std::vector<std::string>& names);
    // Sorted by name without regard to case; equal names keep their gathering order.
    void Sort();
    std::vector<std::string> SaveRecent() const;

    // Nothing when the object is absent. Otherwise each command takes the stored code under
    // its name, else its default; a stored value that is no integer in 0-65535 counts as
    // missing. Each owner shows its command's shortcut.
    void ApplyShortcuts(const std::optional<TJSON>& stored);
    // Creates the object when absent; removes the entry of a command at its default, stores
    // the others. Entries of names no command has are kept.
    void SaveShortcuts(std::optional<TJSON>& stored) const;

    // The first command in sorted order whose caption is the text exactly.
    TCommand* FindByCaption(const std::string& text) const;
    // Moves the command to the front of Recent, inserting it when new (then five at most).
    void NoteUse(TCommand* command);

    // The list for a filter text: with an empty filter the recent commands and "--" first;
    // then every command with a caption the filter is a subsequence of (both lower-cased,
    // compared byte by byte), in sorted order.
    std::vector<TPaletteLine> Filter(const std::string& text) const;
    // The first command in sorted order with this shortcut whose context is none or has the
    // focus (asked through hasFocus).
    TCommand* FindByShortcut(uint16_t code, const std::function<bool(const void*)>& hasFocus) const;
};

}  // namespace morv
