#pragma once
// What the window benchmarks share: clock and processor times, and prompts that answer
// nothing.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "PromptService.h"

namespace morvbench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Processor time of the process so far (user and system), in ms: steadier than the clock
// on a loaded machine.
inline double CpuMs() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
}

// A throwaway home with the per-user data folder, named after the benchmark; HOME and
// XDG_DATA_HOME point into it.
inline std::filesystem::path BenchHome(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("morv_bench_" + name + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "data/Quorbel/Morvane 4/Data");
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    return dir;
}

// Answers nothing: the benchmarks ask no questions.
class TNoPrompts : public morv::TQtPromptService {
public:
    int MessageBox(QWidget*, const std::string&, const std::string&, morv::TMsgDlgType, unsigned) override {
        return morv::mrOK;
    }
    int ShowModal(QDialog&) override { return morv::mrCancel; }
};

}  // namespace morvbench
