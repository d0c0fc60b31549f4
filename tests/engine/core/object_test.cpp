/*
 * Exercises the object system through two small classes, one derived from the other. Each
 * registers its properties and methods by name in _bind, and the tests then reach them through
 * those names: listing, typed setting, calling and indexed paths. The rest covers references that
 * outlive their object and per-object metadata.
 */
#include "engine/core/object.h"

#include <gtest/gtest.h>

namespace {

class Critter : public Object {
    QCLASS(Critter, Object)
public:
    double speed = 1.5;
    int64_t health = 10;
    StringName breed = "weaver";
    Vector2 home;
    static void _bind(ClassInfo& info) {
        info.property("speed", &Critter::speed);
        info.property("health", &Critter::health);
        info.property("breed", &Critter::breed);
        info.property("home", &Critter::home);
        // Methods are called by name with an untyped argument list. Without an argument this one
        // adds 1, and it returns the new health. The cast relies on being called only on a Critter
        // or a class derived from it.
        info.method("heal", [](Object& o, const Array& args) {
            auto& c = static_cast<Critter&>(o);
            c.health += args.size() ? args[0].to_int() : 1;
            return Variant(c.health);
        });
    }
};
QCLASS_IMPL(Critter)

class Spitter : public Critter {
    QCLASS(Spitter, Critter)
public:
    double range = 300.0;
    // Registers only what this class adds; the properties of Critter come through the base class.
    static void _bind(ClassInfo& info) { info.property("range", &Spitter::range); }
};
QCLASS_IMPL(Spitter)

}  // namespace

TEST(Object, KindTestsFollowTheInheritanceChain) {
    Spitter s;
    EXPECT_EQ(s.get_class(), StringName("Spitter"));
    EXPECT_TRUE(s.is_class("Spitter"));
    EXPECT_TRUE(s.is_class("Critter"));
    EXPECT_TRUE(s.is_class("Object"));
    EXPECT_FALSE(s.is_class("Node"));
}

TEST(Object, PropertiesListBaseFirstInDeclarationOrder) {
    Spitter s;
    std::vector<std::string> names;
    for (const PropertyInfo* p : s.get_property_list()) names.push_back(p->name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"speed", "health", "breed", "home", "range"}));
    // Entry 1 is health, whose int64_t member must be listed as an integer.
    EXPECT_EQ(s.get_property_list()[1]->type, Variant::INT);
}

TEST(Object, SetRefusesAValueOfTheWrongKind) {
    Critter c;
    struct Row {
        const char* name;
        Variant value;
        bool accepted;
    };
    // The rows act on one object in order, so later rows see what earlier ones set: speed becomes
    // 2.5, then 3, and the refused text leaves it there. A real is not narrowed to an int, so 4.5
    // is refused for health.
    const Row rows[] = {
        {"speed", 2.5, true},     {"speed", 3, true},  // an int widens to a real
        {"speed", "fast", false}, {"health", 4, true},
        {"health", 4.5, false},   {"breed", String("stalker"), true},
        {"breed", 3, false},      {"home", Vector2(1, 2), true},
        {"home", 1.0, false},     {"missing", 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " = " + r.value.to_string());
        // For the unknown name this is nil, and it must still be nil after the refused set.
        Variant before = c.get(r.name);
        EXPECT_EQ(c.set(r.name, r.value), r.accepted);
        if (!r.accepted) {
            EXPECT_EQ(c.get(r.name), before);
        }
    }
    EXPECT_EQ(c.speed, 3.0);
    EXPECT_EQ(c.breed, StringName("stalker"));
    EXPECT_TRUE(c.get("missing").is_nil());
}

TEST(Object, CallsOptInMethodsByName) {
    Spitter s;
    EXPECT_TRUE(s.has_method("heal"));
    EXPECT_FALSE(s.has_method("fly"));
    // Health starts at 10, so healing by 5 returns 15 through the method inherited from Critter.
    EXPECT_EQ(s.call("heal", Array{5}).to_int(), 15);
    EXPECT_TRUE(s.call("fly").is_nil());
}

TEST(Object, RefReadsNullAfterFree) {
    auto* c = new Critter();
    ObjectRef<Critter> ref(c);
    ObjectRef<Spitter> wrong_kind(static_cast<Spitter*>(nullptr));
    EXPECT_EQ(ref.get(), c);
    // The id is read before the delete, since the object cannot be asked afterwards.
    ObjectID id = c->get_instance_id();
    EXPECT_EQ(ObjectDB::get(id), c);
    delete c;
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ObjectDB::get(id), nullptr);
    EXPECT_EQ(wrong_kind.get(), nullptr);
}

TEST(Object, IndexedPathsReachComponents) {
    Critter c;
    c.home = Vector2(3, 4);
    EXPECT_EQ(c.get_indexed("home:y").to_float(), 4.0);
    EXPECT_TRUE(c.set_indexed("home:x", 9.0));
    // Setting one component keeps the other: y is still 4.
    EXPECT_EQ(c.home, Vector2(9, 4));
    // An unknown component is refused on writing, and a component of a plain number reads as nil.
    EXPECT_FALSE(c.set_indexed("home:q", 1.0));
    EXPECT_TRUE(c.get_indexed("speed:x").is_nil());
}

TEST(Object, MetadataKeepsInsertionOrder) {
    Critter c;
    c.set_meta("b", 1);
    c.set_meta("a", 2);
    // Overwriting a key changes its value but keeps its place, so b stays ahead of a.
    c.set_meta("b", 3);
    EXPECT_EQ(c.get_meta("b").to_int(), 3);
    EXPECT_EQ(c.get_meta_list(), (std::vector<StringName>{"b", "a"}));
    c.remove_meta("b");
    EXPECT_FALSE(c.has_meta("b"));
    // The second argument is returned when the key is absent.
    EXPECT_EQ(c.get_meta("b", 42).to_int(), 42);
}
