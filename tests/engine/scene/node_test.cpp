#include "engine/scene/node.h"

#include <gtest/gtest.h>

#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"

namespace {

// Logs its lifecycle into a shared list as "<name>:<event>".
class Probe : public Node2D {
public:
    std::vector<std::string>* log;
    std::vector<StringName> join;
    explicit Probe(const char* name, std::vector<std::string>* l, std::vector<StringName> groups = {})
        : log(l), join(std::move(groups)) {
        set_name(name);
        tree_exiting.connect([this] { log->push_back(get_name().str() + ":exiting"); });
        tree_exited.connect([this] { log->push_back(get_name().str() + ":exited"); });
    }
    ~Probe() override { log->push_back(get_name().str() + ":deleted"); }
    void _enter_tree() override {
        log->push_back(get_name().str() + ":enter");
        for (const StringName& g : join) add_to_group(g);
    }
    void _ready() override { log->push_back(get_name().str() + ":ready"); }
};

}  // namespace

TEST(Node, EnterTopDownReadyBottomUp) {
    std::vector<std::string> log;  // outlives the tree, which logs into it while it dies
    SceneTree tree;
    auto* a = new Probe("A", &log);
    auto* b = new Probe("B", &log);
    a->add_child(b);
    b->add_child(new Probe("C", &log));
    EXPECT_TRUE(log.empty());  // nothing happens outside the tree
    tree.get_root()->add_child(a);
    EXPECT_EQ(log,
              (std::vector<std::string>{"A:enter", "B:enter", "C:enter", "C:ready", "B:ready", "A:ready"}));
    EXPECT_EQ(tree.get_root()->get_node("A/B/C"), b->get_child(0));
    EXPECT_EQ(b->get_node(".."), a);
    EXPECT_EQ(b->get_node("/root/A/B"), b);
    EXPECT_EQ(b->get_node("/root/A/X"), nullptr);
    EXPECT_EQ(b->get_path(), "/root/A/B");
}

TEST(Node, GroupsAreQueryableTheMomentAddChildReturns) {
    std::vector<std::string> log;  // outlives the tree, which logs into it while it dies
    SceneTree tree;
    auto* spider = new Probe("Spider", &log, {"nightmare_spiders", "melee_targets"});
    tree.get_root()->add_child(spider);
    EXPECT_EQ(tree.get_first_node_in_group("nightmare_spiders"), spider);
    EXPECT_TRUE(spider->is_in_group("melee_targets"));
    spider->remove_from_group("melee_targets");
    EXPECT_FALSE(tree.has_group("melee_targets"));
}

TEST(Node, GroupMembersInJoinOrderAndSnapshotSurvivesFrees) {
    std::vector<std::string> log;  // outlives the tree, which logs into it while it dies
    SceneTree tree;
    std::vector<Probe*> spiders;
    for (const char* n : {"S1", "S2", "S3", "S4"}) {
        spiders.push_back(new Probe(n, &log, {"nightmare_spiders"}));
    }
    // Join order differs from tree order: S3 and S1 enter first.
    tree.get_root()->add_child(spiders[2]);
    tree.get_root()->add_child(spiders[0]);
    tree.get_root()->add_child(spiders[3]);
    tree.get_root()->add_child(spiders[1]);
    std::vector<std::string> seen;
    for (Node* n : tree.get_nodes_in_group("nightmare_spiders")) seen.push_back(n->get_name().str());
    EXPECT_EQ(seen, (std::vector<std::string>{"S3", "S1", "S4", "S2"}));

    // Walking the snapshot while each member frees the next one must be safe.
    std::vector<ObjectID> ids;
    auto members = tree.get_nodes_in_group("nightmare_spiders");
    for (Node* n : members) ids.push_back(n->get_instance_id());
    int visited = 0;
    for (ObjectID id : ids) {
        Node* n = dynamic_cast<Node*>(ObjectDB::get(id));
        if (!n) continue;
        ++visited;
        n->free();
    }
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(tree.get_node_count_in_group("nightmare_spiders"), 0u);
}

TEST(Node, QueueFreeAtEndOfFrameChildrenFirst) {
    std::vector<std::string> log;  // outlives the tree, which logs into it while it dies
    SceneTree tree;
    auto* parent = new Probe("P", &log);
    parent->add_child(new Probe("K1", &log));
    parent->add_child(new Probe("K2", &log));
    tree.get_root()->add_child(parent);
    ObjectRef<Node> ref(parent);
    log.clear();
    parent->queue_free();
    EXPECT_TRUE(parent->is_queued_for_deletion());
    EXPECT_TRUE(parent->is_inside_tree());
    EXPECT_TRUE(log.empty());
    tree.advance(1.0 / 60);
    EXPECT_FALSE(ref);
    const std::vector<std::string> expected = {"K2:exiting", "K1:exiting", "P:exiting",
                                               "K2:exited",  "K1:exited",  "P:exited",
                                               "K2:deleted", "K1:deleted", "P:deleted"};
    EXPECT_EQ(log, expected);
}

