/*
 * Drives a SceneTree by hand through advance and push_input and watches what its nodes receive.
 * Small node types record frames, ticks or input, so each test can compare counts and order with a
 * worked expectation. Time exists only as the seconds passed to advance: whole sixtieths become
 * physics ticks, and the remainder carries over and sets how far drawn transforms are blended.
 * Several tests depend on that remainder, so their advance calls cannot be reordered or merged
 * freely.
 */
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/scene/node2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/timer.h"

namespace {

// Counts its own callbacks. When order is set, it also appends its name on each frame, so several
// counters sharing one vector record the order in which they were processed.
class Counter : public Node2D {
public:
    int frames = 0;
    int ticks = 0;
    std::vector<std::string>* order = nullptr;
    void _process(double) override {
        ++frames;
        if (order) order->push_back(get_name().str());
    }
    void _physics_process(double) override { ++ticks; }
};

// Name and mode are set before the node joins the tree. The caller keeps a plain pointer for
// inspection and does not delete the node itself.
Counter* add_counter(Node* parent, const char* name, Node::ProcessMode mode = Node::PROCESS_MODE_INHERIT) {
    auto* c = new Counter();
    c->set_name(name);
    c->set_process_mode(mode);
    parent->add_child(c);
    return c;
}

}  // namespace

TEST(SceneTree, TicksPerAdvanceCarryTheRemainder) {
    struct Row {
        double frame;
        int frames;
        std::vector<int> ticks;  // ticks run by each advance
    };
    const Row rows[] = {
        {1.0 / 30, 3, {2, 2, 2}},
        {1.0 / 60, 3, {1, 1, 1}},
        // 144 Hz: 60/144 of a tick per frame; the third frame completes the first tick.
        {1.0 / 144, 5, {0, 0, 1, 0, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frame);
        SceneTree tree;
        Counter* c = add_counter(tree.get_root(), "C");
        std::vector<int> got;
        for (int i = 0; i < r.frames; ++i) {
            tree.advance(r.frame);
            got.push_back(tree.get_last_tick_count());
        }
        EXPECT_EQ(got, r.ticks);
        int total = 0;
        for (int t : r.ticks) total += t;
        EXPECT_EQ(c->ticks, total);
        // Every advance processes one frame, even when no tick was due.
        EXPECT_EQ(c->frames, r.frames);
    }
    // A fresh tree starts with no carried time, so a single short frame leaves exactly its own
    // fraction of a tick.
    SceneTree tree;
    tree.advance(1.0 / 144);
    EXPECT_NEAR(tree.get_physics_interpolation_fraction(), 60.0 / 144, 1e-9);
    tree.advance(1.0);  // a long frame is capped, not spiralled
    EXPECT_EQ(tree.get_last_tick_count(), SceneTree::MAX_PHYSICS_STEPS_PER_FRAME);
}

// Each advance of 1/60 s gives one frame and one tick, so the same expected number serves both
// counters. "Inherits" takes its mode from a parent that runs while paused, whereas "InheritsRoot"
// ends up behaving as pausable.
TEST(SceneTree, PauseAgainstEachProcessMode) {
    SceneTree tree;
    Node* root = tree.get_root();
    Counter* pausable = add_counter(root, "Pausable", Node::PROCESS_MODE_PAUSABLE);
    Counter* when_paused = add_counter(root, "WhenPaused", Node::PROCESS_MODE_WHEN_PAUSED);
    Counter* always = add_counter(root, "Always", Node::PROCESS_MODE_ALWAYS);
    Counter* disabled = add_counter(root, "Disabled", Node::PROCESS_MODE_DISABLED);
    Counter* inherits = add_counter(when_paused, "Inherits");
    Counter* inherits_root = add_counter(root, "InheritsRoot");
    struct Row {
        Counter* node;
        int running;  // frames processed while running
        int paused;   // frames processed while paused
    };
    const Row rows[] = {{pausable, 1, 0}, {when_paused, 0, 1}, {always, 1, 1},
                        {disabled, 0, 0}, {inherits, 0, 1},    {inherits_root, 1, 0}};
    tree.advance(1.0 / 60);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.node->get_name().str());
        EXPECT_EQ(r.node->frames, r.running);
        EXPECT_EQ(r.node->ticks, r.running);
    }
    tree.set_pause(true);
    tree.advance(1.0 / 60);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.node->get_name().str());
        // The counters are not reset between the phases, so the expectation is the sum of both.
        EXPECT_EQ(r.node->frames, r.running + r.paused);
        EXPECT_EQ(r.node->ticks, r.running + r.paused);
    }
    // Switches per node.
    always->set_physics_process(false);
    // The tree is still paused here. "Always" had two ticks and two frames; with its ticks
    // switched off it gains a frame alone.
    tree.advance(1.0 / 60);
    EXPECT_EQ(always->ticks, 2);
    EXPECT_EQ(always->frames, 3);
}

