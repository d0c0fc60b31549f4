/*
 * Checks the sound kit without a window, where it makes no players, so what can be seen is the
 * pitch it draws, its table of cues and what it hands to the session. The tests from SfxTest put a
 * recording session in place, play cues and read the calls it stored. Sounds with a position go to
 * its mirrored list, interface sounds to its ui_sounds list, and an unknown cue to neither.
 */
#include "game/audio/sfx.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/io/resource_loader.h"
#include "game/actors/player_weapon.h"
#include "tests/game/fx/fx_fixture.h"
#include "tests/support/resource_root.h"
#include "tests/support/warning_capture.h"

// The jitter is a share of the pitch and not an absolute amount: 1.3 with 0.2 spans 1.3 * 0.8 =
// 1.04 to 1.3 * 1.2 = 1.56. Without jitter the band shrinks to the pitch itself.
TEST(Sfx, PitchJittersUniformlyWithinItsBand) {
    struct Case {
        double pitch, jitter, low, high;
    };
    const Case cases[] = {
        {0.8, 0.05, 0.76, 0.84}, {1.0, 0.03, 0.97, 1.03}, {1.3, 0.2, 1.04, 1.56}, {1.0, 0.0, 1.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << " ± " << c.jitter);
        // A fixed seed for each case keeps the 4000 draws the same on every run, so the edge
        // checks below cannot fail by chance now and then.
        Pcg32 rng(2024);
        double lowest = 10.0, highest = 0.0;
        for (int i = 0; i < 4000; ++i) {
            const double p = Sfx::jittered_pitch(c.pitch, c.jitter, rng);
            lowest = std::min(lowest, p);
            highest = std::max(highest, p);
        }
        // The tiny allowance is for rounding in the product, and it also lets the case without
        // jitter pass, whose band has no width.
        EXPECT_GE(lowest, c.low - 1e-12);
        EXPECT_LE(highest, c.high + 1e-12);
        // The whole band is used, not some narrower part of it.
        EXPECT_LT(lowest - c.low, (c.high - c.low) * 0.01 + 1e-12);
        EXPECT_LT(c.high - highest, (c.high - c.low) * 0.01 + 1e-12);
    }
    // The same seed gives the same pitches.
    Pcg32 a(7), b(7);
    EXPECT_EQ(Sfx::jittered_pitch(1.0, 0.05, a), Sfx::jittered_pitch(1.0, 0.05, b));
}

TEST(Sfx, EveryCueHasItsRecordedVariants) {
    EXPECT_EQ(Sfx::CUES.size(), 32u);
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    for (const auto& [cue, files] : Sfx::CUES) {
        SCOPED_TRACE(cue);
        EXPECT_TRUE(Sfx::has_cue(StringName(cue)));
        ASSERT_FALSE(files.empty());
        for (const String& file : files) {
            // The table mixes two kinds of entry: one that starts with "assets/" is a whole path,
            // any other is relative to the pack's folder.
            const String path = file.rfind("assets/", 0) == 0 ? file : String(Sfx::PACK) + file;
            EXPECT_TRUE(ResourceLoader::exists(path)) << path;
        }
    }
    EXPECT_EQ(Sfx::CUES.at("entity_death"), std::vector<String>{"assets/audio/combat/entity-death.mp3"});
    EXPECT_FALSE(Sfx::has_cue(StringName("kaboom")));
}

namespace {

class SfxTest : public FxTest {};

}  // namespace

