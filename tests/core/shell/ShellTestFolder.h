/*
 * Gives each test its own folder under the system temporary folder, named from two random numbers
 * and created on construction. The destructor removes it with everything inside, ignoring errors,
 * and copying is disabled so only one object ever removes a folder. write and read move whole
 * files as raw bytes.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace tessera::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end of the test.
class ShellTestFolder {
public:
    ShellTestFolder() {
        std::random_device rd;
        path_ =
            std::filesystem::temp_directory_path() / ("tessera-shell-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ShellTestFolder() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing.
        std::filesystem::remove_all(path_, ignored);
    }
    ShellTestFolder(const ShellTestFolder&) = delete;
    ShellTestFolder& operator=(const ShellTestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Binary mode writes the bytes without newline translation, and trunc replaces any existing
    // content; a failure to open is not reported.
    static void write(const std::filesystem::path& file, std::string_view bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Returns an empty string when the file cannot be opened.
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path path_;
};

} // namespace tessera::test
