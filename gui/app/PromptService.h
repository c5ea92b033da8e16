#pragma once
// Every message box, question, input box, file or folder dialog, modal dialog and opened
// address of the windowed program goes through one prompt service, so tests can answer
// them in order and see what was asked.
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace morv {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Outcome of a dialog or message box: 1 confirmed, 2 cancelled.
enum TModalResult : int { mrNone = 0, mrOK = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// Buttons of a message box, combined.
enum TMsgDlgButtons : unsigned { mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8 };

struct TFileDialogRequest {
    std::string Title;
    std::string Filter;  // "Morvane files (*.morv)|*.morv|All files (*.*)|*.*"
    std::string InitialFolder;
    std::string FileName;
    std::string DefaultExt;  // ".morv"
    bool MultiSelect = false;
    bool OverwritePrompt = false;
};

class TPromptService {
public:
    virtual ~TPromptService() = default;
    // Returns the modal result of the button pressed (mrCancel when the box was closed).
    virtual int MessageBox(QWidget* parent, const std::string& title, const std::string& text, TMsgDlgType type,
                           unsigned buttons) = 0;
    // True on OK; value holds the default on entry and the text entered on OK.
    virtual bool InputBox(QWidget* parent, const std::string& caption, const std::string& prompt,
                          std::string& value) = 0;
    // The chosen files; empty when cancelled.
    virtual std::vector<std::string> OpenFiles(QWidget* parent, const TFileDialogRequest& request) = 0;
    // The chosen file; empty when cancelled.
    virtual std::string SaveFile(QWidget* parent, const TFileDialogRequest& request) = 0;
    // The chosen folder; empty when cancelled.
    virtual std::string SelectFolder(QWidget* parent, const std::string& title, const std::string& folder) = 0;
    // Shows a dialog modally and returns its modal result (mrOK, mrCancel, ...).
    virtual int ShowModal(QDialog& dialog) = 0;
    // Opens a web address or a local path with the desktop's default program.
    virtual void OpenUrl(const std::string& url) = 0;
};

// The service in use: the real dialogs unless a test set another.
TPromptService& Prompts();
// Uses another service (not owned); null goes back to the real dialogs.
void SetPromptService(TPromptService* service);

// The real dialogs of the toolkit.
class TQtPromptService : public TPromptService {
public:
    int MessageBox(QWidget* parent, const std::string& title, const std::string& text, TMsgDlgType type,
                   unsigned buttons) override;
    bool InputBox(QWidget* parent, const std::string& caption, const std::string& prompt,
                  std::string& value) override;
    std::vector<std::string> OpenFiles(QWidget* parent, const TFileDialogRequest& request) override;
    std::string SaveFile(QWidget* parent, const TFileDialogRequest& request) override;
    std::string SelectFolder(QWidget* parent, const std::string& title, const std::string& folder) override;
    int ShowModal(QDialog& dialog) override;
    void OpenUrl(const std::string& url) override;
};

// "Name (*.a)|*.a|All (*.*)|*.*" in the toolkit's form "Name (*.a);;All (*.*)".
std::string FilterToQt(const std::string& filter);

}  // namespace morv
