#include <benchmark/benchmark.h>
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "bench/forest.h"
#include "engine/physics/character_body2d.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/scene_tree.h"

namespace {

using namespace bench_forest;

class Walker : public CharacterBody2D {
public:
    float heading = 0.0f;
    void _physics_process(double) override {
        heading += 0.02f;
        velocity = Vector2::from_angle(heading) * 180.0f;
        move_and_slide();
    }
};

// One physics tick of 300 creatures walking and sliding among the forest, spread over `spread` px
// around the camp.
void BM_MoveAndSlide(benchmark::State& state) {
    SceneTree tree;
    Lcg rng{104729};
    grow_forest(tree, rng);
    const float spread = static_cast<float>(state.range(0));
    for (int i = 0; i < 300; ++i) {
        Vector2 at(rng.range(-spread, spread), rng.range(-spread, spread) * 0.65f);
        auto* w = place<Walker>(tree.get_root(), std::make_shared<CircleShape2D>(11.0f), at, 0.0, CREATURES,
                                WORLD | STRUCTURES);
        w->heading = rng.range(0.0f, 6.28f);
        w->set_process(false);
    }
    tree.advance(SceneTree::PHYSICS_STEP);
    for (auto _ : state) tree.advance(SceneTree::PHYSICS_STEP);
}
BENCHMARK(BM_MoveAndSlide)
    ->Name("BM_MoveAndSlide/characters300/statics3000/spread")
    ->Arg(600)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond);

// The route grid's build: every one of the 254 x 166 cells tested with a world circle of 26 px and a
// structure circle of 20 px, one hit enough.
void BM_RouteGridBuild(benchmark::State& state) {
    SceneTree tree;
    Lcg rng{104729};
    grow_forest(tree, rng);
    PhysicsSpace2D* space = PhysicsSpace2D::of(&tree);
    PhysicsShapeQueryParameters2D world;
    world.shape = std::make_shared<CircleShape2D>(26.0f);
    world.collision_mask = WORLD;
    PhysicsShapeQueryParameters2D fences;
    fences.shape = std::make_shared<CircleShape2D>(20.0f);
    fences.collision_mask = STRUCTURES;
    int64_t solid = 0;
    for (auto _ : state) {
        solid = 0;
        for (int y = -83; y <= 82; ++y)
            for (int x = -127; x <= 126; ++x) {
                Vector2 at(x * 32.0f, y * 32.0f);
                world.transform = Transform2D(0.0, at);
                fences.transform = world.transform;
                bool blocked = !space->intersect_shape(world, 1).empty();
                blocked = !space->intersect_shape(fences, 1).empty() || blocked;
                solid += blocked;
            }
        benchmark::DoNotOptimize(solid);
    }
    state.counters["solid_cells"] = static_cast<double>(solid);
    state.counters["queries"] = 42164.0 * 2;
}
BENCHMARK(BM_RouteGridBuild)->Name("BM_RouteGridBuild/cells42164x2")->Unit(benchmark::kMillisecond);

// ---- side by side with Box2D ----
//
// The same forest stands in our space and in a Box2D world, and both answer the same queries one after
// the other in every iteration, so that the machine's load weighs on both alike. Each case reports
// peer time / our time (above 1: we are faster) and how many answers agree, so that a fast wrong answer
// cannot pass for a win.

using PeerClock = std::chrono::steady_clock;

b2Vec2 b2(Vector2 v) {
    return b2Vec2(v.x, v.y);
}

// Our forest and its copy in Box2D; a Box2D body's user data is its body's number in `bodies` plus one,
// and 0 answers "nothing".
struct PeerForest {
    SceneTree tree;
    b2World world{b2Vec2(0.0f, 0.0f)};
    PhysicsSpace2D* space = nullptr;
    std::unordered_map<ObjectID, uintptr_t> number;

