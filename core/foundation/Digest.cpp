/*
 * Computes digests through OpenSSL's EVP functions, looked up in libcrypto at run time. A TDigest
 * makes its context in the constructor, takes data through Update and gives the result in Final.
 * ok_ links these steps: once it is false, the later ones do no work.
 */
#include "Digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <string_view>

#include "SharedLibrary.h"

namespace morv {

namespace {

// decltype only names the functions' types, so the OpenSSL header is used here without linking to
// the library.
struct TCryptoLibrary {
    decltype(&EVP_MD_CTX_new) ctx_new = nullptr;
    decltype(&EVP_MD_CTX_free) ctx_free = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
    decltype(&EVP_md5) md5 = nullptr;
    decltype(&EVP_sha1) sha1 = nullptr;
};

// The process's libcrypto; null when it cannot be loaded.
const TCryptoLibrary* Crypto() {
    // Loaded once, also when threads race for the first call; a failure stays null and is not
    // tried again.
    static const TCryptoLibrary* const lib = []() -> const TCryptoLibrary* {
        auto* c = new TCryptoLibrary;
        std::string error;
        if (!LoadSharedLibrary(TDigest::kSoName, "Digests need",
                               {{"EVP_MD_CTX_new", c->ctx_new},
                                {"EVP_MD_CTX_free", c->ctx_free},
                                {"EVP_DigestInit_ex", c->init},
                                {"EVP_DigestUpdate", c->update},
                                {"EVP_DigestFinal_ex", c->final},
                                {"EVP_md5", c->md5},
                                {"EVP_sha1", c->sha1}},
                               error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            delete c;
            return nullptr;
        }
        return c;
    }();
    return lib;
}

}  // namespace

TDigest::TDigest(TKind kind) {
    const TCryptoLibrary* c = Crypto();
    // ctx_ stays null and ok_ false, which keeps the other methods from using the null table.
    if (!c) return;
    EVP_MD_CTX* ctx = c->ctx_new();
    ctx_ = ctx;
    // The context is stored before this test, so the destructor frees it even when the
    // initialisation fails.
    ok_ = ctx && c->init(ctx, kind == dkSha1 ? c->sha1() : c->md5(), nullptr) == 1;
}

TDigest::~TDigest() {
    if (ctx_) Crypto()->ctx_free(static_cast<EVP_MD_CTX*>(ctx_));
}

bool TDigest::Update(const void* data, size_t count) {
    if (ok_) ok_ = Crypto()->update(static_cast<EVP_MD_CTX*>(ctx_), data, count) == 1;
    return ok_;
}

std::string TDigest::Final() {
    if (!ok_) return {};
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    ok_ = Crypto()->final(static_cast<EVP_MD_CTX*>(ctx_), md, &len) == 1;
    if (!ok_) return {};
    // The context is finished now: a second Final gives an empty string and a later Update answers
    // false.
    ok_ = false;
    return std::string(reinterpret_cast<const char*>(md), len);
}

std::string TDigest::Of(TKind kind, std::string_view data) {
    TDigest d(kind);
    // The result need not be tested, because a failure stays in ok_ and makes Final return an
    // empty string.
    d.Update(data.data(), data.size());
    return d.Final();
}

std::string DigestHex(std::string_view bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        // Without the cast a byte from 128 up could be a negative index. 0xAF gives digits 10 and
        // 15, "af" in lower case.
        const auto b = static_cast<unsigned char>(ch);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace morv
