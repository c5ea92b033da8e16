#include "windownloadfile.h"

#include <curl/curl.h>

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

// curl_global_init once per process, before the first handle.
void GlobalInit() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

class TCurl {
public:
    TCurl() {
        GlobalInit();
        h_ = curl_easy_init();
    }
    ~TCurl() {
        if (headers_) curl_slist_free_all(headers_);
        if (h_) curl_easy_cleanup(h_);
    }
    TCurl(const TCurl&) = delete;
    TCurl& operator=(const TCurl&) = delete;

    // Common options; false when the handle could not be made or set up.
    bool Setup(const std::string& url, std::string& sink) {
        if (!h_) return false;
        const TNetworkOptions& o = NetworkOptions();
        if (o.Offline || NetworkAbort().load()) return false;
        bool ok = curl_easy_setopt(h_, CURLOPT_URL, url.c_str()) == CURLE_OK;
        ok = ok && curl_easy_setopt(h_, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
        ok = ok && curl_easy_setopt(h_, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
        ok = ok && curl_easy_setopt(h_, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(h_, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
        if (!o.CaFile.empty()) ok = ok && curl_easy_setopt(h_, CURLOPT_CAINFO, o.CaFile.c_str()) == CURLE_OK;
        ok = ok && curl_easy_setopt(h_, CURLOPT_USERAGENT, kAgent) == CURLE_OK;
        ok = ok && curl_easy_setopt(h_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.ConnectTimeoutMs)) == CURLE_OK;
        ok = ok && curl_easy_setopt(h_, CURLOPT_TIMEOUT_MS, static_cast<long>(o.TotalTimeoutMs)) == CURLE_OK;
        ok = ok && curl_easy_setopt(h_, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, &Collect) == CURLE_OK;
        ok = ok && curl_easy_setopt(h_, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
        ok = ok && curl_easy_setopt(h_, CURLOPT_XFERINFOFUNCTION, &Progress) == CURLE_OK;
        ok = ok && curl_easy_setopt(h_, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
        return ok;
    }
    bool AddHeader(const char* line) {
        curl_slist* l = curl_slist_append(headers_, line);
        if (!l) return false;
        headers_ = l;
        return curl_easy_setopt(h_, CURLOPT_HTTPHEADER, headers_) == CURLE_OK;
    }
    CURL* get() const { return h_; }
    long Status() const {
        long code = 0;
        curl_easy_getinfo(h_, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

private:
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

std::string TWinDownloadFile::DownloadText(const std::string& Url) {
    if (Url.compare(0, 8, kHttps) != 0) return {};
    std::string body;
    TCurl c;
    if (!c.Setup(Url, body)) return {};
    curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 5L);
    if (curl_easy_perform(c.get()) != CURLE_OK || c.Status() >= 400) return {};
    return body;
}

std::string TWinDownloadFile::SendFormPost(const std::string& Url, const std::string& Body) {
    if (Url.compare(0, 8, kHttps) != 0) throw Exception("URL must start with https://");
    std::string reply;
    TCurl c;
    if (!c.Setup(Url, reply)) return {};
    if (!c.AddHeader("Content-Type: application/x-www-form-urlencoded")) return {};
    // No "Expect: 100-continue" round trip for larger bodies.
    if (!c.AddHeader("Expect:")) return {};
    curl_easy_setopt(c.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(c.get(), CURLOPT_POSTFIELDS, Body.data());
    curl_easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body.size()));
    if (curl_easy_perform(c.get()) != CURLE_OK) return {};
    return reply;
}

}  // namespace morv
