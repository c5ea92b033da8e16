#pragma once
// The command palette: every command of the main window by name, searched from one edit.
// Here: the edit with its resting state, its hint and the stored recent commands.
#include <cstdint>
#include <string>
#include <vector>

class QLineEdit;

namespace morv {

class TCommandPalette {
public:
    explicit TCommandPalette(QLineEdit* edit);
    QLineEdit* Edit() const { return edit_; }
    // Applies the shortcuts stored in the settings ("keyboard.shortcuts").
    void ApplyShortcuts();
    // The edit shown, emptied and not focused.
    void SetRestingState();
    void SetHintText(const std::string& text);
    // The recent commands into the settings ("commandpalette.recent").
    void SaveRecent();
    std::vector<std::string> Recent;

private:
    QLineEdit* edit_;
};

}  // namespace morv
