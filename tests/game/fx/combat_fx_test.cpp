/*
 * Checks the combat effects by what they leave in a scene tree that the tests step through time:
 * emitters, rings, labels, blobs and sprites under the entities node. A table lists the effects
 * with their node counts and lifetimes, and one loop makes each of them, runs to a moment when
 * everything must still be there and then to one when it must be gone. Further tests look closely
 * at single effects, such as their growth, fading, spatter, flight and behaviour under pause. The
 * last ones put a recording session in place and compare what a call hands to it with the expected
 * kind, position and arguments.
 */
#include "game/fx/combat_fx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/render/canvas_item_material.h"
#include "engine/render/image_texture.h"
#include "engine/scene/cpu_particles2d.h"
#include "engine/scene/sprite2d.h"
#include "engine/ui/label.h"
#include "game/fx/ground_blobs.h"
#include "game/fx/pulse_ring.h"
#include "game/ui/ui_style.h"
#include "tests/game/fx/fx_fixture.h"

namespace {

// The expected settings of one emitter, compared by position in the list, so the order of creation
// matters.
struct Burst {
    int amount;
    double lifetime;
};

// What one effect leaves in the world, and how long it stays there.
struct Row {
    const char* kind;
    // Both nodes are passed to each row so that the rows share one signature; only the motes use
    // the target.
    std::function<void(Node* host, Node2D* target)> make;
    std::vector<Burst> bursts;  // the particle emitters, in the order they are made
    const char* node_class;     // otherwise the class of the nodes it makes
    // Read only when node_class is set, so the particle rows leave it at 0.
    int nodes;
    double alive_at;  // everything is still there then
    double gone_by;   // and gone by then; below 0 when it stays
};

// For the bursts, gone_by is the longest lifetime plus 0.02 s of slack: wood chips last 0.55 and
// 0.6 s, which gives 0.62. Leaves need more, because their explosiveness of 0.75 spreads the
// release over a quarter of the lifetime: 1.6 + 0.4 + 0.02 = 2.02 s. Whoever changes a lifetime in
// an effect must change both the burst and this limit.
const std::vector<Row>& effect_rows() {
    static const std::vector<Row> rows = {
        {"wood_chips",
         [](Node* h, Node2D*) {
             CombatFx::wood_chips(h, {10, 20}, 14, {1, 0});
         },
         {{12, 0.55}, {6, 0.6}},
         nullptr,
         0,
         0.3,
         0.62},
        {"leaves",
         [](Node* h, Node2D*) {
             CombatFx::leaves(h, {0, 0}, Rect2(-20, -90, 40, 30), Color(0.3f, 0.6f, 0.2f), 9);
         },
         {{9, 1.6}},
         nullptr,
         0,
         1.0,
         2.02},
        {"ichor",
         [](Node* h, Node2D*) {
             CombatFx::ichor(h, {0, 0}, 18, {0, -1});
         },
         {{14, 0.5}},
         nullptr,
         0,
         0.3,
         0.52},
        {"sparks",
         [](Node* h, Node2D*) {
             CombatFx::sparks(h, {0, 0}, 10, {1, 0});
         },
         {{10, 0.32}},
         nullptr,
         0,
         0.2,
         0.34},
        {"dust",
         [](Node* h, Node2D*) {
             CombatFx::dust(h, {0, 0}, Rect2(-22, -14, 44, 16), 14);
         },
         {{14, 1.1}},
         nullptr,
         0,
         0.7,
         1.12},
        {"smoke",
         [](Node* h, Node2D*) {
             CombatFx::smoke(h, {0, 0});
         },
         {{12, 1.1}},
         nullptr,
         0,
         0.7,
         1.12},
        {"blood",
         [](Node* h, Node2D*) {
             CombatFx::blood(h, {0, 0}, 20, {0, -1}, 30);
         },
         {{30, 0.7}},
         nullptr,
         0,
         0.4,
         0.72},
        {"pulse",
         [](Node* h, Node2D*) {
             CombatFx::pulse(h, {5, 5}, 60, Color(1, 0.8f, 0.3f));
         },
         {},
         "PulseRing",
         1,
         0.62,
         0.67},
        {"float_text",
         [](Node* h, Node2D*) {
             CombatFx::float_text(h, {0, -40}, "12", Color(1, 1, 1));
         },
         {},
         "Label",
         1,
         0.77,
         0.82},
        {"stain",
         [](Node* h, Node2D*) {
             CombatFx::stain(h, {0, 0}, {1, 1});
         },
         {},
         "GroundBlobs",
         1,
         9.1,
         9.2},
        {"blood_pool",
         [](Node* h, Node2D*) {
             CombatFx::blood_pool(h, {0, 0});
         },
         {},
         "GroundBlobs",
         1,
         30.0,
         -1.0},
        // The last of three motes waits 0.06 + 2 × 0.045 s and flies at most 0.65 s.
        {"motes",
         [](Node* h, Node2D* t) {
             // With three motes the latest landing is 0.06 + 0.09 + 0.65 = 0.80 s, just inside the
             // 0.82 s limit. None can land before 0.06 + 0.5 = 0.56 s, so all three are still
             // there at 0.5 s.
             CombatFx::experience_motes(h, {0, 0}, t, 3, nullptr);
         },
         {},
         "Sprite2D",
         3,
         0.5,
         0.82},
    };
    return rows;
}

class CombatFxTest : public FxTest {
protected:
    // A player standing a little away from the kill, for the motes to fly to.
    Node2D* make_target() {
        auto* target = new Node2D();
        target->set_name("Target");
        target->set_position(Vector2(120, 40));
        // Hung under the root and not under entities, so that the counts of an effect's nodes
        // never include the target.
        tree.get_root()->add_child(target);
        return target;
    }

