/*
 * Ties a file type to this program on a freedesktop.org desktop, names file types, and starts
 * other programs. Associate writes a MIME package and a desktop entry below the user's data folder
 * and then runs the desktop's tools over them; IsAssociated reads the two files back. Apart from
 * that, MimeTypeName finds the comment of an extension's type in tables that are kept for the
 * process and guarded by a mutex. Desktop tools are waited for up to a time limit, while
 * StartProgramDetached returns as soon as the child runs.
 */
#include "FileAssociation.h"

#include "JsonUtil.h"
#include "PlatformUtils.h"
#include "StuffPaths.h"
#include "Utf8.h"

#include <spawn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>

#include <pugixml.hpp>

// POSIX leaves this declaration to the program; both spawn calls below pass it on, so a child gets
// this process's environment.
extern char** environ;

namespace morv {

namespace {

// An XML file read through the platform layer.
bool LoadXmlFile(pugi::xml_document& doc, const std::string& path) {
    std::string text;
    // load_buffer parses a copy of its own, so the document stays usable after `text` is gone.
    return TPlatformUtils::ReadWholeFile(path, text) && doc.load_buffer(text.data(), text.size());
}

// Desktop-entry lines and values lose blanks, tabs and a CR at both ends.
std::string Trim(std::string_view s) { return std::string(TrimChars(s, " \t\r")); }

// A value of a desktop entry with its escapes (\s \n \t \r \\) resolved.
std::string UnescapeDesktopValue(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept. An unknown escape such as
        // \; keeps its backslash too, through the default case.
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
    if (!TPlatformUtils::ReadWholeFile(path, text)) return false;
    bool inGroup = false;
    bool found = false;
    for (std::string line : SplitTextLines(text, TLineBreaks::lbLf)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Other groups, such as those of desktop actions, can have an Exec of their own, so
            // keys count only inside this one.
            inGroup = line == "[Desktop Entry]";
            found = found || inGroup;
            continue;
        }
        if (!inGroup) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
        // Trimming comes before the escapes are resolved, so a blank written as \s at the end of a
        // value survives.
        std::string value = UnescapeDesktopValue(Trim(line.substr(eq + 1)));
        if (key == "Exec") exec = value;
        else if (key == "MimeType") mimeTypes = value;
    }
    // True means that the group was there; `exec` and `mimeTypes` keep the caller's values when
    // their keys are absent.
    return found;
}

// Whole entries are compared, since a plain search would also find the type inside a longer name.
// The empty piece from doubled separators matches no real type.
bool ListsMimeType(const std::string& mimeTypes, const std::string& type) {
    std::istringstream in(mimeTypes);
    std::string entry;
    while (std::getline(in, entry, ';'))
        if (Trim(entry) == type) return true;
    return false;
}

// The type and the glob must stand in the same mime-type element. A missing element gives
// pugixml's empty node, whose loops run zero times, so a foreign document simply answers false.
bool MimePackageDeclaresType(const std::string& path) {
    pugi::xml_document doc;
    if (!LoadXmlFile(doc, path)) return false;
    for (pugi::xml_node type : doc.child("mime-info").children("mime-type")) {
        if (std::string(type.attribute("type").value()) != kMorvMimeType) continue;
        for (pugi::xml_node glob : type.children("glob"))
            if (std::string(glob.attribute("pattern").value()) == kMorvFileGlob) return true;
    }
    return false;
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
    // ReadDesktopEntry has already undone the file's escaping, so the value is compared with
    // ExecLine and not with the text from DesktopEntryText. An entry written for a program at
    // another path does not count. Which program is the default is not looked at.
    return ListsMimeType(mimeTypes, kMorvMimeType) && exec == ExecLine(programPath_);
}

void TFileAssociation::Associate() const {
    // Both files must be in place before the tools run, because the tools build their caches from
    // them and xdg-mime is given the entry by name.
    for (const auto& [path, text] : {std::pair{MimePackagePath(), MimePackageText()},
                                     std::pair{DesktopEntryPath(), DesktopEntryText(programPath_)}}) {
        const size_t slash = path.rfind('/');
        ForceDirectories(path.substr(0, slash));
        SaveTextFileAtomic(path, text);
    }
    const std::string data = UserDataFolder();
    // The tools' results are not used: with a tool absent the two files still stand, and
    // IsAssociated looks only at them.
    RunDesktopTool({"update-mime-database", data + "mime"});
    RunDesktopTool({"update-desktop-database", data + "applications"});
    RunDesktopTool({"xdg-mime", "default", DesktopEntryName(), kMorvMimeType});
}

void TFileAssociation::Unassociate() const {
    for (const std::string& path : {MimePackagePath(), DesktopEntryPath()}) {
        // A file that is already gone is no failure, so the call can be repeated.
        if (!TPlatformUtils::DeleteFile(path) && errno != ENOENT)
            throw Exception("Could not delete \"" + path + "\": " + std::strerror(errno));
    }
    // The default that names the deleted entry goes too.
    const std::string apps = MimeAppsListPath();
    if (TPlatformUtils::FileExists(apps)) {
        const std::string text = LoadTextFile(apps);
        const std::string changed = WithoutDesktopEntry(text, kMorvMimeType, DesktopEntryName());
        // The list belongs to the whole desktop, so it is rewritten only when a line really
        // changed.
        if (changed != text) SaveTextFileAtomic(apps, changed);
    }
    const std::string data = UserDataFolder();
    RunDesktopTool({"update-mime-database", data + "mime"});
    RunDesktopTool({"update-desktop-database", data + "applications"});
}

std::string TFileAssociation::MimeAppsListPath() { return UserConfigHome() + "mimeapps.list"; }

// Goes through the text line by line and copies what it does not have to change. For the type x/y
// and the entry m.desktop, the line x/y=a.desktop;m.desktop; becomes x/y=a.desktop; and the line
// x/y=m.desktop; is dropped whole.
std::string TFileAssociation::WithoutDesktopEntry(const std::string& text, const std::string& mimeType,
                                                  const std::string& entry) {
    // Blanks and tabs go at the start, and a CR too at the end.
    auto trim = [](std::string_view v) { return TrimRightChars(TrimLeftChars(v, " \t"), " \t\r"); };
    std::string out;
    bool inAppGroup = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool lastLine = end == std::string::npos;
        if (lastLine) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        const std::string_view bare = trim(line);
        std::string kept(line);
        bool drop = false;
        if (!bare.empty() && bare.front() == '[') {
            // Any other group heading switches this off, so a [Removed Associations] group keeps
            // its lines.
            inAppGroup = bare == "[Default Applications]" || bare == "[Added Associations]";
        } else if (inAppGroup) {
            const size_t eq = line.find('=');
            if (eq != std::string_view::npos && trim(line.substr(0, eq)) == mimeType) {
                const std::string_view value = trim(line.substr(eq + 1));
                std::string apps;
                bool removed = false;
                size_t from = 0;
                // The bound includes size() so that the piece after the last ';' is seen too. It
                // is empty when the value ends in ';' and is skipped; `from` then becomes size() +
                // 1 and ends the loop.
                while (from <= value.size()) {
                    size_t semi = value.find(';', from);
                    if (semi == std::string_view::npos) semi = value.size();
                    const std::string_view app = trim(value.substr(from, semi - from));
                    if (app == entry) removed = true;
                    else if (!app.empty()) apps.append(app).push_back(';');
                    from = semi + 1;
                }
                // Without a match `kept` remains the line as it was, with its own blanks and
                // separators.
                if (removed) {
                    drop = apps.empty();
                    kept = std::string(line.substr(0, eq + 1)) + apps;
                }
            }
        }
        if (!drop) {
            out += kept;
            // A last line without a line feed stays without one.
            if (!lastLine) out += '\n';
        }
        start = end + 1;
    }
    return out;
}

