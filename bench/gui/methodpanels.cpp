// Method panels of the window, offscreen: loading and clearing a 500-method list of mixed
// kinds, peak memory, and one keystroke in a Replace field among 500 panels.
// Usage: bench_methodpanels   (run with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QLineEdit>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

#include "BenchGui.h"
#include "MainU.h"
#include "MethodHeaderFrameU.h"
#include "MethodList.h"
#include "PromptService.h"
#include "StuffPaths.h"
#include "lang.h"
#include "uConfig.h"

using namespace morv;
using namespace morvbench;

int main(int argc, char** argv) {
    // The final 0 keeps a platform already set in the environment. This must come before
    // QApplication is constructed, because that is when Qt picks its platform plugin.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path dir = BenchHome("panels");
    QApplication app(argc, argv);
    TNoPrompts prompts;
    SetPromptService(&prompts);
    ClearDataFolderCache();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the configuration is loaded.
    std::ofstream(dir / "data/Quorbel/Morvane 4/Data/config.json") << R"({"language": "en", "program.analytics": "false"})";
    Config().RestoreDefaults();
    Config().Load();
    TLang::SetLanguage("en");

    const char* kinds[] = {R"({"methodname": "replace", "replace": "a", "replacewith": "b"})",
                           R"({"methodname": "add", "add": "_x", "position": "1"})",
                           R"({"methodname": "remove", "removetype": "pattern", "pattern": "z"})",
                           R"({"methodname": "newcase", "newcasetype": "title"})",
                           R"({"methodname": "renumber", "newnumber": 3})",
                           R"({"methodname": "trim", "characters": " "})",
                           R"({"methodname": "swap", "separator": "-"})",
                           R"({"methodname": "move", "movefrom": "1", "movecount": "2", "moveto": "4"})",
                           R"({"methodname": "newname", "mask": "<Name>"})",
                           R"({"methodname": "timestamp", "change": "now"})"};
    const std::string file = (dir / "mixed.morv").string();
    {
        std::ofstream out(file);
        out << "{\"type\": \"preset\", \"methods\": [";
        // Index i % 10 walks the ten kinds in order, so each kind occurs 50 times and entry 0 is a
        // replace method, which the keystroke test relies on.
        for (int i = 0; i < 500; ++i) out << (i ? ", " : "") << kinds[i % 10];
        out << "]}";
    }

    TMorvMain w;
    w.resize(1180, 720);
    w.show();
    QApplication::processEvents();

    const double cpu0 = CpuMs();
    const auto t0 = Clock::now();
    w.LoadMethodList(file, false);
    // Events posted by the load, such as layout and painting, are handled inside the timed span so
    // that their cost counts.
    QApplication::processEvents();
    const auto t1 = Clock::now();
    const double cpu1 = CpuMs();

    // A keystroke in the first Replace field: written into the method and titled.
    TMethodUI* replace = (*w.MethodPanels)[0];
    // The lookup goes by Qt object name, so renaming the field in the Replace frame breaks this
    // test.
    auto* edit = replace->Frame->findChild<QLineEdit*>("edtReplace");
    const int rounds = 200;
    const auto k0 = Clock::now();
    // Two alternating texts make each call a real change, since QLineEdit emits no textChanged
    // when the text stays the same.
    for (int i = 0; i < rounds; ++i) edit->setText(QString::fromLatin1(i % 2 ? "ab" : "abc"));
    const auto k1 = Clock::now();
    // Round 199 is odd and leaves "ab" in the field. The search also matches ": abc", so either
    // text in the title counts.
    const bool titled = replace->Header->Title.find(": ab") != std::string::npos;

    const double cpu2 = CpuMs();
    const auto c0 = Clock::now();
    w.ClearMethodList();
    QApplication::processEvents();
    const auto c1 = Clock::now();
    const double cpu3 = CpuMs();

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("load 500 methods: %.1f ms, processor %.1f ms (limit 1000)\n", Ms(t0, t1), cpu1 - cpu0);
    std::printf("clear 500 methods: %.1f ms, processor %.1f ms (limit 200)\n", Ms(c0, c1), cpu3 - cpu2);
    std::printf("keystroke in a Replace field: %.3f ms (limit 1), titled: %s\n", Ms(k0, k1) / rounds,
                titled ? "yes" : "no");
    // On Linux ru_maxrss is in kilobytes and is a high-water mark, so reading it after the clear
    // still includes the 500 loaded panels.
    std::printf("peak memory: %.1f MB (limit 150)\n", ru.ru_maxrss / 1024.0);
    SetPromptService(nullptr);
    w.close();
    std::filesystem::remove_all(dir);
    return 0;
}
