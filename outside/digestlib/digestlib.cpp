// MD5 of RFC 1321 through OpenSSL's EVP interface (see digestlib.h).
#include "digestlib.h"

#include <cstring>
#include <openssl/evp.h>

namespace {

EVP_MD_CTX* Evp(const MD5Context2* context) {
    return static_cast<EVP_MD_CTX*>(context->state);
}

void Release(MD5Context2* context) {
    EVP_MD_CTX_free(Evp(context));
    context->state = nullptr;
}

} // namespace

extern "C" int32_t MD5Init2(MD5Context2* context) {
    if (context == nullptr) return 0;
    context->state = EVP_MD_CTX_new();
    if (context->state == nullptr) return 0;
    if (EVP_DigestInit_ex(Evp(context), EVP_md5(), nullptr) != 1) {
        Release(context);
        return 0;
    }
    return 1;
}

// An update that cannot be taken (bad arguments, or OpenSSL refuses it) releases the state:
// Final then gives an all-zero digest instead of the digest of part of the data, so a
// comparison against the true digest fails rather than passing.
extern "C" void MD5Update2(MD5Context2* context, const void* data, int32_t length) {
    if (context == nullptr || context->state == nullptr || length == 0) return;
    if (length < 0 || data == nullptr ||
        EVP_DigestUpdate(Evp(context), data, static_cast<std::size_t>(length)) != 1)
        Release(context);
}

extern "C" void MD5Final2(unsigned char digest[16], MD5Context2* context) {
    unsigned char result[EVP_MAX_MD_SIZE] = {};
    unsigned int length = 0;
    if (context != nullptr && context->state != nullptr &&
        (EVP_DigestFinal_ex(Evp(context), result, &length) != 1 || length != 16))
        std::memset(result, 0, sizeof result);
    if (digest != nullptr) std::memcpy(digest, result, 16);
    if (context != nullptr) Release(context);
}