// The result ends in '/': the paths here append names to it directly, and MimeDataFolders takes
// that last character off.
std::string TFileAssociation::UserDataFolder() {
    return UserDataHome();
}

std::string TFileAssociation::MimePackagePath() {
    return UserDataFolder() + "mime/packages/morvane-morv.xml";
}

// This name is the entry's file name, the argument to xdg-mime and the text looked for in
// mimeapps.list, so all three must come from here.
std::string TFileAssociation::DesktopEntryName() { return "morvane-file.desktop"; }

std::string TFileAssociation::DesktopEntryPath() { return UserDataFolder() + "applications/" + DesktopEntryName(); }

// Quotes the path for an Exec key: a backslash goes before the characters that are special inside
// double quotes, and % is doubled because a single one starts a field code. The path /opt/a$b/50%
// gives "/opt/a\$b/50%%" %f, where the desktop puts the file in place of %f.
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

// The value needs a second escaping, as a desktop entry resolves backslashes before the command
// line is read. The \$ from ExecLine is stored as \\$, and UnescapeDesktopValue turns it back.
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

// --- Desktop type names (shared-mime-info) ----------------------------------------------

std::vector<std::string> MimeDataFolders() {
    std::vector<std::string> dirs;
    std::string home = UserDataHome();
    // Takes the trailing '/' off, since the readers below add "/mime/" to each folder.
    home.pop_back();
    // The order is the precedence: the user's folder comes before the system's.
    dirs.push_back(home);
    std::string list = TPlatformUtils::EnvironmentVariable("XDG_DATA_DIRS");
    if (list.empty()) list = "/usr/local/share:/usr/share";
    std::stringstream ss(list);
    std::string d;
    while (std::getline(ss, d, ':'))
        if (!d.empty()) dirs.push_back(d);
    return dirs;
}

