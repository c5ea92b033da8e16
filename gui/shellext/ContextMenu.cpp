/*
 * Carries selected paths from a file manager to the running window over a local stream socket, and
 * writes or removes the actions that start that trip. A sender joins the paths into one text,
 * frames it, writes the frame and waits for one answering byte; the receiver feeds incoming bytes
 * to the frame reader and takes the paths once the frame is done. Registration stores the program
 * path before it writes the actions. The Thunar file also holds the user's other actions, so it is
 * edited as XML instead of being replaced outright.
 */
#include "ContextMenu.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <pugixml.hpp>

#include "FileAssociation.h"
#include "InstanceLock.h"
#include "JsonUtil.h"
#include "StuffPaths.h"

namespace morv {

namespace {

constexpr const char* kThunarUniqueId = "morvane-add-to-morvane";

// Sends without blocking. The deadline covers the whole buffer but is checked only when a send
// moves nothing. False can come after part of the data has gone out, so the connection is of no
// further use then. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE
// that ends the process.
bool WriteAll(int fd, const char* data, size_t size, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // The result of poll is not needed: after a wake-up, a timeout or a signal the loop sends
        // again, and that send or the deadline check decides.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
    return true;
}

std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        // The shell takes everything between single quotes literally except the quote itself, so a
        // quote ends the string, adds an escaped quote and opens a new string: it's becomes
        // 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

}  // namespace

std::string BuildHandOverText(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& p : paths) {
        text += p;
        text += '\r';
    }
    // The zero byte counts in the string's size, and so in the frame's count: "/a" and "/b" give
    // 2+1+2+1+1 = 7 bytes, and an empty list still gives 1.
    text += '\0';
    return text;
}

std::string EncodeHandOverFrame(const std::string& text) {
    const auto n = static_cast<uint32_t>(text.size());
    std::string frame;
    frame.reserve(text.size() + 4);
    // Shifting makes the byte order independent of the machine: a count of 300 (0x12C) goes out as
    // 2C 01 00 00.
    for (int i = 0; i < 4; ++i) frame += static_cast<char>((n >> (8 * i)) & 0xFF);
    frame += text;
    return frame;
}

std::vector<std::string> SplitHandOverText(const char* data, uint32_t cbData) {
    std::vector<std::string> pieces;
    if (cbData < 1 || !data) return pieces;
    const char* end = static_cast<const char*>(std::memchr(data, '\0', cbData));
    const size_t length = end ? static_cast<size_t>(end - data) : cbData;
    size_t start = 0;
    while (start < length) {
        const void* cr = std::memchr(data + start, '\r', length - start);
        if (!cr) break;
        const size_t at = static_cast<size_t>(static_cast<const char*>(cr) - data);
        // Two carriage returns in a row give an empty piece, which is kept.
        pieces.emplace_back(data + start, at - start);
        start = at + 1;
    }
    return pieces;
}

// Resumes where the previous call stopped: header bytes gather until there are four, and the body
// then fills from what is left of the same call. After fsDone or fsTooLarge it takes nothing and
// returns 0. No state leads back to fsHeader, so each frame needs a new reader.
size_t THandOverFrameReader::Feed(const char* data, size_t size) {
    size_t used = 0;
    while (used < size && state_ == TState::fsHeader) {
        header_[headerRead_++] = static_cast<unsigned char>(data[used++]);
        if (headerRead_ == 4) {
            size_ = static_cast<uint32_t>(header_[0]) | (static_cast<uint32_t>(header_[1]) << 8) |
                    (static_cast<uint32_t>(header_[2]) << 16) | (static_cast<uint32_t>(header_[3]) << 24);
            // The limit is tested before any body byte is stored; a count of exactly
            // kMaxHandOverBytes still passes.
            if (size_ > kMaxHandOverBytes) state_ = TState::fsTooLarge;
            else if (size_ == 0) state_ = TState::fsDone;
            else {
                state_ = TState::fsBody;
                // The count is only the sender's claim, so at most 1 MiB is reserved ahead; a
                // larger body grows as its bytes arrive.
                body_.reserve(std::min<size_t>(size_, 1u << 20));
            }
        }
    }
    if (state_ == TState::fsBody && used < size) {
        // Never takes more than the body still lacks. With a count of 3 and 9 bytes fed to a new
        // reader, 4+3 = 7 are used and 2 stay with the caller.
        const size_t take = std::min(size - used, static_cast<size_t>(size_) - body_.size());
        body_.append(data + used, take);
        used += take;
        if (body_.size() == size_) state_ = TState::fsDone;
    }
    return used;
}

