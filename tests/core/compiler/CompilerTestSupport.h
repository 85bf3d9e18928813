/*
 * Helpers shared by the compiler tests. TempDir gives each test its own scratch folder and deletes
 * it on destruction. write_text and read_bytes move raw bytes to and from files without newline
 * translation. ByteWriter builds little-endian images byte by byte, either at given offsets or at
 * the end, and hex_dump renders a slice of bytes for readable comparisons.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace compiler_test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        static int counter = 0;
        // The name joins the tag, the process id and a per-process counter, so two TempDirs made
        // with the same tag in one run still get different folders. remove_all first clears any
        // folder of that name left behind.
        path_ = std::filesystem::temp_directory_path() /
                ("tessera_compiler_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Copying is refused so that only one object owns, and later deletes, the folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void write_text(const std::filesystem::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::vector<uint8_t> read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian byte writer for building expected images independently of the code under test.
class ByteWriter {
public:
    explicit ByteWriter(size_t size = 0) : bytes_(size) {}
    std::vector<uint8_t>& bytes() { return bytes_; }

    // grow zero-fills up to at + 1, so any gap left by writing past the end reads as zeros; for
    // example, u8(4, 7) on an empty writer gives 00 00 00 00 07.
    void u8(size_t at, uint32_t v) { grow(at + 1)[at] = static_cast<uint8_t>(v); }
    void u16(size_t at, uint32_t v) {
        u8(at, v & 0xFF);
        u8(at + 1, (v >> 8) & 0xFF);
    }
    // The low half is written first, so u32(0, 0x11223344) stores 44 33 22 11.
    void u32(size_t at, uint32_t v) {
        u16(at, v & 0xFFFF);
        u16(at + 2, v >> 16);
    }
    void raw(size_t at, std::initializer_list<uint8_t> b) {
        for (uint8_t x : b)
            u8(at++, x);
    }
    void text(size_t at, std::string_view s) {
        for (char c : s)
            u8(at++, static_cast<uint8_t>(c));
    }

    // Appending forms, for the sequential bank-2 layout.
    void add8(uint32_t v) { u8(bytes_.size(), v); }
    void add16(uint32_t v) { u16(bytes_.size(), v); }
    void add32(uint32_t v) { u32(bytes_.size(), v); }
    void add(std::initializer_list<uint8_t> b) { raw(bytes_.size(), b); }
    void add_text(std::string_view s) { text(bytes_.size(), s); }
    // Unlike the offset forms, this only appends zeros and never overwrites.
    void add_zeros(size_t n) { bytes_.resize(bytes_.size() + n, 0); }
    size_t size() const { return bytes_.size(); }

private:
    std::vector<uint8_t>& grow(size_t n) {
        if (bytes_.size() < n)
            bytes_.resize(n, 0);
        return bytes_;
    }
    std::vector<uint8_t> bytes_;
};

inline std::string hex_dump(const std::vector<uint8_t>& b, size_t from, size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Each byte becomes two upper-case digits and a space, so {0x02, 0x0E} gives "02 0E ". The
    // loop also stops at the vector's end, so a range past it yields a shorter string.
    for (size_t i = from; i < from + n && i < b.size(); ++i) {
        out += digits[b[i] >> 4];
        out += digits[b[i] & 15];
        out += ' ';
    }
    return out;
}

} // namespace compiler_test