    PeerForest() {
        Lcg rng{104729};
        grow_forest(tree, rng);
        space = PhysicsSpace2D::of(&tree);
        Node* entities = tree.get_root()->get_child(0);
        for (Node* child : entities->get_children()) {
            auto* body = static_cast<StaticBody2D*>(child);
            const Shape2DRef& shape = static_cast<CollisionShape2D*>(body->get_child(0))->get_shape();
            const uintptr_t n = number.size() + 1;
            number[body->get_instance_id()] = n;
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = b2(body->get_position());
            def.angle = static_cast<float>(body->get_rotation());
            def.userData.pointer = n;
            b2Body* peer = world.CreateBody(&def);
            if (auto* circle = dynamic_cast<CircleShape2D*>(shape.get())) {
                b2CircleShape c;
                c.m_radius = circle->get_radius();
                peer->CreateFixture(&c, 0.0f);
            } else {
                const Vector2 half = static_cast<RectangleShape2D*>(shape.get())->get_size() * 0.5f;
                b2PolygonShape box;
                box.SetAsBox(half.x, half.y);
                peer->CreateFixture(&box, 0.0f);
            }
        }
    }

    uintptr_t of(ObjectID id) const {
        auto it = number.find(id);
        return it == number.end() ? 0 : it->second;
    }
};

// One query shape in both worlds: a circle or a turned box.
struct PeerShape {
    Shape2DRef ours;
    b2CircleShape circle;
    b2PolygonShape box;
    bool round = true;
    Transform2D at;
    b2Transform peer_at;

    const b2Shape* peer() const { return round ? static_cast<const b2Shape*>(&circle) : &box; }
};

PeerShape peer_circle(float radius, Vector2 at) {
    PeerShape s;
    s.ours = std::make_shared<CircleShape2D>(radius);
    s.circle.m_radius = radius;
    s.at = Transform2D(0.0, at);
    s.peer_at.Set(b2(at), 0.0f);
    return s;
}

PeerShape peer_box(Vector2 size, float angle, Vector2 at) {
    PeerShape s;
    s.round = false;
    s.ours = std::make_shared<RectangleShape2D>(size);
    s.box.SetAsBox(size.x * 0.5f, size.y * 0.5f);
    s.at = Transform2D(angle, at);
    s.peer_at.Set(b2(at), angle);
    return s;
}

Vector2 field_point(Lcg& rng) {
    return Vector2(rng.range(FIELD.position.x, FIELD.end().x), rng.range(FIELD.position.y, FIELD.end().y));
}

// Every fixture whose box meets the query's, kept when the shapes truly overlap.
class PeerOverlap : public b2QueryCallback {
public:
    const PeerShape* query = nullptr;
    std::vector<uintptr_t> found;
    bool ReportFixture(b2Fixture* fixture) override {
        if (b2TestOverlap(query->peer(), 0, fixture->GetShape(), 0, query->peer_at,
                          fixture->GetBody()->GetTransform()))
            found.push_back(fixture->GetBody()->GetUserData().pointer);
        return true;
    }
};

class PeerClosestRay : public b2RayCastCallback {
public:
    uintptr_t body = 0;
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override {
        body = fixture->GetBody()->GetUserData().pointer;
        return fraction;
    }
};

// The nearest touch of a circle swept along `motion` among the fixtures near its path: the share of the
// motion, 1 when it meets nothing.
class PeerSweep : public b2QueryCallback {
public:
    b2DistanceProxy moving;
    b2Transform from;
    b2Vec2 motion;
    float nearest = 1.0f;
    bool hit = false;
    bool ReportFixture(b2Fixture* fixture) override {
        b2ShapeCastInput input;
        input.proxyA.Set(fixture->GetShape(), 0);
        input.transformA = fixture->GetBody()->GetTransform();
        input.proxyB = moving;
        input.transformB = from;
        input.translationB = motion;
        b2ShapeCastOutput output;
        if (b2ShapeCast(&output, &input) && output.lambda < nearest) {
            nearest = output.lambda;
            hit = true;
        }
        return true;
    }
};

