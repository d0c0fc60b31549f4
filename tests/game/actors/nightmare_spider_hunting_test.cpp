#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/pcg32.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/props/campfire.h"
#include "game/world/nightmare_wave.h"
#include "tests/game/actors/nightmare_spider_test_access.h"
#include "tests/game/world/route_grid_fixture.h"

namespace {

using Spider = NightmareSpider;
constexpr int SECOND = 60;  // physics ticks

enum Kind { GUARD, WILD, WAVE };

class SpiderHuntingTest : public RouteGridFixture {
protected:
    Player* player(Vector2 at) {
        auto* p = new Player();
        p->set_position(at);
        entities->add_child(p);
        return p;
    }

    Campfire* campfire(Vector2 at) {
        auto* f = new Campfire();
        f->set_name("Campfire");
        f->set_position(at);
        entities->add_child(f);
        return f;
    }

    // Placed where its creator would put it: its destination is where it stands unless told otherwise.
    Spider* spider(Kind kind, Vector2 at, int breed = Spider::WEAVER,
                   const std::function<void(Spider&)>& setup = {}) {
        auto* s = new Spider();
        s->set_breed(breed);
        s->set_position(at);
        s->destination = at;
        if (kind == WILD) s->roaming = true;
        if (kind == WAVE) {
            s->wave = wave;
            // The wave's spawn connects this; here the test does.
            s->rerouted.connect([this](Spider* c) { wave->_reroute(c); }, wave);
        }
        if (setup) setup(*s);
        entities->add_child(s);
        return s;
    }

    // The ticks at which a creature asked for a new route.
    void watch_reroutes(Spider* s) {
        reroutes.clear();
        s->rerouted.connect([this](Spider*) { reroutes.push_back(tree.get_physics_frames()); });
    }

    float distance(Node2D* a, Node2D* b) {
        return a->get_global_position().distance_to(b->get_global_position());
    }

    std::vector<uint64_t> reroutes;
};

}  // namespace

TEST_F(SpiderHuntingTest, NoticesWithinItsKindsRangeAndAWaveCreatureAtAnyDistance) {
    struct Row {
        Kind kind;
        float distance;
        bool hunts;
    };
    const Row rows[] = {
        {WILD, 381, false}, {WILD, 380, true}, {GUARD, 651, false}, {GUARD, 650, true}, {WAVE, 3000, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.kind << " at " << row.distance);
        Player* p = player(Vector2(row.distance, 0));
        Spider* s = spider(row.kind, Vector2(0, 0));
        tick();
        EXPECT_EQ(s->hunter, row.hunts);
        s->free();
        p->free();
    }
}

TEST_F(SpiderHuntingTest, OnceHuntingAWildCreatureFollowsTo780) {
    Player* p = player(Vector2(300, 0));
    Spider* s = spider(WILD, Vector2(0, 0));
    tick();
    ASSERT_TRUE(s->hunter);
    p->set_global_position(s->get_global_position() + Vector2(779, 0));
    tick();
    EXPECT_TRUE(s->hunter);
    p->set_global_position(s->get_global_position() + Vector2(781, 0));
    tick();
    EXPECT_FALSE(s->hunter);
    // It heads home, alone on its route.
    EXPECT_EQ(s->destination, Vector2(0, 0));
    EXPECT_EQ(s->route, std::vector<Vector2>{Vector2(0, 0)});
}

TEST_F(SpiderHuntingTest, OfTwoPlayersAtTheSameDistanceTheFirstInTheGroupIsHunted) {
    for (bool east_first : {true, false}) {
        SCOPED_TRACE(east_first);
        Player* a = player(Vector2(east_first ? 200 : -200, 0));
        Player* b = player(Vector2(east_first ? -200 : 200, 0));
        Spider* s = spider(GUARD, Vector2(0, 0));
        tick();
        ASSERT_TRUE(s->hunter);
        // Without a wave it runs straight at its prey.
        EXPECT_TRUE(s->route.empty());
        EXPECT_EQ(s->destination, a->get_global_position());
        s->free();
        a->free();
        b->free();
    }
}

