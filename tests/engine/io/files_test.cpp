/*
 * Exercises the Files functions on real files in the user data directory, with FileFaults making a
 * chosen operation fail on its nth use. Results are read back from disk after failures as well as
 * successes, which pins down what is left behind and not just the error code. The tests expect to
 * start in a data directory that holds none of their files.
 */
#include "engine/io/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/io/file_faults.h"

namespace {

String read(const String& path) {
    String text;
    EXPECT_EQ(Files::read_text(path, text), OK) << path;
    return text;
}

// Counts the direct entries, subfolders included, without descending into them.
size_t files_in(const String& folder) {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

}  // namespace

TEST(Files, UserDataDirectoryFollowsTheOverrideAndIsCreated) {
    String base = Files::user_data_dir();
    ASSERT_FALSE(base.empty());
    // The trailing slash is deliberate: the directory must come back without it, or user_path
    // would join with two.
    String nested = base + "/deeper/quorvel/";
    ::setenv("QUORVEL_DATA_DIR", nested.c_str(), 1);
    // From here on the checks are EXPECTs, so a failed one still reaches the lines that put the
    // environment back.
    EXPECT_EQ(Files::user_data_dir(), base + "/deeper/quorvel");
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(Files::user_path("settings.cfg"), base + "/deeper/quorvel/settings.cfg");

    ::unsetenv("QUORVEL_DATA_DIR");
    String xdg = base + "/xdg";
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // getenv points into the environment, which the setenv below may overwrite, so the text is
    // copied first.
    String saved = old_xdg ? old_xdg : "";
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    EXPECT_EQ(Files::user_data_dir(), xdg + "/quorvel");
    // A variable that was unset must be unset again, since an empty value is a different state.
    if (old_xdg)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    ::setenv("QUORVEL_DATA_DIR", base.c_str(), 1);
}

TEST(Files, WholeFileOperationsReportTheirErrors) {
    String a = Files::user_path("a.txt");
    String b = Files::user_path("b.txt");
    EXPECT_FALSE(Files::exists(a));
    EXPECT_EQ(Files::size(a), -1);
    // Starts with a byte in it, so being empty afterwards proves that the failed read cleared it.
    PackedByteArray none{9};
    EXPECT_EQ(Files::read_file(a, none), ERR_FILE_NOT_FOUND);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(Files::last_error.empty());

    ASSERT_EQ(Files::write_text(a, "hello"), OK);
    EXPECT_TRUE(Files::exists(a));
    EXPECT_EQ(Files::size(a), 5);
    EXPECT_EQ(read(a), "hello");
    PackedByteArray capped;
    // The cap is inclusive: 5 bytes are refused under a limit of 4 and read under a limit of 5.
    EXPECT_EQ(Files::read_file(a, capped, 4), ERR_FILE_CORRUPT);
    EXPECT_EQ(Files::read_file(a, capped, 5), OK);

    // Longer than the source on purpose: a copy that did not truncate would leave "hello and
    // longer".
    ASSERT_EQ(Files::write_text(b, "older and longer"), OK);
    EXPECT_EQ(Files::copy(a, b), OK);
    EXPECT_EQ(read(b), "hello");
    EXPECT_EQ(Files::copy(Files::user_path("missing"), b), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(read(b), "hello");

    ASSERT_EQ(Files::write_text(b, "replaced"), OK);
    EXPECT_EQ(Files::rename(b, a), OK);
    EXPECT_EQ(read(a), "replaced");
    EXPECT_FALSE(Files::exists(b));
    EXPECT_EQ(Files::rename(b, a), ERR_FILE_NOT_FOUND);

    EXPECT_EQ(Files::remove(a), OK);
    EXPECT_EQ(Files::remove(a), ERR_FILE_NOT_FOUND);
    EXPECT_NE(Files::write_text(Files::user_path("no/such/folder/x"), "x"), OK);
    EXPECT_EQ(Files::read_file(Files::user_data_dir(), none), ERR_FILE_CANT_READ);  // a folder is no file
}

TEST(Files, AtomicReplaceKeepsTheOldFileWholeUnderEveryFault) {
    struct Row {
        FileFaults::Op op;
        int nth;
        bool replaced;  // the folder flush comes after the rename, so the new file is already in place
    };
    const Row rows[] = {
        {FileFaults::OPEN_WRITE, 1, false}, {FileFaults::WRITE, 1, false}, {FileFaults::FSYNC, 1, false},
        {FileFaults::RENAME, 1, false},     {FileFaults::FSYNC, 2, true},
    };
    String path = Files::user_path("forest.save");
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "op " << r.op << " #" << r.nth);
        // Disarms the previous row's fault, so that writing the good checkpoint cannot fail.
        FileFaults::reset();
        ASSERT_EQ(Files::replace_text_atomically(path, "the last good checkpoint"), OK);
        // The row numbers count from this call: the setup above has already flushed, yet FSYNC 1
        // must mean the first flush of the next replace.
        FileFaults::fail_nth(r.op, r.nth);
        EXPECT_NE(Files::replace_text_atomically(path, "a newer checkpoint"), OK);
        EXPECT_EQ(read(path), r.replaced ? "a newer checkpoint" : "the last good checkpoint");
        EXPECT_EQ(files_in(Files::user_data_dir()), 1u);  // no temporary file left behind
    }
    FileFaults::reset();
    EXPECT_EQ(Files::replace_text_atomically(path, "a newer checkpoint"), OK);
    EXPECT_EQ(read(path), "a newer checkpoint");
    EXPECT_EQ(Files::replace_text_atomically(Files::user_path("missing/x"), "x"), ERR_FILE_NOT_FOUND);
}

TEST(Files, FaultsHitOnlyTheChosenOperation) {
    String a = Files::user_path("a");
    String b = Files::user_path("b");
    ASSERT_EQ(Files::write_text(a, "1"), OK);
    FileFaults::fail_nth(FileFaults::COPY, 2);
    EXPECT_EQ(Files::copy(a, b), OK);
    EXPECT_EQ(Files::copy(a, b), ERR_FILE_CANT_WRITE);
    EXPECT_EQ(Files::copy(a, b), OK);
    // The failed copy is counted too, and the fault fires once: the third copy went through.
    EXPECT_EQ(FileFaults::count(FileFaults::COPY), 3);

    FileFaults::fail_nth(FileFaults::OPEN_READ, 1);
    PackedByteArray out;
    EXPECT_EQ(Files::read_file(a, out), ERR_FILE_CANT_OPEN);
    EXPECT_EQ(Files::read_file(a, out), OK);

    FileFaults::fail_nth(FileFaults::RENAME, 1);
    EXPECT_EQ(Files::rename(b, a), ERR_FILE_CANT_WRITE);
    EXPECT_TRUE(Files::exists(b));

    FileFaults::fail_nth(FileFaults::FSYNC, 1);
    EXPECT_EQ(Files::write_text(a, "2"), OK);  // an unsynced write does not flush
    // The fault is still armed because the write before it never flushed, so this first flush
    // takes it.
    EXPECT_EQ(Files::write_text(a, "3", true), ERR_FILE_CANT_WRITE);
}
