#pragma once

#include <functional>
#include <vector>

#include "game/actors/nightmare_spider.h"
#include "tests/game/building/builder_fixture.h"

// Build mode's world with creatures to walk onto what was built, and the texts floated over it.
class CreatureFixture : public BuilderFixture {
protected:
    NightmareSpider* creature(Vector2 at, int health = 100000) {
        auto* s = new NightmareSpider();
        s->set_breed(NightmareSpider::WEAVER);
        s->set_variant(NightmareSpider::NORMAL);
        move(s, at);
        s->destination = at;
        entities->add_child(s);
        s->health = health;
        return s;
    }
    // Walks a creature onto a point, where it then means to stay.
    static void move(NightmareSpider* s, Vector2 at) {
        s->set_position(at);
        s->destination = at;
    }
    // Ticks until `done` holds, at most `limit`; answers the ticks run.
    int until(const std::function<bool()>& done, int limit) {
        int n = 0;
        while (!done() && n < limit) {
            tick();
            ++n;
        }
        return n;
    }
    std::vector<String> texts(const char* text) const {
        std::vector<String> found;
        for (const auto& m : recorded->mirrored)
            if (m.kind == StringName("float_text") && m.args[1] == Variant(String(text)))
                found.push_back(text);
        return found;
    }
};
