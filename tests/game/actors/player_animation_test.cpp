/*
 * Drives a PlayerAnimation by hand with blank textures and checks which view, animation and frame
 * it ends up showing. make_set builds frame sets whose animations are named by action and view,
 * Figure puts a node with such a set into a tree, and the tests feed it travel and intent through
 * steps and drawn time through draw. The two clocks are separate: steps move the gait, idle,
 * action and facing, while draw moves the cross-fade and the spin, so a test has to run the one
 * its expectation rests on. Expected numbers follow from 60 steps a second, a stride of 92 px and
 * the frame counts in SetShape.
 */
#include "game/actors/player_animation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/render/image_texture.h"
#include "engine/scene/scene_tree.h"
#include "game/items/player_class.h"
#include "tests/support/signal_recorder.h"

namespace {

constexpr double TICK = 1.0 / 60.0;

// Metadata for one blank frame. With the defaults nothing is written, so the figure has to fall
// back on its own values.
struct FrameMeta {
    double duration = -1;  // negative: absent
    bool contact = false;
    double body_height = -1;
};

// A key is set only when a value was given, because a missing key and a present one are different
// cases for the figure. The size counts in the offset and scale checks; the pixels are left
// unpainted.
std::shared_ptr<Texture2D> frame_tex(int w, int h, const FrameMeta& meta = {}) {
    auto tex = ImageTexture::create_from_image(std::make_shared<Image>(w, h));
    if (meta.duration >= 0) tex->set_meta("duration", meta.duration);
    if (meta.contact) tex->set_meta("contact", true);
    if (meta.body_height > -1) tex->set_meta("body_height", meta.body_height);
    return tex;
}

// Contacts go on the first and the middle frame, half a cycle apart: 0 and 3 of six frames, 0 and
// 4 of eight. With a single frame both conditions name frame 0, so it has one contact.
void add_anim(SpriteFrames& set, const String& name, int frames, bool contacts = false) {
    set.add_animation(StringName(name));
    for (int i = 0; i < frames; ++i) {
        FrameMeta meta;
        meta.contact = contacts && (i == 0 || i == frames / 2);
        set.add_frame(StringName(name), frame_tex(40, 100, meta));
    }
}

// Without full, the set has five short-named views and none facing west; those have to come from
// mirroring. The frame counts can vary because the restart phase of a gait depends on them.
struct SetShape {
    bool full = true;
    int walk_frames = 6;
    bool run = false;
    bool death = true;
    int run_frames = 6;
};

// An animation that is switched off is missing by name from the set, not present and empty, which
// is how the tests reach the refusals of the figure.
std::shared_ptr<SpriteFrames> make_set(const SetShape& shape) {
    auto set = std::make_shared<SpriteFrames>();
    set->remove_animation("default");
    const std::vector<String> views = shape.full
                                          ? std::vector<String>{"east", "south-east", "south", "south-west",
                                                                "west", "north-west", "north", "north-east"}
                                          : std::vector<String>{"e", "se", "s", "ne", "n"};
    for (const String& v : views) {
        add_anim(*set, "idle_" + v, 4);
        add_anim(*set, "walk_" + v, shape.walk_frames, true);
        if (shape.run) add_anim(*set, "run_" + v, shape.run_frames, true);
        if (shape.death) add_anim(*set, "death_" + v, 5);
        add_anim(*set, "attack_swing_" + v, 6);
        // The spin test shows this action, and it uses a full set; five-view sets go without it.
        if (shape.full) add_anim(*set, "rising_sword_slash_" + v, 3);
    }
    return set;
}

// The set is handed over before the node enters the tree, so the figure is already dressed when it
// arrives. The recorder is attached in the constructor, before a test can take a step, so no
// footstep goes uncounted.
struct Figure {
    SceneTree tree;
    PlayerAnimation* fig = new PlayerAnimation();
    SignalRecorder rec;
    explicit Figure(const SetShape& shape = {}) {
        fig->set_carries_lantern(false);
        fig->set_frames(make_set(shape));
        tree.get_root()->add_child(fig);
        rec.watch(fig->footstep, "footstep");
    }
    // Steps the figure as its owner does on physics ticks, `n` times.
    void steps(int n, Vector2 travel, Vector2 intent = Vector2()) {
        // Travel is a velocity in px/s and intent a direction, and both stay the same for the
        // whole run; n steps last n / 60 s.
        for (int i = 0; i < n; ++i) fig->advance(travel, intent, TICK);
    }
    // A drawn frame: the cross-fade and spin clocks run.
    void draw(double seconds) { fig->_process(seconds); }
};

// Angles grow clockwise on the screen because y points down: 90 degrees gives (0, 1), which is
// south.
Vector2 at_degrees(double deg) {
    double r = deg * Math::PI / 180.0;
    return Vector2(static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)));
}

}  // namespace

