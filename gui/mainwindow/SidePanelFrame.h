#pragma once
// The base of the main window's side-panel frames: a frame that may show the current
// item, and the error display its commands share.
#include <QFrame>
#include <functional>
#include <string>

namespace morv {

class TRenInfo;

class TSidePanelFrame : public QFrame {
public:
    TSidePanelFrame(const QString& name, QWidget* parent) : QFrame(parent) { setObjectName(name); }
    // Nothing is selected: the frame shows its empty state.
    virtual void SetNoItem() {}
    // The current item of the window's view (null: none); frames that show no item ignore it.
    virtual void ShowItem(TRenInfo* item) { (void)item; }
    // The panel is about to be shown by its button.
    virtual void PrepareShow() {}
    // The item shown, for the check that it is still in the list (null when none).
    virtual TRenInfo* ShownItem() const { return nullptr; }

    // Runs a user command; an exception is shown as the application's error box.
    static void Guarded(QWidget* owner, const std::function<void()>& command);
};

}  // namespace morv
