#pragma once
// Helpers of the widget tests: prompts answered from a script, and a sandbox with its own
// home, data, runtime and program folders and fresh settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <array>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "DarkStyle.h"
#include "PromptService.h"
#include "StuffPaths.h"
#include "SystemTheme.h"
#include "TestUtil.h"
#include "lang.h"
#include "uConfig.h"
#include "windownloadfile.h"

namespace morvtest {

// The standard output of a shell command (the caller quotes its arguments).
inline std::string RunCommand(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

struct TPromptRecord {
    std::string Kind;  // "message", "input", "openfiles", "savefile", "folder", "modal", "url"
    std::string Title;
    std::string Text;
};

// Answers each prompt with the next scripted answer of its kind and records every prompt.
// A prompt with no answer waiting (or one of another kind) is noted in Unexpected and
// cancelled at once, so a test never hangs on it.
class TScriptedPrompts : public morv::TPromptService {
public:
    using TDialogAnswer = std::function<int(QDialog&)>;

    void AnswerMessage(int result) { Push({"message", result, {}, {}, {}}); }
    void AnswerInput(bool ok, std::string value) { Push({"input", ok ? 1 : 0, std::move(value), {}, {}}); }
    void AnswerFiles(std::vector<std::string> files) { Push({"openfiles", 0, {}, std::move(files), {}}); }
    void AnswerSaveFile(std::string file) { Push({"savefile", 0, std::move(file), {}, {}}); }
    void AnswerFolder(std::string folder) { Push({"folder", 0, std::move(folder), {}, {}}); }
    // The function acts on the dialog (it may click its buttons) and returns its result;
    // when it returns mrNone the dialog's own result is taken.
    void AnswerModal(TDialogAnswer answer) { Push({"modal", 0, {}, {}, std::move(answer)}); }

    // Called with the text of every message box before it is answered (what the user sees
    // behind it).
    std::function<void(const std::string&)> OnMessage;

    std::vector<TPromptRecord> Records;
    // The filters of the open-file dialogs, in order.
    std::vector<std::string> Filters;
    std::vector<std::string> Unexpected;
    std::vector<std::string> OpenedUrls;
    bool AllAnswered() const { return queue_.empty(); }
    std::vector<std::string> Texts(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& r : Records)
            if (r.Kind == kind) out.push_back(r.Text);
        return out;
    }

    int MessageBox(QWidget*, const std::string& title, const std::string& text, morv::TMsgDlgType,
                   unsigned) override {
        if (OnMessage) OnMessage(text);
        TAnswer a;
        if (!Take("message", title, text, a)) return morv::mrCancel;
        return a.Result;
    }
    bool InputBox(QWidget*, const std::string& caption, const std::string& prompt, std::string& value) override {
        TAnswer a;
        if (!Take("input", caption, prompt, a) || !a.Result) return false;
        value = a.Value;
        return true;
    }
    std::vector<std::string> OpenFiles(QWidget*, const morv::TFileDialogRequest& r) override {
        Filters.push_back(r.Filter);
        TAnswer a;
        if (!Take("openfiles", r.Title, r.InitialFolder, a)) return {};
        return a.Files;
    }
    std::string SaveFile(QWidget*, const morv::TFileDialogRequest& r) override {
        TAnswer a;
        if (!Take("savefile", r.Title, r.InitialFolder, a)) return {};
        return a.Value;
    }
    std::string SelectFolder(QWidget*, const std::string& title, const std::string& folder) override {
        TAnswer a;
        if (!Take("folder", title, folder, a)) return {};
        return a.Value;
    }
    int ShowModal(QDialog& dialog) override {
        TAnswer a;
        if (!Take("modal", dialog.objectName().toStdString(), dialog.windowTitle().toStdString(), a))
            return morv::mrCancel;
        dialog.show();
        QApplication::processEvents();
        int r = a.Dialog ? a.Dialog(dialog) : morv::mrNone;
        if (r == morv::mrNone) r = dialog.result() == QDialog::Rejected ? morv::mrCancel : dialog.result();
        if (dialog.isVisible()) dialog.hide();
        return r;
    }
    void OpenUrl(const std::string& url) override {
        Records.push_back({"url", "", url});
        OpenedUrls.push_back(url);
    }

private:
    struct TAnswer {
        std::string Kind;
        int Result = 0;
        std::string Value;
        std::vector<std::string> Files;
        TDialogAnswer Dialog;
    };
    void Push(TAnswer a) { queue_.push_back(std::move(a)); }
    bool Take(const std::string& kind, const std::string& title, const std::string& text, TAnswer& out) {
        Records.push_back({kind, title, text});
        if (queue_.empty() || queue_.front().Kind != kind) {
            Unexpected.push_back(kind + ": " + title + ": " + text);
            return false;
        }
        out = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }
    std::deque<TAnswer> queue_;
};

// The "Result: " lines of morvc's output (its header carries the time of the run).
inline std::string ResultLines(const std::string& output) {
    std::string out;
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        if (output.compare(start, 8, "Result: ") == 0) out.append(output, start, end - start).push_back('\n');
        start = end + 1;
    }
    return out;
}