namespace {

struct TGlobHit {
    // Below the weights that globs2 files use, so the first glob read for an extension replaces
    // it.
    int weight = -1;
    std::string mime;
};

// What was read from one list of folders.
struct TMimeTables {
    // Guards all the other fields; MimeTypeName holds it while it fills and searches the tables.
    std::mutex mutex;
    std::string folders;  // the list the tables are for, one folder a line
    bool loaded = false;
    std::unordered_map<std::string, TGlobHit> globs;    // lower-case extension -> best type
    std::unordered_map<std::string, std::string> comments;  // type -> comment
};

TMimeTables& MimeTables() {
    static TMimeTables tables;
    return tables;
}

// The simple "*.ext" globs of the globs2 files ("weight:type:glob[:flags]" lines).
void ReadGlobs(const std::vector<std::string>& dirs, std::unordered_map<std::string, TGlobHit>& globs) {
    // Earlier folders take precedence: read them last.
    for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) {
        std::string text;
        if (!TPlatformUtils::ReadWholeFile(*it + "/mime/globs2", text)) continue;
        for (const std::string& line : SplitTextLines(text, TLineBreaks::lbLf)) {
            if (line.empty() || line[0] == '#') continue;
            std::size_t a = line.find(':');
            std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
            if (b == std::string::npos) continue;
            std::string glob = line.substr(b + 1);
            std::size_t c = glob.find(':');
            if (c != std::string::npos) glob.erase(c);
            // At least one character must follow "*.", and further wildcards are refused below, so
            // the rest can serve as an exact key. Names with two parts, such as ".tar.gz", are
            // kept whole.
            if (glob.size() < 3 || glob[0] != '*' || glob[1] != '.') continue;
            if (glob.find_first_of("*?[", 2) != std::string::npos) continue;
            int weight = std::atoi(line.substr(0, a).c_str());
            auto& hit = globs[AsciiLowerCase(glob.substr(1))];
            // With >= the last of equal weights wins, which is why the folders are read backwards.
            // A higher weight wins wherever it was found.
            if (weight >= hit.weight) hit = TGlobHit{weight, line.substr(a + 1, b - a - 1)};
        }
    }
}

