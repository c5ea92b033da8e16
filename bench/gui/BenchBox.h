#pragma once
// The throwaway home, data and runtime folders a window benchmark runs in, with a
// config.json that needs no first-use dialog and allows large lists.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace morvbench {

// Makes the folders below a new /tmp folder named after the prefix, points the
// environment at them (offscreen platform) and returns the folder.
inline std::string MakeWindowBox(const char* prefix) {
    std::string tmpl = std::string("/tmp/") + prefix + ".XXXXXX";
    const std::string box = mkdtemp(tmpl.data());
    for (const char* d : {"/home", "/data", "/run"}) std::filesystem::create_directories(box + d);
    std::filesystem::permissions(box + "/run", std::filesystem::perms::owner_all);
    setenv("HOME", (box + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (box + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (box + "/run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::filesystem::create_directories(box + "/data/Quorbel/Morvane 4/Data");
    if (FILE* f = std::fopen((box + "/data/Quorbel/Morvane 4/Data/config.json").c_str(), "w")) {
        std::fputs("{\"language\": \"en\", \"program.analytics\": \"false\", \"main.list.limit\": 200000}", f);
        std::fclose(f);
    }
    return box;
}

}  // namespace morvbench