    int live_children() const {
        int n = 0;
        // A node queued for deletion stays in the child list until the tree flushes its queue, so
        // it is counted as already gone.
        for (Node* child : entities->get_children()) n += child->is_queued_for_deletion() ? 0 : 1;
        return n;
    }
};

}  // namespace

// The rows share one tree and one host, so each pass has to end with an empty host or the next
// row's counts would be wrong.
TEST_F(CombatFxTest, EveryEffectMakesItsNodesAndFreesThemWhenDone) {
    Node2D* target = make_target();
    for (const Row& row : effect_rows()) {
        SCOPED_TRACE(row.kind);
        row.make(entities, target);
        std::vector<CPUParticles2D*> bursts = all<CPUParticles2D>();
        // Rows without bursts expect an empty list here, which also proves that a ring, label or
        // stain brings no emitter with it.
        ASSERT_EQ(bursts.size(), row.bursts.size());
        for (size_t i = 0; i < bursts.size(); ++i) {
            EXPECT_EQ(bursts[i]->get_amount(), row.bursts[i].amount);
            EXPECT_DOUBLE_EQ(bursts[i]->get_lifetime(), row.bursts[i].lifetime);
            EXPECT_TRUE(bursts[i]->get_one_shot());
            EXPECT_FLOAT_EQ(bursts[i]->lifetime_randomness, 0.35f);
            // Released particles stay where they fly.
            EXPECT_FALSE(bursts[i]->local_coords);
        }
        if (row.node_class) {
            int made = 0;
            for (Node* child : entities->get_children()) made += child->is_class(row.node_class) ? 1 : 0;
            EXPECT_EQ(made, row.nodes);
        }
        // Counts whatever the effect put under the host, so the check below notices the early loss
        // of any one node, such as the shorter of the two wood chip emitters.
        const int total = live_children();
        run(row.alive_at);
        EXPECT_EQ(live_children(), total) << "something went before " << row.alive_at << " s";
        // The blood pool never ends by itself, so it is freed by hand and one frame is run to
        // flush it before the motes' row.
        if (row.gone_by < 0) {
            for (Node* child : entities->get_children()) child->queue_free();
            tree.advance(FRAME);
            continue;
        }
        // Time already spent is taken off: wood chips run 0.3 s and then 0.32 s, to end at 0.62 s.
        run(row.gone_by - row.alive_at);
        // One more frame lets nodes that were queued on the last step be deleted before the next
        // row looks for emitters.
        tree.advance(FRAME);
        EXPECT_EQ(live_children(), 0) << "something was left after " << row.gone_by << " s";
    }
}

