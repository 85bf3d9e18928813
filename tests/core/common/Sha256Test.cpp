/*
 * Checks sha256_hex on in-memory bytes against fixed lower-case digests, and checks
 * sha256_file_hex on a file against both the in-memory digest and the sha256sum tool, plus an
 * Error for a missing file.
 */
#include "core/common/Sha256.h"
#include "core/common/Error.h"

#include "tests/core/shell/ShellTestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tessera {
namespace {

// Views the text's characters as bytes without copying them.
std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Sha256, KnownDigests) {
    const struct {
        std::string_view input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input));
        EXPECT_EQ(sha256_hex(bytes_of(c.input)), c.digest);
    }
}

// A file longer than one piece of the reader gives what sha256sum gives for it.
TEST(Sha256, FileMatchesSha256sum) {
    test::ShellTestFolder folder;
    const std::filesystem::path file = folder.path() / "bank2.bin";
    // The i >> 9 term shifts the i * 7 pattern every 512 bytes, so the content includes NUL bytes
    // and doesn't simply repeat.
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + (i >> 9));
    test::ShellTestFolder::write(file, bytes);

    const std::string digest = sha256_file_hex(file);
    EXPECT_EQ(digest, sha256_hex(bytes_of(bytes)));
    // sha256sum prints 64 lower-case hex digits before the file name, so only the first 64
    // characters are compared.
    FILE* pipe = popen(("sha256sum '" + file.string() + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    EXPECT_EQ(std::string(line, 64), digest);

    EXPECT_THROW(sha256_file_hex(folder.path() / "missing.bin"), Error);
}

} // namespace
} // namespace tessera
