#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/scene/scene_registry.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "tests/game/actors/spider_combat_fixture.h"

// Casters of any calling and level among still creatures, in a world that records every ring, cue and
// text the skills make.
class SkillCastsTest : public SpiderCombatFixture {
protected:
    void SetUp() override {
        SpiderCombatFixture::SetUp();
        Services::install(tree);
        register_game_scenes();
    }
    Player* caster(const StringName& role, int64_t level = 1, Vector2 at = Vector2()) {
        auto* p = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
        p->set_position(at);
        entities->add_child(p);
        p->take_role(role);
        p->level = level;
        p->level_damage_bonus = level - 1;
        return p;
    }
    // A creature that stands still and outlives the skill, its feet at a point.
    NightmareSpider* tough(Vector2 at, int health = 1000) {
        NightmareSpider* s = spider(at);
        s->max_health = health;
        s->health = health;
        return s;
    }
    // Where the rings of a colour were made, in order.
    std::vector<Vector2> rings(uint32_t rgb) const {
        std::vector<Vector2> at;
        for (const auto& m : session->mirrored)
            if (m.kind == StringName("pulse") && m.args[2] == Variant(Color::hex_rgb(rgb)))
                at.push_back(m.position);
        return at;
    }
    std::vector<double> ring_radii(uint32_t rgb) const {
        std::vector<double> radii;
        for (const auto& m : session->mirrored)
            if (m.kind == StringName("pulse") && m.args[2] == Variant(Color::hex_rgb(rgb)))
                radii.push_back(m.args[1].to_float());
        return radii;
    }
};