TEST_F(SpiderHuntingTest, GuardWhosePreyEscapesWalksStraightBackHome) {
    Player* p = player(Vector2(300, 40));
    Spider* s = spider(GUARD, Vector2(0, 0));
    tick(SECOND);
    ASSERT_TRUE(s->hunter);
    EXPECT_GT(s->get_global_position().x, 60.0f);
    p->set_global_position(Vector2(2000, 0));
    tick();
    EXPECT_FALSE(s->hunter);
    EXPECT_EQ(s->destination, Vector2(0, 0));
    EXPECT_EQ(s->route, std::vector<Vector2>{Vector2(0, 0)});
    tick(3 * SECOND);
    EXPECT_LT(s->get_global_position().distance_to(Vector2(0, 0)), 0.5f);
    // Home, it stays there.
    tick(SECOND);
    EXPECT_LT(s->get_global_position().distance_to(Vector2(0, 0)), 0.5f);
}

TEST_F(SpiderHuntingTest, WildCreatureWalksHomeAndRestsTwoToFiveSecondsBeforeWandering) {
    Player* p = player(Vector2(300, 0));
    Spider* s = spider(WILD, Vector2(0, 0));
    tick(SECOND);
    ASSERT_TRUE(s->hunter);
    p->set_global_position(Vector2(3000, 0));
    tick();
    ASSERT_FALSE(s->hunter);
    int arrived = -1;
    int wandered = -1;
    for (int t = 0; t < 12 * SECOND && wandered < 0; ++t) {
        tick();
        if (arrived < 0 && s->get_global_position().distance_to(Vector2(0, 0)) <= Spider::ROAM_ARRIVED)
            arrived = t;
        if (s->destination != Vector2(0, 0)) wandered = t;
    }
    ASSERT_GE(arrived, 0);
    ASSERT_GE(wandered, 0);
    const double rest = (wandered - arrived) / double(SECOND);
    EXPECT_GE(rest, Spider::ROAM_WAIT_MIN - 0.05);
    EXPECT_LE(rest, Spider::ROAM_WAIT_MAX + 0.05);
    EXPECT_LE(s->destination.length(), Spider::ROAM_RADIUS);
}

TEST_F(SpiderHuntingTest, WildCreatureSetsOffAtOnceAndWandersOnlyAboutItsHome) {
    const Vector2 home(500, 300);
    Spider* s = spider(WILD, home);
    tick();
    EXPECT_NE(s->destination, home);
    int wanderings = 0;
    Vector2 last = s->destination;
    for (int t = 0; t < 40 * SECOND; ++t) {
        tick();
        if (s->destination != last) {
            ++wanderings;
            last = s->destination;
        }
        ASSERT_LE(s->destination.distance_to(home), Spider::ROAM_RADIUS + 0.01f);
    }
    EXPECT_GE(wanderings, 3);
}

TEST_F(SpiderHuntingTest, SpitterThatSeesItsPreyStandsAtNineTenthsOfItsReach) {
    Player* p = player(Vector2(600, 0));
    Spider* s = spider(GUARD, Vector2(0, 0), Spider::SPITTER);
    tick(6 * SECOND);
    const float d = distance(s, p);
    EXPECT_LE(d, 270.0f);
    EXPECT_GT(d, 268.0f);
    EXPECT_EQ(s->destination, s->get_global_position());
    tick(SECOND);
    EXPECT_FLOAT_EQ(distance(s, p), d);
}

TEST_F(SpiderHuntingTest, BlindedSpitterKeepsClosingInAlongItsRoute) {
    // A wall just in front of the player hides it on the whole straight way.
    rock(Vector2(-40, 0), Vector2(16, 300));
    Player* p = player(Vector2(0, 0));
    tick();
    wave->_build_grid();
    Spider* s = spider(WAVE, Vector2(-600, 0), Spider::SPITTER, [](Spider& c) { c.hunter = true; });
    float nearest_blind = 1e9f;
    for (int t = 0; t < 20 * SECOND; ++t) {
        tick();
        if (!s->_sees(p->get_global_position())) nearest_blind = std::min(nearest_blind, distance(s, p));
    }
    // It passed its spitting distance while it could not see, then stood once it saw.
    EXPECT_LT(nearest_blind, 250.0f);
    EXPECT_TRUE(s->_sees(p->get_global_position()));
    EXPECT_LE(distance(s, p), 270.0f);
    EXPECT_EQ(s->destination, s->get_global_position());
}