TEST(Node, CallDeferredRunsAtEndOfFrameInOrder) {
    SceneTree tree;
    auto* node = new Node();
    tree.get_root()->add_child(node);
    std::vector<int> order;
    node->call_deferred([&] { order.push_back(1); });
    node->call_deferred([&] {
        order.push_back(2);
        node->call_deferred([&] { order.push_back(4); });  // queued during the flush: same flush
    });
    node->call_deferred([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty());
    tree.advance(0.0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));

    // A deferred call whose node is freed first is dropped.
    auto* doomed = new Node();
    tree.get_root()->add_child(doomed);
    doomed->call_deferred([&] { order.push_back(99); });
    doomed->free();
    tree.advance(0.0);
    EXPECT_EQ(order.size(), 4u);
}

TEST(Node, MoveChildRenameAndTreeSignals) {
    std::vector<std::string> added, removed;
    SceneTree tree;
    tree.node_added.connect([&](Node* n) { added.push_back(n->get_name().str()); });
    Node* root = tree.get_root();
    auto* a = new Node();
    a->set_name("Tree");
    auto* b = new Node();
    b->set_name("Tree");
    root->add_child(a);
    root->add_child(b);
    EXPECT_EQ(b->get_name(), StringName("Tree2"));  // siblings never share a name
    root->move_child(b, 0);
    EXPECT_EQ(root->get_child(0), b);
    EXPECT_EQ(added, (std::vector<std::string>{"Tree", "Tree2"}));
    tree.node_removed.connect([&](Node* n) { removed.push_back(n->get_name().str()); });
    root->remove_child(a);
    EXPECT_FALSE(a->is_inside_tree());
    EXPECT_EQ(removed, (std::vector<std::string>{"Tree"}));
    delete a;
}

// Many siblings of one name, some leaving and some renamed: each newcomer still
// gets the lowest free number, and a name ending in digits of its own is a base too.
TEST(Node, UniqueChildNamesReuseTheLowestFreedNumber) {
    SceneTree tree;
    Node* root = tree.get_root();
    auto add = [&](const char* name) {
        auto* n = new Node();
        n->set_name(name);
        root->add_child(n);
        return n;
    };
    std::vector<Node*> bats;
    for (int i = 0; i < 6; ++i) bats.push_back(add("Bat"));
    EXPECT_EQ(bats[5]->get_name(), StringName("Bat6"));

    root->remove_child(bats[3]);  // Bat4 is free again
    delete bats[3];
    root->remove_child(bats[1]);  // and Bat2
    delete bats[1];
    EXPECT_EQ(add("Bat")->get_name(), StringName("Bat2"));
    EXPECT_EQ(add("Bat")->get_name(), StringName("Bat4"));
    EXPECT_EQ(add("Bat")->get_name(), StringName("Bat7"));

    bats[2]->set_name("Owl");  // frees Bat3 by a rename
    EXPECT_EQ(add("Bat")->get_name(), StringName("Bat3"));
    bats[2]->set_name("Bat");  // back among the bats: the next free number
    EXPECT_EQ(bats[2]->get_name(), StringName("Bat8"));

    // "Bat1" is a base of its own: its second copy is "Bat12", and freeing that
    // name gives the number back to "Bat1", not to "Bat".
    add("Bat1");
    Node* bat12 = add("Bat1");
    EXPECT_EQ(bat12->get_name(), StringName("Bat12"));
    root->remove_child(bat12);
    delete bat12;
    EXPECT_EQ(add("Bat1")->get_name(), StringName("Bat12"));
    EXPECT_EQ(add("Bat")->get_name(), StringName("Bat9"));
}

TEST(Node, AGlobalPositionFollowsEveryChangeAboveIt) {
    SceneTree tree;
    auto* a = new Node2D();
    auto* b = new Node2D();
    auto* leaf = new Node2D();
    a->set_position(Vector2(100, 0));
    b->set_position(Vector2(0, 50));
    leaf->set_position(Vector2(10, 0));
    tree.get_root()->add_child(a);
    tree.get_root()->add_child(b);
    a->add_child(leaf);
    auto near = [&](Vector2 want) { return leaf->get_global_position().is_equal_approx(want); };
    EXPECT_TRUE(near(Vector2(110, 0)));
    a->set_position(Vector2(200, 0));
    EXPECT_TRUE(near(Vector2(210, 0)));
    a->set_rotation(1.5707963267948966);
    EXPECT_TRUE(near(Vector2(200, 10)));
    // Moved to another parent, and that parent moved after it was read once there.
    a->remove_child(leaf);
    b->add_child(leaf);
    EXPECT_TRUE(near(Vector2(10, 50)));
    b->set_scale(Vector2(2, 2));
    EXPECT_TRUE(near(Vector2(20, 50)));
    leaf->set_as_top_level(true);
    EXPECT_TRUE(near(Vector2(10, 0)));
    leaf->set_as_top_level(false);
    EXPECT_TRUE(near(Vector2(20, 50)));
    // A plain node between starts the chain afresh; outside the tree the parent still counts.
    auto* plain = new Node();
    b->remove_child(leaf);
    b->add_child(plain);
    plain->add_child(leaf);
    EXPECT_TRUE(near(Vector2(10, 0)));
    tree.get_root()->remove_child(a);
    plain->remove_child(leaf);
    a->add_child(leaf);
    EXPECT_TRUE(near(Vector2(200, 10)));
    a->set_position(Vector2());
    EXPECT_TRUE(near(Vector2(0, 10)));
    delete a;
}
