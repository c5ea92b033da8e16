#pragma once
// The system's network code: HTTPS download of a URL's content and HTTPS form post.
// TLS certificates are always verified; only https:// is spoken. Network failures are
// not exceptions but empty replies.
#include <atomic>
#include <cstdint>
#include <string>

namespace morv {

// Time limits and trust of the requests (process-wide).
struct TNetworkOptions {
    int32_t ConnectTimeoutMs = 15000;
    int32_t TotalTimeoutMs = 60000;
    // A PEM file of certificate authorities trusted instead of the system's store; empty
    // for the system's store. Verification itself cannot be switched off.
    std::string CaFile;
    // Every request fails at once, as without a network (test sandboxes).
    bool Offline = false;
    // The most bytes of a reply that are kept: a longer reply fails the request. Far above
    // the largest real answer (a place lookup of 70 positions is a few kilobytes).
    int64_t MaxReplyBytes = int64_t(16) << 20;
};
TNetworkOptions& NetworkOptions();
// Set at exit: running transfers end at once as failed ones.
std::atomic<bool>& NetworkAbort();

class TWinDownloadFile {
public:
    // The bytes of the URL's content (no decoding), or empty when the download fails
    // (no https:// URL, network or TLS failure, a reply longer than MaxReplyBytes, or an
    // HTTP status of 400 or more). error, when given, receives why it failed (empty on
    // success).
    static std::string DownloadText(const std::string& url, std::string* error = nullptr);
    // Posts the body as a form (application/x-www-form-urlencoded) and returns the bytes
    // of the response body, whatever the HTTP status; empty when any step fails (a reply
    // longer than MaxReplyBytes among them). Raises Exception "URL must start with
    // https://" when the URL does not begin with exactly "https://". error as above.
    static std::string SendFormPost(const std::string& url, const std::string& body, std::string* error = nullptr);
};

}  // namespace morv
