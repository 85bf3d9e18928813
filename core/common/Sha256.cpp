/*
 * Computes SHA-256 through libcrypto and spells it as lower-case hex, either for a byte span or
 * for a file fed in 64 KiB pieces. A Digest is initialised when built, fed by add, and finalised
 * once by hex.
 */
#include "core/common/Sha256.h"

#include "core/common/Error.h"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

namespace tessera {
namespace {

// The digest itself comes from libcrypto; this only feeds it and spells the result.
class Digest {
public:
    Digest() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1)
            throw Error("SHA-256 is not available from libcrypto");
    }
    void add(const void* data, size_t size) {
        // Zero-length input skips the update, so an empty span or an empty file still gives the
        // digest of no bytes.
        if (size > 0 && EVP_DigestUpdate(context_.get(), data, size) != 1)
            throw Error("SHA-256 failed in libcrypto");
    }
    std::string hex() {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1)
            throw Error("SHA-256 failed in libcrypto");
        static constexpr char Digits[] = "0123456789abcdef";
        std::string text;
        text.reserve(length * 2);
        for (unsigned int i = 0; i < length; ++i) {
            text += Digits[digest[i] >> 4];
            text += Digits[digest[i] & 0x0F];
        }
        return text;
    }

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context_;
};

} // namespace

std::string sha256_hex(std::span<const uint8_t> bytes) {
    Digest digest;
    digest.add(bytes.data(), bytes.size());
    return digest.hex();
}

std::string sha256_file_hex(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw Error(file.string() + ": cannot be read: " + std::strerror(errno));
    Digest digest;
    std::array<char, 65536> piece;
    while (in) {
        in.read(piece.data(), piece.size());
        // The last read comes up short and sets eof, but gcount still reports the bytes it got: a
        // 100000-byte file is fed as 65536 and then 34464 bytes.
        digest.add(piece.data(), static_cast<size_t>(in.gcount()));
    }
    // bad() tells a read failure apart from the normal end of file, which also sets the fail bit.
    if (in.bad())
        throw Error(file.string() + ": cannot be read");
    return digest.hex();
}

} // namespace tessera
