/*
 * Checks the text that ConfigFile writes, the typed reads, the input it refuses and what a failed
 * save leaves behind. Values go in by section and key, pass through text or a file, and come out
 * through getters that return the caller's default when the key is missing or the kind does not
 * fit. Parsing, loading and saving report by error code, and the message for a refused text is in
 * the shared last_error.
 */
#include "engine/io/config_file.h"

#include <gtest/gtest.h>

#include "engine/io/file_faults.h"
#include "engine/io/files.h"

TEST(ConfigFile, SettingsRoundTripWithTheirKinds) {
    ConfigFile out;
    out.set_value("audio", "master", 0.85);
    // A whole real is written as 1.0 and not 1, so that it reads back as a real; the FLOAT check
    // below depends on it.
    out.set_value("audio", "effects", 1.0);
    out.set_value("video", "fullscreen", false);
    // The quotes, backslashes and line break must be escaped in the file, which keeps the value on
    // a single line.
    out.set_value("network", "address", "say \"hi\" to C:\\games\nnext line");
    out.set_value("network", "port", 24567);
    EXPECT_EQ(out.to_text(),
              "[audio]\nmaster=0.85\neffects=1.0\n\n[video]\nfullscreen=false\n\n[network]\n"
              "address=\"say \\\"hi\\\" to C:\\\\games\\nnext line\"\nport=24567\n");
    String path = Files::user_path("settings.cfg");
    ASSERT_EQ(out.save(path), OK);

    ConfigFile in;
    ASSERT_EQ(in.load(path), OK) << ConfigFile::last_error;
    EXPECT_EQ(in.get_real("audio", "master", 0.0), 0.85);
    EXPECT_EQ(in.get_value("audio", "effects").get_type(), Variant::FLOAT);
    EXPECT_EQ(in.get_bool("video", "fullscreen", true), false);
    EXPECT_EQ(in.get_string("network", "address", ""), "say \"hi\" to C:\\games\nnext line");
    EXPECT_EQ(in.get_int("network", "port", 0), 24567);
    EXPECT_EQ(in.get_sections(), (std::vector<String>{"audio", "video", "network"}));
}

TEST(ConfigFile, WrongKindsAndMissingKeysReadAsTheDefault) {
    ConfigFile c;
    ASSERT_EQ(
        c.parse("[audio]\nmaster=\"loud\"\nshake=1\n[video]\nfullscreen=1\naim=yes\n[network]\nport=2.5\n"),
        OK);
    EXPECT_EQ(c.get_real("audio", "master", 0.85), 0.85);  // a text where a real is wanted
    EXPECT_EQ(c.get_real("audio", "shake", 0.5), 1.0);     // a whole number serves as a real
    // The number 1 does not serve as a bool. The default is false here, so a conversion to true
    // would show.
    EXPECT_EQ(c.get_bool("video", "fullscreen", false), false);
    EXPECT_EQ(c.get_string("video", "aim", "x"), "yes");  // a bare word is a text
    EXPECT_EQ(c.get_bool("video", "aim", false), false);
    // 2.5 is not cut down to 2; it is no whole number, so the default 7 comes back.
    EXPECT_EQ(c.get_int("network", "port", 7), 7);
    EXPECT_EQ(c.get_int("network", "missing", 7), 7);
    EXPECT_EQ(c.get_int("nowhere", "port", 7), 7);
}

TEST(ConfigFile, UnknownKeysCommentsAndOddSpacingSurvive) {
    ConfigFile c;
    ASSERT_EQ(c.parse("; written by an older build\n  [audio]  \n master = 0.5 \r\n future_key=\"kept\"\n\n"
                      "[mods]\nlist=1e-05\nneg=-3\n"),
              OK);
    // Setting an existing key replaces its value in place, so master still comes before future_key
    // in the key list below.
    c.set_value("audio", "master", 0.25);
    ConfigFile again;
    ASSERT_EQ(again.parse(c.to_text()), OK);
    EXPECT_EQ(again.get_real("audio", "master", 0), 0.25);
    EXPECT_EQ(again.get_string("audio", "future_key", ""), "kept");
    EXPECT_EQ(again.get_real("mods", "list", 0), 1e-05);
    EXPECT_EQ(again.get_int("mods", "neg", 0), -3);
    EXPECT_EQ(again.get_section_keys("audio"), (std::vector<String>{"master", "future_key"}));
}

TEST(ConfigFile, MalformedTextIsRefusedAndKeepsWhatWasLoaded) {
    const char* refused[] = {
        "[audio\nmaster=1",           // unclosed section
        "[audio]\njust words",        // no equals sign
        "[audio]\n=1",                // no key
        "[audio]\nname=\"unclosed",   // unclosed text
        "[audio]\nname=\"bad \\q\"",  // unknown escape
        "[audio]\nname=\"a\"b\"",     // text goes on after its quote
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        ConfigFile c;
        // This value is set first to show that a refused text changes nothing: after each failed
        // parse it must still read 0.5.
        c.set_value("audio", "master", 0.5);
        EXPECT_EQ(c.parse(text), ERR_PARSE_ERROR);
        EXPECT_FALSE(ConfigFile::last_error.empty());
        EXPECT_EQ(c.get_real("audio", "master", 0), 0.5);
    }
    ConfigFile c;
    EXPECT_EQ(c.load(Files::user_path("missing.cfg")), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(c.parse("big=99999999999999999999\nword=inf\n"), OK);  // too big: a real, never a wrapped int
    // Keys before the first section header belong to the section with the empty name. The big
    // number is beyond the 64-bit range of about 9.2e18, so it is kept as a real and an int read
    // gives the default.
    EXPECT_EQ(c.get_int("", "big", 1), 1);
    // The word inf is not read as an infinite number, so the default 1.0 comes back.
    EXPECT_EQ(c.get_real("", "word", 1.0), 1.0);
}

TEST(ConfigFile, AFailedSaveKeepsTheOldFile) {
    String path = Files::user_path("settings.cfg");
    ConfigFile c;
    c.set_value("audio", "master", 0.5);
    ASSERT_EQ(c.save(path), OK);
    c.set_value("audio", "master", 0.1);
    // The fault is set only after the first save has succeeded, so it strikes the first write of
    // the second one.
    FileFaults::fail_nth(FileFaults::WRITE, 1);
    EXPECT_NE(c.save(path), OK);
    // A fresh object does the reading, because c itself already holds 0.1 in memory and would not
    // show what is in the file.
    ConfigFile back;
    ASSERT_EQ(back.load(path), OK);
    EXPECT_EQ(back.get_real("audio", "master", 0), 0.5);
}
