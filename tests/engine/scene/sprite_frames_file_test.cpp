/*
 * Writes a frame set description and its sheet into a private resource root, then reads them back
 * as SpriteFrames. One test goes through ResourceLoader with a good description and checks
 * regions, metadata and sharing. The other feeds damaged descriptions straight to
 * SpriteFrames::parse, then sends one through the loader to see the placeholder. The fixture has
 * to save the sheet first, because the descriptions name it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/io/resource_loader.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/image.h"
#include "engine/scene/sprite_frames.h"
#include "tests/support/resource_root.h"
#include "tests/support/warning_capture.h"

namespace fs = std::filesystem;

namespace {

// A resource root of its own with one frame set folder "figs/a" holding a 64 by 32 sheet.
class FrameSetFile : public testing::Test {
protected:
    void SetUp() override {
        // The environment variable must be set before the fixture runs, since its value goes
        // straight into a path.
        _root = fs::path(getenv("QUORVEL_DATA_DIR")) / "res";
        fs::create_directories(_root / "figs/a");
        Image sheet(64, 32);
        sheet.fill(Color(0, 1, 0));
        ASSERT_EQ(sheet.save_png((_root / "figs/a/walk.png").string()), OK);
        // From here a path such as "figs/a/frames" is looked up under this root; the sheet above
        // was saved by full path and did not need it.
        _root_switch = std::make_unique<ScopedResourceRoot>(_root.string());
    }
    void TearDown() override { _root_switch.reset(); }
    // The stream is a temporary, so it closes at the end of the statement and the text is on disk
    // before the next load. Each call replaces the previous content.
    void write(const std::string& json) { std::ofstream(_root / "figs/a/frames.json") << json; }
    String folder() const { return (_root / "figs/a").string(); }

    fs::path _root;
    std::unique_ptr<ScopedResourceRoot> _root_switch;
};

// The first frame carries every optional field and the second none, so one load shows both
// metadata being attached and metadata staying absent.
const char* GOOD = R"({
  "sheets": ["walk.png"],
  "animations": [
    {"name": "walk_e", "frames": [
      {"sheet": 0, "region": [0, 0, 32, 32], "duration": 2.0, "contact": true, "pivot": [16, 30],
       "body_height": 28,
       "left_hand": {"grip": [3, 4], "shoulder": [5, 6], "elbow": [7, 8], "hand_rect": [1, 2, 3, 4],
                     "visible": true},
       "right_hand": {"grip": [9, 9], "shoulder": [9, 9], "elbow": [9, 9], "hand_rect": [0, 0, 1, 1],
                      "visible": false}},
      {"sheet": 0, "region": [32, 0, 32, 32]}]},
    {"name": "idle_e", "frames": [{"sheet": 0, "region": [32, 0, 32, 32]}]}]
})";

}  // namespace

TEST_F(FrameSetFile, LoadsFramesAsRegionsOfTheirSheetWithTheirMetadataOncePerPath) {
    write(GOOD);
    auto set = ResourceLoader::load<SpriteFrames>("figs/a/frames");
    ASSERT_FALSE(set->is_placeholder()) << SpriteFrames::last_error;
    EXPECT_EQ(set->get_animation_names(), (std::vector<StringName>{"walk_e", "idle_e"}));
    ASSERT_EQ(set->get_frame_count("walk_e"), 2);
    EXPECT_EQ(set->get_frame_duration("walk_e", 0), 2.0);
    // Frames come back through the base texture type. The cast gives null for any other kind of
    // texture, which the assertion below catches before the pointers are used.
    auto first = std::dynamic_pointer_cast<AtlasTexture>(set->get_frame_texture("walk_e", 0));
    auto second = std::dynamic_pointer_cast<AtlasTexture>(set->get_frame_texture("walk_e", 1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->get_region(), Rect2(32, 0, 32, 32));
    EXPECT_EQ(first->get_atlas(), second->get_atlas());  // one sheet, read once
    EXPECT_TRUE(first->get_meta("contact").to_bool());
    EXPECT_EQ(first->get_meta("pivot").to_vector2(), Vector2(16, 30));
    EXPECT_EQ(first->get_meta("body_height").to_float(), 28.0);
    Dictionary left = first->get_meta("left_hand").to_dictionary();
    EXPECT_EQ(left.get("grip").to_vector2(), Vector2(3, 4));
    EXPECT_EQ(left.get("hand_rect").to_rect2(), Rect2(1, 2, 3, 4));
    EXPECT_TRUE(left.get("visible").to_bool());
    EXPECT_FALSE(second->has_meta("contact"));
    EXPECT_FALSE(second->has_meta("pivot"));
    // Every user of the path shares the same set.
    EXPECT_EQ(ResourceLoader::load<SpriteFrames>("figs/a/frames"), set);
}

// Each description breaks one rule. "../a/walk.png" leads back to the sheet that exists, so it
// must be refused for its form and not for a missing picture. The region at x 40 with width 32
// ends at 72, past the 64-pixel sheet.
TEST_F(FrameSetFile, RefusesDamagedOrEscapingDescriptions) {
    struct Case {
        const char* why;
        std::string json;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{"},
        {"no lists", R"({"sheets": 3, "animations": []})"},
        {"sheet outside the folder", R"({"sheets": ["../a/walk.png"], "animations": []})"},
        {"absolute sheet", R"({"sheets": ["/etc/walk.png"], "animations": []})"},
        {"sheet not a picture name", R"({"sheets": ["frames.json"], "animations": []})"},
        {"missing sheet", R"({"sheets": ["gone.png"], "animations": []})"},
        {"unknown sheet index",
         R"({"sheets": ["walk.png"], "animations": [{"name": "a", "frames": [{"sheet": 1, "region": [0,0,8,8]}]}]})"},
        {"region off the sheet",
         R"({"sheets": ["walk.png"], "animations": [{"name": "a", "frames": [{"sheet": 0, "region": [40,0,32,32]}]}]})"},
        {"empty region",
         R"({"sheets": ["walk.png"], "animations": [{"name": "a", "frames": [{"sheet": 0, "region": [0,0,0,8]}]}]})"},
        {"hand lacks a joint",
         R"({"sheets": ["walk.png"], "animations": [{"name": "a", "frames": [{"sheet": 0, "region": [0,0,8,8],
             "left_hand": {"grip": [1,1], "shoulder": [1,1], "hand_rect": [0,0,1,1], "visible": true}}]}]})"},
        {"twice the same name",
         R"({"sheets": ["walk.png"], "animations": [{"name": "a", "frames": []}, {"name": "a", "frames": []}]})"},
        {"pivot not a point",
         R"({"sheets": ["walk.png"], "animations": [{"name": "a", "frames": [{"sheet": 0, "region": [0,0,8,8], "pivot": [1]}]}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both outputs are fresh for each case, so an error or message left from the previous case
        // cannot satisfy the checks.
        Error err = OK;
        String message;
        EXPECT_EQ(SpriteFrames::parse(c.json, folder(), err, message), nullptr);
        EXPECT_NE(err, OK);
        EXPECT_FALSE(message.empty());
    }
    // Through the loader a damaged set is reported once and shows the placeholder.
    write("{");
    // The capture has to exist before the load, or the warning would go uncounted.
    WarningCapture warnings;
    auto set = ResourceLoader::load<SpriteFrames>("figs/a/frames");
    EXPECT_TRUE(set->is_placeholder());
    // The placeholder still offers one frame under "default", so a user of the set has something
    // to show.
    EXPECT_EQ(set->get_frame_count("default"), 1);
    EXPECT_EQ(warnings.lines().size(), 1u);
}