std::vector<std::string> THandOverFrameReader::Paths() const {
    if (state_ != TState::fsDone) return {};
    return SplitHandOverText(body_.data(), static_cast<uint32_t>(body_.size()));
}

std::string HandOverSocketPath(std::string& error) {
    const std::string folder = TInstanceLock::RuntimeFolder(error);
    if (folder.empty()) return std::string();
    return IncludeTrailingPathDelimiter(folder) + kMainWindowClass;
}

// The timeout applies to the write and again to the wait for the answer, so these two steps can
// take twice timeoutMs. The reason in error is set only for srFailed.
TSendResult SendHandOver(const std::string& socketPath, const std::string& text, int timeoutMs,
                         std::string& error) {
    sockaddr_un addr{};
    // A length equal to the size of sun_path is refused too, because the copy below includes the
    // terminating zero.
    if (socketPath.empty() || socketPath.size() >= sizeof(addr.sun_path)) {
        error = "The hand-over socket path is not usable.";
        return TSendResult::srFailed;
    }
    struct stat st {};
    // lstat does not follow links, so a symbolic link here fails the socket check below even if it
    // leads to a socket.
    if (::lstat(socketPath.c_str(), &st) != 0) return TSendResult::srNoListener;
    if (!S_ISSOCK(st.st_mode)) {
        error = "\"" + socketPath + "\" is not a socket.";
        return TSendResult::srFailed;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return TSendResult::srFailed;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        // Saved first, because close may change errno.
        const int e = errno;
        ::close(fd);
        // A socket file whose listener has ended refuses the connection, and the entry can vanish
        // after the lstat above. Both count as no listener, which tells the caller that starting
        // the program makes sense.
        if (e == ECONNREFUSED || e == ENOENT) return TSendResult::srNoListener;
        error = std::strerror(e);
        return TSendResult::srFailed;
    }
    // The peer must be this user's.
    ucred cred{};
    socklen_t len = sizeof(cred);
    // The kernel supplies these credentials, not the peer's own data. The check stands before the
    // write, so a mismatch ends the call with no path sent.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
        ::close(fd);
        error = "The hand-over socket belongs to another user.";
        return TSendResult::srFailed;
    }
    const std::string frame = EncodeHandOverFrame(text);
    if (!WriteAll(fd, frame.data(), frame.size(), timeoutMs)) {
        ::close(fd);
        error = "The window did not take the paths.";
        return TSendResult::srFailed;
    }
    pollfd p{fd, POLLIN, 0};
    char ack = 0;
    // A missing answer does not prove that the paths were lost: the window may have read them and
    // answered too late. Sending again after this failure could hand them over twice.
    const bool acked = ::poll(&p, 1, timeoutMs) == 1 && ::recv(fd, &ack, 1, 0) == 1 && ack == kHandOverAck;
    ::close(fd);
    if (!acked) {
        error = "The window did not confirm the paths.";
        return TSendResult::srFailed;
    }
    return TSendResult::srSent;
}

std::string ProgramPathStoreFile() { return UserDataHome() + "Quorbel/Morvane/path"; }

