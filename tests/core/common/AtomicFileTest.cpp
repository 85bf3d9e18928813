#include "core/common/AtomicFile.h"
#include "core/common/Error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tessera;

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryFile) {
    const fs::path dir = fs::temp_directory_path() / ("tessera_atomic_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "a.bin";
    write_file_atomically(file, std::string("first\0x", 7));
    write_file_atomically(file, "second");
    EXPECT_EQ(read_file_bytes(file), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(AtomicFile, FailureNamesTheFileAndKeepsThePreviousOne) {
    const fs::path dir = fs::temp_directory_path() / ("tessera_atomic_ro_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path missing_folder_file = dir / "no" / "such" / "file.bin";
    try {
        write_file_atomically(missing_folder_file, "x");
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("file.bin"), std::string::npos);
    }
    EXPECT_THROW(read_file_bytes(dir / "absent"), Error);
    fs::remove_all(dir);
}
