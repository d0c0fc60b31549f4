#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/fx/combat_fx.h"
#include "tests/game/actors/nightmare_spider_test_access.h"
#include "tests/game/fx/fx_fixture.h"
#include "tests/game/world/route_grid_fixture.h"

// A bare world with a recording session, so that every sound and effect the creature makes can be read
// back with its arguments.
class SpiderCombatFixture : public RouteGridFixture {
protected:
    void SetUp() override {
        RouteGridFixture::SetUp();
        session = new RecordingSession();
        session->set_name("Session");
        tree.get_root()->add_child(session);
        tree.get_root()->move_child(session, 0);
    }

    Player* player(Vector2 at) {
        auto* p = new Player();
        p->set_position(at);
        entities->add_child(p);
        return p;
    }

    // A whole player scene, with the body that shots meet.
    Player* bodied_player(Vector2 at) {
        auto* p = static_cast<Player*>(Player::make_scene());
        p->set_position(at);
        entities->add_child(p);
        return p;
    }

    // A quest guard: it hunts the nearest player in its notice range and strikes at one in reach.
    NightmareSpider* spider(Vector2 at, int breed = NightmareSpider::WEAVER, int variant = NightmareSpider::NORMAL,
                            const std::function<void(NightmareSpider&)>& setup = {}) {
        auto* s = new NightmareSpider();
        s->set_breed(breed);
        s->set_variant(variant);
        s->set_position(at);
        s->destination = at;
        if (setup) setup(*s);
        entities->add_child(s);
        return s;
    }

    // The cues played since the last clear, in order.
    std::vector<String> cues() const {
        std::vector<String> found;
        for (const auto& m : session->mirrored)
            if (m.kind == StringName("sfx")) found.push_back(m.args[0].to_string());
        return found;
    }
    const RecordingSession::Mirrored* last(const char* kind, const char* cue = nullptr) const {
        for (auto it = session->mirrored.rbegin(); it != session->mirrored.rend(); ++it)
            if (it->kind == StringName(kind) && (!cue || it->args[0].to_string() == cue)) return &*it;
        return nullptr;
    }
    int count(const char* kind, const char* cue = nullptr) const {
        int n = 0;
        for (const auto& m : session->mirrored)
            if (m.kind == StringName(kind) && (!cue || m.args[0].to_string() == cue)) ++n;
        return n;
    }
    // Floating texts since the last clear.
    std::vector<String> texts() const {
        std::vector<String> found;
        for (const auto& m : session->mirrored)
            if (m.kind == StringName("float_text")) found.push_back(m.args[1].to_string());
        return found;
    }

    template <class T>
    int live(Node* under = nullptr) const {
        int n = 0;
        for (Node* child : (under ? under : entities)->get_children())
            if (dynamic_cast<T*>(child) && !child->is_queued_for_deletion()) ++n;
        return n;
    }

    RecordingSession* session = nullptr;
};
