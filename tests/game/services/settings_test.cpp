/*
 * Checks how the settings are read from the user's file, kept within bounds, saved, and applied to
 * the audio buses and the window. Some tests load a bare Settings object, which only reads; others
 * call start(), which installs the services and so loads and applies in one go. The file and the
 * process arguments must therefore be in place before start(). Later changes to the fields reach
 * the buses or the window through apply(), and reach the disk through save().
 */
#include "game/services/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/audio/audio_server.h"
#include "engine/io/args.h"
#include "engine/io/config_file.h"
#include "engine/io/file_faults.h"
#include "engine/io/files.h"
#include "engine/render/display_server.h"
#include "engine/scene/scene_tree.h"
#include "game/services/services.h"
#include "tests/support/signal_recorder.h"
#include "tests/support/virtual_display.h"
#include "tests/support/warning_capture.h"

namespace {

String settings_path() {
    return Files::user_path(Settings::PATH);
}

// An ASSERT needs a void function and leaves only this helper, so a failed write marks the test as
// failed but the caller carries on.
void write_settings(const String& text) {
    ASSERT_EQ(Files::write_text(settings_path(), text), OK);
}

class SettingsTest : public testing::Test {
protected:
    // The arguments belong to the whole process, so a test scene named in one test would otherwise
    // change how the next one loads.
    void TearDown() override { Args::set_process(Args()); }

    // Starts the services as the game does, which loads and applies the settings.
    Settings* start() {
        Services::install(tree);
        Settings* settings = Services::settings(&tree);
        // EXPECT is used because ASSERT cannot return from a function that yields a value.
        EXPECT_NE(settings, nullptr);
        return settings;
    }

    SceneTree tree;
};

}  // namespace

TEST_F(SettingsTest, StartsFromTheDefaultsWithoutAFile) {
    // Must exist before start() to catch warnings from loading; a file that isn't there is a
    // normal first run and logs nothing.
    WarningCapture warnings;
    Settings* settings = start();
    EXPECT_DOUBLE_EQ(settings->master_volume, 0.85);
    EXPECT_DOUBLE_EQ(settings->effects_volume, 1.0);
    EXPECT_DOUBLE_EQ(settings->screen_shake, 1.0);
    EXPECT_FALSE(settings->fullscreen);
    EXPECT_FALSE(settings->aim_arrows);
    EXPECT_EQ(settings->last_address, "");
    EXPECT_EQ(settings->last_port, 0);
    EXPECT_FALSE(Files::exists(settings_path()));
    EXPECT_TRUE(warnings.lines().empty());
}

