/*
 * Plays AubrelShow in a survival world and compares its shader parameters and title opacity with
 * marks on a real-time line, then has Survival start it inside a complete World. In the first
 * fixture play() creates the show and keeps a reference to it, and light() reads the shader
 * through that reference. The show frees itself at the end, so the tests watch for the reference
 * turning null or the node disappearing from the world.
 */
#include "game/ui/aubrel_show.h"

#include <gtest/gtest.h>

#include "engine/render/shader_material.h"
#include "engine/ui/label.h"
#include "game/actors/nightmare_spider.h"
#include "game/fx/pulse_ring.h"
#include "game/world/follow_camera.h"
#include "game/world/world.h"
#include "tests/game/world/survival_fixture.h"
#include "tests/game/world/world_fixture.h"

namespace {

// The show as the world plays it at the last dawn, in frames of real time.
class AubrelShowTest : public SurvivalTest {
protected:
    AubrelShow* play() {
        auto* show = new AubrelShow();
        world->add_child(show);
        show->play(fire->get_global_position());
        // The returned raw pointer dangles once the show has freed itself; ref.get() turns null
        // instead and can still be asked.
        ref = show;
        return show;
    }
    // Needs a living show, since the reference is followed without a null check.
    double light(const char* name) {
        return ref.get()->get_material()->get_shader_parameter(name).to_float();
    }
    // Real seconds of frames, whatever the time scale; the tree's frame time is scaled as the game scales it.
    void real_seconds(double seconds) { run_real(seconds); }

    ObjectRef<AubrelShow> ref;
};

int pulses_under(Node* host) {
    int n = 0;
    // Counts direct children alone. The cast gives null for a node of another type, so each child
    // adds 0 or 1.
    for (Node* child : host->get_children()) n += object_cast<PulseRing>(child) != nullptr;
    return n;
}

}  // namespace

TEST_F(AubrelShowTest, TheShowKeepsItsTimelineInRealSecondsAndFreesItself) {
    struct Row {
        const char* what;
        double time_scale;
        bool paused;
    };
    // The same marks must hold in each row, which shows that neither a slowed nor a paused tree
    // stretches the show.
    for (const Row& r : {Row{"at normal speed", 1.0, false}, Row{"in slow motion", 0.2, false},
                         Row{"while paused", 1.0, true}}) {
        SCOPED_TRACE(r.what);
        tree.set_time_scale(r.time_scale);
        tree.set_pause(r.paused);
        AubrelShow* show = play();
        EXPECT_EQ(show->get_layer(), 25);
        EXPECT_EQ(light("bloom"), 0.0);
        real_seconds(0.2);
        EXPECT_EQ(light("bloom"), 0.0) << "the bloom waits for 0.4 s";
        // The waits add up from play(): 0.2 s, COVERED_AT, CLEAR_AT, then CLEAR_AT + 2.3 and
        // CLEAR_AT + 2.55. Changing one wait moves the later marks with it.
        real_seconds(AubrelShow::COVERED_AT - 0.2);
        EXPECT_NEAR(light("reach"), 1.8, 0.01);
        EXPECT_NEAR(light("bloom"), 1.0, 0.01);
        EXPECT_NEAR(light("amount"), 1.0, 0.01);
        EXPECT_GT(show->get_title()->get_modulate().a, 0.3f);
        real_seconds(AubrelShow::CLEAR_AT - AubrelShow::COVERED_AT);
        EXPECT_NEAR(light("amount"), 1.0, 0.02);
        EXPECT_FLOAT_EQ(show->get_title()->get_modulate().a, 1.0f);
        EXPECT_FLOAT_EQ(show->get_subtitle()->get_modulate().a, 1.0f);
        real_seconds(2.3);
        EXPECT_NEAR(light("amount"), 0.0, 0.01);
        EXPECT_NEAR(light("bloom"), 0.0, 0.01);
        EXPECT_FLOAT_EQ(show->get_title()->get_modulate().a, 0.0f);
        // Everything has faded by now but the show still exists; it goes within the next 0.25 s.
        EXPECT_NE(ref.get(), nullptr);
        real_seconds(0.25);
        EXPECT_EQ(ref.get(), nullptr) << "the show is gone at 5.5 s";
        tree.set_pause(false);
        tree.set_time_scale(1.0);
    }
}

TEST_F(AubrelShowTest, EveryLivingSpiderFlaresAndTheDeadDoNot) {
    Node* entities = world->get_node("Entities");
    auto* living = new NightmareSpider();
    living->set_position(Vector2(300, 200));
    entities->add_child(living);
    auto* dead = new NightmareSpider();
    dead->set_position(Vector2(-300, 200));
    entities->add_child(dead);
    dead->dead = true;
    // Rings already there are counted first, so the difference is what play() added. With two
    // spiders present, exactly one more ring means that the dead one was passed over.
    const int before = pulses_under(entities);
    play();
    EXPECT_EQ(pulses_under(entities), before + 1);
}

class AubrelShowWorldTest : public WorldTest {};

TEST_F(AubrelShowWorldTest, TheLastDawnPlaysTheShowFromTheFireAndARestoredDaylightDoesNot) {
    World* world = start_playing();
    ASSERT_NE(world, nullptr);
    auto* clock = world->get_node_as<Survival>("Survival");
    ASSERT_NE(clock, nullptr);
    clock->resume_aubrel();
    EXPECT_EQ(world->get_node("AubrelShow"), nullptr) << "a quiet dawn plays no show";

    World::set_flag(&tree, World::SKIP_TITLE);
    ASSERT_EQ(tree.reload_current_scene(), OK);
    tree.advance(SceneTree::PHYSICS_STEP);
    // The reload makes a new World, so the nodes are looked up again instead of using the pointers
    // taken before it.
    auto* fresh = dynamic_cast<World*>(tree.get_current_scene());
    ASSERT_NE(fresh, nullptr);
    auto* camera = fresh->get_node_as<FollowCamera>("Camera");
    ASSERT_NE(camera, nullptr);
    // Taken just before the dawn breaks, because the test compares against the camera's current
    // shake and does not assume zero.
    const double calm = camera->get_trauma();
    fresh->get_node_as<Survival>("Survival")->break_aubrel();
    EXPECT_GT(camera->get_trauma(), calm) << "the show shakes the follow camera";
    auto* show = fresh->get_node_as<AubrelShow>("AubrelShow");
    ASSERT_NE(show, nullptr);
    EXPECT_GT(show->get_material()->get_shader_parameter("aspect").to_float(), 1.0);
    run_seconds(Survival::AUBREL_SECONDS + 0.1);
    EXPECT_EQ(fresh->get_node("AubrelShow"), nullptr);
}
