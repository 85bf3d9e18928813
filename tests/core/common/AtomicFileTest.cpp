/*
 * Exercises write_file_atomically and replace_files_together on real folders and through
 * FaultFileSystem. FaultFileSystem logs each system call by name and can let the call run, fail it
 * with an errno, or throw Killed to stop the save at that call as if the process ended. A single
 * file is written to a temporary beside it, synced, renamed over the target, and then its folder
 * is synced. A pair of bank files is swapped in together, and the code falls back to renames when
 * the exchange call reports ENOSYS. The step tests stop at call 1, 2, 3 and so on until a run ends
 * before reaching the stop. After each run they require the old or the new content whole, and no
 * temporary left once the next save has run.
 */
#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

namespace fs = std::filesystem;
using namespace tessera;
using tessera::test::FaultFileSystem;
using tessera::test::Killed;

namespace {

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // The process id plus a random number gives each test in the same process its own folder.
        dir_ =
            fs::temp_directory_path() / ("tessera_atomic_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // Both calls take an error code, so a failure during cleanup does not throw from TearDown.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    std::set<std::string> entries(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.insert(e.path().filename().string());
        return names;
    }
    static unsigned mode(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        // Keeps the permission bits plus the set-user-id, set-group-id and sticky bits and drops
        // the file-type bits, so a value like 0640 compares directly.
        return st.st_mode & 07777;
    }
    // Returns the message of a thrown tessera Error, or an empty string when the action finishes;
    // other exceptions pass through.
    std::string error_of(const std::function<void()>& action) const {
        try {
            action();
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }

    fs::path dir_;
};

} // namespace

TEST_F(AtomicFile, ReplacesContentKeepingPermissionsAndLinks) {
    const fs::path file = dir_ / "a.bin";
    // Seven bytes with an embedded NUL. The second write must replace them completely and leave no
    // temporary beside the file.
    write_file_atomically(file, std::string("first\0x", 7));
    write_file_atomically(file, "second");
    EXPECT_EQ(read_file_bytes(file), "second");
    EXPECT_EQ(entries(dir_), std::set<std::string>{"a.bin"});

    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    write_file_atomically(file, "third");
    // The user's 0640 mode must survive the replacement rather than the new file's default mode
    // taking over.
    EXPECT_EQ(mode(file), 0640u);

    // A project file that is a link: the target gets the bytes, the link stays.
    fs::create_directory(dir_ / "real");
    write_file_atomically(dir_ / "real" / "ParGen.xml", "old");
    fs::create_symlink("real/ParGen.xml", dir_ / "ParGen.xml");
    // Writing through the link puts the new bytes into the target in the real folder and keeps the
    // link itself.
    write_file_atomically(dir_ / "ParGen.xml", "new");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "ParGen.xml")));
    EXPECT_EQ(read_file_bytes(dir_ / "real" / "ParGen.xml"), "new");
    EXPECT_EQ(entries(dir_ / "real"), std::set<std::string>{"ParGen.xml"});
}

TEST_F(AtomicFile, RefusesWhatItMustNotReplace) {
    const fs::path file = dir_ / "f.xml";
    write_file_atomically(file, "old");
    ::mkfifo((dir_ / "fifo.xml").c_str(), 0644);
    fs::create_directory(dir_ / "folder.xml");
    fs::create_symlink("absent/target.xml", dir_ / "dangling.xml");
    fs::create_directory(dir_ / "ro");
    write_file_atomically(dir_ / "ro" / "kept.xml", "kept");

    struct Case {
        fs::path path;
        const char* message;
    } const cases[] = {
        {dir_ / "fifo.xml", "is a FIFO, not a regular file"},
        {dir_ / "folder.xml", "is a folder, not a regular file"},
        {dir_ / "dangling.xml", "is a symbolic link whose target is missing"},
        {file, "the file is read-only"},
        {dir_ / "ro" / "kept.xml", "is read-only"},
        {dir_ / "no" / "such" / "file.bin", "No such file or directory"},
    };
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read); // no write bit at all: also for root
    // The folder allows reading and searching but not writing, so no temporary can be created
    // inside it.
    fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const std::string error = error_of([&] { write_file_atomically(c.path, "new"); });
        EXPECT_NE(error.find("Cannot write file " + c.path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // After all the refusals nothing has changed. The old contents are kept, the dangling link
    // still dangles without its target being created, and no temporaries were added.
    EXPECT_EQ(read_file_bytes(file), "old");
    EXPECT_EQ(read_file_bytes(dir_ / "ro" / "kept.xml"), "kept");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "dangling.xml")));
    EXPECT_FALSE(fs::exists(dir_ / "absent"));
    EXPECT_EQ(entries(dir_), (std::set<std::string>{"f.xml", "fifo.xml", "folder.xml", "dangling.xml", "ro"}));
    EXPECT_EQ(entries(dir_ / "ro"), std::set<std::string>{"kept.xml"});
    // Reading a missing file also throws the project's Error type.
    EXPECT_THROW(read_file_bytes(dir_ / "absent"), Error);
}