TEST(SceneTree, ProcessPriorityThenTreeOrder) {
    std::vector<std::string> order;
    SceneTree tree;
    for (const char* n : {"A", "B", "C"}) add_counter(tree.get_root(), n)->order = &order;
    // A lower priority runs earlier, so C overtakes A and B, which keep their tree order because
    // their priorities are equal.
    static_cast<Counter*>(tree.get_root()->get_node("C"))->set_process_priority(-1);
    // An advance of zero seconds still processes one frame, which is enough to record an order.
    tree.advance(0.0);
    EXPECT_EQ(order, (std::vector<std::string>{"C", "A", "B"}));
}

TEST(SceneTree, ProcessOrderFollowsTheTreeAsItChanges) {
    // The lists are kept as nodes come and go: each step changes the tree, then one frame gives the order.
    std::vector<std::string> order;
    SceneTree tree;
    Node* root = tree.get_root();
    auto named = [&](Node* parent, const char* n) {
        Counter* c = add_counter(parent, n);
        c->order = &order;
        return c;
    };
    Counter* a = named(root, "A");
    Counter* b = named(root, "B");
    named(a, "A1");
    // A plain Node records nothing, so "Plain" never shows up in the lists, yet its position still
    // decides where its children come.
    Node* plain = new Node();
    plain->set_name("Plain");
    root->add_child(plain);
    Counter* p1 = named(plain, "P1");
    struct Step {
        std::function<void()> change;
        std::vector<std::string> order;
    };
    // Assigned by the third step and used by the fourth. The steps capture it by reference, so it
    // must be declared before them and outlive them.
    Counter* c = nullptr;
    // The steps build on each other, so adding or moving one changes the lists expected after it.
    // A priority of -1 lifts P1 over the whole tree, and setting it back to 0 returns P1 to its
    // tree position. A node queued for freeing still gets the frame of that step and is missing
    // from the next one.
    const Step steps[] = {
        {[] {}, {"A", "A1", "B", "P1"}},
        {[&] { b->free(); }, {"A", "A1", "P1"}},
        {[&] { c = named(root, "C"); }, {"A", "A1", "P1", "C"}},
        {[&] { root->move_child(c, 0); }, {"C", "A", "A1", "P1"}},
        {[&] { named(plain, "P2"); }, {"C", "A", "A1", "P1", "P2"}},
        {[&] { p1->set_process_priority(-1); }, {"P1", "C", "A", "A1", "P2"}},
        {[&] { a->set_process(false); }, {"P1", "C", "A1", "P2"}},
        {[&] { p1->set_process_priority(0); }, {"C", "A1", "P1", "P2"}},
        {[&] { a->set_process(true); }, {"C", "A", "A1", "P1", "P2"}},
        {[&] { plain->reparent(a); }, {"C", "A", "A1", "P1", "P2"}},
        {[&] { a->get_node("A1")->queue_free(); }, {"C", "A", "A1", "P1", "P2"}},
        {[] {}, {"C", "A", "P1", "P2"}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i].change();
        // The vector is shared by all counters and must hold this step's frame alone.
        order.clear();
        tree.advance(0.0);
        EXPECT_EQ(order, steps[i].order);
    }
}