TEST_F(SettingsTest, ReadsEachKeyWithinItsBounds) {
    // Longer than the 255 characters that loading keeps, so the cut can be seen.
    const String long_address(300, 'a');
    struct Row {
        const char* what;
        String text;
        std::function<void(const Settings&)> check;
    };
    // In the last row the section header lacks its closing bracket, so the 0.1 below it must not
    // be taken and 0.85 stays.
    const Row rows[] = {
        {"volumes above one", "[audio]\nmaster=1.7\neffects=3\n",
         [](const Settings& s) {
             EXPECT_DOUBLE_EQ(s.master_volume, 1.0);
             EXPECT_DOUBLE_EQ(s.effects_volume, 1.0);
         }},
        {"volumes below zero", "[audio]\nmaster=-0.2\neffects=-1\n[video]\nscreen_shake=-0.5\n",
         [](const Settings& s) {
             EXPECT_DOUBLE_EQ(s.master_volume, 0.0);
             EXPECT_DOUBLE_EQ(s.effects_volume, 0.0);
             EXPECT_DOUBLE_EQ(s.screen_shake, 0.0);
         }},
        {"values of the wrong kind keep the defaults",
         "[audio]\nmaster=\"loud\"\n[video]\nfullscreen=1\nscreen_shake=true\n[controls]\naim_arrows="
         "\"yes\"\n"
         "[network]\nport=\"24567\"\n",
         [](const Settings& s) {
             // No value is converted to fit: the text "24567" does not become a port, the number 1
             // does not become true, and true does not become a shake of 1.
             EXPECT_DOUBLE_EQ(s.master_volume, 0.85);
             EXPECT_DOUBLE_EQ(s.screen_shake, 1.0);
             EXPECT_FALSE(s.fullscreen);
             EXPECT_FALSE(s.aim_arrows);
             EXPECT_EQ(s.last_port, 0);
         }},
        {"a long address and a high port", "[network]\naddress=\"" + long_address + "\"\nport=70000\n",
         [&](const Settings& s) {
             // The address is cut to its first 255 of 300 characters, while the port comes back as
             // written.
             EXPECT_EQ(s.last_address, long_address.substr(0, 255));
             EXPECT_EQ(s.last_port, 70000);
         }},
        {"every key",
         "[audio]\nmaster=0.5\neffects=0.25\n[video]\nscreen_shake=0.75\nfullscreen=true\n"
         "[controls]\naim_arrows=true\n[network]\naddress=\"10.0.0.2\"\nport=25000\n",
         [](const Settings& s) {
             EXPECT_DOUBLE_EQ(s.master_volume, 0.5);
             EXPECT_DOUBLE_EQ(s.effects_volume, 0.25);
             EXPECT_DOUBLE_EQ(s.screen_shake, 0.75);
             EXPECT_TRUE(s.fullscreen);
             EXPECT_TRUE(s.aim_arrows);
             EXPECT_EQ(s.last_address, "10.0.0.2");
             EXPECT_EQ(s.last_port, 25000);
         }},
        {"a damaged file keeps the defaults", "[audio\nmaster=0.1\n",
         [](const Settings& s) { EXPECT_DOUBLE_EQ(s.master_volume, 0.85); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        write_settings(row.text);
        // A fresh object for each row starts from the defaults, so a value from an earlier row
        // cannot pass for one that was read.
        Settings settings;
        settings.load();
        row.check(settings);
    }
}

TEST_F(SettingsTest, SavesEveryKeyInOrderAndReadsThemBack) {
    Settings* settings = start();
    settings->master_volume = 0.3;
    settings->effects_volume = 0.0;
    settings->screen_shake = 0.5;
    settings->fullscreen = true;
    settings->aim_arrows = true;
    // The quotes and the backslash need escaping in the file, so this value proves that writing
    // and reading agree on it.
    settings->last_address = "host \"north\" \\ room";
    settings->last_port = 24567;
    settings->save();

    ConfigFile file;
    ASSERT_EQ(file.load(settings_path()), OK);
    // Reading through ConfigFile checks the section names, key names and value types without
    // relying on Settings::load().
    EXPECT_EQ(file.get_value("audio", "master"), Variant(0.3));
    EXPECT_EQ(file.get_value("audio", "effects"), Variant(0.0));
    EXPECT_EQ(file.get_value("video", "fullscreen"), Variant(true));
    EXPECT_EQ(file.get_value("network", "port"), Variant(24567));
    String text;
    ASSERT_EQ(Files::read_text(settings_path(), text), OK);
    const char* const order[] = {"[audio]",       "master=",     "effects=",   "[video]",
                                 "screen_shake=", "fullscreen=", "[controls]", "aim_arrows=",
                                 "[network]",     "address=",    "port="};
    // Each search starts where the last piece was found, so a key written too early is missed and
    // reported. A missing piece leaves the position alone, and the rest are still checked.
    size_t at = 0;
    for (const char* piece : order) {
        size_t found = text.find(piece, at);
        EXPECT_NE(found, String::npos) << piece << " in\n" << text;
        at = found == String::npos ? at : found;
    }

    // Every value saved above differs from its default, such as 0.3 against 0.85, so a match here
    // can only come from the file.
    Settings again;
    again.load();
    EXPECT_DOUBLE_EQ(again.master_volume, 0.3);
    EXPECT_DOUBLE_EQ(again.effects_volume, 0.0);
    EXPECT_DOUBLE_EQ(again.screen_shake, 0.5);
    EXPECT_TRUE(again.fullscreen);
    EXPECT_TRUE(again.aim_arrows);
    EXPECT_EQ(again.last_address, "host \"north\" \\ room");
    EXPECT_EQ(again.last_port, 24567);
}

TEST_F(SettingsTest, AFailedSaveIsLoggedAndKeepsTheOldFile) {
    Settings* settings = start();
    settings->master_volume = 0.5;
    settings->save();
    String before;
    ASSERT_EQ(Files::read_text(settings_path(), before), OK);

    for (FileFaults::Op op :
         {FileFaults::OPEN_WRITE, FileFaults::WRITE, FileFaults::FSYNC, FileFaults::RENAME}) {
        SCOPED_TRACE(op);
        settings->master_volume = 0.1;
        // Makes the first operation of this kind fail. The fault is cleared right after save(), so
        // the reads and the restoring save below work normally.
        FileFaults::fail_nth(op, 1);
        WarningCapture warnings;
        settings->save();
        FileFaults::reset();
        ASSERT_EQ(warnings.lines().size(), 1u);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(warnings.lines()[0].rfind("Could not save the settings: ", 0), 0u) << warnings.lines()[0];
        // A lost or unreadable file would load as the default 0.85, which matches neither accepted
        // value.
        Settings again;
        again.load();
        // Either the whole old file or the whole new one, never a damaged one.
        EXPECT_TRUE(again.master_volume == 0.5 || again.master_volume == 0.1) << again.master_volume;
        // Puts 0.5 back on disk, so each operation is tried against the same starting file.
        settings->master_volume = 0.5;
        settings->save();
    }
}

TEST_F(SettingsTest, VolumesBecomeDecibels) {
    // The logarithm of zero has no finite value, so silence and anything below it are held at a
    // floor of -80 dB.
    EXPECT_DOUBLE_EQ(Settings::volume_db(0.0), -80.0);
    EXPECT_DOUBLE_EQ(Settings::volume_db(-1.0), -80.0);
    EXPECT_DOUBLE_EQ(Settings::volume_db(1.0), 0.0);
    // The rule is 20 times the base-10 logarithm: 0.85 gives about -1.41 dB and 0.5 about -6.02
    // dB.
    EXPECT_NEAR(Settings::volume_db(0.85), -1.41, 0.005);
    EXPECT_NEAR(Settings::volume_db(0.5), -6.02, 0.005);
}

TEST_F(SettingsTest, ApplyEmitsChanged) {
    Settings* settings = start();
    SignalRecorder recorder;
    // Watching begins after start(), whose own apply is over by then, so exactly one emission is
    // expected.
    recorder.watch(settings->changed, "changed");
    settings->apply();
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"changed"});
}