TEST_F(CombatFxTest, BurstsRiseFromTheirLiftAboveTheGroundPointWithTheirLook) {
    // With the host at the origin, global positions equal the points passed in, and the check
    // below can use them directly.
    entities->set_position(Vector2());
    CombatFx::ichor(entities, {100, 50}, 18, {0, -1});
    CombatFx::sparks(entities, {100, 50}, 10, {1, 0});
    CombatFx::blood(entities, {100, 50}, 20, {0, -1});
    CombatFx::wood_chips(entities, {100, 50}, 14, {1, 0});
    std::vector<CPUParticles2D*> b = all<CPUParticles2D>();
    // Four calls give five emitters, because wood chips make two: b[3] throws the shards and b[4]
    // the soft dots.
    ASSERT_EQ(b.size(), 5u);
    // The emitters stand 2 px below the ground point, hence 52 for a y of 50.
    for (CPUParticles2D* p : b) EXPECT_EQ(p->get_global_position(), Vector2(100, 52));
    // The lift counts from the emitter and not from the ground point: 18 puts the source at y = 52
    // - 18 = 34.
    EXPECT_EQ(b[0]->emission_points, std::vector<Vector2>{Vector2(0, -18)});
    EXPECT_EQ(b[1]->emission_points, std::vector<Vector2>{Vector2(0, -10)});
    // Creature blood stays bright at night; sparks add light.
    EXPECT_EQ(b[0]->get_material(), CombatFx::unshaded());
    EXPECT_EQ(b[1]->get_material(), CombatFx::additive());
    EXPECT_EQ(b[2]->get_material(), CombatFx::unshaded());
    EXPECT_EQ(b[3]->texture, CombatFx::shard());
    EXPECT_EQ(b[4]->texture, CombatFx::soft_dot());
    // The ichor fades to its own colour darkened toward the end of its life.
    const Color end = b[0]->color_ramp->sample(1.0f);
    EXPECT_NEAR(end.r, 0.168f, 1e-4f);
    EXPECT_NEAR(end.g, 0.5f, 1e-4f);
    EXPECT_NEAR(end.b, 0.516f, 1e-4f);
    EXPECT_FLOAT_EQ(end.a, 0.0f);
}

// The blow goes right, so each spark must have a leftward velocity.
TEST_F(CombatFxTest, SparksFlyBackAgainstTheBlow) {
    CombatFx::sparks(entities, {0, 0}, 10, {1, 0});
    tree.advance(FRAME);
    CPUParticles2D* sparks = all<CPUParticles2D>().at(0);
    int flying = 0;
    for (const CPUParticles2D::Particle& p : sparks->get_particles()) {
        // Particle slots that are not in flight hold no meaningful velocity. The count below makes
        // sure that the loop did test all ten sparks after one frame.
        if (!p.active) continue;
        ++flying;
        EXPECT_LT(p.velocity.x, 0.0f);
    }
    EXPECT_EQ(flying, 10);
}

TEST_F(CombatFxTest, DustAndLeavesComeFromInsideTheirRectangle) {
    CombatFx::dust(entities, {50, 50}, Rect2(-22, -14, 44, 16), 14);
    CombatFx::leaves(entities, {0, 0}, Rect2(-20, -90, 40, 30), Color(0.3f, 0.6f, 0.2f), 8);
    std::vector<CPUParticles2D*> b = all<CPUParticles2D>();
    ASSERT_EQ(b.size(), 2u);
    // Two candidate points are made for each particle: 14 give 28 here, and 8 leaves give 16.
    EXPECT_EQ(b[0]->emission_points.size(), 28u);
    EXPECT_EQ(b[1]->emission_points.size(), 16u);
    // The points are relative to the emitter, which stands 2 px below the ground point.
    for (Vector2 p : b[0]->emission_points)
        EXPECT_TRUE(Rect2(-22, -16, 44, 16).has_point(p)) << p.x << ", " << p.y;
    for (Vector2 p : b[1]->emission_points)
        EXPECT_TRUE(Rect2(-20, -92, 40, 30).has_point(p)) << p.x << ", " << p.y;
    EXPECT_FLOAT_EQ(b[1]->get_explosiveness(), 0.75f);
}

