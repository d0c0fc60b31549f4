#include "game/building/night_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/sprite2d.h"
#include "game/world/survival.h"
#include "tests/game/building/builder_fixture.h"

namespace {

const StringName WATCH = Blueprint::NIGHT_WATCH;

}  // namespace

// Build mode's world with the night clock beside it.
class NightWatchTest : public BuilderFixture {
protected:
    void SetUp() override {
        BuilderFixture::SetUp();
        clock = new Survival();
        clock->set_name("Survival");
        world->add_child(clock);
    }

    // The sounds made under a cue, here or handed to a session to mirror.
    static size_t sounds(const std::vector<RecordingSession::Mirrored>& mirrored, const char* cue) {
        return static_cast<size_t>(std::count_if(mirrored.begin(), mirrored.end(), [cue](const auto& m) {
            return m.kind == StringName("sfx") && m.args[0] == Variant(StringName(cue));
        }));
    }
    size_t bells() const { return sounds(recorded->mirrored, "bell"); }
    NightWatch* build_watch(Vector2 at) {
        stock(player);
        open_with(WATCH, at);
        return static_cast<NightWatch*>(builder->place());
    }

    Survival* clock = nullptr;
};

TEST_F(NightWatchTest, ARaiseStandsOneByTheFireForNothingAndASecondDoesNothing) {
    EXPECT_FALSE(NightWatch::standing(&tree));
    auto* fire = new Node2D();
    fire->set_name("Campfire");
    fire->set_position(Vector2(300, 200));
    entities->add_child(fire);
    const std::vector<int> before = pack(player);
    NightWatch* raised = NightWatch::raise(entities);
    ASSERT_NE(raised, nullptr);
    // Standing in the frame of the raise: a second in the same frame does nothing.
    EXPECT_TRUE(NightWatch::standing(&tree));
    EXPECT_EQ(NightWatch::raise(entities), nullptr);
    EXPECT_EQ(raised->get_position(), Vector2(180, 120));
    EXPECT_EQ(raised->facing, 0);
    EXPECT_EQ(raised->builder.get(), nullptr);
    EXPECT_EQ(raised->get_parent(), entities);
    EXPECT_TRUE(raised->is_in_group("night_watch"));
    EXPECT_EQ(pack(player), before);
    tick(3);
    EXPECT_EQ(NightWatch::raise(entities), nullptr);
    EXPECT_TRUE(recorded->mirrored.empty()) << "no sound, no dust, no toll";
    EXPECT_EQ(raised->get_ring_left(), 0.0);
    // Build mode no longer offers the watch.
    for (const Blueprint* b : builder->options()) EXPECT_NE(b->id, WATCH);
}

TEST_F(NightWatchTest, WithoutACampfireTheRaisedWatchStandsByTheOrigin) {
    NightWatch* raised = NightWatch::raise(entities);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->get_position(), NightWatch::CAMP_SPOT);
    EXPECT_EQ(NightWatch::raise(nullptr), nullptr);
}