// The first comment without xml:lang of the type's file in the first folder that has one.
std::string ReadComment(const std::vector<std::string>& dirs, const std::string& mime) {
    std::string text;
    for (const auto& dir : dirs) {
        pugi::xml_document doc;
        if (!LoadXmlFile(doc, dir + "/mime/" + mime + ".xml")) continue;
        for (pugi::xml_node c : doc.document_element().children("comment")) {
            if (!c.attribute("xml:lang")) {
                text = c.text().as_string();
                break;
            }
        }
        // A file without a plain comment does not end the search; the next folder may have one.
        if (!text.empty()) break;
    }
    return text;
}

}  // namespace

// `ext` needs its leading dot, as the keys are stored with it; case does not matter. An extension
// without a glob gives an empty string.
std::string MimeTypeName(const std::string& ext, const std::vector<std::string>& folders) {
    TMimeTables& t = MimeTables();
    std::string key;
    for (const auto& d : folders) key += d + '\n';
    std::lock_guard<std::mutex> lock(t.mutex);
    // The tables serve one list of folders at a time. Another list empties and refills them, while
    // the same list is answered from memory without reading globs2 again.
    if (!t.loaded || key != t.folders) {
        t.loaded = true;
        t.folders = key;
        t.globs.clear();
        t.comments.clear();
        ReadGlobs(folders, t.globs);
    }
    auto hit = t.globs.find(AsciiLowerCase(ext));
    if (hit == t.globs.end()) return std::string();
    auto known = t.comments.find(hit->second.mime);
    // Comments are read when first asked for. An empty result is stored too, so a type without a
    // comment does not cost a search through the folders each time.
    if (known == t.comments.end())
        known = t.comments.emplace(hit->second.mime, ReadComment(folders, hit->second.mime)).first;
    return known->second;
}

std::string MimeTypeName(const std::string& ext) { return MimeTypeName(ext, MimeDataFolders()); }

// --- Context menu ------------------------------------------------------------------------

std::vector<std::string> ContextMenuActionFiles() {
    const std::string base = TFileAssociation::UserDataFolder();
    return {base + "kio/servicemenus/morvane.desktop", base + "nautilus/scripts/Morvane"};
}

bool IsContextMenuActionRegistered() {
    for (const std::string& path : ContextMenuActionFiles())
        if (TPlatformUtils::EntryExists(path)) return true;
    return false;
}

// --- Starting the program ------------------------------------------------------------------

std::string GetProgramFilePath() { return TPlatformUtils::ProgramFilePath(); }

// True tells only that the child was started, not how it ended. The program is taken as a path,
// without a search in PATH.
bool StartProgramDetached(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return false;
    std::vector<std::string> args;
    args.reserve(arguments.size() + 1);
    args.push_back(program);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers go into the strings of `args`, so that vector must be complete before this
    // loop; a later insertion could move the strings.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Someone has to wait for the child, or it would stay as a zombie after its end. The thread
    // takes pid by value because this function returns long before.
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

// Runs a tool and waits for it. True needs a normal exit with code 0; a signal, another code, a
// failed start or the time limit give false.
bool RunDesktopTool(const std::vector<std::string>& arguments, int timeoutMs) {
    if (arguments.empty()) return false;
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tool's output and error text go to /dev/null, so they do not mix with this program's
    // own.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Unlike StartProgramDetached this searches PATH, as the tools are given by bare name.
    const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // The steady clock keeps the limit right when the system time is set meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        const pid_t w = waitpid(pid, &status, WNOHANG);
        // WNOHANG gives 0 while the child still runs; the loop then looks again every 20 ms until
        // the limit.
        if (w == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (w < 0 && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= until) {
            kill(pid, SIGKILL);
            // Even a killed child must be collected; this wait is short, because SIGKILL cannot be
            // ignored.
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace morv
