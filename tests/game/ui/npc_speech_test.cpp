/*
 * Tests a speech box that shows a list of lines one after another above a speaker's head. The box
 * is a child of the speaker node, so moving that node or the camera moves the box. Time passes
 * through frames(), which steps the tree at 60 frames a second; the timing tests read the line and
 * its opacity between steps, the placement test the box's position.
 */
#include "game/ui/npc_speech.h"

#include <gtest/gtest.h>

#include "engine/scene/camera2d.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/panel_container.h"

namespace {

class NpcSpeechTest : public testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;
    SceneTree tree;
    Node2D* speaker = nullptr;
    NpcSpeech* box = nullptr;

    void SetUp() override {
        tree.get_root_viewport()->set_size(Vector2(800, 600));
        speaker = new Node2D();
        speaker->set_position(Vector2(400, 300));
        tree.get_root()->add_child(speaker);
        box = new NpcSpeech();
        box->speaker = "THE ALCHEMIST";
        speaker->add_child(box);
    }
    void frames(double seconds) {
        // The small margin keeps rounding in the summed time from adding a frame, so frames(FRAME)
        // is exactly one step.
        for (double t = 0.0; t < seconds - 1e-9; t += FRAME) tree.advance(FRAME);
    }
    static Array lines(std::initializer_list<const char*> texts) {
        Array a;
        for (const char* t : texts) a.push_back(String(t));
        return a;
    }
};

}  // namespace

// Each character earns 0.065 seconds with a floor of 3. At 46 characters the product is 2.99 and
// the floor holds; at 47 it is 3.055 and the length takes over.
TEST_F(NpcSpeechTest, ALineStaysForItsLengthButNeverUnderThreeSeconds) {
    struct Row {
        size_t characters;
        double seconds;
    };
    const Row rows[] = {{0, 3.0}, {20, 3.0}, {46, 3.0}, {47, 3.055}, {100, 6.5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.characters);
        EXPECT_NEAR(NpcSpeech::seconds_for(String(row.characters, 'a')), row.seconds, 1e-9);
    }
    // Counted in characters, not bytes.
    EXPECT_NEAR(NpcSpeech::seconds_for("é" + String(59, 'a')), 3.9, 1e-9);
    // The outer array is the argument list of the call, and its one argument is the array of
    // lines.
    box->call("speak", Array{lines({"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                                    "aaaaaaaaaaaaaaaaaaaaaaaaaaaa"})});
    EXPECT_TRUE(box->is_showing());
    frames(6.4);
    EXPECT_TRUE(box->is_showing());
    frames(0.2);
    EXPECT_FALSE(box->is_showing());
}

TEST_F(NpcSpeechTest, ShowsLinesInTurnFadingEachOutAndHidesAfterTheLast) {
    box->call("speak", Array{lines({"One.", "Two.", "Three."})});
    EXPECT_EQ(box->get_line(), "One.");
    EXPECT_EQ(box->get_box()->get_modulate().a, 1.0f);
    frames(2.85);
    EXPECT_EQ(box->get_line(), "One.");
    // With 0.15 seconds left, half opacity fits a fade over the last 0.3 seconds. One frame
    // changes it by about 0.056, which the tolerance allows for.
    EXPECT_NEAR(box->get_box()->get_modulate().a, 0.5f, 0.06f);
    frames(0.2);
    EXPECT_EQ(box->get_line(), "Two.");
    EXPECT_EQ(box->get_box()->get_modulate().a, 1.0f);
    frames(3.0);
    EXPECT_EQ(box->get_line(), "Three.");
    frames(3.0);
    EXPECT_FALSE(box->is_showing());
    // A new list cuts what shows; an empty one hides at once.
    box->speak(lines({"First.", "Second."}));
    frames(1.0);
    box->speak(lines({"Cut in."}));
    EXPECT_EQ(box->get_line(), "Cut in.");
    // "Second." was still waiting, so a new list must drop the old queue too.
    EXPECT_EQ(box->get_queued(), 0u);
    box->speak(Array());
    EXPECT_FALSE(box->is_showing());
}

TEST_F(NpcSpeechTest, FloatsAboveTheHeadAndStaysEightPixelsInsideTheScreen) {
    struct Row {
        const char* name;
        Vector2 at;
        Vector2 corner;  // negative: centred above the head
    };
    box->speak(lines({"Keep the fire fed."}));
    // The size is read after a frame, once the box has been laid out around its line.
    frames(FRAME);
    const Vector2 size = box->get_box()->get_size();
    ASSERT_GE(size.x, NpcSpeech::LINE_WIDTH);
    // The box's lower edge sits 90 pixels above the speaker, hence 300 - 90 = 210. Then each axis
    // is limited on its own: at y = 40 the top would be negative and becomes 8.
    const Row rows[] = {
        {"in the middle", {400, 300}, {400 - size.x / 2, 210 - size.y}},
        {"near the top", {400, 40}, {400 - size.x / 2, 8}},
        {"at the left edge", {0, 300}, {8, 210 - size.y}},
        {"past the right edge", {900, 300}, {800 - 8 - size.x, 210 - size.y}},
        {"below the screen", {400, 900}, {400 - size.x / 2, 600 - 8 - size.y}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        speaker->set_position(row.at);
        frames(FRAME);
        EXPECT_NEAR(box->get_box()->get_position().x, row.corner.x, 0.01f);
        EXPECT_NEAR(box->get_box()->get_position().y, row.corner.y, 0.01f);
    }
    // Through a camera: the screen position of the point above the head.
    auto* camera = new Camera2D();
    // The camera puts (1000, 1000) at the middle of the 800 by 600 screen, (400, 300). Used
    // unconverted, the world position would push the box to the right and lower limits.
    camera->set_position(Vector2(1000, 1000));
    tree.get_root()->add_child(camera);
    speaker->set_position(Vector2(1000, 1000));
    frames(FRAME);
    EXPECT_NEAR(box->get_box()->get_position().x, 400 - size.x / 2, 0.5f);
    EXPECT_NEAR(box->get_box()->get_position().y, 300 - 90 - size.y, 0.5f);
    // A screen smaller than the box keeps its corner at (8, 8).
    tree.get_root_viewport()->set_size(Vector2(120, 40));
    frames(FRAME);
    EXPECT_EQ(box->get_box()->get_position(), Vector2(8, 8));
}