TEST_F(SettingsTest, ADeveloperTestSceneRunsFromTheDefaults) {
    write_settings("[audio]\nmaster=0.2\n[video]\nfullscreen=true\n");
    // Naming a scene under tests/ makes the settings ignore the file, so neither the 0.2 nor the
    // full screen flag written above may show up.
    Args::set_process(Args({"tests/SettingsCheck"}));
    Settings* settings = start();
    EXPECT_DOUBLE_EQ(settings->master_volume, 0.85);
    EXPECT_FALSE(settings->fullscreen);
}

TEST_F(SettingsTest, TheReleaseSelfCheckStillReadsTheFile) {
    write_settings("[audio]\nmaster=0.2\n");
    // These arguments name no test scene, so the file is read as in a normal run and 0.2 wins over
    // the default.
    Args::set_process(Args({"--", "--release-smoke"}));
    EXPECT_DOUBLE_EQ(start()->master_volume, 0.2);
}

TEST_F(SettingsTest, AHeadlessRunAppliesWithoutAWindow) {
    // Makes sure there really is no window; apply() must then pass over the full screen request
    // and still set the volume and emit changed.
    ASSERT_EQ(DisplayServer::get_singleton(), nullptr);
    Settings* settings = start();
    SignalRecorder recorder;
    recorder.watch(settings->changed, "changed");
    settings->fullscreen = true;
    settings->master_volume = 0.0;
    settings->apply();
    EXPECT_EQ(recorder.count("changed"), 1u);
    EXPECT_FLOAT_EQ(AudioServer::get_singleton()->get_bus_volume_db(0), -80.0f);
}