double seconds(PeerClock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Our answers, then the peer's, in every iteration: each call answers query i and gives a number to keep
// the work from being optimised away.
template <class Ours, class Peer>
void race(benchmark::State& state, const char* ratio, size_t count, size_t same, Ours ours, Peer peer) {
    double ours_s = 0.0, peer_s = 0.0;
    for (auto _ : state) {
        double sum = 0.0;
        auto t0 = PeerClock::now();
        for (size_t i = 0; i < count; ++i) sum += ours(i);
        auto t1 = PeerClock::now();
        for (size_t i = 0; i < count; ++i) sum += peer(i);
        auto t2 = PeerClock::now();
        benchmark::DoNotOptimize(sum);
        ours_s += seconds(t1 - t0);
        peer_s += seconds(t2 - t1);
    }
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters[ratio] = ours_s > 0.0 ? peer_s / ours_s : 0.0;
    state.counters["ours_ms"] = ours_s * 1e3 / n;
    state.counters["box2d_ms"] = peer_s * 1e3 / n;
    state.counters["same_answers"] = static_cast<double>(same);
    state.counters["queries"] = static_cast<double>(count);
}

// 10,000 overlap queries, half circles of 8 to 48 px and half turned boxes, anywhere in the field:
// our intersect_shape against b2World::QueryAABB followed by b2TestOverlap.
void BM_PeerOverlap(benchmark::State& state) {
    PeerForest forest;
    Lcg rng{7919};
    std::vector<PeerShape> shapes;
    for (int i = 0; i < 10000; ++i) {
        const Vector2 at = field_point(rng);
        if (i % 2 == 0)
            shapes.push_back(peer_circle(rng.range(8.0f, 48.0f), at));
        else
            shapes.push_back(peer_box(Vector2(rng.range(16.0f, 96.0f), rng.range(8.0f, 32.0f)),
                                      rng.range(0.0f, 3.14f), at));
    }
    std::vector<PhysicsShapeQueryParameters2D> queries(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        queries[i].shape = shapes[i].ours;
        queries[i].transform = shapes[i].at;
    }
    PeerOverlap peer;
    auto peer_answer = [&](size_t i) {
        peer.query = &shapes[i];
        peer.found.clear();
        b2AABB box;
        shapes[i].peer()->ComputeAABB(&box, shapes[i].peer_at, 0);
        forest.world.QueryAABB(&peer, box);
    };
    // Box2D grows every polygon by a skin of 0.01 (b2_polygonRadius), so a box that comes that close counts
    // as overlapping there: an answer differing from ours only by such bodies is the same answer.
    auto answer = [&](PhysicsShapeQueryParameters2D q, float margin) {
        q.margin = margin;
        std::vector<uintptr_t> found;
        for (const PhysicsShapeResult2D& r : forest.space->intersect_shape(q, 256))
            found.push_back(forest.of(r.collider_id));
        std::sort(found.begin(), found.end());
        return found;
    };
    size_t same = 0, skin = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const std::vector<uintptr_t> ours = answer(queries[i], 0.0f);
        peer_answer(i);
        std::sort(peer.found.begin(), peer.found.end());
        if (ours == peer.found) {
            ++same;
            continue;
        }
        const std::vector<uintptr_t> grown = answer(queries[i], 2.0f * b2_polygonRadius);
        skin += std::includes(peer.found.begin(), peer.found.end(), ours.begin(), ours.end()) &&
                std::includes(grown.begin(), grown.end(), peer.found.begin(), peer.found.end());
    }
    if (same + skin != shapes.size()) {
        state.SkipWithError("Box2D and we found different bodies");
        return;
    }
    race(
        state, "ratio_overlap", shapes.size(), same,
        [&](size_t i) { return static_cast<double>(forest.space->intersect_shape(queries[i], 256).size()); },
        [&](size_t i) {
            peer_answer(i);
            return static_cast<double>(peer.found.size());
        });
    state.counters["skin_answers"] = static_cast<double>(skin);
}
BENCHMARK(BM_PeerOverlap)->Name("BM_Peer/box2d/overlap/queries10000")->Unit(benchmark::kMillisecond);