// One on its way out no longer stands; dismantling a raised one refunds 3 wood, 2 bone and 1 stone.
TEST_F(NightWatchTest, ADismantledWatchStopsStandingAtOnceAndRefundsItsSalvage) {
    NightWatch* raised = NightWatch::raise(entities);
    raised->set_position(Vector2(64, 0));
    tick();
    give(player, 0, 0, 0);
    builder->open();
    builder->select(Blueprint::find(Blueprint::DISMANTLE));
    point_at(Vector2(64, 0));
    tick();
    ASSERT_EQ(builder->get_hovered(), raised);
    mouse(MOUSE_BUTTON_LEFT, true, Vector2(64, 0));
    EXPECT_EQ(pack(player), (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(raised->is_queued_for_deletion());
    EXPECT_FALSE(NightWatch::standing(&tree));
    bool offered = false;
    for (const Blueprint* b : builder->options()) offered = offered || b->id == WATCH;
    EXPECT_TRUE(offered);
    tick();
    EXPECT_NE(NightWatch::raise(entities), nullptr);
}

// A built watch tolls once at once; its first look at the clock only records the night. One that enters
// otherwise (raised, restored) is silent until the next night, when every standing watch tolls.
TEST_F(NightWatchTest, ABuildTollsOnceAndEveryWatchTollsAsTheNightGrows) {
    clock->night = 4;
    NightWatch* built = build_watch(Vector2(96, 0));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(bells(), 1u);
    const auto bell = *std::find_if(recorded->mirrored.begin(), recorded->mirrored.end(), [](const auto& m) {
        return m.kind == StringName("sfx") && m.args[0] == Variant(StringName("bell"));
    });
    EXPECT_EQ(bell.args[1], Variant(Vector2(96, 0)));
    EXPECT_EQ(bell.args[2], Variant(-3.0));
    EXPECT_EQ(bell.args[3], Variant(0.62));
    EXPECT_EQ(bell.args[4], Variant(0.02));
    EXPECT_DOUBLE_EQ(built->get_ring_left(), NightWatch::RING_SECONDS);
    // As a restored one enters: no built effect.
    auto* restored = static_cast<NightWatch*>(stand(WATCH, Vector2(-96, 0)));
    tick(60);
    EXPECT_EQ(bells(), 1u);
    EXPECT_EQ(built->get_night_seen(), 4);
    EXPECT_EQ(restored->get_night_seen(), 4);
    EXPECT_EQ(restored->get_ring_left(), 0.0);
    clock->night = 5;
    tick();
    EXPECT_EQ(bells(), 3u);
    EXPECT_GT(restored->get_ring_left(), 2.5);
    EXPECT_GT(built->get_ring_left(), 2.5);
    tick(60);
    EXPECT_EQ(bells(), 3u);
}

// A raised watch makes no sound on entering and tolls from the next night on.
TEST_F(NightWatchTest, ARaisedWatchIsSilentUntilTheNextNight) {
    clock->night = 2;
    NightWatch* raised = NightWatch::raise(entities);
    tick(30);
    EXPECT_EQ(bells(), 0u);
    EXPECT_EQ(raised->get_ring_left(), 0.0);
    clock->night = 3;
    tick();
    EXPECT_EQ(bells(), 1u);
}

// The bell swings sin(9 (2.6 - t)) × 0.45 × (t / 2.6)² with t the ring time left, and rests when it is over.
TEST_F(NightWatchTest, TheBellSwingsAndSettlesOverTheRing) {
    struct Row {
        double left, angle;
    };
    const Row rows[] = {{2.6, 0.0},
                        {2.0, std::sin(9.0 * 0.6) * 0.45 * (2.0 / 2.6) * (2.0 / 2.6)},
                        {1.3, std::sin(9.0 * 1.3) * 0.45 * 0.25},
                        {0.0, 0.0},
                        {-1.0, 0.0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.left);
        EXPECT_NEAR(NightWatch::swing_angle(r.left), r.angle, 1e-12);
    }
    NightWatch* raised = NightWatch::raise(entities);
    tick();
    raised->toll();
    tick(30);
    EXPECT_NEAR(raised->get_bell()->get_rotation(), NightWatch::swing_angle(raised->get_ring_left()), 1e-6);
    EXPECT_GT(std::abs(raised->get_bell()->get_rotation()), 0.05);
    tick(160);
    EXPECT_EQ(raised->get_ring_left(), 0.0);
    EXPECT_EQ(raised->get_bell()->get_rotation(), 0.0);
    // Hung by its top centre 48 px above the post's foot, 28 px wide.
    EXPECT_EQ(raised->get_bell()->get_position(), Vector2(0, -48));
    EXPECT_NEAR(raised->get_bell()->get_scale().x, 28.0 / 128.0, 1e-6);
    EXPECT_NEAR(raised->get_post()->get_scale().x, 34.0 / 112.0, 1e-6);
}

// A guest's bell swings with the night its clock shows, but makes no sound of its own: the host's is
// mirrored to it.
TEST_F(NightWatchTest, AClientsTollSwingsWithoutASound) {
    CommandingClient* client = become_client();
    auto* watch = static_cast<NightWatch*>(stand(WATCH, Vector2(96, 0)));
    tick();
    clock->night = 2;
    tick(10);
    EXPECT_GT(watch->get_ring_left(), 2.0);
    EXPECT_NE(watch->get_bell()->get_rotation(), 0.0);
    watch->toll();
    EXPECT_EQ(sounds(client->mirrored, "bell"), 0u);
}
