#pragma once
// The hand-over of paths from the file manager's "Add to Morvane" to the running window.
//
// The window listens on a local socket named after its window class ("TMorvMain") in the
// user's runtime folder. A frame is a 4-byte little-endian byte count (cbData) followed by
// that many bytes: every path, then a carriage return, then one zero byte, in UTF-8. The
// receiver answers a whole frame with one byte before it handles it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morv {

inline constexpr const char* kMainWindowClass = "TMorvMain";
inline constexpr const char* kContextMenuCaption = "Add to Morvane";
inline constexpr const char* kContextMenuHint = "Add selected items to Morvane";
// Larger frames are dropped unread.
inline constexpr uint32_t kMaxHandOverBytes = 64u * 1024u * 1024u;
// A frame that stops arriving for this long is dropped.
inline constexpr int kHandOverStallMs = 5000;
inline constexpr char kHandOverAck = 'K';

// The text of the message: each path followed by a carriage return, then a zero byte.
std::string BuildHandOverText(const std::vector<std::string>& paths);
// The count and the text together, ready to send.
std::string EncodeHandOverFrame(const std::string& text);

// Cuts the received bytes into paths: the text ends at the first zero byte (or after
// cbData bytes); every piece ended by a carriage return is a path, characters after the
// last carriage return are not.
std::vector<std::string> SplitHandOverText(const char* data, uint32_t cbData);

// Reads one frame from bytes that arrive in any pieces.
class THandOverFrameReader {
public:
    enum class TState { fsHeader, fsBody, fsDone, fsTooLarge };
    // Takes bytes; returns how many were used (the rest belongs to no frame).
    size_t Feed(const char* data, size_t size);
    TState State() const { return state_; }
    uint32_t DataSize() const { return size_; }
    // The paths of a finished frame (empty when cbData is below 1).
    std::vector<std::string> Paths() const;

private:
    TState state_ = TState::fsHeader;
    unsigned char header_[4]{};
    size_t headerRead_ = 0;
    uint32_t size_ = 0;
    std::string body_;
};

// "<runtime folder>/TMorvMain"; empty (with the reason) when no safe runtime folder exists.
std::string HandOverSocketPath(std::string& error);

enum class TSendResult { srSent, srNoListener, srFailed };
// Connects to the window's socket and sends one frame; srSent once the window has
// acknowledged it. srNoListener when nobody listens there (no socket, a stale one).
// srFailed (with the reason) for everything else.
TSendResult SendHandOver(const std::string& socketPath, const std::string& text, int timeoutMs,
                         std::string& error);

// The file that keeps the path of the program file: $XDG_DATA_HOME/Quorbel/Morvane/path.
std::string ProgramPathStoreFile();
// Its contents without line ends; empty when missing.
std::string ReadStoredProgramPath();

// ---- Registration of the file-manager actions --------------------------------------------

// Writes a file atomically (a temporary file beside it, then renamed over it); the
// folders are made. False with the reason in error.
bool WriteFileAtomic(const std::string& path, const std::string& contents, bool executable, std::string& error);

class TContextMenu {
public:
    // The Thunar action file (uca.xml).
    static std::string ThunarActionsPath();
    // The Nautilus script, the Dolphin service menu and the Thunar entry for a helper
    // executable (quoted absolute path).
    static std::string NautilusScriptText(const std::string& helperPath);
    static std::string DolphinMenuText(const std::string& helperPath);
    // uca.xml with our one action added (or replaced); false, text untouched, when the
    // existing text is not a valid action file.
    static bool AddThunarAction(std::string& xml, const std::string& helperPath);
    // uca.xml without our action; false when the text is not a valid action file.
    static bool RemoveThunarAction(std::string& xml);

    // Writes the program path store and every action file; false with the reason.
    static bool RegisterServer(const std::string& programPath, const std::string& helperPath, std::string& error);
    // Deletes our action files and our Thunar entry; false with the reason.
    static bool UnregisterServer(std::string& error);
};

// Quotes a path by the Exec-line rules of desktop entries (TFileAssociation::ExecLine).
std::string QuoteForExec(const std::string& path);

}  // namespace morv