// The times add up from the moment of creation: the checks fall at 0, 0.15, 0.35 and 0.40 s.
// Growth must be complete at 0.35 s, while the ring is still fading; the table above has it alive
// at 0.62 s and gone by 0.67 s.
TEST_F(CombatFxTest, APulseGrowsThenFades) {
    CombatFx::pulse(entities, {0, 0}, 80, Color(1, 0, 0));
    PulseRing* ring = all<PulseRing>().at(0);
    EXPECT_EQ(ring->get_z_index(), -1);
    // The ring starts at 0.15 and not at nothing, and has that value before any frame has run.
    EXPECT_FLOAT_EQ(ring->spread, 0.15f);
    run(0.15);
    EXPECT_GT(ring->spread, 0.7f);  // eases out: most of the way in the first half
    EXPECT_FLOAT_EQ(ring->get_modulate().a, 1.0f);
    run(0.2);
    EXPECT_NEAR(ring->spread, 1.0f, 1e-3f);
    run(0.05);
    EXPECT_NEAR(ring->get_modulate().a, 0.5f, 0.04f);
}

TEST_F(CombatFxTest, AFloatingTextPopsRisesAndFades) {
    CombatFx::float_text(entities, {100, 200}, "+5 XP", CombatFx::EXPERIENCE, 13, 38);
    Label* label = all<Label>().at(0);
    // The interface's size for 13, in a box as tall as 13 asks.
    EXPECT_EQ(label->get_theme_font_size("font_size"), UiStyle::text_size(13));
    EXPECT_NEAR(label->get_size().x, 80.0f, 1e-4f);
    EXPECT_NEAR(label->get_size().y, 21.0f, 1e-4f);
    EXPECT_EQ(label->get_z_index(), 20);
    // The text is centred on the given point by its box, so the position is the top left corner:
    // 200 - 21 / 2 = 189.5. Sideways it may stray up to 5 px.
    const Vector2 centre = label->get_position() + label->get_size() * 0.5f;
    EXPECT_NEAR(centre.y, 200.0f, 1e-3f);
    EXPECT_LE(std::abs(centre.x - 100.0f), 5.0f);
    EXPECT_FLOAT_EQ(label->get_scale().x, 0.4f);
    // The pop goes from 0.4 past full size to about 1.25 after five frames, and has settled at 1
    // after fourteen.
    run(5 * FRAME);
    EXPECT_NEAR(label->get_scale().x, 1.25f, 0.03f);
    run(9 * FRAME);
    EXPECT_NEAR(label->get_scale().x, 1.0f, 0.02f);
    // Brings the total to 0.75 s, shortly before the label is freed; the fourteen frames above are
    // already spent.
    run(0.75 - 14 * FRAME);
    // Half the box height, 10.5, turns the top edge back into the centre, which must have risen 38
    // px from 200 to 162.
    EXPECT_NEAR(label->get_position().y + 10.5f, 200.0f - 38.0f, 0.1f);
    EXPECT_LT(label->get_modulate().a, 0.2f);
}