namespace {


// Runs in a child process, so the GL driver and its threads never live in the test process: starts the
// settings on a real window and answers 0, WINDOW_UNAVAILABLE, or the number of the first step that went wrong.
int switch_window_modes() {
    // Declared before the tree, so on every return the tree and its services are destroyed while
    // the display still exists.
    DisplayServer display;
    if (display.open("quorvel settings test", 320, 240, DisplayServer::WINDOW_MODE_WINDOWED, false) != OK)
        return WINDOW_UNAVAILABLE;
    // Written before the install, so the very first apply has to move the window from windowed to
    // full screen; step 11 checks that.
    if (Files::write_text(settings_path(), "[video]\nfullscreen=true\n") != OK) return 10;
    SceneTree tree;
    Services::install(tree);
    Settings* settings = Services::settings(&tree);
    if (display.get_window_mode() != DisplayServer::WINDOW_MODE_FULLSCREEN) return 11;
    settings->fullscreen = false;
    settings->apply();
    if (display.get_window_mode() != DisplayServer::WINDOW_MODE_WINDOWED) return 12;
    // A maximised window is not full screen, so it already matches and stays maximised.
    display.set_window_mode(DisplayServer::WINDOW_MODE_MAXIMIZED);
    settings->apply();
    if (display.get_window_mode() != DisplayServer::WINDOW_MODE_MAXIMIZED) return 13;
    settings->fullscreen = true;
    settings->apply();
    if (display.get_window_mode() != DisplayServer::WINDOW_MODE_FULLSCREEN) return 14;
    return 0;
}

}  // namespace

TEST_F(SettingsTest, SwitchesTheWindowOnlyWhenItsModeDiffers) {
    std::string why;
    int code = run_windowed_child(switch_window_modes, why);
    // A machine that cannot open a window skips the test; codes 10 to 14 are real failures and
    // name the step.
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    EXPECT_EQ(code, 0) << "the windowed process failed at that step";
}

TEST_F(SettingsTest, AddsOneEffectsBusRoutedIntoTheMaster) {
    AudioServer* audio = AudioServer::get_singleton();
    start();
    // Bus 0 is the master, and the settings add "Effects" behind it as bus 1.
    ASSERT_EQ(audio->get_bus_count(), 2);
    EXPECT_EQ(audio->get_bus_name(1), StringName("Effects"));
    EXPECT_EQ(audio->get_bus_send(1), AudioServer::MASTER);

    // A layout that has the bus already keeps it as it is.
    audio->reset();
    // Builds master, an unnamed bus 1 and "Effects" at 2. Adding another bus would raise the count
    // to 4, and moving the existing one would change its index.
    audio->add_bus();
    audio->add_bus();
    ASSERT_TRUE(audio->set_bus_name(2, "Effects"));
    // The fixture's tree already has its services and would only keep them, so a new tree is
    // needed for the settings to start again.
    SceneTree process;
    Services::install(process);
    EXPECT_EQ(audio->get_bus_count(), 3);
    EXPECT_EQ(audio->get_bus_index("Effects"), 2);
}

TEST_F(SettingsTest, AppliesTheVolumesToTheBusesInDecibels) {
    write_settings("[audio]\nmaster=0.5\neffects=0.0\n");
    AudioServer* audio = AudioServer::get_singleton();
    Settings* settings = start();
    // Looked up by name, and still valid after the second apply() because that adds no bus.
    int effects = audio->get_bus_index("Effects");
    EXPECT_NEAR(audio->get_bus_volume_db(0), -6.02, 0.005);
    EXPECT_FLOAT_EQ(audio->get_bus_volume_db(effects), -80.0f);
    // The master scales music and effects together; the effects volume only what plays on "Effects".
    EXPECT_NEAR(audio->get_bus_chain_gain("Effects"), 0.5 * 0.0001, 1e-6);
    EXPECT_NEAR(audio->get_bus_chain_gain(AudioServer::MASTER), 0.5, 1e-4);

    // Going back up from silence shows that apply() sets the levels outright instead of adding to
    // them: full effects volume is exactly 0 dB again.
    settings->master_volume = 0.85;
    settings->effects_volume = 1.0;
    settings->apply();
    EXPECT_NEAR(audio->get_bus_volume_db(0), -1.41, 0.005);
    EXPECT_FLOAT_EQ(audio->get_bus_volume_db(effects), 0.0f);
}