TEST(SceneTree, TimerFlagsUnderTimeScale) {
    // A one-second timer under time scale 0.3, with the tree paused for the first half second of real time.
    struct Row {
        bool process_always;
        bool ignore_time_scale;
        double fires_after;  // real seconds
    };
    // In frames of 1/60 s the four rows fire near frames 60, 200, 90 and 230. The scaled timer
    // needs 1 / 0.3 = 3.33 real seconds, and the rows that wait add the half second of pause.
    const Row rows[] = {
        {true, true, 1.0},         // runs paused, real time
        {true, false, 1.0 / 0.3},  // runs paused, scaled time
        {false, true, 1.5},        // waits out the pause, real time
        {false, false, 0.5 + 1.0 / 0.3},
    };
    for (bool physics : {false, true}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "always=" << r.process_always
                                            << " ignore=" << r.ignore_time_scale << " physics=" << physics);
            SceneTree tree;
            tree.set_time_scale(0.3);
            tree.set_pause(true);
            auto timer = tree.create_timer(1.0, r.process_always, physics, r.ignore_time_scale);
            double fired_at = -1;
            int frame = 0;
            // The callback reads the loop's frame variable by reference, so it notes the frame in
            // progress when the timer fires.
            timer->timeout.connect([&] { fired_at = frame / 60.0; });
            // Six seconds outlast the slowest row. A timer that never fires leaves -1, which fails
            // the comparison below.
            for (frame = 1; frame <= 60 * 6 && fired_at < 0; ++frame) {
                // Thirty frames, or half a second, have passed by now.
                if (frame == 31) tree.set_pause(false);
                tree.advance(1.0 / 60);
            }
            // The margin of one and a half frames allows for rounding over many small steps and
            // for firing at frame boundaries.
            EXPECT_NEAR(fired_at, r.fires_after, 1.5 / 60);
        }
    }
}

TEST(SceneTree, TimerNodeRepeatsAndFollowsPause) {
    SceneTree tree;
    auto* timer = new Timer();
    timer->wait_time = 0.5;
    timer->autostart = true;
    int fired = 0;
    timer->timeout.connect([&] { ++fired; });
    tree.get_root()->add_child(timer);
    // 65 frames are 1.083 s, so the half-second timer fires at 0.5 and 1.0. The five extra frames
    // keep the count away from the rounding at exactly 1.0.
    for (int i = 0; i < 65; ++i) tree.advance(1.0 / 60);
    EXPECT_EQ(fired, 2);
    tree.set_pause(true);
    for (int i = 0; i < 60; ++i) tree.advance(1.0 / 60);
    EXPECT_EQ(fired, 2);
    // The wait already under way still ends in a firing, after which the timer stops. Left
    // repeating, it would fire four times in the 125 frames below.
    timer->one_shot = true;
    tree.set_pause(false);
    for (int i = 0; i < 125; ++i) tree.advance(1.0 / 60);
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(timer->is_stopped());
}

// Values set on the tree outlive a reload, whereas values set on a scene node go with that node.
// The tests advance once after each change before looking at the current scene.
TEST(SceneTree, MetadataSurvivesSceneChange) {
    SceneRegistry::register_scene("scenes/test/Level", [] {
        auto* n = new Node();
        n->set_name("Level");
        return n;
    });
    SceneTree tree;
    EXPECT_EQ(tree.change_scene("scenes/test/Missing"), ERR_FILE_NOT_FOUND);
    ASSERT_EQ(tree.change_scene("scenes/test/Level"), OK);
    tree.advance(0.0);
    Node* first = tree.get_current_scene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->scene_file_path, "scenes/test/Level");
    // A raw pointer could not show that the old scene is gone, since the new node might be given
    // the same address. The reference turns false once its node is destroyed.
    ObjectRef<Node> first_ref(first);
    first->set_meta("local", 1);
    tree.set_meta("skip_title", true);
    tree.set_meta("player_class", StringName("ranger"));
    ASSERT_EQ(tree.reload_current_scene(), OK);
    tree.advance(0.0);
    EXPECT_FALSE(first_ref);
    Node* second = tree.get_current_scene();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->has_meta("local"));
    EXPECT_TRUE(tree.get_meta("skip_title").to_bool());
    EXPECT_EQ(tree.get_meta("player_class"), Variant(StringName("ranger")));
    // The reloaded scene replaced the old one and was not added beside it.
    EXPECT_EQ(tree.get_root()->get_child_count(), 1);
    // The registry is reached through static calls and shared with other tests, so the entry is
    // taken out again.
    SceneRegistry::unregister_scene("scenes/test/Level");
}