TEST_F(CombatFxTest, StainsSpatterAlongTheBlowAndToTheRightWithoutOne) {
    struct Case {
        Vector2 direction;
        Vector2 spatter;
    };
    // No direction falls back to the right. The lengths of 3 and 2 show that only the heading
    // counts, since the distance limits below are the same in each case.
    const Case cases[] = {{{0, 0}, {1, 0}}, {{-3, 0}, {-1, 0}}, {{0, 2}, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.x << ", " << c.direction.y);
        CombatFx::stain(entities, {0, 0}, c.direction, 1.0);
        // No time passes between the cases, so the earlier stains are still there and the newest
        // one is the last.
        GroundBlobs* stain = all<GroundBlobs>().back();
        const auto& blobs = stain->get_blobs();
        // One central blob of radius 11 and five droplets, which the loop below checks from index
        // 1.
        ASSERT_EQ(blobs.size(), 6u);
        EXPECT_FLOAT_EQ(blobs[0].radius, 11.0f);
        for (size_t i = 1; i < blobs.size(); ++i) {
            // The centres are stored already flattened. Dividing y by the same factor restores the
            // round layout, without which angle and distance would come out wrong for a downward
            // blow.
            Vector2 unsquashed(blobs[i].centre.x, blobs[i].centre.y / GroundBlobs::FLATTEN);
            // Within 0.6 rad of the spatter direction, 10 to 26 px out.
            EXPECT_GT(unsquashed.normalized().dot(c.spatter), std::cos(0.6f) - 1e-4f);
            EXPECT_GE(unsquashed.length(), 10.0f - 1e-3f);
            EXPECT_LE(unsquashed.length(), 26.0f + 1e-3f);
            EXPECT_GE(blobs[i].radius, 2.0f);
            EXPECT_LE(blobs[i].radius, 4.5f);
        }
        // Every blob is a flattened, ragged ellipse of eleven points.
        for (const GroundBlobs::Blob& b : blobs) ASSERT_EQ(b.outline.size(), 11u);
        // Point 0 lies straight to the right, where flattening has no effect, so it shows the
        // raggedness alone: 0.7 to 1.15 times the radius, or 7.7 to 12.65 px.
        Vector2 first = blobs[0].outline[0] - blobs[0].centre;
        EXPECT_GE(first.x, 11.0f * 0.7f - 1e-3f);
        EXPECT_LE(first.x, 11.0f * 1.15f + 1e-3f);
        // Point 3 of eleven is 3/11 of a turn round, about 98 degrees, so nearly all of its
        // distance is vertical and squashed: at most 11 × 1.15 × 0.55, about 6.96 px.
        Vector2 quarter = blobs[0].outline[3] - blobs[0].centre;
        EXPECT_LE(std::abs(quarter.y), 11.0f * 1.15f * 0.55f + 1e-3f);
    }
}

TEST_F(CombatFxTest, ABloodPoolSpreadsAndStays) {
    CombatFx::blood_pool(entities, {0, 0}, 2.0);
    GroundBlobs* pool = all<GroundBlobs>().at(0);
    ASSERT_EQ(pool->get_blobs().size(), 10u);
    // The radius belongs to the scale argument of 2.0. The spreading is done separately, by the
    // node's own scale growing from 0.2 to 1.
    EXPECT_FLOAT_EQ(pool->get_blobs()[0].radius, 44.0f);
    EXPECT_FLOAT_EQ(pool->get_scale().x, 0.2f);
    run(1.25);
    EXPECT_FLOAT_EQ(pool->get_scale().x, 1.0f);
    // Long past the 9.2 s by which a stain is gone.
    run(60.0);
    EXPECT_EQ(all<GroundBlobs>().size(), 1u);
}