TEST(PlayerAnimation, OctantOfDirectionsAtTheViewEdgesAndDueWest) {
    struct Case {
        Vector2 dir;
        int octant;
    };
    // The expected octant is the angle divided by 45, rounded and wrapped into 0 to 7: -112.6 / 45
    // is -2.502, which rounds to -3 and wraps to 5. The edges at 22.5 and -22.5 both go to the
    // diagonal view, 1 and 7. Due west comes out as 4 or -4 depending on the sign of y, even a
    // negative zero, so -4 has to wrap to 4. The zero vector counts as east.
    const Case cases[] = {
        {Vector2(1, 0), 0},      {at_degrees(22.5), 1},   {at_degrees(-22.5), 7}, {Vector2(1, 1), 1},
        {Vector2(0, 1), 2},      {Vector2(-1, 1), 3},     {Vector2(-1, 0), 4},    {Vector2(-1, -0.0f), 4},
        {Vector2(-1, +0.0f), 4}, {Vector2(-1, -1), 5},    {Vector2(0, -1), 6},    {Vector2(1, -1), 7},
        {at_degrees(-158.0), 4}, {at_degrees(-112.6), 5}, {at_degrees(67.6), 2},  {Vector2(0, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir.x << ", " << c.dir.y);
        EXPECT_EQ(PlayerAnimation::octant_of(c.dir), c.octant);
    }
    // Exactly -pi and +pi both land on west.
    EXPECT_EQ(PlayerAnimation::octant_of(Vector2(-1.0f, -1e-30f)), 4);
    EXPECT_EQ(PlayerAnimation::octant_of(Vector2(-1.0f, 1e-30f)), 4);
}

// A timeline holds the start of each frame as a share of the whole and a closing 1, so n frames
// give n + 1 entries. An absent duration weighs 1. Durations 1, 1, 2 add up to 4 and give 0, 0.25,
// 0.5, 1; an animation without frames gives a lone 0.
TEST(PlayerAnimation, TimelinesFromDurations) {
    struct Case {
        std::vector<double> durations;  // negative: absent
        std::vector<float> entries;
    };
    const Case cases[] = {
        {{-1, -1, -1, -1}, {0, 0.25f, 0.5f, 0.75f, 1}},
        {{1, 1, 2}, {0, 0.25f, 0.5f, 1}},
        {{0.0, 1}, {0, 0.01f / 1.01f, 1}},     // below 0.01 counts as 0.01
        {{-5.0, 3.0}, {0, 0.01f / 3.01f, 1}},  // a negative value too
        {{2}, {0, 1}},
        {{}, {0}},
    };
    for (const Case& c : cases) {
        SpriteFrames set;
        set.add_animation("a");
        for (double d : c.durations) {
            auto tex = ImageTexture::create_from_image(std::make_shared<Image>(4, 4));
            // Only -1 itself means absent here. The -5 is written to the texture, so that case
            // reaches the floor: 0.01 / (0.01 + 3) = 0.01 / 3.01.
            if (d != -1) tex->set_meta("duration", d);
            set.add_frame("a", tex);
        }
        std::vector<float> t = PlayerAnimation::build_timeline(set, "a");
        ASSERT_EQ(t.size(), c.entries.size());
        for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.entries[i], 1e-6) << i;
        // The end is compared exactly, since shares that add up to a little less than 1 would
        // leave the highest phases beyond the last entry.
        EXPECT_EQ(t.back(), c.entries.back());
    }
    std::vector<float> t = {0, 0.25f, 0.5f, 1};
    // A frame owns its start but not its end, so 0.25 already belongs to frame 1 while 0.2499 is
    // still frame 0. A phase below zero gives the first frame.
    EXPECT_EQ(PlayerAnimation::frame_at(t, 0.0), 0);
    EXPECT_EQ(PlayerAnimation::frame_at(t, 0.2499), 0);
    EXPECT_EQ(PlayerAnimation::frame_at(t, 0.25), 1);
    EXPECT_EQ(PlayerAnimation::frame_at(t, 0.999), 2);
    EXPECT_EQ(PlayerAnimation::frame_at(t, -0.5), 0);
}