TEST_F(AtomicFile, NextSaveRemovesOnlyItsOwnLeftoverTemporaries) {
    const fs::path file = dir_ / "a.xml";
    for (const char* name : {"a.xml.tmp-Ab3xY9", "a.xml.tmp-000000", "a.xml.tmp-abc12", "a.xml.tmp123456",
                             "b.xml.tmp-Ab3xY9", "a.xml.tmp-Ab3x_9"})
        write_file_atomically(dir_ / name, "stray");
    // Only a.xml.tmp- followed by exactly six letters or digits counts as this file's temporary,
    // so Ab3xY9 and 000000 are removed. Entries with five characters, no dash, another file's name
    // or an underscore are kept.
    write_file_atomically(file, "new");
    EXPECT_EQ(entries(dir_), (std::set<std::string>{"a.xml", "a.xml.tmp-abc12", "a.xml.tmp123456", "b.xml.tmp-Ab3xY9",
                                                    "a.xml.tmp-Ab3x_9"}));
}

// The temporary is created exclusively and never through a link; the new name is synced with its folder.
TEST_F(AtomicFile, TemporaryIsExclusiveAndTheFolderIsSynced) {
    const fs::path file = dir_ / "ParGen.xml";
    // The decider lets every call through, so the log records the whole sequence of one save.
    FaultFileSystem calls([](int, const char*, const std::string&) { return FaultFileSystem::go(); });
    write_file_atomically(file, "bytes", calls);
    ASSERT_EQ(calls.log.size(), 8u);
    // The first log entry is "open " followed by the temporary's path; dropping those five
    // characters leaves the path.
    const std::string tmp = calls.log[0].substr(5);
    EXPECT_TRUE(is_temporary_name(fs::path(tmp).filename().string(), "ParGen.xml")) << tmp;
    // The temporary must be newly created, refused if it already exists, and never opened through
    // a symbolic link.
    EXPECT_EQ(calls.open_flags[0] & (O_CREAT | O_EXCL | O_NOFOLLOW), O_CREAT | O_EXCL | O_NOFOLLOW);
    // The data is synced before the rename, and the folder is opened and synced after it, so the
    // new name itself is also written to disk.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"open " + tmp, "write", "fsync", "close", "rename " + file.string(),
                                                   "open " + dir_.string(), "fsync", "close"}));
}

// A save stopped at any system call, by a kill or by a failing call, leaves the old or the new file whole; the
// next save leaves no temporary file behind.
TEST_F(AtomicFile, SaveStoppedAtEveryStep) {
    const fs::path file = dir_ / "S7_Protocol.xml";
    for (const FaultFileSystem::Decision stop :
         {FaultFileSystem::kill(), FaultFileSystem::fail(EIO), FaultFileSystem::fail(ENOSPC)}) {
        // The call numbered step is stopped. The loop ends at the first step beyond the number of
        // calls a whole save makes, when nothing was stopped.
        for (int step = 1;; ++step) {
            SCOPED_TRACE("stop kind " + std::to_string(static_cast<int>(stop.kind)) + " at call " +
                         std::to_string(step));
            write_file_atomically(file, "old contents");
            // Setting 0600 after the old save lets the mode check below show that the permissions
            // carried over, whichever step was stopped.
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
            FaultFileSystem faults(
                [&](int call, const char*, const std::string&) { return call == step ? stop : FaultFileSystem::go(); });
            bool stopped = true;
            try {
                write_file_atomically(file, std::string(100000, 'n'), faults);
                // This line is reached only when the save completed, and the save counts as
                // stopped only if the chosen call was among those made. If a save makes N calls,
                // step N + 1 completes with calls() = N and ends the loop.
                stopped = faults.calls() >= step;
            } catch (const Killed&) {
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            }
            const std::string now = read_file_bytes(file);
            EXPECT_TRUE(now == "old contents" || now == std::string(100000, 'n')) << now.size() << " bytes";
            EXPECT_EQ(mode(file), 0600u);
            // The next save must clear any temporary the stopped save left, so only the file
            // remains.
            write_file_atomically(file, "next");
            EXPECT_EQ(entries(dir_), std::set<std::string>{"S7_Protocol.xml"});
            if (!stopped)
                break;
        }
    }
}