TEST_F(CombatFxTest, MotesFlyToTheirTargetAndTheFirstArrivalRunsOnce) {
    Node2D* target = make_target();
    int arrivals = 0;
    // Six motes share one callback, and only the first to land may run it; a caller can rely on it
    // for a one-time reward.
    CombatFx::experience_motes(entities, {0, 0}, target, 6, [&] { ++arrivals; });
    std::vector<Sprite2D*> motes = all<Sprite2D>();
    ASSERT_EQ(motes.size(), 6u);
    for (Sprite2D* m : motes) {
        EXPECT_EQ(m->get_texture(), CombatFx::soft_dot());
        EXPECT_EQ(m->get_material(), CombatFx::additive());
        EXPECT_EQ(m->get_z_index(), 15);
        EXPECT_GE(m->get_scale().x, 0.16f);
        EXPECT_LE(m->get_scale().x, 0.24f);
    }
    // No mote lands before its wait and shortest flight are over.
    run(0.06 + 0.5 - 2 * FRAME);
    EXPECT_EQ(arrivals, 0);
    // The target walks on; the motes follow it.
    target->set_position(Vector2(200, 100));
    run(0.12);
    EXPECT_EQ(arrivals, 1);
    // The sixth mote waits 0.06 + 5 × 0.045 = 0.285 s and lands by 0.935 s at the latest, so all
    // have landed when this ends, and the count must not have moved.
    run(1.0);
    EXPECT_EQ(arrivals, 1);
    EXPECT_TRUE(all<Sprite2D>().empty());
}

TEST_F(CombatFxTest, MotesOfAFreedTargetHangAndAreStillFreed) {
    Node2D* target = make_target();
    int arrivals = 0;
    CombatFx::experience_motes(entities, {0, 0}, target, 4, [&] { ++arrivals; });
    // The fourth mote waits 0.06 + 3 × 0.045 = 0.195 s, so all four are in the air by now, and
    // none can have landed before 0.56 s.
    run(0.3);
    std::vector<Sprite2D*> motes = all<Sprite2D>();
    ASSERT_EQ(motes.size(), 4u);
    target->queue_free();
    // Runs the deletion, so from here on the motes have no target left to read.
    tree.advance(FRAME);
    std::vector<Vector2> where;
    for (Sprite2D* m : motes) where.push_back(m->get_position());
    // Stays short of 0.56 s in total, so the motes behind these plain pointers have not been freed
    // yet.
    run(0.1);
    for (size_t i = 0; i < motes.size(); ++i) EXPECT_EQ(motes[i]->get_position(), where[i]);
    run(1.0);
    EXPECT_TRUE(all<Sprite2D>().empty());
    // The callback still runs, once, although there is no target to arrive at; whoever waits for
    // it is not left hanging.
    EXPECT_EQ(arrivals, 1);
}

TEST_F(CombatFxTest, EffectsStandStillWhileTheGameIsPaused) {
    CombatFx::pulse(entities, {0, 0}, 50, Color(1, 1, 1));
    CombatFx::sparks(entities, {0, 0}, 10, {1, 0});
    run(0.1);
    tree.set_pause(true);
    const float spread = all<PulseRing>().at(0)->spread;
    // Far longer than both effects live, so anything that ignored the pause would be gone or
    // changed.
    run(2.0);
    EXPECT_EQ(all<PulseRing>().at(0)->spread, spread);
    EXPECT_EQ(all<CPUParticles2D>().size(), 1u);
    tree.set_pause(false);
    // With the 0.1 s from before the pause this makes 0.8 s of play, past the ring's 0.67 s and
    // the sparks' 0.34 s.
    run(0.7);
    EXPECT_TRUE(all<PulseRing>().empty());
    EXPECT_TRUE(all<CPUParticles2D>().empty());
}

// The overlay has to split the sheet as its sprite does; with another grid it would flash a
// different cut of the texture than the one on show.
TEST_F(CombatFxTest, FlashOverlayCopiesTheSpritesFrameGrid) {
    auto* sprite = new Sprite2D();
    sprite->set_texture(CombatFx::soft_dot());
    sprite->set_hframes(4);
    sprite->set_vframes(2);
    sprite->set_texture_filter(Texture2D::FILTER_NEAREST);
    entities->add_child(sprite);
    Sprite2D* overlay = CombatFx::flash_overlay(sprite);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->get_parent(), sprite);
    EXPECT_EQ(overlay->get_texture(), sprite->get_texture());
    EXPECT_EQ(overlay->get_hframes(), 4);
    EXPECT_EQ(overlay->get_vframes(), 2);
    EXPECT_EQ(overlay->get_texture_filter(), Texture2D::FILTER_NEAREST);
    ASSERT_TRUE(overlay->get_material());
    EXPECT_TRUE(overlay->get_material()->is_class("ShaderMaterial"));
    // Each overlay flashes on its own.
    EXPECT_NE(overlay->get_material(), CombatFx::flash_overlay(sprite)->get_material());
}