// Two keys held for a diagonal are seldom released in the same step. Without the grace, the step
// between the two releases would leave the figure in a cardinal view, since no intent at all keeps
// the view it has.
TEST(PlayerAnimation, FacingHoldsADiagonalThroughTheGraceAtSixtyHertz) {
    Figure f;
    // A figure that has had no input faces south-east; many tests below count on this start.
    EXPECT_EQ(f.fig->get_facing(), StringName("south-east"));
    f.steps(1, Vector2(), Vector2(1, 1));
    EXPECT_EQ(f.fig->get_octant(), 1);
    // Letting go of right: four steps (0.067 s) keep south-east, the fifth (0.083 s) turns south.
    for (int i = 0; i < 4; ++i) {
        f.steps(1, Vector2(), Vector2(0, 1));
        EXPECT_EQ(f.fig->get_octant(), 1) << "step " << i + 1;
    }
    f.steps(1, Vector2(), Vector2(0, 1));
    EXPECT_EQ(f.fig->get_octant(), 2);
    EXPECT_EQ(f.fig->get_facing(), StringName("south"));
    // From a cardinal view, and across more than one step, turns are immediate.
    f.steps(1, Vector2(), Vector2(1, 1));
    EXPECT_EQ(f.fig->get_octant(), 1);
    f.steps(1, Vector2(), Vector2(-1, -1));
    EXPECT_EQ(f.fig->get_octant(), 5);
    // Releasing both keys keeps the view.
    f.steps(30, Vector2(), Vector2());
    EXPECT_EQ(f.fig->get_octant(), 5);
    // A turn that flickers back to the held view starts its grace again.
    f.steps(3, Vector2(), Vector2(-1, 0));
    f.steps(1, Vector2(), Vector2(-1, -1));
    f.steps(3, Vector2(), Vector2(-1, 0));
    // Six steps west in total would be past the five that turn the view, but the one step
    // north-west between them set the count back to zero, so each run of three stays inside the
    // grace.
    EXPECT_EQ(f.fig->get_octant(), 5);
}

TEST(PlayerAnimation, GaitRunsByDistanceWhicheverGaitIsShown) {
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "run" : "walk");
        SetShape shape;
        // Walk has six frames and run eight, yet the second contact lies at half a cycle in both,
        // so the two gaits must give the same count and phase.
        shape.run = true;
        shape.run_frames = 8;
        Figure f(shape);
        f.fig->set_running(running);
        // Two contacts per cycle: 224 px/s over a 92-px stride gives 2.43 cycles, so 24 footsteps in 5 s.
        f.steps(300, Vector2(224, 0), Vector2(1, 0));
        // 300 steps cover 1120 px, or 12.17 cycles. Contacts fall at 0.5, 1.0 and so on up to
        // 12.0, which makes 24; the starting position at 0 is not counted as a footstep.
        EXPECT_EQ(f.rec.count("footstep"), 24u);
        EXPECT_EQ(f.fig->get_shown_animation(), StringName(running ? "run_east" : "walk_east"));
        double cycles = 5.0 * 224.0 / 92.0;
        EXPECT_NEAR(f.fig->get_walk_phase(), cycles - std::floor(cycles), 1e-6);
    }
}

