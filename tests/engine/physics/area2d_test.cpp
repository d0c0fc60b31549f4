/*
 * Tests how areas report bodies that enter and leave them. The fixture's triggers write each
 * signal into one shared log as the area's name, a plus or minus, and the body's name, so a test
 * can compare both content and order. Tests move, free or disable bodies, run a physics step with
 * tick, and then read the log. Clearing the log between phases keeps earlier reports out of the
 * next comparison.
 */
#include "engine/physics/area2d.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.h"

namespace {

class Area2DTest : public PhysicsFixture {
protected:
    std::vector<std::string> log;
    // Bodies leaving with the tree are reported too; the log must outlive them.
    void TearDown() override {
        while (root()->get_child_count() > 0) root()->get_child(0)->free();
    }
    // The default mask of 4 matches the layer that creature uses. The name is captured by value
    // because the handlers outlive this call, while the log is reached through the fixture.
    Area2D* trigger(const std::string& name, Vector2 at, float radius, uint32_t mask = 4) {
        auto* a = add<Area2D>(std::make_shared<CircleShape2D>(radius), at, 0, mask);
        a->body_entered.connect(
            [this, name](Node2D* b) { log.push_back(name + " +" + b->get_name().str()); });
        a->body_exited.connect([this, name](Node2D* b) { log.push_back(name + " -" + b->get_name().str()); });
        return a;
    }
    CharacterBody2D* creature(const char* name, Vector2 at) {
        auto* c = walker(at, 5, 4, 0);
        c->set_name(name);
        return c;
    }
};

}  // namespace

TEST_F(Area2DTest, ReportsArrivalsAndDeparturesOncePerStepInJoiningOrder) {
    Area2D* a = trigger("a", {0, 0}, 20);
    Area2D* b = trigger("b", {30, 0}, 20);
    auto* late = creature("late", {200, 0});
    auto* early = creature("early", {200, 0});  // joins after "late"
    auto* player = walker({0, 0}, 5, 2, 0);     // on a layer the traps do not watch
    player->set_name("player");
    tick();
    EXPECT_TRUE(log.empty());

    early->set_position({10, 0});
    late->set_position({15, 0});
    EXPECT_TRUE(log.empty());  // nothing is reported between steps
    tick();
    // An area of radius 20 and a body of radius 5 overlap below a distance of 25. From b at x = 30
    // the bodies are 15 and 20 away, so both are inside both areas. Reports go area by area.
    EXPECT_EQ(log, (std::vector<std::string>{"a +late", "a +early", "b +late", "b +early"}));
    EXPECT_EQ(a->get_overlapping_bodies(), (std::vector<Node2D*>{late, early}));

    log.clear();
    late->set_position({40, 0});
    tick();
    // At x = 40 late is 40 away from a but only 10 from b, so only a reports it.
    EXPECT_EQ(log, (std::vector<std::string>{"a -late"}));

    log.clear();
    late->set_position({-5, 0});
    early->set_position({300, 0});
    tick();
    // Within one area departures come before arrivals, even though late joined the tree before
    // early.
    EXPECT_EQ(log, (std::vector<std::string>{"a -early", "a +late", "b -late", "b -early"}));
    EXPECT_TRUE(b->get_overlapping_bodies().empty());
    EXPECT_EQ(a->get_overlapping_bodies(), (std::vector<Node2D*>{late}));
}

TEST_F(Area2DTest, ABodyLeavingTheTreeInsideIsReportedGoneAtOnce) {
    trigger("trap", {0, 0}, 20);
    auto* c = creature("weaver", {0, 0});
    tick();
    log.clear();
    c->queue_free();
    // No time passes here, so the departure is reported by the removal itself and not by a physics
    // step.
    tree.advance(0.0);
    EXPECT_EQ(log, (std::vector<std::string>{"trap -weaver"}));
    log.clear();
    tick();
    EXPECT_TRUE(log.empty());
}

TEST_F(Area2DTest, HandlersMayFreeWhatTheyHear) {
    Area2D* a = trigger("a", {0, 0}, 20);
    trigger("b", {0, 0}, 20);
    auto* c = creature("weaver", {0, 0});
    // The first trap frees the creature on arrival: the second never hears of it.
    a->body_entered.connect([](Node2D* b) { b->free(); });
    tick();
    // The trigger's own handler was connected first, so it logs the arrival before the second
    // handler frees the body. The free then produces the departure.
    EXPECT_EQ(log, (std::vector<std::string>{"a +weaver", "a -weaver"}));
    (void)c;
}

TEST_F(Area2DTest, MonitoringOffForgetsSilentlyAndDisabledShapesLeave) {
    Area2D* a = trigger("a", {0, 0}, 20);
    auto* c = creature("weaver", {0, 0});
    tick();
    log.clear();
    a->set_monitoring(false);
    tick();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(a->has_overlapping_bodies());
    // Since the area forgot the body, turning monitoring on again reports it as a new arrival.
    a->set_monitoring(true);
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a +weaver"}));
    log.clear();
    static_cast<CollisionShape2D*>(c->get_child(0))->set_disabled(true);
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a -weaver"}));
}

TEST_F(Area2DTest, AnAreaTakenOutByAHandlerHearsNothingMore) {
    Area2D* a = trigger("a", {0, 0}, 20);
    Area2D* b = trigger("b", {0, 0}, 20);
    creature("weaver", {0, 0});
    a->body_entered.connect([this, b](Node2D*) { root()->remove_child(b); });
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a +weaver"}));
    // A removed node has no parent, and TearDown frees only children of the root, so b goes back
    // in to be freed.
    root()->add_child(b);
}