TEST_F(CombatFxTest, SharedResourcesAreMadeOnceAndLookAsTheyShould) {
    // These compare pointers, so they fail if a call builds a new object, even one that looks the
    // same.
    EXPECT_EQ(CombatFx::soft_dot(), CombatFx::soft_dot());
    EXPECT_EQ(CombatFx::shard(), CombatFx::shard());
    EXPECT_EQ(CombatFx::additive(), CombatFx::additive());
    EXPECT_EQ(CombatFx::soft_dot()->get_size(), Vector2(32, 32));
    EXPECT_EQ(CombatFx::shard()->get_size(), Vector2(6, 3));
    std::shared_ptr<Image> dot = std::dynamic_pointer_cast<ImageTexture>(CombatFx::soft_dot())->get_image();
    ASSERT_TRUE(dot);
    // The dot is opaque in the middle of its 32 × 32 pixels and clear at the corner, so its square
    // edge does not show.
    EXPECT_GT(dot->get_pixel(16, 16).a, 0.95f);
    EXPECT_LT(dot->get_pixel(0, 0).a, 0.05f);
    std::shared_ptr<Image> chip = std::dynamic_pointer_cast<ImageTexture>(CombatFx::shard())->get_image();
    ASSERT_TRUE(chip);
    // Two opposite corners of the 6 × 3 chip are cut away and the other two are solid, which makes
    // it a slanted sliver and not a rectangle.
    EXPECT_EQ(chip->get_pixel(0, 0).a, 0.0f);
    EXPECT_EQ(chip->get_pixel(5, 2).a, 0.0f);
    EXPECT_EQ(chip->get_pixel(5, 0).a, 1.0f);
    EXPECT_EQ(chip->get_pixel(0, 2).a, 1.0f);
    EXPECT_EQ(CombatFx::additive()->get_blend_mode(), Material::BLEND_ADD);
    EXPECT_EQ(CombatFx::additive()->get_light_mode(), Material::LIGHT_MODE_UNSHADED);
    EXPECT_EQ(CombatFx::unshaded()->get_blend_mode(), Material::BLEND_MIX);
    EXPECT_EQ(CombatFx::unshaded()->get_light_mode(), Material::LIGHT_MODE_UNSHADED);
}

// ---- the hand-over to the co-op layer ----

