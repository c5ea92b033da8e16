/*
 * Runs a panel command and turns a std::exception from it into an error box, so it does not escape
 * into Qt's event loop.
 */
#include "SidePanelFrame.h"

#include "MorvApplication.h"
#include "PromptService.h"
#include "QtText.h"

namespace morv {

void TSidePanelFrame::Guarded(QWidget* owner, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        Prompts().MessageBox(owner, AppTitle(), TMorvApplication::ErrorText(e.what()), TMsgDlgType::mtError, mbOK);
    }
}

}  // namespace morv
