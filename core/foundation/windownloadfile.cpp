/*
 * Sends HTTPS requests through libcurl and hands back the reply as bytes, or an empty string with
 * a reason. Both public methods make a TCurl for the one request, let Setup apply the common
 * options, add their own and then call Perform. During the transfer the library calls Collect,
 * which appends to the caller's string through TSink, and Progress, which polls the process-wide
 * abort flag. Limits and the CA file come from NetworkOptions, read anew at each Setup.
 */
#include "windownloadfile.h"

#include "CurlLibrary.h"
#include "Exception.h"
#include "uVersion.h"

#include <limits>

namespace morv {

namespace {

constexpr const char* kAgent = kProgramName;  // "Morvane 4.25"
// The prefix checks below compare 8 characters, the length of this text.
constexpr const char* kHttps = "https://";

// Where a reply goes: at most `max` bytes are kept; a longer reply ends the transfer.
struct TSink {
    std::string* text = nullptr;
    int64_t max = 0;
    bool over = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    TSink& sink = *static_cast<TSink*>(user);
    const size_t n = size * count;
    // Checked before appending, so the text never grows past max; a reply of exactly max bytes
    // still passes.
    if (static_cast<int64_t>(sink.text->size() + n) > sink.max) {
        sink.over = true;
        return 0;  // the library ends the transfer with a write error
    }
    sink.text->append(data, n);
    return n;
}

std::string TooLargeText(int64_t max) {
    // Whole multiples of 2^20 are shown as MB: 16777216 gives "16 MB", 1000 gives "1000 bytes".
    const bool mb = max % (int64_t(1) << 20) == 0;
    return "The reply is larger than " + std::to_string(mb ? max >> 20 : max) + (mb ? " MB" : " bytes");
}

// A non-zero result makes the library end the transfer with CURLE_ABORTED_BY_CALLBACK, which
// Perform reports as a stopped request.
int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return NetworkAbort().load() ? 1 : 0;
}

// One request with its handle, header list, reply sink and error text. Setup must have returned
// true before Set, AddHeader, Perform or Status is called from outside, as these use the handle
// unchecked.
class TCurl {
public:
    // A request without the library fails like one without a network.
    TCurl() : api_(CurlLibrary()) {
        if (api_) h_ = api_->easy_init();
        if (api_ && h_) api_->easy_setopt(h_, CURLOPT_ERRORBUFFER, errorBuffer_);
    }
    ~TCurl() {
        if (headers_) api_->slist_free_all(headers_);
        if (h_) api_->easy_cleanup(h_);
    }
    // The handle keeps the addresses of errorBuffer_ and sink_, so a copy would share a handle
    // that points into the other object.
    TCurl(const TCurl&) = delete;
    TCurl& operator=(const TCurl&) = delete;