TEST(PlayerAnimation, AWalkRestartsAtFrameTwoOnlyAfterALongerStop) {
    Figure f;
    f.steps(10, Vector2(100, 0), Vector2(1, 0));
    // Ten steps cover 16.7 px, so the phase here is about 0.18, well away from the restart phase
    // of 0.33 and easy to tell from it.
    double phase = f.fig->get_walk_phase();
    // A stop of 0.2 s (12 steps) continues the cycle where it was.
    f.steps(12, Vector2());
    f.steps(1, Vector2(100, 0));
    EXPECT_NEAR(f.fig->get_walk_phase(), phase + 100 * TICK / 92.0, 1e-6);
    // A longer stop restarts at the beginning of frame 2 of six equal frames.
    f.steps(13, Vector2());
    f.steps(1, Vector2(0.001f, 100));
    // The first moving step sets the phase to the start of frame 2 and then adds its own distance:
    // 0.3333 + 1.667 / 92 = 0.3514. Thirteen resting steps are the first count beyond 0.2 s.
    EXPECT_NEAR(f.fig->get_walk_phase(), 2.0 / 6.0 + 100 * TICK / 92.0, 1e-6);
}

// A gait of one or two frames has no frame 2. The timeline of a single frame is just 0 and 1, so
// an entry at index 2 would lie beyond its end, and the restart has to fall back to phase 0.
TEST(PlayerAnimation, AShortGaitRestartsAtItsStartInsteadOfReadingPastItsTimeline) {
    for (int frames : {1, 2}) {
        SetShape shape;
        shape.walk_frames = frames;
        Figure f(shape);
        // A third of a second at rest is longer than the 0.2 s after which a walk restarts, so the
        // next step takes the restart path.
        f.steps(20, Vector2());
        f.steps(1, Vector2(92 * 60, 0));  // one whole stride in one step: back at the restart phase
        EXPECT_NEAR(f.fig->get_walk_phase(), 0.0, 1e-6);
        EXPECT_EQ(f.fig->get_shown_frame(), 0);
    }
}

TEST(PlayerAnimation, InTheAirTheClocksRunSlowAndNoFootstepFalls) {
    Figure f;
    f.fig->set_airborne(true);
    // 92 px in one second would be exactly one cycle on the ground, so the phase directly shows
    // the 0.35 by which the air slows the clocks.
    f.steps(60, Vector2(92, 0), Vector2(1, 0));
    EXPECT_NEAR(f.fig->get_walk_phase(), 0.35, 1e-6);
    EXPECT_EQ(f.rec.count("footstep"), 0u);
    // The idle clock too: 1 s standing in the air is 0.35 s of the 2.8-s cycle, still idle frame 0; on the
    // ground the same second reaches frame 1 of four.
    Figure g;
    g.fig->set_airborne(true);
    g.steps(60, Vector2());
    EXPECT_EQ(g.fig->get_shown_frame(), 0);
    g.fig->set_airborne(false);
    // The idle clock goes on from 0.35 s to 1.35 s. Four equal frames share 2.8 s, so frame 1
    // lasts from 0.7 to 1.4 s.
    g.steps(60, Vector2());
    EXPECT_EQ(g.fig->get_shown_frame(), 1);
}

// At this speed the figure would otherwise show its walk. The view still turns from south-east to
// east, as 40 steps outlast the grace. A five-view set is used because a full one never fades, and
// the last check would then say nothing about the pose.
TEST(PlayerAnimation, TheCombatPoseStandsStillOnIdleFrameZero) {
    SetShape shape;
    shape.full = false;
    Figure f(shape);
    f.fig->set_combat_pose(true);
    f.steps(40, Vector2(200, 0), Vector2(1, 0));
    EXPECT_EQ(f.fig->get_shown_animation(), StringName("idle_e"));
    EXPECT_EQ(f.fig->get_shown_frame(), 0);
    EXPECT_FALSE(f.fig->is_cross_fading());
}