TEST_F(SpiderHuntingTest, WithEveryPlayerDownWaveCreaturesGatherBesideTheFireOrGoHomeWhenItIsOut) {
    struct Row {
        bool out;
        Vector2 from;
        Vector2 gather;
    };
    const Row rows[] = {
        {false, Vector2(600, 0), Vector2(85, 0)},
        {false, Vector2(-300, -400), Vector2(-51, -68)},
        {true, Vector2(600, 0), Vector2(900, 0)},  // its home: where its first route ended
    };
    Campfire* fire = campfire(Vector2(0, 0));
    tick();
    wave->_build_grid();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.out << " " << row.from.x << "," << row.from.y);
        fire->out = row.out;
        // The prey stands on the creature, so the creature is still where it started when it gives up.
        Player* p = player(row.from);
        Spider* s = spider(WAVE, row.from, Spider::WEAVER, [&](Spider& c) {
            c.fire = fire;
            c.destination = Vector2(900, 0);
        });
        tick();
        ASSERT_TRUE(s->hunter);
        p->dead = true;
        tick();
        EXPECT_FALSE(s->hunter);
        EXPECT_TRUE(s->destination.is_equal_approx(row.gather));
        EXPECT_GE(s->route.size(), 1u);
        tick(20 * SECOND);
        EXPECT_LT(s->get_global_position().distance_to(row.gather), 1.0f);
        s->free();
        p->free();
    }
}

TEST_F(SpiderHuntingTest, PressingIntoAFenceAsksForARouteAtOnceThenNotFor0_6Seconds) {
    struct Row {
        bool fence;
        bool asks;
    };
    for (const Row& row : {Row{true, true}, Row{false, false}}) {
        SCOPED_TRACE(row.fence);
        Node* wall = row.fence ? static_cast<Node*>(fence(Vector2(100, 0), Vector2(8, 200)))
                               : static_cast<Node*>(rock(Vector2(100, 0), Vector2(8, 200)));
        // A guard walking home through the wall; only the wave listens, and it has none.
        Spider* s =
            spider(GUARD, Vector2(0, 0), Spider::WEAVER, [](Spider& c) { c.destination = Vector2(300, 0); });
        watch_reroutes(s);
        int first_contact = -1;
        for (int t = 0; t < 3 * SECOND && reroutes.size() < 3; ++t) {
            // The tick's own number, as its handlers read it.
            const int now = int(tree.get_physics_frames());
            tick();
            if (first_contact < 0 && s->get_slide_collision_count() > 0) first_contact = now;
        }
        ASSERT_GE(first_contact, 0);
        if (!row.asks) {
            EXPECT_TRUE(reroutes.empty());
        } else {
            // Later asks may come later still: a stalled creature steps aside along the fence.
            ASSERT_GE(reroutes.size(), 2u);
            EXPECT_EQ(reroutes.front(), uint64_t(first_contact));
            EXPECT_LE(reroutes[1] - reroutes[0], 37u);
            for (size_t i = 1; i < reroutes.size(); ++i) EXPECT_GE(reroutes[i] - reroutes[i - 1], 36u);
        }
        s->free();
        wall->free();
    }
}

TEST_F(SpiderHuntingTest, StallAsksForARouteAndTheSecondInARowSidesteps) {
    // A wall of the world square across the way: no fence to report, only the lack of progress.
    rock(Vector2(100, 0), Vector2(16, 2000));
    Spider* s = spider(WAVE, Vector2(0, 0), Spider::WEAVER, [](Spider& c) {
        c.route = {Vector2(300, 0)};
        c.destination = Vector2(300, 0);
    });
    watch_reroutes(s);
    int sidestep_tick = -1;
    for (int t = 0; t < 4 * SECOND && sidestep_tick < 0; ++t) {
        tick();
        if (s->sidestep_remaining() > 0.0) sidestep_tick = t;
    }
    ASSERT_GE(sidestep_tick, 0);
    // The first stall asked only for a route; the second asked again and stepped aside, a quarter turn
    // from its heading (1, 0).
    EXPECT_EQ(reroutes.size(), 2u);
    EXPECT_EQ(s->stalls(), 2);
    EXPECT_TRUE(s->sidestep_direction().is_equal_approx(Vector2(0, 1)));
    EXPECT_NEAR(s->sidestep_remaining(), Spider::SIDESTEP_SECONDS, 1e-9);
    const float y = s->get_global_position().y;
    tick(SECOND / 2);
    EXPECT_GT(s->get_global_position().y, y + 25.0f);
    EXPECT_DOUBLE_EQ(s->sidestep_remaining(), 0.0);
}

