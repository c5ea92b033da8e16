#include "FileAssociation.h"

#include "StuffPaths.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <pugixml.hpp>

extern char** environ;

namespace morv {

namespace {

bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A value of a desktop entry with its escapes (\s \n \t \r \\) resolved.
std::string UnescapeDesktopValue(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        char c = v[++i];
        switch (c) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default: out += '\\'; out += c; break;
        }
    }
    return out;
}

// The keys of the group [Desktop Entry] (no localized keys).
bool ReadDesktopEntry(const std::string& path, std::string& exec, std::string& mimeTypes) {
    std::string text;
    if (!ReadWholeFile(path, text)) return false;
    std::istringstream in(text);
    std::string line;
    bool inGroup = false;
    bool found = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            found = found || inGroup;
            continue;
        }
        if (!inGroup) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
        std::string value = UnescapeDesktopValue(Trim(line.substr(eq + 1)));
        if (key == "Exec") exec = value;
        else if (key == "MimeType") mimeTypes = value;
    }
    return found;
}

bool ListsMimeType(const std::string& mimeTypes, const std::string& type) {
    std::istringstream in(mimeTypes);
    std::string entry;
    while (std::getline(in, entry, ';'))
        if (Trim(entry) == type) return true;
    return false;
}

bool MimePackageDeclaresType(const std::string& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return false;
    for (pugi::xml_node type : doc.child("mime-info").children("mime-type")) {
        if (std::string(type.attribute("type").value()) != kMorvMimeType) continue;
        for (pugi::xml_node glob : type.children("glob"))
            if (std::string(glob.attribute("pattern").value()) == kMorvFileGlob) return true;
    }
    return false;
}

bool PathExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

// --- TFileAssociation ------------------------------------------------------------------

TFileAssociation::TFileAssociation() : programPath_(GetProgramFilePath()) {}

TFileAssociation::TFileAssociation(std::string programPath) : programPath_(std::move(programPath)) {}

bool TFileAssociation::IsAssociated() const {
    if (programPath_.empty()) return false;
    if (!MimePackageDeclaresType(MimePackagePath())) return false;
    std::string exec, mimeTypes;
    if (!ReadDesktopEntry(DesktopEntryPath(), exec, mimeTypes)) return false;
    return ListsMimeType(mimeTypes, kMorvMimeType) && exec == ExecLine(programPath_);
}

std::string TFileAssociation::UserDataFolder() {
    return UserDataHome();
}

std::string TFileAssociation::MimePackagePath() {
    return UserDataFolder() + "mime/packages/morvane-morv.xml";
}

std::string TFileAssociation::DesktopEntryPath() {
    return UserDataFolder() + "applications/morvane-file.desktop";
}

std::string TFileAssociation::ExecLine(const std::string& programPath) {
    std::string line = "\"";
    for (char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') line += '\\';
        if (c == '%') line += '%';
        line += c;
    }
    return line + "\" %f";
}

std::string TFileAssociation::MimePackageText() {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"") + kMorvMimeType + "\">\n"
           "    <comment>Morvane method list</comment>\n"
           "    <glob pattern=\"" + kMorvFileGlob + "\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string TFileAssociation::DesktopEntryText(const std::string& programPath) {
    std::string exec;
    for (char c : ExecLine(programPath)) {
        if (c == '\\') exec += '\\';
        exec += c;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Morvane\n"
           "Exec=" + exec + "\n"
           "MimeType=" + kMorvMimeType + ";\n"
           "NoDisplay=true\n";
}

// --- Context menu ------------------------------------------------------------------------

std::vector<std::string> ContextMenuActionFiles() {
    const std::string base = TFileAssociation::UserDataFolder();
    return {base + "kio/servicemenus/morvane.desktop", base + "nautilus/scripts/Morvane"};
}

bool IsContextMenuActionRegistered() {
    for (const std::string& path : ContextMenuActionFiles())
        if (PathExists(path)) return true;
    return false;
}

// --- Starting the program ------------------------------------------------------------------

std::string GetProgramFilePath() {
    std::string buf(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return std::string();
    buf.resize(static_cast<size_t>(n));
    return buf;
}

bool StartProgramDetached(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return false;
    std::vector<std::string> args;
    args.reserve(arguments.size() + 1);
    args.push_back(program);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool RunProgramWithSwitch(const std::string& switchName) {
    return StartProgramDetached(GetProgramFilePath(), {switchName});
}

}  // namespace morv
