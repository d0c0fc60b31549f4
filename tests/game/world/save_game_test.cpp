/*
 * Drives the checkpoint writer and reader of SaveGame through files on disk and checks which run
 * can be read back after damage, a failed file operation or a write cut short. Snapshots are
 * encoded into a payload, which goes to disk either through the writer under test or through
 * helpers that build the same layout independently, so the two can be compared byte for byte.
 * Three names take part: the current file, a .tmp that receives a new save, and a .bak that holds
 * an earlier good one. The path and the last error are static state of SaveGame, which the fixture
 * clears after each test.
 */
#include "game/world/save_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "engine/core/variant_codec.h"
#include "engine/io/crypto.h"
#include "engine/io/file_faults.h"
#include "engine/io/files.h"
#include "tests/game/world/checkpoint_fixture.h"

namespace {

// Asks SaveGame on each call instead of keeping the answer, so temp() and backup() follow whatever
// path is set at that moment.
String current() {
    return SaveGame::file_path();
}
String temp() {
    return current() + ".tmp";
}
String backup() {
    return current() + ".bak";
}

// Gives the encoded snapshot without any header. This is the form _write_payload takes; the magic
// and digest are added on the way to disk.
PackedByteArray payload_of(const Dictionary& snapshot) {
    return VariantCodec::encode(Variant(snapshot));
}

// A file as the game writes it: the magic, the payload's digest and the payload.
PackedByteArray file_of(const PackedByteArray& payload, const char* magic = "QVR1") {
    // Copies exactly four characters, which keeps the literal's closing zero out of the file. With
    // the 32 bytes of the SHA-256 digest behind them, the payload begins at offset 36.
    PackedByteArray bytes(magic, magic + 4);
    PackedByteArray digest = Crypto::sha256(payload);
    bytes.insert(bytes.end(), digest.begin(), digest.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// A failing ASSERT_EQ returns from this helper only; the calling test records the failure and runs
// on.
void put(const String& file, const PackedByteArray& bytes) {
    ASSERT_EQ(Files::write_file(file, bytes), OK);
}

// Uses EXPECT_EQ because the ASSERT macros need a function that returns void. After a failed read
// the caller gets whatever the array then holds.
PackedByteArray bytes_of(const String& file) {
    PackedByteArray bytes;
    EXPECT_EQ(Files::read_file(file, bytes), OK) << file;
    return bytes;
}

class SaveGameTest : public testing::Test {
protected:
    // Both members are static and outlive the test object. A path left set would send the next
    // test's files to another place, and an old message could pass for a new one.
    void TearDown() override {
        SaveGame::path.clear();
        SaveGame::last_error.clear();
    }

    // Enters at the payload, so no running game is needed. The run number goes into the snapshot,
    // which lets a test tell whose save it reads back.
    [[nodiscard]] Error save(int64_t run) {
        return SaveGame::_write_payload(payload_of(checkpoint_snapshot(run)));
    }
};

}  // namespace

TEST_F(SaveGameTest, PathDefaultsToTheUserDataFolderAndFollowsTheSetting) {
    EXPECT_EQ(SaveGame::file_path(), Files::user_data_dir() + "/forest.save");
    // The setting stands for the whole path, folder included. The last check below shows that the
    // default file is not written as well.
    SaveGame::path = Files::user_data_dir() + "/export-smoke-1.save";
    ASSERT_EQ(save(1), OK);
    EXPECT_TRUE(Files::exists(Files::user_data_dir() + "/export-smoke-1.save"));
    EXPECT_FALSE(Files::exists(Files::user_data_dir() + "/forest.save"));
}

TEST_F(SaveGameTest, WrittenFileIsMagicThenDigestThenThePayload) {
    // Plants an old message, so the empty string expected below proves that a successful save
    // clears it.
    SaveGame::last_error = "left from before";
    ASSERT_EQ(save(1), OK);
    EXPECT_EQ(SaveGame::last_error, "");
    EXPECT_FALSE(Files::exists(temp()));
    EXPECT_FALSE(Files::exists(backup()));  // nothing good stood there before

    PackedByteArray bytes = bytes_of(current());
    // The iterator ranges below reach to offset 36 and would run past the end of a shorter file,
    // so the test has to stop here.
    ASSERT_GE(bytes.size(), 36u);
    EXPECT_EQ(String(bytes.begin(), bytes.begin() + 4), "QVR1");
    PackedByteArray payload(bytes.begin() + 36, bytes.end());
    EXPECT_EQ(PackedByteArray(bytes.begin() + 4, bytes.begin() + 36), Crypto::sha256(payload));
    EXPECT_EQ(SaveGame::_checksum(payload), Crypto::sha256(payload));
    Variant decoded;
    ASSERT_EQ(VariantCodec::decode(payload, decoded), OK);
    // get_if is dereferenced on the next line, so a value of another type must end the test first.
    ASSERT_EQ(decoded.get_type(), Variant::DICTIONARY);
    EXPECT_TRUE(same_run(*decoded.get_if<Dictionary>(), checkpoint_snapshot(1)));
    // NaN is unequal even to itself, so an ordinary comparison could not show that it came through
    // the encoding; it gets its own check.
    EXPECT_TRUE(std::isnan(decoded.to_dictionary()["wave"].to_dictionary()["approach"].to_float()));
    EXPECT_TRUE(same_run(SaveGame::_read_checkpoint(), checkpoint_snapshot(1)));
}

TEST_F(SaveGameTest, BackupTakesTheOldCheckpointOnlyWhenItIsGood) {
    ASSERT_EQ(save(1), OK);
    PackedByteArray first = bytes_of(current());
    // The first save has nothing to set aside. This one finds run 1 as the current file, and the
    // backup must then hold those very bytes.
    ASSERT_EQ(save(2), OK);
    EXPECT_EQ(bytes_of(backup()), first);
    EXPECT_TRUE(same_run(SaveGame::_read_file(current()), checkpoint_snapshot(2)));

    // A damaged current file is not worth keeping: the older good backup stays behind the new save.
    PackedByteArray damaged = bytes_of(current());
    // The last byte belongs to the payload, so the header stays intact and the stored digest no
    // longer matches.
    damaged.back() ^= 0x01;
    put(current(), damaged);
    ASSERT_EQ(save(3), OK);
    EXPECT_EQ(bytes_of(backup()), first);
    EXPECT_TRUE(same_run(SaveGame::_read_checkpoint(), checkpoint_snapshot(3)));
}

TEST_F(SaveGameTest, DamagedCheckpointIsRefusedLeftOnDiskAndTheBackupRead) {
    const PackedByteArray good = payload_of(checkpoint_snapshot(2));
    // Changes the snapshot before it is encoded and hashed, so the digest fits the altered payload
    // and the refusal has to come from the snapshot's own contents.
    auto changed = [](const std::function<void(Dictionary&)>& change) {
        Dictionary snapshot = checkpoint_snapshot(2);
        change(snapshot);
        return file_of(payload_of(snapshot));
    };
    const PackedByteArray whole = file_of(good);
    // The length must not exceed the size of the whole file, since it is added to the begin
    // iterator unchecked.
    auto cut = [&whole](size_t length) { return PackedByteArray(whole.begin(), whole.begin() + length); };
    PackedByteArray flipped = whole;
    // Skipping the 36 header bytes and going half the payload further puts the flipped bit in the
    // middle of the payload.
    flipped[36 + good.size() / 2] ^= 0x20;
    PackedByteArray oversized = whole;
    // 4 MiB is 4 * 1024 * 1024 = 4,194,304 bytes, so this file is one byte larger. The bytes added
    // behind the good content are zeros.
    oversized.resize(4194305, 0);
    struct Row {
        const char* name;
        PackedByteArray bytes;
    };
    // The rows go from the outer form inward: size, decoding, type, magic, digest, then the
    // fields. A 40-byte file is the 36-byte header and four payload bytes, hence the four-byte
    // array; its digest is right, so the checksum alone would let it through.
    const Row rows[] = {
        {"39 bytes", cut(39)},
        {"4,194,305 bytes", oversized},
        {"40 bytes whose payload is no value", file_of(PackedByteArray{VariantCodec::TAG_TRUE, 1, 2, 3})},
        {"a value that is no dictionary", file_of(VariantCodec::encode(Variant(Array{1, 2})))},
        {"wrong magic", file_of(good, "QVR2")},
        {"one payload byte flipped", flipped},
        {"cut after the header", cut(36)},
        {"cut at 100 bytes", cut(100)},
        {"cut in half", cut(whole.size() / 2)},
        {"cut one byte short", cut(whole.size() - 1)},
        {"version 2", changed([](Dictionary& d) { d["version"] = int64_t(2); })},
        {"hours as the integer 3", changed([](Dictionary& d) {
             field(d, {"clock", "hours"}) = int64_t(3);
         })},
    };
    // Written once, ahead of the loop: each row falls back to this same file, so the reads must
    // leave it unchanged too.
    put(backup(), file_of(payload_of(checkpoint_snapshot(1))));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put(current(), row.bytes);
        // A refused file comes back as an empty dictionary. _read_checkpoint then turns to the
        // backup, and the last check makes sure that neither read deleted or rewrote the bad file.
        EXPECT_TRUE(SaveGame::_read_file(current()).empty());
        EXPECT_TRUE(same_run(SaveGame::_read_checkpoint(), checkpoint_snapshot(1)));
        EXPECT_EQ(bytes_of(current()), row.bytes);
    }
}

TEST_F(SaveGameTest, TempFileAloneIsNoCheckpoint) {
    // The content is complete and valid, so only the name keeps it from being read: a temp file
    // counts for nothing until it has been renamed.
    put(temp(), file_of(payload_of(checkpoint_snapshot(1))));
    EXPECT_TRUE(SaveGame::_read_checkpoint().empty());
    // Now a broken current file stands beside the valid temp file. With no backup to fall back on,
    // the answer is still empty.
    put(current(), PackedByteArray{'Q', 'V', 'R', '1'});
    EXPECT_TRUE(SaveGame::_read_checkpoint().empty());
}

TEST_F(SaveGameTest, UnverifiedSaveKeepsThePreviousCheckpointAndItsTempFile) {
    Dictionary big = checkpoint_snapshot(2);
    // The padding alone fills 4 MiB, so the other entries and the encoding push the payload over
    // the limit.
    big["padding"] = PackedByteArray(4 * 1024 * 1024, 7);
    Dictionary refused = checkpoint_snapshot(2);
    // This snapshot encodes and hashes without trouble; it is the value of one field that the
    // rules turn down.
    field(refused, {"fire", "level"}) = int64_t(6);
    struct Row {
        const char* name;
        PackedByteArray payload;
    };
    const Row rows[] = {{"a payload over 4 MiB", payload_of(big)},
                        {"a snapshot the rules refuse", payload_of(refused)}};
    // Gives the refused saves something to preserve. As the first save, it leaves no backup, which
    // the last check in the loop relies on.
    ASSERT_EQ(save(1), OK);
    const PackedByteArray kept = bytes_of(current());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Verification comes before the renames: the temp file holds the new bytes, while the
        // current file has not been moved and no backup has appeared.
        EXPECT_EQ(SaveGame::_write_payload(row.payload), ERR_FILE_CORRUPT);
        EXPECT_EQ(SaveGame::last_error, "The checkpoint could not be verified. Your previous save was kept.");
        EXPECT_EQ(bytes_of(temp()), file_of(row.payload));  // written in full, then refused
        EXPECT_EQ(bytes_of(current()), kept);
        EXPECT_FALSE(Files::exists(backup()));
    }
}