TEST(PlayerAnimation, CrossFadesOnlyFiveViewSetsAndOnlyWithinAView) {
    // An action of 0.45 s over six frames fades each change over min(0.035, 0.03).
    {
        SetShape shape;
        shape.full = false;
        Figure f(shape);
        f.fig->play_action("attack_swing", 0.45);
        EXPECT_EQ(f.fig->get_shown_animation(), StringName("attack_swing_se"));
        // Six frames in 0.45 s last 0.075 s each, so five steps (0.083 s) have just passed into
        // frame 1. Steps do not move the fade clock, so the fade is still at its start and its
        // full length can be read.
        f.steps(5, Vector2());
        EXPECT_TRUE(f.fig->is_cross_fading());
        EXPECT_NEAR(f.fig->get_cross_fade_length(), 0.03, 1e-9);
        // The sprite with the new frame fades in: 0.015 of 0.03 s gives an alpha of 0.5. The next
        // draw brings the total to 0.035 s, past the end, where the alpha must be exactly 1.
        f.draw(0.015);
        EXPECT_NEAR(f.fig->get_frames_sprite()->get_modulate().a, 0.5, 1e-3);
        f.draw(0.02);
        EXPECT_FALSE(f.fig->is_cross_fading());
        EXPECT_FLOAT_EQ(f.fig->get_frames_sprite()->get_modulate().a, 1.0f);
    }
    // Idle to walk in one view fades over 0.09 s; a turn of view or mirroring cuts at once.
    {
        SetShape shape;
        shape.full = false;
        Figure f(shape);
        f.steps(1, Vector2(100, 100), Vector2(1, 1));
        EXPECT_EQ(f.fig->get_shown_animation(), StringName("walk_se"));
        EXPECT_TRUE(f.fig->is_cross_fading());
        EXPECT_NEAR(f.fig->get_cross_fade_length(), 0.09, 1e-9);
        // South-west is the same se artwork flipped, so the animation name does not change. The
        // cut has to follow the mirroring as well, or two figures facing opposite ways would be
        // blended.
        f.steps(1, Vector2(-100, 100), Vector2(-1, 1));
        EXPECT_TRUE(f.fig->is_mirrored());
        EXPECT_EQ(f.fig->get_shown_animation(), StringName("walk_se"));
        EXPECT_FALSE(f.fig->is_cross_fading());
        EXPECT_LT(f.fig->get_scale().x, 0);
        f.steps(1, Vector2(0, 100), Vector2(0, 1));
        EXPECT_FALSE(f.fig->is_cross_fading());
    }
    // A full-view set never fades.
    {
        Figure f;
        f.steps(1, Vector2(100, 100), Vector2(1, 1));
        for (int i = 0; i < 60; ++i) {
            // No draw comes in between, so the fade clock stands still and a fade begun by a step
            // would still show at the check after it.
            f.steps(1, Vector2(100, 0), Vector2(1, 0));
            EXPECT_FALSE(f.fig->is_cross_fading());
        }
        f.fig->play_action("attack_swing", 0.45);
        f.steps(10, Vector2());
        EXPECT_FALSE(f.fig->is_cross_fading());
    }
}

TEST(PlayerAnimation, FiveViewSetsMirrorTheWestwardViews) {
    struct Case {
        Vector2 dir;
        const char* full;
        const char* five;
        bool mirrored;
    };
    const Case cases[] = {{Vector2(1, 0), "east", "e", false},   {Vector2(1, 1), "south-east", "se", false},
                          {Vector2(0, 1), "south", "s", false},  {Vector2(-1, 1), "south-west", "se", true},
                          {Vector2(-1, 0), "west", "e", true},   {Vector2(-1, -1), "north-west", "ne", true},
                          {Vector2(0, -1), "north", "n", false}, {Vector2(1, -1), "north-east", "ne", false}};
    SetShape five;
    five.full = false;
    Figure full_fig, five_fig(five);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        // face turns at once. Going from south-east to south is one octant off a diagonal, which
        // advance would hold back for the grace.
        full_fig.fig->face(c.dir);
        five_fig.fig->face(c.dir);
        EXPECT_EQ(full_fig.fig->get_facing(), StringName(c.full));
        EXPECT_FALSE(full_fig.fig->is_mirrored());
        EXPECT_GT(full_fig.fig->get_scale().x, 0);
        EXPECT_EQ(five_fig.fig->get_facing(), StringName(c.five));
        EXPECT_EQ(five_fig.fig->is_mirrored(), c.mirrored);
        EXPECT_EQ(five_fig.fig->get_scale().x < 0, c.mirrored);
        // A flip puts whatever is in one hand on the other side of the body, so the hands have to
        // swap exactly when the figure is mirrored.
        EXPECT_EQ(five_fig.fig->is_hands_swapped(), c.mirrored);
    }
}

