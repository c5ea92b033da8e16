/*
 * Keeps the palette's edit in its resting state and carries the recent commands: they are copied
 * from the settings on construction and go back only through SaveRecent. The methods that touch
 * the edit do nothing when it is null.
 */
#include "CommandPalette.h"

#include <QLineEdit>

#include "lang.h"
#include "uConfig.h"

namespace morv {

TCommandPalette::TCommandPalette(QLineEdit* edit) : Recent(Config().CommandPaletteRecent), edit_(edit) {}

void TCommandPalette::ApplyShortcuts() {}

void TCommandPalette::SetRestingState() {
    if (!edit_) return;
    edit_->show();
    edit_->clear();
    edit_->clearFocus();
}

void TCommandPalette::SetHintText(const std::string& text) {
    if (!edit_) return;
    edit_->setToolTip(QString::fromStdString(text));
    edit_->setPlaceholderText(QString::fromStdString(lang::txtcommandpalettehinttext() + " (" + text + ")"));
}

void TCommandPalette::SaveRecent() { Config().CommandPaletteRecent = Recent; }

}  // namespace morv