TEST_F(SaveGameTest, OneSaveFlushesTheTempFileAndTheFolder) {
    ASSERT_EQ(save(1), OK);
    // Drops the counts of the first save. The second is the one measured, because it has a current
    // file to check and set aside.
    FileFaults::reset();
    ASSERT_EQ(save(2), OK);
    EXPECT_EQ(FileFaults::count(FileFaults::OPEN_WRITE), 1);
    EXPECT_EQ(FileFaults::count(FileFaults::WRITE), 1);
    EXPECT_EQ(FileFaults::count(FileFaults::FSYNC), 2);      // the new file, then its folder after the rename
    EXPECT_EQ(FileFaults::count(FileFaults::OPEN_READ), 2);  // the new file, then the current one
    EXPECT_EQ(FileFaults::count(FileFaults::COPY), 0);       // the current file is moved aside, not copied
    EXPECT_EQ(FileFaults::count(FileFaults::RENAME), 2);     // to the backup, then the new file over it
}

// Every file operation of a save fails in turn; whatever fails, a read still finds the old run or the new
// one, and a failure is told with the message of its step.
TEST_F(SaveGameTest, FailureAtAnyStepNeverLosesTheLastGoodCheckpoint) {
    struct Start {
        const char* name;
        bool damaged_current;
    };
    const Start starts[] = {{"good current and backup", false}, {"damaged current, good backup", true}};
    const FileFaults::Op ops[] = {FileFaults::OPEN_WRITE, FileFaults::WRITE, FileFaults::FSYNC,
                                  FileFaults::OPEN_READ,  FileFaults::COPY,  FileFaults::RENAME};
    const char* const messages[] = {
        "Could not write the checkpoint. Check available disk space.",
        "The checkpoint could not be verified. Your previous save was kept.",
        "Could not back up the checkpoint. Your previous save was kept.",
        "Could not replace the checkpoint. Your previous save was kept.",
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        // Rebuilds the same starting files for each attempt, since the save before may have moved
        // or replaced them.
        auto prepare = [&] {
            // Whether or not the last start left one.
            (void)Files::remove(temp());
            put(backup(), file_of(payload_of(checkpoint_snapshot(1))));
            PackedByteArray old = file_of(payload_of(checkpoint_snapshot(2)));
            // Byte 40 lies behind the 36-byte header, at payload index 4, so the damage shows as a
            // digest that does not match.
            if (start.damaged_current) old[40] ^= 0x01;
            put(current(), old);
            // Comes last, so the file operations of the preparation itself are not counted towards
            // the nth one that is to fail.
            FileFaults::reset();
        };
        // The run that must survive is the newest good one: run 2 in the current file, or run 1 in
        // the backup when the current file is damaged.
        const Dictionary old_run = checkpoint_snapshot(start.damaged_current ? 1 : 2);
        prepare();
        // A rehearsal without faults, which shows how many operations of each kind a save makes
        // from this start. Those counts bound the loop below; a kind counted 0 times is skipped.
        ASSERT_EQ(save(3), OK);
        int counts[FileFaults::OP_MAX];
        for (FileFaults::Op op : ops) counts[op] = FileFaults::count(op);
        for (FileFaults::Op op : ops) {
            for (int nth = 1; nth <= counts[op]; ++nth) {
                SCOPED_TRACE(testing::Message() << "operation " << op << " #" << nth);
                prepare();
                FileFaults::fail_nth(op, nth);
                Error e = save(3);
                // Disarms the fault before the read, which must see the files as they are and not
                // fail on an operation meant for the save.
                FileFaults::reset();
                Dictionary read = SaveGame::_read_checkpoint();
                EXPECT_TRUE(same_run(read, old_run) || same_run(read, checkpoint_snapshot(3)));
                // OK is accepted even with a fault injected, but then the new run must be the one
                // read back and no message may remain.
                if (e == OK) {
                    EXPECT_EQ(SaveGame::last_error, "");
                    EXPECT_TRUE(same_run(read, checkpoint_snapshot(3)));
                } else {
                    EXPECT_NE(std::find_if(std::begin(messages), std::end(messages),
                                           [](const char* m) { return SaveGame::last_error == m; }),
                              std::end(messages))
                        << SaveGame::last_error;
                }
            }
        }
    }
}