TEST(PlayerAnimation, DeathHoldsItsLastFrameAndANewSetClearsIt) {
    {
        SetShape shape;
        // With no death animation in the set, play_death has to refuse before it changes anything:
        // it returns false, the figure is not fallen and the combat pose stays.
        shape.death = false;
        Figure f(shape);
        f.fig->set_combat_pose(true);
        EXPECT_FALSE(f.fig->play_death());
        EXPECT_FALSE(f.fig->is_fallen());
        EXPECT_TRUE(f.fig->is_combat_pose());
        EXPECT_EQ(f.fig->get_shown_animation(), StringName("idle_south-east"));
    }
    Figure f;
    f.fig->set_combat_pose(true);
    ASSERT_TRUE(f.fig->play_death());
    // The pose has to end with the fall, since it holds a figure on idle frame 0.
    EXPECT_FALSE(f.fig->is_combat_pose());
    EXPECT_EQ(f.fig->get_shown_animation(), StringName("death_south-east"));
    EXPECT_EQ(f.fig->get_shown_frame(), 0);
    f.steps(33, Vector2(), Vector2(-1, 0));  // 0.55 s: half-way, and the view is locked
    // The whole fall takes 1.1 s, or 0.22 s for each of five frames, so 0.55 s lies in frame 2
    // (0.44 to 0.66 s). Sixty more steps go past the end, where frame 4 stays instead of looping
    // or giving way to idle.
    EXPECT_EQ(f.fig->get_shown_frame(), 2);
    f.steps(60, Vector2(), Vector2(-1, 0));
    EXPECT_EQ(f.fig->get_shown_animation(), StringName("death_south-east"));
    EXPECT_EQ(f.fig->get_shown_frame(), 4);
    f.fig->set_frames(make_set({}));
    EXPECT_FALSE(f.fig->is_fallen());
    EXPECT_EQ(f.fig->get_action_remaining(), 0.0);
    EXPECT_EQ(f.fig->get_shown_animation(), StringName("idle_south-east"));
    // Rising also clears a running action.
    f.fig->play_action("attack_swing", 1.0);
    f.fig->rise();
    EXPECT_EQ(f.fig->get_action_name(), StringName());
}

TEST(PlayerAnimation, ActionsRunThroughAllFramesAndMissingOnesAreIgnored) {
    Figure f;
    f.fig->play_action("attack_swing", 0.6);
    std::vector<int> shown;
    for (int i = 0; i < 36; ++i) {
        // The frame is noted before each step, so the list starts at time zero and ends at 35 / 60
        // = 0.583 s, inside the last of six frames of 0.1 s.
        shown.push_back(f.fig->get_shown_frame());
        f.steps(1, Vector2(100, 0), Vector2(-1, 0));
    }
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 5);
    EXPECT_EQ(f.fig->get_facing(), StringName("south-east"));  // locked while acting
    // The action has used up its 0.6 s, so this step is free to turn. West is three octants from
    // south-east, and a turn that wide needs no grace.
    f.steps(1, Vector2(), Vector2(-1, 0));
    EXPECT_EQ(f.fig->get_facing(), StringName("west"));
    // A set without the action leaves a running one alone.
    f.fig->play_action("attack_swing", 1.0);
    f.fig->play_action("war_cry", 0.5);
    EXPECT_EQ(f.fig->get_action_name(), StringName("attack_swing"));
    EXPECT_FALSE(f.fig->has_action("war_cry"));
    EXPECT_TRUE(f.fig->has_action("attack_swing"));
}