TEST_F(SpiderHuntingTest, SlowedCreatureWalksSlowAndIsNotTakenForStuck) {
    Spider* s = spider(WAVE, Vector2(0, 0), Spider::WEAVER, [](Spider& c) {
        c.route = {Vector2(-500, 0)};
        c.destination = Vector2(-500, 0);
        NightmareSpiderTestAccess::slowed(c) = 5.0;
        NightmareSpiderTestAccess::slow_factor(c) = 0.2;
    });
    watch_reroutes(s);
    tick(2 * SECOND);
    EXPECT_NEAR(-s->get_global_position().x, 2.0 * 0.2 * s->speed, 1.0);
    EXPECT_TRUE(reroutes.empty());
    EXPECT_EQ(s->stalls(), 0);
}

TEST_F(SpiderHuntingTest, StaggeredCreatureTakesNoStrideButIsCarriedByItsKnockback) {
    Spider* s = spider(GUARD, Vector2(0, 0), Spider::WEAVER, [](Spider& c) {
        c.destination = Vector2(-500, 0);
        c.set_stagger(0.5);
        NightmareSpiderTestAccess::knockback(c) = Vector2(200, 0);
    });
    tick(SECOND / 2 - 1);
    // 200 px/s fading at 1100 px/s²: about 18 px, all of it backwards.
    EXPECT_NEAR(s->get_global_position().x, 200.0 * 200.0 / (2 * Spider::KNOCKBACK_FADE), 2.5);
    EXPECT_EQ(s->get_heading(), Vector2(0, 1));
    tick(SECOND);
    EXPECT_LT(s->get_global_position().x, 0.0f);
    EXPECT_TRUE(s->get_heading().is_equal_approx(Vector2(-1, 0)));
}

TEST_F(SpiderHuntingTest, HuntingWaveCreatureBehindATreeFollowsItsRouteUntilItSeesItsPrey) {
    trunk(Vector2(200, 0), 30);
    Player* p = player(Vector2(420, 0));
    tick();
    wave->_build_grid();
    Spider* s = spider(WAVE, Vector2(0, 0));
    tick();
    ASSERT_TRUE(s->hunter);
    EXPECT_GE(s->route.size(), 2u);
    EXPECT_EQ(s->destination, p->get_global_position());
    int straight = -1;
    for (int t = 0; t < 10 * SECOND && straight < 0; ++t) {
        tick();
        if (s->route.empty()) straight = t;
    }
    ASSERT_GE(straight, 0);
    EXPECT_TRUE(s->_sees(p->get_global_position()));
    EXPECT_TRUE(s->_body_clear(p->get_global_position()));
    // It closes in and stands to strike at its prey.
    tick(5 * SECOND);
    EXPECT_LT(distance(s, p), s->reach);
}

TEST_F(SpiderHuntingTest, WaveCreatureReachesAPlayerThroughAWoodAndAroundAFence) {
    // A wood of trunks on a jittered lattice, and a fence across the middle of the way.
    Pcg32 rng(7);
    for (int gx = 0; gx < 14; ++gx)
        for (int gy = -5; gy <= 5; ++gy) {
            const Vector2 at(float(gx * 110) + float(rng.randf_range(-30, 30)),
                             float(gy * 110) + float(rng.randf_range(-30, 30)));
            if (at.length() < 120 || at.distance_to(Vector2(1500, 0)) < 120) continue;
            trunk(at, float(rng.randf_range(10, 22)));
        }
    fence(Vector2(760, 0), Vector2(8, 400));
    Player* p = player(Vector2(1500, 0));
    tick();
    wave->_build_grid();
    Spider* s = spider(WAVE, Vector2(0, 0));
    float nearest = 1e9f;
    for (int t = 0; t < 60 * SECOND && nearest > 2.0f; ++t) {
        tick();
        nearest = std::min(nearest, distance(s, p));
    }
    EXPECT_LE(nearest, 2.0f);
}