TEST_F(SaveGameTest, CrashMidWriteLeavesAFileCutShortThatNoReadTrusts) {
    struct Row {
        const char* name;
        bool backup_cut;  // else the temp file
        size_t length;
    };
    // Measured against the 36-byte header, 0 and 20 leave it incomplete, and 5000 ends inside the
    // payload. The full file has to be longer than that, because resize would otherwise pad it
    // with zeros instead of cutting it.
    const Row rows[] = {{"temp file empty", false, 0},
                        {"temp file cut in its header", false, 20},
                        {"temp file cut mid-payload", false, 5000},
                        {"backup empty", true, 0},
                        {"backup cut mid-payload", true, 5000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Whether or not the last row left one.
        (void)Files::remove(backup());
        put(current(), file_of(payload_of(checkpoint_snapshot(1))));
        PackedByteArray cut = file_of(payload_of(checkpoint_snapshot(2)));
        cut.resize(row.length);
        put(row.backup_cut ? backup() : temp(), cut);
        EXPECT_TRUE(same_run(SaveGame::_read_checkpoint(), checkpoint_snapshot(1)));

        // The next save writes over what the crash left.
        ASSERT_EQ(save(3), OK);
        EXPECT_TRUE(same_run(SaveGame::_read_checkpoint(), checkpoint_snapshot(3)));
        // The good current file, run 1, was moved to the backup name and replaced whatever cut
        // file stood there.
        EXPECT_TRUE(same_run(SaveGame::_read_file(backup()), checkpoint_snapshot(1)));
    }
}

TEST_F(SaveGameTest, UnopenableTempFileIsAWriteFailure) {
    ASSERT_EQ(save(1), OK);
    // A folder cannot be opened as a file for writing, so the save fails at its first step, before
    // the current file is touched.
    ASSERT_EQ(Files::make_dir_recursive(temp()), OK);  // a folder where the temp file must go
    EXPECT_NE(save(2), OK);
    EXPECT_EQ(SaveGame::last_error, "Could not write the checkpoint. Check available disk space.");
    EXPECT_TRUE(same_run(SaveGame::_read_checkpoint(), checkpoint_snapshot(1)));
}
