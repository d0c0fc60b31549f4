#include "game/props/twine_bush.h"

#include "engine/io/resource_loader.h"
#include "engine/scene/sprite2d.h"
#include "game/props/prop_art.h"

QCLASS_IMPL(TwineBush)

void TwineBush::_bind(ClassInfo& info) {
    info.property("ripe", &TwineBush::ripe);
    info.property("_regrow", &TwineBush::_regrow);
}

TwineBush::TwineBush() {
    set_name("TwineBush");
    // It has no physics step: while it stands idle replication samples it only in its turn.
    set_physics_process(false);
}

void TwineBush::_ready() {
    set_process(false);
    if (_sprite) return;
    Sprite2D* shadow = PropArt::shadow(SHADOW_SHARE * WIDTH, SHADOW_ALPHA);
    shadow->set_name("Shadow");
    add_child(shadow);
    _sprite = PropArt::sprite(ResourceLoader::load<Texture2D>(ART), WIDTH, SPAN, FOOT);
    _sprite->set_name("Sprite");
    _sprite->set_light_mask(PropArt::LIGHT_MASK);
    add_child(_sprite);
}
