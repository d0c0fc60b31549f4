/*
 * Stands fences in build mode's world and checks how they are picked, laid end to end, drawn,
 * walked around by a wave and broken up. Some tests put a fence up directly with stand(); others
 * go through the builder, where each move of the pointer is followed by a tick before a placement
 * is tried. Facing sets the line throughout: 0 runs along x, 2 along y, 1 and 3 are the diagonals.
 * Effects are read back from the recorded session's mirrored list.
 */
#include "game/building/fence.h"

#include <gtest/gtest.h>

#include "engine/render/texture2d.h"
#include "engine/scene/sprite2d.h"
#include "game/building/rails.h"
#include "game/world/nightmare_wave.h"
#include "tests/game/building/builder_fixture.h"

class FenceTest : public BuilderFixture {};

// Pointing at the middle of the drawn rails picks the fence: the pick looks 18.4 px above its line.
TEST_F(FenceTest, ThePickMeasuresToTheSpanFromAboveItsLine) {
    struct Row {
        int64_t facing;
        Vector2 point;  // from the fence's position
        double distance;
    };
    // Facing 0 reaches 32 px each way, so a point 40 px out is 40 - 32 = 8 past the end. For
    // facing 2 the raised line covers y from -50.4 to 13.6, which puts (0, 32) at 32 - 13.6 =
    // 18.4.
    const Row rows[] = {
        {0, {0, -18.4f}, 0.0}, {0, {32, -18.4f}, 0.0}, {0, {40, -18.4f}, 8.0}, {0, {0, 0}, 18.4},
        {2, {0, 32}, 18.4},    {2, {0, -13.6f}, 0.0},  {1, {16, -34.4f}, 0.0}, {3, {-16, -34.4f}, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "facing " << row.facing << " at " << row.point.x << "," << row.point.y);
        Structure* f = stand(Blueprint::FENCE, Vector2(300, 100), row.facing);
        EXPECT_NEAR(f->pick_distance(Vector2(300, 100) + row.point), row.distance, 1e-3);
        f->free();
    }
}

// Fences of one facing-2 line at (0, 0) and (0, 64) share the post at (0, 32); one at (0, 32) overlaps both.
TEST_F(FenceTest, FencesOfOneLineShareAnEndPostAndOneBetweenIsRefused) {
    stock(player);
    player->set_position(Vector2(100, 32));
    builder->facing = 2;
    open_with(Blueprint::FENCE, Vector2(0, 0));
    ASSERT_NE(builder->place(), nullptr);
    point_at(Vector2(0, 64));
    tick();
    ASSERT_NE(builder->place(), nullptr);
    auto* a = static_cast<Fence*>(built()[0]);
    auto* b = static_cast<Fence*>(built()[1]);
    // For facing 2 half_span() points up, (0, -32), so the lower end of a is 0 + 32 and the upper
    // end of b is 64 - 32.
    EXPECT_EQ(a->get_position() + a->half_span() * -1.0f, Vector2(0, 32));
    EXPECT_EQ(b->get_position() + b->half_span(), Vector2(0, 32));
    // The placement shape is 50 long, not 64: a covers y -25 to 25 and b 39 to 89, which leaves
    // them apart. One centred at 32 would cover 7 to 57 and run into both.
    point_at(Vector2(0, 32));
    tick();
    EXPECT_EQ(builder->status, Builder::IN_THE_WAY);
    EXPECT_EQ(builder->place(), nullptr);
    EXPECT_EQ(built().size(), 2u);
}

// A line dragged during a wave walls off the way from the next route on; once taken down and freed, the
// way opens again.
TEST_F(FenceTest, AWaveRoutesAroundAFenceLineAndThroughItsSpotOnceItIsGone) {
    auto* wave = new NightmareWave();
    wave->set_name("NightmareWave");
    world->add_child(wave);
    world->move_child(wave, 0);
    tick();
    wave->_build_grid();
    const Vector2 from(-400, 0), to(400, 0);
    // Samples each leg at 17 points and looks for one inside the strip the fences will close. An
    // empty route never crosses, which is why the detour is also checked for not being empty.
    auto crosses_line = [](const std::vector<Vector2>& route) {
        for (size_t i = 1; i < route.size(); ++i)
            for (int k = 0; k <= 16; ++k) {
                const Vector2 p = route[i - 1].lerp(route[i], k / 16.0f);
                if (std::abs(p.x) <= 4.0f && std::abs(p.y) <= 96.0f) return true;
            }
        return false;
    };
    // With nothing built the way leads straight through, so the later detour can only come from
    // the fences.
    EXPECT_TRUE(crosses_line(wave->route_between(from, to)));
    stock(player);
    player->set_position(Vector2(60, 0));
    builder->facing = 2;
    open_with(Blueprint::FENCE, Vector2(0, -96));
    mouse(MOUSE_BUTTON_LEFT, true, Vector2(0, -96));
    // The button stays down while the pointer moves 4 px a tick. Centres 64 px apart from -96 to
    // 96 are -96, -32, 32 and 96, hence four fences.
    for (float y = -96; y <= 96; y += 4) {
        point_at(Vector2(0, y));
        tick();
    }
    mouse(MOUSE_BUTTON_LEFT, false, Vector2(0, 96));
    ASSERT_EQ(built().size(), 4u);
    // The grid is not rebuilt by hand here: the route has to take in the new fences by itself.
    const std::vector<Vector2> around = wave->route_between(from, to);
    EXPECT_FALSE(crosses_line(around));
    EXPECT_FALSE(around.empty());
    builder->select(Blueprint::find(Blueprint::DISMANTLE));
    for (Structure* f : built()) f->dismantle();
    // A dismantled fence keeps its layer until the step ends, so a tick must pass before the way
    // is open.
    tick();
    EXPECT_TRUE(crosses_line(wave->route_between(from, to)));
}