TEST_F(CombatFxTest, EveryEffectIsHandedToTheSessionWithItsKindAndArguments) {
    RecordingSession* session = record_session();
    Node2D* target = make_target();
    // A pointer means nothing to another machine, so the motes' target travels as this id, which
    // comes back as "Peer2" in the last case.
    target->set_meta("net_id", "Peer2");
    struct Case {
        std::function<void()> make;
        const char* kind;
        Vector2 position;
        Array args;
    };
    // The tint is the colour that dust hands over when the caller gives none.
    const Color red(1, 0, 0), tint(0.62f, 0.54f, 0.48f);
    const Case cases[] = {
        {[&] {
             // The call leaves the amount out, and the default of 12 is handed over all the same.
             // Changing a default therefore changes the expected list as well.
             CombatFx::wood_chips(entities, {1, 2}, 14, {1, 0});
         },
         "wood_chips",
         {1, 2},
         Array{Vector2(1, 2), 14.0, Vector2(1, 0), 12}},
        {[&] {
             CombatFx::leaves(entities, {1, 2}, Rect2(0, -9, 4, 4), red, 5);
         },
         "leaves",
         {1, 2},
         Array{Vector2(1, 2), Rect2(0, -9, 4, 4), red, 5}},
        {[&] {
             CombatFx::ichor(entities, {3, 4}, 18, {0, 1});
         },
         "ichor",
         {3, 4},
         Array{Vector2(3, 4), 18.0, Vector2(0, 1), 14, 1.0}},
        {[&] {
             CombatFx::sparks(entities, {3, 4}, 9, {0, 1});
         },
         "sparks",
         {3, 4},
         Array{Vector2(3, 4), 9.0, Vector2(0, 1)}},
        {[&] {
             CombatFx::dust(entities, {5, 6}, Rect2(-1, -1, 2, 2), 7);
         },
         "dust",
         {5, 6},
         Array{Vector2(5, 6), Rect2(-1, -1, 2, 2), 7, tint}},
        // Smoke travels as dust, with its own fixed puff.
        {[&] {
             CombatFx::smoke(entities, {5, 6});
         },
         "dust",
         {5, 6},
         Array{Vector2(5, 6), Rect2(-14, -14, 28, 12), 12, Color(0.18f, 0.12f, 0.24f)}},
        {[&] {
             CombatFx::pulse(entities, {7, 8}, 40, red);
         },
         "pulse",
         {7, 8},
         Array{Vector2(7, 8), 40.0, red}},
        {[&] {
             // Text size 15 and rise 30 are defaults here too, and are sent as plain arguments.
             CombatFx::float_text(entities, {7, 8}, "9", red);
         },
         "float_text",
         {7, 8},
         Array{Vector2(7, 8), "9", red, 15, 30.0}},
        {[&] {
             CombatFx::stain(entities, {7, 8}, {0, 0});
         },
         "stain",
         {7, 8},
         Array{Vector2(7, 8), Vector2(0, 0), 1.0}},
        {[&] {
             CombatFx::blood(entities, {7, 8}, 20, {0, -1});
         },
         "blood",
         {7, 8},
         Array{Vector2(7, 8), 20.0, Vector2(0, -1), 24, 1.0}},
        {[&] {
             CombatFx::blood_pool(entities, {7, 8});
         },
         "blood_pool",
         {7, 8},
         Array{Vector2(7, 8), 1.0}},
        {[&] {
             // The arrival callback is not among the arguments; only the point, the target's id
             // and the number of motes are.
             CombatFx::experience_motes(entities, {9, 9}, target, 6, nullptr);
         },
         "motes",
         {9, 9},
         Array{Vector2(9, 9), "Peer2", 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Cleared for each case so that exactly one entry is expected. This catches smoke being
        // reported both as itself and as dust, or wood chips once for each emitter.
        session->mirrored.clear();
        c.make();
        ASSERT_EQ(session->mirrored.size(), 1u);
        const RecordingSession::Mirrored& m = session->mirrored[0];
        EXPECT_EQ(m.kind, StringName(c.kind));
        EXPECT_EQ(m.host, entities);
        EXPECT_EQ(m.position, c.position);
        EXPECT_TRUE(m.args == c.args)
            << Variant(m.args).to_string() << " is not " << Variant(c.args).to_string();
    }
    // None of the calls above may ask the session for an interface sound.
    EXPECT_TRUE(session->ui_sounds.empty());
}

// Without the id the session could not be told where the motes fly, so the call must skip the
// hand-over but still draw them here.
TEST_F(CombatFxTest, MotesToATargetWithoutANetworkIdAreShownButNotHandedOver) {
    RecordingSession* session = record_session();
    Node2D* target = make_target();
    CombatFx::experience_motes(entities, {0, 0}, target, 2, nullptr);
    EXPECT_TRUE(session->mirrored.empty());
    EXPECT_EQ(all<Sprite2D>().size(), 2u);
}

// The hand-over must not depend on a host being present: both calls are recorded, and the null
// host must be neither used nor replaced by the entities node.
TEST_F(CombatFxTest, AnEffectWithoutAHostIsStillHandedOverButShowsNothing) {
    RecordingSession* session = record_session();
    CombatFx::sparks(nullptr, {3, 4}, 9, {0, 1});
    CombatFx::float_text(nullptr, {3, 4}, "x", Color(1, 1, 1));
    EXPECT_EQ(session->mirrored.size(), 2u);
    EXPECT_EQ(entities->get_child_count(), 0);
}