    // Common options; false when the handle could not be made or set up.
    bool Setup(const std::string& url, std::string& text) {
        if (!api_) return Fail("The network library could not be loaded");
        if (!h_) return Fail("The network library could not start a request");
        const TNetworkOptions& o = NetworkOptions();
        if (o.Offline) return Fail("The network is off");
        if (NetworkAbort().load()) return Fail("The request was stopped");
        // Only the address is kept, so the caller's string must outlive Perform.
        sink_.text = &text;
        sink_.max = o.MaxReplyBytes > 0 ? o.MaxReplyBytes : std::numeric_limits<int64_t>::max();
        bool ok = Set(CURLOPT_URL, url.c_str());
        ok = ok && Set(CURLOPT_PROTOCOLS_STR, "https");
        ok = ok && Set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
        ok = ok && Set(CURLOPT_SSL_VERIFYPEER, 1L);
        ok = ok && Set(CURLOPT_SSL_VERIFYHOST, 2L);
        if (!o.CaFile.empty()) ok = ok && Set(CURLOPT_CAINFO, o.CaFile.c_str());
        ok = ok && Set(CURLOPT_USERAGENT, kAgent);
        ok = ok && Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.ConnectTimeoutMs));
        ok = ok && Set(CURLOPT_TIMEOUT_MS, static_cast<long>(o.TotalTimeoutMs));
        ok = ok && Set(CURLOPT_NOSIGNAL, 1L);
        ok = ok && Set(CURLOPT_WRITEFUNCTION, &Collect);
        ok = ok && Set(CURLOPT_WRITEDATA, &sink_);
        // Refuses a reply by its announced length; Collect still stops one that announces none.
        if (o.MaxReplyBytes > 0) ok = ok && Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.MaxReplyBytes));
        ok = ok && Set(CURLOPT_XFERINFOFUNCTION, &Progress);
        // The library calls Progress only with this option at 0.
        ok = ok && Set(CURLOPT_NOPROGRESS, 0L);
        return ok || Fail("The request could not be set up");
    }
    template <typename T>
    bool Set(CURLoption option, T value) {
        return api_->easy_setopt(h_, option, value) == CURLE_OK;
    }
    bool AddHeader(const char* line) {
        // A failed append returns null and leaves the old list intact, so headers_ keeps it for
        // the destructor.
        curl_slist* l = api_->slist_append(headers_, line);
        if (!l) return false;
        headers_ = l;
        return Set(CURLOPT_HTTPHEADER, headers_);
    }
    // False, with Error() saying why, when the transfer failed or the reply was too long
    // (what came of it is then dropped).
    bool Perform() {
        const CURLcode code = api_->easy_perform(h_);
        // Tested before the other results, as the stop forced by Collect would otherwise be
        // reported as a plain write error.
        if (sink_.over || code == CURLE_FILESIZE_EXCEEDED) {
            sink_.text->clear();
            return Fail(TooLargeText(sink_.max));
        }
        if (code == CURLE_OK) return true;
        sink_.text->clear();
        if (code == CURLE_ABORTED_BY_CALLBACK) return Fail("The request was stopped");
        // The error buffer has the most detail; next comes the library's general text for the
        // code, then the bare number.
        std::string text = errorBuffer_[0] ? errorBuffer_ : (api_->easy_strerror ? api_->easy_strerror(code) : "");
        if (text.empty()) text = "Network error " + std::to_string(static_cast<int>(code));
        return Fail(text);
    }
    bool Fail(std::string text) {
        error_ = std::move(text);
        return false;
    }
    const std::string& Error() const { return error_; }
    long Status() const {
        long code = 0;
        api_->easy_getinfo(h_, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

private:
    const TCurlLibrary* api_;
    CURL* h_ = nullptr;
    curl_slist* headers_ = nullptr;
    TSink sink_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    std::string error_;
};

// Hands the reason over and gives the empty reply of a failure.
std::string Failed(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return {};
}

}  // namespace

TNetworkOptions& NetworkOptions() {
    static TNetworkOptions options;
    return options;
}

std::atomic<bool>& NetworkAbort() {
    static std::atomic<bool> abort{false};
    return abort;
}

std::string TWinDownloadFile::DownloadText(const std::string& url, std::string* error) {
    if (error) error->clear();
    if (url.compare(0, 8, kHttps) != 0) return Failed(error, "URL must start with https://");
    std::string body;
    TCurl c;
    if (!c.Setup(url, body)) return Failed(error, c.Error());
    c.Set(CURLOPT_FOLLOWLOCATION, 1L);
    c.Set(CURLOPT_MAXREDIRS, 5L);
    if (!c.Perform()) return Failed(error, c.Error());
    if (c.Status() >= 400) return Failed(error, "HTTP status " + std::to_string(c.Status()));
    return body;
}

// Redirects are not followed here, so a redirect's own body comes back as the reply.
std::string TWinDownloadFile::SendFormPost(const std::string& url, const std::string& body, std::string* error) {
    if (url.compare(0, 8, kHttps) != 0) throw Exception("URL must start with https://");
    if (error) error->clear();
    std::string reply;
    TCurl c;
    if (!c.Setup(url, reply)) return Failed(error, c.Error());
    if (!c.AddHeader("Content-Type: application/x-www-form-urlencoded")) return Failed(error, "The request could not be set up");
    // No "Expect: 100-continue" round trip for larger bodies.
    if (!c.AddHeader("Expect:")) return Failed(error, "The request could not be set up");
    c.Set(CURLOPT_POST, 1L);
    // The library does not copy the body, so it must stay alive until Perform returns; the
    // explicit size lets it hold zero bytes.
    c.Set(CURLOPT_POSTFIELDS, body.data());
    c.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    if (!c.Perform()) return Failed(error, c.Error());
    return reply;
}

}  // namespace morv