// The session gets the values as they were asked for, with pitch and jitter apart, and not the
// pitch drawn from them. The second call shows the defaults: volume 0.0, pitch 1.0 and jitter
// 0.05.
TEST_F(SfxTest, APositionalSoundIsHandedToTheSessionEvenWhenNothingPlaysHere) {
    RecordingSession* session = record_session();
    Sfx::play(StringName("chop"), entities, Vector2(40, 50), -3.0, 0.9, 0.04);
    Sfx::play(StringName("flesh"), entities, Vector2(1, 1));
    // Without a host there is nothing to play under, but the clients near the spot still hear it.
    Sfx::play(StringName("tree_fall"), nullptr, Vector2(7, 8));
    ASSERT_EQ(session->mirrored.size(), 3u);
    const RecordingSession::Mirrored& chop = session->mirrored[0];
    EXPECT_EQ(chop.kind, StringName("sfx"));
    EXPECT_EQ(chop.host, entities);
    EXPECT_EQ(chop.position, Vector2(40, 50));
    EXPECT_TRUE(chop.args == (Array{StringName("chop"), Vector2(40, 50), -3.0, 0.9, 0.04}));
    EXPECT_TRUE(session->mirrored[1].args == (Array{StringName("flesh"), Vector2(1, 1), 0.0, 1.0, 0.05}));
    EXPECT_EQ(session->mirrored[2].host, nullptr);
    EXPECT_EQ(session->mirrored[2].position, Vector2(7, 8));
    // A headless run creates no sound players at all.
    EXPECT_EQ(entities->get_child_count(), 0);
}

// The host decides, not the cue: the same whoosh is handed over once it is played under the entity
// container.
TEST_F(SfxTest, ASoundAHeldWeaponMakesIsNeverHandedOver) {
    RecordingSession* session = record_session();
    auto* weapon = new PlayerWeapon();
    entities->add_child(weapon);
    // Every peer makes the swings it runs, so its whooshes are heard without being sent.
    Sfx::play(StringName("whoosh_light"), weapon, Vector2(3, 3));
    EXPECT_TRUE(session->mirrored.empty());
    Sfx::play(StringName("whoosh_light"), entities, Vector2(3, 3));
    EXPECT_EQ(session->mirrored.size(), 1u);
}

// A sound goes to another peer only while the session is active and a peer other than 0 is acting.
// The three calls cover no active session, peer 2 acting and peer 0 acting, and just the middle
// one is recorded.
TEST_F(SfxTest, InterfaceSoundsAreNeverMirroredAndGoToTheRemotePlayerWhoseCommandRuns) {
    RecordingSession* session = record_session();
    Sfx::play_ui(StringName("click"), entities);
    EXPECT_TRUE(session->ui_sounds.empty());
    // The host carrying out a guest's command: that guest hears the refusal, the host does not.
    session->active = true;
    session->acting_peer = 2;
    Sfx::play_ui(StringName("deny"), entities, -2.0, 1.1, 0.02);
    session->acting_peer = 0;
    Sfx::play_ui(StringName("click"), entities);
    ASSERT_EQ(session->ui_sounds.size(), 1u);
    EXPECT_EQ(session->ui_sounds[0].cue, StringName("deny"));
    EXPECT_DOUBLE_EQ(session->ui_sounds[0].volume_db, -2.0);
    EXPECT_DOUBLE_EQ(session->ui_sounds[0].pitch, 1.1);
    EXPECT_DOUBLE_EQ(session->ui_sounds[0].pitch_jitter, 0.02);
    EXPECT_TRUE(session->mirrored.empty());
    EXPECT_EQ(entities->get_child_count(), 0);
}

// Three calls give one warning, so a wrong name used on every frame would not flood the log. The
// last call is set up as a guest's command, which would be sent on if the cue were known.
TEST_F(SfxTest, AnUnknownCueIsDroppedWithAWarningAndNotSentOn) {
    RecordingSession* session = record_session();
    WarningCapture warnings;
    Sfx::play(StringName("kaboom"), entities, Vector2());
    Sfx::play(StringName("kaboom"), entities, Vector2());
    session->active = true;
    session->acting_peer = 2;
    Sfx::play_ui(StringName("kaboom"), entities);
    EXPECT_TRUE(session->mirrored.empty());
    EXPECT_TRUE(session->ui_sounds.empty());
    ASSERT_EQ(warnings.lines().size(), 1u);
    EXPECT_NE(warnings.lines()[0].find("kaboom"), std::string::npos);
}

TEST_F(SfxTest, WithoutASessionTheKitStillWorks) {
    Sfx::play(StringName("chop"), entities, Vector2());
    Sfx::play_ui(StringName("click"), entities);
    EXPECT_EQ(entities->get_child_count(), 0);
}