// A Mover gains 6 per tick, so halfway between ticks it should be drawn 3 behind its position. The
// fractions passed to advance add up across the whole test.
TEST(SceneTree, DrawnTransformInterpolatesBetweenTicks) {
    SceneTree tree;
    struct Mover : Node2D {
        void _physics_process(double) override { translate(Vector2(6, 0)); }
    };
    auto* mover = new Mover();
    auto* fixed = new Mover();
    fixed->set_physics_interpolated(false);
    tree.get_root()->add_child(mover);
    tree.get_root()->add_child(fixed);
    tree.advance(1.0 / 60);
    tree.advance(0.5 / 60);  // half way to the next tick
    EXPECT_EQ(mover->get_position().x, 6.0f);
    EXPECT_NEAR(mover->get_interpolated_global_transform().origin.x, 3.0f, 1e-4);
    EXPECT_EQ(fixed->get_interpolated_global_transform().origin.x, 6.0f);
    // A node moved outside the tick draws where it is; so does one reset after a jump.
    mover->set_position(Vector2(100, 0));
    EXPECT_EQ(mover->get_interpolated_transform().origin.x, 100.0f);
    // The half tick already carried plus this half completes a tick; the next half leaves the
    // fraction at 0.5 again. The jump to 500 therefore happens where blending would be visible
    // without the reset.
    tree.advance(0.5 / 60);
    tree.advance(0.5 / 60);
    mover->set_position(Vector2(500, 0));
    mover->reset_physics_interpolation();
    EXPECT_EQ(mover->get_interpolated_transform().origin.x, 500.0f);
    // One that stops draws where it stopped, with no blend left over from its last move.
    tree.advance(1.0 / 60);
    mover->set_physics_process(false);
    // This tick passes without movement, so the previous and current positions become equal and
    // the later quarter tick has nothing to blend.
    tree.advance(1.0 / 60);
    tree.advance(0.25 / 60);
    EXPECT_EQ(mover->get_interpolated_transform().origin.x, mover->get_position().x);
    mover->set_physics_process(true);
    // Three quarters of a tick were carried, so this quarter completes one, and the following half
    // puts the drawing 3 behind once more.
    tree.advance(0.25 / 60);
    tree.advance(0.5 / 60);
    EXPECT_NEAR(mover->get_interpolated_transform().origin.x, mover->get_position().x - 3.0f, 1e-4);
}

// Deleting a moving parent takes its moving child along, and the tree must go on ticking without
// touching either. The surviving node shows that interpolation still works: its last tick went
// from 6 to 12, so half a tick later it is drawn at 9.
TEST(SceneTree, NodeDeletedInsideTheTreeLeavesTheMovingNodes) {
    SceneTree tree;
    struct Mover : Node2D {
        void _physics_process(double) override { translate(Vector2(6, 0)); }
    };
    auto* doomed = new Mover();
    auto* rider = new Mover();  // moving too, and gone with its parent
    auto* kept = new Mover();
    tree.get_root()->add_child(doomed);
    doomed->add_child(rider);
    tree.get_root()->add_child(kept);
    tree.advance(1.0 / 60);
    // Deleted outright, not freed: the tree must drop it before its own part of the node is gone.
    delete doomed;
    EXPECT_EQ(tree.get_root()->get_child_count(), 1);
    tree.advance(1.0 / 60);
    tree.advance(0.5 / 60);
    EXPECT_EQ(kept->get_position().x, 12.0f);
    EXPECT_NEAR(kept->get_interpolated_transform().origin.x, 9.0f, 1e-4);
}

TEST(SceneTree, InputReachesTopmostFirstAndStopsWhenHandled) {
    std::vector<std::string> heard;
    SceneTree tree;
    // The vector pointer has no default, so make sets it before the node can hear anything.
    struct Listener : Node {
        std::vector<std::string>* heard;
        bool consume = false;
        bool unhandled_only = false;
        void _input(const InputEventRef&) override {
            if (unhandled_only) return;
            heard->push_back(get_name().str());
            if (consume) get_tree()->set_input_as_handled();
        }
        void _unhandled_input(const InputEventRef&) override { heard->push_back("u:" + get_name().str()); }
    };
    auto make = [&](const char* name) {
        auto* l = new Listener();
        l->heard = &heard;
        l->set_name(name);
        return l;
    };
    Listener* a = make("A");
    Listener* b = make("B");
    Listener* a_child = make("A1");
    a->add_child(a_child);
    tree.get_root()->add_child(a);
    tree.get_root()->add_child(b);
    auto event = std::make_shared<InputEvent>();
    tree.push_input(event);
    // Nodes are visited in reverse tree order, children before their parent, and the unhandled
    // pass starts after the whole input pass.
    EXPECT_EQ(heard, (std::vector<std::string>{"B", "A1", "A", "u:B", "u:A1", "u:A"}));
    heard.clear();
    a_child->consume = true;
    tree.set_pause(true);  // paused: pausable nodes hear nothing
    tree.push_input(event);
    EXPECT_TRUE(heard.empty());
    tree.set_pause(false);
    tree.push_input(event);
    // B is ahead of A1 and still hears the event. Once A1 marks it handled, neither A nor the
    // unhandled pass gets it.
    EXPECT_EQ(heard, (std::vector<std::string>{"B", "A1"}));
}
