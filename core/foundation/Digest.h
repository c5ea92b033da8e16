#pragma once
// MD5 and SHA-1 digests by the system's libcrypto, which is loaded with the first digest
// rather than at start.
#include <cstddef>
#include <string>
#include <string_view>

namespace morv {

class TDigest {
public:
    enum TKind { dkMd5, dkSha1 };
    static constexpr const char* kSoName = "libcrypto.so.3";

    explicit TDigest(TKind kind);
    ~TDigest();
    TDigest(const TDigest&) = delete;
    TDigest& operator=(const TDigest&) = delete;

    // False once any step failed, or when the library cannot be loaded (the reason is then
    // written once to the standard error stream).
    bool Update(const void* data, size_t count);
    // The digest's bytes; empty when any step failed. Ends the digest.
    std::string Final();

    // The digest of the bytes, empty on failure.
    static std::string Of(TKind kind, std::string_view data);

private:
    void* ctx_ = nullptr;
    bool ok_ = false;
};

// The bytes as hexadecimal digits, upper or lower case.
std::string DigestHex(std::string_view bytes, bool upperCase);

}  // namespace morv
