/*
 * Builds a small animation set on disk, points the resource root at it and checks the hand records
 * and sheet that PlayerHands reads back. The fixture has to write both files before it switches
 * the root, because the lookups find the set through that root. The octant check needs no files
 * and runs without the fixture.
 */
#include "game/actors/player_hands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/io/resource_loader.h"
#include "game/actors/player_animation.h"
#include "tests/support/resource_root.h"

namespace fs = std::filesystem;

namespace {

// A resource root whose classic set has one animation of two frames on a 128 by 64 sheet.
class ClassicHands : public testing::Test {
protected:
    void SetUp() override {
        fs::path root = fs::path(getenv("QUORVEL_DATA_DIR")) / "res";
        fs::path dir = root / PlayerAnimation::CLASSIC_FRAMES;
        // CLASSIC_FRAMES names a file, so its parent is the folder that must exist before the
        // sheet and the frame list are written.
        dir = dir.parent_path();
        fs::create_directories(dir);
        Image sheet(128, 64);
        sheet.fill(Color(1, 0, 0));
        ASSERT_EQ(sheet.save_png((dir / "attack.png").string()), OK);
        // The stream is a temporary that closes at the end of this statement, so the text is fully
        // on disk before the root is switched.
        std::ofstream(dir / "frames.json") << R"({"sheets": ["attack.png"], "animations": [
          {"name": "attack_e", "frames": [
            {"sheet": 0, "region": [0, 0, 64, 64], "pivot": [32, 60],
             "left_hand": {"grip": [10, 20], "shoulder": [12, 8], "elbow": [11, 14], "hand_rect": [6, 16, 8, 8],
                           "visible": false},
             "right_hand": {"grip": [50, 21], "shoulder": [44, 9], "elbow": [48, 15],
                            "hand_rect": [46, 17, 8, 8], "visible": true}},
            {"sheet": 0, "region": [64, 0, 64, 64]}]}]})";
        _root_switch = std::make_unique<ScopedResourceRoot>(root.string());
    }
    void TearDown() override { _root_switch.reset(); }

    std::unique_ptr<ScopedResourceRoot> _root_switch;
};

}  // namespace

TEST_F(ClassicHands, ReadsTheCarrierAndTheFreeHandOfAFrame) {
    // The last argument picks the hand: true reads left_hand, false reads right_hand.
    PlayerHands::HandRecord left = PlayerHands::pose("attack_e", 0, true);
    PlayerHands::HandRecord right = PlayerHands::corrected_pose("attack_e", 0, false);
    EXPECT_EQ(PlayerHands::grip(left), Vector2(10, 20));
    EXPECT_EQ(left.elbow, Vector2(11, 14));
    EXPECT_FALSE(left.visible);
    EXPECT_EQ(right.shoulder, Vector2(44, 9));
    EXPECT_EQ(right.hand_rect, Rect2(46, 17, 8, 8));
    EXPECT_TRUE(right.visible);
    // A frame without records, a frame past the end and an unknown animation answer empty records.
    for (auto r : {PlayerHands::pose("attack_e", 1, true), PlayerHands::pose("attack_e", 2, true),
                   PlayerHands::pose("attack_e", -1, false), PlayerHands::pose("run_e", 0, false)}) {
        EXPECT_EQ(r.grip, Vector2());
        EXPECT_FALSE(r.visible);
    }
    std::shared_ptr<Image> sheet = PlayerHands::clean_sheet("attack_e");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->get_size(), Vector2(128, 64));
    EXPECT_EQ(PlayerHands::clean_sheet("run_e"), nullptr);
}

TEST(PlayerHands, TheWestwardOctantsSwapTheHands) {
    const bool expected[8] = {false, false, false, true, true, true, false, false};
    // Octants wrap modulo 8, negatives included: -3 % 8 is -3 in C++, adding 8 gives 5, and octant
    // 5 is swapped.
    for (int o = -8; o < 16; ++o) EXPECT_EQ(PlayerHands::swapped(o), expected[((o % 8) + 8) % 8]) << o;
}