// With no sight of its prey, a hunting wave creature asks again only when its clock has run out (0.8 s,
// or 2.4 s beyond 600 px) and the prey has moved more than 64 px from the last route's goal.
TEST_F(SpiderHuntingTest, RouteRequestsAreThrottledByTimeDistanceAndThePreysMove) {
    struct Row {
        float distance;
        int interval;  // ticks between requests with the prey walking 60 px/s
        int seconds;   // short enough that the near prey stays within 600 px
    };
    for (const Row& row : {Row{420, 96, 6}, Row{1500, 144, 8}}) {
        SCOPED_TRACE(row.distance);
        Node* wall = rock(Vector2(60, 0), Vector2(20, 4000));
        Player* p = player(Vector2(row.distance, 0));
        Spider* s = spider(WAVE, Vector2(0, 0));
        std::vector<int> requests;
        Vector2 goal = s->destination;
        for (int t = 0; t < row.seconds * SECOND; ++t) {
            p->set_global_position(p->get_global_position() + Vector2(0, 1));
            tick();
            if (s->destination != goal) {
                goal = s->destination;
                requests.push_back(t);
            }
        }
        ASSERT_GE(requests.size(), 3u);
        EXPECT_EQ(requests.front(), 0);
        for (size_t i = 1; i < requests.size(); ++i) {
            EXPECT_GE(requests[i] - requests[i - 1], row.interval);
            EXPECT_LE(requests[i] - requests[i - 1], row.interval + 2);
        }
        s->free();
        p->free();
        wall->free();
    }
}

TEST_F(SpiderHuntingTest, WalledOffAtTheEndOfItsRouteItWaitsInsteadOfPressingOn) {
    // Its goal lies in a closed pen, and it stands just outside with its route done.
    pen();
    tick();
    for (Kind kind : {WAVE, GUARD}) {
        SCOPED_TRACE(kind);
        const Vector2 outside(416, -128);
        Spider* s = spider(kind, outside, Spider::WEAVER, [](Spider& c) { c.destination = Vector2(400, 0); });
        watch_reroutes(s);
        tick(3 * SECOND);
        if (kind == WAVE) {
            EXPECT_TRUE(s->walled_off());
            EXPECT_EQ(s->get_global_position(), outside);
            EXPECT_TRUE(reroutes.empty());
        } else {
            // Only a wave creature knows to wait: a guard presses into the fence.
            EXPECT_FALSE(s->walled_off());
            EXPECT_GT(s->get_global_position().y, outside.y + 10.0f);
            EXPECT_FALSE(reroutes.empty());
        }
        s->free();
    }
}

TEST_F(SpiderHuntingTest, SnareHitstopAndStrikeOverruleWalking) {
    const Vector2 goal(-400, 0);
    // Snared: pulled onto the snare point, whatever its push.
    Spider* snared = spider(GUARD, Vector2(0, 0), Spider::WEAVER, [&](Spider& c) {
        c.destination = goal;
        c.set_snared(2.0);
        NightmareSpiderTestAccess::snare_point(c) = Vector2(0, 60);
        NightmareSpiderTestAccess::knockback(c) = Vector2(300, 0);
    });
    // Frozen by a hitstop: still, then carried by the push that waited.
    Spider* frozen = spider(GUARD, Vector2(0, 300), Spider::WEAVER, [&](Spider& c) {
        c.destination = goal;
        NightmareSpiderTestAccess::freeze(c) = 0.1;
        NightmareSpiderTestAccess::pending_knockback(c) = Vector2(0, 400);
    });
    // Striking: does not walk, only its push moves it.
    Spider* striking = spider(GUARD, Vector2(0, 600), Spider::WEAVER, [&](Spider& c) {
        c.destination = goal;
        c.strike_time = 0.0;
        NightmareSpiderTestAccess::knockback(c) = Vector2(100, 0);
    });
    tick(5);
    EXPECT_EQ(frozen->get_global_position(), Vector2(0, 300));
    EXPECT_TRUE(NightmareSpiderTestAccess::knockback(*frozen) == Vector2());
    tick(SECOND / 2);
    EXPECT_LT(snared->get_global_position().distance_to(Vector2(0, 60)), 0.5f);
    EXPECT_TRUE(NightmareSpiderTestAccess::knockback(*snared) == Vector2());
    // 400 px/s fading at 1100 px/s²: pushed about 70 px down before it turns to walk home.
    EXPECT_GT(frozen->get_global_position().y, 340.0f);
    EXPECT_NEAR(striking->get_global_position().x, 100.0 * 100.0 / (2 * Spider::KNOCKBACK_FADE), 2.5);
    EXPECT_EQ(striking->get_global_position().y, 600.0f);
}