std::string ReadStoredProgramPath() {
    std::ifstream f(ProgramPathStoreFile(), std::ios::binary);
    if (!f) return std::string();
    std::string line;
    std::getline(f, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

bool WriteFileAtomic(const std::string& path, const std::string& contents, bool executable, std::string& error) {
    const size_t slash = path.rfind('/');
    // Neither a bare file name nor a file directly under "/" has a folder to create.
    if (slash != std::string::npos && slash > 0 && !ForceDirectories(path.substr(0, slash))) {
        error = "Could not create the folder of \"" + path + "\".";
        return false;
    }
    try {
        SaveTextFileAtomic(path, contents);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // The new contents are already in place here, so a failure leaves them there with the mode
    // unchanged.
    if (::chmod(path.c_str(), executable ? 0755 : 0644) != 0) {
        error = "Could not set the mode of \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string QuoteForExec(const std::string& path) {
    const std::string line = TFileAssociation::ExecLine(path);  // "<path>" %f
    // Cuts the blank and the %f, three characters, so that callers can add %F, which stands for
    // the whole selection. This depends on ExecLine ending in exactly that suffix.
    return line.substr(0, line.size() - 3);
}

std::string TContextMenu::ThunarActionsPath() {
    return UserConfigHome() + "Thunar/uca.xml";
}

std::string TContextMenu::NautilusScriptText(const std::string& helperPath) {
    // "$@" keeps each selected path one argument even when it holds blanks, and exec replaces the
    // shell, so the helper's exit status becomes the script's.
    return "#!/bin/sh\n# " + std::string(kContextMenuCaption) + "\nexec " + ShellQuote(helperPath) + " \"$@\"\n";
}

std::string TContextMenu::DolphinMenuText(const std::string& helperPath) {
    // Exec values escape their backslashes once more (desktop-entry string rules).
    std::string exec;
    for (char c : QuoteForExec(helperPath)) {
        if (c == '\\') exec += '\\';
        exec += c;
    }
    return std::string("[Desktop Entry]\nType=Service\nMimeType=all/all;\nActions=morvaneAdd;\n"
                       "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n\n[Desktop Action morvaneAdd]\nName=") +
           kContextMenuCaption + "\nExec=" + exec + " %F\n";
}

bool TContextMenu::RemoveThunarAction(std::string& xml) {
    pugi::xml_document doc;
    // The default flags of pugixml drop the declaration and comments; the added ones carry both
    // through to the saved text.
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_comments))
        return false;
    pugi::xml_node actions = doc.child("actions");
    if (!actions) return false;
    for (pugi::xml_node a = actions.child("action"); a;) {
        // The next entry is fetched first, because remove_child destroys the node. The loop goes
        // through to the end, so duplicates of our entry go as well.
        pugi::xml_node next = a.next_sibling("action");
        if (std::string(a.child_value("unique-id")) == kThunarUniqueId) actions.remove_child(a);
        a = next;
    }
    std::ostringstream out;
    doc.save(out, "  ");
    xml = out.str();
    return true;
}

bool TContextMenu::AddThunarAction(std::string& xml, const std::string& helperPath) {
    std::string text = xml.empty() ? std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions/>\n") : xml;
    // Works on a copy, so xml keeps its old text on failure. Removing first means a repeated
    // registration leaves one entry, placed last.
    if (!RemoveThunarAction(text)) return false;
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_comments);
    pugi::xml_node a = doc.child("actions").append_child("action");
    a.append_child("icon").text().set("");
    a.append_child("name").text().set(kContextMenuCaption);
    a.append_child("unique-id").text().set(kThunarUniqueId);
    a.append_child("command").text().set((QuoteForExec(helperPath) + " %F").c_str());
    a.append_child("description").text().set(kContextMenuHint);
    a.append_child("patterns").text().set("*");
    for (const char* kind : {"directories", "audio-files", "image-files", "other-files", "text-files", "video-files"})
        a.append_child(kind);
    std::ostringstream out;
    doc.save(out, "  ");
    xml = out.str();
    return true;
}

// Stops at the first failure and does not undo the files already written; a later successful call
// overwrites them.
bool TContextMenu::RegisterServer(const std::string& programPath, const std::string& helperPath, std::string& error) {
    if (!WriteFileAtomic(ProgramPathStoreFile(), programPath + "\n", false, error)) return false;
    const std::vector<std::string> files = ContextMenuActionFiles();  // Dolphin, Nautilus
    // The indexes rely on the order of ContextMenuActionFiles; a change there would put each text
    // into the other's file.
    if (!WriteFileAtomic(files[0], DolphinMenuText(helperPath), true, error)) return false;
    if (!WriteFileAtomic(files[1], NautilusScriptText(helperPath), true, error)) return false;
    std::string xml;
    {
        std::ifstream f(ThunarActionsPath(), std::ios::binary);
        if (f) {
            std::ostringstream ss;
            ss << f.rdbuf();
            xml = ss.str();
        }
    }
    if (!AddThunarAction(xml, helperPath)) {
        error = "\"" + ThunarActionsPath() + "\" is not a valid action file; it was left untouched.";
        return false;
    }
    return WriteFileAtomic(ThunarActionsPath(), xml, false, error);
}

// A failed delete does not stop the rest, and error keeps the latest reason. Files already gone
// count as deleted, so the call can be repeated. The program path store stays.
bool TContextMenu::UnregisterServer(std::string& error) {
    bool ok = true;
    for (const std::string& path : ContextMenuActionFiles()) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            error = "Could not delete \"" + path + "\": " + std::strerror(errno);
            ok = false;
        }
    }
    std::ifstream f(ThunarActionsPath(), std::ios::binary);
    if (!f) return ok;
    std::ostringstream ss;
    ss << f.rdbuf();
    std::string xml = ss.str();
    // Without our id the file is not written at all, since saving would reformat the user's text
    // for nothing.
    if (xml.find(kThunarUniqueId) == std::string::npos) return ok;
    if (!RemoveThunarAction(xml)) {
        error = "\"" + ThunarActionsPath() + "\" is not a valid action file; it was left untouched.";
        return false;
    }
    // The write stands left of && so that it runs even when an earlier delete failed.
    return WriteFileAtomic(ThunarActionsPath(), xml, false, error) && ok;
}

}  // namespace morv