TEST(PlayerAnimation, SpinningWhirlsThroughTheViewsAtSixteenPerSecond) {
    Figure f;
    f.fig->set_spinning(true);
    std::vector<StringName> seen;
    for (int i = 0; i < 8; ++i) {
        f.steps(1, Vector2());
        seen.push_back(f.fig->get_shown_animation());
        // The step refreshes what is shown and the draw moves the whirl on by one view, so noting
        // the view between them catches each of the eight once. The action's own frame stays fixed
        // at SPIN_FRAME while the views change.
        EXPECT_EQ(f.fig->get_shown_frame(), PlayerAnimation::SPIN_FRAME);
        f.draw(1.0 / 16.0);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(
            seen[static_cast<size_t>(i)],
            StringName("rising_sword_slash_" + PlayerAnimation::FULL_VIEWS[static_cast<size_t>(i)].str()));
}

TEST(PlayerAnimation, FramesAreScaledToTheArtworkHeightAroundTheirPivot) {
    auto set = make_set({});
    struct Case {
        Variant pivot;
        double body;
        Vector2 offset;
        float scale;
    };
    // Frames are 40 by 100.
    const Case cases[] = {{Variant(), -2, Vector2(0, -50), 0.84f},
                          {Variant(Vector2(10, 90)), 60, Vector2(10, -40), 1.4f},
                          {Variant(), 0, Vector2(0, -50), 0.84f}};  // zero counts as absent
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            // One set serves all cases, so the pivot of the second has to be removed for the
            // third, and its body height of 60 is overwritten by 0. South-east idle is what a new
            // figure shows.
            auto tex = set->get_frame_texture("idle_south-east", i);
            if (c.pivot.is_nil())
                tex->remove_meta("pivot");
            else
                tex->set_meta("pivot", c.pivot);
            if (c.body > -2) tex->set_meta("body_height", c.body);
        }
        Figure f;
        // Set before the frames, so the check also shows that the pose scale multiplies the
        // artwork scale and outlives a change of set.
        f.fig->set_pose_scale(Vector2(1, 0.5f));
        f.fig->set_frames(set);
        EXPECT_EQ(f.fig->get_frames_sprite()->get_offset(), c.offset);
        EXPECT_NEAR(f.fig->get_scale().x, c.scale, 1e-5);
        EXPECT_NEAR(f.fig->get_scale().y, c.scale * 0.5f, 1e-5);
    }
}

TEST(PlayerAnimation, NumbersFromAPeerCannotTurnTheFigureToNowhere) {
    Figure f;
    f.fig->face(Vector2(NAN, 1));
    f.fig->face(Vector2(INFINITY, -INFINITY));
    f.fig->face(Vector2(0.001f, 0.0f));
    EXPECT_EQ(f.fig->get_octant(), 1);
    // A NaN that got into the gait phase would stay there, as adding to a NaN gives NaN again. Bad
    // travel therefore has to count as standing still, which leaves the idle showing.
    f.steps(5, Vector2(NAN, NAN), Vector2(NAN, 0));
    EXPECT_EQ(f.fig->get_octant(), 1);
    EXPECT_FALSE(f.fig->is_walking());
    EXPECT_EQ(f.fig->get_shown_animation(), StringName("idle_south-east"));
}

// Some names share or rename a folder, so the path is not simply the name put between two parts. A
// name that is not known, the empty one included, yields CLASSIC_FRAMES and does not become part
// of a path.
TEST(PlayerAnimation, CallingsFindTheirOwnSetsAndOthersTheClassicOne) {
    EXPECT_EQ(PlayerAnimation::frames_path_for("ranger"), "assets/generated/ranger/frames");
    EXPECT_EQ(PlayerAnimation::frames_path_for("wild_knight_wolf"), "assets/generated/wild_wolf/frames");
    EXPECT_EQ(PlayerAnimation::frames_path_for(PlayerClass::DARK_CLERIC),
              PlayerAnimation::frames_path_for("cleric"));
    EXPECT_EQ(PlayerAnimation::frames_path_for("../../etc/passwd"), PlayerAnimation::CLASSIC_FRAMES);
    EXPECT_EQ(PlayerAnimation::frames_path_for(""), PlayerAnimation::CLASSIC_FRAMES);
}