TEST_F(AtomicFile, PairIsReplacedTogetherWhereverItStops) {
    const fs::path bin = dir_ / "bin";
    fs::create_directory(bin);
    // Banks of 2048 and 60000 bytes differ from the short old ones, so a mixed pair is detectable.
    const std::string new1(2048, '1'), new2(60000, '2');
    const NamedBytes old_pair[] = {{"bank1.bin", "old 1"}, {"bank2.bin", "old 2"}};
    const NamedBytes new_pair[] = {{"bank1.bin", new1}, {"bank2.bin", new2}};
    // The user's own entries beside the pair: they stay as they are, and the pair is still swapped in one step.
    const struct {
        const char* name;
        std::function<void()> add;
        std::set<std::string> entries;
    } folders[] = {
        {"only the pair", [] {}, {"bank1.bin", "bank2.bin"}},
        {"a note and a link of the user's",
         [&] {
             std::ofstream(bin / "notes.txt") << "kept";
             fs::create_symlink("notes.txt", bin / "latest");
         },
         {"bank1.bin", "bank2.bin", "latest", "notes.txt"}},
    };
    for (const auto& folder : folders) {
        // The second folder's extra entries are added once and stay in place for every stop kind
        // and step.
        folder.add();
        for (const FaultFileSystem::Decision stop : {FaultFileSystem::kill(), FaultFileSystem::fail(EIO)}) {
            for (int step = 1;; ++step) {
                SCOPED_TRACE(std::string(folder.name) + ", stop kind " + std::to_string(static_cast<int>(stop.kind)) +
                             " at call " + std::to_string(step));
                // Each step starts from the old pair, written without any stopped calls.
                replace_files_together(bin, old_pair);
                int renames = 0;
                FaultFileSystem faults([&](int call, const char* name, const std::string&) {
                    // Counts rename calls: with the exchange available, the pair must never be
                    // renamed file by file, even when a call is stopped.
                    renames += std::string(name) == "rename" ? 1 : 0;
                    return call == step ? stop : FaultFileSystem::go();
                });
                bool stopped = true;
                try {
                    replace_files_together(bin, new_pair, faults);
                    stopped = faults.calls() >= step;
                } catch (const Killed&) {
                } catch (const Error& e) {
                    EXPECT_NE(std::string(e.what()).find("bank"), std::string::npos) << e.what();
                }
                EXPECT_EQ(renames, 0) << "the banks were renamed one by one";
                const std::string b1 = read_file_bytes(bin / "bank1.bin"), b2 = read_file_bytes(bin / "bank2.bin");
                // The two banks must match each other: either both old or both new.
                EXPECT_TRUE((b1 == "old 1" && b2 == "old 2") || (b1 == new1 && b2 == new2))
                    << b1.size() << " " << b2.size();
                // Writing the old pair again also clears whatever the stopped save left, which the
                // entry checks below rely on.
                replace_files_together(bin, old_pair);
                // No temporary is left beside bin or inside it, and the user's note and link are
                // untouched.
                EXPECT_EQ(entries(dir_), std::set<std::string>{"bin"});
                EXPECT_EQ(entries(bin), folder.entries);
                if (folder.entries.contains("latest")) {
                    EXPECT_EQ(read_file_bytes(bin / "notes.txt"), "kept");
                    EXPECT_EQ(fs::read_symlink(bin / "latest"), "notes.txt");
                }
                if (!stopped)
                    break;
            }
        }
    }
}

TEST_F(AtomicFile, PairWritesThroughALinkedBank) {
    const NamedBytes new_pair[] = {{"bank1.bin", "new 1"}, {"bank2.bin", "new 2"}};
    for (const bool other_file : {false, true}) {
        SCOPED_TRACE(other_file ? "with another file" : "only the pair");
        const fs::path bin = dir_ / (other_file ? "bin_other" : "bin_only");
        const fs::path images = dir_ / (other_file ? "images_other" : "images_only");
        fs::create_directories(bin);
        fs::create_directories(images);
        std::ofstream(images / "b1.bin") << "old 1";
        std::ofstream(bin / "bank2.bin") << "old 2";
        // bank1.bin is a link into another folder. The new bytes must reach the link's target and
        // the link must remain, both with and without an unrelated file in bin.
        fs::create_symlink(images / "b1.bin", bin / "bank1.bin");
        if (other_file)
            std::ofstream(bin / "notes.txt") << "kept";
        replace_files_together(bin, new_pair);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(bin / "bank1.bin")));
        EXPECT_EQ(read_file_bytes(images / "b1.bin"), "new 1");
        EXPECT_EQ(read_file_bytes(bin / "bank2.bin"), "new 2");
        EXPECT_EQ(entries(images), std::set<std::string>{"b1.bin"});
    }
}

