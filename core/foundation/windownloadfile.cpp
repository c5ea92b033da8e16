#include "windownloadfile.h"

#include "CurlLibrary.h"
#include "Exception.h"
#include "uVersion.h"

namespace morv {

namespace {

constexpr const char* kAgent = kProgramName;  // "Morvane 4.25"
constexpr const char* kHttps = "https://";

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return NetworkAbort().load() ? 1 : 0;
}

class TCurl {
public:
    // A request without the library fails like one without a network.
    TCurl() : api_(CurlLibrary()) {
        if (api_) h_ = api_->easy_init();
    }
    ~TCurl() {
        if (headers_) api_->slist_free_all(headers_);
        if (h_) api_->easy_cleanup(h_);
    }
    TCurl(const TCurl&) = delete;
    TCurl& operator=(const TCurl&) = delete;

    // Common options; false when the handle could not be made or set up.
    bool Setup(const std::string& url, std::string& sink) {
        if (!h_) return false;
        const TNetworkOptions& o = NetworkOptions();
        if (o.Offline || NetworkAbort().load()) return false;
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
        ok = ok && Set(CURLOPT_WRITEDATA, &sink);
        ok = ok && Set(CURLOPT_XFERINFOFUNCTION, &Progress);
        ok = ok && Set(CURLOPT_NOPROGRESS, 0L);
        return ok;
    }
    template <typename T>
    bool Set(CURLoption option, T value) {
        return api_->easy_setopt(h_, option, value) == CURLE_OK;
    }
    bool AddHeader(const char* line) {
        curl_slist* l = api_->slist_append(headers_, line);
        if (!l) return false;
        headers_ = l;
        return Set(CURLOPT_HTTPHEADER, headers_);
    }
    bool Perform() { return api_->easy_perform(h_) == CURLE_OK; }
    long Status() const {
        long code = 0;
        api_->easy_getinfo(h_, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

private:
    const TCurlLibrary* api_;
    CURL* h_ = nullptr;
    curl_slist* headers_ = nullptr;
};

}  // namespace

TNetworkOptions& NetworkOptions() {
    static TNetworkOptions options;
    return options;
}

std::atomic<bool>& NetworkAbort() {
    static std::atomic<bool> abort{false};
    return abort;
}

std::string TWinDownloadFile::DownloadText(const std::string& url) {
    if (url.compare(0, 8, kHttps) != 0) return {};
    std::string body;
    TCurl c;
    if (!c.Setup(url, body)) return {};
    c.Set(CURLOPT_FOLLOWLOCATION, 1L);
    c.Set(CURLOPT_MAXREDIRS, 5L);
    if (!c.Perform() || c.Status() >= 400) return {};
    return body;
}

std::string TWinDownloadFile::SendFormPost(const std::string& url, const std::string& body) {
    if (url.compare(0, 8, kHttps) != 0) throw Exception("URL must start with https://");
    std::string reply;
    TCurl c;
    if (!c.Setup(url, reply)) return {};
    if (!c.AddHeader("Content-Type: application/x-www-form-urlencoded")) return {};
    // No "Expect: 100-continue" round trip for larger bodies.
    if (!c.AddHeader("Expect:")) return {};
    c.Set(CURLOPT_POST, 1L);
    c.Set(CURLOPT_POSTFIELDS, body.data());
    c.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    if (!c.Perform()) return {};
    return reply;
}

}  // namespace morv