TEST_F(FenceTest, DismantlingScattersDustAndChipsStraightUp) {
    Structure* f = stand(Blueprint::FENCE, Vector2(200, 0));
    recorded->mirrored.clear();
    f->dismantle();
    std::vector<StringName> kinds;
    for (const auto& m : recorded->mirrored) kinds.push_back(m.kind);
    EXPECT_EQ(kinds,
              (std::vector<StringName>{StringName("sfx"), StringName("dust"), StringName("wood_chips")}));
    const Array chips = recorded->mirrored[2].args;
    EXPECT_EQ(chips[1], Variant(18.0));
    EXPECT_EQ(chips[2], Variant(Vector2(0, -1)));
    EXPECT_EQ(chips[3], Variant(int64_t{18}));
}

// Three posts at -half, the centre and +half, each 46 px tall from its foot; two spans between them whose
// rails meet the posts' edges, or stand as vertical bands when seen end on.
TEST_F(FenceTest, PostsAndRailsStandOnTheSpanForEachFacing) {
    struct Row {
        int64_t facing;
        std::vector<Vector2> posts;
        bool end_on;
    };
    const Row rows[] = {
        {0, {{-32, 0}, {0, 0}, {32, 0}}, false},
        {1, {{-32, 32}, {0, 0}, {32, -32}}, false},
        {2, {{0, 32}, {0, 0}, {0, -32}}, true},
        {3, {{32, 32}, {0, 0}, {-32, -32}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.facing);
        auto* f = static_cast<Fence*>(stand(Blueprint::FENCE, Vector2(300, 100), row.facing));
        ASSERT_EQ(f->get_posts().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            Sprite2D* post = f->get_posts()[i];
            EXPECT_EQ(post->get_position(), row.posts[i]);
            const float height = post->get_texture()->get_size().y * post->get_scale().y;
            EXPECT_NEAR(height, 46.0f, 1e-3);
            const float shade = post->get_self_modulate().r;
            EXPECT_GE(shade, 0.94f);
            EXPECT_LE(shade, 1.02f);
        }
        ASSERT_EQ(f->get_rails().size(), 2u);
        for (Rails* rails : f->get_rails()) {
            EXPECT_EQ(rails->is_end_on(), row.end_on);
            if (row.facing == 0) {
                // Post centres are 32 px apart, and ending at the posts' edges takes 7 off in all,
                // leaving 25.
                EXPECT_NEAR((rails->end - rails->start).length(), 32.0f - 7.0f, 1e-4);
            }
        }
        f->free();
    }
    // The same fence always looks the same.
    auto* a = static_cast<Fence*>(stand(Blueprint::FENCE, Vector2(0, 200), 1));
    // It stands 400 px from the first, so equal shades show that position plays no part in them.
    auto* b = static_cast<Fence*>(stand(Blueprint::FENCE, Vector2(400, 200), 1));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(a->get_posts()[i]->get_self_modulate(), b->get_posts()[i]->get_self_modulate());
}

// Four planks drop, turn, lie still and fade: all gone between 2.65 and 3.7 s after the fence.
TEST_F(FenceTest, DismantlingLeavesFourPlanksThatGoWithinTheirTime) {
    Structure* f = stand(Blueprint::FENCE, Vector2(200, 0));
    tick();
    f->dismantle();
    // A plank counts as gone as soon as it is queued for deletion.
    auto planks = [&] {
        int n = 0;
        for (Node* child : entities->get_children())
            if (child->get_name().str().rfind("Plank", 0) == 0 && !child->is_queued_for_deletion()) ++n;
        return n;
    };
    tick();
    EXPECT_EQ(planks(), 4);
    int ticks = 1;
    // This loop ends when the first plank goes, which must not be too early; the next ends with
    // the last one, which must not be too late. The limit of 400 ticks stops both if planks stay.
    while (planks() == 4 && ticks < 400) {
        tick();
        ++ticks;
    }
    EXPECT_GE(ticks * SceneTree::PHYSICS_STEP, 2.65 - 0.02);
    while (planks() > 0 && ticks < 400) {
        tick();
        ++ticks;
    }
    EXPECT_EQ(planks(), 0);
    EXPECT_LE(ticks * SceneTree::PHYSICS_STEP, 3.7 + 0.05);
}
