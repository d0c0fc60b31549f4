/*
 * Checks the arrows that stand at the screen's edge and point at the last spiders of a wave. The
 * tip calculation is tested alone on plain screen points; the fixture then puts spiders into a
 * real wave at places measured from the middle of the view, sets the wave's remaining count by
 * hand and reads arrows(). That call works from the state at that moment, so a changed count,
 * session or wave shows without another frame, while new spiders are given a frame first.
 */
#include "game/ui/straggler_pointers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/viewport.h"
#include "tests/game/fx/fx_fixture.h"
#include "tests/game/world/wave_fixture.h"

namespace {

constexpr int W = 1280, H = 720;
const Rect2 SCREEN(0, 0, W, H);

}  // namespace

TEST(StragglerPointersTip, LiesOnTheInnerBorderAlongTheRayFromTheCentre) {
    struct Row {
        const char* name;
        Vector2 point, tip;
    };
    // The limits are 640 - 34 = 606 across and 360 - 34 = 326 down from the centre. The ray is
    // shortened until neither is passed. For the offset (1000, 1000) the factor is 0.326, so the
    // tip is (966, 686); for (2000, 200) it is 0.303, so the tip is (1246, 420.6).
    const float inner_x = (W / 2.0f - 34.0f), inner_y = (H / 2.0f - 34.0f);
    const Row rows[] = {
        {"straight left", {-500, H / 2.0f}, {34, H / 2.0f}},
        {"straight up", {W / 2.0f, -900}, {W / 2.0f, 34}},
        {"straight right", {W + 10.0f, H / 2.0f}, {W - 34.0f, H / 2.0f}},
        // Down and to the right at 45 degrees: the bottom edge is nearer along the ray.
        {"diagonal", {W / 2.0f + 1000, H / 2.0f + 1000}, {W / 2.0f + inner_y, H / 2.0f + inner_y}},
        // A shallow ray leaves through the side.
        {"shallow", {W / 2.0f + 2000, H / 2.0f + 200}, {W / 2.0f + inner_x, H / 2.0f + inner_x * 0.1f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Vector2 tip = StragglerPointers::tip_toward(SCREEN, r.point);
        EXPECT_NEAR(tip.x, r.tip.x, 1e-3);
        EXPECT_NEAR(tip.y, r.tip.y, 1e-3);
    }
}

// The pointers over a real wave, on a 1280 × 720 view whose camera looks at the fire.
class StragglerPointersTest : public WaveTest {
protected:
    void SetUp() override {
        WaveTest::SetUp();
        // The view gets the same size as SCREEN, so the border at 34 pixels holds for both kinds
        // of test.
        tree.get_root_viewport()->set_size(Vector2(W, H));
        pointers = new StragglerPointers();
        tree.get_root()->add_child(pointers);
        pointers->wave = ObjectRef<NightmareWave>(wave);
        frame();
    }
    // Takes a place in the world, not on the screen. With `of_this_wave` false the spider stands
    // among the others but its wave is left unset.
    NightmareSpider* spider(Vector2 at, bool of_this_wave = true) {
        auto* s = new NightmareSpider();
        s->set_breed(NightmareSpider::WEAVER);
        s->set_variant(NightmareSpider::NORMAL);
        s->set_position(at);
        // Its goal is the spot it already stands on.
        s->destination = at;
        if (of_this_wave) s->wave = wave;
        entities->add_child(s);
        s->health = 100000;
        // Only where it stands matters here: it neither hunts nor asks the wave for routes.
        s->set_physics_process(false);
        s->set_process(false);
        return s;
    }
    Vector2 on_screen(Vector2 world) const { return tree.get_root_viewport()->world_to_screen(world); }

    StragglerPointers* pointers = nullptr;
};

TEST_F(StragglerPointersTest, ThreeOrFewerLeftPointAtThoseOffScreenOnly) {
    const Vector2 centre = tree.get_root_viewport()->screen_to_world(Vector2(W / 2.0f, H / 2.0f));
    NightmareSpider* left = spider(centre + Vector2(-2000, 0));
    NightmareSpider* up = spider(centre + Vector2(0, -1500));
    // On screen, though outside the inner border: no arrow.
    spider(centre + Vector2(W / 2.0f - 10.0f, 0));
    // The count decides whether arrows show, not the number of bodies: four spiders stand there
    // throughout, and changing 4 to 3 is enough to bring up the arrows.
    wave->remaining = 4;
    spider(centre + Vector2(0, 1500));
    frame();
    EXPECT_TRUE(pointers->arrows().empty()) << "four left";
    wave->remaining = 3;
    auto arrows = pointers->arrows();
    ASSERT_EQ(arrows.size(), 3u);
    // Arrows come in the order the spiders were added, so the first belongs to the left one and
    // the second to the upper one.
    EXPECT_NEAR(arrows[0].tip.x, 34.0f, 1e-3);
    EXPECT_NEAR(arrows[0].tip.y, on_screen(left->get_global_position()).y, 1e-3);
    EXPECT_NEAR(arrows[1].tip.y, 34.0f, 1e-3);
    // Screen y grows downward, so -1 points up.
    EXPECT_NEAR(arrows[1].direction.y, -1.0f, 1e-5);
    (void)up;
    wave->remaining = 0;
    EXPECT_TRUE(pointers->arrows().empty()) << "none left: the wave is over";
}

TEST_F(StragglerPointersTest, OnlyLiveSpidersOfThisWaveCountOnTheHostAndEveryLiveOneOnAClient) {
    const Vector2 centre = tree.get_root_viewport()->screen_to_world(Vector2(W / 2.0f, H / 2.0f));
    spider(centre + Vector2(-2000, 0));
    spider(centre + Vector2(2000, 0), false);
    NightmareSpider* corpse = spider(centre + Vector2(0, 2000));
    kill(corpse);
    // Puts the dead spider in the group whatever dying did to its membership, so that the count
    // below must rest on a check for life and not on the group alone.
    corpse->add_to_group("nightmare_spiders");
    wave->remaining = 2;
    frame();
    // Three are in question: this wave's own, one without a wave and a corpse. On the host just
    // the first counts.
    EXPECT_EQ(pointers->arrows().size(), 1u);
    // A guest's copies carry no wave.
    tree.get_root()->get_node("Session")->free();
    // The former session is freed at once, not queued, so the name "Session" is free for the
    // guest's.
    auto* guest = new ClientSession();
    guest->set_name("Session");
    tree.get_root()->add_child(guest);
    // The corpse is still left out, while the spider without a wave now counts: two arrows.
    EXPECT_EQ(pointers->arrows().size(), 2u);
    pointers->wave = ObjectRef<NightmareWave>();
    EXPECT_TRUE(pointers->arrows().empty()) << "no wave, no arrows";
}