TEST_F(AtomicFile, PairWithoutFolderExchangeFailsWholeAndReportsEveryError) {
    const fs::path bin = dir_ / "bin";
    fs::create_directory(bin);
    const NamedBytes old_pair[] = {{"bank1.bin", "old 1"}, {"bank2.bin", "old 2"}};
    const NamedBytes new_pair[] = {{"bank1.bin", "new 1"}, {"bank2.bin", "new 2"}};
    for (int step = 1;; ++step) {
        SCOPED_TRACE("failing call " + std::to_string(step));
        replace_files_together(bin, old_pair);
        FaultFileSystem faults([&](int call, const char* name, const std::string&) {
            // The exchange call always reports ENOSYS, which forces the fallback path; on top of
            // that, the call numbered step fails with EIO.
            if (std::string(name) == "exchange")
                return FaultFileSystem::fail(ENOSYS);
            return call == step ? FaultFileSystem::fail(EIO) : FaultFileSystem::go();
        });
        bool failed = false;
        try {
            replace_files_together(bin, new_pair, faults);
        } catch (const Error&) {
            failed = true;
        }
        const std::string b1 = read_file_bytes(bin / "bank1.bin"), b2 = read_file_bytes(bin / "bank2.bin");
        // Even without the exchange, any single failing call must leave both banks old or both
        // new.
        EXPECT_TRUE((b1 == "old 1" && b2 == "old 2") || (b1 == "new 1" && b2 == "new 2")) << b1 << " " << b2;
        replace_files_together(bin, old_pair);
        EXPECT_EQ(entries(bin), (std::set<std::string>{"bank1.bin", "bank2.bin"}));
        // The loop ends at the first step that completes without reaching the failing call.
        if (!failed && faults.calls() < step)
            break;
    }

    // bank2.bin cannot be renamed and putting bank1.bin back fails too: both errors reach the user.
    int renames = 0;
    FaultFileSystem faults([&](int, const char* name, const std::string&) {
        const std::string call = name;
        if (call == "exchange")
            return FaultFileSystem::fail(ENOSYS);
        // Counting every rename call, the second rename and every later one fail with EACCES.
        if (call == "rename" && ++renames >= 2)
            return FaultFileSystem::fail(EACCES);
        return FaultFileSystem::go();
    });
    const std::string error = error_of([&] { replace_files_together(bin, new_pair, faults); });
    EXPECT_NE(error.find("Cannot write file " + (bin / "bank2.bin").string()), std::string::npos) << error;
    // One message must carry both failures, with the second introduced by the note about putting
    // bank1.bin back.
    EXPECT_NE(
        error.find("putting back the previous bank1.bin failed too: Cannot write file " + (bin / "bank1.bin").string()),
        std::string::npos)
        << error;
}

TEST_F(AtomicFile, FullFileSystemKeepsThePreviousFiles) {
    // A 64 KiB tmpfs: an 80 KiB ParGen.xml cannot fit, and neither can two 40 KiB banks beside the
    // files already there.
    const int status = test::run_on_small_tmpfs(dir_ / "mnt", 64 * 1024, [](const fs::path& mnt) {
        fs::create_directory(mnt / "bin");
        write_file_atomically(mnt / "ParGen.xml", "old settings");
        const NamedBytes old_pair[] = {{"bank1.bin", "old 1"}, {"bank2.bin", "old 2"}};
        replace_files_together(mnt / "bin", old_pair);
        const std::string big(40 * 1024, 'x');
        bool file_refused = false, pair_refused = false;
        try {
            write_file_atomically(mnt / "ParGen.xml", big + big);
        } catch (const Error& e) {
            file_refused = std::string(e.what()).find("ParGen.xml: No space left on device") != std::string::npos;
        }
        const NamedBytes new_pair[] = {{"bank1.bin", big}, {"bank2.bin", big}};
        try {
            replace_files_together(mnt / "bin", new_pair);
        } catch (const Error& e) {
            pair_refused = std::string(e.what()).find("No space left on device") != std::string::npos;
        }
        const bool kept = read_file_bytes(mnt / "ParGen.xml") == "old settings" &&
                          read_file_bytes(mnt / "bin" / "bank1.bin") == "old 1" &&
                          read_file_bytes(mnt / "bin" / "bank2.bin") == "old 2";
        // Exactly three regular files means that no temporary survived either refused save.
        size_t count = 0;
        for (const auto& e : fs::recursive_directory_iterator(mnt))
            count += e.is_regular_file() ? 1 : 0;
        // The lambda's result becomes the status checked below, and it is 0 only if every
        // condition held.
        return file_refused && pair_refused && kept && count == 3 ? 0 : 1;
    });
    // test::No_Namespace means the small file system could not be set up, so the test is skipped
    // rather than failed.
    if (status == test::No_Namespace)
        GTEST_SKIP() << "no mount namespace here; SaveStoppedAtEveryStep covers ENOSPC through a stubbed write";
    EXPECT_EQ(status, 0);
}