// 10,000 rays of 64 to 640 px anywhere in the field, the nearest body each: our intersect_ray against
// b2World::RayCast clipped to the nearest fixture.
void BM_PeerRay(benchmark::State& state) {
    PeerForest forest;
    Lcg rng{15485863};
    std::vector<PhysicsRayQueryParameters2D> rays(10000);
    for (PhysicsRayQueryParameters2D& r : rays) {
        r.from = field_point(rng);
        r.to = r.from + Vector2::from_angle(rng.range(0.0f, 6.2831853f)) * rng.range(64.0f, 640.0f);
    }
    PeerClosestRay peer;
    auto peer_answer = [&](const PhysicsRayQueryParameters2D& r) {
        peer.body = 0;
        forest.world.RayCast(&peer, b2(r.from), b2(r.to));
        return peer.body;
    };
    size_t same = 0;
    for (const PhysicsRayQueryParameters2D& r : rays) {
        const auto hit = forest.space->intersect_ray(r);
        same += (hit ? forest.of(hit->collider_id) : 0) == peer_answer(r);
    }
    if (same != rays.size()) {
        state.SkipWithError("Box2D and we met different bodies");
        return;
    }
    race(
        state, "ratio_ray", rays.size(), same,
        [&](size_t i) { return forest.space->intersect_ray(rays[i]).has_value() ? 1.0 : 0.0; },
        [&](size_t i) { return static_cast<double>(peer_answer(rays[i])); });
}
BENCHMARK(BM_PeerRay)->Name("BM_Peer/box2d/ray/queries10000")->Unit(benchmark::kMillisecond);

// 300 circles of 8 to 20 px swept one route step (32 px) from a clear start beside a body, toward it
// give or take a right angle: our cast_motion against b2World::QueryAABB over the path followed by
// b2ShapeCast. Answers agree when both meet something within 0.05 px of the same travel, or both nothing.
void BM_PeerCast(benchmark::State& state) {
    PeerForest forest;
    Lcg rng{32452843};
    struct Sweep {
        PhysicsShapeQueryParameters2D ours;
        b2CircleShape circle;
        b2Transform from;
        b2Vec2 motion;
    };
    std::vector<Sweep> sweeps;
    Node* entities = forest.tree.get_root()->get_child(0);
    PhysicsShapeQueryParameters2D clear;
    while (sweeps.size() < 300) {
        auto* body = static_cast<Node2D*>(entities->get_child(static_cast<int>(rng.range(0.0f, 2999.0f))));
        const float radius = rng.range(8.0f, 20.0f);
        const float angle = rng.range(0.0f, 6.2831853f);
        const Vector2 start =
            body->get_position() + Vector2::from_angle(angle) * (radius + rng.range(20.0f, 60.0f));
        clear.shape = std::make_shared<CircleShape2D>(radius);
        clear.transform = Transform2D(0.0, start);
        if (!forest.space->intersect_shape(clear, 1).empty()) continue;
        Sweep s;
        s.ours = clear;
        s.ours.motion = Vector2::from_angle(angle + 3.14159265f + rng.range(-1.5707963f, 1.5707963f)) * 32.0f;
        s.circle.m_radius = radius;
        s.from.Set(b2(start), 0.0f);
        s.motion = b2(s.ours.motion);
        sweeps.push_back(s);
    }
    PeerSweep peer;
    auto peer_answer = [&](const Sweep& s) {
        peer.moving.Set(&s.circle, 0);
        peer.from = s.from;
        peer.motion = s.motion;
        peer.nearest = 1.0f;
        peer.hit = false;
        b2AABB box;
        s.circle.ComputeAABB(&box, s.from, 0);
        b2AABB end = box;
        end.lowerBound += s.motion;
        end.upperBound += s.motion;
        box.Combine(end);
        forest.world.QueryAABB(&peer, box);
        return peer.nearest;
    };
    size_t same = 0, hits = 0;
    for (const Sweep& s : sweeps) {
        const PhysicsMotionFractions2D ours = forest.space->cast_motion(s.ours);
        const float theirs = peer_answer(s);
        const bool ours_hit = ours.unsafe < 1.0f;
        hits += ours_hit;
        same += ours_hit == peer.hit && std::fabs(ours.unsafe - theirs) * 32.0f <= 0.05f;
    }
    if (same != sweeps.size()) {
        state.SkipWithError("Box2D and we swept to different touches");
        return;
    }
    race(
        state, "ratio_cast", sweeps.size(), same,
        [&](size_t i) { return static_cast<double>(forest.space->cast_motion(sweeps[i].ours).unsafe); },
        [&](size_t i) { return static_cast<double>(peer_answer(sweeps[i])); });
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_PeerCast)->Name("BM_Peer/box2d/cast/circles300")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