// Own HOME, XDG folders and program folder (with the language catalogues), fresh settings,
// English texts, a light desktop and scripted prompts, for the life of the object.
class TGuiSandbox {
public:
    TGuiSandbox() {
        Home = Dir / "home";
        Data = Dir / "data";
        Run = Dir / "run";
        Program = Dir / "prog/";
        for (const std::string& d : {Home, Data, Run, Program}) std::filesystem::create_directories(d);
        ::chmod(Run.c_str(), 0700);
        std::filesystem::create_directory_symlink(std::string(MORV_BIN_DIR) + "/Lang", Program + "Lang");
        setenv("HOME", Home.c_str(), 1);
        setenv("XDG_DATA_HOME", Data.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", Run.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        morv::SetProgramFolderOverride(Program);
        morv::ClearDataFolderCache();
        morv::Config().RestoreDefaults();
        morv::TLang::SetLanguage("en");
        morv::SetSystemDarkThemeQuery([this] { return SystemDark; });
        morv::SetPreferredAppMode(morv::TPreferredAppMode::pamAllowDark);
        morv::SetPromptService(&Prompts);
        // No request leaves the machine; tests of the network parts opt in.
        morv::NetworkOptions() = morv::TNetworkOptions();
        morv::NetworkOptions().Offline = true;
    }
    ~TGuiSandbox() {
        std::vector<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parentWidget()) left.emplace_back(w);
        for (auto& w : left) delete w.data();
        morv::SetPromptService(nullptr);
        morv::NetworkOptions() = morv::TNetworkOptions();
        morv::SetSystemDarkThemeQuery({});
        morv::SetProgramFolderOverride("");
        morv::ClearDataFolderCache();
        morv::Config().RestoreDefaults();
        morv::TLang::SetLanguage("en");
    }
    TGuiSandbox(const TGuiSandbox&) = delete;
    TGuiSandbox& operator=(const TGuiSandbox&) = delete;

    // The per-user data folder, with a trailing '/'.
    std::string DataFolder() const { return Data + "/Quorbel/Morvane 4/Data/"; }
    std::string ConfigFile() const { return DataFolder() + "config.json"; }
    std::string MethodsFile() const { return DataFolder() + "methods.morv"; }
    void WriteConfig(const std::string& json) const { WriteFile(ConfigFile(), json); }
    // A config.json with the first choices made, so no first-use dialog comes.
    void WriteChosenConfig(const std::string& extraMembers = "") const {
        // Programs started by a test reach no outside service.
        WriteConfig("{\"language\": \"en\", \"program.analytics\": \"false\", "
                    "\"update.host\": \"127.0.0.1:1\", \"usagestatistics.host\": \"127.0.0.1:1\"" +
                    (extraMembers.empty() ? std::string() : ", " + extraMembers) + "}");
    }
    void WriteGlobalSettings(const std::string& text) const { WriteFile(Program + "globalsettings", text); }

    TempDir Dir;
    std::string Home, Data, Run, Program;
    bool SystemDark = false;
    TScriptedPrompts Prompts;
};

}  // namespace morvtest
